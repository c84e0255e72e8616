// Repair of repeated notes (letter R): a note struck again while it still sounds gets a
// note-off just before the new strike, provided the song has enough note-offs of that note
// left to pay for it; the surplus note-off that follows is removed, so the note count stays.
#include <array>

#include "midi/correttore_tipi.h"
#include "platform/cede_ui.h"

namespace {

struct TContiNota {
    int32_t Suonano = 0;
    int32_t Eccedenza = 0;  // note-offs still to remove
    int32_t OffTotali = 0;  // note-offs of the note in the whole track
    int32_t OffVisti = 0;   // of those, the ones already walked past
};

using TContiCanali = std::array<std::array<TContiNota, 128>, 16>;


bool Riparato(const TCorsaCorrettore& corsa, const TEventoMidi& e) {
    return e.ENota() && corsa.NonBatteria[e.Canale];
}

TEventoMidi NotaOffAnticipata(const TEventoMidi& on) {
    return EventoNotaOff(on.Tick, on.Canale, on.Dato1, 64, on.Ordine - 1);
}

}  // namespace

void RiparaNoteRipetute(TCorsaCorrettore& corsa, TArrayEventi& traccia) {
    TContiCanali conti{};
    for (const TEventoMidi& e : traccia)
        if (Riparato(corsa, e) && e.ENotaOff()) ++conti[e.Canale][e.Dato1 & 0x7F].OffTotali;
    TArrayEventi accodati;
    TMarcheEventi marche(traccia.size(), false);
    for (size_t i = 0; i < traccia.size(); ++i) {
        CedeUI();
        const TEventoMidi& e = traccia[i];
        if (!Riparato(corsa, e)) continue;
        TContiNota& n = conti[e.Canale][e.Dato1 & 0x7F];
        if (!e.ENotaOff()) {
            const int32_t offDopo = n.OffTotali - n.OffVisti;
            if (n.Suonano > 0 && offDopo >= n.Eccedenza + n.Suonano + 1) {
                accodati.push_back(NotaOffAnticipata(e));
                n.Eccedenza += n.Suonano;
                n.Suonano = 0;
            }
            ++n.Suonano;
            continue;
        }
        ++n.OffVisti;
        if (n.Eccedenza > 0) {
            marche[i] = true;
            --n.Eccedenza;
        } else if (n.Suonano >= 1) {
            --n.Suonano;
        }
    }
    if (!accodati.empty()) RicostruisciTraccia(traccia, marche, std::move(accodati));
}
