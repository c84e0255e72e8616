#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/filo_lavoro.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/registro_intonazione.h"

// After all channels are rendered: do the instruments agree in pitch? In each registered
// track the moments where exactly one note sounds alone and steadily are measured against
// what the MIDI commands there; every pair of tracks is compared where both were measured,
// and a tab-separated report names the stretches worth hearing again. A diagnosis only.

// One window of one track: start w x 0.25 s, 0.18 s long.
struct TFinestraInsieme {
    bool Valida = false;
    int32_t Canale = 0;
    int32_t Nota = 0;        // the MIDI note plus the register shift
    double Scarto = 0;       // cents from equal temperament
    double Residuo = 0;      // cents from what the MIDI commands
};

struct TTracciaInsieme {
    std::vector<TFinestraInsieme> Finestre;
    std::string Wav;
    int32_t Valide = 0;
    int32_t NonValutabili = 0;
};

// The diagnosis over the tracks (WAV paths) with the registered renders; the report goes to
// rapporto unless it is "".
void AnalizzaIntonazioneInsieme(const std::vector<std::string>& tracce, const std::string& ffmpeg,
                                const std::string& rapporto);

struct TDiagnosiInsieme;

// The same diagnosis on a thread of its own, beside work that does not wait for it (the
// mix). What only the GUI thread may touch is taken at the start: the tracks' registered
// renders and the decodes started ahead; the decodes it starts itself run at the lowest
// priority. The lines it logs are kept, and Concludi hands them to TuneLog, in the order they
// were logged. Made and concluded on the GUI thread.
class TIntonazioneInsiemeAccanto {
public:
    TIntonazioneInsiemeAccanto(const std::vector<std::string>& tracce, const std::string& ffmpeg,
                               std::string rapporto);
    ~TIntonazioneInsiemeAccanto();  // a run never concluded is stopped and its lines dropped
    TIntonazioneInsiemeAccanto(const TIntonazioneInsiemeAccanto&) = delete;
    TIntonazioneInsiemeAccanto& operator=(const TIntonazioneInsiemeAccanto&) = delete;

    // The run has ended (or never started): Concludi will not wait.
    bool Finito() const { return fatto_.load(); }
    // Waits for the run's end, pumping the UI, after asking it to stop when ferma, and logs
    // its lines; then the text of the exception that ended it, "" when none did. Once.
    std::string Concludi(bool ferma);

private:
    std::unique_ptr<TDiagnosiInsieme> diagnosi_;
    std::string rapporto_;
    std::string errore_;
    TLogWorkerTune stato_;
    std::atomic<bool> fatto_{true};
    platform::FiloLavoro filo_;
};

// One track's windows.
void AnalizzaTracciaInsieme(const TRenderTune& render, const std::string& ffmpeg, TTracciaInsieme& traccia);

// Counts a run of windows over 10 cents apart when it lasts at least three windows, and logs
// the first twenty.
void SegnalaIntervalloInsieme(const TTracciaInsieme& a, const TTracciaInsieme& b, int32_t prima, int32_t fine,
                              double massimo, int32_t& intervalli);

// The value as "0.00".
std::string FormattaCentInsieme(double valore);
