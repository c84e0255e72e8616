/*
 * Drives the launcher window and the tools it opens through their public widgets, then compares
 * texts, geometry, saved settings and recorded dialogs with what is expected. Most tests call
 * Avvia first, which fills the global window pointers, then let Elabora run the queued events
 * before looking at the result. Dialog answers and paths are queued in dialoghi before the click
 * that uses them, and its Chiamate list keeps the dialogs in order. A second fixture swaps in the
 * system's programs for one long run from recording to MIDI, preview and saved copy. The last test
 * replaces the dialogs with a printing class, because a child process has to report through
 * stderr.
 */
#include "app/qt/accesso.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "ai/licenze_inventa.h"
#include "ai/qt/inventa_audio.h"
#include "ai/qt/inventa_licenze.h"
#include "app/qt/finestre_prova.h"
#include "lyrics/qt/dalventolyr.h"
#include "lyrics/qt/velisto.h"
#include "platform/qt/controlli.h"
#include "platform/qt/istanza_unica.h"
#include "platform/qt/tema.h"
#include "transcription/notarel_prova.h"
#include "transcription/qt/ascolto_audio_midi.h"
#include "transcription/qt/canali_audio_midi.h"
#include "transcription/qt/ingresso_audio_midi.h"
#include "transcription/qt/opzioni_audio_midi.h"
#include "transcription/qt/trasforma_audio_midi.h"
#include "ui/brevinto.h"

namespace {

// The order is that of the cards on screen, so an index here also fits SchedeAccesso, TitoliSchede
// and the arrays of expected texts. The names double as the stem of the label names: "bt_brevinto"
// leads to "bt_brevintoTitolo" and "bt_brevintoDescrizione".
const char* const kNomiSchede[] = {"bt_brevinto", "bt_audioMidi", "bt_inventaAudio", "bt_dalventotxt", "bt_creamp4"};

std::string Testo(const QLabel* etichetta) { return etichetta->text().toStdString(); }

// Looks the label up by object name at each call, so a text changed by a language switch is read
// afresh. The result of findChild is used unchecked: a renamed label crashes the test instead of
// failing an expectation.
std::string TitoloScheda(int i) {
    return Testo(FAccesso->findChild<QLabel*>(QString::fromLatin1(kNomiSchede[i]) + QStringLiteral("Titolo")));
}

std::string DescrizioneScheda(int i) {
    return Testo(FAccesso->findChild<QLabel*>(QString::fromLatin1(kNomiSchede[i]) + QStringLiteral("Descrizione")));
}

class Accesso : public FinestreProva {};

TEST_F(Accesso, FiveCardsInItalian) {
    Avvia();
    FAccesso->show();
    Elabora();
    for (const char* nome : kNomiSchede) {
        // The name is streamed into the failure, since the loop would otherwise not tell which
        // card is absent.
        EXPECT_NE(FAccesso->findChild<platform::Pannello*>(QString::fromLatin1(nome)), nullptr) << nome;
    }
    const char* titoli[] = {"Brevinto", "Trasforma Audio/MIDI IA", "Inventa da audio IA", "Dalvento Lyrics", "Velisto"};
    const char* descrizioni[] = {
        "Converte MIDI/KAR in audio MP3 o WAV.", "Trascrive l'audio con Notarel in tracce MIDI. Beta testing.",
        "Crea varianti musicali da un audio con un modello IA. Beta testing.",
        "Sincronizza il testo ed esporta SRT o LRC.", "Crea MP4 con immagine e sottotitoli sincronizzati."};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TitoloScheda(i), titoli[i]);
        EXPECT_EQ(DescrizioneScheda(i), descrizioni[i]);
    }
    EXPECT_EQ(Testo(FAccesso->LinkAggiornamenti), "Controlla aggiornamenti");
    EXPECT_EQ(FAccesso->AiutoForm->text().toStdString(), "Aiuto");
    EXPECT_EQ(FAccesso->FontiAI->text().toStdString(), "Fonti e licenze AI...");
    EXPECT_EQ(FAccesso->windowTitle().toStdString(), "Tobrisa v" TOBRISA_VERSION);
    // Five columns on a 1920-pixel screen at 96 dpi, the whole row 118 pixels high.
    EXPECT_EQ(FAccesso->width(), 1360);
    EXPECT_EQ(FAccesso->height(), 118);
    // The fifth card starts at 24 + 4 * 264 = 1080 and ends at 1332, leaving 28 pixels to the
    // right edge. Vertically it covers 38 to 112, inside the height of 118.
    EXPECT_EQ(FAccesso->SchedeAccesso[4]->geometry(), QRect(24 + 4 * (252 + 12), 38, 252, 74));
    // The choice is written back at once.
    EXPECT_NE(Impostazioni().find("Lingua=Italiano"), std::string::npos);
}

