// The two audio-rule proposal dialogs, driven by their object names, and the proposal the
// Brevinto window makes when a song is opened.
#include "ui/proposte_finestra.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "services/lingua.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/dialogo_modale.h"
#include "support/file_temp.h"
#include "support/stati_moduli.h"
#include "ui/brevinto.h"
#include "audio/stato_mixer.h"
#include "balance/stato_bilanciamento.h"
#include "midi/stato_midi.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;

// While it lives, any modal dialog that opens is a failure and is closed at once, so that a
// dialog shown by mistake cannot block the test.
class NessunDialogo {
public:
    NessunDialogo() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "unexpected dialog " << dialogo->objectName().toStdString();
                dialogo->reject();
            }
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
};

template <typename T>
T* Figlio(QDialog* dialogo, const char* nome) {
    T* w = dialogo->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

class DialoghiProposteFinestra : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage(langIT); }
    void TearDown() override { SetLanguage(langIT); }
    DialoghiProposteQt dialoghi_;
};

TEST_F(DialoghiProposteFinestra, TheMidiProposalShowsItsLinesAndAnswersByItsButtons) {
    const std::vector<std::string> righe = {"Base (sempre consigliate): R0", "", "C0: 1 canale di chitarra"};
    for (const char* pulsante : {"btnAccetta", "btnRifiuta"}) {
        QuandoAperto("FormRegoleBrano", [&righe, pulsante](QDialog* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), "Regole audio consigliate per questo brano");
            EXPECT_EQ(d->size(), QSize(640, 430));
            auto* memo = Figlio<QPlainTextEdit>(d, "memoRegole");
            ASSERT_NE(memo, nullptr);
            EXPECT_TRUE(memo->isReadOnly());
            EXPECT_EQ(memo->toPlainText().toStdString(), "Base (sempre consigliate): R0\n\nC0: 1 canale di chitarra");
            EXPECT_EQ(memo->geometry(), QRect(16, 58, 608, 300));
            EXPECT_EQ(Figlio<QPushButton>(d, "btnAccetta")->text().toStdString(), "Accetta");
            EXPECT_EQ(Figlio<QPushButton>(d, "btnRifiuta")->geometry(), QRect(412, 372, 100, 30));
            Figlio<QPushButton>(d, pulsante)->click();
        });
        EXPECT_EQ(dialoghi_.RegoleBrano(righe), std::string(pulsante) == "btnAccetta") << pulsante;
    }
}

TEST_F(DialoghiProposteFinestra, ThePreviewProposalGivesTheLettersLeftTicked) {
    const std::vector<TVoceRegolaPreascolto> voci = {{'F', "F0: fascia"}, {'G', "G0: frasi"}, {'I', "I0: tetto"}};
    struct Caso {
        std::vector<const char*> togli;
        const char* pulsante;
        std::string scelte;
    };
    const std::vector<Caso> casi = {
        {{}, "btnAccetta", "FGI"}, {{"cbRegolaF"}, "btnAccetta", "GI"}, {{}, "btnRifiuta", ""},
        {{"cbRegolaF", "cbRegolaG", "cbRegolaI"}, "btnAccetta", ""},
    };
    for (const Caso& c : casi) {
        QuandoAperto("FormRegolePreascolto", [&c](QDialog* d) {
            EXPECT_EQ(d->size(), QSize(640, 300));
            auto* g = Figlio<QCheckBox>(d, "cbRegolaG");
            ASSERT_NE(g, nullptr);
            EXPECT_TRUE(g->isChecked());
            EXPECT_EQ(g->text().toStdString(), "G0: frasi");
            EXPECT_EQ(g->geometry(), QRect(24, 110, 596, 24));
            for (const char* nome : c.togli) Figlio<QCheckBox>(d, nome)->setChecked(false);
            Figlio<QPushButton>(d, c.pulsante)->click();
        });
        EXPECT_EQ(dialoghi_.RegolePreascolto(voci), c.scelte) << c.pulsante;
    }
}

TEST_F(DialoghiProposteFinestra, CaptionsFollowTheInterfaceLanguage) {
    SetLanguage(langEN);
    QuandoAperto("FormRegoleBrano", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Suggested audio rules for this song");
        EXPECT_EQ(Figlio<QPushButton>(d, "btnAccetta")->text().toStdString(), "Accept");
        EXPECT_EQ(Figlio<QPushButton>(d, "btnRifiuta")->text().toStdString(), "Reject");
        d->reject();
    });
    EXPECT_FALSE(dialoghi_.RegoleBrano({}));
    QuandoAperto("FormRegolePreascolto", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Audio rules suggested by the preview");
        d->reject();
    });
    EXPECT_EQ(dialoghi_.RegolePreascolto({{'G', "G0"}}), "");
}

