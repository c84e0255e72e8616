#include "transcription/filo_notarel.h"

#include <memory>
#include <thread>

#include "platform/corpo_protetto.h"

void TFiloNotarel::Start() {
    std::thread([this] {
        std::unique_ptr<TFiloNotarel> proprio(this);
        platform::EseguiProtetto("lavoro di trascrizione", [&proprio] { proprio->Execute(); });
    }).detach();
}
