#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "services/log_diagnosi.h"
#include "platform/processo.h"

// Gains and filters applied to a rendered stem (a WAV whose name carries "_ch" and its
// channel 1..16) by ffmpeg, the processed copy then put in the stem's place. Callers start
// one process per stem and wait for them one by one. Every processed copy is 32-bit float,
// so a raised stem never clips and nothing is cut to 16 bits. GUI thread only.

// The user's own level of the stem as a linear factor, at least 0.01: the "Vol %" cell of its
// channel row in the grid (100 when it is no integer) over 100, for the drum channel 10 also
// times the drum-intensity slider position over 90. 1.0 without a channel 1..16 in the name
// (the last "_ch" counts).
double GuadagnoGrigliaStem(const std::string& stem, const TTestiGriglia* griglia,
                           std::optional<int32_t> cursoreBatteria);

// The processed copy of a stem: its path followed by "_norm.wav".
std::string PercorsoStemElaborato(const std::string& stem);

// Starts ffmpeg writing the processed copy: through the filter when one is given, else with
// "volume=<gain, 2 decimals>dB" and, for a gain above 0, a limiter at 0.95. A filter that
// names a file by its bare name needs that file's folder as cartella (the working folder).
// Nothing (no process) when ffmpeg cannot be started; never throws.
std::unique_ptr<platform::Processo> AvviaGuadagnoWav(const std::string& stem, const std::string& filtro,
                                                     const std::string& cartella, double guadagnoDb);

// Waits for a process of AvviaGuadagnoWav and moves its copy into the stem's place, the
// previous stem kept aside until the copy is in. Throws std::runtime_error: "Applicazione
// bilanciamento non riuscita: <file name>" (ffmpeg failed: the stem is as it was), "Impossibile
// conservare il WAV prima del bilanciamento", "Impossibile installare il WAV bilanciato" (stem
// as it was), "Ripristino WAV non riuscito: <backup>" (the previous stem survives only under
// that name). No processed copy is left behind.
void AttendiGuadagnoWav(std::unique_ptr<platform::Processo> processo, const std::string& stem);
