#include "analysis/muta_canali.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "midi/chunk_midi.h"
#include "midi/evento_midi.h"
#include "midi/quantita_vlq.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;


// A file that cannot be walked safely is refused as a whole.
struct TRifiuto : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TMutaTraccia {
public:
    TMutaTraccia(std::vector<uint8_t>& file, size_t inizio, size_t fine, const std::array<bool, 16>& muti,
                 int32_t& muted)
        : file_(file), pos_(inizio), fine_(fine), muti_(muti), muted_(muted) {}

    void Esegui() {
        while (pos_ < fine_) {
            Quantita();
            if (pos_ >= fine_) throw TRifiuto("evento mancante");
            Evento();
        }
    }

private:
    void Evento() {
        const uint8_t primo = file_[pos_];
        if (primo >= 0x80) {
            ++pos_;
            if (primo < 0xF0) stato_ = primo;
        } else if (stato_ == 0) {
            throw TRifiuto("dato senza stato");
        }
        if (primo == 0xFF) {
            if (pos_ >= fine_) throw TRifiuto("meta senza tipo");
            ++pos_;
            Salta(Quantita());
        } else if (primo == 0xF0 || primo == 0xF7) {
            Salta(Quantita());
        } else if (primo > 0xF0) {
            throw TRifiuto("messaggio di sistema");
        } else {
            Canale();
        }
    }

    void Canale() {
        const uint8_t alto = TipoStato(stato_);
        const size_t dati = (alto == 0xC0 || alto == 0xD0) ? 1 : 2;
        if (fine_ - pos_ < dati) throw TRifiuto("evento troncato");
        if (EStatoNotaOn(stato_, file_[pos_ + 1]) && muti_[CanaleStato(stato_)]) {
            file_[pos_ + 1] = 0;
            ++muted_;
        }
        pos_ += dati;
    }

    uint32_t Quantita() {
        uint32_t valore = 0;
        const std::span<const uint8_t> traccia(file_.data(), fine_);
        switch (LeggiQuantitaVLQ(traccia, pos_, valore, kByteVLQ)) {
            case TEsitoVLQ::evLetta: return valore;
            case TEsitoVLQ::evTroncata: throw TRifiuto("VLQ troncata");
            case TEsitoVLQ::evLunga: break;
        }
        throw TRifiuto("VLQ non valida");
    }

    void Salta(uint32_t lunghezza) {
        if (fine_ - pos_ < lunghezza) throw TRifiuto("dati oltre la traccia");
        pos_ += lunghezza;
    }

    std::vector<uint8_t>& file_;
    size_t pos_;
    const size_t fine_;
    const std::array<bool, 16>& muti_;
    int32_t& muted_;
    uint8_t stato_ = 0;
};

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
        TMutaTraccia(file, static_cast<size_t>(pos), static_cast<size_t>(pos + lunghezza), muti, muted).Esegui();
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
