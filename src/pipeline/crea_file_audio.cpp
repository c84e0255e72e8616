#include "pipeline/crea_file_audio.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "services/cartelle.h"
#include "services/diagnosi_corsa.h"
#include "settings/impostazioni_effettive.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/intestazione_log.h"
#include "audio/motore_sfizz.h"
#include "audio/stato_mixer.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "midi/stato_midi.h"
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/intonazione_render.h"
#include "platform/cede_ui.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/prova_scrittura.h"
#include "midi/tracce_dichiarate.h"
#include "services/lingua_avvio.h"

namespace {

namespace fs = std::filesystem;

void EliminaSeEsiste(const std::string& percorso) {
    std::error_code ec;
    if (!percorso.empty()) fs::remove(percorso, ec);
}

// Runs the clean-up whatever ends the run, an exception included.
struct TPulizia {
    TLavoroCreaFile& l;
    ~TPulizia() {
        l.Insieme.reset();  // stopped before the stems it reads go
        PulisciRenderPiatti();
        PulisciRenderParti();
        PulisciCanali(l);
        l.Stato->InElaborazione = false;
        if (l.Finestra->AggiornaStato) l.Finestra->AggiornaStato(false);
        AvanzamentoCreaFile(l, 0);
        StatoAudioMixer.Agganci.MixerAvanzamento = nullptr;
        if (l.Finestra->Stato) l.Finestra->Stato("");
        EliminaSeEsiste(l.TempWav);
        if (l.MidiLavoro != l.Midi) EliminaSeEsiste(l.MidiLavoro);
        EliminaSeEsiste(l.OmbreWav);
        EliminaSeEsiste(l.OmbreMidi);
    }
    // The channel stems and MIDIs of engines 1 and 2 that the run left.
    static void PulisciCanali(const TLavoroCreaFile& l) {
        for (const TCanalePreparato& p : l.Canali) EliminaSeEsiste(p.Midi);
        for (const std::string& stem : l.StemCanali) {
            std::error_code ec;
            if (fs::exists(stem, ec) && !fs::remove(stem, ec))
                LogDiagnosi("pulizia export: impossibile eliminare " + fs::path(stem).filename().string());
        }
    }
};

// The checks before a run (a song, its folder, the programs, the outputs): true when the run
// may go on, with the output names set.
TEsitoCreaFile Guardie(TLavoroCreaFile& l, int32_t motore) {
    if (!platform::FileEsiste(l.Midi)) {
        ErroreCreaFile("Errore: selezionare un file MIDI/KAR.");
        return TEsitoCreaFile::Guardia;
    }
    // Before the log header, which makes the song folder: a file that is no song gets none.
    const std::string motivo = MotivoMidiIlleggibile(l.Midi);
    if (!motivo.empty()) {
        ErroreCreaFile(TestoLingua("Il file non e' un file MIDI leggibile:\n", "The file is not a readable MIDI file:\n") +
                       l.Midi + "\n" + motivo);
        return TEsitoCreaFile::Guardia;
    }
    IntestazioneLogDiagnosi(l.Midi, "CREA FILE AUDIO", motore);
    LogGrigliaCanali(l.Controlli->Griglia);
    if (motore != 2 && !platform::FileEsiste(l.Sf2)) {
        ErroreCreaFile("Errore: selezionare un SoundFont (.sf2).");
        return TEsitoCreaFile::Guardia;
    }
    std::error_code ec;
    if (!fs::is_directory(fs::path(l.Midi).parent_path(), ec)) {
        ErroreCreaFile("Errore: percorso del file MIDI non valido o inaccessibile.");
        return TEsitoCreaFile::Guardia;
    }
    // Every product of the run goes into the song folder: one that cannot be written is told
    // now, with its path, rather than as a failed render later on.
    const std::string cartella = CartellaFilesDelMidi(l.Midi);
    std::string perche;
    if (!platform::CartellaScrivibile(cartella, perche)) {
        ErroreCreaFile(TestoLingua("Errore creazione cartella _Files.\nLa cartella del brano non si puo' scrivere:\n",
                                   "Error creating _Files folder.\nThe song folder cannot be written:\n") +
                       cartella + "\n(" + perche + ")");
        return TEsitoCreaFile::Guardia;
    }
    l.Tonalita = l.Controlli->Tonalita.value_or(0);
    l.Uscita = NomeUscitaCreaFile(l.Midi, l.Tonalita);
    l.TempWav = cartella + BaseNomeMidi(l.Midi) + "_tobrisa_temp.wav";
    l.Mp3Precedente = fs::exists(l.Uscita, ec);
    if (l.Mp3Precedente &&
        platform::DialoghiAttivi().Messaggio("Tobrisa",
                                             "Il file MP3 esiste già:\n" + l.Uscita + "\nVuoi sovrascriverlo?",
                                             platform::TipoMessaggio::tmConferma,
                                             platform::PulsantiMessaggio::pmSiNo) != platform::RispostaMessaggio::rmSi)
        return TEsitoCreaFile::NonSovrascritto;
    return TEsitoCreaFile::Completato;
}

// The run's settings: volume, guide mutes, ffmpeg, the song's effective settings, reverb and
// the grid, read once from the window before anything is rendered.
void Prepara(TLavoroCreaFile& l, const TFinestraCreaFile& f) {
    const auto& c = *l.Controlli;
    l.Volume = c.Volume.value_or(90);
    const int32_t muto1 = c.Muto1.value_or(0);
    const int32_t muto2 = c.Muto2.value_or(0);
    StatoMidiCorrector.GuidaMutata = muto1 - 1;
    StatoMidiCorrector.GuidaMutata2 = muto2 - 1;
    l.FFmpeg = RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg");
    l.Impostazioni = CaricaImpostazioniEffettive(f.PercorsoIni.empty() ? PercorsoIniPrincipale() : f.PercorsoIni,
                                                 l.Midi, true);
    l.Riverbero = SceltaRiverbero(c.IndiceRiverbero, c.ListaIR, l.Impostazioni.UsaRiverbero);
    l.Muti = ElencoCanaliMuti(muto1, muto2, c.Griglia);
    l.MidiLavoro = l.Midi;
    l.Muto1 = muto1;
    l.Muto2 = muto2;
    l.PercorsoIni = f.PercorsoIni.empty() ? PercorsoIniPrincipale() : f.PercorsoIni;
    if (c.Griglia) l.Griglia = *c.Griglia;
}

TEsitoCreaFile Esegui(TLavoroCreaFile& l, int32_t motore) {
    std::string messaggio;
    l.Motore = motore == 2 ? 2 : std::min(std::max(motore, 0), 1);
    if (l.Motore == 2) {
        if (!IsSfizzAvailable()) {
            ErroreCreaFile("Motore sfizz non disponibile.\nVerifica che sfizz_render e libsfizz siano installati.");
            return TEsitoCreaFile::Errore;
        }
        l.SfizzRender = RisolviPercorsoSfizzRender();
    }
    // The diagnostic reports describe the file in place: they replace the earlier ones only
    // once this job's file is made.
    TCorsaDiagnosi corsa;
    const auto esito = l.Motore >= 1 ? EseguiMotoreCanali(l, messaggio) : EseguiMotoreZero(l, messaggio);
    if (esito == TEsitoCreaFile::Completato) {
        corsa.Conferma();
        ConcludiCreaFile(l, messaggio);
    }
    return esito;
}

}  // namespace

