#include "lyrics/qt/dalventolyr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/processo.h"
#include "platform/qt/controlli.h"
#include "services/percorsi_programmi.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/video_prova.h"

namespace fs = std::filesystem;

namespace {

bool Spazio(QWidget* w) {
    QKeyEvent premi(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(w, &premi);
    return premi.isAccepted();
}

class FinestraDalvento : public ::testing::Test {
protected:
    void SetUp() override {
        ambiente_.Imposta("SDL_AUDIODRIVER", "dummy");
        ReimpostaStatoServizi();
        PathFFprobe.clear();
        PathFFplay.clear();
        d_ = std::make_unique<TFdalventolyr>();
        audio_ = dir_.file("brano.wav");  // a WAV lasts exactly what it holds
        const auto r = platform::EseguiProgramma(
            "/usr/bin/ffmpeg",
            {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=102", "-c:a", "pcm_s16le", audio_});
        ASSERT_EQ(r.codiceUscita, 0) << r.uscita;
    }
    void TearDown() override {
        d_.reset();
        ReimpostaStatoServizi();
    }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> m;
        for (const auto& c : dialoghi_.Chiamate) m.push_back(c.Testo);
        return m;
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFdalventolyr> d_;
    std::string audio_;
};

}  // namespace

TEST_F(FinestraDalvento, TheListShowsAWindowOfTheRows) {
    std::string testo;
    for (int i = 0; i < 60; ++i) testo += "Riga " + std::to_string(i) + "\n";
    std::ofstream(dir_.file("brano.txt")) << testo;
    d_->CaricaDaArchivio(audio_);
    EXPECT_EQ(d_->l_durata->text().toStdString(), "01:42");
    ASSERT_EQ(d_->FRighe.size(), 61u);
    EXPECT_EQ(d_->FRighe.back().Testo, "Outro - Fine");
    const int visibili = d_->RigheVisibiliAttuali();
    EXPECT_EQ(d_->lb_txt->count(), visibili);
    EXPECT_EQ(d_->lb_txt->item(0)->text().toStdString(), "[00:00.00] Riga 0");
    // A row that would sit on the last visible line becomes the first one.
    d_->ScrollaSeServe(visibili - 1);
    EXPECT_EQ(d_->FPrimaRigaFinestra, visibili - 1);
    EXPECT_EQ(d_->lb_txt->currentRow(), 0);
    d_->ScrollaSeServe(visibili);
    EXPECT_EQ(d_->FPrimaRigaFinestra, visibili - 1);
    EXPECT_EQ(d_->lb_txt->currentRow(), 1);
    // Space with nothing playing is left to the list and times nothing.
    EXPECT_FALSE(d_->lb_txtKeyDown(Qt::Key_Space));
    Spazio(d_->lb_txt);
    EXPECT_EQ(d_->FRighe[1].Inizio, -1);
}

TEST_F(FinestraDalvento, SpaceTimesTheRowsWhileFfplayPlays) {
    std::ofstream(dir_.file("brano.txt")) << "Uno\nDue\n";
    d_->CaricaDaArchivio(audio_);
    d_->Bt_playClick();
    ASSERT_TRUE(d_->OperazioneInCorso()) << ::testing::PrintToString(Messaggi());
    d_->show();
    EXPECT_FALSE(d_->close()) << "a close while playing is refused";
    EXPECT_TRUE(Spazio(d_->lb_txt));
    EXPECT_GE(d_->FRighe[0].Fine, 0);
    EXPECT_EQ(d_->FRighe[1].Inizio, 0);  // opened 1 s before a press in the first second
    EXPECT_EQ(d_->lb_txt->currentRow(), 1);
    const auto prima = std::chrono::steady_clock::now();
    d_->Btn_stopClick();
    EXPECT_LT(std::chrono::steady_clock::now() - prima, std::chrono::milliseconds(1500));
    EXPECT_FALSE(d_->InRiproduzione());
    EXPECT_GE(d_->FRighe[1].Fine, 0);
    EXPECT_EQ(d_->FRighe[2].Fine, 102000);
    d_->btnExportLRCClick();
    EXPECT_EQ(Messaggi().back(), "File LRC esportato con successo in: " + dir_.file("brano.lrc"));
    EXPECT_EQ(LeggiFileProva(dir_.file("brano.lrc")).rfind("[00:00.00]Uno\n[00:00.00]Due\n[00:", 0), 0u);
    EXPECT_TRUE(d_->close());
}

TEST_F(FinestraDalvento, AnLrcComesInWithItsTextBesideIt) {
    std::ofstream(dir_.file("testi.lrc")) << "[ar:Someone]\n[00:12.5]Hello\n[01:40.00]Last\n";
    d_->CaricaDaLrc(audio_, dir_.file("testi.lrc"));
    ASSERT_EQ(d_->FRighe.size(), 3u);
    EXPECT_EQ(d_->FRighe[2].Inizio, 102000);
    EXPECT_EQ(d_->FRighe[2].Fine, 107000);
    EXPECT_EQ(LeggiFileProva(dir_.file("testi.txt")), "Hello\nLast\n");
    EXPECT_EQ(d_->f_txt->FileName(), dir_.file("testi.txt"));
    EXPECT_EQ(d_->lb_txt->item(0)->text().toStdString(), "[00:12.50] Hello");
}

TEST_F(FinestraDalvento, WrongFilesGetTheirMessages) {
    std::ofstream(dir_.file("brano.m4a")) << "x";
    d_->FormDropFiles({dir_.file("brano.m4a"), dir_.file("altro.mp3"), dir_.file("altro.mp3")});
    d_->FormDropFiles({dir_.file("brano.m4a")});
    EXPECT_EQ(Messaggi().back(), "Estensione non supportata. Seleziona un file MP3 o WAV.");
    EXPECT_EQ(d_->l_durata->text().toStdString(), "No Time");
    d_->FormDropFiles({dir_.file("nota.doc")});
    EXPECT_EQ(Messaggi().back(), "Trascina un file audio (.mp3, .wav...) o un file di testo (.txt).");
    d_->f_mp3->ImpostaFileName(audio_);
    d_->Bt_playClick();
    EXPECT_EQ(Messaggi().back(), "Attenzione: Il file txt selezionato non esiste!");
    d_->f_mp3->ImpostaFileName(dir_.file("manca.mp3"));
    d_->Bt_playClick();
    EXPECT_EQ(Messaggi().back(), "Attenzione: Il file audio mp3 selezionato non esiste!");
}
