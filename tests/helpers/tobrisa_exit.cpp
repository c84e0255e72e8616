// tobrisa_exit <code>: ends with that exit code; tobrisa_exit kill: ends by SIGKILL.
#include <csignal>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (std::strcmp(argv[1], "kill") == 0) std::raise(SIGKILL);
    return std::atoi(argv[1]);
}
