#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "midi/evento_midi.h"

// Repairs in place what would sound wrong in a genre style: silent or shadowing parts,
// notes too short to speak, choirs playing keyboard figures, reverb sends of stabs, pitch
// bend spikes. True when it rewrote the file (as format 0, one track); false when there was
// nothing to change or the file cannot be read. A failed write throws and keeps the file.
bool PuliziaStile(const std::string& percorso, const TCanaliInfoArray& canali, std::string& rapporto);

// Milliseconds between two ticks through the list's tempo events.
double DurataMs(const TArrayEventi& eventi, int64_t da, int64_t a, int32_t divisione);

// A short note of a staccato instrument (muted guitar, orchestra hit, brass) among mostly
// short attacks around it.
bool NotaStaccataLocale(const TArrayEventi& eventi, const std::vector<int32_t>& indiciOff, int32_t ultimoValido,
                        const std::vector<int32_t>& tempi, int32_t indice, int32_t divisione, int32_t programma);

// A bend that jumps away and springs back to the centre within 80 ms over one held note.
bool BendImpulsivoAnomalo(const TArrayEventi& eventi, const std::vector<int32_t>& indiciOff, int32_t ultimoValido,
                          int32_t indice, int32_t divisione);

int32_t ValorePitchBend(const TEventoMidi& e);
