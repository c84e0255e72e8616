#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "audio/sfz/sfz_avvisi.h"

// The renderer of the program sfizz_render: one MIDI file played with one SFZ bank into a
// 32-bit float stereo WAV at the given rate.

struct TOpzioniRenderSfz {
    std::string Sfz;
    std::string Midi;
    std::string Wav;
    uint32_t Frequenza = 48000;
    // true: the WAV lasts exactly to the MIDI's end-of-track time; false: until the last
    // release tail after the song's end has died away (at most kCodaMassimaSfz seconds).
    bool FinoFineTraccia = false;
    const std::atomic<bool>* Annulla = nullptr;  // checked between blocks
};

constexpr uint32_t kFrequenzaMinimaSfz = 8000;
constexpr uint32_t kFrequenzaMassimaSfz = 384000;
constexpr double kCodaMassimaSfz = 60.0;

enum class TEsitoRenderSfz { Riuscito, Errore, Annullato };

struct TRisultatoRenderSfz {
    TEsitoRenderSfz Esito = TEsitoRenderSfz::Errore;
    std::string Errore;
    int64_t Frame = 0;
    double Picco = 0.0;  // largest absolute sample written
};

// Renders the WAV. Nothing is written unless the bank and the MIDI file load; on an error on
// the way or a cancel the partial WAV is deleted. Warnings (opcodes not played, missing
// samples) go to `avvisi`.
TRisultatoRenderSfz RenderSfz(const TOpzioniRenderSfz& opzioni, TAvvisiSfz& avvisi);
