#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "services/log_diagnosi.h"
#include "balance/controlli_bilanciamento.h"
#include "balance/profilo_loudness.h"

// The last step of the stem balancing on engines 1 and 2: two fixed tone corrections, the
// SFZ calibration gains on engine 2 and the rule-Q curves applied to the stems in place, then
// (while the song's diagnostic log is open) the after-Q check and the stem levels report.
// GUI thread only.

// The whole step. Nothing for no stems or no MIDI. Throws std::runtime_error "Avvio limitatore
// picchi idx1 non riuscito" when a limiter cannot be started (the running ones are stopped and
// the command files deleted) and passes on the errors of waiting for the processes.
void LimitaPicchiRegolaQ(const std::vector<std::string>& stem, const std::string& midi,
                         const TControlliBilanciamento& controlli);

// Low-pass at 1800 Hz and -3 dB for synth leads (programs 80..87) of at least 8 notes whose
// median key is below 48.
void FiltroLeadSynthGrave(const std::vector<std::string>& stem, const std::string& midi, const TTestiGriglia* griglia);

// A 4 dB treble cut above 3500 Hz for jazz and clean guitars (programs 26 and 27).
void FiltroChitarraPulita(const std::vector<std::string>& stem, const TTestiGriglia* griglia);

// Puts the fixed drum reference in place of the drum stem's profile when it has as many
// windows; otherwise nothing changes.
void UsaRiferimentoBatteria(const std::vector<std::string>& stem, TProfiliLoudness& profili);

// Brings each channel re-rendered with an .sf2 bank to the median level of the SFZ
// instruments of its group, through its entry in guadagni (dB, one per stem).
void AllineaRecuperoSfz(const std::vector<std::string>& stem, const TProfiliLoudness& profili,
                        const TTestiGriglia* griglia, std::vector<double>& guadagni);

// The instrument group of a GM program: 1 brass, reeds and pipes; 2 strings and ensembles;
// 3 pianos (and negative values); 4 guitars; 5 basses; 0 any other.
int32_t GruppoStrumentoGm(int32_t programma);

// The median level of every stem in blocks of 2 s, as a TSV. Errors go to the caller.
void SalvaLivelliStem(const std::string& percorso, const std::vector<std::string>& stem,
                      const TProfiliLoudness& profili);
