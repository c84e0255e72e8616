#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/log_diagnosi.h"

// Small decisions the per-channel render jobs take for each MIDI channel around its outside
// render: muted or not, the seed of the random passes, the protected source MIDI, the bank a
// channel really plays and its forced preset, and the removal of a muted drum stem.

// What these routines read of the Brevinto window. A job without the window passes nullptr.
struct TFinestraCanali {
    std::optional<int32_t> Motore;           // RadioGroupMotore item index (absent: no selector)
    const TTestiGriglia* Griglia = nullptr;  // sg_canaliConfig
    int32_t KitBatteria = -1;                // KitBatteriaScelto
    bool BatteriaSenzaRiverbero = false;     // BatteriaSenzaRiverberoScelta
};

// True when one of the two mute selectors (1-based, 0 or less = none) names the 0-based
// channel, or the grid's "Muto" cell of the channel reads exactly "Si".
bool CanaleMutato(int32_t canale, int32_t muto1, int32_t muto2, const TTestiGriglia* griglia);

// With channel 10 muted, deletes and removes from the list every "_ch10.wav" stem (any case);
// returns how many went.
int32_t EscludiBatteriaDalMix(std::vector<std::string>& stem, int32_t muto1, int32_t muto2,
                              const TTestiGriglia* griglia);

// Warns once per song, engine and channel list about active channels whose grid bank is an
// .sfz that the SF2 engines (0, 1) cannot play.
void AvvisaSfzConMotoreSf2(const TTestiGriglia* griglia, int32_t motore, const std::string& chiaveBrano);

// Seeds the thread's random generator from the MIDI file name and the 0-based channel (99 for
// the whole-song passes); for channel 9 also sets the kick-drum boost of an SFZ drum kit.
void ImpostaSemeCanale(const std::string& midi, int32_t canale, const TFinestraCanali* finestra);

// The bank the channel renders with: the cell bank, or the global SoundFont when a melodic
// channel's cell .sf2 has neither 0:program nor 0:0.
std::string Sf2CanaleSuonabile(const std::string& bancoCella, const std::string& sf2Globale, int32_t canale,
                               int32_t programma);

// For a melodic channel on a single-preset .sf2, forces that preset's bank and program into
// the temporary MIDI (replaced in place; unchanged otherwise).
void ForzaPresetSf2Canale(std::string& midiTemp, const std::string& banco, int32_t canale);

// Copies the window's drum choice into the voice-protection switches the drum-kit pass and the
// mix read; an absent value leaves its switch as it is.
void ApplicaSceltaBatteria(std::optional<int32_t> kit, std::optional<bool> secca);

// The song copy the channels are isolated from (voice protection, drum kit, dry drums), or
// the given path when there is nothing to protect. Copies the window's drum choices first.
std::string PreparaProteggiCantoCanale(const std::string& midi, bool proteggi, int32_t guida,
                                       const TFinestraCanali* finestra);
