/*
 * Reads the fixed fields of a Standard MIDI File header and cuts the rest into chunk views,
 * without copying. HaIntestazioneMidi must have passed first, because the header readers index up
 * to byte 13 unchecked and both listing functions start at byte 14. Both lists step through the
 * file with ChunkSeguente, which leaves pos at the next header; they differ in whether a chunk
 * must be an MTrk. The views point into file, whose bytes must outlive them.
 */
#include "midi/chunk_midi.h"

#include <algorithm>

#include "platform/cede_ui.h"

namespace {

bool HaFirma(std::span<const uint8_t> dati, size_t pos, const char (&firma)[5]) {
    return dati.size() >= pos + 4 && std::equal(firma, firma + 4, dati.begin() + static_cast<std::ptrdiff_t>(pos));
}

// The chunk whose 8-byte header starts at pos, its body cut to what is left of the file;
// pos moves past it. The caller has checked that the header fits.
TChunkTraccia ChunkSeguente(std::span<const uint8_t> file, size_t& pos) {
    const size_t dichiarata = LeggiBE32(file, pos + 4);
    const size_t resto = file.size() - pos - 8;
    const size_t lunghezza = std::min(dichiarata, resto);
    const TChunkTraccia chunk{file.subspan(pos + 8, lunghezza), dichiarata > resto};
    // lunghezza is at most resto, so pos never passes the end and the callers' file.size() - pos
    // cannot wrap below zero.
    pos += 8 + lunghezza;
    return chunk;
}

}  // namespace

bool HaIntestazioneMidi(std::span<const uint8_t> file) { return file.size() >= 14 && HaFirma(file, 0, "MThd"); }

uint16_t LeggiBE16(std::span<const uint8_t> dati, size_t pos) {
    return static_cast<uint16_t>((dati[pos] << 8) | dati[pos + 1]);
}

uint32_t LeggiBE32(std::span<const uint8_t> dati, size_t pos) {
    // Widened before the shift, since a first byte of 0x80 or more shifted by 24 would not fit a
    // 32-bit int.
    return (uint32_t{dati[pos]} << 24) | (uint32_t{dati[pos + 1]} << 16) | (uint32_t{dati[pos + 2]} << 8) |
           uint32_t{dati[pos + 3]};
}

uint16_t NumeroTracceIntestazione(std::span<const uint8_t> file) { return LeggiBE16(file, 10); }

uint16_t DivisioneIntestazione(std::span<const uint8_t> file) {
    const uint16_t divisione = LeggiBE16(file, 12);
    return (divisione == 0 || (divisione & 0x8000) != 0) ? kDivisioneMidiDiRiserva : divisione;
}

std::vector<TChunkTraccia> ElencaChunkTracce(std::span<const uint8_t> file) {
    std::vector<TChunkTraccia> chunk;
    const uint16_t tracce = NumeroTracceIntestazione(file);
    size_t pos = 14;
    for (uint16_t i = 0; i < tracce; ++i) {
        CedeUI();
        if (file.size() - pos < 8 || !HaFirma(file, pos, "MTrk")) break;
        chunk.push_back(ChunkSeguente(file, pos));
    }
    return chunk;
}

bool ElencaChunkDichiarati(std::span<const uint8_t> file, std::vector<TChunkTraccia>& chunk) {
    chunk.clear();
    const uint16_t tracce = NumeroTracceIntestazione(file);
    size_t pos = 14;
    for (uint16_t i = 0; i < tracce; ++i) {
        // On this false return the chunks read so far stay in the list for the caller to use.
        if (file.size() - pos < 8) return false;
        chunk.push_back(ChunkSeguente(file, pos));
    }
    return true;
}
