#include "audio/sfz/sfz_midi.h"

#include <algorithm>
#include <cmath>

#include "midi/chunk_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"

namespace {

constexpr uint8_t kMetaTempo = 0x51;
constexpr double kTempoPredefinito = 500000.0;  // microseconds per quarter note
// No WAV reaches this frame; it keeps the arithmetic of a corrupt far tick finite.
constexpr double kFrameLimite = 9.0e15;

// Ticks per second of a SMPTE time code, or 0 for ticks per quarter note.
double TickSmpte(const std::string& percorso) {
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(percorso, byte) || !HaIntestazioneMidi(byte)) return 0.0;
    const uint16_t divisione = LeggiBE16(byte, 12);
    if ((divisione & 0x8000) == 0) return 0.0;
    const int codice = 256 - (divisione >> 8);
    const double immagini = codice == 29 ? 29.97 : codice;
    return immagini * (divisione & 0xFF);
}

bool MessaggioSuonato(uint8_t tipo) { return tipo == 0x80 || tipo == 0x90 || tipo == 0xB0 || tipo == 0xE0; }

struct MappaTempo {
    double tickAlSecondoSmpte = 0.0;
    double divisione = 480.0;
    int64_t tickUltimo = 0;
    double secondiUltimo = 0.0;
    double tempo = kTempoPredefinito;

    double Secondi(int64_t tick) const {
        if (tickAlSecondoSmpte > 0.0) return static_cast<double>(tick) / tickAlSecondoSmpte;
        return secondiUltimo + static_cast<double>(tick - tickUltimo) * tempo / (divisione * 1.0e6);
    }
    void CambiaTempo(int64_t tick, double nuovo) {
        secondiUltimo = Secondi(tick);
        tickUltimo = tick;
        tempo = nuovo;
    }
};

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
    MappaTempo mappa;
    mappa.tickAlSecondoSmpte = TickSmpte(percorso);
    mappa.divisione = divisione;
    int64_t ultimoTick = 0;
    for (const TEventoMidi& e : lista) {
        const int64_t tick = std::max<int64_t>(e.Tick, 0);
        ultimoTick = std::max(ultimoTick, tick);
        if (e.Tipo == 0xFF && e.TipoMeta == kMetaTempo && e.Dati.size() >= 3) {
            const double tempo = (e.Dati[0] << 16) | (e.Dati[1] << 8) | e.Dati[2];
            if (tempo > 0) mappa.CambiaTempo(tick, tempo);
        } else if (MessaggioSuonato(e.Tipo)) {
            s.Eventi.push_back({Frame(mappa.Secondi(tick), frequenza), e.Tipo, static_cast<uint8_t>(e.Canale & 0x0F),
                                e.Dato1, e.Dato2});
        }
    }
    s.FrameFine = Frame(mappa.Secondi(ultimoTick), frequenza);
    return true;
}
