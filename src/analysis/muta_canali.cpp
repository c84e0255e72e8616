#include "analysis/muta_canali.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "midi/cammino_traccia.h"
#include "midi/chunk_midi.h"
#include "midi/evento_midi.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;


// A file that cannot be walked safely is refused as a whole.
struct TRifiuto : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Quantities of at most 4 bytes. Any event the walk cannot read whole refuses the file.
constexpr TRegoleCammino kRegoleMuta{.MassimoByteVLQ = kByteVLQ,
                                     .QuantitaLunga = TQuantitaLunga::qlTermina,
                                     .DatoSenzaStato = TDatoSenzaStatoTraccia::dtTermina};

// Silences in place the note-ons of the muted channels in the track body [inizio, fine).
void MutaTraccia(std::vector<uint8_t>& file, size_t inizio, size_t fine, const std::array<bool, 16>& muti,
                 int32_t& muted) {
    const std::span<const uint8_t> dati(file);
    TCamminoTraccia cammino(dati.subspan(inizio, fine - inizio), kRegoleMuta);
    TPassoTraccia p;
    while (cammino.Prossimo(p)) {
        // Only sysex among the system statuses has a known length.
        if (p.Stato > 0xF0 && p.Stato != 0xF7 && p.Stato != 0xFF) throw TRifiuto("messaggio di sistema");
        if (p.Stato < 0xF0 && EStatoNotaOn(p.Stato, p.Dato2()) && muti[CanaleStato(p.Stato)]) {
            file[static_cast<size_t>(p.Dati.data() - dati.data()) + 1] = 0;
            ++muted;
        }
    }
    if (cammino.Fine() != TFineCammino::fcIntera) throw TRifiuto("traccia illeggibile");
}

void MutaTracce(std::vector<uint8_t>& file, const std::array<bool, 16>& muti, int32_t& muted) {
    const std::span<const uint8_t> dati(file);
    const uint16_t tracce = NumeroTracceIntestazione(dati);
    uint64_t pos = 8 + uint64_t{LeggiBE32(dati, 4)};
    for (uint16_t t = 0; t < tracce; ++t) {
        if (pos + 8 > file.size() || !std::equal(file.begin() + static_cast<std::ptrdiff_t>(pos),
                                                 file.begin() + static_cast<std::ptrdiff_t>(pos + 4), "MTrk"))
            throw TRifiuto("Header troncato");
        const uint64_t lunghezza = LeggiBE32(dati, static_cast<size_t>(pos + 4));
        pos += 8;
        if (lunghezza > file.size() - pos) throw TRifiuto("traccia oltre il file");
        MutaTraccia(file, static_cast<size_t>(pos), static_cast<size_t>(pos + lunghezza), muti, muted);
        pos += lunghezza;
    }
}

// Both names are made absolute and resolved; when both files exist they must also not be
// one file reached through two names.
bool StessoFile(const std::string& a, const std::string& b) {
    std::error_code errore;
    const fs::path pa = fs::weakly_canonical(fs::absolute(a), errore);
    if (errore) return true;
    const fs::path pb = fs::weakly_canonical(fs::absolute(b), errore);
    if (errore) return true;
    if (pa == pb) return true;
    const bool uguali = fs::equivalent(pa, pb, errore);
    return !errore && uguali;
}

}  // namespace

bool SilenziaCanaliMidi(const std::string& sorgente, const std::string& destinazione,
                        std::span<const int32_t> canali, int32_t& muted) {
    muted = 0;
    try {
        if (sorgente.empty() || destinazione.empty() || StessoFile(sorgente, destinazione)) return false;
        std::array<bool, 16> muti{};
        for (int32_t c : canali)
            if (c >= 0 && c < 16) muti[static_cast<size_t>(c)] = true;
        std::vector<uint8_t> file;
        if (!platform::LeggiFileBinario(sorgente, file) || !HaIntestazioneMidi(file)) return false;
        MutaTracce(file, muti, muted);
        return platform::ScriviFileBinario(destinazione, file);
    } catch (...) {
        return false;
    }
}

bool SilenziaCanaleMidi(const std::string& sorgente, const std::string& destinazione, int32_t canale,
                        int32_t& muted) {
    muted = 0;
    if (canale < 0 || canale > 15 || canale == kCanaleBatteria) return false;
    const int32_t uno[] = {canale};
    return SilenziaCanaliMidi(sorgente, destinazione, uno, muted);
}
