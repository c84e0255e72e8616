#pragma once
#include <cstdint>
#include <string>

// Sets the strings-intro window of the level balance from the song's guide channel: when the
// voice enters after more than eight beats, the intro lasts until its first note and is
// followed by a four-beat ramp; otherwise there is no intro (end 0, ramp 1). guida is
// 1-based; 0 or less asks the guide finder.
void ImpostaIntroArchi(const std::string& brano, int32_t guida);
