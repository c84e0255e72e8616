#include "settings/impostazioni_effettive.h"

#include "analysis/bilancia_livelli.h"
#include "analysis/cori_minimi.h"
#include "analysis/intro_archi.h"
#include "analysis/stato_midi_processor.h"
#include "settings/chiavi_impostazioni.h"
#include "services/sidecar.h"
#include "audio/stato_mixer.h"
#include "balance/regole_volume.h"
#include "midi/contesto_bend.h"
#include "midi/stato_midi.h"
#include "platform/file_ini.h"
#include "styles/catalogo_stili.h"
#include "styles/produzione_stile.h"

namespace {

// The guide channels of the song, muted in the mix and leading the balance.
void PubblicaGuide(const std::string& percorsoIni, const std::string& midi, const TImpostazioniGlobali& s) {
    StatoMidiCorrector.GuidaMutata = s.ChMute - 1;
    StatoMidiCorrector.GuidaMutata2 = s.ChMute2 - 1;
    const int32_t guida = CanaleGuidaBrano(percorsoIni, midi, s.ChMute);
    ImpostaBilanciaGuida(guida);
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = guida;
    PulisciRiferimentoMixer();  // the previous song's accompaniment reference
}

// A styled song carries its choice in its own [Stile]; any other song clears the profile.
void PubblicaProduzioneStile(const std::string& midi) {
    TSceltaStile scelta;
    std::string origine;
    LeggiStileIni(midi.empty() ? std::string() : PercorsoSidecar(midi), "Stile", scelta, origine);
    ImpostaProduzioneStile(scelta);
}

void PubblicaBilanciamento(const std::string& midi, const TImpostazioniGlobali& s) {
    StatoMidiProcessor.CoriInArchi = s.TrasformaCoriInArchi;
    StatoRegoleVolume.LivellaStrumentiAttivo = s.LivellaStrumenti;
    ImpostaBilanciaAttiva(s.BilanciaVolumi);
    if (BilanciaAttiva()) BilanciaPreparaBrano(midi);
    ImpostaIntroArchi(midi, BilanciaGuida() + 1);
}

}  // namespace

TImpostazioniGlobali CaricaImpostazioniEffettive(const std::string& percorsoIni, const std::string& midi,
                                                 bool applica) {
    TImpostazioniGlobali impostazioni = CaricaImpostazioniGlobali(percorsoIni, applica);
    if (applica) {
        PubblicaGuide(percorsoIni, midi, impostazioni);
        ImpostaSorgenteCoriMinimi(midi);
        ImpostaContestoBend(midi);
    }
    if (!midi.empty() && SidecarEsiste(midi)) {
        // One read of the song's file answers whether it overrides and with what.
        const platform::FileIni sidecar(PercorsoSidecar(midi));
        if (SidecarHaOverrideOpzioni(sidecar)) {
            LeggiChiaviOpzioni(sidecar, "OpzioniBrano", impostazioni);
            if (applica) DiffondiImpostazioni(impostazioni);
        }
    }
    if (applica) {
        PubblicaBilanciamento(midi, impostazioni);
        PubblicaProduzioneStile(midi);
    }
    return impostazioni;
}
