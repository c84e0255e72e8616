// genera_ir: writes the impulse responses that ship with the program into a folder.
//   genera_ir FOLDER
// One 48 kHz stereo 32-bit float WAV per room: a few early reflections, then a tail of
// band-limited noise that decays exponentially by 60 dB over the room's reverberation time.
// The noise comes from the program's seeded generator, so every build writes the same
// files. Exit 0 with every file written; otherwise one error line and exit 1.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "audio/wav_scrittura.h"
#include "platform/casuale.h"

namespace {

constexpr uint32_t kFrequenza = 48000;
constexpr double kPiccoFinale = 0.7;
constexpr double kPassaAltoHz = 90.0;  // no rumble or offset in the tail
constexpr double kSalitaCodaSec = 0.015;
constexpr double kSfumaturaFinaleSec = 0.05;
const double kLn1000 = std::log(1000.0);  // 60 dB as a natural-log amplitude ratio

struct TRiflesso {
    double Ms;
    double Guadagno;
};

struct TStanza {
    const char* Nome;
    double Rt60Sec;       // time for the tail to fall by 60 dB
    double InizioCodaMs;  // where the diffuse tail starts
    double TaglioAltiHz;  // larger rooms absorb more of the highs
    double LivelloCoda;   // tail level at its start, on the scale of the reflections' gains
    std::vector<TRiflesso> Riflessi;
    uint32_t Seme;
};

// A small room, a concert hall and a dry studio booth; the names are the ones the genre
// presets look for.
const std::vector<TStanza>& Stanze() {
    static const std::vector<TStanza> stanze = {
        {"ruby room", 0.7, 14.0, 7000.0, 0.35, {{4.3, 0.8}, {7.1, 0.6}, {11.2, 0.45}, {15.8, 0.35}, {21.5, 0.25}}, 11},
        {"hall", 2.2, 35.0, 4500.0, 0.3,
         {{13.0, 0.7}, {21.0, 0.55}, {29.0, 0.45}, {37.0, 0.4}, {48.0, 0.3}, {61.0, 0.25}}, 23},
        {"studio", 0.25, 6.0, 9500.0, 0.3, {{2.1, 0.6}, {3.7, 0.45}, {5.3, 0.3}, {7.9, 0.2}}, 37},
    };
    return stanze;
}

// Two one-pole low-pass sections (a steeper upper edge), then a one-pole high-pass.
struct TFiltroBanda {
    double a;  // low-pass coefficient
    double b;  // high-pass coefficient
    double basso[2] = {0, 0};
    double altoIn = 0;
    double altoOut = 0;

    TFiltroBanda(double taglioAlti, double taglioBassi)
        : a(1.0 - std::exp(-2.0 * std::numbers::pi * taglioAlti / kFrequenza)),
          b(std::exp(-2.0 * std::numbers::pi * taglioBassi / kFrequenza)) {}

    double operator()(double x) {
        basso[0] += a * (x - basso[0]);
        basso[1] += a * (basso[0] - basso[1]);
        altoOut = b * (altoOut + basso[1] - altoIn);
        altoIn = basso[1];
        return altoOut;
    }
};

// Both channels, interleaved: the reflections at their times (the right channel's a little
// later, so the two sides differ), then the tail, with noise of its own for each channel.
std::vector<float> Risposta(const TStanza& s, int64_t frame) {
    std::vector<float> campioni(static_cast<size_t>(frame) * 2, 0.0f);
    for (size_t canale = 0; canale < 2; ++canale) {
        const double allungo = canale == 0 ? 1.0 : 1.07;
        for (const TRiflesso& r : s.Riflessi) {
            const auto j = static_cast<int64_t>(std::lround((r.Ms * allungo + 0.5 * canale) * kFrequenza / 1000.0));
            if (j < frame) campioni[static_cast<size_t>(2 * j) + canale] += static_cast<float>(r.Guadagno);
        }
    }
    const double inizio = s.InizioCodaMs / 1000.0;
    const double durata = static_cast<double>(frame) / kFrequenza;
    TFiltroBanda filtri[2] = {{s.TaglioAltiHz, kPassaAltoHz}, {s.TaglioAltiHz, kPassaAltoHz}};
    platform::ImpostaSeme(s.Seme);
    for (int64_t j = 0; j < frame; ++j) {
        const double t = static_cast<double>(j) / kFrequenza;
        const double salita = std::clamp((t - inizio) / kSalitaCodaSec, 0.0, 1.0);
        const double sfumatura = std::clamp((durata - t) / kSfumaturaFinaleSec, 0.0, 1.0);
        const double inviluppo = s.LivelloCoda * salita * sfumatura * std::exp(-kLn1000 * std::max(t - inizio, 0.0) / s.Rt60Sec);
        for (size_t canale = 0; canale < 2; ++canale) {
            const double rumore = filtri[canale](2.0 * platform::CasualeReale() - 1.0);
            campioni[static_cast<size_t>(2 * j) + canale] += static_cast<float>(rumore * inviluppo);
        }
    }
    float picco = 0.0f;
    for (float v : campioni) picco = std::max(picco, std::fabs(v));
    for (float& v : campioni) v = static_cast<float>(v * kPiccoFinale / picco);
    return campioni;
}

void ScriviStanza(const TStanza& s, const std::filesystem::path& cartella) {
    // The tail is kept until it has fallen by about 75 dB.
    const double secondi = s.InizioCodaMs / 1000.0 + 1.25 * s.Rt60Sec;
    const auto frame = static_cast<int64_t>(std::ceil(secondi * kFrequenza));
    TScrittoreWavFloat wav((cartella / (std::string(s.Nome) + ".wav")).string(), 2, kFrequenza, frame);
    wav.Scrivi(Risposta(s, frame));
    wav.Chiudi();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("uso: genera_ir CARTELLA\n", stderr);
        return 1;
    }
    try {
        const std::filesystem::path cartella(argv[1]);
        std::filesystem::create_directories(cartella);
        for (const TStanza& s : Stanze()) ScriviStanza(s, cartella);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "genera_ir: %s\n", e.what());
        return 1;
    }
    return 0;
}
