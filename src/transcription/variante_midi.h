#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "transcription/impostazioni_audio_midi.h"

// The corrected copy of a transcribed MIDI file: the chain of MIDI passes that the preview
// and the saved copy share, so that what is heard is what is saved. Every intermediate file
// lives in the private temporary folder; the source is only read.

// What the window's options ask of the chain. Channels are 0-15, 9 the drums.
struct TOpzioniVariante {
    std::array<bool, kNumCorrezioniMidi> Correzioni{};
    std::vector<int32_t> CanaliUsati;   // one per row of the channel list
    std::vector<bool> Partecipa;        // per row: takes part in the per-channel steps
    std::array<int32_t, 16> ProgrammaCanale{};
    std::array<int32_t, 16> ProgrammaOriginale{};
    std::array<int32_t, 16> VolumeCanale{};
    std::array<int32_t, 16> TrasposizioneCanale{};
    bool ProgrammaGM = false;
    bool VolumeMidi = false;
    bool TonalitaMidi = false;
    int32_t Stile = 0;       // style list item, its option already applied: 0 none, k the style k - 1
    int32_t Riverbero = 0;   // reverb list item, 0 none
    int32_t Kit = 0;         // drum-kit list item, 0 none
    std::string NomeBrano;   // seeds the wind-breath pass
};

// CC91 level of a reverb item (1-4 and above); 0 for item 0.
int32_t LivelloRiverbero(int32_t voce);
// Drum-channel program of a kit item 1-8; 0 for any other.
int32_t ProgrammaKit(int32_t voce);

// The chain on a disposable copy (the doubling step may delete it). On success risultato is
// a new temporary file, or sorgente itself when nothing changed; on failure it is sorgente and
// the chain's own files are gone.
bool CreaMidiVariante(const std::string& sorgente, const TOpzioniVariante& opzioni, std::string& risultato,
                      int32_t& noteScartate);

// Appends the tracks of b to a: a becomes a new temporary file and the old one is deleted.
// Any failure leaves a as it was and no output behind.
bool UnisciMidi(std::string& a, const std::string& b);

// A temporary copy of sorgente whose first track starts with the text event
// "Stile MIDI: " / "MIDI style: " + the style name; risultato is "" on failure.
bool AggiungiTestoStileMidi(const std::string& sorgente, const std::string& nomeStile, std::string& risultato);
