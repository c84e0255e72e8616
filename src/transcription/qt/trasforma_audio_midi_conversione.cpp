// The conversion road of the audio-to-MIDI window: recording, destination, components,
// conversion with its estimate, and the close query.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "platform/arrotonda.h"
#include "platform/file_semplici.h"
#include "platform/qt/controlli.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/apri_cartella.h"
#include "services/lingua_avvio.h"
#include "transcription/impostazioni_audio_midi.h"
#include "transcription/qt/ascolto_audio_midi.h"
#include "transcription/qt/canali_audio_midi.h"
#include "transcription/qt/ingresso_audio_midi.h"
#include "transcription/qt/opzioni_audio_midi.h"
#include "transcription/qt/trasforma_audio_midi.h"
#include "transcription/runtime_notarel.h"
#include "transcription/stima_notarel.h"

namespace fs = std::filesystem;

namespace {

std::string Rifilato(const QLineEdit* campo) { return campo->text().trimmed().toStdString(); }

// <folder>/<name>_Files/<name>.mid beside the recording.
std::string DestinazionePredefinita(const std::string& audio) {
    const fs::path percorso = fs::absolute(audio).lexically_normal();
    const std::string nome = percorso.stem().string();
    return (percorso.parent_path() / (nome + "_Files") / (nome + ".mid")).string();
}

// The line under the estimate once a run is over: what became of it and, on success, the file.
std::string TestoFineConversione(const std::string& esito, const std::string& midi) {
    if (esito == "OK") return TestoLingua("Finito: ", "Finished: ") + fs::path(midi).filename().string();
    if (esito == "ANNULLATA")
        return TestoLingua("Interrotto: il MIDI non è stato scritto.", "Cancelled: no MIDI was written.");
    return TestoLingua("Non riuscito: il MIDI non è stato scritto.", "Failed: no MIDI was written.");
}

}  // namespace

void TFormTrasformaAudioMidi::NascondiRisultato() {
    for (QPushButton* b : {GruppoCanali->FSalvaMute, GruppoOpzioni->FBtnAnalisi}) {
        b->hide();
        b->setEnabled(false);
    }
}

void TFormTrasformaAudioMidi::ScegliAudio() {
    const auto scelto =
        platform::DialoghiAttivi().ApriFile(GruppoIngresso->FOpenDialog.Titolo, "", GruppoIngresso->FOpenDialog.Filtri);
    if (scelto) ImpostaFileAudio(*scelto);
}

void TFormTrasformaAudioMidi::ImpostaFileAudio(const std::string& percorso) {
    if (!platform::FileEsiste(percorso)) return;
    GruppoAscolto->PulisciAnteprima();
    NascondiRisultato();
    GruppoCanali->FCanali->clear();
    GruppoCanali->FCanali->setEnabled(false);
    GruppoIngresso->FAudioPath->setText(QString::fromStdString(percorso));
    std::string destinazione = LeggiDestinazioneMidi(FPercorsoIni, percorso);
    if (destinazione.empty()) {
        destinazione = DestinazionePredefinita(percorso);
        ScriviDestinazioneMidi(FPercorsoIni, percorso, destinazione);
    }
    GruppoIngresso->FOutputPath->setText(QString::fromStdString(destinazione));
    GruppoIngresso->AggiornaStato();
    if (platform::FileEsiste(destinazione)) CaricaRisultatoMidi(destinazione);
}

void TFormTrasformaAudioMidi::FormDropFiles(const std::vector<std::string>& nomi) {
    static const char* const kEstensioni[] = {".mp3", ".wav", ".flac", ".m4a", ".aac", ".ogg", ".opus", ".wma"};
    for (const std::string& nome : nomi) {
        const std::string estensione = EstensioneMinuscola(nome);
        if (std::find(std::begin(kEstensioni), std::end(kEstensioni), estensione) != std::end(kEstensioni)) {
            ImpostaFileAudio(nome);
            return;
        }
    }
    if (nomi.empty()) return;
    platform::DialoghiAttivi().Messaggio(
        "Tobrisa",
        TestoLingua("Trascina un file audio supportato (MP3, WAV, FLAC, M4A, AAC, OGG o OPUS).",
                    "Drop a supported audio file (MP3, WAV, FLAC, M4A, AAC, OGG or OPUS)."),
        platform::TipoMessaggio::tmInformazione, platform::PulsantiMessaggio::pmOk);
}

