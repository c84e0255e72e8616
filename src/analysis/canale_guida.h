#pragma once
#include <cstdint>
#include <span>
#include <string>

// The guide channel carries the sung melody: the highest-pitched candidate that plays one
// note at a time. -1 when fewer than two candidates are given or no channel passes.
int32_t RilevaCanaleMelodiaProbabile(const std::string& nomeFile, std::span<const int32_t> candidati);

// Looks for the melody among every channel but the drums whose first program is not a guitar
// or a bass; falls back to channel index 3, where many karaoke files keep the melody, when it
// is not a guitar or bass and has at least 32 notes. -1 when no guide is found.
int32_t TrovaCanaleGuida(const std::string& nomeFile);
