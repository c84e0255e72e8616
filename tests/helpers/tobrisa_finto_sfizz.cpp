// Stands in for sfizz_render in the render-verification tests. It reads the bank after
// --sfz as text: a line "// picco X" makes it write to the file after --wav a mono float WAV
// at the rate after --samplerate whose largest sample is X (0 when the line is missing:
// digital silence); "// nulla" writes nothing; "// uscita N" ends with exit code N. When
// TOBRISA_FINTO_REGISTRO names a file, one line per call is appended to it: the arguments,
// each followed by '|'.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "wav_finto.h"

namespace {

void ScriviWav(const std::string& percorso, uint32_t frequenza, float picco) {
    constexpr uint32_t kFrame = 4410;
    wav_finto::ScriviWavFloat(percorso, frequenza, 1, kFrame,
                              [picco](uint32_t j) { return j == kFrame / 2 ? -picco : picco * 0.5f; });
}

}  // namespace

int main(int argc, char** argv) {
    std::string banco, wav;
    uint32_t frequenza = 48000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--sfz") == 0) banco = argv[i + 1];
        if (std::strcmp(argv[i], "--wav") == 0) wav = argv[i + 1];
        if (std::strcmp(argv[i], "--samplerate") == 0) frequenza = static_cast<uint32_t>(std::atol(argv[i + 1]));
    }
    if (const char* registro = std::getenv("TOBRISA_FINTO_REGISTRO")) {
        std::ofstream out(registro, std::ios::app);
        for (int i = 1; i < argc; ++i) out << argv[i] << '|';
        out << '\n';
    }
    std::ifstream in(banco);
    if (!in || wav.empty()) return 2;
    float picco = 0.0f;
    bool scrivi = true;
    int uscita = 0;
    for (std::string riga; std::getline(in, riga);) {
        if (riga.rfind("// picco ", 0) == 0) picco = std::strtof(riga.c_str() + 9, nullptr);
        if (riga.rfind("// uscita ", 0) == 0) uscita = std::atoi(riga.c_str() + 10);
        if (riga == "// nulla") scrivi = false;
    }
    if (scrivi) ScriviWav(wav, frequenza, picco);
    return uscita;
}
