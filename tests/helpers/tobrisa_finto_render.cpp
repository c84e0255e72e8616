// Stands in for fluidsynth and sfizz_render in the render-pool tests. The output WAV is the
// argument after "-F" or "--wav"; the bank is the argument after "--sfz", else the second to
// last. The bank is a text file of words saying what to do, in any order:
//   "ms N"      sleep N milliseconds first (a SIGTERM ends the program meanwhile);
//   "picco X"   write a 0.2 s stereo float WAV at 48000 Hz whose samples swing to +-X (0.5
//               when not given; 0 gives a silent WAV);
//   "nulla"     write no WAV;
//   "mezzo"     cut the WAV in the middle of its data, as a render stopped half-way leaves it;
//   "senza fine" write a float WAV header with a data size of 0, then samples of +-X (about
//               64 MB a second) until a signal ends the program, as a renderer that never
//               finishes the song does; after 64 MB it ends by itself with exit code 0;
//   "esci N"    end with exit code N;
//   "segnale N" end killed by signal N (after the WAV, if any), as the kernel kills a
//               renderer that runs out of memory.
// When TOBRISA_FINTO_REGISTRO names a file, one line per call is appended to it: the
// arguments separated by '|'. When TOBRISA_FINTO_TEMPI names a file, "+ <ms> <pid>" is
// appended at the start and "- <ms> <pid>" at the end, in steady-clock milliseconds.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "wav_finto.h"

namespace {

void ScriviWav(const std::string& percorso, float picco) {
    wav_finto::ScriviWavFloat(percorso, 48000, 2, 9600,
                              [picco](uint32_t j) { return (j / 2) % 2 == 0 ? picco : -picco; });
}

void ScriviSenzaFine(const std::string& percorso, float picco) {
    wav_finto::ScriviWavFloat(percorso, 48000, 2, 0, [](uint32_t) { return 0.0f; });
    std::FILE* f = std::fopen(percorso.c_str(), "ab");
    if (f == nullptr) return;
    std::vector<float> blocco(16384);
    for (size_t j = 0; j < blocco.size(); ++j) blocco[j] = (j / 2) % 2 == 0 ? picco : -picco;
    for (size_t scritti = 0; scritti < (64u << 20); scritti += blocco.size() * sizeof(float)) {
        std::fwrite(blocco.data(), sizeof(float), blocco.size(), f);
        std::fflush(f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fclose(f);
}

long long Adesso() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Tempo(char segno) {
    if (const char* tempi = std::getenv("TOBRISA_FINTO_TEMPI")) {
        std::ofstream(tempi, std::ios::app) << segno << ' ' << Adesso() << ' ' << getpid() << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    Tempo('+');
    std::string wav;
    std::string banco = argv[argc - 2];
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-F") == 0 || std::strcmp(argv[i], "--wav") == 0) wav = argv[i + 1];
        if (std::strcmp(argv[i], "--sfz") == 0) banco = argv[i + 1];
    }
    if (const char* registro = std::getenv("TOBRISA_FINTO_REGISTRO")) {
        std::ofstream out(registro, std::ios::app);
        for (int i = 1; i < argc; ++i) out << (i > 1 ? "|" : "") << argv[i];
        out << '\n';
    }
    std::ifstream in(banco);
    float picco = 0.5f;
    bool scrivi = true;
    bool mezzo = false;
    bool senzaFine = false;
    int codice = 0;
    int segnale = 0;
    for (std::string parola; in >> parola;) {
        if (parola == "ms") {
            long ms = 0;
            in >> ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        } else if (parola == "picco") {
            in >> picco;
        } else if (parola == "nulla") {
            scrivi = false;
        } else if (parola == "esci") {
            in >> codice;
        } else if (parola == "mezzo") {
            mezzo = true;
        } else if (parola == "senza") {
            in >> parola;
            senzaFine = parola == "fine";
        } else if (parola == "segnale") {
            in >> segnale;
        }
    }
    if (senzaFine && !wav.empty()) {
        ScriviSenzaFine(wav, picco);
    } else if (scrivi && !wav.empty()) {
        ScriviWav(wav, picco);
        std::error_code ec;
        if (mezzo) std::filesystem::resize_file(wav, std::filesystem::file_size(wav, ec) / 2, ec);
    }
    Tempo('-');
    if (segnale != 0) kill(getpid(), segnale);
    return codice;
}
