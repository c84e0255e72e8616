#include <cstddef>

#include "audio/stem_rumori_corde.h"
#include "pipeline/lavoro_crea_file.h"

TControlliBilanciamento ControlliBilanciamento(const TLavoroCreaFile& l) {
    TControlliBilanciamento c;
    c.Motore = l.Motore;
    c.Griglia = &l.Griglia;
    c.CursoreBatteria = l.Controlli->IntensitaBatteria;
    c.Tonalita = l.Tonalita;
    c.Midi = l.Midi;
    c.Annulla = &l.Stato->RichiestaAnnullo;
    c.Stato = l.Finestra->Stato;
    return c;
}

void AggiungiStemRumori(TLavoroCreaFile& l) {
    TFinestraRumoriCorde finestra;
    finestra.SoundFont = l.Sf2;
    finestra.Motore = l.Motore;
    finestra.Muto1 = l.Muto1;
    finestra.Muto2 = l.Muto2;
    finestra.Griglia = &l.Griglia;
    finestra.Annulla = &l.Stato->RichiestaAnnullo;
    const size_t prima = l.Stem.size();
    AggiungiStemRumoriCorde(l.Stem, l.Midi, l.Impostazioni.UsaUmanizzazione, -1, &finestra);
    l.StemCanali.insert(l.StemCanali.end(), l.Stem.begin() + static_cast<std::ptrdiff_t>(prima), l.Stem.end());
}
