#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "transcription/bilanciamento_archi.h"
#include "transcription/variante_midi.h"

// "Salva copia MIDI": the corrected copy of the window's MIDI written under a new name. The
// source is only read; the working files live in the private temporary folder and are gone
// when the command ends.

struct TRichiestaCopiaMidi {
    std::string Sorgente;               // the MIDI shown in the window
    std::vector<int32_t> Esclusi;       // channels whose notes are silenced
    bool Modifiche = false;             // anything asked beyond a plain copy
    std::string NomeStile;              // the chosen style's name; "" for none
    TOpzioniVariante Opzioni;
    bool BilanciamentoCalcolato = false;  // the preview computed a string-balance curve
    bool BilanciamentoValido = false;     // ... and nothing changed since: the copy may carry it
    TCurveArchi CurveArchi;
};

// The source's file name with its extension replaced by "_<style>.mid" (" / " → "-", blanks →
// "_", "/" → "-"), else "_variante.mid" with changes, else "_copia.mid".
std::string NomeCopiaSuggerito(const std::string& sorgente, const std::string& nomeStile, bool modifiche);

// Both expanded paths name the same file, whatever the letter case.
bool StessoPercorsoSenzaMaiuscole(const std::string& a, const std::string& b);

// Writes the copy to `destinazione` and hands back the status text for the window.
std::string SalvaCopiaMidi(const TRichiestaCopiaMidi& richiesta, const std::string& destinazione);
