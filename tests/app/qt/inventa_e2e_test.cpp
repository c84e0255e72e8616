// From the launcher's "Inventa da audio" card to a karaoke video, through the real windows:
// the terms accepted, the stand-in engine installed through the window's offer, a new backing
// generated with its lyrics transcribed, the known words pasted and saved in the editor, and
// the backing handed to Dalvento and Velisto; then a vocal-free backing only.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>
#include <thread>

#include "ai/inventa_testi.h"
#include "ai/motore_ia.h"
#include "ai/qt/comandi_inventa.h"
#include "ai/qt/ingresso_inventa.h"
#include "ai/qt/inventa_audio.h"
#include "ai/qt/inventa_licenze.h"
#include "ai/qt/inventa_testi.h"
#include "ai/qt/stato_inventa.h"
#include "ai/qt/stile_inventa.h"
#include "app/qt/finestre_prova.h"
#include "lyrics/qt/dalventolyr.h"
#include "lyrics/qt/velisto.h"
#include "support/canzone_parlata.h"
#include "support/dialogo_modale.h"
#include "support/video_prova.h"

namespace {

namespace fs = std::filesystem;
using platform::RispostaMessaggio;

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const std::string kTesto =
    "the quick brown fox jumps over the lazy dog\n"
    "seven small birds sing in the morning light\n"
    "and every river runs along the silver hills";

void Clic(QWidget* controllo) {
    ASSERT_TRUE(controllo->isEnabled()) << controllo->objectName().toStdString();
    platform::Eventi(controllo).OnClick(controllo);
}

// Runs the event loop until the condition holds (modal windows open inside it).
void Attendi(const std::function<bool()>& condizione, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condizione() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class InventaE2e : public FinestreProva {
protected:
    void SetUp() override {
        FinestreProva::SetUp();
        for (const char* p : {"/usr/bin/espeak-ng", "/usr/bin/fluidsynth", "/usr/bin/ffmpeg", "/usr/bin/ffprobe",
                              kSoundFont, "/usr/share/pocketsphinx/model/en-us/en-us"})
            if (!fs::exists(p)) GTEST_SKIP() << p << " missing";
        // The separation model takes gigabytes and real time: the engine's centre cancel serves.
        ambiente.Imposta("ZOR_SEPARAZIONE", "centro");
        ambiente.Imposta("ZOR_GPU_RISPOSTA", "GPU|none|nessuna scheda|0");
        ambiente.Imposta("SDL_AUDIODRIVER", "dummy");
    }
};

TEST_F(InventaE2e, e2eFromTheCardToTheKaraokeVideo) {
    const std::string errore = CreaCanzoneParlata(dir.file("canzone"), kTesto, kSoundFont);
    ASSERT_TRUE(errore.empty()) << errore;
    const std::string canto = dir.file("home/Music/canto.wav");
    fs::copy_file(dir.file("canzone/mix.wav"), canto);

    Avvia();
    // From here on the real programs serve, not the start's stand-ins; the engine's scripts
    // need the system's tools, and no page or folder is opened.
    for (const char* nome : {"ffmpeg", "ffprobe", "ffplay", "fluidsynth"}) fs::remove(dir.file(std::string("bin/") + nome));
    ScriviProgrammaFinto(dir.file("bin"), "xdg-open", "exit 0");
    ambiente.Imposta("PATH", dir.file("bin") + ":/usr/bin:/bin");
    PathFFmpeg = "/usr/bin/ffmpeg";
    PathFFprobe = "/usr/bin/ffprobe";
    FAccesso->show();
    QTimer::singleShot(0, [] {
        auto* termini = qobject_cast<TFormInventaLicenze*>(QApplication::activeModalWidget());
        ASSERT_NE(termini, nullptr);
        Clic(termini->FBtnAccetto);
    });
    FAccesso->bt_inventaAudioClick();
    ASSERT_NE(FInventaAudio, nullptr);
    TFormInventaAudio* w = FInventaAudio;
    Elabora();
    EXPECT_FALSE(w->FOccupato) << "no engine yet: the start-up check does nothing";
    w->SondaMemoria = [](bool totale) { return totale ? 16.0 : 10.0; };

    dialoghi.Percorsi.push_back(canto);
    Clic(w->GruppoIngresso->FBtnScegli);
    const std::string files = dir.file("home/Music/canto_Files/");
    EXPECT_EQ(w->GruppoIngresso->FOutputPath->text().toStdString(), files + "canto_inventato.wav");

    // "Genera" without an engine offers the install, which runs in the window.
    dialoghi.Risposte = {RispostaMessaggio::rmSi};
    Clic(w->BarraComandi->FGenera);
    ASSERT_TRUE(w->FOccupato);
    Attendi([w] { return !w->FOccupato; }, 900000);
    ASSERT_TRUE(RuntimePronto()) << w->GruppoStato->FStatus->text().toStdString();
    EXPECT_EQ(w->GruppoStato->FStatus->text().toStdString(),
              "Motore IA installato. Ora puoi scegliere un brano e generare.");
    // The installed engine has no generation model: it needs no weights, asks nothing about
    // them or the memory, and says what the run will make.
    EXPECT_TRUE(MotoreSenzaModello());
    EXPECT_EQ(StatoPesi("medium"), "default");

    // The run; the editor opens by itself at its end.
    w->GruppoStile->FLinguaTesto->setCurrentIndex(2);
    bool editorVisto = false;
    std::vector<std::string> righeTrascritte;
    std::string statoIncolla;
    QTimer controllo;
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        auto* editor = qobject_cast<TFormInventaTesti*>(QApplication::activeModalWidget());
        if (editor == nullptr || editorVisto) return;
        editorVisto = true;
        for (int i = 0; i < editor->FLista->count(); ++i) righeTrascritte.push_back(editor->FLista->item(i)->text().toStdString());
        QuandoAperto("FormIncollaTesto", [](QDialog* d) {
            d->findChild<QPlainTextEdit*>(QStringLiteral("MemoTesto"))->setPlainText(QString::fromStdString(kTesto));
            Clic(d->findChild<platform::Pannello*>(QStringLiteral("BtnAbbina")));
        });
        Clic(editor->FBtnIncolla);
        statoIncolla = editor->FStatus->text().toStdString();
        Clic(editor->FBtnSalva);
        Clic(editor->FBtnChiudi);
    });
    controllo.start(50);
    dialoghi.Chiamate.clear();
    // The engine has no model, so no memory question; the centre cancel the separation takes
    // here is said before the run.
    dialoghi.Risposte = {RispostaMessaggio::rmSi};
    Clic(w->BarraComandi->FGenera);
    ASSERT_TRUE(w->FOccupato) << w->GruppoStato->FStatus->text().toStdString();
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate.at(0).Titolo, "Separazione della voce");
    EXPECT_EQ(w->FModelloUsato->text().toStdString(),
              "Nessun modello di generazione installato: la base è l'ingresso rimodellato");
    Attendi([&] { return !w->FOccupato && editorVisto && QApplication::activeModalWidget() == nullptr; }, 900000);
    controllo.stop();
    const std::string risultato = files + "canto_inventato.wav";
    ASSERT_TRUE(fs::exists(risultato)) << w->GruppoStato->FStatus->text().toStdString();
    EXPECT_EQ(w->FUltimoRisultato, risultato);
    EXPECT_NE(ContenutoFile(files + "canto_inventato.intro.txt").find("\nBase creata con Tobrisa\n"), std::string::npos)
        << "no model arranged anything";
    const std::string log = ContenutoFile(files + "canto.log");
    EXPECT_NE(log.find("Esito: riuscito"), std::string::npos);
    EXPECT_NE(log.find("nessun modello di generazione installato"), std::string::npos) << log;
    EXPECT_NE(log.find("  Separazione della voce (cancellazione del centro): "), std::string::npos) << log;
    ASSERT_TRUE(editorVisto);
    EXPECT_FALSE(righeTrascritte.empty());
    EXPECT_EQ(statoIncolla.rfind("3 righe abbinate ai tempi (", 0), 0u) << statoIncolla;
    const std::string lrc = ContenutoFile(files + "canto.lrc");
    EXPECT_NE(lrc.find("]seven small birds sing in the morning light\n"), std::string::npos) << lrc;

    // Dalvento gets the backing and the timed rows.
    Clic(w->BarraComandi->FApriDalvento);
    EXPECT_EQ(FDalventolyr->f_mp3->FileName(), risultato);
    ASSERT_GE(FDalventolyr->lb_txt->count(), 3);
    EXPECT_NE(FDalventolyr->lb_txt->item(0)->text().toStdString().find("the quick brown fox"), std::string::npos);

    // Velisto, straight: the SRT and the word timings beside the backing, then the video.
    dialoghi.Risposte = {RispostaMessaggio::rmNo};
    Clic(w->BarraComandi->FApriVelisto);
    const std::string srt = files + "canto_inventato.srt";
    EXPECT_NE(ContenutoFile(srt).find("\nthe quick brown fox jumps over the lazy dog\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(files + "canto_inventato.parole"));
    TFvelisto* v = FVelisto;
    EXPECT_EQ(v->f_mp3->FileName(), risultato);
    EXPECT_EQ(v->f_srt->FileName(), srt);
    const std::string png = dir.file("sfondo.png");
    ASSERT_EQ(platform::EseguiProgramma("/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "color=c=navy:s=640x360",
                                                           "-frames:v", "1", png})
                  .codiceUscita,
              0);
    v->f_img->ImpostaFileName(png);
    v->f_imgChange();
    ASSERT_TRUE(v->BtnAvviaVideo->isEnabled());
    v->BtnAvviaVideoClick();
    const std::string mp4 = files + "canto_inventato.mp4";
    ASSERT_TRUE(fs::exists(mp4)) << LeggiFileProva(files + "canto_inventato_velisto_log.txt");
    const std::string sonda = SondaVideo(mp4);
    EXPECT_NE(sonda.find("codec_name=h264"), std::string::npos) << sonda;
    EXPECT_NE(sonda.find("codec_name=aac"), std::string::npos) << sonda;

    // The vocal-free backing only, again through the centre cancel the window tells of.
    w->GruppoStile->FTrascriviTesto->setChecked(false);
    dialoghi.Chiamate.clear();
    dialoghi.Risposte = {RispostaMessaggio::rmSi};
    Clic(w->BarraComandi->FBtnBase);
    EXPECT_EQ(dialoghi.Chiamate.at(0).Titolo, "Separazione della voce");
    Attendi([w] { return !w->FOccupato; }, 900000);
    EXPECT_TRUE(fs::exists(files + "canto_senza_voce.wav")) << w->GruppoStato->FStatus->text().toStdString();
    EXPECT_EQ(w->GruppoStato->FStatus->text().toStdString(),
              "Base senza voce pronta:\n" + files + "canto_senza_voce.wav");
}

}  // namespace
