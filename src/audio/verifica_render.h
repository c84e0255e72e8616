#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/processo.h"
#include "services/ambiente_render.h"

// The end of every per-channel render: is the stem usable, and if not, one more try. A silent
// SFZ stem climbs a ladder (another SFZ of the same instrument, then the song's SoundFont
// through fluidsynth); any other failed render is started once more with the same command.
// A channel still without audio is left out of the mix and named. GUI thread only; nothing
// here throws to its caller.

// Per channel: the last recovery render used a SoundFont (.sf2) rather than another SFZ.
// The SFZ level reference and the balancing read it; the balancing clears it.
extern std::array<bool, 16> CanaleRecuperatoSf2;

// One slot of the render pool: the process and everything needed to start it again. The
// pool polls Processo; retry and recovery replace it (and the command beside it) in place.
struct TRenderCanale {
    std::unique_ptr<platform::Processo> Processo;  // the render; null before the first start
    std::string Eseguibile;                        // fluidsynth or sfizz_render
    std::vector<std::string> Argomenti;
    platform::OpzioniProcesso Opzioni = OpzioniRenderSuFile();

    int32_t Canale = 0;        // 0-based
    int32_t ProgrammaGM = -1;  // the channel's first program, for the alternative-SFZ search
    std::string Midi;          // the channel's temporary MIDI; replaced by a transposed copy
    std::string Stem;          // <song folder>/<base>_ch<n>.wav
    std::string Banco;         // the bank the current command plays
    bool Sfz = false;          // rendered by sfizz_render
    std::string TestoGuadagno;         // "0.0###"; for an SFZ render with its compensation
    double GuadagnoCompensazione = 1.0;  // the SFZ compensation inside TestoGuadagno
    int32_t StatoAlternativo = 0;  // 0 none yet, 1 an alternative SFZ tried, 2 the SoundFont
    int32_t TrasposizioneBanco = 0;  // semitones the bank's "transpose" is made up for
    bool Riverbero = true;           // fluidsynth reverb for a SoundFont fallback
    bool Ritentato = false;          // the single retry is spent
    // A stem that reads and is not empty counts whatever the exit code (the studio preview);
    // an SFZ or alternative-bank stem still needs exit code 0.
    bool AccettaCodiceUscita = false;
    // The render was stopped once its stem had grown past the song, the stem closed there:
    // it counts as a render that ended by itself (exit code 0). Cleared by the verdict.
    bool FermatoAllaDurata = false;

    bool DaCache = false;           // the stem was copied from the drum cache, no process ran
    std::string FileCacheBatteria;  // that cache file, deleted when the stem proves silent
};

// What the recovery needs of the job as a whole.
struct TContestoRecupero {
    std::string FileImpostazioni;  // the global settings file
    std::string SoundFontGlobale;
    std::string Fluidsynth;
    std::string OpzioneChorus;  // "synth.chorus.active=yes" or "=no"
};

// "WAV NON CREATO", "WAV NON LEGGIBILE" or "<size> byte[, <seconds> s][ - WAV VUOTO]";
// valid when the file is larger than 4096 bytes.
void VerificaWavCreato(const std::string& wav, std::string& descrizione, bool& valido);

// The sample peak is above 0.0001; false on any error.
bool WavHaSegnale(const std::string& wav);

// The MIDI reads and the channel (0-based) has no sounding note-on.
bool CanaleNonAttivoNelMidi(const std::string& midi, int32_t canale);

// Lower case, letters a-z and digits kept, every other run one blank, trimmed.
std::string NomeNormalizzato(const std::string& testo);

// An SFZ of the same instrument (program 0-127) below the bank search folder of the settings
// file whose samples exist, the excluded bank left out; "" when there is none.
std::string TrovaSfzAlternativo(const std::string& fileImpostazioni, const std::string& sfzEscluso,
                                int32_t programma);

// Deletes a stem left from before, then starts a fresh process with the slot's command under
// the launch lock; the old process, if any, is freed. False, with the reason, when the stem
// cannot be deleted or the process could not start (the old process then stays).
bool AvviaRenderCanale(TRenderCanale& render, std::string& errore);

// The tuning check of a recovery render's command before it starts, installed by the running
// job; it may change the command and may throw to stop the recovery. Empty: no check.
extern std::function<void(const std::string& eseguibile, std::vector<std::string>& argomenti)>
    ControlloIntonazioneRecupero;

// Renders the slot's channel again with another bank (.sfz through the failed sfizz_render
// command, .sf2 through fluidsynth), shifting the channel MIDI when the transposition is not
// 0. True when the new render started in the slot.
bool RenderRecuperoCanale(TRenderCanale& render, const std::string& banco, const std::string& fluidsynth,
                          const std::string& testoGuadagno, const std::string& opzioneChorus,
                          int32_t trasposizione);

// The next rung for a stem that failed the SFZ check; true when a recovery render started.
bool RecuperaCanaleSfz(TRenderCanale& render, const TContestoRecupero& contesto);

// Logs the retry, deletes the bad stem and starts the same command again; true when started.
bool RitentaRenderCanale(TRenderCanale& render, int32_t codiceUscita, const std::string& descrizioneWav);

// Appends "ch<n>" (n = channel + 1), after ", " when the list is not empty.
void AggiungiCanaleAElenco(std::string& elenco, int32_t canale);

// Logs how many channels reached the mix and, when some are missing, warns the user.
void AvvisaCanaliEsclusi(const std::string& esclusi, const std::string& cosa, int32_t nelMix, int32_t previsti);

// What became of a slot whose process (and tuning check) has ended.
struct TVerdettoRender {
    bool Attendi = false;       // a retry or recovery runs in the slot: poll it again
    bool Valido = false;        // the stem goes to the mix (when not Attendi)
    int32_t CodiceUscita = -1;  // of the process just ended
    std::string DescrizioneWav;  // for LogFineCanale
};

// Checks the stem and, when it is not usable and the user has not cancelled, starts the
// recovery or the single retry in the slot. finestraTagliata: the preview renders a cut of
// the song, where a silent stem of a channel without notes in the cut is fine. The caller
// finishes the slot (temporary MIDI, stem list or exclusion, LogFineCanale) when Attendi is
// false.
TVerdettoRender VerdettoRenderCanale(TRenderCanale& render, const TContestoRecupero& contesto, bool annullato,
                                     bool finestraTagliata = false);
