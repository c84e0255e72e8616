#pragma once
#include <cstdint>
#include <string>

#include "analysis/analisi_canali.h"
#include "analysis/midi_taglio.h"
#include "services/testi_griglia.h"

// The family banks of the global settings file brought into the channel grid (18 rows,
// channel c in row c + 2, its bank in column 1). Engines 0 and 1 play the SF2 banks,
// engine 2 the SFZ ones.

// The automatic fill and the engine adaptation: with engine 1 or 2, a cell holding the
// family's own bank of the wrong type takes the family's bank of the right type, a channel-10
// .sfz kit is emptied for the SF2 engines, and while the song has no saved grid every empty
// cell of a used channel gets its family's bank. Each change is logged in the song's
// diagnostic log. Nothing with engine 0, a grid of another shape or an unreadable table.
// The song's low-register channels are taken first, from mediane when they belong to the
// song's full path, else from a read of the song.
void ApplicaSoundFontFamiglie(const std::string& midi, TTestiGriglia& griglia, const TCanaliInfoArray& info,
                              int32_t motore, const std::string& percorsoIni, const TMedianeMidi* mediane = nullptr);

// Every channel cell emptied, then each used channel of a family given its family's SF2
// (modo 2) or SFZ, the SF2 standing in for a missing SFZ unless the SFZ engine is selected.
// The number of channels filled.
int32_t RiempiGrigliaFamiglie(TTestiGriglia& griglia, const TCanaliInfoArray& info, int32_t modo, bool motoreSfz,
                              const std::string& percorsoIni);
