/*
 * Gathers the song-wide facts on which timing and channel selection rest. The tempos of all tracks
 * are merged and then sorted; the programs are settled next, and each profile is derived from its
 * program and the group letters.
 */
#include "midi/correttore_fatti.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "midi/correttore_profilo.h"
#include "midi/mappa_tempo.h"

namespace {

void LeggiMappaTempo(TCorsaCorrettore& corsa) {
    for (const TArrayEventi& traccia : corsa.Tracce) AggiungiTempi(corsa.MappaTempo, traccia, TPayloadTempo::ptAlmenoTre);
    OrdinaMappaTempo(corsa.MappaTempo);
}

// The first program of each channel in track order (not time order). Program 45 (pizzicato)
// becomes 46 (harp) on every melodic channel.
void LeggiProgrammi(TCorsaCorrettore& corsa) {
    // -1 stands for no program seen yet, since 0 is a valid program.
    corsa.PrimoProgramma.fill(-1);
    for (TArrayEventi& traccia : corsa.Tracce)
        for (TEventoMidi& e : traccia) {
            if (e.Tipo != 0xC0) continue;
            int32_t& primo = corsa.PrimoProgramma[e.Canale & 0x0F];
            // Stored before the event is rewritten, so a first program of 45 stays 45 until the
            // loop below.
            if (primo < 0) primo = e.Dato1;
            if (e.Dato1 == 45 && e.Canale != kCanaleBatteria) e.Dato1 = 46;
        }
    for (int c = 0; c < 16; ++c) {
        int32_t& p = corsa.PrimoProgramma[c];
        if (p == 45 && c != kCanaleBatteria) p = 46;
        // A channel without a program change ends up as program 0.
        p = std::max(p, 0);
        corsa.NonBatteria[c] = c != kCanaleBatteria;
        ProfiloCorrezioneGM(corsa.Profili[c], p, corsa.Gruppi);
    }
}

}  // namespace

void RilevaFattiCanzone(TCorsaCorrettore& corsa) {
    LeggiMappaTempo(corsa);
    LeggiProgrammi(corsa);
}
