#include "support/midi_builder.h"

#include <cstdio>
#include <fstream>

namespace {

void AggiungiBE(Bytes& b, uint32_t valore, int byte) {
    for (int i = byte - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(valore >> (8 * i)));
}

std::string Esa(unsigned valore) {
    char testo[3];
    std::snprintf(testo, sizeof testo, "%02X", valore & 0xFF);
    return testo;
}

}  // namespace

Bytes FileMidi(uint16_t formato, uint16_t tracce, uint16_t divisione, std::initializer_list<Bytes> chunk) {
    Bytes b{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    AggiungiBE(b, formato, 2);
    AggiungiBE(b, tracce, 2);
    AggiungiBE(b, divisione, 2);
    for (const Bytes& c : chunk) b.insert(b.end(), c.begin(), c.end());
    return b;
}

Bytes ChunkTracciaConLunghezza(const Bytes& corpo, uint32_t lunghezzaDichiarata) {
    Bytes b{'M', 'T', 'r', 'k'};
    AggiungiBE(b, lunghezzaDichiarata, 4);
    b.insert(b.end(), corpo.begin(), corpo.end());
    return b;
}

Bytes ChunkTraccia(const Bytes& corpo) { return ChunkTracciaConLunghezza(corpo, static_cast<uint32_t>(corpo.size())); }

TEventoMidi Nota(int64_t tick, uint8_t canale, uint8_t nota, uint8_t velocita, int32_t ordine) {
    return EventoNota(tick, canale, nota, velocita, ordine);
}

TEventoMidi Meta(int64_t tick, uint8_t tipo, Bytes dati, int32_t ordine) {
    return EventoMeta(tick, tipo, std::move(dati), ordine);
}

TEventoMidi FineTraccia(int64_t tick, int32_t ordine) { return EventoFineTraccia(tick, ordine); }

std::string Descrivi(const TEventoMidi& e) {
    std::string testo = std::to_string(e.Tick) + ":" + Esa(e.Tipo);
    if (e.Tipo < 0xF0) {
        return testo + "." + std::to_string(e.Canale) + "." + Esa(e.Dato1) + "." + Esa(e.Dato2);
    }
    testo += "/" + Esa(e.TipoMeta) + "[";
    for (uint8_t b : e.Dati) testo += Esa(b);
    return testo + "]";
}

std::vector<std::string> Descrivi(const TArrayEventi& eventi) {
    std::vector<std::string> righe;
    for (const TEventoMidi& e : eventi) righe.push_back(Descrivi(e));
    return righe;
}

void ScriviFile(const std::string& percorso, const Bytes& contenuto) {
    std::ofstream f(percorso, std::ios::binary);
    f.write(reinterpret_cast<const char*>(contenuto.data()), static_cast<std::streamsize>(contenuto.size()));
}
