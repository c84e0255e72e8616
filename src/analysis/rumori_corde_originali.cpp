/*
 * Filters the fret-noise notes out of a song in one walk over its events and writes what remains
 * as a single track.
 */
#include <algorithm>
#include <array>

#include "analysis/rumori_corde.h"
#include "analysis/passo_formato_zero.h"
#include "midi/traccia_midi.h"

namespace {

constexpr uint8_t kRumoreTasti = 120;

}  // namespace

bool RimuoviRumoriCordeOriginali(const std::string& sorgente, const std::string& destinazione, int32_t& rimosse) {
    rimosse = 0;
    try {
        if (!PercorsiPassoUsabili(sorgente, destinazione)) return false;
        std::array<uint8_t, 14> intestazione{};
        uint16_t divisione = 0;
        TArrayEventi eventi;
        if (!LeggiTutteTracceMidi(sorgente, divisione, eventi) || !LeggiIntestazioneMidi(sorgente, intestazione) ||
            !IntestazioneFormatoSemplice(intestazione))
            return false;
        // Carries over from one track to the next, so a program set in an earlier track still
        // applies to notes in a later one.
        std::array<uint8_t, 16> programma{};
        // Remembers each pitch whose note-on was removed. The program cannot tell which note-offs
        // to drop, as it may have changed while the note was held.
        std::array<std::array<bool, 128>, 16> segnata{};
        TArrayEventi tenuti;
        int64_t ultimoTick = 0;
        int32_t tolte = 0;
        for (TEventoMidi& e : eventi) {
            // Taken before End of Track events are skipped, so silence at the end still counts
            // toward the length.
            ultimoTick = std::max(ultimoTick, e.Tick);
            if (EFineTraccia(e)) continue;
            if (e.EMessaggioCanale()) {
                if (e.Tipo == 0xC0) programma[e.Canale] = e.Dato1;
                bool& nota = segnata[e.Canale][e.Dato1 & 0x7F];
                if (e.Canale != kCanaleBatteria && e.ENotaOn() && programma[e.Canale] == kRumoreTasti) {
                    nota = true;
                    ++tolte;
                    continue;
                }
                if (e.Canale != kCanaleBatteria && e.ENotaOff() && nota) {
                    nota = false;
                    continue;
                }
            }
            tenuti.push_back(std::move(e));
        }
        // Without a removed note no file is written, and rimosse stays 0.
        if (tolte == 0) return false;
        if (!ScriviFormatoZero(destinazione, intestazione, std::move(tenuti), ultimoTick)) return false;
        rimosse = tolte;
        return true;
    } catch (...) {
        return false;
    }
}
