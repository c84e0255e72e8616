// Stands in for fluidsynth in the level-calibration tests. The SoundFont argument (second to
// last) is a text file saying what to do: "picco X" writes to the file after -F a mono float
// WAV whose largest sample is X; "nulla" writes nothing; "lento" sleeps 30 s first. When
// TOBRISA_FINTO_REGISTRO names a file, one line per call is appended to it: the arguments
// separated by '|', then the test MIDI's bytes in hex.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "wav_finto.h"

namespace {

void ScriviWav(const std::string& percorso, float picco) {
    constexpr uint32_t kFrame = 4410;
    wav_finto::ScriviWavFloat(percorso, 44100, 1, kFrame,
                              [picco](uint32_t j) { return j == kFrame / 2 ? -picco : picco * 0.5f; });
}

std::string Esadecimale(const std::string& percorso) {
    std::ifstream in(percorso, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string t;
    char due[3];
    for (char c : b) {
        std::snprintf(due, sizeof due, "%02X", static_cast<unsigned char>(c));
        t += due;
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string wav;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-F") == 0) wav = argv[i + 1];
    }
    const std::string banco = argv[argc - 2];
    const std::string midi = argv[argc - 1];
    if (const char* registro = std::getenv("TOBRISA_FINTO_REGISTRO")) {
        std::ofstream out(registro, std::ios::app);
        for (int i = 1; i < argc; ++i) out << argv[i] << '|';
        out << Esadecimale(midi) << '\n';
    }
    std::ifstream in(banco);
    std::string comando;
    float picco = 0.0f;
    in >> comando >> picco;
    if (comando == "lento") std::this_thread::sleep_for(std::chrono::seconds(30));
    if (comando == "picco") ScriviWav(wav, picco);
    return 0;
}
