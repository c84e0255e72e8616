#include "analysis/stonature_lettura.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "midi/evento_midi.h"
#include "midi/quantita_vlq.h"

namespace {

uint32_t BE(std::span<const uint8_t> f, size_t pos, int byte) {
    uint32_t v = 0;
    for (int i = 0; i < byte; ++i) v = (v << 8) | f[pos + static_cast<size_t>(i)];
    return v;
}

// A variable-length quantity of at most 5 bytes; false when the data ends inside it. A
// fifth byte with its top bit set still ends it.
constexpr size_t kByteQuantita = 5;

bool LeggiQuantita(std::span<const uint8_t> f, size_t& pos, size_t fine, uint64_t& valore) {
    return LeggiQuantitaVLQ(f.first(fine), pos, valore, kByteQuantita) != TEsitoVLQ::evTroncata;
}

class TLettoreTracciaSt {
public:
    TLettoreTracciaSt(std::span<const uint8_t> file, TBranoSt& brano) : f_(file), brano_(brano) {
        for (auto& c : aperta_) c.fill(-1);
    }

    void Leggi(size_t pos, size_t fine) {
        while (Evento(pos, fine)) {
        }
        for (auto& canale : aperta_) {
            for (int32_t& indice : canale) {
                if (indice < 0) continue;
                Chiudi(indice, true, -1);
                indice = -1;
            }
        }
    }

private:
    // One event; false when the track ends.
    bool Evento(size_t& pos, size_t fine) {
        uint64_t delta = 0;
        if (!LeggiQuantita(f_, pos, fine, delta)) return false;
        tick_ += static_cast<int64_t>(delta);
        if (pos >= fine) return false;
        const uint8_t b = f_[pos];
        if (b == 0xFF) return Meta(++pos, fine);
        if (b == 0xF0 || b == 0xF7) {
            uint64_t lunghezza = 0;
            if (!LeggiQuantita(f_, ++pos, fine, lunghezza)) return false;
            pos += static_cast<size_t>(std::min<uint64_t>(lunghezza, fine - pos));
            return true;
        }
        if (b >= 0x80) {
            stato_ = b;
            ++pos;
        } else if (stato_ == 0) {
            return false;
        }
        const uint8_t tipo = TipoStato(stato_);
        const size_t nDati = tipo == 0xC0 || tipo == 0xD0 ? 1 : 2;
        if (fine - pos < nDati) return false;
        const size_t posizioneChiave = pos;
        const uint8_t d1 = f_[pos] & 0x7F;
        const uint8_t d2 = nDati == 2 ? (f_[pos + 1] & 0x7F) : 0;
        pos += nDati;
        Canale(tipo, CanaleStato(stato_), d1, d2, static_cast<int32_t>(posizioneChiave));
        return true;
    }

    bool Meta(size_t& pos, size_t fine) {
        if (pos >= fine) return false;
        const uint8_t tipo = f_[pos++];
        uint64_t lunghezza = 0;
        if (!LeggiQuantita(f_, pos, fine, lunghezza)) return false;
        if (tipo == 0x51 && lunghezza == 3 && fine - pos >= 3) {
            brano_.Tempi.Tick.push_back(tick_);
            brano_.Tempi.Microsecondi.push_back(static_cast<int32_t>(BE(f_, pos, 3)));
        }
        pos += static_cast<size_t>(std::min<uint64_t>(lunghezza, fine - pos));
        return true;
    }

    void Canale(uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2, int32_t posizione) {
        int32_t& aperta = aperta_[canale][d1];
        if (EStatoNotaOn(tipo, d2)) {
            if (aperta >= 0) Chiudi(aperta, true, -1);
            TNotaSt nota;
            nota.Canale = canale;
            nota.Nota = d1;
            nota.InizioTick = tick_;
            nota.PosizioneOn = posizione;
            aperta = static_cast<int32_t>(brano_.Note.size());
            brano_.Note.push_back(nota);
        } else if (EStatoNotaOff(tipo, d2)) {
            if (aperta >= 0) Chiudi(aperta, false, posizione);
            aperta = -1;
        } else if (tipo == 0xE0) {
            brano_.Bend[canale].push_back({tick_, d2 * 128 + d1 - 8192});
        }
    }

    void Chiudi(int32_t indice, bool nonChiusa, int32_t posizioneOff) {
        TNotaSt& nota = brano_.Note[static_cast<size_t>(indice)];
        nota.FineTick = tick_;
        nota.NonChiusa = nonChiusa;
        nota.PosizioneOff = posizioneOff;
    }

    std::span<const uint8_t> f_;
    TBranoSt& brano_;
    std::array<std::array<int32_t, 128>, 16> aperta_;
    int64_t tick_ = 0;
    uint8_t stato_ = 0;
};

}  // namespace

bool LeggiNoteStonature(std::span<const uint8_t> file, TBranoSt& brano) {
    brano = TBranoSt();
    brano.Note.reserve(1024);
    // Offsets of key bytes are kept in 32 bits.
    if (file.size() <= 21 || file.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    if (std::memcmp(file.data(), "MThd", 4) != 0) return false;
    const uint32_t tracce = BE(file, 10, 2);
    brano.Divisione = static_cast<int32_t>(BE(file, 12, 2));
    if (brano.Divisione == 0 || (brano.Divisione & 0x8000) != 0) return false;
    uint64_t pos = 8 + uint64_t{BE(file, 4, 4)};
    for (uint32_t t = 0; t < tracce; ++t) {
        if (pos > file.size() || file.size() - pos < 8) break;
        const size_t inizio = static_cast<size_t>(pos) + 8;
        const uint64_t lunghezza = BE(file, static_cast<size_t>(pos) + 4, 4);
        const bool traccia = std::memcmp(file.data() + pos, "MTrk", 4) == 0;
        pos = inizio + lunghezza;
        if (!traccia) continue;
        TLettoreTracciaSt(file, brano).Leggi(inizio, static_cast<size_t>(std::min<uint64_t>(pos, file.size())));
    }
    auto perTick = [](const auto& a, const auto& b) { return a.Tick < b.Tick; };
    OrdinaMappaTempo(brano.Tempi);
    for (auto& bend : brano.Bend) std::stable_sort(bend.begin(), bend.end(), perTick);
    return !brano.Note.empty();
}

TSecondiTempo SecondiStonature(const TBranoSt& brano) {
    return SecondiTempo(brano.Tempi, brano.Divisione, TTempoNullo::tnScritto, TOrdineDivisioni::odDivisionePoiMilione);
}
