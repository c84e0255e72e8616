/*
 * Holds the engine's shared state and resets it field by field; taking the report's text is what
 * empties it.
 */
#include "midi/stato_midi.h"

TStatoMidiCorrector StatoMidiCorrector;

void ReimpostaStatoMidiCorrector() {
    TStatoMidiCorrector& s = StatoMidiCorrector;
    s.GruppiCorrezione = kGruppiCorrezioneIniziali;
    s.GuidaMutata = -1;
    s.GuidaMutata2 = -1;
    s.RinforzoCassaSfz = 1.0;
    s.ChiusureFiatiRapporto.Prendi();
    s.HookIntenzioneFiati = nullptr;
}
