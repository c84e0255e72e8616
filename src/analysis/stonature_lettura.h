#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "midi/mappa_tempo.h"

// The notes of a song as the harmonic wrong-note correction sees them: read straight from
// the file's bytes, each with the byte offsets of its key bytes so that a move can be
// written into a copy of those same bytes.

struct TNotaSt {
    uint8_t Canale = 0;
    uint8_t Nota = 0;           // key as written in the file
    int64_t InizioTick = 0;
    int64_t FineTick = 0;
    double Inizio = 0.0;        // seconds, filled by the analysis
    double Fine = 0.0;
    int32_t PosizioneOn = 0;    // offset of the note-on's key byte
    int32_t PosizioneOff = -1;  // offset of the note-off's key byte, -1 without a note-off of its own
    bool NonChiusa = false;     // ended by a new note-on of the same key or by the end of its track
    int32_t AltezzaEffettiva = 0;  // key plus a steady pitch bend in whole semitones
    bool BendStabile = true;
};

struct TBendSt {
    int64_t Tick = 0;
    int32_t Valore = 0;  // -8192..8191
};

struct TBranoSt {
    std::vector<TNotaSt> Note;
    TMappaTempo Tempi;                            // every track's, by tick
    std::array<std::vector<TBendSt>, 16> Bend;    // per channel, by tick
    int32_t Divisione = 0;
};

// Reads the notes, tempo changes and pitch bends of a Standard MIDI File held in memory.
// False when the header is unusable (also for a time-code division) or no note was found.
bool LeggiNoteStonature(std::span<const uint8_t> file, TBranoSt& brano);

// Seconds of the song's ticks (500,000 microseconds per quarter before the first change; a
// tempo of 0 stops the time, as written).
TSecondiTempo SecondiStonature(const TBranoSt& brano);
