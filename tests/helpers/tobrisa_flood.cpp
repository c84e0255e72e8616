// tobrisa_flood <stdout bytes> <stderr bytes>: writes the two amounts in alternating blocks
// of 1000 bytes, lower-case letters to standard output and upper-case to standard error,
// each stream cycling through its alphabet byte by byte.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr long kBlocco = 1000;

// The alphabet repeated past one block, so that any block is a slice of it.
std::string Ciclo(char primo) {
    std::string ciclo;
    for (long i = 0; i < kBlocco + 26; ++i) ciclo += static_cast<char>(primo + i % 26);
    return ciclo;
}

void Scrivi(FILE* flusso, const std::string& ciclo, long& scritti, long totale) {
    const long quanti = std::min(kBlocco, totale - scritti);
    if (quanti <= 0) return;
    std::fwrite(ciclo.data() + scritti % 26, 1, static_cast<size_t>(quanti), flusso);
    scritti += quanti;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const long uscita = std::atol(argv[1]);
    const long errori = std::atol(argv[2]);
    const std::string minuscole = Ciclo('a');
    const std::string maiuscole = Ciclo('A');
    long scrittiUscita = 0;
    long scrittiErrori = 0;
    while (scrittiUscita < uscita || scrittiErrori < errori) {
        Scrivi(stdout, minuscole, scrittiUscita, uscita);
        Scrivi(stderr, maiuscole, scrittiErrori, errori);
    }
    return 0;
}
