// The "Regole audio" dialog driven offscreen through its boxes and panel buttons.
#include "ui/regole_audio_dialogo.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>

#include <string>

#include "platform/qt/controlli.h"
#include "services/lingua.h"
#include "support/dialogo_modale.h"

namespace {

struct TValori {
    std::string Famiglie = "FAVMBCPRGYK";
    int32_t EcoFiati = 1;
    int32_t EcoSfasato = 2;
    bool Raddoppi = true;
    bool Pianoforti = false;
    bool Bilancia = true;
    bool Livella = false;
    bool Umanizzazione = true;
    std::string Regole = "*";

    bool Apri(const std::string& ambito) {
        return DialogoCorrezioniFamiglia(Famiglie, EcoFiati, EcoSfasato, Raddoppi, Pianoforti, Bilancia, Livella,
                                         Umanizzazione, Regole, ambito);
    }
};

template <typename T = QCheckBox>
T* Trova(QDialog* d, const QString& nome) {
    T* w = d->findChild<T*>(nome);
    EXPECT_NE(w, nullptr) << nome.toStdString();
    return w;
}

QCheckBox* Regola(QDialog* d, char lettera) { return Trova(d, QStringLiteral("cbRegola") + QLatin1Char(lettera)); }
QCheckBox* Famiglia(QDialog* d, char lettera) { return Trova(d, QStringLiteral("cbFamiglia") + QLatin1Char(lettera)); }

std::string Abilitate(QDialog* d) {
    std::string s;
    for (char l : kLettereRegole)
        if (Regola(d, l)->isEnabled()) s += l;
    return s;
}

std::string Spuntate(QDialog* d) {
    std::string s;
    for (char l : kLettereRegole)
        if (Regola(d, l)->isChecked()) s += l;
    return s;
}

void Premi(QDialog* d, const char* nome) {
    auto* pannello = Trova<platform::Pannello>(d, QString::fromLatin1(nome));
    platform::Eventi(pannello).OnClick(pannello);
}

class DialogoRegoleAudio : public ::testing::Test {
protected:
    void TearDown() override { SetLanguage(langIT); }
};

// Captions, badge and the opening state; the masters, R and the humanisation box at work;
// a box set in code runs no handler; OK hands back what the boxes show.
TEST_F(DialogoRegoleAudio, CaselleCollegateEOk) {
    SetLanguage(langIT);
    TValori v;
    QuandoAperto("DlgCorrezioniFamiglia", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Regole audio");
        EXPECT_EQ(Trova<QLabel>(d, "lblAmbito")->text().toStdString(), "TUTTI I BRANI");
        EXPECT_EQ(Famiglia(d, 'B')->text().toStdString(), "Basso (B1)");
        EXPECT_EQ(Regola(d, 'W')->text().toStdString(), "Recupero cali audio (W0)");
        EXPECT_EQ(Regola(d, 'W')->toolTip().toStdString(),
                  "Rileva nel rendering i cali improvvisi di livello di una parte e li recupera.");
        EXPECT_TRUE(Trova<QRadioButton>(d, "rbEco2")->isChecked());
        EXPECT_EQ(Spuntate(d), "BDSHFAPMTEGICRWY");
        EXPECT_EQ(Abilitate(d), "BDSHFAPMTEGICRWYQ");

        Trova(d, "cbBilanciaVolumi")->click();  // off, with the level master off too: only Q
        EXPECT_EQ(Abilitate(d), "Q");
        Trova(d, "cbBilanciaVolumi")->click();  // on again: the remembered rules come back
        EXPECT_EQ(Spuntate(d), "BDSHFAPMTEGICRWY");

        Regola(d, 'R')->click();
        EXPECT_EQ(Abilitate(d), "RQ");
        Regola(d, 'R')->click();
        EXPECT_EQ(Spuntate(d), "BDSHFAPMTEGICRWY");

        Regola(d, 'R')->setChecked(false);  // in code: the other rules stay usable
        EXPECT_EQ(Abilitate(d), "BDSHFAPMTEGICRWYQ");
        Regola(d, 'R')->setChecked(true);
        Regola(d, 'D')->click();
        Regola(d, 'Q')->click();

        Trova(d, "cbUmanizzazione")->click();
        for (char l : kLettereFamiglie)
            EXPECT_EQ(Famiglia(d, l)->isChecked(), l == 'Y' || l == 'K') << l;
        Famiglia(d, 'C')->click();
        EXPECT_TRUE(Trova(d, "cbUmanizzazione")->isChecked());
        Trova<QRadioButton>(d, "rbEco1")->click();
        Premi(d, "btOk");
    });
    ASSERT_TRUE(v.Apri(""));
    EXPECT_EQ(v.Famiglie, "CYK");
    EXPECT_EQ(v.EcoFiati, 1);
    EXPECT_EQ(v.EcoSfasato, 1);
    EXPECT_TRUE(v.Raddoppi);
    EXPECT_FALSE(v.Pianoforti);
    EXPECT_TRUE(v.Bilancia);
    EXPECT_FALSE(v.Livella);
    EXPECT_TRUE(v.Umanizzazione);
    EXPECT_EQ(v.Regole, "BSHFAPMTEGICRWYQ");
}

// Cancel and the window border change nothing; "Nessuno" then OK clears everything but the
// echo choice; in English with a scope text.
TEST_F(DialogoRegoleAudio, AnnullaNessunoEInglese) {
    SetLanguage(langIT);
    TValori v;
    const TValori prima = v;
    QuandoAperto("DlgCorrezioniFamiglia", [](QDialog* d) {
        Trova(d, "cbBilanciaVolumi")->click();
        Premi(d, "btAnnulla");
    });
    EXPECT_FALSE(v.Apri(""));
    QuandoAperto("DlgCorrezioniFamiglia", [](QDialog* d) {
        Premi(d, "btTutti");
        d->reject();
    });
    EXPECT_FALSE(v.Apri(""));
    EXPECT_EQ(v.Regole, prima.Regole);
    EXPECT_EQ(v.Famiglie, prima.Famiglie);
    EXPECT_EQ(v.Bilancia, prima.Bilancia);

    SetLanguage(langEN);
    QuandoAperto("DlgCorrezioniFamiglia", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Audio rules (this song only)");
        EXPECT_EQ(Trova<QLabel>(d, "lblAmbito")->text().toStdString(), "THIS SONG ONLY");
        EXPECT_EQ(Famiglia(d, 'B')->text().toStdString(), "Bass (B1)");
        EXPECT_EQ(Trova<platform::Pannello>(d, "btAnnulla")->Caption().toStdString(), "Cancel");
        Premi(d, "btTutti");
        EXPECT_EQ(Spuntate(d), "BDSHFAPMTEGICRWYQ");
        Premi(d, "btNessuno");
        EXPECT_EQ(Abilitate(d), "Q");
        EXPECT_TRUE(Trova<QRadioButton>(d, "rbEco2")->isChecked());
        Premi(d, "btOk");
    });
    ASSERT_TRUE(v.Apri("this song only"));
    EXPECT_EQ(v.Famiglie, "-");
    EXPECT_EQ(v.Regole, "-");
    EXPECT_EQ(v.EcoFiati, 2);
    EXPECT_EQ(v.EcoSfasato, 2);
    EXPECT_FALSE(v.Raddoppi || v.Pianoforti || v.Bilancia || v.Livella || v.Umanizzazione);
}

}  // namespace
