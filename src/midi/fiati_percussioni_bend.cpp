// A wind section bends as one voice: a bend that a transcription laid under a chord of two
// struck-together notes sounds like a detuned section, and the brass-section samples bend
// badly at all, so those bends go back to the centre.
#include <array>
#include <cstdlib>

#include "midi/correttore_tipi.h"
#include "midi/figure_chitarra_note.h"
#include "midi/traccia_midi.h"

namespace {

struct TSuonanti {
    std::array<int32_t, 128> Copie{};
    std::array<int64_t, 128> UltimoAttacco{};
};

// Two of the sounding notes (the lowest 16) were struck within 30 ms of each other.
bool AccordoSuonante(const TSuonanti& s, const TMappaTempo& mappa, int32_t divisione) {
    std::array<int64_t, 16> attacchi{};
    size_t n = 0;
    for (size_t nota = 0; nota < 128 && n < attacchi.size(); ++nota)
        if (s.Copie[nota] > 0) attacchi[n++] = s.UltimoAttacco[nota];
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (MsDistanza(mappa, divisione, attacchi[i], attacchi[j]) <= 30.0) return true;
    return false;
}

void NeutralizzaCanale(TArrayEventi& traccia, uint8_t canale, bool ottone, const TMappaTempo& mappa,
                       int32_t divisione) {
    TSuonanti s;
    for (TEventoMidi& e : traccia) {
        if (!e.DelCanale(canale)) continue;
        const uint8_t nota = e.Dato1 & 0x7F;
        if (e.ENotaOn()) {
            ++s.Copie[nota];
            s.UltimoAttacco[nota] = e.Tick;
        } else if (e.ENotaOff()) {
            if (s.Copie[nota] > 0) --s.Copie[nota];
        } else if (EBend(e) && std::abs(ValoreBend(e)) > 250) {
            if (ottone || AccordoSuonante(s, mappa, divisione)) CentraBend(e);
        }
    }
}

}  // namespace

void NeutralizzaBendAccordiFiati(TArrayEventi& traccia, const TCanaliPasso& fiati, const TCanaliPasso& ottoni,
                                 const TMappaTempo& mappa, int32_t divisione) {
    OrdinaEventi(traccia);
    for (uint8_t c = 0; c < 16; ++c)
        if (fiati[c]) NeutralizzaCanale(traccia, c, ottoni[c], mappa, divisione);
}
