/*
 * Puts the state shared by the song analyses back to its start values, mostly by calling each
 * module's own reset. The echo switches are replaced with a default instance, and the peak
 * limiter's report is emptied by taking its text and dropping it.
 */
#include "analysis/stato_analisi.h"

#include "analysis/bilancia_livelli.h"
#include "analysis/cori_minimi.h"
#include "analysis/interruttori_eco.h"
#include "analysis/limita_punte.h"
#include "analysis/stato_eco.h"
#include "analysis/stato_midi_processor.h"
#include "analysis/stato_midi_taglio.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_raddoppio.h"
#include "analysis/stato_ruoli_musicali.h"

void ReimpostaStatoAnalisi() {
    ReimpostaStatoMidiProcessor();
    ReimpostaStatoMidiTaglio();
    ReimpostaStatoRaddoppio();
    ReimpostaStatoRuoliMusicali();
    AzzeraStatoProteggiCanto();
    AzzeraBilanciaLivelli();
    AzzeraCoriMinimi();
    AzzeraEcoSfasato();
    InterruttoriEco() = TInterruttoriEco{};
    StatoLimitaPunte.LimitaPunteRapporto.Prendi();
}
