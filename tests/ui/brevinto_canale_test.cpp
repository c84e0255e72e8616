#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "platform/cede_ui.h"
#include "services/lingua.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

const std::string kFinto = TOBRISA_TEST_HELPERS_DIR "/tobrisa_finto_render";

// The window in a home of its own, a two-channel song in its MIDI field, the recording
// stand-in renderer and an ffplay that records what it plays; nothing else on PATH.
class CanaleBrevinto : public ::testing::Test {
protected:
    void SetUp() override {
        ambiente_.Imposta("PATH", (dir_.percorso() / "bin").string());
        ambiente_.Imposta("TOBRISA_FINTO_REGISTRO", dir_.file("registro.txt"));
        ReimpostaStatoServizi();
        SetLanguage(langIT);
        TArrayEventi traccia{Programma(0, 0, 0), Programma(0, 1, 0)};
        AggiungiNota(traccia, 0, 400, 0, 60, 100);
        AggiungiNota(traccia, 480, 400, 1, 67, 100);
        ScriviCanzone(midi_, {traccia});
        std::ofstream(sf2_) << "picco 0.5";
        PathFluidsynth = kFinto;
        PathFFplay = ScriviProgrammaFinto(dir_.percorso() / "bin", "ffplay",
                                          "echo \"$*\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"$0.argomenti\"\nexec /bin/sleep 30");
        finestra_ = std::make_unique<TFbrevinto>();
        finestra_->f_midikar->ImpostaFileName(midi_);
        finestra_->f_sf2->ImpostaFileName(sf2_);
    }
    void TearDown() override {
        finestra_.reset();
        HookCedeUI = nullptr;
        PathFluidsynth = fluidsynthPrima_;
        PathFFplay = ffplayPrima_;
        PreascoltoInPreparazione = false;
        ReimpostaStatiModuli();
    }
    template <typename T>
    T* Trova(const char* nome) {
        T* w = finestra_->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    std::string Wav(int canale) const {
        return CartellaFilesDelMidi(midi_) + "canzone_preview_ch" + std::to_string(canale) + ".wav";
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::string midi_ = dir_.file("canzone.mid");
    std::string sf2_ = dir_.file("banco.sf2");
    std::unique_ptr<TFbrevinto> finestra_;
    std::string fluidsynthPrima_ = PathFluidsynth;
    std::string ffplayPrima_ = PathFFplay;
};

// The button follows the grid's selected row: off on the "Globale" row, on for a channel
// row, whose channel it previews; Stop ends playback and deletes the channel's WAV.
TEST_F(CanaleBrevinto, PreascoltoDellaRigaSelezionata) {
    auto* bottone = Trova<QPushButton>("bt_preascoltacanale");
    auto* griglia = Trova<QTableWidget>("sg_canaliConfig");
    EXPECT_EQ(bottone->text().toStdString(), "Preascolta canale");
    EXPECT_FALSE(bottone->isEnabled());

    griglia->setCurrentCell(1, 0);
    EXPECT_FALSE(bottone->isEnabled());
    finestra_->bt_preascoltacanaleClick();
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo, "Seleziona una riga canale (non Globale) per il preascolto.");
    EXPECT_FALSE(fs::exists(dir_.file("registro.txt")));

    griglia->setCurrentCell(3, 2);
    ASSERT_TRUE(bottone->isEnabled());
    bottone->click();
    EXPECT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_TRUE(finestra_->Job.InRiproduzione);
    EXPECT_TRUE(fs::exists(Wav(2)));
    EXPECT_EQ(Trova<QLabel>("Label10")->text().toStdString(), "Riproduzione preascolto canale...");
    EXPECT_FALSE(Trova<QPushButton>("bt_creafileaudio")->isEnabled());
    for (int i = 0; i < 200 && !fs::exists(PathFFplay + ".argomenti"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream argomenti(PathFFplay + ".argomenti");
    std::string riga;
    std::getline(argomenti, riga);
    EXPECT_EQ(riga, "-nodisp -autoexit -loglevel quiet " + Wav(2));

    // The header row leaves the selected row as it was.
    griglia->setCurrentCell(0, 0);
    EXPECT_FALSE(bottone->isEnabled());
    EXPECT_EQ(finestra_->P_sf2->RigaSelezionata, 3);

    Trova<QPushButton>("bt_stoppreascolta")->click();
    EXPECT_FALSE(finestra_->Job.InRiproduzione);
    EXPECT_FALSE(fs::exists(Wav(2)));
    EXPECT_TRUE(Trova<QPushButton>("bt_creafileaudio")->isEnabled());
    EXPECT_FALSE(PreascoltoInPreparazione);
}

}  // namespace
