// The preview-window combo of the Brevinto window, the quick preview of a chosen window
// through "Pre-Ascolta" and the reset of the song's own options.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/stima_preascolto.h"
#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

constexpr const char* kBanco = "/usr/share/sounds/sf2/TimGM6mb.sf2";

size_t Righe(const std::string& file) {
    std::ifstream f(file);
    size_t n = 0;
    for (std::string riga; std::getline(f, riga);) ++n;
    return n;
}

// One piano note a second, eight a second through the minute from densoDa.
std::string Brano(const std::string& percorso, int secondi, int densoDa = -1) {
    constexpr int64_t kTickSec = 960;
    TArrayEventi t;
    for (int s = 0; s < secondi; ++s) {
        AggiungiNota(t, s * kTickSec, kTickSec, 0, 60, 90);
        if (densoDa >= 0 && s >= densoDa && s < densoDa + 60)
            for (int k = 0; k < 8; ++k) AggiungiNota(t, s * kTickSec + k * 120, 100, 1, 64 + k, 90);
    }
    fs::create_directories(fs::path(percorso).parent_path());
    return ScriviCanzone(percorso, {t});
}

// The window with fluidsynth behind a wrapper that counts its runs and an ffplay that only
// waits, so that a preview plays silently and its state can be seen.
class FinestreBrevinto : public ::testing::Test {
protected:
    void SetUp() override {
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ReimpostaStatiModuli();
        const fs::path bin = dir_.file("bin");
        PathFluidsynth = ScriviProgrammaFinto(bin, "fluidsynth",
                                              "echo run >> \"" + Avvii() + "\"\nexec /usr/bin/fluidsynth \"$@\"");
        PathFFplay = ScriviProgrammaFinto(bin, "ffplay", "exec sleep 60");
        finestra_ = std::make_unique<TFbrevinto>();
        finestra_->Lettore->HookPreascolta = [this] { ++rilanci_; };
        combo_ = finestra_->findChild<QComboBox*>(QStringLiteral("cb_finestra"));
        ASSERT_NE(combo_, nullptr);
    }
    void TearDown() override {
        finestra_->bt_stoppreascoltaClick();
        finestra_.reset();
        PathFluidsynth.clear();
        PathFFplay.clear();
        HookCedeUI = nullptr;
        ReimpostaStatiModuli();
    }
    std::string Avvii() const { return dir_.file("fluidsynth.avvii"); }
    void Carica(const std::string& midi) {
        finestra_->f_midikar->ImpostaFileName(midi);
        finestra_->FileNameEditChange(finestra_->f_midikar);  // as the field's own edit does
    }
    std::string Voce(int i) const { return combo_->itemText(i).toStdString(); }
    int Tag() const { return combo_->property("Tag").toInt(); }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
    QComboBox* combo_ = nullptr;
    int rilanci_ = 0;
};

