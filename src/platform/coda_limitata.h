#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

// A queue of at most Capienza items between one thread that writes and one that reads, so that
// a fast writer waits for its reader instead of holding the whole stream. Either side may end
// it: the writer by closing it (the reader takes what is left, or nothing with scarta), the
// reader by leaving it (the writer's items are then refused).
template <typename T>
class TCodaLimitata {
public:
    explicit TCodaLimitata(size_t Capienza) : capienza_(Capienza) {}

    // Waits for room; false, with the item dropped, once the reader has left.
    bool Metti(T Elemento) {
        std::unique_lock<std::mutex> blocco(mutex_);
        spazio_.wait(blocco, [this] { return coda_.size() < capienza_ || lasciata_; });
        if (lasciata_) return false;
        coda_.push_back(std::move(Elemento));
        pronto_.notify_one();
        return true;
    }
    // Waits for an item; false once the queue is closed and nothing is left in it.
    bool Prendi(T& Elemento) {
        std::unique_lock<std::mutex> blocco(mutex_);
        pronto_.wait(blocco, [this] { return !coda_.empty() || chiusa_; });
        if (coda_.empty()) return false;
        Elemento = std::move(coda_.front());
        coda_.pop_front();
        spazio_.notify_one();
        return true;
    }
    void Chiudi(bool Scarta = false) {
        const std::lock_guard<std::mutex> blocco(mutex_);
        chiusa_ = true;
        if (Scarta) coda_.clear();
        pronto_.notify_one();
    }
    void Lascia() {
        const std::lock_guard<std::mutex> blocco(mutex_);
        lasciata_ = true;
        spazio_.notify_one();
    }

private:
    const size_t capienza_;
    std::mutex mutex_;
    std::condition_variable pronto_;
    std::condition_variable spazio_;
    std::deque<T> coda_;
    bool chiusa_ = false;
    bool lasciata_ = false;
};
