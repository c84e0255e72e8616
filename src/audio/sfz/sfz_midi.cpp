#include "audio/sfz/sfz_midi.h"

#include <algorithm>
#include <cmath>

#include "midi/chunk_midi.h"
#include "midi/mappa_tempo.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"

namespace {

// No WAV reaches this frame; it keeps the arithmetic of a corrupt far tick finite.
constexpr double kFrameLimite = 9.0e15;

// The division word as the header holds it: the reader turns a time code into 480.
double TickSmpte(const std::string& percorso) {
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(percorso, byte) || !HaIntestazioneMidi(byte)) return 0.0;
    return TickAlSecondoSmpte(LeggiBE16(byte, 12));
}

bool MessaggioSuonato(uint8_t tipo) { return tipo == 0x80 || tipo == 0x90 || tipo == 0xB0 || tipo == 0xE0; }

int64_t Frame(double secondi, uint32_t frequenza) {
    return static_cast<int64_t>(std::clamp(std::nearbyint(secondi * frequenza), 0.0, kFrameLimite));
}

}  // namespace

bool LeggiSequenzaSfz(const std::string& percorso, uint32_t frequenza, TSequenzaSfz& s, std::string& errore) {
    s = {};
    uint16_t divisione = 0;
    TArrayEventi lista;
    if (!LeggiTutteTracceMidi(percorso, divisione, lista)) {
        errore = "file MIDI illeggibile o non valido: " + percorso;
        return false;
    }
    if (lista.empty()) {
        errore = "file MIDI senza eventi: " + percorso;
        return false;
    }
    OrdinaEventi(lista);
    TMappaTempo mappa;
    AggiungiTempi(mappa, lista, TPayloadTempo::ptAlmenoTre);
    TSecondiTempo tempi = SecondiTempo(mappa, divisione, TTempoNullo::tnIgnorato, TOrdineDivisioni::odProdotto);
    tempi.TickAlSecondo = TickSmpte(percorso);
    int64_t ultimoTick = 0;
    for (const TEventoMidi& e : lista) {
        const int64_t tick = std::max<int64_t>(e.Tick, 0);
        ultimoTick = std::max(ultimoTick, tick);
        if (MessaggioSuonato(e.Tipo))
            s.Eventi.push_back({Frame(SecondiAlTick(tempi, tick), frequenza), e.Tipo, static_cast<uint8_t>(e.Canale & 0x0F),
                                e.Dato1, e.Dato2});
    }
    s.FrameFine = Frame(SecondiAlTick(tempi, ultimoTick), frequenza);
    return true;
}
