// tobrisa_sleeper <ms> [stubborn] [grandchild]: prints its process id (and the grandchild's)
// on standard output, one per line, then sleeps. "stubborn" ignores SIGTERM; "grandchild"
// forks a child that sleeps as long and, being stubborn too, ignores SIGTERM as well.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const long ms = std::atol(argv[1]);
    bool ostinato = false;
    bool nipote = false;
    for (int i = 2; i < argc; ++i) {
        ostinato = ostinato || std::strcmp(argv[i], "stubborn") == 0;
        nipote = nipote || std::strcmp(argv[i], "grandchild") == 0;
    }
    if (ostinato) signal(SIGTERM, SIG_IGN);
    std::printf("%d\n", static_cast<int>(getpid()));
    if (nipote) {
        const pid_t figlio = fork();
        if (figlio == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            _exit(0);
        }
        std::printf("%d\n", static_cast<int>(figlio));
    }
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
}
