#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Shared state of the final mixer: the switches the settings loader, the style engine and
// the jobs set before a mix, and what the mix leaves behind for them to read. Everything is
// written on the GUI thread only; the accompaniment reference's worker only reads the
// switches while the mix runs. A mix reads what it needs once as it starts and writes what
// it leaves behind once as it ends.

// What every run of the mixer that the user stopped reports.
inline constexpr const char* kInterrottoUtente = "Interrotto dall'utente.";

// Progress of a mix run, called with 55 after the mix and 70 before the encode.
using TMixerAvanzamento = std::function<void(int32_t Percento)>;

// The switches the settings loader, the style engine and the jobs set before a mix.
struct TInterruttoriMixer {
    // The song's guide channel (0-based), left out of the accompaniment reference; -1 none.
    int32_t MixerGuidaRiferimento = -1;
    // A whole-song WAV and the same song rendered without its guide (a temporary file) that
    // stands in for it in the accompaniment reference.
    std::string MixerWavPrincipale;
    std::string MixerWavRiferimento;
    // The style-profile correction makes one measuring pass only (previews).
    bool MixerUnSoloGiro = false;

    // Settings switches: presence EQ ("Y" correction letter), glue compressor ("K"), tube
    // colour and multiband bass pre-pass.
    bool MixUsaPresenza = false;
    bool MixUsaColla = false;
    bool MixUsaValvola = false;
    bool MixUsaBassiMulti = false;

    // The style's production: EQ and compressor filter fragments (no leading comma), fade
    // length in seconds (0: the soft-ending planner decides), multipliers of the impulse
    // response's wet level and of the stereo width.
    std::string MixStileEq;
    std::string MixStileCompressore;
    double MixStileSfumata = 0.0;
    double MixStileRiverbero = 1.0;
    double MixStileStereoWiden = 1.0;
    // Measure the mix and move it toward the style's spectral profile: the strength (share
    // of the way to the target), each band's level range relative to the whole mix and the
    // side-minus-mid range in dB, the target loudness range in LU and the profile
    // compressor's attack and release in ms.
    bool MixStileProfilo = false;
    double MixStileForza = 1.0;
    std::array<double, 7> MixStileBandeMin{};
    std::array<double, 7> MixStileBandeMax{};
    double MixStileLatiMin = 0.0;
    double MixStileLatiMax = 0.0;
    double MixStileLRA = 0.0;
    int32_t MixStileAttacco = 20;
    int32_t MixStileRilascio = 250;
};

// What the last mix run left behind: its loudness and mastering chain, stereo-compensation
// filter and timing summary.
struct TUltimaCorsaMixer {
    std::string MixerUltimaCatena;
    std::string MixerUltimoStereo;
    std::string MixerUltimiTempi;
};

// The caller's hooks into a mix run.
struct TAgganciMixer {
    // The caller's cancel flag; while it points to true every ffmpeg run of the mixer stops.
    const std::atomic<bool>* MixerAnnullaFlag = nullptr;
    // Reset to none by every mix run.
    TMixerAvanzamento MixerAvanzamento;
};

// The previews' state.
struct TAnteprimaMixer {
    // Windowed and two-phase previews: window length in seconds (0 none), completion phase,
    // the mastering chain kept between the phases and the second phase's length.
    int32_t PreFinestraSec = 0;
    bool PreFaseCompletamento = false;
    std::string PreCatenaFissa;
    int32_t PreDurataFase2Sec = 0;

    // Kept here for the preview jobs and the window, which alone read and write them.
    bool PreFaseUnica = false;
    int32_t PreFineClipSec = 0;
    int32_t PreDurataBranoSec = 0;
    bool PreClipAttiva = false;
    std::string PrePontePath;
    bool AnteprimaRapidaAttiva = false;
    double AnteprimaOffsetSec = 0.0;
    std::string AnteprimaMidiOriginale;
};

struct TStatoAudioMixer {
    TInterruttoriMixer Interruttori;
    TUltimaCorsaMixer UltimaCorsa;
    TAgganciMixer Agganci;
    TAnteprimaMixer Anteprima;
};

// The one process-wide state of the mixer.
extern TStatoAudioMixer StatoAudioMixer;

// Back to the values the program starts with.
void ReimpostaStatoAudioMixer();

// A job's mix stopped by the caller's cancel flag for as long as the object lives; the flag
// it replaced is put back however the mix ends.
class TMixAnnullabile {
public:
    explicit TMixAnnullabile(const std::atomic<bool>* annulla)
        : annullaPrima_(StatoAudioMixer.Agganci.MixerAnnullaFlag) {
        StatoAudioMixer.Agganci.MixerAnnullaFlag = annulla;
    }
    ~TMixAnnullabile() { StatoAudioMixer.Agganci.MixerAnnullaFlag = annullaPrima_; }
    TMixAnnullabile(const TMixAnnullabile&) = delete;
    TMixAnnullabile& operator=(const TMixAnnullabile&) = delete;

private:
    const std::atomic<bool>* annullaPrima_;
};

// A preview's mix: one pass only, stopped by the caller's cancel flag, for as long as the
// object lives (whatever ends the mix, the switches are put back).
class TMixUnGiro {
public:
    explicit TMixUnGiro(const std::atomic<bool>* annulla) : annullo_(annulla) {
        StatoAudioMixer.Interruttori.MixerUnSoloGiro = true;
    }
    ~TMixUnGiro() { StatoAudioMixer.Interruttori.MixerUnSoloGiro = false; }
    TMixUnGiro(const TMixUnGiro&) = delete;
    TMixUnGiro& operator=(const TMixUnGiro&) = delete;

private:
    TMixAnnullabile annullo_;
};

// Length in seconds of the next preview window: 100 without a second phase, else 1.6 times
// its length (rounded, ties to even) plus 20, within 90..240.
int32_t PreFinestraProssima();

// Deletes the accompaniment-reference WAV and forgets both reference paths.
void PulisciRiferimentoMixer();

// Pumps the UI once; false once the mixer's cancel flag is set.
bool ContinuaMixer();

// True when the mixer's cancel flag is set.
bool MixerAnnullato();
