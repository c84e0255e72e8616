#include "audio/calibrazione_canali.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "audio/picchi_wav.h"
#include "midi/traccia_midi.h"
#include "platform/cartella_temp.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "platform/processo.h"
#include "platform/tempo.h"
#include "services/ambiente_render.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLimiteRenderMs = 5000;
constexpr int kPassoMs = 20;

// Removes a file when the scope ends, whatever way it ends.
struct FileDaEliminare {
    std::string percorso;
    ~FileDaEliminare() {
        std::error_code ec;
        fs::remove(percorso, ec);
    }
};

// The test note's peak, or 0 when the render gave no file.
double PiccoDiProva(const std::string& fluidsynth, const std::string& banco, const std::string& midi,
                    const std::string& wav) {
    platform::OpzioniProcesso opzioni = OpzioniRenderSuFile();
    opzioni.catturaUscita = false;
    platform::Processo render;
    FileDaEliminare uscita{wav};
    if (!render.Avvia(fluidsynth,
                      {"-F", wav, "-n", "-i", "-r", "44100", "-g", "1.0", "-o", "synth.dynamic-sample-loading=yes",
                       "-o", "synth.reverb.active=no", "-o", "synth.chorus.active=no", banco, midi},
                      opzioni)) {
        return 0.0;
    }
    const uint64_t inizio = platform::TickCountMs();
    while (render.InEsecuzione() && platform::TickCountMs() - inizio < kLimiteRenderMs) render.LeggiUscita(kPassoMs);
    render.Ferma();
    return platform::Esiste(wav) ? MisuraPiccoWav(wav) : 0.0;
}

}  // namespace

bool ScriviMidiCalibrazione(const std::string& percorso, uint16_t divisione, int32_t programma, int32_t durata) {
    if (programma < 0 || programma > 127 || durata < 0 || durata > 0x0FFFFFFF) return false;
    std::vector<uint8_t> traccia = {0x00, 0xC0, static_cast<uint8_t>(programma), 0x00, 0x90, 0x3C, 0x64};
    ScriviVLQ(traccia, static_cast<uint32_t>(durata));
    traccia.insert(traccia.end(), {0x80, 0x3C, 0x00});
    ScriviVLQ(traccia, divisione / 2u);
    traccia.insert(traccia.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                 static_cast<uint8_t>(divisione >> 8), static_cast<uint8_t>(divisione)};
    const uint32_t lunghezza = static_cast<uint32_t>(traccia.size());
    file.insert(file.end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(lunghezza >> 24),
                             static_cast<uint8_t>(lunghezza >> 16), static_cast<uint8_t>(lunghezza >> 8),
                             static_cast<uint8_t>(lunghezza)});
    file.insert(file.end(), traccia.begin(), traccia.end());
    return platform::ScriviFileBinario(percorso, file);
}

bool CalibraGuadagniCanali(const std::string& fluidsynth, const std::vector<int32_t>& programmi,
                           const std::vector<std::string>& banchi, std::array<double, 16>& guadagni) {
    guadagni.fill(1.0);
    if (!platform::Esiste(fluidsynth)) return false;
    const std::string cartella = platform::CartellaTemporanea();
    const FileDaEliminare midi{cartella + "calib_nota_" + std::to_string(platform::TickCountMs()) + ".mid"};
    std::array<double, 16> picchi{};
    double somma = 0.0;
    int validi = 0;
    for (size_t i = 0; i < 16; ++i) {
        if (i >= programmi.size() || i >= banchi.size() || programmi[i] < 0 || programmi[i] > 127 ||
            !platform::Esiste(banchi[i])) {
            continue;
        }
        if (!ScriviMidiCalibrazione(midi.percorso, 480, programmi[i], 960)) continue;
        const std::string wav =
            cartella + "calib_wav_" + std::to_string(platform::TickCountMs()) + "_" + std::to_string(i) + ".wav";
        picchi[i] = PiccoDiProva(fluidsynth, banchi[i], midi.percorso, wav);
        if (picchi[i] > 0.001) {
            somma += picchi[i];
            ++validi;
        }
    }
    if (validi < 2) return false;
    const double media = somma / validi;
    for (size_t i = 0; i < 16; ++i) {
        if (picchi[i] > 0.001) guadagni[i] = std::clamp(media / picchi[i], 0.5, 2.0);
    }
    return true;
}