void TFormTrasformaAudioMidi::ScegliDestinazioneMidi() {
    const std::string attuale = Rifilato(GruppoIngresso->FOutputPath);
    std::string nome;
    std::string cartella;
    if (!attuale.empty()) {
        nome = fs::path(attuale).filename().string();
        std::error_code errore;
        const fs::path suaCartella = fs::path(attuale).parent_path();
        if (!suaCartella.empty() && fs::is_directory(suaCartella, errore)) {
            cartella = suaCartella.string();
        } else if (!Rifilato(GruppoIngresso->FAudioPath).empty()) {
            cartella = fs::path(Rifilato(GruppoIngresso->FAudioPath)).parent_path().string();
        }
    }
    const auto scelto = platform::DialoghiAttivi().SalvaFile(GruppoIngresso->FOutputDialog.Titolo, cartella, nome,
                                                             GruppoIngresso->FOutputDialog.Filtri);
    if (!scelto) return;
    GruppoAscolto->PulisciAnteprima();
    GruppoCanali->FCanali->clear();
    GruppoCanali->FCanali->setEnabled(false);
    NascondiRisultato();
    GruppoIngresso->FOutputPath->setText(QString::fromStdString(*scelto));
    ScriviDestinazioneMidi(FPercorsoIni, Rifilato(GruppoIngresso->FAudioPath), Rifilato(GruppoIngresso->FOutputPath));
    if (platform::FileEsiste(*scelto)) {
        CaricaRisultatoMidi(*scelto);
    } else {
        GruppoIngresso->AggiornaStato();
    }
}

void TFormTrasformaAudioMidi::ApriCartellaMidi() {
    const std::string destinazione = Rifilato(GruppoIngresso->FOutputPath);
    if (!platform::FileEsiste(destinazione)) {
        GruppoAscolto->Stato("Il file MIDI non è ancora disponibile.", "The MIDI file is not available yet.");
        return;
    }
    ApriCartellaFile(fs::absolute(destinazione).parent_path().string(), true);
}

void TFormTrasformaAudioMidi::ControllaGpuNotarel() {
    if (GruppoIngresso->FWorkerSetup != nullptr) {
        FBtnComponenti->setEnabled(false);
        GruppoAscolto->Stato("Annullamento in corso…", "Cancelling…");
        GruppoIngresso->FWorkerSetup->Terminate();
        return;
    }
    if (GruppoIngresso->FWorker != nullptr) return;
    const bool installato = NotarelInstallato();
    const std::string testo =
        installato ? TestoLingua(
                         "Notarel è installato e usa il processore. Controllare ora anche i modelli del "
                         "riconoscimento? Il controllo usa i file installati sul computer (non serve internet; "
                         "si può annullare).",
                         "Notarel is installed and uses the processor. Check the recognition models too? The "
                         "check uses the files installed on this computer (no internet connection is needed; it "
                         "can be cancelled).")
                   : TestoLingua(
                         "Notarel non è ancora installato. Preparare ora i componenti? Si preparano dai file già "
                         "installati sul computer (non serve internet; si può annullare).",
                         "Notarel is not installed yet. Prepare the components now? They are prepared from the "
                         "files already installed on this computer (no internet connection is needed; it can be "
                         "cancelled).");
    const auto risposta =
        platform::DialoghiAttivi().Messaggio(TestoLingua("Componenti di Notarel", "Notarel components"), testo,
                                             platform::TipoMessaggio::tmConferma, platform::PulsantiMessaggio::pmSiNo);
    if (risposta == platform::RispostaMessaggio::rmSi) AvviaSetupNotarel(installato);
}

void TFormTrasformaAudioMidi::AvviaSetupNotarel(bool soloModelli) {
    GruppoIngresso->FWorkerSetup = new TNotarelSetupWorker(this);
    GruppoIngresso->FWorkerSetup->FSoloModelli = soloModelli;
    GruppoIngresso->FConverti->setEnabled(false);
    FBtnComponenti->setEnabled(true);
    FBtnComponenti->ImpostaCaption(QString::fromStdString(TestoLingua("Annulla installazione", "Cancel installation")));
    if (soloModelli) {
        GruppoAscolto->Stato("Controllo dei modelli di Notarel… non chiudere la finestra.",
                             "Checking the Notarel models… do not close the window.");
    } else {
        GruppoAscolto->Stato("Preparazione dei componenti di Notarel… non chiudere la finestra.",
                             "Preparing the Notarel components… do not close the window.");
    }
    GruppoIngresso->FWorkerSetup->Start();
}