TEST_F(Accesso, FiveCardsInEnglishWhenSaved) {
    // The empty list means no start arguments; the second value is the language already saved,
    // which must win over the default used by the other tests.
    Avvia({}, "English");
    FAccesso->show();
    Elabora();
    EXPECT_EQ(GetLanguage(), langEN);
    EXPECT_EQ(FAccesso->cb_lingua->currentText().toStdString(), "English");
    const char* titoli[] = {"Brevinto", "Audio to MIDI AI", "Invent from Audio AI", "Dalvento Lyrics", "Velisto"};
    const char* descrizioni[] = {
        "Convert MIDI/KAR to MP3 or WAV.", "Transcribe audio with Notarel into MIDI tracks. Beta testing.",
        "Create musical variations from audio with an AI model. Beta testing.",
        "Sync lyrics and export SRT or LRC subtitles.", "Create a synced MP4 with background and subtitles."};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TitoloScheda(i), titoli[i]);
        EXPECT_EQ(DescrizioneScheda(i), descrizioni[i]);
    }
    EXPECT_EQ(Testo(FAccesso->LinkAggiornamenti), "Check for updates");
    EXPECT_EQ(FAccesso->AiutoForm->text().toStdString(), "Help");
    EXPECT_EQ(FAccesso->FontiAI->text().toStdString(), "AI sources and licences...");
}

TEST_F(Accesso, LocaleDecidesWhileNothingIsSaved) {
    // German has no texts of its own here, so the start falls back to English. The locale is set
    // before Avvia because the language is chosen during the start.
    ambiente.Imposta("LANG", "de_DE.UTF-8");
    Avvia();
    EXPECT_EQ(GetLanguage(), langEN);
    // The language derived from the locale is saved too, so a later start finds a stored choice.
    EXPECT_NE(Impostazioni().find("Lingua=English"), std::string::npos);
}

TEST_F(Accesso, LanguageChangeReTextsTheOpenWindows) {
    Avvia();
    FAccesso->show();
    // Two tools are opened before the switch, so the checks below cover windows that already show
    // Italian texts, not ones built afterwards in English.
    FAccesso->bt_brevintoClick();
    FAccesso->bt_dalventotxtClick();
    Elabora();
    EXPECT_EQ(Testo(FBrevinto->Label1), "File MIDI / KAR");
    EXPECT_EQ(FVelisto->windowTitle().toStdString(), "Velisto Sincronizzato (mp4)");

    // Index 1 is English and index 0 Italian. Changing the index is enough to trigger the switch,
    // with no button to confirm it.
    FAccesso->cb_lingua->setCurrentIndex(1);
    Elabora();
    EXPECT_EQ(GetLanguage(), langEN);
    EXPECT_EQ(TitoloScheda(1), "Audio to MIDI AI");
    EXPECT_EQ(Testo(FAccesso->LinkAggiornamenti), "Check for updates");
    EXPECT_EQ(Testo(FBrevinto->Label1), "MIDI / KAR file");
    EXPECT_EQ(FBrevinto->AiutoMenu->text().toStdString(), "Help");
    // This window was not opened by the test, yet its menu must follow the language as well.
    EXPECT_EQ(FDalventolyr->AiutoMenu->text().toStdString(), "Help");
    EXPECT_EQ(FVelisto->AiutoMenu->text().toStdString(), "Help");
    EXPECT_EQ(FVelisto->windowTitle().toStdString(), "Create Synchronized Video (mp4)");
    EXPECT_NE(Impostazioni().find("Lingua=English"), std::string::npos);

    // Going back proves that the texts are set from the language in both directions and that the
    // saved value follows each change.
    FAccesso->cb_lingua->setCurrentIndex(0);
    Elabora();
    EXPECT_EQ(Testo(FBrevinto->Label1), "File MIDI / KAR");
    EXPECT_EQ(FDalventolyr->AiutoMenu->text().toStdString(), "Aiuto");
    EXPECT_NE(Impostazioni().find("Lingua=Italiano"), std::string::npos);
    // Switching must not raise a message in either direction.
    EXPECT_TRUE(dialoghi.Chiamate.empty());
}

