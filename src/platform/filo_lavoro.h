#pragma once
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace platform {

// A worker thread with a stack of a chosen size (the standard thread cannot choose one),
// created idle and started by Avvia; its owner waits for it with Attendi, which the
// destructor also does.
class FiloLavoro {
public:
    explicit FiloLavoro(size_t stack) : stack_(stack) {}
    FiloLavoro(const FiloLavoro&) = delete;
    FiloLavoro& operator=(const FiloLavoro&) = delete;
    ~FiloLavoro() { Attendi(); }

    // Runs corpo on the new thread; throws std::system_error when it cannot start, or
    // std::logic_error when it was started before.
    void Avvia(std::function<void()> corpo);
    // Waits for the end of the thread; nothing when it was never started or already joined.
    void Attendi();

private:
    static void* Esegui(void* questo);

    size_t stack_;
    std::function<void()> corpo_;
    pthread_t filo_{};
    bool avviato_ = false;
};

// Puts the calling thread at the lowest priority the system has (SCHED_IDLE, nice 19): it runs
// only on processors nothing else wants, and so do the programs it starts, which inherit both.
void PrioritaMinimaFiloCorrente();

}  // namespace platform
