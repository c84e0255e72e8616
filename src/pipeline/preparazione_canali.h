#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "services/log_diagnosi.h"
#include "pipeline/crea_file_audio.h"

// The first half of the per-channel engines of "Crea File Audio" (1: every channel through
// its own fluidsynth; 2: .sfz banks through sfizz_render, .sf2 banks through fluidsynth): the
// song's channel facts, then for every channel to render its bank, its own MIDI (isolated,
// corrected, transposed) and its gain. The render pool (render_parallelo.h) works through
// the list. GUI thread only.

struct TLavoroCreaFile;
struct TModoPreascoltoCanali;

// What the song tells about its channels, read once per run.
struct TFattiBrano {
    TCanaliInfoArray Info{};                 // used flag and first program per channel
    std::array<int32_t, 16> Pan{};           // from the echo and doubling detection; -999 keeps
    std::array<double, 16> GuadagnoEco{};    // echo or doubling level factor, 1.0 none
    std::array<int32_t, 16> ProgrammaEco{};  // replacement program of a doubled part, -1 none
    TPolifoniaCanaliArray Polifonia{};
};

// Per channel (0-based), kept across preparation, render and recovery.
struct TStatoCanaleRender {
    int32_t StatoAlternativo = 0;    // 1 when engine 2 found another SFZ for a missing bank
    int32_t TrasposizioneBanco = 0;  // semitones the bank plays instead of the MIDI
    double CompensazioneSfz = 1.0;   // level lift of a quiet .sfz bank
};

// One channel ready for the pool.
struct TCanalePreparato {
    int32_t Canale = 0;     // 0-based
    std::string Banco;      // .sf2 or .sfz to render with (an .sfz register copy included)
    double Guadagno = 1.0;  // linear; the renderer gets 0.4 times it
    std::string Midi;       // the channel's temporary MIDI, owned by the run
    std::string Stem;       // <song folder><base>_ch<n>.wav
};

// The drum channel is muted: it is rendered only as the balancing's level reference and is
// never expected in the mix.
bool BatteriaSoloRiferimento(const TLavoroCreaFile& l);

// "<song folder><base>_ch<channel + 1>.wav".
std::string StemCanale(const std::string& cartellaBrano, const std::string& midi, int32_t canale);

// The studio preview's stem: "<song folder><base>_preview_mix_ch<channel + 1>.wav".
std::string StemCanalePreascolto(const std::string& cartellaBrano, const std::string& midi, int32_t canale);

// .sfz banks are rendered by sfizz_render in this run: engine 2 for the export, the SFZ
// engine's availability for the preview.
bool CanaliConSfizz(const TLavoroCreaFile& l, const TModoPreascoltoCanali* preascolto);

// The channel's volume factor from the grid's "Vol %" cell: percent / 100, 1.0 when it is
// no integer or the grid has no such column, never below 0.01.
double VolumeGrigliaCanale(const TTestiGriglia& griglia, int32_t canale);

// The channel's gain before the renderer's 0.4: grid volume, echo or doubling factor, the
// polyphony factor (not for organs 16-23 nor brass, reeds and pipes 56-80), the drum
// intensity (channel 9, position / 90) and the SFZ compensation.
double GuadagnoCanale(double volume, double guadagnoEco, int32_t programma, double polifonia, int32_t canale,
                      const int32_t* intensitaBatteria, double compensazioneSfz);

// The song facts, the bank checks of engine 2 and the channel list in l.Canali. Completato
// when the pool shall run; otherwise the job ends with the outcome given (its message shown).
// A channel that could not be prepared is named in l.CanaliMancanti and counted in
// l.CanaliFalliti. With preascolto the studio preview's rules apply (modo_preascolto.h): the
// bank checks run for both engines, the caller has resolved l.Fluidsynth, and a cancel
// leaves "Preascolto annullato." in the status line.
TEsitoCreaFile PreparaCanaliMotore(TLavoroCreaFile& l, TModoPreascoltoCanali* preascolto = nullptr);
