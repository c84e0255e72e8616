#pragma once
#include <cstdint>
#include <string>

#include "analysis/analisi_canali.h"
#include "analysis/midi_taglio.h"
#include "services/log_diagnosi.h"

// The channel grid of the Brevinto window as plain text: 6 columns, 18 rows; row 0 the
// headings, row 1 "Globale" (the song's SoundFont and volume), rows 2-17 channels 1-16 with
// bank, track information, volume percent, "Si"/"No" mute and octave shift. It is kept in
// the song's per-song settings file; the window copies it into and out of its table.

// The columns after the row's name.
constexpr int32_t kColonnaBanco = 1;
constexpr int32_t kColonnaStato = 2;  // track information, "Attivo" or "Non attivo" first
constexpr int32_t kColonnaVolume = 3;
constexpr int32_t kColonnaMuto = 4;
constexpr int32_t kColonnaOttava = 5;

// A cell as an integer: trimmed, an optional sign, digits only; riserva otherwise.
int32_t InteroCella(const std::string& testo, int32_t riserva);

// The empty grid, headings in the interface language.
TTestiGriglia GrigliaCanaliIniziale();

// Columns 1, 3, 4 and 5 from the song's per-song settings file; the initial values when the
// song has none. Nothing for an empty path or a grid of 3 columns or fewer.
void CaricaDatiSidecarGriglia(const std::string& midi, TTestiGriglia& griglia);

// Writes the grid into the song's per-song settings file; a cell that is not a number reads
// as 100 (volume) or 0 (octave). Nothing for an empty path or a grid of 3 columns or fewer.
// Never shows a message: a file that cannot be written is logged (services/registro_errori.h)
// and the answer is false, with the reason in `errore` when given.
bool SalvaSidecarGrigliaSilenzioso(const std::string& midi, const TTestiGriglia& griglia,
                                   std::string* errore = nullptr);

// Column 2 of the channel rows from the song's channel analysis, then the family banks for
// the engine (ApplicaSoundFontFamiglie with the global settings file), then the warnings
// about the assigned banks. False, with column 2 emptied, when the path is empty or the song
// cannot be read.
bool AggiornaInfoTracceGriglia(const std::string& midi, TTestiGriglia& griglia, int32_t motore,
                               const std::string& percorsoIni);
// The same from the song's channel analysis already made (letto: it succeeded), and the
// song's medians when another pass has taken them.
bool AggiornaInfoTracceGriglia(const std::string& midi, const TCanaliInfoArray& info, bool letto,
                               TTestiGriglia& griglia, int32_t motore, const std::string& percorsoIni,
                               const TMedianeMidi* mediane = nullptr);
