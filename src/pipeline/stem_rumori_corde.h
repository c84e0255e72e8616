#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/log_diagnosi.h"

// The guitar string-noise stem: the song's fret squeaks and slide noises (program 120) rendered
// by fluidsynth into "<song folder>/<base>_corde.wav", levelled 6 dB under the loudest
// acoustic or clean guitar stem and handed to the mix as a stem of its own. GUI thread only;
// nothing here stops a job: a failure leaves the stem list as it was and at most a log line.
// The per-channel engines start its render beside the channel renders (TStemRumoriCorde).

// The Brevinto window's controls that the noise stem reads.
struct TFinestraRumoriCorde {
    std::string SoundFont;                       // the window's SoundFont field
    int32_t Motore = -1;                         // RadioGroupMotore item index
    int32_t Muto1 = 0;                           // tb_chmute position, 1-based channel, 0 none
    int32_t Muto2 = 0;                           // tb_chmute2ch position
    const TTestiGriglia* Griglia = nullptr;      // sg_canaliConfig
    const std::atomic<bool>* Annulla = nullptr;  // the window's cancel flag
};

// The 16-bit mask of channels the noise analysis leaves out: every other channel when
// canaleSingolo is 0..15, the two mute selectors, grid rows muted "Si" or with volume 0 or less.
uint16_t MascheraCanaliRumoriCorde(const TFinestraRumoriCorde& finestra, int32_t canaleSingolo);

namespace platform {
class Processo;
}

// The noise stem of a job whose channel stems are still being rendered: it needs only the
// song, so the constructor analyses it and starts the noise render at once; Completa waits
// for that render, levels the stem against the finished stems and appends it. The log lines
// are written by Completa, where AggiungiStemRumoriCorde writes them. Destroyed before
// Completa (a cancel, a failed render), it stops its render and deletes what it made.
class TStemRumoriCorde {
public:
    // attivo, canaleSingolo and finestra as for AggiungiStemRumoriCorde; finestra's pointers
    // must stay valid until Completa.
    TStemRumoriCorde(const std::string& midi, bool attivo, int32_t canaleSingolo,
                     const TFinestraRumoriCorde* finestra);
    ~TStemRumoriCorde();
    TStemRumoriCorde(const TStemRumoriCorde&) = delete;
    TStemRumoriCorde& operator=(const TStemRumoriCorde&) = delete;

    // Appends the noise stem to stem when the song has one and nothing was cancelled. Once.
    void Completa(std::vector<std::string>& stem);

private:
    void Avvia(int32_t canaleSingolo);
    void Livella(std::vector<std::string>& stem);

    std::string midi_;
    std::string midiRumori_;
    std::string wav_;
    std::string banco_;
    std::string testo_;  // the analysis' summary
    int32_t rumori_ = 0;
    bool aggiunto_ = false;
    TFinestraRumoriCorde finestra_;
    std::vector<std::string> righeLog_;  // kept for Completa
    std::unique_ptr<platform::Processo> render_;
};

// Appends the noise stem to stem when attivo (the humanisation switch), the window exists and
// is not cancelled. canaleSingolo: 0-based, or -1 for every channel. The peak limiter's
// pending report is moved to the log first in any case.
void AggiungiStemRumoriCorde(std::vector<std::string>& stem, const std::string& midi, bool attivo,
                             int32_t canaleSingolo, const TFinestraRumoriCorde* finestra);

// The single-channel preview: the noise stem of that channel mixed into the preview WAV in
// place; the WAV is left as it was when there is no noise.
void MixaCordeNelBrano(const std::string& wavAnteprima, const std::string& midi, bool attivo, int32_t canale,
                       const TFinestraRumoriCorde* finestra);
