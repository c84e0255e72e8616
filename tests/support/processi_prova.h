#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Whether a child process the test started is gone. A process that has ended and only waits
// for its parent to collect it counts as gone.
inline bool Sparito(pid_t pid) {
    std::ifstream stato("/proc/" + std::to_string(pid) + "/stat");
    if (!stato) return true;
    std::string contenuto((std::istreambuf_iterator<char>(stato)), std::istreambuf_iterator<char>());
    const size_t parentesi = contenuto.rfind(')');
    return parentesi != std::string::npos && contenuto.compare(parentesi + 1, 3, " Z ") == 0;
}

// The state letter of a process in /proc ('T' while SIGSTOP holds it, 'Z' once it has ended
// and waits to be collected), '?' when it is gone.
inline char StatoProcesso(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t parentesi = stat.rfind(')');
    return parentesi == std::string::npos || parentesi + 2 >= stat.size() ? '?' : stat[parentesi + 2];
}

// A killed grandchild belongs to init by then, which collects it in its own time.
inline bool SparitoEntro(pid_t pid, int ms) {
    for (int i = 0; i < ms / 10 && !Sparito(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Sparito(pid);
}

// The processes other than this one that this test started (zombies included) or that were
// handed a path under casa (orphans included): nothing a run starts may outlive it.
inline std::vector<std::string> ProcessiRimasti(const std::string& casa) {
    // A process may end while it is read: its files then read as empty.
    const auto leggi = [](const std::filesystem::path& file) {
        try {
            std::ifstream in(file, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            return std::string();
        }
    };
    std::vector<std::string> rimasti;
    const std::string io = std::to_string(getpid());
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == io) continue;
        std::string riga = leggi(e.path() / "cmdline");
        std::replace(riga.begin(), riga.end(), '\0', ' ');
        // After the command in parentheses, stat holds the state and then the parent's pid.
        const std::string stat = leggi(e.path() / "stat");
        const size_t chiusa = stat.rfind(')');
        std::istringstream campi(chiusa == std::string::npos ? std::string() : stat.substr(chiusa + 1));
        std::string stato, genitore;
        campi >> stato >> genitore;
        if (genitore == io || riga.find(casa) != std::string::npos) rimasti.push_back(pid + " " + stato + " " + riga);
    }
    return rimasti;
}
