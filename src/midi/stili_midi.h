#pragma once
#include <array>
#include <cstdint>
#include <string>

// The style presets of the MIDI layer, offered by the audio-to-MIDI tool to re-voice a
// transcription. They are separate from the arrangement styles.

enum TStileMidi : int32_t {
    stRock, stFunk, stPop, stJazz, stBallad, stElettronica, stBlues,
    stDisco, stLatin, stCountry, stReggae, stHouse, stHipHop, stRnB
};

// Programs are 0-based General MIDI numbers; the drum kit is the program sent on channel 10.
struct TPresetStileMidi {
    uint8_t ProgrammaBasso;
    uint8_t ProgrammaAccordiBrevi;   // chord channels of mostly short notes
    uint8_t ProgrammaAccordiLunghi;  // chord channels of mostly long notes
    uint8_t KitBatteria;
    double FattoreBasso;
    double FattoreAccordi;
    double FattoreBatteria;
    bool Quantizza;
    bool QuantizzaBatteria;
};

extern const std::array<TPresetStileMidi, 14> TabellaStiliMidi;

int32_t CountStili();
std::string NomeStile(TStileMidi stile);  // "Originale" for a value outside the presets
TStileMidi StileDaIndice(int32_t indice);  // stPop for an index outside 0-13

// Re-voices a file after a preset: new programs for bass, chord and drum channels, velocity
// factors per role, flattened bends on instruments that do not bend and, for some presets,
// notes moved to the sixteenth grid. The output name ("styled_" in the temporary folder) is
// set before anything is read; true only when the whole file was written there.
bool ApplicaStileMidi(const std::string& nomeIngresso, TStileMidi stile, std::string& nomeUscita);
