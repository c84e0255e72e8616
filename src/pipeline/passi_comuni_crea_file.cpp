#include <cstddef>

#include "pipeline/stem_rumori_corde.h"
#include "platform/arrotonda.h"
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

std::unique_ptr<TStemRumoriCorde> AvviaStemRumori(const TLavoroCreaFile& l) {
    const TFinestraRumoriCorde finestra{.SoundFont = l.Sf2, .Motore = l.Motore, .Muto1 = l.Muto1, .Muto2 = l.Muto2,
                                        .Griglia = &l.Griglia, .Annulla = &l.Stato->RichiestaAnnullo};
    return std::make_unique<TStemRumoriCorde>(l.Midi, l.Impostazioni.UsaUmanizzazione, -1, &finestra);
}

void AggiungiStemRumori(TLavoroCreaFile& l, TStemRumoriCorde& rumori) {
    const size_t prima = l.Stem.size();
    rumori.Completa(l.Stem);
    l.StemCanali.insert(l.StemCanali.end(), l.Stem.begin() + static_cast<std::ptrdiff_t>(prima), l.Stem.end());
}

TParametriMix ParametriMixImpostazioni(const TImpostazioniGlobali& imp, int32_t volume) {
    TParametriMix mix;
    mix.VolumePercento = static_cast<int32_t>(platform::Arrotonda(volume * 1.25));
    mix.Larghezza = imp.IntensitaStereoWiden;
    mix.GuadagnoBassi = imp.IntensitaBassBoost;
    mix.GuadagnoAlti = imp.IntensitaTrebleBoost;
    mix.Mastering = imp.UsaMastering;
    mix.Allarga = imp.UsaStereoWiden;
    mix.Bassi = imp.UsaBassBoost;
    mix.Alti = imp.UsaTrebleBoost;
    return mix;
}

TParametriMix ParametriMix(const TLavoroCreaFile& l) {
    TParametriMix mix = ParametriMixImpostazioni(l.Impostazioni, l.Volume);
    mix.ElencoStem = l.Stem;
    mix.FileUscita = l.Uscita;
    // Only engine 1 takes the reverb choice: engine 0's synthesizer keeps its own reverb on and
    // the SFZ engine's channels carry no room of their own to match an outside reverb.
    if (l.Motore == 1) {
        mix.EcoAlgoritmico = l.Riverbero.Algoritmico;
        mix.UsaIR = !l.Riverbero.PercorsoIR.empty();
        mix.NomeIR = l.Riverbero.PercorsoIR;
    }
    return mix;
}
