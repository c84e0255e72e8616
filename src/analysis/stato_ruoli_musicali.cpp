/*
 * Defines the role module's shared state and resets it field by field, taking the report text to
 * empty it.
 */
#include "analysis/stato_ruoli_musicali.h"

TStatoRuoliMusicali StatoRuoliMusicali;

void ReimpostaStatoRuoliMusicali() {
    StatoRuoliMusicali.FondiEcoAttivo = true;
    StatoRuoliMusicali.VibratoFinaliAttivo = true;
    StatoRuoliMusicali.FineFraseAttivo = true;
    StatoRuoliMusicali.UltimoFineFrase.Prendi();
}
