/*
 * Compares preview signatures computed from the window's live controls: a changed value must
 * change the signature, restoring it must bring the first one back, and the stacking order of the
 * widgets must have no effect. ControlliFirma reads the controls, and CalcolaFirmaPreascolto
 * combines them with the engine, the song path and the settings file. The last test follows the
 * chosen reverb item to the path of its impulse response.
 */
#include "ui/brevinto.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSlider>
#include <QTableWidget>
#include <filesystem>
#include <memory>

#include "analysis/stato_proteggi_canto.h"
#include "pipeline/cache_preascolto.h"
#include "platform/cede_ui.h"
#include "services/cartelle.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"

namespace fs = std::filesystem;

namespace {

// The window's controls as the preview signature reads them.
class FirmaBrevinto : public ::testing::Test {
protected:
    void SetUp() override {
        finestra_ = std::make_unique<TFbrevinto>();
    }
    void TearDown() override {
        finestra_.reset();
        HookCedeUI = nullptr;
        AzzeraStatoProteggiCanto();
        AzzeraStatoCachePreascolto();
    }
    // Engine and song path are constant, so two results can differ through the controls or the
    // settings file alone.
    TFirmaPreascolto Firma() const {
        TIngressiFirma x;
        x.Motore = 1;
        x.Midi = dir_.file("canzone.mid");
        x.PercorsoIni = finestra_->PercorsoIni;
        x.Controlli = finestra_->ControlliFirma();
        return CalcolaFirmaPreascolto(x);
    }

    CartellaTest dir_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(FirmaBrevinto, OgniControlloDellaFinestraEntraNellaFirma) {
    const TControlliFirma c = finestra_->ControlliFirma();
    EXPECT_EQ(c.tb_volume, 90);
    EXPECT_EQ(c.tb_drumintens, 90);
    EXPECT_EQ(c.tb_chmute, 4);
    EXPECT_EQ(c.RadioGroupMotore, 0);
    EXPECT_EQ(c.cb_riverberoIR->Indice, 0);
    EXPECT_TRUE(c.RispostaImpulso.empty());
    ASSERT_TRUE(c.sg_canaliConfig.has_value());
    EXPECT_EQ(c.sg_canaliConfig->Righe.size(), 18u);

    // The controls that save the window settings change the settings file's digest too.
    finestra_->Impostazioni->SalvaImpostazioni();
    // The baseline is taken after a save, so the later saves are compared with a settings file
    // that has already been written.
    const TFirmaPreascolto prima = Firma();
    // nome is also the expected list of changed details: a control whose change is saved gives
    // "ini" plus its own name, while a grid cell gives sg_canaliConfig alone. indietro must
    // restore the starting value, because every case compares with the same prima.
    const auto cambia = [&](const char* nome, const std::function<void()>& azione, const std::function<void()>& indietro) {
        SCOPED_TRACE(nome);
        azione();
        const TFirmaPreascolto dopo = Firma();
        EXPECT_NE(dopo.Firma, prima.Firma);
        EXPECT_EQ(ElencoCambiamentiPreascolto(prima.Dettagli, dopo.Dettagli), nome);
        indietro();
        // Away and back again: the first signature.
        EXPECT_EQ(Firma().Firma, prima.Firma);
    };
    cambia(
        "ini, tb_tonalita", [&] { finestra_->Suono->tb_tonalita->setValue(1); },
        [&] { finestra_->Suono->tb_tonalita->setValue(0); });
    cambia(
        "ini, tb_volume", [&] { finestra_->Suono->tb_volume->setValue(50); },
        [&] { finestra_->Suono->tb_volume->setValue(90); });
    cambia(
        "ini, cb_riverbatt", [&] { finestra_->Suono->cb_riverbatt->toggle(); },
        [&] { finestra_->Suono->cb_riverbatt->toggle(); });
    const QString volume = finestra_->P_sf2->sg_canaliConfig->item(4, 3)->text();
    cambia(
        "sg_canaliConfig", [&] { finestra_->P_sf2->sg_canaliConfig->item(4, 3)->setText("80"); },
        [&] { finestra_->P_sf2->sg_canaliConfig->item(4, 3)->setText(volume); });
    cambia(
        "ini, tb_drumintens", [&] { finestra_->Suono->tb_drumintens->setValue(120); },
        [&] { finestra_->Suono->tb_drumintens->setValue(90); });
}

// The controls are digested in one fixed order, whatever order the window keeps its
// children in.
TEST_F(FirmaBrevinto, OrdineDeiFigliIndifferente) {
    const TFirmaPreascolto prima = Firma();
    // raise() and lower() move a widget within its parent's child list and leave its value alone.
    finestra_->P_sf2->sg_canaliConfig->raise();
    finestra_->Suono->tb_volume->raise();
    finestra_->Suono->cb_drumkit->lower();
    finestra_->Suono->RadioGroupMotore->raise();
    const TFirmaPreascolto dopo = Firma();
    EXPECT_EQ(dopo.Firma, prima.Firma);
    EXPECT_EQ(dopo.Dettagli, prima.Dettagli);
}

TEST_F(FirmaBrevinto, RispostaImpulsoDellaVoceScelta) {
    // An impulse response of the test's own behind a new reverb item.
    const std::string ir = dir_.file("sala.wav");
    finestra_->Suono->cb_riverberoIR->addItem(QStringLiteral("Reverbero IR sala"));
    // ListaIR runs parallel to the combo's items, so it is grown to the new count and its last
    // entry belongs to the added item. The file itself is not created, since just its path is
    // compared.
    finestra_->Suono->ListaIR.resize(static_cast<size_t>(finestra_->Suono->cb_riverberoIR->count()));
    finestra_->Suono->ListaIR.back() = ir;
    finestra_->Suono->cb_riverberoIR->setCurrentIndex(finestra_->Suono->cb_riverberoIR->count() - 1);
    EXPECT_EQ(finestra_->ControlliFirma().RispostaImpulso, ir);
    // Item 1 has no path, so the previous one must not linger.
    finestra_->Suono->cb_riverberoIR->setCurrentIndex(1);
    EXPECT_TRUE(finestra_->ControlliFirma().RispostaImpulso.empty());
}

}  // namespace
