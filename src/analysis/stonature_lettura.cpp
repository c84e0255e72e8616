/*
 * Walks the chunks of a Standard MIDI File held in memory and collects notes, tempo changes and
 * pitch bends into one TBranoSt. LeggiNoteStonature checks the header, then gives each MTrk chunk
 * a fresh TLettoreTracciaSt that appends to the shared song, so a note-off is matched only with a
 * note-on of its own track. Events arrive track after track; tempo changes and bends are therefore
 * sorted once the last track is read, while the notes stay in reading order.
 */
#include "analysis/stonature_lettura.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "midi/cammino_traccia.h"
#include "midi/evento_midi.h"

namespace {

// Big-endian value of up to 4 bytes; the caller makes sure that pos + byte lies within f. The
// bytes 01 E0 give 1 * 256 + 224 = 480.
uint32_t BE(std::span<const uint8_t> f, size_t pos, int byte) {
    uint32_t v = 0;
    for (int i = 0; i < byte; ++i) v = (v << 8) | f[pos + static_cast<size_t>(i)];
    return v;
}

// Quantities of at most 5 bytes, kept in 64 bits: a fifth byte with its top bit set still
// ends one. A data byte before any status ends the track.
constexpr TRegoleCammino kRegoleStonature{.MassimoByteVLQ = 5,
                                          .DatoSenzaStato = TDatoSenzaStatoTraccia::dtTermina,
                                          .AltroSistema = TAltroSistema::asComeCanale,
                                          .Quantita64Bit = true};

class TLettoreTracciaSt {
public:
    TLettoreTracciaSt(std::span<const uint8_t> file, TBranoSt& brano) : f_(file), brano_(brano) {
        // -1 marks a key without an open note; 0 is the valid index of the song's first note.
        for (auto& c : aperta_) c.fill(-1);
    }

    void Leggi(size_t inizio, size_t fine) {
        TCamminoTraccia cammino(f_.subspan(inizio, fine - inizio), kRegoleStonature);
        TPassoTraccia p;
        while (cammino.Prossimo(p)) {
            tick_ = p.Tick;
            if (p.EMeta()) {
                Meta(p);
            } else if (!p.ESysEx()) {
                // The data is a view into the file's own bytes, so the difference is the offset of
                // the first data byte from the start of the file, not of the track.
                const auto posizione = static_cast<int32_t>(p.Dati.data() - f_.data());
                Canale(TipoStato(p.Stato), CanaleStato(p.Stato), static_cast<uint8_t>(p.Dato1() & 0x7F),
                       static_cast<uint8_t>(p.Dato2() & 0x7F), posizione);
            }
        }
        // Notes still open here end at the last tick the walk reached.
        tick_ = cammino.Tick();
        for (auto& canale : aperta_) {
            for (int32_t& indice : canale) {
                if (indice < 0) continue;
                Chiudi(indice, true, -1);
                indice = -1;
            }
        }
    }

private:
    void Meta(const TPassoTraccia& p) {
        if (p.TipoMeta != 0x51 || p.Dati.size() != 3) return;
        brano_.Tempi.Tick.push_back(tick_);
        brano_.Tempi.Microsecondi.push_back(static_cast<int32_t>(BE(p.Dati, 0, 3)));
    }

    void Canale(uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2, int32_t posizione) {
        int32_t& aperta = aperta_[canale][d1];
        if (EStatoNotaOn(tipo, d2)) {
            // A second note-on of a sounding key ends the earlier note first, so a track has at
            // most one open note per channel and key.
            if (aperta >= 0) Chiudi(aperta, true, -1);
            TNotaSt nota;
            nota.Canale = canale;
            nota.Nota = d1;
            nota.InizioTick = tick_;
            nota.PosizioneOn = posizione;
            // An index is kept, not a pointer, because push_back may move the notes.
            aperta = static_cast<int32_t>(brano_.Note.size());
            brano_.Note.push_back(nota);
        } else if (EStatoNotaOff(tipo, d2)) {
            if (aperta >= 0) Chiudi(aperta, false, posizione);
            aperta = -1;
        } else if (tipo == 0xE0) {
            // Two 7-bit halves, the high one in d2: 64 and 0 give 64 * 128 - 8192 = 0, the centre;
            // 127 and 127 give 8191.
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
    // The first chunk starts where the header's stated length ends, at 14 for the usual length of
    // 6. 64 bits keep a huge length from wrapping the sum.
    uint64_t pos = 8 + uint64_t{BE(file, 4, 4)};
    for (uint32_t t = 0; t < tracce; ++t) {
        if (pos > file.size() || file.size() - pos < 8) break;
        const size_t inizio = static_cast<size_t>(pos) + 8;
        const uint64_t lunghezza = BE(file, static_cast<size_t>(pos) + 4, 4);
        const bool traccia = std::memcmp(file.data() + pos, "MTrk", 4) == 0;
        // May pass the end of the file: the track is then read up to that end and the check at the
        // top stops the loop.
        pos = inizio + lunghezza;
        if (!traccia) continue;
        TLettoreTracciaSt(file, brano).Leggi(inizio, static_cast<size_t>(std::min<uint64_t>(pos, file.size())));
    }
    auto perTick = [](const auto& a, const auto& b) { return a.Tick < b.Tick; };
    OrdinaMappaTempo(brano.Tempi);
    // Stable, so bends on the same tick keep their reading order.
    for (auto& bend : brano.Bend) std::stable_sort(bend.begin(), bend.end(), perTick);
    return !brano.Note.empty();
}

TSecondiTempo SecondiStonature(const TBranoSt& brano) {
    return SecondiTempo(brano.Tempi, brano.Divisione, TTempoNullo::tnScritto, TOrdineDivisioni::odDivisionePoiMilione);
}
