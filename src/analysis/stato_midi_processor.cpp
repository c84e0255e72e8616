/*
 * Defines the module's shared state and resets it field by field, emptying the report by taking
 * its text.
 */
#include "analysis/stato_midi_processor.h"

TStatoMidiProcessor StatoMidiProcessor;

void ReimpostaStatoMidiProcessor() {
    StatoMidiProcessor.CoriInArchi = false;
    StatoMidiProcessor.RecuperoCoriRapporto.Prendi();
}
