// A distorted guitar that holds a note while the transcription re-strikes it: two same-pitch
// notes that touch (or nearly) become one sustained note. A note struck again and again on
// the channel's steady pulse is a rhythm figure (a part chugging sixteenths), not one held
// note, and keeps every attack: joining such neighbours would chain the whole figure into a
// single note as long as the passage.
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

// Attacks within half the maximum gap of each other are one strike (a chord, a strum).
constexpr int64_t kDivisoreAccordo = 2;
// Neighbouring attack spacings looked at on each side of a pair, and how many of them must
// repeat the pair's spacing for the pair to be part of a pulse.
constexpr size_t kSpaziVicini = 8;
constexpr int32_t kSpaziPulsazione = 6;

// The channel's attacks in time order: notes struck within the chord window count once.
std::vector<int64_t> Attacchi(const TArrayEventi& traccia, const std::vector<TNotaBend>& note, int64_t finestra) {
    std::vector<int64_t> inizi;
    inizi.reserve(note.size());
    for (const TNotaBend& n : note) inizi.push_back(traccia[n.IndiceOn].Tick);
    std::sort(inizi.begin(), inizi.end());
    std::vector<int64_t> attacchi;
    for (const int64_t t : inizi)
        if (attacchi.empty() || t - attacchi.back() > finestra) attacchi.push_back(t);
    return attacchi;
}

// The pair struck at da and a lies on a steady pulse: around it, most spacings between the
// channel's attacks repeat its own spacing (within an eighth of it, plus the short gap).
bool SullaPulsazione(const std::vector<int64_t>& attacchi, int64_t da, int64_t a, int64_t gapBreve) {
    const int64_t passo = a - da;
    if (passo <= 0) return false;
    const int64_t tolleranza = gapBreve + passo / 8;
    const size_t i = static_cast<size_t>(std::upper_bound(attacchi.begin(), attacchi.end(), da) - attacchi.begin());
    const size_t primo = i > kSpaziVicini + 1 ? i - kSpaziVicini - 1 : 0;
    const size_t ultimo = std::min(attacchi.size(), i + kSpaziVicini + 1);
    int32_t uguali = 0;
    for (size_t k = primo + 1; k < ultimo; ++k)
        if (std::abs(attacchi[k] - attacchi[k - 1] - passo) <= tolleranza) ++uguali;
    return uguali >= kSpaziPulsazione;
}

}  // namespace

void UnisciRibattutiChitarraDistorta(const TArrayEventi& traccia, const TCanaliPasso& canali, TMarcheEventi& marche,
                                     int64_t gapMassimo, int64_t gapBreve, int64_t notaBreve) {
    if (marche.size() < traccia.size()) return;
    for (uint8_t c = 0; c < 16; ++c) {
        if (!canali[c]) continue;
        const std::vector<TNotaBend> note = NoteConBend(traccia, marche, c);
        const std::vector<int64_t> attacchi = Attacchi(traccia, note, gapMassimo / kDivisoreAccordo);
        for (size_t k = 0; k + 1 < note.size(); ++k) {
            const TNotaBend& a = note[k];
            const TNotaBend& b = note[k + 1];
            if (a.Numero != b.Numero) continue;
            const int64_t fineA = traccia[a.IndiceOff].Tick;
            const int64_t gap = traccia[b.IndiceOn].Tick - fineA;
            if (gap < 0 || gap > gapMassimo) continue;
            const bool tenutaColBend = std::abs(a.BendFine) > 100 && std::abs(b.BendInizio) > 100;
            if (!tenutaColBend && SullaPulsazione(attacchi, traccia[a.IndiceOn].Tick, traccia[b.IndiceOn].Tick, gapBreve))
                continue;
            if (tenutaColBend || gap <= gapBreve || fineA - traccia[a.IndiceOn].Tick < notaBreve) {
                marche[a.IndiceOff] = true;
                marche[b.IndiceOn] = true;
            }
        }
    }
}
