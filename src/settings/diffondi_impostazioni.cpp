#include "analysis/interruttori_eco.h"
#include "settings/impostazioni_effettive.h"
#include "soundfonts/stato_config.h"
#include "audio/stato_mixer.h"
#include "balance/regole_volume.h"
#include "midi/stato_midi.h"

void DiffondiImpostazioni(const TImpostazioniGlobali& impostazioni) {
    StatoRegoleVolume.LivellaStrumentiAttivo = impostazioni.LivellaStrumenti;
    StatoRegoleVolume.CalibraLivelliSfzAttivo = impostazioni.CalibraLivelliSfz;
    StatoConfigManager.AttaccoSfzAttivoGlobale = impostazioni.AttaccoSfzAccorcia;
    ImpostaRegoleVolume(impostazioni.RegoleVolume);
    StatoMidiCorrector.GruppiCorrezione = impostazioni.CorrezioniFamiglia;
    TInterruttoriEco& eco = InterruttoriEco();
    eco.ModoEcoFiati = impostazioni.EcoFiati;
    eco.ModoEcoSfasato = impostazioni.EcoSfasato;
    eco.UsaRaddoppiSimultanei = impostazioni.RaddoppiSimultanei;
    eco.UsaLivelloPianoforti = impostazioni.LivelloPianoforti;
    // The letters are searched as stored: a lower-case "y" or "k" switches nothing.
    StatoAudioMixer.Interruttori.MixUsaPresenza = impostazioni.CorrezioniFamiglia.find('Y') != std::string::npos;
    StatoAudioMixer.Interruttori.MixUsaColla = impostazioni.CorrezioniFamiglia.find('K') != std::string::npos;
    StatoAudioMixer.Interruttori.MixUsaValvola = impostazioni.UsaValvola;
    StatoAudioMixer.Interruttori.MixUsaBassiMulti = impostazioni.UsaBassiMulti;
}
