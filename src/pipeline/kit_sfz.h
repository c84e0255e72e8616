#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "services/log_diagnosi.h"

// With the SFZ engine the drum-kit combo also offers SFZ kits: the bank of channel 10, the
// drum family's SFZ and their neighbours in the same folders.

inline constexpr size_t kMassimoKitSfz = 40;
inline constexpr int32_t kPrimaVoceKitSfz = 9;

// The SFZ kits in combo order: the channel-10 cell, the drum family's SFZ of the settings
// file (an unreadable file is ignored), then every .sfz directly inside the folders of
// those two, by name without regard to case, up to kMassimoKitSfz. Only existing .sfz
// files, each once (compared without regard to case).
std::vector<std::string> RaccogliSfzBatteria(const std::string& cellaCanale10, const std::string& percorsoIni);

// The captions of the combo: "Come nel brano" / "As in the song", the eight SoundFont kits,
// then each SFZ kit's file name without extension + " (sfz)" when sfz is set.
std::vector<std::string> VociKitBatteria(bool inglese, bool sfz, const std::vector<std::string>& kitSfz);

// The bank cell of channel 10 (row 11, column 1); "" when the grid lacks it.
std::string CellaBatteriaGriglia(const TTestiGriglia& griglia);

// A choice in the drum-kit combo written into the grid: an SFZ item puts its kit into the
// channel-10 cell, any other item empties a channel-10 cell holding an .sfz. True when the
// cell was written (the grid is then saved); an .sf2 or empty cell stays for a SoundFont kit.
bool ApplicaVoceKitGriglia(TTestiGriglia& griglia, int32_t voce, const std::vector<std::string>& kitSfz);

// The combo item that shows the channel-10 cell's SFZ kit, -1 when it is not one of them.
int32_t VoceKitSfzDellaCella(const TTestiGriglia& griglia, const std::vector<std::string>& kitSfz);
