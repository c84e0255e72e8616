#pragma once
#include <cstdint>
#include <string>

#include <optional>

#include "soundfonts/info_sf2.h"
#include "soundfonts/note_senza_suono.h"

// The preset a synthesizer plays for bank:program: that one, else for the drum bank 128:0,
// else 0:program, else 0:0 (a bank of one preset plays it for everything); none when the
// bank has none of them.
std::optional<uint32_t> ScegliPresetSF2(const TInfoSF2& info, int32_t banco, int32_t programma);

// The reading behind ZoneSuonantiSF2, without its cache: the keys the chosen preset covers
// and its name, false (nothing covered, no name) when the file is no readable SoundFont 2
// or holds no such preset.
bool LeggiZoneSF2(const std::string& sf2, int32_t banco, int32_t programma, TTastiCoperti& tasti, std::string& nomePreset);
