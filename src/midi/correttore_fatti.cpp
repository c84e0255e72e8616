#include "midi/correttore_fatti.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "midi/correttore_profilo.h"

namespace {

void LeggiMappaTempo(TCorsaCorrettore& corsa) {
    std::vector<std::pair<int64_t, int32_t>> voci;
    for (const TArrayEventi& traccia : corsa.Tracce)
        for (const TEventoMidi& e : traccia)
            if (e.Tipo == 0xFF && e.TipoMeta == 0x51 && e.Dati.size() >= 3)
                voci.emplace_back(e.Tick, e.Dati[0] * 65536 + e.Dati[1] * 256 + e.Dati[2]);
    std::stable_sort(voci.begin(), voci.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [tick, tempo] : voci) {
        corsa.MappaTempo.Tick.push_back(tick);
        corsa.MappaTempo.Microsecondi.push_back(tempo);
    }
}

// The first program of each channel in track order (not time order). Program 45 (pizzicato)
// becomes 46 (harp) on every melodic channel.
void LeggiProgrammi(TCorsaCorrettore& corsa) {
    corsa.PrimoProgramma.fill(-1);
    for (TArrayEventi& traccia : corsa.Tracce)
        for (TEventoMidi& e : traccia) {
            if (e.Tipo != 0xC0) continue;
            int32_t& primo = corsa.PrimoProgramma[e.Canale & 0x0F];
            if (primo < 0) primo = e.Dato1;
            if (e.Dato1 == 45 && e.Canale != kCanaleBatteria) e.Dato1 = 46;
        }
    for (int c = 0; c < 16; ++c) {
        int32_t& p = corsa.PrimoProgramma[c];
        if (p == 45 && c != kCanaleBatteria) p = 46;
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
