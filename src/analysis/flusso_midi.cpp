/*
 * Splits MIDI file bytes into chunks, walks a track body event by event and appends events and
 * chunks to byte vectors. A caller steps through the file with ProssimoChunk, hands a body to
 * TLettoreFlusso and writes what it keeps with the Scrivi functions. Chunk bodies are views into
 * the file's bytes, which must outlive them.
 */
#include "analysis/flusso_midi.h"

#include <algorithm>
#include <limits>

#include "midi/traccia_midi.h"

namespace {

bool UnSoloDato(uint8_t stato) { return TipoStato(stato) == 0xC0 || TipoStato(stato) == 0xD0; }

// A quantity that does not end within 4 bytes ends the track; a payload past the body is cut
// to what is left.
constexpr TRegoleCammino kRegoleFlusso{.MassimoByteVLQ = kByteVLQ,
                                       .QuantitaLunga = TQuantitaLunga::qlTermina,
                                       .DatoSenzaStato = TDatoSenzaStatoTraccia::dtTermina,
                                       .CaricoOltre = TCaricoOltre::coTaglia};

uint32_t DeltaScrivibile(uint64_t delta) {
    return static_cast<uint32_t>(std::min<uint64_t>(delta, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

TLettoreFlusso::TLettoreFlusso(std::span<const uint8_t> corpo) : cammino_(corpo, kRegoleFlusso) {}

bool TLettoreFlusso::Leggi(TEventoFlusso& e) {
    e = TEventoFlusso{};
    TPassoTraccia p;
    if (finito_ || !cammino_.Prossimo(p)) return false;
    e.Delta = static_cast<uint32_t>(p.Delta);
    e.Stato = p.Stato;
    e.TipoMeta = p.TipoMeta;
    if (p.Stato >= 0xF0) {
        e.Dati = p.Dati;
        return true;
    }
    e.Dato1 = p.Dato1();
    e.Dato2 = p.Dato2();
    // Setting finito_ makes the failure permanent: later calls return false without moving the
    // walk. The event has already been filled in here, so a caller must not use it after a false.
    finito_ = std::ranges::any_of(p.Dati, [](uint8_t b) { return b >= 0x80; });
    return !finito_;
}

bool ProssimoChunk(std::span<const uint8_t> file, size_t& pos, std::span<const uint8_t>& corpo) {
    // Testing pos first keeps the unsigned subtraction from wrapping. On false, pos and corpo stay
    // as they were.
    if (pos > file.size() || file.size() - pos < 8) return false;
    const uint32_t lunghezza = (uint32_t{file[pos + 4]} << 24) | (uint32_t{file[pos + 5]} << 16) |
                               (uint32_t{file[pos + 6]} << 8) | file[pos + 7];
    pos += 8;
    // A declared length of 100 with 40 bytes left gives a body of 40 and puts pos at the file's
    // end, so the next call returns false.
    const size_t n = std::min<size_t>(lunghezza, file.size() - pos);
    corpo = file.subspan(pos, n);
    pos += n;
    return true;
}

void ScriviMessaggio(std::vector<uint8_t>& uscita, uint64_t delta, uint8_t stato, uint8_t dato1, uint8_t dato2) {
    ScriviVLQ(uscita, DeltaScrivibile(delta));
    uscita.push_back(stato);
    uscita.push_back(dato1);
    // A second byte after a program change or channel pressure would be read as the next event's
    // delta.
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
