// tobrisa_env NAME...: prints the working folder, then "NAME=value" or "NAME unset" for each
// name, then "fds=" and the number of open descriptors above standard error, one per line.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

int DescrittoriExtra() {
    int conta = 0;
    DIR* cartella = opendir("/proc/self/fd");
    if (cartella == nullptr) return -1;
    const int proprio = dirfd(cartella);
    while (const dirent* voce = readdir(cartella)) {
        if (voce->d_name[0] == '.') continue;
        const int fd = std::atoi(voce->d_name);
        if (fd > 2 && fd != proprio) ++conta;
    }
    closedir(cartella);
    return conta;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("%s\n", std::filesystem::current_path().c_str());
    for (int i = 1; i < argc; ++i) {
        const char* valore = std::getenv(argv[i]);
        if (valore != nullptr) {
            std::printf("%s=%s\n", argv[i], valore);
        } else {
            std::printf("%s unset\n", argv[i]);
        }
    }
    std::printf("fds=%d\n", DescrittoriExtra());
    return 0;
}