void TFormTrasformaAudioMidi::SetupNotarelProgresso(const std::string& testo) {
    GruppoAscolto->FStatus->setText(QString::fromStdString("Notarel: " + testo));
}

void TFormTrasformaAudioMidi::SetupNotarelTerminato(TNotarelSetupWorker& worker) {
    GruppoIngresso->FWorkerSetup = nullptr;
    FBtnComponenti->setEnabled(true);
    FBtnComponenti->ImpostaCaption(QString::fromStdString(TestoBottoneComponenti()));
    GruppoIngresso->AggiornaStato();
    const std::string titolo = TestoLingua("Componenti di Notarel", "Notarel components");
    if (worker.FAnnullato) {
        GruppoAscolto->Stato("Installazione dei componenti annullata.", "Component installation cancelled.");
    } else if (worker.FSuccesso && !worker.FSoloModelli) {
        AvviaSetupNotarel(true);
    } else if (worker.FSuccesso) {
        const std::string testo =
            RuntimeJsonContiene("\"cuda_ok\":true")
                ? TestoLingua("Componenti e modelli di Notarel pronti: la scheda NVIDIA verrà usata.",
                              "Notarel components and models ready: the NVIDIA card will be used.")
                : TestoLingua("Componenti e modelli di Notarel pronti (uso del processore).",
                              "Notarel components and models ready (processor only).");
        GruppoAscolto->FStatus->setText(QString::fromStdString(testo));
        platform::DialoghiAttivi().Messaggio(titolo, testo, platform::TipoMessaggio::tmInformazione,
                                             platform::PulsantiMessaggio::pmOk);
    } else {
        const std::string testo =
            worker.FSoloModelli
                ? TestoLingua("Controllo dei modelli di Notarel non riuscito.", "Notarel model check failed.")
                : TestoLingua("Installazione dei componenti di Notarel non riuscita.",
                              "Notarel component installation failed.");
        GruppoAscolto->FStatus->setText(QString::fromStdString(testo));
        const std::string& log = worker.FLog;
        const std::string coda = log.size() > 700 ? log.substr(log.size() - 700) : log;
        platform::DialoghiAttivi().Messaggio(titolo, testo + "\n" + worker.FMessaggio + "\n" + coda,
                                             platform::TipoMessaggio::tmErrore, platform::PulsantiMessaggio::pmOk);
    }
}

void TFormTrasformaAudioMidi::AbilitaIngressi(bool abilitati) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{GruppoIngresso->FAudioPath, GruppoIngresso->FOutputPath,
                                         GruppoIngresso->FBtnScegli, GruppoIngresso->FBtnDestinazioneMidi,
                                         GruppoOpzioni->FSf2Browse, FBtnComponenti, GruppoIngresso->FBtnChiudi}) {
        w->setEnabled(abilitati);
    }
}

void TFormTrasformaAudioMidi::AvviaConversione() {
    if (GruppoIngresso->FWorker != nullptr) {
        AnnullaConversione();
        return;
    }
    if (GruppoIngresso->FWorkerSetup != nullptr) return;
    const std::string audio = Rifilato(GruppoIngresso->FAudioPath);
    const std::string destinazione = Rifilato(GruppoIngresso->FOutputPath);
    if (!platform::FileEsiste(audio)) {
        GruppoAscolto->Stato("Scegli prima un file audio valido.", "Choose a valid audio file first.");
        return;
    }
    if (destinazione.empty() || EstensioneMinuscola(destinazione) != ".mid") {
        GruppoAscolto->Stato("Indica un percorso di destinazione con estensione .mid.",
                             "Enter a destination path with the .mid extension.");
        return;
    }
    NascondiRisultato();
    try {
        AvviaWorkerConversione(audio, destinazione);
    } catch (const std::exception& errore) {
        delete GruppoIngresso->FWorker;
        GruppoIngresso->FWorker = nullptr;
        GruppoIngresso->FTimerTempoResiduo->stop();
        AbilitaIngressi(true);
        GruppoIngresso->FBtnAnnulla->setEnabled(false);
        GruppoIngresso->FBtnAnnulla->hide();
        GruppoIngresso->FConverti->ImpostaCaption(
            QString::fromStdString(TestoLingua("Converti in MIDI", "Convert to MIDI")));
        GruppoIngresso->AggiornaStato();
        GruppoAscolto->FStatus->setText(QString::fromStdString(
            TestoLingua("Impossibile avviare Notarel: ", "Could not start Notarel: ") + errore.what()));
    }
}

