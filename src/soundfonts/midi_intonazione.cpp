#include "soundfonts/midi_intonazione.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "midi/chunk_midi.h"
#include "midi/evento_midi.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"

namespace {

void AggiungiBE(std::vector<uint8_t>& uscita, uint32_t valore, int byte) {
    for (int i = byte - 1; i >= 0; --i) uscita.push_back(static_cast<uint8_t>(valore >> (8 * i)));
}

// The header and chunk layout of a file, checked without parsing any event.
bool StrutturaMidiSana(const std::string& nomeFile) {
    std::ifstream f(nomeFile, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    const auto dimensione = static_cast<int64_t>(f.tellg());
    f.seekg(0);
    uint8_t testa[14];
    if (!f.read(reinterpret_cast<char*>(testa), 14)) return false;
    if (std::memcmp(testa, "MThd\0\0\0\x06", 8) != 0) return false;
    if (testa[8] != 0 || testa[9] > 1) return false;
    const uint16_t tracce = static_cast<uint16_t>((testa[10] << 8) | testa[11]);
    if ((testa[12] & 0x80) != 0 || (testa[12] == 0 && testa[13] == 0) || tracce == 0) return false;
    int64_t posizione = 14;
    for (uint16_t t = 0; t < tracce; ++t) {
        uint8_t chunk[8];
        if (!f.read(reinterpret_cast<char*>(chunk), 8) || std::memcmp(chunk, "MTrk", 4) != 0) return false;
        posizione += 8;
        const int64_t lunghezza =
            (int64_t{chunk[4]} << 24) | (int64_t{chunk[5]} << 16) | (int64_t{chunk[6]} << 8) | int64_t{chunk[7]};
        if (lunghezza > dimensione - posizione) return false;
        posizione += lunghezza;
        f.seekg(posizione);
    }
    return true;
}

// Per channel while the copy is written: what was sent last and which parameter the song
// selected last.
struct TStatoTune {
    std::optional<int32_t> Inviato;  // unknown before the first and after a Reset All Controllers
    uint8_t RpnMsb = 127, RpnLsb = 127, NrpnMsb = 127, NrpnLsb = 127;
    bool UltimoNrpn = false;
};

void InviaFineTuning(TArrayEventi& uscita, const TEventoMidi& nota, int32_t cent, const TStatoTune& s) {
    const int32_t v = ValoreFineTuning(cent);
    const uint8_t c = nota.Canale;
    for (const auto& [numero, valore] : {std::pair<int, int>{101, 0}, {100, 1}, {6, v / 128}, {38, v % 128}})
        uscita.push_back(EventoControllo(nota.Tick, c, static_cast<uint8_t>(numero), static_cast<uint8_t>(valore)));
    if (s.UltimoNrpn) {
        uscita.push_back(EventoControllo(nota.Tick, c, 99, s.NrpnMsb));
        uscita.push_back(EventoControllo(nota.Tick, c, 98, s.NrpnLsb));
    } else {
        uscita.push_back(EventoControllo(nota.Tick, c, 101, s.RpnMsb));
        uscita.push_back(EventoControllo(nota.Tick, c, 100, s.RpnLsb));
    }
}

void SeguiSelezione(const TEventoMidi& e, TStatoTune& s) {
    if (!e.EMessaggioCanale() || e.Tipo != 0xB0) return;
    switch (e.Dato1) {
        case 98: s.NrpnLsb = e.Dato2; s.UltimoNrpn = true; break;
        case 99: s.NrpnMsb = e.Dato2; s.UltimoNrpn = true; break;
        case 100: s.RpnLsb = e.Dato2; s.UltimoNrpn = false; break;
        case 101: s.RpnMsb = e.Dato2; s.UltimoNrpn = false; break;
        case 121:
            s.Inviato.reset();
            s.RpnMsb = s.RpnLsb = 127;
            s.UltimoNrpn = false;
            break;
        default: break;
    }
}

}  // namespace

int32_t ValoreFineTuning(int32_t cent) {
    return static_cast<int32_t>(platform::Arrotonda(cent * 8192.0 / 100.0)) + 8192;
}

void ScriviMidiFormato0(const std::string& nomeFile, uint16_t divisione, TArrayEventi& eventi) {
    int64_t ultimo = 0;
    for (const TEventoMidi& e : eventi) ultimo = std::max(ultimo, e.Tick);
    eventi.erase(std::remove_if(eventi.begin(), eventi.end(), EFineTraccia), eventi.end());
    eventi.push_back(EventoFineTraccia(ultimo, static_cast<int32_t>(eventi.size() + 1)));
    std::vector<uint8_t> traccia;
    ScriviTraccia(traccia, eventi);
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    AggiungiBE(file, divisione, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    AggiungiBE(file, static_cast<uint32_t>(traccia.size()), 4);
    file.insert(file.end(), traccia.begin(), traccia.end());
    if (!platform::ScriviFileBinario(nomeFile, file)) throw std::runtime_error("Impossibile scrivere " + nomeFile);
}

bool LeggiMidiSicuro(const std::string& nomeFile, uint16_t& divisione, TArrayEventi& eventi) {
    eventi.clear();
    if (!platform::FileEsiste(nomeFile) || !StrutturaMidiSana(nomeFile)) return false;
    return LeggiTutteTracceMidi(nomeFile, divisione, eventi);
}

bool EventoMarcatoreTune(const TEventoMidi& evento) {
    const size_t n = std::strlen(MarcatoreTune);
    return evento.Tipo == 0xFF && evento.TipoMeta == 0x7F && evento.Dati.size() == n &&
           std::memcmp(evento.Dati.data(), MarcatoreTune, n) == 0;
}

bool ApplicaTuneMidi(const std::string& sorgente, const std::string& destinazione, const TTuneCanali& correzioni,
                     const TTuneCanali& basso, const TTuneCanali& alto) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiMidiSicuro(sorgente, divisione, eventi)) return false;
    if (std::any_of(eventi.begin(), eventi.end(), EventoMarcatoreTune)) return false;
    std::array<TStatoTune, 16> stato{};
    TArrayEventi uscita;
    uscita.reserve(eventi.size() + 64);
    bool cambiato = false;
    for (const TEventoMidi& e : eventi) {
        if (e.ENotaOn() && e.Canale != kCanaleBatteria && correzioni[e.Canale] != 0) {
            TStatoTune& s = stato[e.Canale];
            const bool fuori = e.Dato1 < basso[e.Canale] || e.Dato1 > alto[e.Canale];
            // Outside the band a note needs a reset only once the channel was retuned.
            if (!(fuori && !s.Inviato)) {
                const int32_t obiettivo = fuori ? 0 : correzioni[e.Canale];
                if (s.Inviato != obiettivo) {
                    InviaFineTuning(uscita, e, obiettivo, s);
                    s.Inviato = obiettivo;
                    cambiato = true;
                }
            }
        }
        if (e.EMessaggioCanale()) SeguiSelezione(e, stato[e.Canale]);
        uscita.push_back(e);
    }
    if (!cambiato) return false;
    TEventoMidi marcatore;
    marcatore.Tipo = 0xFF;
    marcatore.TipoMeta = 0x7F;
    marcatore.Dati.assign(MarcatoreTune, MarcatoreTune + std::strlen(MarcatoreTune));
    uscita.insert(uscita.begin(), marcatore);
    for (size_t i = 0; i < uscita.size(); ++i) uscita[i].Ordine = static_cast<int32_t>(i);
    ScriviMidiFormato0(destinazione, divisione, uscita);
    return true;
}
