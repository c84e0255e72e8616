#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "balance/controlli_bilanciamento.h"
#include "balance/profilo_loudness.h"
#include "balance/recupero_cali.h"

// Part recovery: a melodic part that stays well under the other parts for seconds although
// its MIDI plays it normally is rendered again from the song with the command that made its
// stem; where the stem lost level against that reference (the part clearly playing, the guide
// silent) it is lifted by at most 3 dB. GUI thread only.

// One flag per 100 ms window: the part can be compared with its reference there.
using TMascheraParte = std::vector<bool>;

// A melodic program worth lifting: 0..127 but 48..54, 88..95 and 120.
bool ProgrammaRecuperabile(int32_t programma);

// Pumps the UI, then false once the window's cancel flag is set.
bool ContinuaBilanciamento(const TControlliBilanciamento& controlli);

// The comparability mask of channel canale over finestre windows (empty for the drums, the
// guide channel or no windows).
TMascheraParte MascheraRecuperoParte(const TArrayEventi& eventi, const TTempiCali& tempi, int32_t canale,
                                     int32_t canaleGuida, int32_t finestre);

// The median of the other eligible parts audible at window finestra, those within 18 dB of
// the loudest; false with fewer than two of them.
bool MedianaAltreParti(int32_t indice, int32_t finestra, const TProfiliLoudness& profili,
                       const std::vector<int32_t>& programmi, const std::vector<bool>& idonei, double& mediana);

// The stem at indice stays more than 6.5 dB under the others' median for 3 s running.
bool ParteArretrata(int32_t indice, const TProfiliLoudness& profili, const std::vector<int32_t>& programmi,
                    const std::vector<bool>& idonei);

// The stretches of at least 3 s where the stem lost level against its reference, each with
// the smallest lift found inside it (0.5..3 dB).
TCaliAudio RecuperiParte(int32_t indice, const TProfiloLoudness& riferimento, const TProfiliLoudness& profili,
                         const std::vector<int32_t>& programmi, const std::vector<bool>& idonei,
                         const TMascheraParte& maschera);

// The ffmpeg "volume" filter with a 1 s ramp at both ends of each segment.
std::string EspressioneRecuperoParte(const TCaliAudio& cali);

// The last step of the channel balancing: finds the weak parts, renders their references,
// lifts the stems in place and logs every decision. attivi tells per stem whether the
// balancing counted it. Nothing with balancing off or without a readable MIDI; a cancel ends
// it quietly with the stems as they were. Throws what AttendiGuadagnoWav throws.
void RecuperoPartiCanali(const std::vector<std::string>& stem, const std::string& midi,
                         const TControlliBilanciamento& controlli, const std::vector<bool>& attivi);
