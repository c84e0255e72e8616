/*
 * Follows a channel's bend range and rebuilds tracks in sorted order for the passes that add or
 * drop events.
 */
#include "midi/tempo_bend.h"

#include <algorithm>

#include "midi/traccia_midi.h"

bool AggiornaRangeBend(TRangeBend& range, const TEventoMidi& e) {
    if (e.Tipo != 0xB0) return false;
    switch (e.Dato1) {
        case 101: range.Registro101 = e.Dato2; break;
        case 100: range.Registro100 = e.Dato2; break;
        case 98:
        case 99:
            // 127 in both registers means no parameter is selected, so later data entry is
            // ignored.
            if (range.AzzeraConNrpn) range.Registro101 = range.Registro100 = 127;
            break;
        case 6:
            // Only registered parameter 0,0 is the bend range; a value of 0 leaves the old range.
            if (e.Dato2 == 0 || range.Registro101 != 0 || range.Registro100 != 0) return false;
            range.Semitoni = e.Dato2;
            return true;
        default: break;
    }
    return false;
}

void RinumeraOrdine(TArrayEventi& traccia) {
    OrdinaEventi(traccia);
    // Keys 8 and 12 leave room for an added event at 10 or 11.
    for (size_t i = 0; i < traccia.size(); ++i) traccia[i].Ordine = static_cast<int32_t>(i * 4);
}

// Needs one mark per event of the track; both event lists are moved from.
void RicostruisciTraccia(TArrayEventi& traccia, const std::vector<bool>& marcati, TArrayEventi&& aggiunti) {
    TArrayEventi nuova;
    nuova.reserve(traccia.size() + aggiunti.size());
    for (size_t i = 0; i < traccia.size(); ++i)
        if (!marcati[i]) nuova.push_back(std::move(traccia[i]));
    for (auto& e : aggiunti) nuova.push_back(std::move(e));
    OrdinaEventi(nuova);
    traccia = std::move(nuova);
}
