/*
 * Drops a channel's pitch bends when it declares a wide bend range and plays low notes. One pass
 * over the tracks gathers the channel's note pitches and its widest declared range. Range, note
 * count and median pitch then decide, and a second pass copies the events without that channel's
 * bends. The report line is queued after the save succeeds, so it stands for a written file.
 */
#include "analysis/bend_larghi.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "analysis/midi_taglio_file.h"
#include "analysis/stato_midi_taglio.h"
#include "midi/evento_midi.h"

using namespace midi_taglio;

namespace {


// What the channel declares and plays across all tracks.
struct TRilievoBend {
    std::vector<int32_t> Note;
    int32_t Campo = 0;  // widest pitch-bend range set, in semitones
};

TRilievoBend RilevaCanale(const TArrTracce& tracce, int32_t canale) {
    TRilievoBend r;
    for (const TTraccia& t : tracce) {
        // The registered parameter in force does not carry over from one track to the next.
        uint8_t parametroMsb = 127, parametroLsb = 127;
        for (const TEvT& e : t.Eventi) {
            if (!EMessaggioCanale(e) || CanaleStato(e.Dati[0]) != canale) continue;
            if (ENotaOn(e)) r.Note.push_back(e.Dati[1]);
            if (TipoStato(e.Dati[0]) != 0xB0) continue;
            // Controllers 101 and 100 select a registered parameter and controller 6 sets its
            // value. Parameter 0/0 is the bend range, so 101=0, 100=0, 6=12 raises Campo to 12.
            // The start value 127/127 selects nothing.
            if (e.Dati[1] == 101) parametroMsb = e.Dati[2];
            else if (e.Dati[1] == 100) parametroLsb = e.Dati[2];
            else if (e.Dati[1] == 6 && parametroMsb == 0 && parametroLsb == 0) r.Campo = std::max<int32_t>(r.Campo, e.Dati[2]);
        }
    }
    return r;
}

// The upper middle note for an even count.
int32_t Mediana(std::vector<int32_t> note) {
    std::sort(note.begin(), note.end());
    // Needs at least one note; the caller lets through 8 or more.
    return note[note.size() / 2];
}

// The channel must be 0-15, or the sum below would not be its bend status. The controllers that
// declare the range are kept.
std::vector<TTracciaScritta> SenzaBend(const TArrTracce& tracce, int32_t canale, int32_t& eliminati) {
    const auto bend = static_cast<uint8_t>(0xE0 + canale);
    std::vector<TTracciaScritta> uscita(tracce.size());
    for (size_t i = 0; i < tracce.size(); ++i) {
        for (const TEvT& e : tracce[i].Eventi) {
            if (e.Dati.empty()) continue;
            if (e.Dati[0] == bend) {
                ++eliminati;
                continue;
            }
            ScriviEvento(uscita[i], e.Tick, e.Dati);
        }
    }
    return uscita;
}

std::string Rapporto(int32_t canale, int32_t campo, int32_t mediana, int32_t eliminati) {
    char testo[160];
    std::snprintf(testo, sizeof testo, "campo bend ampio ch%d: +-%d semitoni, nota mediana %d: %d bend eliminati",
                  canale + 1, campo, mediana, eliminati);
    return testo;
}

}  // namespace

bool NeutralizzaBendLarghiMidi(const std::string& origine, const std::string& destinazione, int32_t canale) {
    StatoMidiTaglio.UltimoBendNeutralizzato.Prendi();
    try {
        if (canale < 0 || canale > 15 || canale == kCanaleBatteria) return false;
        uint16_t formato = 0, divisione = 0;
        TArrTracce tracce;
        if (!LeggiMidiFile(origine, formato, divisione, tracce)) return false;
        const TRilievoBend rilievo = RilevaCanale(tracce, canale);
        if (rilievo.Campo <= 4 || rilievo.Note.size() < 8) return false;
        const int32_t mediana = Mediana(rilievo.Note);
        if (mediana >= 60) return false;
        int32_t eliminati = 0;
        const std::vector<TTracciaScritta> uscita = SenzaBend(tracce, canale, eliminati);
        // With no bend removed nothing is written, so the destination stays as it was.
        if (eliminati == 0 || !SalvaMidiFile(destinazione, formato, divisione, uscita)) return false;
        StatoMidiTaglio.UltimoBendNeutralizzato.Accoda(Rapporto(canale, rilievo.Campo, mediana, eliminati));
        return true;
    } catch (...) {
        return false;
    }
}