void TFormTrasformaAudioMidi::AvviaWorkerConversione(const std::string& audio, const std::string& destinazione) {
    GruppoIngresso->FDurataAudio = LeggiDurataAudio(audio);
    // The engine's speed measured here on an earlier run: a fixed rate per second of audio
    // misses it by ten times or more, and a floor of many seconds for a short recording too.
    GruppoIngresso->FStimaSecondi = StimaTempoNotarel(GruppoIngresso->FDurataAudio, LeggiVelocitaNotarel(FPercorsoIni));
    GruppoIngresso->FMisuraVelocita = NotarelInstallato();
    GruppoIngresso->FInizioTick = platform::TickCountMs();
    GruppoIngresso->FInizioConversione = platform::OraLocale("%Y-%m-%d %H:%M:%S");
    AggiungiLogNotarel(destinazione,
                       BloccoAvvioLogNotarel({GruppoIngresso->FInizioConversione, audio, destinazione,
                                              GruppoIngresso->FDurataAudio, GruppoIngresso->FStimaSecondi}));
    GruppoIngresso->FWorker = new TNotarelWorker(this, audio, destinazione);
    AbilitaIngressi(false);
    GruppoIngresso->FApriCartella->setEnabled(false);
    GruppoIngresso->FConverti->setEnabled(false);
    GruppoIngresso->FBtnAnnulla->ImpostaCaption(QString::fromStdString(TestoLingua("Annulla", "Cancel")));
    GruppoIngresso->FBtnAnnulla->setEnabled(true);
    GruppoIngresso->FBtnAnnulla->show();
    if (!GruppoIngresso->FMisuraVelocita) {
        // The engine and its model are installed with the program: preparing it reads local files only.
        GruppoAscolto->Stato(
            "Prima del render preparo automaticamente Notarel con i componenti già installati sul computer "
            "(non serve internet).",
            "Before rendering, Notarel will be prepared automatically from the components already installed on "
            "this computer (no internet connection is needed).");
    } else if (platform::FileEsiste(destinazione)) {
        GruppoAscolto->Stato("Conversione in corso. Il MIDI esistente sarà sostituito solo al completamento.",
                             "Conversion in progress. The existing MIDI will be replaced only when complete.");
    } else {
        GruppoAscolto->Stato("Conversione MIDI in corso. La stima è indicativa.",
                             "MIDI conversion in progress. The estimate is approximate.");
    }
    GruppoIngresso->FTimerTempoResiduo->start();
    AggiornaTempoResiduo();
    GruppoIngresso->FWorker->Start();
}

void TFormTrasformaAudioMidi::AnnullaConversione() {
    if (GruppoIngresso->FWorker == nullptr) return;
    GruppoIngresso->FBtnAnnulla->setEnabled(false);
    GruppoIngresso->FBtnAnnulla->ImpostaCaption(QString::fromStdString(TestoLingua("Annullamento…", "Cancelling…")));
    GruppoAscolto->Stato("Interruzione richiesta. Attendi la chiusura sicura del processo…",
                         "Cancellation requested. Waiting for the process to stop safely…");
    GruppoIngresso->FWorker->Terminate();
}

void TFormTrasformaAudioMidi::AggiornaTempoResiduo() {
    if (GruppoIngresso->FWorker == nullptr) return;
    const int64_t trascorsi = static_cast<int64_t>((platform::TickCountMs() - GruppoIngresso->FInizioTick) / 1000);
    std::string testo;
    if (GruppoIngresso->FDurataAudio > 0) {
        // Once the engine tells how far it is, its own pace on this run says the rest.
        const double daProgresso =
            RestanteDaProgresso(static_cast<double>(trascorsi), GruppoIngresso->FWorker->FPercento);
        const int64_t rimasti = platform::Arrotonda(
            daProgresso >= 0 ? daProgresso : GruppoIngresso->FStimaSecondi - static_cast<double>(trascorsi));
        testo = rimasti > 0 ? TestoLingua("Tempo rimasto: circa ", "Time left: about ") + FormattaTempoResiduo(rimasti)
                            : TestoLingua("Stima superata, in corso. Trascorsi: ", "Estimate exceeded. Elapsed: ") +
                                  FormattaTempoResiduo(trascorsi);
    } else {
        testo = TestoLingua("Stima non disponibile. Trascorsi: ", "Estimate unavailable. Elapsed: ") +
                FormattaTempoResiduo(trascorsi);
    }
    GruppoIngresso->FTempoResiduo->setText(QString::fromStdString(testo));
}

