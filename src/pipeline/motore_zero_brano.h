#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/impostazioni_globali.h"
#include "platform/processo.h"
#include "services/log_diagnosi.h"

// The whole-song steps of engine 0 that "Crea File Audio" and its engine-0 preview share:
// the song-wide MIDI passes on one working copy, the fluidsynth run waited for while the UI
// is pumped, the doubling shadows as a second run and the accompaniment reference. GUI
// thread only.

// What the song-wide passes read besides the working MIDI.
struct TPassiBranoZero {
    std::string Midi;                                    // the song, absolute (the seed text)
    const TImpostazioniGlobali* Impostazioni = nullptr;  // the effective settings
    int32_t KitBatteria = -1;                            // KitBatteriaScelto
    const TTestiGriglia* Griglia = nullptr;              // sg_canaliConfig; nullptr: no grid
    std::optional<int32_t> IntensitaBatteria;            // tb_drumintens
    std::string PrefissoLog;                             // put before the passes' log lines
    // Told the new name every time a pass replaces the working MIDI; may be empty.
    std::function<void(const std::string&)> SuLavoro;
};

// The passes after the first rewrite, in order: drum stereo, the whole-song seed, groove and
// wind expression (humanisation), breaths, the guide's protection, the drum kit, the grid's
// volumes and octave shifts, the doubling (which may write ombre) and the merge of tracks
// beyond what fluidsynth reads. Each pass that succeeds replaces lavoro and deletes the
// previous file; one that fails leaves it as it was.
void PassiBranoMotoreZero(const TPassiBranoZero& passi, std::string& lavoro, std::string& ombre);

// One fluidsynth run with the arguments, waited for as attesa says (cancel, time limit, the
// per-turn hook); codice gets the exit status. The song's tuning check runs first, while a
// job's tuning context is set. Throws std::runtime_error with the reason when the program
// cannot be started, or kControlloAnnullato when the user stopped the check.
platform::EsitoAttesa RenderizzaMotoreZero(const std::string& fluidsynth, const std::vector<std::string>& argomenti,
                                           const platform::OpzioniAttesa& attesa, int& codice);

// The doubling shadows: an old ombreWav deleted, then the main command with ombreWav after
// "-F" and ombreMidi last. A run that fails, is cancelled, runs out of time or cannot start
// leaves no ombreWav behind; true when it ended by itself with status 0.
bool RenderOmbreMotoreZero(const std::string& fluidsynth, std::vector<std::string> argomenti,
                           const std::string& ombreMidi, const std::string& ombreWav,
                           const platform::OpzioniAttesa& attesa);

// The accompaniment reference from the main command; its failure is only logged, since the
// mix goes on without it.
void RiferimentoSenzaGuidaMotoreZero(const std::string& fluidsynth, const std::vector<std::string>& argomenti,
                                     const std::atomic<bool>* annulla);
