/*
 * Defines the module's shared state, whose reset takes the report text and drops it.
 */
#include "analysis/stato_midi_taglio.h"

TStatoMidiTaglio StatoMidiTaglio;

void ReimpostaStatoMidiTaglio() { StatoMidiTaglio.UltimoBendNeutralizzato.Prendi(); }
