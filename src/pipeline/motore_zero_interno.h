#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/motore_zero_bilanciato.h"
#include "platform/pool_processi.h"

// Pieces of the engine-0 balanced render shared by its two source files.

namespace motore_zero {

// Every outside program of the run is given this long before it counts as hung.
inline constexpr uint64_t kLimiteMs = 600000;
// A stopped program gets this long to end before it is killed.
inline constexpr uint64_t kAttesaFermaMs = 3000;

// Which channels have a sounding note in one MIDI.
using TCanaliPresenti = std::array<bool, 16>;

// What one run hands its steps: the command, the callbacks and its temporary folder.
struct TCorsa {
    const TComandoRender& Processo;
    const std::string& MidiOmbra;
    const std::string& FFmpeg;
    const TAudioZeroPompa& Pompa;
    const TAudioZeroAnnullato& Annullato;
    std::string Cartella;              // with a trailing "/"
    std::vector<std::string> Pulizia;  // every isolated MIDI, part WAV and stem
    std::string RapportoIntonazione;   // the ensemble tuning report; "" none
    std::string MidiBrano;             // the song, for the cymbal renders ahead; "" none
};

// Throws the cancel when the user asked for it.
void ControllaAnnullo(const TCorsa& corsa);

// A process pool of the run, at most `slot` at once: the run's time limit and stop wait,
// its pump on every turn, and its cancel thrown before every start and after every pump.
platform::OpzioniPool OpzioniPoolCorsa(const TCorsa& corsa, size_t slot);

// Renders every marked channel of the main and the shadow MIDI into "main_chN.wav" and
// "shadow_chN.wav" of the run's folder, at most maxParalleli at once.
void RenderParti(TCorsa& corsa, const TCanaliPresenti& principale, const TCanaliPresenti& ombra,
                 int32_t maxParalleli);

// Index of "-F" in parametri; -1 when it is missing or last.
int32_t IndiceUscita(const std::vector<std::string>& parametri);

}  // namespace motore_zero