void StatoCreaFile(const TLavoroCreaFile& lavoro, const std::string& testo) {
    if (lavoro.Finestra->Stato) lavoro.Finestra->Stato(testo);
    CedeUI();
}

void AvanzamentoCreaFile(const TLavoroCreaFile& lavoro, int32_t posizione) {
    if (lavoro.Finestra->Avanzamento) lavoro.Finestra->Avanzamento(posizione);
}

void ErroreCreaFile(const std::string& testo) {
    platform::MostraMessaggio(testo, platform::TipoMessaggio::tmErrore);
}

TEsitoCreaFile AnnullaCreaFile() {
    ErroreCreaFile("Conversione annullata.");
    return TEsitoCreaFile::Annullato;
}

void InstallaAvanzamentoMixer(const TLavoroCreaFile& lavoro, int32_t da) {
    StatoAudioMixer.Agganci.MixerAvanzamento = [avanzamento = lavoro.Finestra->Avanzamento, da](int32_t percento) {
        if (avanzamento) avanzamento(da + percento * (99 - da) / 100);
        CedeUI();
    };
}

std::string NomeUscitaCreaFile(const std::string& midi, int32_t tonalita) {
    return CartellaFilesDelMidi(midi) + fs::path(midi).stem().string() + "_" + std::to_string(tonalita) + ".mp3";
}

