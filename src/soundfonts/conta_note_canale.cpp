#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/quantita_vlq.h"
#include "platform/file_binario.h"
#include "soundfonts/note_senza_suono.h"

namespace {

// A cursor over the whole file in which a byte at or past the end reads as 0 (and still
// advances), so truncated or lying lengths never read outside the buffer.
struct TLettore {
    const std::vector<uint8_t>& Dati;
    uint64_t Pos = 0;

    uint8_t Byte() {
        const uint8_t b = Pos < Dati.size() ? Dati[Pos] : 0;
        ++Pos;
        return b;
    }
    uint32_t Be32(uint64_t dove) const {
        uint32_t v = 0;
        for (uint64_t i = dove; i < dove + 4; ++i) v = (v << 8) | (i < Dati.size() ? Dati[i] : 0U);
        return v;
    }
    // At most 4 bytes: a fifth is never read. The zero byte read at the end of the data ends
    // a cut quantity.
    uint32_t Vlq() {
        uint32_t v = 0;
        size_t pos = Pos;
        if (LeggiQuantitaVLQ(Dati, pos, v, kByteVLQ) == TEsitoVLQ::evTroncata) {
            v <<= 7;
            ++pos;
        }
        Pos = pos;
        return v;
    }
    bool Etichetta(uint64_t dove, const char* attesa) const {
        for (uint64_t i = 0; i < 4; ++i)
            if (dove + i >= Dati.size() || Dati[dove + i] != static_cast<unsigned char>(attesa[i])) return false;
        return true;
    }
};

void ContaTraccia(TLettore& l, uint64_t fine, std::array<TColpiNote, 16>& colpi) {
    uint8_t corrente = 0;
    while (l.Pos < fine) {
        l.Vlq();
        uint8_t stato = l.Byte();
        if (stato == 0xFF) {
            l.Byte();
            l.Pos += l.Vlq();
            continue;
        }
        if (stato == 0xF0 || stato == 0xF7) {
            l.Pos += l.Vlq();
            continue;
        }
        uint8_t dato1 = 0;
        if ((stato & 0x80U) != 0) {
            corrente = stato;
            dato1 = l.Byte();
        } else {
            dato1 = stato;
            stato = corrente;
        }
        const uint8_t dato2 = (stato >= 0xC0 && stato <= 0xDF) ? 0 : l.Byte();
        if (EStatoNotaOn(stato, dato2) && dato1 < 128) ++colpi[CanaleStato(stato)][dato1];
    }
}

}  // namespace

bool ContaNoteCanali(const std::string& midi, std::array<TColpiNote, 16>& colpi) {
    for (TColpiNote& c : colpi) c.fill(0);
    std::error_code ec;
    if (midi.empty() || !std::filesystem::is_regular_file(midi, ec)) return false;
    try {
        std::vector<uint8_t> dati;
        if (!platform::LeggiFileBinario(midi, dati)) return false;
        TLettore l{dati};
        if (dati.size() < 14 || !l.Etichetta(0, "MThd")) return false;
        const uint32_t tracce = (static_cast<uint32_t>(dati[10]) << 8) | dati[11];
        l.Pos = 8 + static_cast<uint64_t>(l.Be32(4));
        for (uint32_t t = 0; t < tracce; ++t) {
            if (l.Pos + 8 > dati.size()) break;
            const uint64_t lunghezza = l.Be32(l.Pos + 4);
            if (!l.Etichetta(l.Pos, "MTrk")) {
                l.Pos += lunghezza + 8;
                continue;
            }
            l.Pos += 8;
            const uint64_t fine = std::min<uint64_t>(l.Pos + lunghezza, dati.size());
            ContaTraccia(l, fine, colpi);
            l.Pos = fine;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ContaNoteCanale(const std::string& midi, int32_t canale, TColpiNote& colpi) {
    std::array<TColpiNote, 16> tutti{};
    const bool letto = ContaNoteCanali(midi, tutti);
    colpi = canale >= 0 && canale < 16 ? tutti[static_cast<size_t>(canale)] : TColpiNote{};
    return letto;
}
