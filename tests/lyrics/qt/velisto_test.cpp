#include "lyrics/qt/velisto.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <sstream>

#include "lyrics/file_srt_lettura.h"
#include "lyrics/qt/dalventolyr.h"
#include "lyrics/qt/revisione_testi.h"
#include "platform/cartella_temp.h"
#include "platform/processo.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "services/archivio.h"
#include "services/archivio_media.h"
#include "services/cartelle.h"
#include "services/sidecar.h"
#include "services/lingua.h"
#include "services/percorsi_programmi.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/video_prova.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;

namespace {

// A left click on the control as the user makes it: press and release inside it.
void Clic(QWidget* w) {
    const QPointF centro(w->width() / 2.0, w->height() / 2.0);
    const QPointF globale = w->mapToGlobal(centro);
    QMouseEvent premi(QEvent::MouseButtonPress, centro, globale, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent rilascia(QEvent::MouseButtonRelease, centro, globale, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &premi);
    QApplication::sendEvent(w, &rilascia);
}

void Tasto(QWidget* w, int tasto) {
    QKeyEvent premi(QEvent::KeyPress, tasto, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent rilascia(QEvent::KeyRelease, tasto, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(w, &premi);
    QApplication::sendEvent(w, &rilascia);
}

// Lets the event loop run for a while, as a user waits.
void Aspetta(int ms) {
    QEventLoop ciclo;
    QTimer::singleShot(ms, &ciclo, &QEventLoop::quit);
    ciclo.exec();
}

void FFmpeg(const std::vector<std::string>& argomenti) {
    const auto r = platform::EseguiProgramma("/usr/bin/ffmpeg", argomenti);
    ASSERT_EQ(r.codiceUscita, 0) << r.uscita;
}

class FinestraVelisto : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.file("bin"));
        ambiente_.Imposta("PATH", dir_.file("bin"));  // no file manager is opened
        ambiente_.Imposta("SDL_AUDIODRIVER", "dummy");
        ReimpostaStatoServizi();
        PathFFmpeg.clear();
        PathFFprobe.clear();
        PathFFplay.clear();
        FVelisto = new TFvelisto();
        cartelle_ = CartelleCorsaVideo();
    }
    void TearDown() override {
        delete FDalventolyr;
        delete FVelisto;
        ReimpostaStatoServizi();
    }
    template <typename T>
    static T* Trova(QWidget* finestra, const char* nome) {
        T* w = finestra->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> m;
        for (const auto& c : dialoghi_.Chiamate) m.push_back(c.Testo);
        return m;
    }
    // A short song beside its SRT, and a picture.
    std::string Canzone() {
        const std::string mp3 = dir_.file("home/Music/canzone.mp3");
        FFmpeg({"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-c:a", "libmp3lame", mp3});
        std::ofstream(dir_.file("home/Music/canzone.srt"))
            << "1\n00:00:02,000 --> 00:00:03,000\nUno\nDue\n\n2\n00:00:03,000 --> 00:00:04,000\nTre\n\n";
        Picture();
        return mp3;
    }
    std::string Picture() {
        const std::string png = dir_.file("sfondo.png");
        if (!fs::exists(png))
            FFmpeg({"-v", "error", "-f", "lavfi", "-i", "color=c=navy:s=640x360", "-frames:v", "1", png});
        return png;
    }
    void ScegliImmagine(TFvelisto* v) {
        v->f_img->ImpostaFileName(Picture());
        v->f_imgChange();
    }
    // A video through the start button, then the checks every video must pass.
    void VideoControllato(TFvelisto* v, int stile, const std::string& audio, const std::string& tMezzoCue) {
        v->ComboStileTesti->setCurrentIndex(stile);
        const std::string mp4 = fs::path(audio).replace_extension(".mp4").string();
        fs::remove(mp4);
        dialoghi_.Chiamate.clear();
        ASSERT_TRUE(v->BtnAvviaVideo->isEnabled());
        Clic(v->BtnAvviaVideoLbl);
        ASSERT_TRUE(fs::exists(mp4)) << LeggiFileProva(fs::path(audio).replace_extension("").string() + "_velisto_log.txt");
        EXPECT_EQ(Messaggi().back(), "Video MP4 creato con successo nella stessa cartella dell'audio!");
        const std::string sonda = SondaVideo(mp4);
        EXPECT_NE(sonda.find("codec_name=h264\nwidth=1280\nheight=720"), std::string::npos) << sonda;
        EXPECT_NE(sonda.find("codec_name=aac"), std::string::npos) << sonda;
        EXPECT_NEAR(DurataMedia(mp4), DurataMedia(audio), 1.0);
        EXPECT_GT(DifferenzaDalloSfondo(mp4, tMezzoCue, Picture()), 0.003) << "style " << stile;
        EXPECT_TRUE(NellArchivioVideo(audio));
        EXPECT_EQ(CartelleCorsaVideo(), cartelle_);
        EXPECT_FALSE(v->OperazioneInCorso());
        EXPECT_EQ(v->LabelTempoRimanente->text().toStdString(), "Elaborazione Completata!");
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    int cartelle_ = 0;
};

}  // namespace

TEST_F(FinestraVelisto, TheInputChainEnablesOneFieldAfterTheOther) {
    TFvelisto* v = FVelisto;
    for (const char* nome : {"Image1", "Label1", "Label2", "Label3", "Label4", "f_mp3", "f_srt", "f_img",
                             "BtnAvviaVideo", "BtnAvviaVideoLbl", "LabelTempoRimanente", "BtnScegliFont",
                             "BtnScegliFontLbl", "LabelFontSelezionato", "ProgressBar1", "Label5", "e_riga1", "Label6",
                             "e_riga2", "BtnRivediTesti", "BtnApriCartella", "LabelStileTesti", "ComboStileTesti"})
        Trova<QWidget>(v, nome);
    EXPECT_EQ(v->ComboStileTesti->currentIndex(), 1);
    EXPECT_FALSE(v->f_srt->isEnabled());
    EXPECT_FALSE(v->BtnAvviaVideo->isEnabled());
    // An SRT dropped alone fills its field and opens the picture field, but nothing starts.
    const std::string audio = Canzone();
    v->FormDropFiles({dir_.file("home/Music/canzone.srt")});
    EXPECT_EQ(v->f_srt->FileName(), dir_.file("home/Music/canzone.srt"));
    EXPECT_TRUE(v->f_img->isEnabled());
    EXPECT_FALSE(v->BtnAvviaVideo->isEnabled());
    v->FormDropFiles({dir_.file("nota.doc")});
    EXPECT_EQ(Messaggi().back(), "Trascina un file audio (.mp3, .wav...), un .srt o un'immagine (.jpg, .png...).");
    // The audio brings its same-name SRT; the picture then enables the start.
    std::ofstream(dir_.file("home/Music/canzone.intro.txt")) << "Titolo\nArtista\n";
    v->FormDropFiles({audio, Picture()});
    EXPECT_TRUE(v->BtnAvviaVideo->isEnabled());
    EXPECT_EQ(v->e_riga1->text().toStdString(), "Titolo");
    EXPECT_EQ(v->LabelTempoRimanente->text().toStdString(), "Durata traccia rilevata: 00:06");
    // Typed title lines survive a change of audio.
    v->e_riga1->setText(QStringLiteral("Mio titolo"));
    v->FormDropFiles({audio});
    EXPECT_EQ(v->e_riga1->text().toStdString(), "Mio titolo");
    // The start button follows its enabled state within a timer tick.
    v->BtnAvviaVideo->setEnabled(false);
    v->TimerAvviaTimer();
    EXPECT_EQ(v->BtnAvviaVideo->Colore(), QColor(175, 184, 157));
    v->BtnAvviaVideo->setEnabled(true);
    v->TimerAvviaTimer();
    EXPECT_EQ(v->BtnAvviaVideo->Colore(), TemaAcc);
    // A language change keeps the chosen style.
    v->ComboStileTesti->setCurrentIndex(0);
    SetLanguage(langEN);
    v->AggiornaTestiForm();
    EXPECT_EQ(v->ComboStileTesti->currentIndex(), 0);
    EXPECT_EQ(v->ComboStileTesti->itemText(1).toStdString(), "4 lines, highlighted word by word");
    SetLanguage(langIT);
}

// Brought up by another tool's hand-off, the window opens centred on its screen, wholly inside.
TEST_F(FinestraVelisto, TheHandOffOpensTheWindowCentredOnTheScreen) {
    TFvelisto* v = FVelisto;
    v->CaricaDaArchivio(Canzone());
    ASSERT_TRUE(v->isVisible());
    const QRect area = platform::AreaSchermo(v);
    const QRect finestra = v->frameGeometry();
    EXPECT_TRUE(area.contains(finestra)) << finestra.x() << "," << finestra.y() << " " << finestra.width() << "x"
                                         << finestra.height();
    EXPECT_LE(std::abs(finestra.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(finestra.center().y() - area.center().y()), 1);
}

TEST_F(FinestraVelisto, WhileBusyTheWindowRefusesEverything) {
    TFvelisto* v = FVelisto;
    const std::string audio = Canzone();
    v->CaricaDaArchivio(audio);
    ScegliImmagine(v);
    v->ImpostaOperazioneInCorso(true);
    v->BtnAvviaVideoClick();
    EXPECT_FALSE(fs::exists(dir_.file("home/Music/canzone_velisto_log.txt")));
    v->show();
    EXPECT_FALSE(v->close());
    EXPECT_TRUE(v->isVisible());
    v->CaricaDaArchivio(audio);
    EXPECT_EQ(Messaggi().back(), "Attendi il termine della creazione video.");
    v->ImpostaOperazioneInCorso(false);
    EXPECT_TRUE(v->close());
}

TEST_F(FinestraVelisto, TheReviewLeavesUncheckedLinesOutOfTheVideo) {
    TFvelisto* v = FVelisto;
    const std::string audio = Canzone();
    v->CaricaDaArchivio(audio);
    ScegliImmagine(v);
    // Uncheck "Due" (the second line of the first cue) and apply.
    QTimer::singleShot(200, [] {
        auto* dialogo = qobject_cast<TFRevisioneTesti*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        EXPECT_EQ(dialogo->Righe->count(), 3);
        EXPECT_EQ(dialogo->Righe->item(1)->text().toStdString(), "2.000 - 3.000  Due");
        dialogo->Righe->item(1)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(dialogo->Conteggio->text().toStdString(), "2 righe incluse su 3");
        dialogo->BtnContinua->click();
    });
    v->BtnRivediTestiClick();
    ASSERT_EQ(v->RigheRevisione.size(), 3u);
    EXPECT_FALSE(v->RigheRevisione[1].Inclusa);
    EXPECT_EQ(v->FirmaRevisioneSalvata, v->FirmaRevisione());
    v->ComboStileTesti->setCurrentIndex(0);
    Clic(v->BtnAvviaVideoLbl);
    const std::string log = LeggiFileProva(dir_.file("home/Music/canzone_velisto_log.txt"));
    EXPECT_NE(log.find("Revisione testi: 2 intervalli conservati su 2"), std::string::npos) << log;
    EXPECT_NE(log.find("SUCCESSO"), std::string::npos) << log;
    // Editing the SRT makes the review stale: every line comes back.
    std::ofstream(dir_.file("home/Music/canzone.srt"), std::ios::app) << "\n";
    EXPECT_NE(v->FirmaRevisione(), v->FirmaRevisioneSalvata);
}

// The song road: a Soft-Karaoke tune made by abc2midi, "Crea File Audio" with TimGM6mb, Yes to
// the Velisto question, then a video in each style; then the same MP3 timed by hand in the
// Dalvento window and rendered again from its SRT. TOBRISA_E2E_MIDI, TOBRISA_E2E_SF2 and
// TOBRISA_E2E_ENGINE put another song, SoundFont and engine in place.
TEST_F(FinestraVelisto, e2eVelistoEDalventoDaCreaFileAudio) {
    const std::string banco = Ambiente("TOBRISA_E2E_SF2", "/usr/share/sounds/sf2/TimGM6mb.sf2");
    std::string midi = Ambiente("TOBRISA_E2E_MIDI", "");
    if (midi.empty()) {
        midi = dir_.file("home/Music/newyork.mid");
        const auto r = platform::EseguiProgramma(
            "/usr/bin/abc2midi", {"/usr/share/doc/abcmidi/examples/demo.abc", "5", "-o", midi, "-silent"});
        if (!r.avviato || !fs::exists(midi)) GTEST_SKIP() << "abc2midi or demo.abc missing";
    }
    if (!fs::exists(banco)) GTEST_SKIP() << "SoundFont missing";
    delete FVelisto;  // the hand-over makes it when it is missing
    ASSERT_EQ(FVelisto, nullptr);

    auto brevinto = std::make_unique<TFbrevinto>();
    Trova<platform::CampoFile>(brevinto.get(), "f_midikar")->ImpostaFileName(midi);
    Trova<platform::CampoFile>(brevinto.get(), "f_sf2")->ImpostaFileName(banco);
    Trova<QSlider>(brevinto.get(), "tb_chmute")->setValue(0);
    const auto motori = Trova<QWidget>(brevinto.get(), "RadioGroupMotore")->findChildren<QAbstractButton*>();
    const int motore = std::atoi(Ambiente("TOBRISA_E2E_ENGINE", "0"));
    ASSERT_GT(motori.size(), motore);
    motori[motore]->click();
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmSi};
    Trova<QPushButton>(brevinto.get(), "bt_creafileaudio")->click();
    const std::string mp3 = CartellaFilesDelMidi(midi) + fs::path(midi).stem().string() + "_0.mp3";
    ASSERT_TRUE(fs::exists(mp3)) << ::testing::PrintToString(Messaggi());
    ASSERT_TRUE(fs::exists(fs::path(mp3).replace_extension(".srt")));

    // Yes filled the video window with the MP3 and its subtitles.
    ASSERT_NE(FVelisto, nullptr);
    TFvelisto* v = FVelisto;
    EXPECT_EQ(v->f_mp3->FileName(), mp3);
    EXPECT_EQ(v->f_srt->FileName(), fs::path(mp3).replace_extension(".srt").string());
    ScegliImmagine(v);
    const TArrayCueSrt cue = CaricaCueSrtDaFile(v->f_srt->FileName());
    ASSERT_FALSE(cue.empty());
    const std::string mezzo = std::to_string((cue[0].Inizio + cue[0].Fine) / 2);
    VideoControllato(v, 1, mp3, mezzo);
    VideoControllato(v, 0, mp3, mezzo);
    brevinto.reset();

    // Dalvento: the MP3 and a text of its lines, Space pressed while ffplay plays.
    std::string testo;
    for (const TCueSrt& c : cue) testo += c.Testo.substr(0, c.Testo.find('\n')) + "\n";
    std::ofstream(fs::path(mp3).replace_extension(".txt")) << testo;
    FDalventolyr = new TFdalventolyr();
    TFdalventolyr* d = FDalventolyr;
    d->CaricaDaArchivio(mp3);
    ASSERT_EQ(d->FRighe.size(), cue.size() + 1);
    d->Bt_playClick();
    ASSERT_TRUE(d->OperazioneInCorso()) << ::testing::PrintToString(Messaggi());
    for (size_t i = 0; i + 1 < d->FRighe.size() && i < 3; ++i) {
        Aspetta(1200);
        Tasto(d->lb_txt, Qt::Key_Space);
    }
    EXPECT_GE(d->FRighe[0].Fine, 1000);
    EXPECT_GE(d->FRighe[1].Inizio, 0);
    d->Btn_stopClick();
    EXPECT_FALSE(d->OperazioneInCorso());
    d->btnExportSRTClick();
    EXPECT_EQ(Messaggi().back(), "File SRT esportato con successo in: " +
                                     fs::path(mp3).replace_extension(".srt").string());
    const TArrayCueSrt tempiMano = CaricaCueSrtDaFile(fs::path(mp3).replace_extension(".srt").string());
    ASSERT_GE(tempiMano.size(), 2u);
    v->CaricaDaArchivio(mp3);
    ScegliImmagine(v);
    VideoControllato(v, 0, mp3, std::to_string((tempiMano[0].Inizio + tempiMano[0].Fine) / 2));
}