std::vector<int32_t> ElencoCanaliMuti(int32_t muto1, int32_t muto2, const TTestiGriglia* griglia) {
    std::vector<int32_t> muti;
    const auto aggiungi = [&muti](int32_t c) {
        if (std::find(muti.begin(), muti.end(), c) == muti.end()) muti.push_back(c);
    };
    if (muto1 > 0) aggiungi(muto1 - 1);
    if (muto2 > 0) aggiungi(muto2 - 1);
    if (griglia && griglia->Colonne > 4)
        for (int32_t i = 0; i < 16; ++i)
            if (i + 2 < static_cast<int32_t>(griglia->Righe.size()) && griglia->Cella(4, i + 2) == "Si") aggiungi(i);
    return muti;
}

TSceltaRiverbero SceltaRiverbero(std::optional<int32_t> indice, const std::vector<std::string>* listaIR,
                                 bool usaRiverbero) {
    TSceltaRiverbero scelta;
    if (indice && listaIR) {
        if (*indice == 1) scelta.Algoritmico = true;
        else if (*indice >= 2 && *indice < static_cast<int32_t>(listaIR->size()))
            scelta.PercorsoIR = (*listaIR)[*indice];
    }
    if (!usaRiverbero) scelta.PercorsoIR.clear();
    return scelta;
}

TEsitoCreaFile CreaFileAudio(TStatoJobBrevinto& stato, const TControlliCreaFile& controlli,
                             const TFinestraCreaFile& finestra) {
    if (LogPreascoltoInCorso("clic Crea File")) return TEsitoCreaFile::Ignorato;
    if (stato.InElaborazione || stato.InRiproduzione) {
        ErroreCreaFile("Attendi il termine dell'operazione in corso.");
        return TEsitoCreaFile::Guardia;
    }
    if (finestra.AllineaGriglia) finestra.AllineaGriglia();
    if (!controlli.HaCampiFile) return TEsitoCreaFile::Guardia;
    stato.RichiestaAnnullo = false;
    TLavoroCreaFile l;
    l.Stato = &stato;
    l.Controlli = &controlli;
    l.Finestra = &finestra;
    l.Midi = platform::PercorsoCompleto(controlli.TestoMidi);
    l.Sf2 = platform::PercorsoCompleto(controlli.TestoSf2);
    const int32_t motore = controlli.Motore.value_or(0);
    const TContestoIntonazione intonazione{finestra.Stato, finestra.TestoStato, l.Midi,
                                           finestra.PercorsoIni.empty() ? PercorsoIniPrincipale() : finestra.PercorsoIni,
                                           motore, &stato.RichiestaAnnullo};
    const TUsaContestoIntonazione usaIntonazione(intonazione);
    const auto guardie = Guardie(l, motore);
    if (guardie != TEsitoCreaFile::Completato) return guardie;
    if (!LimitiCreaFile(l)) return TEsitoCreaFile::Guardia;

    AnticipaImprontaEseguibile();
    EliminaSeEsiste(l.TempWav);
    PulisciRenderPiatti();
    PulisciRenderParti();
    TPulizia pulizia{l};
    stato.InElaborazione = true;
    AvanzamentoCreaFile(l, 10);
    if (finestra.AggiornaStato) finestra.AggiornaStato(true);
    StatoCreaFile(l, "Elaborazione MIDI in corso...");
    Prepara(l, finestra);
    // Stop must reach the final mix too, or a stopped job would end as a success.
    const TMixAnnullabile annullo(&stato.RichiestaAnnullo);
    // The questions of the guards ran the event loop: the engine group is read once more.
    return Esegui(l, finestra.MotoreCorrente ? finestra.MotoreCorrente() : motore);
}
