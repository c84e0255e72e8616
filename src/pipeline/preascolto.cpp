#include "pipeline/preascolto.h"

#include "audio/motore_sfizz.h"
#include "audio/stato_mixer.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "pipeline/intestazione_log.h"
#include "pipeline/preparazione_canale.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "services/log_diagnosi.h"
#include "settings/impostazioni_effettive.h"

namespace {

void Errore(const std::string& testo) { platform::MostraMessaggio(testo, platform::TipoMessaggio::tmErrore); }

const char* SiNo(bool valore) { return valore ? "si" : "no"; }

// Whatever ends the click: the registered renders go, the preparation is over and, unless a
// preview plays, the inputs come back.
struct TFineClic {
    const TStatoJobBrevinto& stato;
    const TFinestraClicPreascolto& finestra;
    ~TFineClic() {
        PulisciRenderPiatti();
        PulisciRenderParti();
        PreascoltoInPreparazione = false;
        if (!stato.InRiproduzione && finestra.AggiornaStato) finestra.AggiornaStato(false);
    }
};

// The mixer renders the whole song in one phase while a preview is built; its window
// switches are off again whatever ends the render.
struct TFaseUnica {
    TFaseUnica() {
        StatoAudioMixer.Anteprima.PreFaseCompletamento = false;
        StatoAudioMixer.Anteprima.PreFaseUnica = true;
        StatoAudioMixer.Anteprima.PreFinestraSec = 0;
    }
    ~TFaseUnica() {
        StatoAudioMixer.Anteprima.PreFinestraSec = 0;
        StatoAudioMixer.Anteprima.PreFaseCompletamento = false;
        StatoAudioMixer.Anteprima.PreFaseUnica = false;
    }
};

bool SoundFontValido(const std::string& soundFont, int32_t motore) {
    // Engine 2 plays SFZ banks only while its renderer is there; without it the global
    // SoundFont is needed as on the other engines.
    if ((motore != 2 || !IsSfizzAvailable()) && !platform::FileEsiste(soundFont)) {
        Errore("Errore: selezionare un SoundFont (.sf2).");
        return false;
    }
    return true;
}

void Rendi(const std::string& midi, const std::string& soundFont, int32_t motore, TStatoJobBrevinto& stato,
           const TControlliCreaFile& controlli, const TFinestraClicPreascolto& finestra) {
    const TFaseUnica faseUnica;
    if (motore >= 1) {
        StatoAudioMixer.Anteprima.PreCatenaFissa.clear();
        StatoAudioMixer.Anteprima.PreClipAttiva = false;
        LogDiagnosi("preascolto a fase unica: preparazione completa prima della riproduzione, nessun cambio di elaborato");
        EseguiPreascoltoStudio(midi, stato, controlli, finestra.Studio);
    } else {
        bt_preascoltaClickMotoreZero(stato, midi, soundFont, controlli, finestra.MotoreZero);
    }
}

}  // namespace

TEsitoCreaFile Preascolta(TStatoJobBrevinto& stato, const TControlliCreaFile& controlli,
                          const TFinestraClicPreascolto& finestra) {
    if (LogPreascoltoInCorso("clic Pre-Ascolta")) return TEsitoCreaFile::Ignorato;
    if (stato.InElaborazione || stato.InRiproduzione) {
        Errore("Attendi il termine dell'operazione in corso.");
        return TEsitoCreaFile::Guardia;
    }
    // Without a quick window running, a window chosen in the combo is previewed on its own
    // (it calls this click again on its MIDI); otherwise the whole song, from its start.
    if (!StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva && !finestra.SoloMisuraExport) {
        int32_t indice = 0;
        double inizio = 0, durata = 0;
        if (finestra.FinestraPreascoltoScelta && finestra.AnteprimaRapidaFinestra &&
            finestra.FinestraPreascoltoScelta(indice, inizio, durata)) {
            finestra.AnteprimaRapidaFinestra(indice, inizio, durata);
            return stato.InRiproduzione ? TEsitoCreaFile::Completato : TEsitoCreaFile::Errore;
        }
    }
    if (!StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva) StatoAudioMixer.Anteprima.AnteprimaOffsetSec = 0.0;
    const int32_t motore = controlli.Motore.value_or(0);
    if (controlli.HaCampiFile && controlli.Motore) IntestazioneLogDiagnosi(controlli.TestoMidi, "PREASCOLTO", motore);
    if (finestra.AllineaGriglia) finestra.AllineaGriglia();
    LogGrigliaCanali(controlli.Griglia);
    if (finestra.ForzaTerminazioneProcesso) finestra.ForzaTerminazioneProcesso();
    PulisciRenderPiatti();
    PulisciRenderParti();
    PreascoltoInPreparazione = true;
    if (finestra.AggiornaStato) finestra.AggiornaStato(true);
    const TFineClic fine{stato, finestra};

    if (!controlli.HaCampiFile) return TEsitoCreaFile::Guardia;
    const std::string midi = platform::PercorsoCompleto(controlli.TestoMidi);
    const std::string soundFont = platform::PercorsoCompleto(controlli.TestoSf2);
    if (!platform::FileEsiste(midi)) {
        Errore("Errore: selezionare un file MIDI/KAR.");
        return TEsitoCreaFile::Errore;
    }
    AvvisaSfzConMotoreSf2(controlli.Griglia, motore, midi);
    if (!SoundFontValido(soundFont, motore)) return TEsitoCreaFile::Errore;
    const std::string& ini = finestra.Studio.PercorsoIni;
    const TImpostazioniGlobali impostazioni = CaricaImpostazioniEffettive(ini, midi, true);
    LogDiagnosi(std::string("opzioni effettive: proteggi canto=") + SiNo(impostazioni.ProteggiCanto) +
                ", bilancia volumi=" + SiNo(impostazioni.BilanciaVolumi) +
                ", Livella Strumenti=" + SiNo(impostazioni.LivellaStrumenti));

    const TControlliFirma controlliFirma = finestra.ControlliFirma ? finestra.ControlliFirma() : TControlliFirma{};
    const std::string firma = FirmaPreascolto(motore, midi, soundFont, ini, controlliFirma);
    if (!finestra.SoloMisuraExport &&
        RiascoltaDaCachePreascolto(midi, firma, DettagliPreascoltoCorrenti(), finestra.RiproduciDallaCache))
        return TEsitoCreaFile::Completato;
    Rendi(midi, soundFont, motore, stato, controlli, finestra);
    if (!stato.InRiproduzione) return stato.RichiestaAnnullo ? TEsitoCreaFile::Annullato : TEsitoCreaFile::Errore;
    // The proposals store what the user turned down in the song's own settings file, which the
    // signature reads: the cache is stored after them, so that a turned-down proposal does not
    // make the next click render again. Accepted rules change the sound, so that preview is
    // not stored and the restart renders it anew.
    const bool regoleCambiate = !StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva && !finestra.SoloMisuraExport &&
                                finestra.ProponiRegoleDaPreascolto && finestra.ProponiRegoleDaPreascolto();
    if (regoleCambiate) {
        if (finestra.AccodaRilancio) finestra.AccodaRilancio();
        return TEsitoCreaFile::Completato;
    }
    SalvaCachePreascolto(midi, FirmaPreascolto(motore, midi, soundFont, ini, controlliFirma), stato.FilePreascolto,
                         stato.RichiestaAnnullo);
    return TEsitoCreaFile::Completato;
}
