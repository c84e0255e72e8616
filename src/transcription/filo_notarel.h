#pragma once
#include <atomic>

// The thread of the tool's two workers: made idle, started once by the window, asked to stop
// through a flag it polls, and gone after its last act (the finish notification). Linux's
// default thread stack (8 MiB) is already larger than the workers need.
class TFiloNotarel {
public:
    TFiloNotarel() = default;
    TFiloNotarel(const TFiloNotarel&) = delete;
    TFiloNotarel& operator=(const TFiloNotarel&) = delete;
    virtual ~TFiloNotarel() = default;

    // Runs Execute on a thread of its own, then deletes the object: only for one made with
    // new, and nobody may touch it once its finish notification has returned.
    void Start();

    // The terminate request; seen at the worker's next turn.
    void Terminate() { terminare_ = true; }
    bool Terminated() const { return terminare_; }

    // The run itself; tests call it on their own thread.
    virtual void Execute() = 0;

private:
    std::atomic<bool> terminare_{false};
};
