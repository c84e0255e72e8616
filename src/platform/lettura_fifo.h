#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The reading end of a FIFO that another program writes. It is opened at once, without
// waiting for the writer, so that a writer started afterwards finds its reader there and a
// writer that never comes cannot hold this one.
class TFifoLettura {
public:
    explicit TFifoLettura(const std::string& Percorso);
    ~TFifoLettura();
    TFifoLettura(const TFifoLettura&) = delete;
    TFifoLettura& operator=(const TFifoLettura&) = delete;

    // False, with the reason in Errore(), when the FIFO could not be opened.
    bool Aperta() const { return fd_ >= 0; }
    const std::string& Errore() const { return errore_; }

    // Reads to the end, handing each run of bytes to `Ricevi` as it arrives. Once `Finito` is
    // set (the writer has ended, whichever way), whatever it left is read and the reading
    // ends. Once `Ricevi` has returned false the rest is still read, and dropped, since a
    // writer left without a reader would wait forever. True when a writer opened the FIFO and
    // it was read to its end; false, with the reason in Errore(), when it could not be read or
    // no writer came. Call once.
    bool Leggi(const std::atomic<bool>& Finito, const std::function<bool(const uint8_t*, size_t)>& Ricevi);

private:
    int fd_ = -1;
    std::string errore_;
};

}  // namespace platform