// The window in a home of its own, with the real proposal dialogs.
class FinestraProposte : public ::testing::Test {
protected:
    void SetUp() override {
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ReimpostaStatoServizi();
        SetLanguage(langIT);
        ImpostaDialoghiProposte(&proposte_);
        finestra_ = std::make_unique<TFbrevinto>();
        TArrayEventi piano{Programma(0, 0, 0)};
        TArrayEventi chitarra{Programma(0, 2, 25)};
        for (int i = 0; i < 12; ++i) {
            AggiungiNota(piano, i * 240, 200, 0, static_cast<uint8_t>(60 + i % 5), 90);
            AggiungiNota(chitarra, i * 240, 200, 2, static_cast<uint8_t>(48 + i % 3), 90);
        }
        midi_ = ScriviCanzone(dir_.file("home/Music/brano.mid"), {piano, chitarra});
    }
    void TearDown() override {
        finestra_.reset();
        ImpostaDialoghiProposte(nullptr);
        HookCedeUI = nullptr;
        ReimpostaStatiModuli();
    }
    void ApriBrano() {
        finestra_->f_midikar->ImpostaFileName(midi_);
        finestra_->FileNameEditChange(finestra_->f_midikar);
    }
    std::string Opzione(const char* sezione, const char* chiave) const {
        return platform::FileIni(PercorsoSidecar(midi_)).ReadString(sezione, chiave, "(manca)");
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    DialoghiProposteQt proposte_;
    std::unique_ptr<TFbrevinto> finestra_;
    std::string midi_;
};

TEST_F(FinestraProposte, OpeningASongGivesItsDefaultsAndProposesItsRules) {
    finestra_->show();
    QuandoAperto("FormRegoleBrano", [](QDialog* d) {
        EXPECT_NE(Figlio<QPlainTextEdit>(d, "memoRegole")->toPlainText().toStdString().find(
                      "C0: 1 canale di chitarra: offset stabile per frase"),
                  std::string::npos);
        Figlio<QPushButton>(d, "btnAccetta")->click();
    });
    ApriBrano();
    EXPECT_EQ(Opzione("OpzioniBrano", "UsaMastering"), "0");
    EXPECT_EQ(Opzione("OpzioniBrano", "RegoleVolume"), "RQWYSHTBPFGCAD");
    EXPECT_EQ(Opzione("Proposte", "Esito"), "accettate");
    // Opened again, the answered proposal stays closed.
    const NessunDialogo nessuno;
    finestra_->f_midikar->ImpostaFileName("");
    finestra_->FileNameEditChange(finestra_->f_midikar);
    ApriBrano();
    EXPECT_EQ(Opzione("OpzioniBrano", "RegoleVolume"), "RQWYSHTBPFGCAD");
}

TEST_F(FinestraProposte, AHiddenWindowWritesTheDefaultsButProposesNothing) {
    const NessunDialogo nessuno;
    ApriBrano();
    EXPECT_EQ(Opzione("OpzioniBrano", "RegoleVolume"), "-");
    EXPECT_EQ(Opzione("Proposte", "Esito"), "(manca)");
}

TEST_F(FinestraProposte, OpeningASongTakesItsOwnSoundFont) {
    const std::string banco = dir_.file("home/Music/brano.sf2");
    ScriviFile(banco, {'R', 'I', 'F', 'F'});
    SalvaSidecarSf2Globale(midi_, banco);
    finestra_->f_sf2->ImpostaFileName("/altro/globale.sf2");
    const NessunDialogo nessuno;
    ApriBrano();
    EXPECT_EQ(finestra_->f_sf2->FileName(), banco);
    EXPECT_EQ(finestra_->P_sf2->sg_canaliConfig->item(1, 1)->text().toStdString(), banco);
}

TEST_F(FinestraProposte, ThePreviewProposalFromTheWindowNeedsAPreviewFirst) {
    finestra_->show();
    QuandoAperto("FormRegoleBrano", [](QDialog* d) { Figlio<QPushButton>(d, "btnRifiuta")->click(); });
    ApriBrano();
    EXPECT_EQ(Opzione("Proposte", "Esito"), "rifiutate");
    EXPECT_FALSE(ProponiRegoleDaPreascoltoFinestra(*finestra_, true));
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo,
              "Fai prima un preascolto del brano: le regole vengono proposte dai livelli misurati.");
}

}  // namespace
