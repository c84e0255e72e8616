/*
 * Decides whether a render's MIDI plays the same part on a channel as the song's MIDI, allowing
 * for a transposition. Both files are read and sorted, reduced to the channel's notes and starting
 * program, and then compared by program, note count and matching notes. Sorting must come first,
 * since both the starting program and the matching rely on tick order.
 */
#include <cmath>
#include <cstddef>

#include "balance/riferimenti_parti.h"
#include "midi/traccia_midi.h"

namespace {

// Fewer notes than this tell too little about whether two renders play the same part.
constexpr size_t kNoteMinime = 8;
constexpr double kTolleranzaQuota = 0.15;


struct TParte {
    TArrayEventi Note;
    int32_t Programma = 0;
};

// The channel's sounding notes in order and the program they start with.
TParte ParteDelCanale(const TArrayEventi& eventi, int32_t canale) {
    TParte parte;
    int32_t ultimoProgramma = 0;
    bool primaNota = true;
    for (const TEventoMidi& e : eventi) {
        if (e.Canale != canale) continue;
        // Program changes after the first note are ignored; without one before it the program is
        // 0.
        if (e.Tipo == 0xC0 && primaNota) ultimoProgramma = e.Dato1;
        if (!e.ENotaOn()) continue;
        if (primaNota) parte.Programma = ultimoProgramma;
        primaNota = false;
        parte.Note.push_back(e);
    }
    return parte;
}

// Counts the notes of a that have a partner in b, semitoni higher and within the tolerance.
// Because ticks in a never decrease, j only moves forward, and k rescans the window from there. A
// partner is not used up, so two notes of a may share one.
size_t NoteCorrispondenti(const TArrayEventi& a, const TArrayEventi& b, int64_t tolleranza, int32_t semitoni) {
    size_t trovate = 0;
    size_t j = 0;
    for (const TEventoMidi& nota : a) {
        while (j < b.size() && b[j].Tick < nota.Tick - tolleranza) ++j;
        for (size_t k = j; k < b.size() && b[k].Tick <= nota.Tick + tolleranza; ++k) {
            if (nota.Dato1 + semitoni == b[k].Dato1) {
                ++trovate;
                break;
            }
        }
    }
    return trovate;
}

}  // namespace

bool ParteConfrontabile(const std::string& midiBrano, const std::string& midiRender, int32_t canale,
                        int32_t semitoni) {
    uint16_t divisioneA = 0;
    uint16_t divisioneB = 0;
    TArrayEventi eventiA;
    TArrayEventi eventiB;
    if (!LeggiTutteTracceMidi(midiBrano, divisioneA, eventiA) || !LeggiTutteTracceMidi(midiRender, divisioneB, eventiB)) {
        return false;
    }
    if (divisioneA == 0 || divisioneA != divisioneB) return false;
    // A note on another channel means the render holds more than this part.
    for (const TEventoMidi& e : eventiB) {
        if (e.ENotaOn() && e.Canale != canale) return false;
    }
    OrdinaEventi(eventiA);
    OrdinaEventi(eventiB);
    const TParte a = ParteDelCanale(eventiA, canale);
    const TParte b = ParteDelCanale(eventiB, canale);
    const double nA = static_cast<double>(a.Note.size());
    const double nB = static_cast<double>(b.Note.size());
    if (a.Programma != b.Programma || a.Note.size() < kNoteMinime) return false;
    if (nB < (1.0 - kTolleranzaQuota) * nA || nB > (1.0 + kTolleranzaQuota) * nA) return false;
    // A sixteenth of a quarter note: at 480 ticks per quarter the tolerance is 30, so a note at
    // 960 matches from 930 to 990.
    const size_t trovate = NoteCorrispondenti(a.Note, b.Note, divisioneA / 16, semitoni);
    return static_cast<double>(trovate) >= (1.0 - kTolleranzaQuota) * nA;
}
