#pragma once
#include <cstdint>
#include <string>

#include "soundfonts/note_senza_suono.h"

// The reading behind ZoneSuonantiSF2, without its cache: the keys the chosen preset covers
// and its name, false (nothing covered, no name) when the file is no readable SoundFont 2
// or holds no such preset.
bool LeggiZoneSF2(const std::string& sf2, int32_t banco, int32_t programma, TTastiCoperti& tasti, std::string& nomePreset);