// Loading a song fills the combo with its windows and picks the busiest; the user's choice
// survives a reload of the same song, another song starts at its own busiest window; a press
// on a combo left empty fills it.
TEST_F(FinestreBrevinto, ComboFollowsTheSongAndRemembersTheChoice) {
    EXPECT_EQ(combo_->count(), 1);
    EXPECT_EQ(Tag(), 0);
    const std::string lungo = Brano(dir_.file("home/Music/lungo.mid"), 150, 60);
    const std::string altro = Brano(dir_.file("home/Music/altro.mid"), 150, 0);
    Carica(lungo);
    ASSERT_EQ(combo_->count(), 4);
    EXPECT_EQ(Tag(), 3);
    EXPECT_EQ(Voce(2), "120-150 s");
    EXPECT_EQ(Voce(3), "Brano completo");
    EXPECT_EQ(combo_->currentIndex(), 1) << "the busiest minute";
    EXPECT_FALSE(combo_->toolTip().isEmpty());

    combo_->setCurrentIndex(3);
    Carica(lungo);
    EXPECT_EQ(combo_->currentIndex(), 3);
    Carica(altro);
    EXPECT_EQ(combo_->currentIndex(), 0);
    Carica(lungo);
    EXPECT_EQ(combo_->currentIndex(), 3);

    Carica(Brano(dir_.file("home/Music/breve.mid"), 89));
    EXPECT_EQ(combo_->count(), 1);
    EXPECT_EQ(Tag(), 0);
    // The field now names a long song without its change handler having run.
    finestra_->f_midikar->ImpostaFileName(altro);
    QMouseEvent pressione(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(combo_, &pressione);
    combo_->hidePopup();
    EXPECT_EQ(Tag(), 3);
    EXPECT_EQ(rilanci_, 0);
}

// Another choice while a song plays restarts the preview once the change has been handled;
// while a quick window plays it does not.
TEST_F(FinestreBrevinto, ChangeWhilePlayingQueuesTheRestart) {
    Carica(Brano(dir_.file("home/Music/brano.mid"), 150, 60));
    finestra_->Job.InRiproduzione = true;
    combo_->setCurrentIndex(0);
    EXPECT_EQ(rilanci_, 0) << "queued, not called";
    QCoreApplication::processEvents();
    EXPECT_EQ(rilanci_, 1);
    EXPECT_FALSE(finestra_->Job.InRiproduzione) << "the restart stops the player first";

    finestra_->Job.InRiproduzione = true;
    StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva = true;
    combo_->setCurrentIndex(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(rilanci_, 1);
    StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva = false;
    finestra_->Job.InRiproduzione = false;
}

// Engine 0 on a 90 s song: the second window is cut beside the song with a copy of its
// settings and previewed with the clock in song time, the field back on the song; the whole
// song item previews the song itself from second 0.
TEST_F(FinestreBrevinto, e2eAnteprimaRapidaDellaFinestra) {
    if (!fs::exists(kBanco)) GTEST_SKIP() << "SoundFont missing";
    finestra_->Lettore->HookPreascolta = [this] { finestra_->bt_preascoltaClick(); };
    const std::string midi = Brano(dir_.file("home/Music/brano.mid"), 90);
    Carica(midi);
    finestra_->f_sf2->ImpostaFileName(kBanco);
    finestra_->findChild<QSlider*>(QStringLiteral("tb_chmute"))->setValue(0);
    finestra_->findChild<QGroupBox*>(QStringLiteral("RadioGroupMotore"))->findChildren<QRadioButton*>()[0]->click();
    ASSERT_EQ(combo_->count(), 3);
    combo_->setCurrentIndex(1);

    const std::string cartella = CartellaFilesDelMidi(midi);
    finestra_->findChild<QPushButton*>(QStringLiteral("bt_preascolta"))->click();
    ASSERT_TRUE(finestra_->Job.InRiproduzione) << finestra_->Label10->text().toStdString();
    EXPECT_GT(Righe(Avvii()), 0u);
    EXPECT_EQ(finestra_->Job.FilePreascolto, cartella + "brano_rapida2_preview_motore0.wav");
    EXPECT_TRUE(fs::exists(cartella + "brano_rapida2.mid"));
    EXPECT_EQ(platform::FileIni(PercorsoSidecar(cartella + "brano_rapida2.mid")).ReadString("OpzioniBrano", "Override", ""),
              "1")
        << "the song's settings copied";
    EXPECT_EQ(finestra_->f_midikar->FileName(), midi);
    EXPECT_FALSE(StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva);
    EXPECT_DOUBLE_EQ(StatoAudioMixer.Anteprima.AnteprimaOffsetSec, 60);
    EXPECT_EQ(finestra_->Lettore->l_tempo->text().left(8).toStdString(), "01:00 / ");

    // The whole song while the window plays: the restart stops it and previews the song.
    combo_->setCurrentIndex(2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(finestra_->Job.InRiproduzione) << finestra_->Label10->text().toStdString();
    EXPECT_EQ(finestra_->Job.FilePreascolto, cartella + "brano_preview_motore0.wav");
    EXPECT_DOUBLE_EQ(StatoAudioMixer.Anteprima.AnteprimaOffsetSec, 0);
    EXPECT_EQ(finestra_->Lettore->l_tempo->text().left(8).toStdString(), "00:00 / ");
    finestra_->bt_stoppreascoltaClick();
    EXPECT_TRUE(ProcessiRimasti(dir_.percorso().string()).empty());
}

// The reset asks first; on Yes the song's options and proposals are written anew and the
// preview restarts at once.
TEST_F(FinestreBrevinto, AzzeraOpzioniBrano) {
    const std::string midi = Brano(dir_.file("home/Music/brano.mid"), 30);
    Carica(midi);
    const std::string sidecar = PercorsoSidecar(midi);
    {
        platform::FileIni ini(sidecar);
        ini.WriteInteger("OpzioniBrano", "UsaMastering", 1);
        ini.WriteString("Proposte", "Esito", "rifiutate");
        ASSERT_TRUE(ini.UpdateFile());
    }
    dialoghi_.Risposte.push_back(platform::RispostaMessaggio::rmNo);
    finestra_->Finestre->AzzeraOpzioniBrano();
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Titolo, "Azzera opzioni");
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo,
              "Azzero tutte le opzioni e le regole di questo brano, ripropongo le regole e rifaccio il preascolto?");
    EXPECT_EQ(platform::FileIni(sidecar).ReadInteger("OpzioniBrano", "UsaMastering", 0), 1);
    EXPECT_EQ(rilanci_, 0);

    dialoghi_.Risposte.push_back(platform::RispostaMessaggio::rmSi);
    finestra_->Finestre->AzzeraOpzioniBrano();
    platform::FileIni ini(sidecar);
    EXPECT_EQ(ini.ReadInteger("OpzioniBrano", "UsaMastering", -1), 0);
    EXPECT_EQ(ini.ReadInteger("OpzioniBrano", "CalibraLivelliSfz", 0), 1);
    EXPECT_FALSE(ini.ValueExists("Proposte", "Esito"));
    EXPECT_EQ(rilanci_, 1);

    dialoghi_.Chiamate.clear();
    finestra_->f_midikar->ImpostaFileName(dir_.file("manca.mid"));
    finestra_->Finestre->AzzeraOpzioniBrano();
    EXPECT_TRUE(dialoghi_.Chiamate.empty()) << "no song, no question";
}

}  // namespace
