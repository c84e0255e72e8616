// The bank tuning tool through the real Brevinto window, offscreen, with scripted dialogs:
// an SFZ run over a folder of two square-wave banks from TimGM6mb's export (one 20 cents
// sharp) through the project's sfizz_render, a Stop in the middle and an empty folder, with
// the exact report and summary texts. (ffmpeg and the renderers are always found in the
// system folders, so a missing renderer is left to the bank table's own tests.)
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
#include "services/stato_servizi.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/tabella_intonazione_banchi.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "ui/brevinto.h"
#include "ui/intonazione_banchi_ui.h"

namespace fs = std::filesystem;

namespace {

class IntonazioneBanchiFinestra : public ::testing::Test {
protected:
    void SetUp() override {
        if (CartellaSfzTim().empty()) GTEST_SKIP() << "no exported banks";
        fs::create_directories(dir_.file("home/Music"));
        fs::create_directories(dir_.file("banchi/sub"));
        fs::create_directories(dir_.file("vuota"));
        ambiente_.Imposta("HOME", dir_.file("home"));
        ambiente_.Imposta("XDG_CONFIG_HOME", dir_.file("config"));
        ReimpostaStatoServizi();
        AzzeraTabellaIntonazioneBanchi();
        finestra_ = std::make_unique<TFbrevinto>();
        FBrevinto = finestra_.get();
        PathFFmpeg = "/usr/bin/ffmpeg";
        fs::copy_file(CartellaSfzTim() + "/samples/Square Wave C1.wav", dir_.file("banchi/square.wav"));
        for (const auto& [nome, tune] : {std::pair<std::string, int>{"stonato", 20}, {"sub/intonato", 0}})
            std::ofstream(dir_.file("banchi/" + nome + ".sfz"))
                << "<region>\nsample=" << (nome.starts_with("sub") ? "../" : "")
                << "square.wav\nlokey=0 hikey=127\npitch_keycenter=48\nloop_mode=loop_continuous\nloop_start=3\n"
                   "loop_end=339\ntune="
                << tune << "\n";
    }
    void TearDown() override {
        finestra_.reset();
        HookCedeUI = nullptr;
        PathFFmpeg.clear();
        AzzeraTabellaIntonazioneBanchi();
        ReimpostaStatoServizi();
    }
    std::string Ultimo() const { return dialoghi_.Chiamate.empty() ? "" : dialoghi_.Chiamate.back().Testo; }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(IntonazioneBanchiFinestra, SfzRunReportsTheDetunedBank) {
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmNo};
    dialoghi_.Percorsi = {dir_.file("banchi")};
    ControllaIntonazioneBanchi();
    const std::string rapporto = CartellaDatiZor() + "intonazione_banchi_rapporto_sfz.txt";
    EXPECT_EQ(Ultimo(),
              "Completato: 2 nuove misure.\nFuori tolleranza di intonazione (scarto medio oltre 8 cent o dispersione "
              "oltre 8 cent): 1 su 2 misure banco/famiglia.\n\n" + rapporto);
    const std::string testo = ContenutoFile(rapporto);
    EXPECT_TRUE(testo.starts_with("# Intonazione banchi (SFZ), ")) << testo;
    EXPECT_NE(testo.find("\n# banco\tfamiglia\tscarto medio cent\tdispersione cent\tesito\n" + dir_.file("banchi/stonato.sfz") +
                         "\t-1\t"),
              std::string::npos)
        << testo;
    EXPECT_NE(testo.find("\tFUORI SOGLIA\n"), std::string::npos);
    EXPECT_EQ(testo.find("intonato.sfz"), std::string::npos);
    EXPECT_EQ(platform::FileIni(finestra_->PercorsoIni).ReadString("Opzioni", "UltimaDirRicercaSFZ", ""),
              dir_.file("banchi"));
    const std::string log = ContenutoFile(CartellaDatiZor() + "log/intonazione_banchi_log.txt");
    EXPECT_NE(log.find("  === intonazione banchi SFZ cartella " + dir_.file("banchi") + " (2 file), motore "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("intonazione: banchi SFZ: 2 banchi da misurare su 2 trovati, 2 lavori su "), std::string::npos);
    EXPECT_TRUE(finestra_->isEnabled());
    EXPECT_EQ(IntBanchiInCorso, nullptr);
    EXPECT_EQ(TuneLog, nullptr);
    // Again: the folder is remembered, nothing new is measured, the report is the same.
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmNo};
    ControllaIntonazioneBanchi();
    EXPECT_TRUE(Ultimo().starts_with("Completato: 0 nuove misure.")) << Ultimo();
    EXPECT_NE(Ultimo().find(": 1 su 2 misure"), std::string::npos);
}

TEST_F(IntonazioneBanchiFinestra, StopEmptyFolderAndCancel) {
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmNo};
    dialoghi_.Percorsi = {dir_.file("banchi")};
    std::string stato;
    bool pulsanteAttivo = true;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(IntBanchiInCorso, nullptr);
        EXPECT_EQ(IntBanchiInCorso->Form->objectName(), "Form");
        IntBanchiInCorso->ClickStop();
        pulsanteAttivo = IntBanchiInCorso->Pulsante->isEnabled();
        stato = IntBanchiInCorso->Stato->text().toStdString();
    });
    ControllaIntonazioneBanchi();
    EXPECT_FALSE(pulsanteAttivo);
    EXPECT_EQ(stato, "Interruzione (i banchi gia' misurati restano salvati)...");
    EXPECT_TRUE(Ultimo().starts_with("Interrotto: 0 nuove misure.")) << Ultimo();
    platform::FileIni ini(finestra_->PercorsoIni);
    ini.WriteString("Opzioni", "UltimaDirRicercaSFZ", dir_.file("vuota"));
    ini.UpdateFile();
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmNo};
    ControllaIntonazioneBanchi();
    EXPECT_EQ(Ultimo(), "Nessun banco trovato nella cartella.");
    const size_t prima = dialoghi_.Chiamate.size();
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmAnnulla};
    ControllaIntonazioneBanchi();
    EXPECT_EQ(dialoghi_.Chiamate.size(), prima + 1) << "only the question";
    EXPECT_NE(dialoghi_.Chiamate.back().Testo.find("Scegli il tipo da controllare"), std::string::npos);
}

}  // namespace
