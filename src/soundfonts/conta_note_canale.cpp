#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "midi/cammino_traccia.h"
#include "midi/evento_midi.h"
#include "platform/file_binario.h"
#include "soundfonts/note_senza_suono.h"

namespace {

// A cursor over the chunk headers of the file; header bytes past the end read as 0.
struct TLettore {
    const std::vector<uint8_t>& Dati;
    uint64_t Pos = 0;

    uint32_t Be32(uint64_t dove) const {
        uint32_t v = 0;
        for (uint64_t i = dove; i < dove + 4; ++i) v = (v << 8) | (i < Dati.size() ? Dati[i] : 0U);
        return v;
    }
    bool Etichetta(uint64_t dove, const char* attesa) const {
        for (uint64_t i = 0; i < 4; ++i)
            if (dove + i >= Dati.size() || Dati[dove + i] != static_cast<unsigned char>(attesa[i])) return false;
        return true;
    }
};

// Quantities of at most 4 bytes (a fifth is never read); the statuses 0xF1-0xFE other than
// 0xF7 and 0xFF are taken as two-byte messages.
constexpr TRegoleCammino kRegoleConta{.MassimoByteVLQ = kByteVLQ, .AltroSistema = TAltroSistema::asComeCanale};

// An event that starts before fine is read whole even where it runs on past the track into
// the rest of the file; one cut by the end of the file counts no note.
void ContaTraccia(std::span<const uint8_t> resto, size_t fine, std::array<TColpiNote, 16>& colpi) {
    TCamminoTraccia cammino(resto, kRegoleConta);
    TPassoTraccia p;
    while (cammino.Pos() < fine && cammino.Prossimo(p)) {
        if (EStatoNotaOn(p.Stato, p.Dato2()) && p.Dato1() < 128) ++colpi[CanaleStato(p.Stato)][p.Dato1()];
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
            ContaTraccia(std::span<const uint8_t>(dati).subspan(static_cast<size_t>(l.Pos)),
                         static_cast<size_t>(fine - l.Pos), colpi);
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
