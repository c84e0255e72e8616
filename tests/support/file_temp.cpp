#include "support/file_temp.h"

#include <atomic>
#include <system_error>

#include <unistd.h>

CartellaTest::CartellaTest() {
    static std::atomic<int> contatore{0};
    percorso_ = std::filesystem::temp_directory_path() /
                ("tobrisa-test-" + std::to_string(getpid()) + "-" + std::to_string(++contatore));
    std::filesystem::remove_all(percorso_);
    std::filesystem::create_directories(percorso_);
}

CartellaTest::~CartellaTest() {
    std::error_code ec;
    std::filesystem::remove_all(percorso_, ec);
}
