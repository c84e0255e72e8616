// Writes every argument after the program name to standard output, each followed by a NUL
// byte, so that a test sees exactly what arrived.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, stdout);
    return 0;
}
