#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/motore_zero_bilanciato.h"
#include "platform/pool_processi.h"
#include "platform/processo.h"
#include "soundfonts/intonazione_insieme.h"

// Pieces of the engine-0 balanced render shared by its two source files.

namespace motore_zero {

// Every outside program of the run is given this long before it counts as hung.
inline constexpr uint64_t kLimiteMs = 600000;
// A stopped program gets this long to end before it is killed.
inline constexpr uint64_t kAttesaFermaMs = 3000;

// Which channels have a sounding note in one MIDI.
using TCanaliPresenti = std::array<bool, 16>;

// One part render: its isolated MIDI, its WAV, its command and its process once started.
struct TJob {
    std::string MidiJob;
    std::string WavJob;
    std::vector<std::string> Parametri;
    std::unique_ptr<platform::Processo> ProcessoJob;
    int32_t CanaleJob = 0;
    bool AllaDurata = false;  // stopped at the song's length, its WAV closed there
    bool BatteriaRegistrata = false;  // the drum part, registered for the cymbal control
};

// What one run hands its steps: the command, the callbacks and its temporary folder.
struct TCorsa {
    const TComandoRender& Processo;
    const std::string& MidiOmbra;
    const std::string& FFmpeg;
    const TAudioZeroPompa& Pompa;
    const TAudioZeroAnnullato& Annullato;
    std::string Cartella;              // with a trailing "/"
    std::vector<std::string> Pulizia;  // every isolated MIDI, part WAV and stem
    std::string RapportoIntonazione;   // the ensemble tuning report; "" none
    std::string MidiBrano;             // the song, for the cymbal renders ahead; "" none
};

// The run's hang limit: its command's, else kLimiteMs.
inline uint64_t LimiteCorsa(const TCorsa& corsa) { return corsa.Processo.LimiteMs > 0 ? corsa.Processo.LimiteMs : kLimiteMs; }

// Throws the cancel when the user asked for it.
void ControllaAnnullo(const TCorsa& corsa);

// A process pool of the run, at most `slot` at once: the run's time limit and stop wait,
// its pump on every turn, and its cancel thrown before every start and after every pump.
platform::OpzioniPool OpzioniPoolCorsa(const TCorsa& corsa, size_t slot);

// Which channels of the song (and of the shadow MIDI, when there is one) have notes.
TCanaliPresenti CanaliConNote(const std::string& midi);
TCanaliPresenti CanaliOmbra(const TCorsa& corsa);

// Runs `controllo` (the whole-song check, which may retune the song and its shadows in place)
// while the first parts render beside it: half the slots when every part has a slot, none
// otherwise. All parts are isolated, and those started, from the song as it stands before the
// check, their log lines held back. When the check leaves the song and its shadows byte for
// byte as they were, the parts are handed back, still rendering, and their lines logged; else
// they are stopped, their files deleted, and none are handed back. Exceptions of the check
// pass, with the parts stopped.
std::vector<TJob> PartiAccantoAlControllo(TCorsa& corsa, const std::function<void()>& controllo,
                                          int32_t maxParalleli);

// Renders every marked channel of the main and the shadow MIDI into "main_chN.wav" and
// "shadow_chN.wav" of the run's folder, at most maxParalleli at once; `avviati`, when given,
// are those parts already isolated, the first ones already rendering. The ensemble diagnosis
// over the parts then starts on a thread of its own, so that what reads the parts may run
// beside it: it is handed back (none when it had nothing to compare, or ran here for want of
// a thread), and the parts stay as rendered until ConcludiInsiemeParti has ended it.
std::unique_ptr<TIntonazioneInsiemeAccanto> RenderParti(TCorsa& corsa, const TCanaliPresenti& principale,
                                                        const TCanaliPresenti& ombra, int32_t maxParalleli,
                                                        std::vector<TJob> avviati = {});

// Waits for the ensemble diagnosis, pumping the UI (asking it to stop first when the run is
// cancelled), and logs its lines; what ended it with an error is thrown, as when it ran here.
void ConcludiInsiemeParti(const TCorsa& corsa, std::unique_ptr<TIntonazioneInsiemeAccanto>& insieme);

// Index of "-F" in parametri; -1 when it is missing or last.
int32_t IndiceUscita(const std::vector<std::string>& parametri);

}  // namespace motore_zero
