#include "transcription/filo_notarel.h"

#include <memory>
#include <thread>

void TFiloNotarel::Start() {
    std::thread([this] {
        std::unique_ptr<TFiloNotarel> proprio(this);
        proprio->Execute();
    }).detach();
}
