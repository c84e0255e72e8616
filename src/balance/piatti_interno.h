#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "balance/piatti_contestuali.h"
#include "balance/registro_piatti.h"

// Pieces of the contextual cymbal control.

inline constexpr int32_t kClassiPiatti = 5;

// The hits of the drum channel per class, from the registered MIDI copy.
struct TColpiPiatti {
    std::array<int32_t, kClassiPiatti> Colpi{};
    std::array<int32_t, kClassiPiatti> VelocitaMassima{};
    std::array<TFinestrePiatti, kClassiPiatti> Finestre{};
};

// The registered command can be run for a class: it names the MIDI copy and an output after "-F".
bool ComandoPiattiUtilizzabile(const TRenderPiatti& r);
// Enough hits of the classes the control corrects (crash, ride; in rock mode kick, snare).
bool AbbastanzaColpiPiatti(const TColpiPiatti& colpi, bool modoRock);
// The song's arrangement: rock mode balances kick and snare apart, disco mode never raises them.
void ModiArrangiamentoPiatti(const std::string& midi, bool& rock, bool& disco);

// Counts the hits and marks the windows to measure; false when the MIDI cannot be read or has
// no usable division (0 or time code).
bool LeggiColpiPiatti(const std::string& midi, bool modoRock, TColpiPiatti& colpi);

// Writes the render MIDI of one class: every event but the notes, and the notes of MIDI
// channel 10 of that class (not strict: class 2 also keeps the kick and the snare). Throws
// "MIDI piatti non leggibile".
void FiltraMidiPiatti(const std::string& sorgente, const std::string& destinazione, int32_t classe, bool rigido);

// The sample frames of the WAV's first data chunk (an RF64 file's from its "ds64" size); 0
// when it has none or cannot be read.
int64_t ContaCampioniWav(const std::string& percorso);

// Raises the user's cancel when the continue function says stop.
void VerificaInterruzionePiatti(const TPiattiContinua& continua);

// One ffmpeg mix of the inputs through the filter graph into a 32-bit float WAV. Throws
// "Timeout somma piatti" or "FFmpeg piatti: " with ffmpeg's output.
void EseguiFFmpegPiatti(const std::string& ffmpeg, const std::string& grafo, const std::string& uscita,
                        const std::vector<std::string>& ingressi, const TPiattiContinua& continua);

// The class renders of one run and what they leave behind.
struct TRenderClassi {
    std::vector<std::string> Midi;
    std::vector<std::string> Wav;
};

// Renders every class at once with the registered command; throws "Timeout render piatti" or
// "Render separato piatti fallito". The files named in file are the caller's to delete. Class
// renders started ahead for the same registration and mode are waited for, not run again.
void RenderClassiPiatti(int32_t classi, bool modoRock, const TPiattiContinua& continua, TRenderClassi& file);

// Stops the class renders started ahead and deletes their files.
void FermaClassiAnticipate();
