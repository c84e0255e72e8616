#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/impostazioni_globali.h"
#include "pipeline/crea_file_audio.h"

// The working state of one "Crea File Audio" run, shared by the job frame and its engine
// paths. The clean-up deletes TempWav, MidiLavoro (when it is not the song), OmbreWav and
// OmbreMidi whatever happened.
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
};

// Label10 and one pump of the event loop.
void StatoCreaFile(const TLavoroCreaFile& lavoro, const std::string& testo);
void AvanzamentoCreaFile(const TLavoroCreaFile& lavoro, int32_t posizione);
void ErroreCreaFile(const std::string& testo);

// Engine 0: the song-wide passes on one working MIDI, one fluidsynth render, the optional
// shadow render and the mix. On success messaggio holds the job's final message.
TEsitoCreaFile EseguiMotoreZero(TLavoroCreaFile& lavoro, std::string& messaggio);

// Success steps shared by the engines: log, archives, lyrics, the end-of-export dialog.
void ConcludiCreaFile(TLavoroCreaFile& lavoro, const std::string& messaggio);
