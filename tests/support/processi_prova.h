#pragma once
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

// Whether a child process the test started is gone. A process that has ended and only waits
// for its parent to collect it counts as gone.
inline bool Sparito(pid_t pid) {
    std::ifstream stato("/proc/" + std::to_string(pid) + "/stat");
    if (!stato) return true;
    std::string contenuto((std::istreambuf_iterator<char>(stato)), std::istreambuf_iterator<char>());
    const size_t parentesi = contenuto.rfind(')');
    return parentesi != std::string::npos && contenuto.compare(parentesi + 1, 3, " Z ") == 0;
}

// A killed grandchild belongs to init by then, which collects it in its own time.
inline bool SparitoEntro(pid_t pid, int ms) {
    for (int i = 0; i < ms / 10 && !Sparito(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Sparito(pid);
}
