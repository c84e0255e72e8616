// "Calibra tutti i banchi SFZ..." through the real Brevinto window with scripted dialogs: a
// folder of five TimGM6mb banks exported by polyphone, three of them already calibrated,
// renders only the other two; banks in an "Includes" folder are left out; the window's cancel
// flag stops the calibration.
#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/calibrazione_sfz.h"
#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "ui/brevinto.h"
#include "ui/calibrazione_cartella_sfz.h"
#include "ui/opzioni.h"

namespace fs = std::filesystem;

namespace {

class CalibrazioneCartellaFinestra : public ::testing::Test {
protected:
    void SetUp() override {
        if (CartellaSfzTim().empty()) GTEST_SKIP() << "no exported banks";
        fs::create_directories(dir_.file("home/Music"));
        fs::create_directories(dir_.file("banchi/Includes"));
        ambiente_.Imposta("HOME", dir_.file("home"));
        ambiente_.Imposta("XDG_CONFIG_HOME", dir_.file("config"));
        ReimpostaStatoServizi();
        finestra_ = std::make_unique<TFbrevinto>();
        FBrevinto = finestra_.get();
        PathFFmpeg = "/usr/bin/ffmpeg";
        fs::create_directory_symlink(CartellaSfzTim() + "/samples", dir_.file("banchi/samples"));
        for (const char* nome : {"Piano 1", "Pan Flute", "SoloTrumpet", "Violin", "Acoustic Bass"}) {
            fs::copy_file(CartellaSfzTim() + "/" + nome + ".sfz", dir_.file("banchi/" + std::string(nome) + ".sfz"));
            banchi_.push_back(dir_.file("banchi/" + std::string(nome) + ".sfz"));
        }
        fs::copy_file(CartellaSfzTim() + "/Violin.sfz", dir_.file("banchi/Includes/parte.sfz"));
        platform::FileIni ini(finestra_->PercorsoIni);
        ini.WriteString("Opzioni", "UltimaDirRicercaSFZ", dir_.file("banchi"));
        ini.UpdateFile();
    }
    void TearDown() override {
        finestra_.reset();
        HookCedeUI = nullptr;
        PathFFmpeg.clear();
        ReimpostaStatoServizi();
    }
    std::string Ultimo() const { return dialoghi_.Chiamate.empty() ? "" : dialoghi_.Chiamate.back().Testo; }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
    std::vector<std::string> banchi_;
};

TEST_F(CalibrazioneCartellaFinestra, FiveBanksThreeCached) {
    double livello = 0;
    bool daCache = false;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(CalibraBancoSfz(banchi_[static_cast<size_t>(i)], 0, livello, daCache));
    ASSERT_TRUE(OpzioniCalibraBanchiSfz) << "installed by the window";
    finestra_->Label10->setText(QStringLiteral("prima"));
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmSi};
    OpzioniCalibraBanchiSfz();
    ASSERT_EQ(dialoghi_.Chiamate.size(), 2u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo,
              "Trovati 5 file .sfz in:\n" + dir_.file("banchi") +
                  "\n\nVerranno calibrati solo i banchi non ancora misurati (circa 1-10 s ciascuno, 4 alla volta). "
                  "Continuare?");
    EXPECT_TRUE(Ultimo().starts_with("Calibrazione terminata: 2 banchi misurati ora (gli altri erano gia' in cache) in "))
        << Ultimo();
    EXPECT_EQ(finestra_->Label10->text(), QStringLiteral("prima"));
    EXPECT_EQ(platform::FileIni(PercorsoCalibrazioneSfz()).ReadSection("Livelli").size(), 5u);
}

TEST_F(CalibrazioneCartellaFinestra, CancelFlagStopsTheCalibration) {
    finestra_->Job.RichiestaAnnullo = true;  // cleared at the start: the user cancels during the run
    HookCedeUI = [] {
        if (FBrevinto != nullptr) FBrevinto->Job.RichiestaAnnullo = true;
    };
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmSi};
    // The pool's first yield must reach the hook: a yield just before (while the window was
    // made) would let it skip that one, and a fast renderer finish the first banks unstopped.
    AzzeraStatoCedeUI();
    CalibraCartellaSfz();
    EXPECT_TRUE(Ultimo().starts_with("Calibrazione terminata: ")) << Ultimo();
    const size_t misurati = platform::FileIni(PercorsoCalibrazioneSfz()).ReadSection("Livelli").size();
    EXPECT_LT(misurati, 5u) << "nothing is launched after the stop";
    EXPECT_FALSE(StopCalibrazioneSfz.load());
    EXPECT_FALSE(finestra_->Job.RichiestaAnnullo.load());
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmNo};
    const size_t prima = dialoghi_.Chiamate.size();
    CalibraCartellaSfz();
    EXPECT_EQ(dialoghi_.Chiamate.size(), prima + 1) << "No ends it after the question";
}

}  // namespace
