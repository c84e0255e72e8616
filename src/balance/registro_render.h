#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The registry of the channel renders of one job: while level balancing is on, the jobs that
// render each channel on its own record here the exact command that made each stem, with a
// private copy of the MIDI it rendered, so that part recovery can render the same part again
// with the same instrument. The jobs empty it when they start and when they end. GUI thread
// only, no lock.

// One registered channel render.
struct TRenderParte {
    std::string Chiave;       // the stem WAV the job renders to (exact match)
    std::string MidiTemp;     // private copy of the rendered MIDI; "" when the copy failed
    std::string MidiOrigine;  // the MIDI named on the registered command line
    std::string Eseguibile;
    std::vector<std::string> Parametri;  // a copy of the command's arguments
    bool Utilizzabile = false;           // false: the copy failed, the entry stands for nothing
    int32_t Canale = -1;                 // 0..15, never 9
    int32_t PosMidi = -1;                // index of the MIDI argument
    int32_t PosUscita = -1;              // index of the output WAV (after "-F" or "--wav")
    double Guadagno = 1.0;               // linear gain the job applies to the WAV, above 0
    bool MotoreZero = false;             // registered by engine 0's part renderer
};

// Per-part results of the reference renders, one entry per requested key.
using TStringheParti = std::vector<std::string>;
using TValoriParti = std::vector<double>;
// Asked between steps of a long operation; false asks it to stop (a cancel).
using TContinuaParte = std::function<bool()>;

// Registers (or replaces) the render of chiave: the command (eseguibile, argomenti) that
// rendered canale from midi. Ignored unless eseguibile is given, canale is 0..15 and not 9,
// the MIDI exists, guadagno > 0, an argument equals midi and "-F" or "--wav" is followed by
// one more argument.
void RegistraRenderParte(const std::string& eseguibile, const std::vector<std::string>& argomenti,
                         const std::string& midi, const std::string& chiave, int32_t canale, double guadagno,
                         bool motoreZero);

// Deletes the MIDI copies and empties the registry.
void PulisciRenderParti();

// The entry of chiave, usable or not; nullptr when none was registered.
const TRenderParte* CercaRenderParte(const std::string& chiave);

// Channel, SFZ bank (the argument after "--sfz", "" when none) and engine-0 flag of the
// usable entry of chiave; false (with -1, "", false) when there is none.
bool DatiRenderParte(const std::string& chiave, int32_t& canale, std::string& bancoSfz, bool& motoreZero);
