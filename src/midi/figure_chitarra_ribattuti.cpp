// A distorted guitar that holds a note while the transcription re-strikes it: two same-pitch
// notes that touch (or nearly) become one sustained note.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "midi/correttore_tipi.h"
#include "midi/figure_chitarra_note.h"

namespace {

struct TNotaBend {
    size_t IndiceOn;
    size_t IndiceOff;
    int32_t BendInizio;
    int32_t BendFine;
    uint8_t Numero;
};

std::vector<TNotaBend> NoteConBend(const TArrayEventi& traccia, const TMarcheEventi& marche, uint8_t canale) {
    struct TAccesa {
        size_t Indice = kNessunEvento;
        int32_t Bend = 0;
    };
    std::array<TAccesa, 128> accese{};
    std::vector<TNotaBend> note;
    int32_t bend = 0;
    for (size_t i = 0; i < traccia.size(); ++i) {
        const TEventoMidi& e = traccia[i];
        if (marche[i] || !e.DelCanale(canale)) continue;
        const uint8_t numero = e.Dato1 & 0x7F;
        if (EBend(e)) {
            bend = ValoreBend(e);
        } else if (e.ENotaOn()) {
            accese[numero] = {i, bend};
        } else if (e.ENotaOff() && accese[numero].Indice != kNessunEvento) {
            note.push_back({accese[numero].Indice, i, accese[numero].Bend, bend, numero});
            accese[numero] = {};
        }
    }
    // Made at their note-offs; the pairs are judged in note-on order.
    std::stable_sort(note.begin(), note.end(), [](const TNotaBend& a, const TNotaBend& b) { return a.IndiceOn < b.IndiceOn; });
    return note;
}

}  // namespace

void UnisciRibattutiChitarraDistorta(const TArrayEventi& traccia, const TCanaliPasso& canali, TMarcheEventi& marche,
                                     int64_t gapMassimo, int64_t gapBreve, int64_t notaBreve) {
    if (marche.size() < traccia.size()) return;
    for (uint8_t c = 0; c < 16; ++c) {
        if (!canali[c]) continue;
        const std::vector<TNotaBend> note = NoteConBend(traccia, marche, c);
        for (size_t k = 0; k + 1 < note.size(); ++k) {
            const TNotaBend& a = note[k];
            const TNotaBend& b = note[k + 1];
            if (a.Numero != b.Numero) continue;
            const int64_t fineA = traccia[a.IndiceOff].Tick;
            const int64_t gap = traccia[b.IndiceOn].Tick - fineA;
            if (gap < 0 || gap > gapMassimo) continue;
            const bool tenutaColBend = std::abs(a.BendFine) > 100 && std::abs(b.BendInizio) > 100;
            if (tenutaColBend || gap <= gapBreve || fineA - traccia[a.IndiceOn].Tick < notaBreve) {
                marche[a.IndiceOff] = true;
                marche[b.IndiceOn] = true;
            }
        }
    }
}
