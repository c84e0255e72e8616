#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "soundfonts/midi_intonazione.h"

// Which MIDI, register shift and corrections every rendered WAV of the run belongs to, for
// the ensemble diagnosis. GUI thread only; emptied by NuovaAnalisiIntonazione.

struct TRenderTune {
    std::string Midi;  // full paths
    std::string Wav;
    int32_t Registro = 0;  // semitones the render adds to every note
    TTuneCanali Correzioni{};  // cents applied per channel
    TArrayEventi Eventi;
    uint16_t Divisione = 0;
};

extern std::vector<TRenderTune> RenderRegistrati;

// Where a renderer's command names its bank and MIDI: sfizz_render after "--sfz" and
// "--midi"; fluidsynth (recognised by "-F") as the last two arguments. -1 for what the
// command does not name.
struct TPosizioniRender {
    int32_t Banco = -1;
    int32_t Midi = -1;
    bool Sfz = false;
};
TPosizioniRender PosizioniRender(const std::vector<std::string>& argomenti);

// The latest registered render of that WAV (a full path); null when none is.
const TRenderTune* UltimoRenderRegistrato(const std::string& wav);

// Records (or updates) the render of that command with the shift and the corrections this
// thread's CacheTuneCanali holds for its MIDI.
void RegistraRenderIntonazione(const std::vector<std::string>& argomenti, int32_t registro);

// Registers a fluidsynth render derived from a registered one (engine 0's part renders) with
// the source's shift and corrections; midi "" means the source's last argument.
void CopiaRegistroIntonazione(const std::vector<std::string>& sorgente, const std::vector<std::string>& destinazione,
                              const std::string& midi);
