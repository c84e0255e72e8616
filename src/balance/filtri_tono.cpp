/*
 * Applies fixed tone filters to stems chosen by their instrument program: low-pitched synth leads
 * are darkened, clean and jazz guitars lose some treble. Both entry points start one process per
 * matching stem, so the filters run side by side, and wait for them all before returning.
 */
#include <algorithm>
#include <memory>

#include "balance/guadagno_stem.h"
#include "balance/limitatore_eq.h"
#include "balance/regole_ruoli.h"
#include "balance/riferimento_sfz_interno.h"
#include "midi/traccia_midi.h"

namespace {

constexpr int32_t kTaglioChitarraDb = 4;

using TProcessi = std::vector<std::unique_ptr<platform::Processo>>;

// Starts the filter on the stem; a stem whose process does not start is left as it is.
bool AvviaFiltro(TProcessi& processi, size_t i, const std::string& stem, const std::string& filtro) {
    processi[i] = AvviaGuadagnoWav(stem, filtro, "", 0.0);
    return processi[i] != nullptr;
}

// Empty slots belong to stems that were not chosen or whose process did not start.
void AttendiFiltri(TProcessi& processi, const std::vector<std::string>& stem) {
    for (size_t i = 0; i < processi.size(); ++i) {
        if (processi[i]) AttendiGuadagnoWav(std::move(processi[i]), stem[i]);
    }
}

bool Melodico(int32_t canale) { return canale >= 0 && canale != kCanaleBatteria; }

}  // namespace

void FiltroLeadSynthGrave(const std::vector<std::string>& stem, const std::string& midi, const TTestiGriglia* griglia) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (stem.empty() || midi.empty() || !LeggiTutteTracceMidi(midi, divisione, eventi)) return;
    std::array<std::vector<int32_t>, 16> note;
    for (const TEventoMidi& e : eventi) {
        if (e.ENotaOn() && e.Canale != kCanaleBatteria) note[e.Canale].push_back(e.Dato1);
    }
    TProcessi processi(stem.size());
    // Declared after processi and therefore destroyed before it, while the vector still exists,
    // also when an exception leaves the function.
    TFermaProcessi ferma{processi};
    for (size_t i = 0; i < stem.size(); ++i) {
        const int32_t c = CanaleDaStem(stem[i]);
        const int32_t p = ProgrammaGriglia(griglia, c);
        // Melodico has to be tested first, since a negative channel would index outside note.
        // Zero-based programs 80 to 87 are the General MIDI synth leads, and under 8 notes the
        // median is not used.
        if (!Melodico(c) || note[c].size() < 8 || p < 80 || p > 87) continue;
        std::vector<int32_t> tasti = note[c];
        std::sort(tasti.begin(), tasti.end());
        // The upper middle note: for 36 36 38 40 43 45 50 52 it is element 4, key 43, which is
        // below 48, so the stem is filtered.
        const int32_t mediana = tasti[tasti.size() / 2];
        // The filter is started inside the condition, so the log line appears only for a process
        // that really started.
        if (mediana >= 48 || !AvviaFiltro(processi, i, stem[i], "lowpass=f=1800,volume=-3dB")) continue;
        LogDiagnosi("lead synth grave ch" + std::to_string(c + 1) + " prog " + std::to_string(p) + ": nota mediana " +
                    std::to_string(mediana) + ", passa-basso 1800 Hz e -3 dB");
    }
    AttendiFiltri(processi, stem);
}

void FiltroChitarraPulita(const std::vector<std::string>& stem, const TTestiGriglia* griglia) {
    TProcessi processi(stem.size());
    TFermaProcessi ferma{processi};
    const std::string filtro = "highshelf=f=3500:g=-" + std::to_string(kTaglioChitarraDb);
    for (size_t i = 0; i < stem.size(); ++i) {
        const int32_t c = CanaleDaStem(stem[i]);
        // Zero-based programs 26 and 27 are the General MIDI jazz and clean electric guitars.
        const int32_t p = ProgrammaGriglia(griglia, c);
        if (!Melodico(c) || (p != 26 && p != 27) || !AvviaFiltro(processi, i, stem[i], filtro)) continue;
        LogDiagnosi("chitarra pulita/jazz ch" + std::to_string(c + 1) + " prog " + std::to_string(p) +
                    ": acuti sopra 3,5 kHz -" + std::to_string(kTaglioChitarraDb) + " dB");
    }
    AttendiFiltri(processi, stem);
}
