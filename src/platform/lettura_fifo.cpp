#include "platform/lettura_fifo.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr size_t kBlocco = 1 << 20;
// A larger pipe lets the writer run ahead while the reader hands a block on.
constexpr int kCapacitaTubo = 1 << 20;
constexpr int kAttesaMs = 20;

}  // namespace

TFifoLettura::TFifoLettura(const std::string& Percorso) {
    fd_ = ::open(Percorso.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        errore_ = "FIFO non aperta: " + std::string(std::strerror(errno));
        return;
    }
    ::fcntl(fd_, F_SETPIPE_SZ, kCapacitaTubo);
}

TFifoLettura::~TFifoLettura() {
    if (fd_ >= 0) ::close(fd_);
}

bool TFifoLettura::Leggi(const std::atomic<bool>& Finito, const std::function<bool(const uint8_t*, size_t)>& Ricevi) {
    if (fd_ < 0) return false;
    std::vector<uint8_t> blocco(kBlocco);
    bool scrittoreVisto = false;
    bool accetta = true;
    for (;;) {
        // The flag is looked at before the read, so that the bytes of a writer that has just
        // ended are all taken.
        const bool ultimoGiro = Finito.load();
        const ssize_t n = ::read(fd_, blocco.data(), blocco.size());
        if (n > 0) {
            scrittoreVisto = true;
            if (accetta) accetta = Ricevi(blocco.data(), static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            errore_ = "FIFO non letta: " + std::string(std::strerror(errno));
            return false;
        }
        if (n < 0) scrittoreVisto = true;  // EAGAIN: a writer holds the FIFO open
        if (ultimoGiro) break;
        // No writer yet (a read gives 0 then too), or one that has closed: until the flag says
        // it has ended, wait for bytes or for the hang-up, which only a writer that came and
        // went gives.
        pollfd attesa{fd_, POLLIN, 0};
        if (::poll(&attesa, 1, kAttesaMs) > 0 && (attesa.revents & POLLHUP) != 0 && (attesa.revents & POLLIN) == 0) {
            scrittoreVisto = true;
            break;
        }
    }
    if (!scrittoreVisto) {
        errore_ = "FIFO senza scrittore";
        return false;
    }
    return true;
}

}  // namespace platform
