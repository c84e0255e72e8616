/*
 * Copies one set of global settings into the shared states read by volume, MIDI correction and
 * echo code, overwriting what they held.
 */
#include "analysis/interruttori_eco.h"
#include "app/impostazioni_effettive.h"
#include "app/stato_config.h"
#include "balance/regole_volume.h"
#include "midi/stato_midi.h"

void DiffondiImpostazioni(const TImpostazioniGlobali& impostazioni) {
    StatoRegoleVolume.LivellaStrumentiAttivo = impostazioni.LivellaStrumenti;
    StatoConfigManager.AttaccoSfzAttivoGlobale = impostazioni.AttaccoSfzAccorcia;
    ImpostaRegoleVolume(impostazioni.RegoleVolume);
    StatoMidiCorrector.GruppiCorrezione = impostazioni.CorrezioniFamiglia;
    // A reference, so the assignments below change the shared switches themselves; with a copy
    // they would be lost on return.
    TInterruttoriEco& eco = InterruttoriEco();
    eco.ModoEcoFiati = impostazioni.EcoFiati;
    eco.ModoEcoSfasato = impostazioni.EcoSfasato;
    eco.UsaRaddoppiSimultanei = impostazioni.RaddoppiSimultanei;
    eco.UsaLivelloPianoforti = impostazioni.LivelloPianoforti;
}
