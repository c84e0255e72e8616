#include "analysis/flusso_midi.h"

#include <algorithm>
#include <limits>

#include "midi/quantita_vlq.h"
#include "midi/traccia_midi.h"

namespace {

bool UnSoloDato(uint8_t stato) { return TipoStato(stato) == 0xC0 || TipoStato(stato) == 0xD0; }

// A quantity that does not end within 4 bytes ends the track.
bool LeggiQuantita(std::span<const uint8_t> corpo, size_t& pos, uint32_t& valore) {
    return LeggiQuantitaVLQ(corpo, pos, valore, kByteVLQ) == TEsitoVLQ::evLetta;
}

bool LeggiDato(std::span<const uint8_t> corpo, size_t& pos, uint8_t& dato) {
    if (pos >= corpo.size() || corpo[pos] >= 0x80) return false;
    dato = corpo[pos++];
    return true;
}

// A payload of the declared length, cut to what is left of the body.
bool LeggiCarico(std::span<const uint8_t> corpo, size_t& pos, std::span<const uint8_t>& dati) {
    uint32_t lunghezza = 0;
    if (!LeggiQuantita(corpo, pos, lunghezza)) return false;
    const size_t n = std::min<size_t>(lunghezza, corpo.size() - pos);
    dati = corpo.subspan(pos, n);
    pos += n;
    return true;
}

uint32_t DeltaScrivibile(uint64_t delta) {
    return static_cast<uint32_t>(std::min<uint64_t>(delta, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

bool TLettoreFlusso::Leggi(TEventoFlusso& e) {
    e = TEventoFlusso{};
    if (Pos >= Corpo.size() || !LeggiQuantita(Corpo, Pos, e.Delta)) return false;
    if (Pos >= Corpo.size()) return false;
    Tick += e.Delta;
    uint8_t primo = Corpo[Pos];
    if (primo >= 0x80) {
        ++Pos;
    } else {
        if (Stato == 0) return false;
        primo = Stato;
    }
    e.Stato = primo;
    if (primo == 0xFF) {
        if (Pos >= Corpo.size()) return false;
        e.TipoMeta = Corpo[Pos++];
        return LeggiCarico(Corpo, Pos, e.Dati);
    }
    if (primo >= 0xF0) return LeggiCarico(Corpo, Pos, e.Dati);
    Stato = primo;
    if (!LeggiDato(Corpo, Pos, e.Dato1)) return false;
    return UnSoloDato(primo) || LeggiDato(Corpo, Pos, e.Dato2);
}

bool ProssimoChunk(std::span<const uint8_t> file, size_t& pos, std::span<const uint8_t>& corpo) {
    if (pos > file.size() || file.size() - pos < 8) return false;
    const uint32_t lunghezza = (uint32_t{file[pos + 4]} << 24) | (uint32_t{file[pos + 5]} << 16) |
                               (uint32_t{file[pos + 6]} << 8) | file[pos + 7];
    pos += 8;
    const size_t n = std::min<size_t>(lunghezza, file.size() - pos);
    corpo = file.subspan(pos, n);
    pos += n;
    return true;
}

void ScriviMessaggio(std::vector<uint8_t>& uscita, uint64_t delta, uint8_t stato, uint8_t dato1, uint8_t dato2) {
    ScriviVLQ(uscita, DeltaScrivibile(delta));
    uscita.push_back(stato);
    uscita.push_back(dato1);
    if (!UnSoloDato(stato)) uscita.push_back(dato2);
}

void ScriviSistema(std::vector<uint8_t>& uscita, uint64_t delta, const TEventoFlusso& e) {
    ScriviVLQ(uscita, DeltaScrivibile(delta));
    uscita.push_back(e.Stato);
    if (e.Stato == 0xFF) uscita.push_back(e.TipoMeta);
    ScriviVLQ(uscita, static_cast<uint32_t>(e.Dati.size()));
    uscita.insert(uscita.end(), e.Dati.begin(), e.Dati.end());
}

void ScriviChunkFlusso(std::vector<uint8_t>& file, const std::vector<uint8_t>& corpo) {
    const auto n = static_cast<uint32_t>(corpo.size());
    file.insert(file.end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                             static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    file.insert(file.end(), corpo.begin(), corpo.end());
}
