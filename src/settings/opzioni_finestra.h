#pragma once
#include <string>

#include "settings/impostazioni_globali.h"

// What the options window loads and saves: the option values of the song or of all songs,
// and the scope of the save ("this song only").

// The set the window proposes for a song that has no options of its own yet: the switches,
// the echo modes and the volume rules of a song's first option set; the four intensities
// and the family letters are left as they are.
void ApplicaInsiemeInizialeBrano(TImpostazioniGlobali& opzioni);

struct TOpzioniDaMostrare {
    TImpostazioniGlobali Valori;  // ProteggiCanto always false
    bool SoloBranoAbilitato = false;
    bool SoloBranoSpuntato = false;
};

// The song's effective options (nothing published) for a song path that is not empty, the
// global ones otherwise; a song without an override gets the start set, with the scope
// ticked. Files that exist but cannot be read throw std::runtime_error.
TOpzioniDaMostrare OpzioniDaMostrare(const std::string& percorsoIni, const std::string& midi);

// Saves the option fields of valori (ProteggiCanto written off): with soloBrano and a song,
// over the defaults into the song's override only; otherwise into the global file (its other
// settings kept, a missing file made) and, with a song, as the song's override too. A file
// that cannot be read or written throws std::runtime_error.
void SalvaOpzioniFinestra(const std::string& percorsoIni, const std::string& midi, bool soloBrano,
                          const TImpostazioniGlobali& valori);
