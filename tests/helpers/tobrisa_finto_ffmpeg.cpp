// tobrisa_finto_ffmpeg [arguments...]: stands in for ffmpeg where only the command line
// matters. Appends its arguments, one per line and then a line "----", to the file named by
// $TOBRISA_FFMPEG_ARGS; prints the file named by $TOBRISA_FFMPEG_STAMPA, if any; creates
// every "file:" output that follows "-y" as a copy of $TOBRISA_FFMPEG_COPIA (empty when
// unset); ends with the exit code in $TOBRISA_FFMPEG_CODICE (0 when unset).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string Ambiente(const char* nome) {
    const char* valore = std::getenv(nome);
    return valore ? valore : "";
}

void CreaUscita(const std::string& percorso) {
    std::ofstream uscita(percorso, std::ios::binary);
    const std::string copia = Ambiente("TOBRISA_FFMPEG_COPIA");
    if (copia.empty()) return;
    std::ifstream sorgente(copia, std::ios::binary);
    uscita << sorgente.rdbuf();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string registro = Ambiente("TOBRISA_FFMPEG_ARGS");
    if (!registro.empty()) {
        std::ofstream file(registro, std::ios::app);
        for (int i = 1; i < argc; ++i) file << argv[i] << '\n';
        file << "----\n";
    }
    const std::string stampa = Ambiente("TOBRISA_FFMPEG_STAMPA");
    if (!stampa.empty()) {
        std::ifstream testo(stampa, std::ios::binary);
        std::cout << testo.rdbuf();
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-y") == 0 && std::strncmp(argv[i + 1], "file:", 5) == 0) CreaUscita(argv[i + 1] + 5);
    }
    return std::atoi(Ambiente("TOBRISA_FFMPEG_CODICE").c_str());
}
