/*
 * Turns per-channel dB corrections into channel-volume controllers and can write the result as a
 * single-track MIDI file. Corrections are first made relative to the highest one, then one pass in
 * time order scales existing volumes and inserts missing ones before notes. The file writer merges
 * the tracks into one list, gives it a single end event, runs that pass and builds header and
 * track bytes itself.
 */
#include "analysis/bilancia_audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"
#include "platform/file_binario.h"
#include "platform/unita.h"

namespace {

constexpr double kTolleranzaDb = 0.01;
constexpr uint8_t kVolumeCanale = 7;
constexpr uint8_t kVolumeInserito = 100;

struct TCorrezioni {
    std::array<bool, 16> Corretto{};
    std::array<double, 16> RelativaDb{};  // correction minus the reference, never above 0 in effect
};

// The reference starts at 0, so nothing is raised. Corrections of -3 and 2 give a reference of 2:
// the first channel drops by 5 dB and the second is not marked. With -3 and -6 the reference stays
// 0.
TCorrezioni Correzioni(std::span<const double> correzioniDb) {
    double riferimento = 0.0;
    for (double c : correzioniDb)
        if (std::isfinite(c)) riferimento = std::max(riferimento, c);
    TCorrezioni r;
    for (size_t c = 0; c < std::min<size_t>(16, correzioniDb.size()); ++c) {
        const double voce = correzioniDb[c];
        if (!std::isfinite(voce) || std::fabs(voce - riferimento) <= kTolleranzaDb) continue;
        r.Corretto[c] = true;
        r.RelativaDb[c] = voce - riferimento;
    }
    return r;
}

// 40 x log10 of the value ratio is the volume law of General MIDI controllers.
uint8_t Scala(uint8_t valore, double relativaDb) {
    // Silence stays silence, while an audible value never falls below 1. At -12 dB the ratio is
    // about 0.5, so 100 becomes 50.
    if (valore == 0) return 0;
    const int64_t scalato = platform::Arrotonda(valore * platform::RapportoMidiDaDb(relativaDb));
    return static_cast<uint8_t>(std::clamp<int64_t>(scalato, 1, 127));
}

bool ResetGeneralMidi(const TEventoMidi& e) {
    // Dati[1] is the device number, and any is accepted. Dati[3] tells on from off and is not
    // compared, so both match.
    return e.Tipo == 0xF0 && e.Dati.size() > 3 && e.Dati[0] == 0x7E && e.Dati[2] == 0x09;
}


}  // namespace

void ApplyAudioBalanceEvents(TArrayEventi& eventi, std::span<const double> correzioniDb) {
    const TCorrezioni corr = Correzioni(correzioniDb);
    // The pass depends on time order to know whether a volume came before a note.
    OrdinaEventi(eventi);
    std::array<bool, 16> volumeVisto{};
    TArrayEventi nuova;
    nuova.reserve(eventi.size() + 16);
    auto accoda = [&nuova](TEventoMidi e) {
        // The order key is the position in the new list, so an inserted volume stays ahead of its
        // note on the same tick.
        e.Ordine = static_cast<int32_t>(nuova.size());
        nuova.push_back(std::move(e));
    };
    for (TEventoMidi& e : eventi) {
        if (e.EMessaggioCanale() && corr.Corretto[e.Canale]) {
            const double relativa = corr.RelativaDb[e.Canale];
            if (e.EControllo(kVolumeCanale)) {
                volumeVisto[e.Canale] = true;
                e.Dato2 = Scala(e.Dato2, relativa);
            } else if (e.ENotaOn() && !volumeVisto[e.Canale]) {
                accoda(EventoControllo(e.Tick, e.Canale, kVolumeCanale, Scala(kVolumeInserito, relativa)));
                volumeVisto[e.Canale] = true;
            }
        } else if (ResetGeneralMidi(e)) {
            volumeVisto.fill(false);
        }
        accoda(std::move(e));
    }
    eventi = std::move(nuova);
}

bool WriteBalancedMidi(const std::string& origine, const std::string& destinazione,
                       std::span<const double> correzioniDb) {
    namespace fs = std::filesystem;
    if (fs::absolute(origine).lexically_normal() == fs::absolute(destinazione).lexically_normal()) return false;
    uint16_t divisione = 0;
    TArrayEventi letti;
    if (!LeggiTutteTracceMidi(origine, divisione, letti)) return false;

    TArrayEventi eventi;
    eventi.reserve(letti.size() + 1);
    int64_t ultimo = 0;
    for (TEventoMidi& e : letti) {
        ultimo = std::max(ultimo, e.Tick);
        // The end events of the source tracks are dropped, as a single track may have just one.
        // Their ticks still count towards the last tick.
        if (!EFineTraccia(e)) eventi.push_back(std::move(e));
    }
    // The highest order key keeps the end event behind others on the same tick.
    eventi.push_back(EventoFineTraccia(ultimo, std::numeric_limits<int32_t>::max()));
    ApplyAudioBalanceEvents(eventi, correzioniDb);

    std::vector<uint8_t> corpo;
    ScriviTraccia(corpo, eventi);
    // The header gives a length of 6, format 0, one track and the source's division. The track
    // length follows, high byte first.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                 static_cast<uint8_t>(divisione >> 8), static_cast<uint8_t>(divisione),
                                 'M', 'T', 'r', 'k'};
    const auto lunghezza = static_cast<uint32_t>(corpo.size());
    for (int spostamento : {24, 16, 8, 0}) file.push_back(static_cast<uint8_t>(lunghezza >> spostamento));
    file.insert(file.end(), corpo.begin(), corpo.end());
    return platform::ScriviFileBinario(destinazione, file);
}
