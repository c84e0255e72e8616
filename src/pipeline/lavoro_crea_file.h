#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/impostazioni_globali.h"
#include "audio/mix_finale.h"
#include "balance/controlli_bilanciamento.h"
#include "pipeline/crea_file_audio.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/limiti_render.h"
#include "pipeline/preparazione_canali.h"

class TStemRumoriCorde;

// The working state of one "Crea File Audio" run, shared by the job frame and its engine
// paths. The clean-up deletes TempWav, MidiLavoro (when it is not the song), OmbreWav,
// OmbreMidi, every channel stem and every channel MIDI left, whatever happened.
struct TLavoroCreaFile {
    TStatoJobBrevinto* Stato = nullptr;
    const TControlliCreaFile* Controlli = nullptr;
    const TFinestraCreaFile* Finestra = nullptr;
    std::string Midi;        // the song, absolute
    std::string Sf2;         // the global SoundFont, absolute
    std::string Uscita;      // the MP3
    std::string TempWav;     // engine 0's whole-song render
    std::string MidiLavoro;  // the current working MIDI (the song until a pass replaces it)
    std::string OmbreMidi;   // doubling shadows
    std::string OmbreWav;
    std::string FFmpeg;
    int32_t Volume = 90;
    int32_t Tonalita = 0;
    std::vector<int32_t> Muti;
    TSceltaRiverbero Riverbero;
    TImpostazioniGlobali Impostazioni;
    std::vector<std::string> Stem;
    TLimitiRender Limiti;  // of the song; none (all 0) bounds nothing

    // Engines 1 and 2.
    int32_t Motore = 0;
    int32_t Muto1 = 0;  // the mute sliders, 1-based, 0 none
    int32_t Muto2 = 0;
    std::string PercorsoIni;      // the global settings file
    TTestiGriglia Griglia;        // the window's grid; engine 2 relocates moved banks in it
    std::string Fluidsynth;
    std::string SfizzRender;
    std::string OpzioneChorus;    // "synth.chorus.active=yes" or "=no"
    int32_t Core = 0;             // processors for the render pool; 0 asks the system
    TFattiBrano Fatti;
    std::array<TStatoCanaleRender, 16> StatoCanali{};
    std::vector<TCanalePreparato> Canali;
    std::vector<std::string> StemCanali;  // every channel stem of the run
    std::string AvvisiNote;               // notes the banks cannot play
    bool Sf2SenzaFluidsynth = false;      // engine 2 skipped an .sf2 channel without fluidsynth
    std::string CanaliMancanti;           // "ch3, ch7": left out of the mix
    bool BilanciamentoNonCompletato = false;  // a balancing step failed: the render's levels were mixed
    bool Mp3Precedente = false;               // the output existed and the user let it be replaced
    int32_t CanaliFalliti = 0;            // channels that could not even be prepared
    int32_t CanaliPrevisti = 0;           // channels expected in the mix
    int64_t FineRenderMs = 0;             // steady clock at the end of the channel renders
    std::unique_ptr<TIntonazioneInsiemeAccanto> Insieme;  // the ensemble diagnosis beside the mix
};

// The render limits of the song into l.Limiti; false, after telling the user why, when the
// song is not to be rendered (too long, or more than the disk of its song folder holds).
bool LimitiCreaFile(TLavoroCreaFile& l);

// Label10 and one pump of the event loop.
void StatoCreaFile(const TLavoroCreaFile& lavoro, const std::string& testo);
void AvanzamentoCreaFile(const TLavoroCreaFile& lavoro, int32_t posizione);
void ErroreCreaFile(const std::string& testo);
// The user's Stop: "Conversione annullata." and the cancelled outcome.
TEsitoCreaFile AnnullaCreaFile();
// The mixer's progress through the job's bar, from `da` to 99.
void InstallaAvanzamentoMixer(const TLavoroCreaFile& lavoro, int32_t da);

// Engine 0: the song-wide passes on one working MIDI, one fluidsynth render, the optional
// shadow render and the mix. On success messaggio holds the job's final message.
TEsitoCreaFile EseguiMotoreZero(TLavoroCreaFile& lavoro, std::string& messaggio);

// Engines 1 and 2: the channels prepared, rendered side by side, then mixed and mastered.
// On success messaggio holds the job's final message.
TEsitoCreaFile EseguiMotoreCanali(TLavoroCreaFile& l, std::string& messaggio);

// The window's controls as the stem balancing of the run reads them.
TControlliBilanciamento ControlliBilanciamento(const TLavoroCreaFile& l);

// The guitar string-noise stem of the run. AvviaStemRumori starts its render at once, since
// the song is all it needs; AggiungiStemRumori appends it to l.Stem when the song has one.
// The clean-up deletes it with the channel stems.
std::unique_ptr<TStemRumoriCorde> AvviaStemRumori(const TLavoroCreaFile& l);
void AggiungiStemRumori(TLavoroCreaFile& l, TStemRumoriCorde& rumori);

// The mix settings every job takes from the effective settings: the mixer volume (volume ×
// 1.25, rounded), the mastering, widening, bass and treble switches and their amounts; no
// stems, no output and no reverb.
TParametriMix ParametriMixImpostazioni(const TImpostazioniGlobali& impostazioni, int32_t volume);

// The final mix of the run: its stems and output, the mixer volume (volume × 1.25), the
// mastering switches and, for engine 1, the reverb choice.
TParametriMix ParametriMix(const TLavoroCreaFile& l);

// Success steps shared by the engines: log, archives, lyrics, the end-of-export dialog.
void ConcludiCreaFile(TLavoroCreaFile& lavoro, const std::string& messaggio);