void TFormTrasformaAudioMidi::ConversioneTerminata(TNotarelWorker& worker) {
    GruppoIngresso->FTimerTempoResiduo->stop();
    const std::string esito = EsitoConversioneNotarel(worker);
    GruppoIngresso->FTempoResiduo->setText(QString::fromStdString(TestoFineConversione(esito, worker.FMidi)));
    GruppoIngresso->FTempoResiduo->setToolTip(esito == "OK" ? QString::fromStdString(worker.FMidi) : QString());
    const int64_t durataMs = static_cast<int64_t>(platform::TickCountMs() - GruppoIngresso->FInizioTick);
    AggiungiLogNotarel(worker.FMidi,
                       BloccoFineLogNotarel({platform::OraLocale("%Y-%m-%d %H:%M:%S"), esito, durataMs,
                                             GruppoIngresso->FStimaSecondi, worker.FErrore, worker.FRiepilogo}));
    if (esito == "OK" && GruppoIngresso->FMisuraVelocita) {
        ScriviVelocitaNotarel(
            FPercorsoIni, VelocitaMisurataNotarel(GruppoIngresso->FDurataAudio, static_cast<double>(durataMs) / 1000));
    }
    GruppoIngresso->FWorker = nullptr;
    AbilitaIngressi(true);
    GruppoIngresso->FApriCartella->setEnabled(platform::FileEsiste(Rifilato(GruppoIngresso->FOutputPath)));
    GruppoIngresso->FBtnAnnulla->setEnabled(false);
    GruppoIngresso->FBtnAnnulla->hide();
    GruppoIngresso->FBtnAnnulla->ImpostaCaption(QString::fromStdString(TestoLingua("Annulla", "Cancel")));
    GruppoIngresso->FConverti->ImpostaCaption(
        QString::fromStdString(TestoLingua("Converti in MIDI", "Convert to MIDI")));
    if (esito == "ANNULLATA") {
        GruppoAscolto->Stato("Conversione interrotta. Il MIDI precedente è rimasto invariato.",
                             "Conversion cancelled. Any previous MIDI file is unchanged.");
    } else if (esito == "OK") {
        CaricaRisultatoMidi(worker.FMidi);
        GruppoAscolto->Stato("Trascrizione completata. MIDI pronto per la revisione.",
                             "Transcription complete. MIDI is ready for review.");
    } else {
        std::string dettaglio = QString::fromStdString(worker.FErrore).trimmed().toStdString();
        if (dettaglio.size() > 1200) dettaglio = dettaglio.substr(dettaglio.size() - 1200);
        if (dettaglio.empty()) {
            dettaglio = TestoLingua("Notarel non ha prodotto il MIDI richiesto.",
                                    "Notarel did not produce the requested MIDI file.");
        }
        // ffprobe could not read the input before the run: the file is the cause, not the engine.
        if (GruppoIngresso->FDurataAudio <= 0) {
            GruppoAscolto->Stato(
                "Trascrizione non riuscita: il file audio di ingresso non si può leggere o decodificare.",
                "Transcription failed: the input audio file could not be read or decoded.");
        } else {
            GruppoAscolto->Stato("Trascrizione non riuscita. Controlla l’installazione Notarel.",
                                 "Transcription failed. Check the Notarel installation.");
        }
        platform::DialoghiAttivi().Messaggio("", TestoLingua("Errore Notarel", "Notarel error") + "\n" + dettaglio,
                                             platform::TipoMessaggio::tmErrore, platform::PulsantiMessaggio::pmOk);
    }
    GruppoIngresso->AggiornaStato();
}

bool TFormTrasformaAudioMidi::FormCloseQuery() {
    if (GruppoAscolto->FBilanciamentoInCorso) {
        GruppoAscolto->FAnnullaBilanciamento = true;
        GruppoAscolto->Stato("Interrompo il render audio prima di chiudere…",
                             "Stopping the audio render before closing…");
        return false;
    }
    if (GruppoIngresso->FWorker != nullptr) {
        GruppoAscolto->Stato("Attendi il completamento della trascrizione prima di chiudere.",
                             "Wait for transcription to finish before closing.");
        return false;
    }
    if (GruppoIngresso->FWorkerSetup != nullptr) {
        GruppoAscolto->Stato("Attendi la fine dell’installazione dei componenti, o annullala, prima di chiudere.",
                             "Wait for the component installation to finish, or cancel it, before closing.");
        return false;
    }
    SalvaImpostazioniGenerali();
    SalvaImpostazioniBrano();
    GruppoAscolto->PulisciAnteprima();
    return true;
}
