/*
 * Prepares the input and measures the output of a class render: one function copies a drum MIDI
 * with a single class of notes left in, the other reads a frame count from a WAV's chunks. The
 * filter keeps the 14 header bytes, then parses, filters and writes back each track in file order.
 * The result is built in memory and written once at the end, so a malformed track throws before
 * the destination is touched.
 */
#include "balance/piatti_interno.h"
#include "midi/traccia_midi.h"
#include "platform/blocchi_wav.h"
#include "platform/byte_le.h"
#include "platform/file_binario.h"

namespace {

uint32_t Be32(const std::vector<uint8_t>& d, size_t pos) {
    return (static_cast<uint32_t>(d[pos]) << 24) | (static_cast<uint32_t>(d[pos + 1]) << 16) |
           (static_cast<uint32_t>(d[pos + 2]) << 8) | d[pos + 3];
}

// Key pressure (0xA0) names a note as well, so it is filtered like the notes. Note 36 is class 3:
// asked for class 2 it is kept when rigido is false, so a three-class split does not lose the
// kick, and dropped when rigido is true, because class 3 then has its own render.
bool NotaDaTenere(const TEventoMidi& e, int32_t classe, bool rigido) {
    if (!e.ENota() && e.Tipo != 0xA0) return true;
    if (e.Canale != kCanaleBatteria) return false;
    const int32_t k = ClasseNotaBatteria(e.Dato1);
    return k == classe || (!rigido && classe == 2 && (k == 3 || k == 4));
}

void AggiungiBe32(std::vector<uint8_t>& d, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) d.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

void FiltraMidiPiatti(const std::string& sorgente, const std::string& destinazione, int32_t classe, bool rigido) {
    std::vector<uint8_t> dati;
    if (!platform::LeggiFileBinario(sorgente, dati) || dati.size() < 14)
        throw std::runtime_error("MIDI piatti non leggibile");
    std::vector<uint8_t> uscita(dati.begin(), dati.begin() + 14);
    const uint32_t tracce = (static_cast<uint32_t>(dati[10]) << 8) | dati[11];
    size_t pos = 14;
    for (uint32_t t = 0; t < tracce; ++t) {
        if (pos + 8 > dati.size()) throw std::runtime_error("MIDI piatti non leggibile");
        const uint32_t lunghezza = Be32(dati, pos + 4);
        // The check above guarantees pos + 8 <= size, so this subtraction cannot wrap, and a huge
        // declared length is refused before the span is built.
        if (lunghezza > dati.size() - pos - 8) throw std::runtime_error("MIDI piatti non leggibile");
        TArrayEventi eventi;
        if (!LeggiTraccia(std::span<const uint8_t>(dati.data() + pos + 8, lunghezza), eventi)) {
            throw std::runtime_error("MIDI piatti non leggibile");
        }
        TArrayEventi tenuti;
        for (const TEventoMidi& e : eventi) {
            if (NotaDaTenere(e, classe, rigido)) tenuti.push_back(e);
        }
        std::vector<uint8_t> corpo;
        ScriviTraccia(corpo, tenuti);
        uscita.insert(uscita.end(), dati.begin() + static_cast<std::ptrdiff_t>(pos),
                      dati.begin() + static_cast<std::ptrdiff_t>(pos + 4));
        // Dropping events changes the size of the body, so the length is written anew; pos still
        // advances by the source length.
        AggiungiBe32(uscita, static_cast<uint32_t>(corpo.size()));
        uscita.insert(uscita.end(), corpo.begin(), corpo.end());
        pos += 8 + lunghezza;
    }
    if (!platform::ScriviFileBinario(destinazione, uscita)) throw std::runtime_error("MIDI piatti non scritto");
}

int64_t ContaCampioniWav(const std::string& percorso) {
    platform::TBlocchiWav blocchi(percorso);
    uint16_t blocco = 0;
    platform::TBloccoWav chunk;
    while (blocchi.Prossimo(chunk)) {
        if (chunk.Id == "fmt ") {
            uint8_t byte[16];
            // A format chunk under 16 bytes is not read, and the decoder gets an empty span.
            const size_t letti = chunk.Dimensione < 16 ? 0 : blocchi.Leggi(chunk, byte, sizeof byte);
            platform::TFmtWav fmt;
            if (!platform::DecodificaFmtWav(std::span<const uint8_t>(byte, letti), fmt)) return 0;
            blocco = fmt.ByteFrame;
        } else if (chunk.Id == "data" && blocco > 0) {
            // A data chunk met before the format chunk is passed over, since blocco is still 0.
            // With 8 bytes per frame, 800 bytes give 100 frames; a partial last frame is dropped.
            return chunk.Dimensione / blocco;
        }
    }
    return 0;
}
