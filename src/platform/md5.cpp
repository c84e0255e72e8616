#include "platform/md5.h"

#include <fcntl.h>
#include <md5.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

std::string Esadecimale(MD5_CTX& contesto) {
    char testo[MD5_DIGEST_STRING_LENGTH];
    MD5End(&contesto, testo);  // lower-case hex
    return testo;
}

}  // namespace

std::string Md5DiTesto(std::string_view byte) {
    MD5_CTX contesto;
    MD5Init(&contesto);
    MD5Update(&contesto, reinterpret_cast<const uint8_t*>(byte.data()), byte.size());
    return Esadecimale(contesto);
}

std::string Md5DiFile(const std::string& percorso) {
    const int fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    MD5_CTX contesto;
    MD5Init(&contesto);
    uint8_t blocco[65536];
    ssize_t letti = 0;
    // Read to the end rather than trusting the size, which is 0 for /proc files.
    while ((letti = ::read(fd, blocco, sizeof blocco)) != 0) {
        if (letti < 0 && errno == EINTR) continue;
        if (letti < 0) break;
        MD5Update(&contesto, blocco, static_cast<size_t>(letti));
    }
    ::close(fd);
    if (letti < 0) return {};
    return Esadecimale(contesto);
}

}  // namespace platform
