#include "ui/brevinto.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QSlider>
#include <QSignalBlocker>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "analysis/stato_proteggi_canto.h"
#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
#include "audio/motore_sfizz.h"
#include "platform/cede_ui.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace fs = std::filesystem;

namespace {

// The render controls of the window: the engine group, the drum kits and the bass octave.
class ControlliBrevinto : public ::testing::Test {
protected:
    void SetUp() override {
        finestra_ = std::make_unique<TFbrevinto>();
    }
    void TearDown() override {
        finestra_.reset();
        HookCedeUI = nullptr;
        AzzeraStatoProteggiCanto();
    }
    template <typename T>
    T* Trova(const char* nome) {
        T* w = finestra_->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void ScegliMotore(int32_t indice) {
        auto voci = Trova<QGroupBox>("RadioGroupMotore")->findChildren<QRadioButton*>();
        ASSERT_LT(indice, voci.size());
        voci[indice]->click();
        QCoreApplication::processEvents();  // the change runs after the click
    }
    std::string Cella(int r, int c) { return finestra_->P_sf2->sg_canaliConfig->item(r, c)->text().toStdString(); }

    CartellaTest dir_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(ControlliBrevinto, MotoreSfzOffertoQuandoIlRenderizzatoreRisponde) {
    const auto voci = Trova<QGroupBox>("RadioGroupMotore")->findChildren<QRadioButton*>();
    ASSERT_EQ(voci.size(), IsSfizzAvailable() ? 3 : 2);
    if (voci.size() == 3) {
        EXPECT_EQ(voci[2]->text().toStdString(), "HigherQuality sfz");
    }
}

TEST_F(ControlliBrevinto, KitSfzSoloConIlMotoreSfzENellaCellaDellaBatteria) {
    if (!IsSfizzAvailable()) GTEST_SKIP() << "sfizz_render not built";
    for (const char* n : {"Rock.sfz", "Jazz.sfz"}) std::ofstream(dir_.file(n)) << "<region> sample=a.wav\n";
    QComboBox* kit = Trova<QComboBox>("cb_drumkit");
    finestra_->P_sf2->sg_canaliConfig->item(11, 1)->setText(QString::fromStdString(dir_.file("Rock.sfz")));
    ScegliMotore(2);
    ASSERT_EQ(kit->count(), 11);
    EXPECT_EQ(kit->currentIndex(), 9);  // the cell's kit comes first, then its neighbours
    EXPECT_EQ(kit->itemText(10).toStdString(), "Jazz (sfz)");
    kit->setCurrentIndex(10);
    EXPECT_EQ(Cella(11, 1), dir_.file("Jazz.sfz"));
    EXPECT_EQ(finestra_->KitBatteriaScelto(), -1);
    kit->setCurrentIndex(5);
    EXPECT_EQ(Cella(11, 1), "");
    EXPECT_EQ(finestra_->KitBatteriaScelto(), 25);
    EXPECT_EQ(StatoProteggiCanto().KitBatteriaGlobale, 25);
    ScegliMotore(1);
    EXPECT_EQ(kit->count(), 9);
    EXPECT_EQ(kit->currentIndex(), 5);
}

// Each drum control copies into the analysis state only what it decides: the reverb box the
// dry switch, a kit set from the settings or a style that the list already shows the kit, a
// kit picked in the list (or set to another voice) both.
TEST_F(ControlliBrevinto, ScelteDellaBatteriaNelloStatoDellAnalisi) {
    QComboBox* kit = Trova<QComboBox>("cb_drumkit");
    QCheckBox* riverbero = Trova<QCheckBox>("cb_riverbatt");
    struct Caso {
        const char* Nome;
        int32_t VoceIniziale;
        bool RiverberoAcceso;
        std::function<void()> Azione;
        int32_t KitAtteso;
        bool SeccaAttesa;
    };
    const Caso casi[] = {
        {"riverbero acceso", 0, false, [&] { riverbero->click(); }, 8, false},
        {"kit impostato, gia' in lista", 5, true, [&] { finestra_->Suono->ImpostaKitBatteria(25); }, 25, true},
        {"kit impostato, altra voce", 0, true, [&] { finestra_->Suono->ImpostaKitBatteria(25); }, 25, false},
        {"kit scelto", 0, true, [&] { kit->setCurrentIndex(5); }, 25, false},
    };
    for (const Caso& c : casi) {
        {
            const QSignalBlocker bloccoKit(kit);
            const QSignalBlocker bloccoRiverbero(riverbero);
            kit->setCurrentIndex(c.VoceIniziale);
            riverbero->setChecked(c.RiverberoAcceso);
        }
        StatoProteggiCanto().KitBatteriaGlobale = 8;
        StatoProteggiCanto().BatteriaSenzaRiverbero = true;
        c.Azione();
        EXPECT_EQ(StatoProteggiCanto().KitBatteriaGlobale, c.KitAtteso) << c.Nome;
        EXPECT_EQ(StatoProteggiCanto().BatteriaSenzaRiverbero, c.SeccaAttesa) << c.Nome;
    }
}

TEST_F(ControlliBrevinto, OttavaDelBassoSegueLaTonalita) {
    // Channel 2, program 33, notes on keys 38 and 40: a key of -5 puts them below C2.
    std::vector<uint8_t> corpo{0x00, 0xC1, 33};
    for (uint8_t n : {38, 40, 38, 40}) {
        corpo.insert(corpo.end(), {0x00, 0x91, n, 100, 0x60, 0x81, n, 0});
    }
    corpo.insert(corpo.end(), {0x00, 0xFF, 0x2F, 0x00});
    const std::string midi = dir_.file("home/Music/basso.mid");
    ScriviFile(midi, FileMidi(0, 1, 480, {ChunkTraccia(corpo)}));
    Trova<platform::CampoFile>("f_midikar")->ImpostaFileName(midi);
    ASSERT_EQ(Cella(3, 5), "0");
    Trova<QSlider>("tb_tonalita")->setValue(-5);
    EXPECT_EQ(Cella(3, 5), "1");
    EXPECT_TRUE(dialoghi_.Chiamate.empty());  // raised from 0: logged only
    Trova<QSlider>("tb_tonalita")->setValue(0);
    EXPECT_EQ(Cella(3, 5), "0");
    finestra_->P_sf2->sg_canaliConfig->item(3, 5)->setText("-1");
    Trova<QSlider>("tb_tonalita")->setValue(-12);
    EXPECT_EQ(Cella(3, 5), "1");
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_NE(dialoghi_.Chiamate[0].Testo.find("- Ch2: Ton -1 -> 1\n"), std::string::npos);
}

}  // namespace
