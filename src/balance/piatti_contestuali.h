#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "balance/profilo_loudness.h"
#include "balance/stem_bilancio.h"

// Rule Y: the drum stem corrected from the inside. The drum channel is rendered again split
// by instrument class (crash, ride, the rest of the kit and, in rock mode, kick and snare
// apart) with the command the render registered, each class is measured against the other
// stems while it sounds, and the stem is rebuilt from the class renders with one gain per
// class. When the split renders do not add up to the stem closely enough, or anything fails,
// the stem stays as it was. GUI thread only.

// One flag per 100 ms window of the song: true where the class is measured.
using TFinestrePiatti = std::vector<bool>;
// Measures a list of WAV files: integrated loudness (-999 when it failed) and the 100 ms
// momentary profile of each.
using TPiattiMisura =
    std::function<void(const std::vector<std::string>& file, std::vector<double>& lufs, TProfiliLoudness& profili)>;
// False once the user has asked to stop.
using TPiattiContinua = std::function<bool()>;

// Class of a General MIDI drum note: 0 crash (49, 52, 55, 57), 1 ride (51, 53, 59), 3 kick
// (35, 36), 4 snare (38, 40), 2 every other note.
int32_t ClasseNotaBatteria(int32_t nota);

// One class as its correction sees it: its level per window, the windows marked to measure,
// the shift that puts it at the stem's level, whether it may be raised and whether it is
// judged against the accompaniment band.
struct TClassePiatti {
    const TProfiloLoudness& Profilo;
    const TFinestrePiatti& Finestre;
    double Spostamento = 0.0;
    bool ConsentiRialzo = false;
    bool FasciaAccompagnamento = false;
};

// The stems a class is heard against: per-stem lists of profiles, whether the stem counts and
// its static gain (dB); they may differ in length.
struct TAltriPiatti {
    const TProfiliLoudness& Profili;
    const std::vector<bool>& Altri;
    const std::vector<double>& Guadagni;
};

// The correction in dB of one class: the median of its level (plus the shift) against the
// power sum of the other stems sounding with it, over the marked windows, against the band
// -24..-12 dB (cut at most 6, raise at most 2) or, for the accompaniment band, -4..+2 dB (3.5
// either way). rapporto gets the median, finestreUsate the number of windows used; 0 with
// fewer than 30 windows or for a correction below 0.5 dB.
double GuadagnoPiattiContestuale(const TClassePiatti& classe, const TAltriPiatti& altri, double& rapporto,
                                 int32_t& finestreUsate);

// Starts the class renders of the registered drum render at once, beside the other renders,
// when the control will ask for them: rule Y on, a usable command and enough hits for the
// song's arrangement mode. The control waits for them instead of rendering again when the
// registration and the mode are the same; PulisciRenderPiatti stops them. GUI thread only.
void AnticipaRenderClassiPiatti(const std::string& midiBrano);

// How one control runs: the ffmpeg it calls, its measuring routine, its continue function and
// the song's arrangement modes.
struct TAmbientePiatti {
    std::string FFmpeg;
    TPiattiMisura Misura;
    TPiattiContinua Continua;
    bool ModoRock = false;
    bool ModoDisco = false;
};

// Corrects the drum stem (stem[indiceBatteria]) in place from the registered drum render;
// true only when a corrected stem was written. Of each stem the control reads its path,
// profile, inclusion and static gain (dB); of the drum stem also its user factor (the linear
// grid volume) and its integrated loudness before any gain. messaggio gets the log text (""
// when nothing was examined). Every error is caught into the message with the stem untouched,
// except the user's cancel ("Interrotto dall'utente."), which passes on after the clean-up.
// The registration is cleared whenever the call got past its first checks.
bool RegolaPiattiContestuali(const std::vector<TStemBilancio>& stem, int32_t indiceBatteria,
                             const TAmbientePiatti& ambiente, std::string& messaggio);