TEST_F(Accesso, ClosingWhileAToolWorksShowsTheListAndRefuses) {
    Avvia();
    FAccesso->show();
    Elabora();
    // A guarded pointer becomes null when the window is destroyed, which lets the test tell a
    // refused close from a completed one without touching a dead object.
    const QPointer<TFaccesso> launcher = FAccesso;
    // The busy state is set by hand, so the refusal can be tested without rendering a video or an
    // audio file.
    FVelisto->ImpostaOperazioneInCorso(true);
    FBrevinto->ImpostaOperazioneInCorso(true);

    // close() returns false when the window rejects the close event. Events are processed
    // afterwards so that a deletion queued by mistake would show up in the next check.
    EXPECT_FALSE(FAccesso->close());
    Elabora();
    ASSERT_FALSE(launcher.isNull());
    EXPECT_TRUE(FAccesso->isVisible());
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo,
              "Tobrisa sta ancora lavorando:\n\n"
              "- Velisto: creazione del video in corso\n"
              "- Brevinto: creazione del file audio in corso\n"
              "\nAttendi il termine dell'operazione (o fermala) prima di chiudere.");

    // A busy tool window refuses its own close with the same list.
    FVelisto->ImpostaOperazioneInCorso(false);
    FBrevinto->show();
    EXPECT_FALSE(FBrevinto->close());
    EXPECT_TRUE(FBrevinto->isVisible());
    ASSERT_EQ(dialoghi.Chiamate.size(), 2u);
    // The position found must equal the length of the heading, 31 characters, so Brevinto comes
    // first and Velisto has left the list. The two line breaks at the end of the searched text
    // show that no other tool follows.
    EXPECT_EQ(dialoghi.Chiamate[1].Testo.find("- Brevinto: creazione del file audio in corso\n\n"),
              std::string("Tobrisa sta ancora lavorando:\n\n").size());

    // Nothing running: the launcher closes at once, without a message, with its tools.
    FBrevinto->ImpostaOperazioneInCorso(false);
    // A tool is opened from its card so that the close has a window to take down with it.
    FAccesso->bt_audioMidiClick();
    const QPointer<TFormTrasformaAudioMidi> audioMidi = FTrasformaAudioMidi;
    EXPECT_TRUE(FAccesso->close());
    Elabora();
    // The launcher, its global pointer and the tool window are all gone at this point, while
    // Brevinto still exists and is merely hidden. That is why FBrevinto can be dereferenced below.
    EXPECT_TRUE(launcher.isNull());
    EXPECT_EQ(FAccesso, nullptr);
    EXPECT_TRUE(audioMidi.isNull());
    EXPECT_FALSE(FBrevinto->isVisible());
    EXPECT_EQ(dialoghi.Chiamate.size(), 2u);
}

