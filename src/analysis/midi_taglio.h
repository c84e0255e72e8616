#pragma once
#include <array>
#include <cstdint>
#include <string>

// Timing questions about a Standard MIDI File and shortened copies of it, read and written
// with the module's own raw reader so that a copy reproduces every kept event byte for byte.
// None of these routines changes the source; the destination belongs to the caller.

// One median note number per channel, -1 for a channel without notes.
using TMedianeNote = std::array<int32_t, 16>;

// Seconds from the start to the last tick; -1 when the file cannot be read.
double DurataMidiSecondi(const std::string& nomeFile);

// How long the song sounds, whatever its tracks declare: Secondi to the end of its last
// note (its note-off, or the last tick for a note never ended), ConCoda four beats later at
// the tempo there, as a channel render of the song lasts (the isolated copy ends that much
// after the song). Both 0 for a song without notes, -1 when the file cannot be read.
// Canali counts the channels that have notes.
struct TFineSuonoMidi {
    double Secondi = -1;
    double ConCoda = -1;
    int32_t Canali = 0;
};
TFineSuonoMidi FineSuonoMidi(const std::string& nomeFile);

// A copy that ends at the given second, with the notes still sounding closed there. False,
// writing nothing, when the cut would not shorten the song.
bool TroncaMidiAtSecondi(const std::string& origine, const std::string& destinazione, double secondi);

// A copy of the window [inizio, inizio + durata] seconds that starts with the controller,
// program, tempo and signature state in force at the window's start; notes that began
// before the window are left out.
bool TagliaMidiFinestra(const std::string& origine, const std::string& destinazione, double inizioSecondi,
                        double durataSecondi);

// Start, in whole seconds, of the busiest window of the song (drums left out); with a step
// above 1 only multiples of the step are tried. 0 when there is no choice or on failure.
double InizioAutoFinestraMidi(const std::string& nomeFile, double durataFinestra, int32_t passo);

// The medians of MedianeNoteCanaliMidi for a file, taken by another pass over the same read
// of it: Midi names the file, "" while no pass has taken them.
struct TMedianeMidi {
    std::string Midi;
    TMedianeNote Mediane{};
};

// DurataMidiSecondi and InizioAutoFinestraMidi of one file from a single read of it. With
// mediane the window's note walk also gives the song's medians, set (with the file's name)
// only when that walk ran to its end.
struct TDurataEFinestraMidi {
    double Durata = -1;
    double InizioFinestra = 0;
};
TDurataEFinestraMidi DurataEFinestraAutoMidi(const std::string& nomeFile, double durataFinestra, int32_t passo,
                                             TMedianeMidi* mediane = nullptr);

// The median note of every channel, drums included (the lower middle note for an even count).
bool MedianeNoteCanaliMidi(const std::string& nomeFile, TMedianeNote& mediane);

// Note-on counts per channel and note number.
using TConteggiAltezze = std::array<std::array<int64_t, 128>, 16>;

// The medians from the counts, as MedianeNoteCanaliMidi takes them.
TMedianeNote MedianeDaConteggi(const TConteggiAltezze& conteggi);
