/*
 * Measures a song before the groove pass changes it. ValoriGroove derives the time scale from the
 * header and the events at tick 0; StatisticheGroove uses that scale to fill histograms of
 * velocities and grid positions over all tracks, then lets Dominante decide which channels and
 * drum notes are mechanical.
 */
#include "midi/groove_statistiche.h"

#include <algorithm>
#include <vector>

#include "midi/chunk_midi.h"

namespace {

constexpr int kMinimoNote = 16;
constexpr int kPercentualeMeccanica = 85;

// Nearly all of the events fall in the fullest bin.
bool Dominante(int32_t binPiuPieno, int32_t totale) {
    // Compared in integers, widened so the products cannot overflow. Of 20 notes, 17 in one bin is
    // enough: 1700 against 1700.
    return totale >= kMinimoNote && int64_t{binPiuPieno} * 100 >= int64_t{totale} * kPercentualeMeccanica;
}

// Bins only grow, so the maximum can be kept up to date on each addition without a final scan.
struct TIstogramma {
    std::vector<int32_t> Bin;
    int32_t Totale = 0;
    int32_t Massimo = 0;

    explicit TIstogramma(size_t bin = 128) : Bin(bin, 0) {}
    void Aggiungi(size_t bin) {
        ++Totale;
        Massimo = std::max(Massimo, ++Bin[bin]);
    }
};

}  // namespace

TValoriGroove ValoriGroove(const TFileMidiTracce& file) {
    TValoriGroove v;
    const uint16_t divisione = LeggiBE16(file.Intestazione, 12);
    // A zero division, or one with the top bit set for SMPTE time, falls back to 480.
    v.Divisione = (divisione < 1 || divisione > 30000) ? 480 : divisione;
    double battitiAlMinuto = 120.0;
    for (const TArrayEventi& traccia : file.Tracce) {
        for (const TEventoMidi& e : traccia) {
            if (e.Tipo != 0xFF || e.Tick != 0) continue;
            // A numerator of 0 is ignored because Posizione divides by this value. If several
            // events sit at tick 0, the last in file order wins.
            if (e.TipoMeta == 0x58 && !e.Dati.empty() && e.Dati[0] != 0) v.BattitiPerBattuta = e.Dati[0];
            if (e.ETempo()) {
                const uint32_t t = e.MicrosecondiQuarto();
                if (t > 0) battitiAlMinuto = 60000000.0 / t;
            }
        }
    }
    v.TickPerMs = static_cast<double>(v.Divisione) * battitiAlMinuto / 60000.0;
    return v;
}

TStatisticheGroove StatisticheGroove(const TFileMidiTracce& file, const TValoriGroove& valori) {
    // A thirty-second note in ticks, 60 at a division of 480. At least 1, as it is both a bin
    // count and a divisor.
    const auto cella = static_cast<size_t>(std::max<int64_t>(1, valori.Divisione / 8));
    std::vector<TIstogramma> velocitaCanale(16), velocitaBatteria(128), posizioneBatteria(128, TIstogramma(cella));
    TStatisticheGroove s;
    for (const TArrayEventi& traccia : file.Tracce) {
        for (const TEventoMidi& e : traccia) {
            if (e.Tipo == 0xC0) s.Programma[e.Canale & 0x0F] = e.Dato1;
            if (!EStatoNotaOn(e.Tipo, e.Dato2 & 0x7F)) continue;
            const size_t velocita = e.Dato2 & 0x7F;
            if (e.Canale != kCanaleBatteria) {
                velocitaCanale[e.Canale & 0x0F].Aggiungi(velocita);
                continue;
            }
            const size_t nota = e.Dato1 & 0x7F;
            velocitaBatteria[nota].Aggiungi(velocita);
            const int64_t resto = e.Tick % static_cast<int64_t>(cella);
            // With a cell of 60, ticks 5, 65 and 245 all fall in bin 5, so a constant offset from
            // the grid counts as mechanical too.
            posizioneBatteria[nota].Aggiungi(static_cast<size_t>(resto < 0 ? resto + static_cast<int64_t>(cella) : resto));
        }
    }
    for (size_t c = 0; c < 16; ++c) s.CanaleMeccanico[c] = Dominante(velocitaCanale[c].Massimo, velocitaCanale[c].Totale);
    for (size_t n = 0; n < 128; ++n) {
        // Velocity is tested first: a sound uniform in both respects gets the full treatment.
        if (Dominante(velocitaBatteria[n].Massimo, velocitaBatteria[n].Totale))
            s.NotaBatteria[n] = TMeccanico::mcVelocita;
        else if (Dominante(posizioneBatteria[n].Massimo, posizioneBatteria[n].Totale))
            s.NotaBatteria[n] = TMeccanico::mcSoloTempo;
    }
    return s;
}