TEST_F(Accesso, ReceivedMidiReachesBrevintoThroughTheQueue) {
    const std::string kar = dir.file("Canzone.kar");
    // A few bytes are enough, because the path is accepted by extension and existence and nothing
    // here parses the contents.
    std::ofstream(kar) << "MThd";
    Avvia({QString::fromStdString(kar)});
    // The path waits in this field between the start and the event loop's first run, and is
    // emptied once Brevinto has taken it.
    EXPECT_EQ(FAccesso->PercorsoMidiRicevuto, kar);
    FAccesso->show();
    // Queued: nothing reaches the Brevinto window before the event loop runs.
    EXPECT_EQ(FBrevinto->f_midikar->FileName(), "");
    EXPECT_FALSE(FBrevinto->isVisible());
    Elabora();
    EXPECT_TRUE(FBrevinto->isVisible());
    EXPECT_EQ(FBrevinto->f_midikar->FileName(), kar);
    EXPECT_EQ(FAccesso->PercorsoMidiRicevuto, "");

    // Dropped files: only the first MIDI of the list is taken.
    const std::string primo = dir.file("primo.mid");
    const std::string secondo = dir.file("secondo.midi");
    std::ofstream(primo) << "MThd";
    std::ofstream(secondo) << "MThd";
    std::ofstream(dir.file("note.txt")) << "x";
    // The text file comes first to show that it is skipped rather than ending the search; secondo
    // is a valid MIDI that must be left alone.
    FAccesso->ApplicazioneFileRicevuti({dir.file("note.txt"), primo, secondo});
    Elabora();
    EXPECT_EQ(FBrevinto->f_midikar->FileName(), primo);

    // A second start hands its file over the user's local socket.
    const QString canale = QString::fromStdString(dir.file("istanza.sock"));
    // The handler runs on the thread that processes the events, so it may touch the launcher's
    // widgets directly.
    platform::ServerIstanza server([](const std::string& percorso) { FAccesso->ApplicazioneFileRicevuti({percorso}); });
    ASSERT_TRUE(server.Avvia(canale));
    // Polled by this thread while the other one writes it, hence atomic. The plain bool consegnato
    // needs no such care, because it is read after join().
    std::atomic<bool> fatto{false};
    bool consegnato = false;
    // The delivery runs on a thread of its own since the server is served by the event loop here;
    // calling it directly would leave nobody to answer it.
    std::thread secondaIstanza([&] {
        consegnato = platform::ConsegnaAIstanzaAttiva(secondo, canale);
        fatto = true;
    });
    QElapsedTimer attesa;
    attesa.start();
    // Events are pumped until the delivery ends or ten seconds pass. The short sleep keeps the
    // loop from using a whole core.
    while (!fatto && attesa.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    // Joining comes before reading consegnato, and also before the captured locals go out of
    // scope.
    secondaIstanza.join();
    EXPECT_TRUE(consegnato);
    Elabora();
    EXPECT_EQ(FBrevinto->f_midikar->FileName(), secondo);
    // With no server listening on that name the delivery reports false, which tells a first start
    // from a second one.
    EXPECT_FALSE(platform::ConsegnaAIstanzaAttiva(secondo, QString::fromStdString(dir.file("nessuno.sock"))));
}

TEST_F(Accesso, OtherArgumentsAreIgnored) {
    std::ofstream(dir.file("testo.txt")) << "x";
    Avvia({QString::fromStdString(dir.file("testo.txt"))});
    EXPECT_EQ(FAccesso->PercorsoMidiRicevuto, "");
    FAccesso->show();
    Elabora();
    EXPECT_FALSE(FBrevinto->isVisible());
}

// Answers the AI terms dialog once it is shown.
void RispondiLicenze(bool accetta) {
    QTimer::singleShot(0, [accetta] {
        auto* dialogo = qobject_cast<TFormInventaLicenze*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        EXPECT_EQ(dialogo->FBtnAccetto->Caption().toStdString(), "Accetto");
        // rfind with position 0 can match at the very start alone, so comparing with 0 is a prefix
        // test that leaves the rest of the notice free.
        EXPECT_EQ(dialogo->LblNotice->text().toStdString().rfind("Nessuno di questi modelli è installato", 0), 0u)
            << "a fresh home has no engine";
        if (accetta) {
            dialogo->Accetta();
        } else {
            dialogo->Rifiuta();
        }
    });
}

TEST_F(Accesso, AiCardOpensOnlyAfterTheTermsAreAccepted) {
    Avvia();
    FAccesso->show();
    RispondiLicenze(false);
    FAccesso->bt_inventaAudioClick();
    // A refusal creates no window and writes no settings file, so the question is put again at the
    // next click.
    EXPECT_EQ(FInventaAudio, nullptr);
    EXPECT_FALSE(std::filesystem::exists(PercorsoIniInventa()));

    RispondiLicenze(true);
    FAccesso->bt_inventaAudioClick();
    ASSERT_NE(FInventaAudio, nullptr);
    EXPECT_TRUE(FInventaAudio->isVisible());
    EXPECT_TRUE(InventaLicenzeAccettate());

    // Keeps track of the old window through its deletion. A comparison of addresses would prove
    // little, since a new window may be given the same one.
    const QPointer<TFormInventaAudio> prima = FInventaAudio;
    FInventaAudio->close();
    Elabora();
    EXPECT_TRUE(prima.isNull());
    EXPECT_EQ(FInventaAudio, nullptr);
    // No answer is queued here: if the dialog appeared again, the call would wait in its modal
    // loop.
    FAccesso->bt_inventaAudioClick();  // accepted already: no dialog, a fresh window
    ASSERT_NE(FInventaAudio, nullptr);
    EXPECT_EQ(FInventaAudio->windowTitle().toStdString(), "Inventa da audio IA");
}

TEST_F(Accesso, CardsHighlightUnderTheMouse) {
    Avvia();
    // The pointer is passed as being over the title label, and the highlight must still go to the
    // card and border of the same index, leaving card 0 white.
    FAccesso->CardEnter(FAccesso->TitoliSchede[2]);
    EXPECT_EQ(FAccesso->SchedeAccesso[2]->Colore(), QColor(236, 242, 239));
    EXPECT_EQ(FAccesso->BordiSchede[2]->Penna(), QColor(143, 181, 167));
    EXPECT_EQ(FAccesso->SchedeAccesso[0]->Colore(), QColor(Qt::white));
    FAccesso->CardLeave();
    EXPECT_EQ(FAccesso->SchedeAccesso[2]->Colore(), QColor(Qt::white));
    EXPECT_EQ(FAccesso->BordiSchede[2]->Penna(), TemaBordo);
}

TEST_F(Accesso, ScreenshotsOfTheLauncher) {
    // The images go to the build folder, so they outlive the test and can be looked at by eye.
    const std::filesystem::path artefatti = std::filesystem::path(TOBRISA_BUILD_DIR) / "artefatti";
    std::filesystem::create_directories(artefatti);
    Avvia();
    FAccesso->show();
    Elabora();
    const QImage italiano = FAccesso->grab().toImage();
    ASSERT_TRUE(italiano.save(QString::fromStdString((artefatti / "launcher_it.png").string())));
    FAccesso->cb_lingua->setCurrentIndex(1);
    Elabora();
    const QImage inglese = FAccesso->grab().toImage();
    ASSERT_TRUE(inglese.save(QString::fromStdString((artefatti / "launcher_en.png").string())));
    // The sampled points depend on this size; on a scaled screen the grabbed image would be larger
    // and the points would fall elsewhere.
    EXPECT_EQ(italiano.size(), QSize(1360, 118));
    EXPECT_EQ(italiano.pixelColor(4, 4), QColor(Qt::white));               // header
    EXPECT_EQ(italiano.pixelColor(4, 36), TemaBg);                         // background
    // Point (144, 108) lies in the first card, which spans 24 to 276 across and 38 to 112 down,
    // low enough to miss the texts.
    EXPECT_EQ(italiano.pixelColor(24 + 120, 38 + 70), QColor(Qt::white));  // a card
    EXPECT_NE(italiano, inglese);
}

// The launcher with the system's own programs on PATH in place of the stand-ins, for a tool
// that really renders and plays: fluidsynth, ffplay, ffmpeg and node for the project's notarel.
class AccessoConProgrammi : public FinestreProva {
protected:
    void SetUp() override {
        const char* sistema = std::getenv("PATH");
        FinestreProva::SetUp();
        ambiente.Imposta("PATH", sistema != nullptr ? sistema : "/usr/bin:/bin");
        // These variables would steer the tools away from what PATH offers, so they are removed
        // once the base has run.
        for (const char* nome : {"ZOR_NOTAREL_EXECUTABLE", "ZOR_FFPROBE_EXECUTABLE", "ZOR_NOTAREL_DIAGNOSTICS_SCRIPT",
                                 "ZOR_NOTAREL_FINTO"}) {
            ambiente.Togli(nome);
        }
    }

    // Runs the event loop until the condition holds or the time is up.
    static bool Attendi(const std::function<bool()>& condizione, int ms) {
        QElapsedTimer orologio;
        orologio.start();
        while (!condizione()) {
            if (orologio.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // A conversion or setup that ends within the time.
    static bool AttendiFine(const TFormTrasformaAudioMidi& f, int ms) {
        return Attendi(
            [&] { return f.GruppoIngresso->FWorker == nullptr && f.GruppoIngresso->FWorkerSetup == nullptr; }, ms);
    }
    // Calls the click handler directly instead of sending mouse events, so its immediate effects
    // can be checked on the next line.
    static void Clic(QWidget* controllo) { platform::Eventi(controllo).OnClick(controllo); }
};

// From the launcher's card: a recording chosen, the components installed, converted to MIDI,
// previewed through fluidsynth and ffplay, and saved as a styled copy.
TEST_F(AccessoConProgrammi, e2eTheAudioMidiCardConvertsPreviewsAndSavesARecording) {
    using namespace notarel_prova;
    std::vector<brano_prova::TNotaProva> note;
    const std::string wav = dir.file("home/Canzone.wav");
    ASSERT_TRUE(
        RenderizzaWav(ScriviCanzoneProva(dir.file("home/sorgente.mid"), brano_prova::BranoMisto(6, note)), wav));
    Avvia();
    FAccesso->show();
    QLabel* scheda = FAccesso->TitoliSchede[1];
    platform::Eventi(scheda).OnClick(scheda);
    ASSERT_NE(FTrasformaAudioMidi, nullptr);
    TFormTrasformaAudioMidi& f = *FTrasformaAudioMidi;
    EXPECT_TRUE(f.isVisible());
    // Queued before the click, because the file dialog takes its answer from here as soon as it is
    // opened.
    dialoghi.Percorsi.push_back(wav);
    Clic(f.GruppoIngresso->FBtnScegli);
    // The output is derived from the recording: home/Canzone.wav gives a folder Canzone_Files
    // beside it, with Canzone.mid inside.
    const std::string midi = dir.file("home/Canzone_Files/Canzone.mid");
    EXPECT_EQ(f.GruppoIngresso->FOutputPath->text().toStdString(), midi);

    // Remembers how many dialogs came before, so that the entry at this index is the first one
    // raised by the install click, whatever follows it.
    const size_t chiamate = dialoghi.Chiamate.size();
    dialoghi.Risposte.push_back(platform::RispostaMessaggio::rmSi);
    Clic(f.FBtnComponenti);
    ASSERT_NE(f.GruppoIngresso->FWorkerSetup, nullptr);
    EXPECT_EQ(f.FBtnComponenti->Caption(), "Annulla installazione");
    // The close is refused even though OperazioneInCorso() stays false: an installation is not
    // counted as work in progress, and the window guards against it separately, with a status text
    // and no dialog.
    EXPECT_FALSE(f.close());
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus),
              "Attendi la fine dell’installazione dei componenti, o annullala, prima di chiudere.");
    EXPECT_FALSE(f.OperazioneInCorso());
    // Up to ten minutes, since the components and models are really installed. ASSERT stops the
    // test here, as the conversion needs them.
    ASSERT_TRUE(AttendiFine(f, 600000));
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Componenti e modelli di Notarel pronti (uso del processore).")
        << dialoghi.Chiamate.back().Testo;
    ASSERT_EQ(dialoghi.Chiamate.back().Testo, "Componenti e modelli di Notarel pronti (uso del processore).");
    ASSERT_EQ(dialoghi.Chiamate[chiamate].Genere, "Messaggio");
    EXPECT_EQ(dialoghi.Chiamate[chiamate].Testo.rfind("Notarel non è ancora installato.", 0), 0u);

    Clic(f.GruppoIngresso->FConverti);
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Conversione MIDI in corso. La stima è indicativa.");
    ASSERT_TRUE(AttendiFine(f, 600000));
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Trascrizione completata. MIDI pronto per la revisione.");
    EXPECT_EQ(Testo(f.GruppoIngresso->FTempoResiduo), "Finito: Canzone.mid");
    EXPECT_EQ(f.GruppoIngresso->FTempoResiduo->toolTip().toStdString(), midi);
    const std::string byte = LeggiTesto(midi);
    EXPECT_EQ(byte.rfind("MThd", 0), 0u);
    // 0x90 is the note-on status byte of the first MIDI channel, so a file with just a header and
    // no notes would fail here.
    EXPECT_NE(byte.find('\x90'), std::string::npos);
    EXPECT_GT(f.GruppoCanali->FCanali->count(), 0);
    EXPECT_FALSE(f.GruppoCanali->FSalvaMute->isHidden());
    const std::string log = LeggiTesto(dir.file("home/Canzone_Files/LOG_NOTAREL.txt"));
    EXPECT_NE(log.find("Esito: OK"), std::string::npos) << log;
    // The conversion must clear away its working folders as well as produce the file.
    EXPECT_TRUE(RimastiInTemp("zor_notarel_").empty());

    // The preview: rendered by fluidsynth, played by ffplay, paused, moved and stopped.
    f.GruppoOpzioni->FSf2Path->setText(QString::fromLatin1(brano_prova::kSoundFont));
    Clic(f.GruppoAscolto->FAnteprima);
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Preparazione del preascolto MIDI…");
    // Waits for the player rather than the status text, because the rendering has to finish before
    // anything can be played.
    ASSERT_TRUE(Attendi([&] { return f.GruppoAscolto->FPlayerAnteprima.Presente(); }, 120000))
        << Testo(f.GruppoAscolto->FStatus);
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Riproduzione del MIDI in corso.");
    // A copy of the path, kept for the check after Stop. It ends with a separator, so
    // parent_path() of "/tmp/zor_midi_preview_1/" drops just that and filename() then gives the
    // folder's own name.
    const std::string cartella = f.GruppoAscolto->FCartellaAnteprima;
    EXPECT_EQ(std::filesystem::path(cartella).parent_path().filename().string().rfind("zor_midi_preview_", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(cartella + "preview.wav"));
    Clic(f.GruppoAscolto->FPause);
    EXPECT_TRUE(f.GruppoAscolto->FAnteprimaInPausa);
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Riproduzione in pausa.");
    f.SeekAnteprima(f.GruppoAscolto->FTimeline->width() / 2);  // paused: stays paused at the new second
    EXPECT_TRUE(f.GruppoAscolto->FAnteprimaInPausa);
    EXPECT_EQ(f.GruppoAscolto->FPosizioneAnteprima, f.GruppoAscolto->FPosizioneTimeline);
    // The same button that started the preview resumes it from the pause, and a player must be
    // present again at once.
    Clic(f.GruppoAscolto->FAnteprima);
    ASSERT_TRUE(f.GruppoAscolto->FPlayerAnteprima.Presente());
    // Stop also deletes the preview folder and enables the button again, so a new preview can
    // start from the beginning.
    Clic(f.GruppoAscolto->FStop);
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Preascolto fermato. Premi Ascolta per ripartire dall’inizio.");
    EXPECT_FALSE(std::filesystem::exists(cartella));
    EXPECT_TRUE(f.GruppoAscolto->FAnteprima->isEnabled());

    // "Salva copia MIDI" with the style "Disco / Dance".
    f.GruppoOpzioni->FOptStileMidi->click();
    // Index 8 selects "Disco / Dance"; a new entry placed before it in the list would change the
    // style being tested.
    f.GruppoOpzioni->FStileMidiCombo->setCurrentIndex(8);
    const std::string copia = dir.file("home/Canzone_Files/Canzone_Disco-Dance.mid");
    // The bytes are read before saving and compared afterwards, because the style may go into the
    // copy but must leave the converted file as it was.
    const std::string fonte = LeggiTesto(midi);
    dialoghi.Percorsi.push_back(copia);
    f.GruppoCanali->FSalvaMute->click();
    EXPECT_NE(LeggiTesto(copia).find("Stile MIDI: Disco / Dance"), std::string::npos)
        << Testo(f.GruppoAscolto->FStatus);
    EXPECT_EQ(LeggiTesto(midi), fonte);
}

// Prints every message, so the parent of a death test can read them in order; every other
// dialog is closed unanswered.
class DialoghiSuErrori final : public platform::Dialoghi {
public:
    // Registers itself as the dialogs in use and withdraws on destruction, so it has to be alive
    // for the whole start being tested.
    DialoghiSuErrori() { platform::ImpostaDialoghi(this); }
    ~DialoghiSuErrori() override { platform::ImpostaDialoghi(nullptr); }
    platform::RispostaMessaggio Messaggio(const std::string&, const std::string& testo, platform::TipoMessaggio,
                                          platform::PulsantiMessaggio) override {
        // stderr is what a death test captures from its child and matches against the pattern.
        std::fprintf(stderr, "[messaggio] %s\n", testo.c_str());
        // Returning OK lets the start go on to the next message, so one run can report both
        // missing programs.
        return platform::RispostaMessaggio::rmOk;
    }
    std::optional<std::string> ApriFile(const std::string&, const std::string&,
                                        const std::vector<platform::FiltroFile>&) override {
        return std::nullopt;
    }
    std::optional<std::string> SalvaFile(const std::string&, const std::string&, const std::string&,
                                         const std::vector<platform::FiltroFile>&) override {
        return std::nullopt;
    }
    std::optional<std::string> ScegliCartella(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> ChiediTesto(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

TEST_F(Accesso, AMissingProgramEndsTheStartWithAnErrorCode) {
    // In this style the child is a new run of the test program that comes back through SetUp and
    // the removals below, instead of a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::remove(dir.file("bin/fluidsynth"));
    std::filesystem::remove(dir.file("bin/ffplay"));
    // The pattern fixes the order of the messages: both programs, then the path that was checked,
    // then the closing error. [^\n]* keeps each program's name on the line of its own error, while
    // .* may pass over other lines.
    EXPECT_EXIT(
        {
            DialoghiSuErrori scritti;
            Avvia();
        },
        ::testing::ExitedWithCode(kCodiceUscitaErrorePacchetto),
        "\\[messaggio\\] ERRORE PACCHETTO: [^\n]*FluidSynth.*"
        "\\[messaggio\\] ERRORE PACCHETTO: [^\n]*FFplay.*"
        "\\[messaggio\\] Percorso dell'eseguibile controllato:.*"
        "\\[messaggio\\] L'applicazione contiene errori di pacchettizzazione");
    // ExitedWithCode would also accept a code of 0, which a caller would read as success.
    EXPECT_NE(kCodiceUscitaErrorePacchetto, 0);
}

}  // namespace
