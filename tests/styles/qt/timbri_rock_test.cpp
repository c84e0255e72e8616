#include "styles/qt/timbri_rock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>

#include "analysis/stato_proteggi_canto.h"
#include "platform/file_ini.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "styles/qt/batteria_arrangiamento.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

const std::string kBanco = "/usr/share/sounds/sf2/TimGM6mb.sf2";

TArrayEventi Parte(uint8_t canale, int32_t programma) {
    TArrayEventi t;
    if (programma >= 0) t.push_back(Programma(0, canale, static_cast<uint8_t>(programma)));
    AggiungiNota(t, 0, 400, canale, canale == 9 ? 38 : 60, 90);
    return t;
}

// Runs the dialog; `agisci` sees it once shown and closes it.
struct TEsitoDialogo {
    bool confermato = false;
    TProgrammiRock programmi{};
    bool asciutta = false, equilibra = false;
};

TEsitoDialogo Dialogo(const std::string& midi, const std::string& banco, const std::function<void(QDialog&)>& agisci) {
    TEsitoDialogo e;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        agisci(*d);
    });
    e.confermato = ScegliTimbriRock(midi, banco, e.programmi, e.asciutta, e.equilibra);
    return e;
}

QString Scelta(QDialog& d, int canale) {
    auto* c = d.findChild<QComboBox*>(QStringLiteral("cb_timbro%1").arg(canale));
    return c ? c->currentText() : QStringLiteral("(nessuna)");
}

void Premi(QDialog& d, const char* nome) {
    d.findChild<QPushButton*>(QString::fromLatin1(nome))->click();
}

class TimbriRock : public ::testing::Test {
protected:
    void TearDown() override { ReimpostaStatoServizi(); }
    CartellaTest dir_;
    DialoghiFinti dialoghi_;
};

TEST_F(TimbriRock, ProposteEConferma) {
    if (!fs::exists(kBanco)) GTEST_SKIP() << "SoundFont missing";
    const std::string midi = ScriviCanzone(
        dir_.file("r.mid"), {Parte(0, 0), Parte(1, 2), Parte(2, 26), Parte(3, 32), Parte(4, 65), Parte(9, -1)});
    std::map<int, QString> scelte;
    bool caselle = false;
    const TEsitoDialogo e = Dialogo(midi, kBanco, [&](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("ScegliTimbriRock"));
        EXPECT_EQ(d.size(), QSize(700, 600));
        for (int c : {1, 2, 3, 4, 5}) scelte[c] = Scelta(d, c);
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("cb_timbro5"))->count(), 1);
        EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("cb_timbro10")), nullptr);
        auto* asciutta = d.findChild<QCheckBox*>(QStringLiteral("cb_batteriaAsciutta"));
        caselle = asciutta->isChecked() && asciutta->isEnabled();
        Premi(d, "bt_conferma");
    });
    EXPECT_EQ(scelte[1], QStringLiteral("Piano brillante"));
    EXPECT_EQ(scelte[2], QStringLiteral("Conserva originale"));
    EXPECT_EQ(scelte[3], QStringLiteral("Chitarra elettrica clean"));
    EXPECT_EQ(scelte[4], QStringLiteral("Basso elettrico a plettro"));
    EXPECT_EQ(scelte[5], QStringLiteral("Conserva originale"));
    EXPECT_TRUE(caselle);
    ASSERT_TRUE(e.confermato) << ::testing::PrintToString(dialoghi_.Chiamate.size());
    const TProgrammiRock attesi = {1, -1, 27, 34, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(e.programmi, attesi);
    EXPECT_TRUE(e.asciutta);
    EXPECT_TRUE(e.equilibra);
}

TEST_F(TimbriRock, SenzaBatteriaCaselleSpenteEAnnulla) {
    const std::string midi = ScriviCanzone(dir_.file("r.mid"), {Parte(0, 0)});
    bool spente = false;
    const TEsitoDialogo e = Dialogo(midi, kBanco, [&](QDialog& d) {
        for (const char* n : {"cb_batteriaAsciutta", "cb_equilibraCorpo"}) {
            auto* b = d.findChild<QCheckBox*>(QString::fromLatin1(n));
            spente = !b->isChecked() && !b->isEnabled();
        }
        Premi(d, "bt_annulla");
    });
    EXPECT_TRUE(spente);
    EXPECT_FALSE(e.confermato);
    for (int32_t p : e.programmi) EXPECT_EQ(p, -1);
}

TEST_F(TimbriRock, SoundFontSenzaIlTimbroScelto) {
    const std::string midi = ScriviCanzone(dir_.file("r.mid"), {Parte(9, -1)});
    const TEsitoDialogo e = Dialogo(midi, dir_.file("kit.sfz"), [](QDialog& d) { Premi(d, "bt_conferma"); });
    EXPECT_FALSE(e.confermato);
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo,
              "Il SoundFont globale SF2 deve contenere ogni timbro scelto. Controlla il canale 10");
}

TEST_F(TimbriRock, MidiIlleggibile) {
    TProgrammiRock p;
    bool a = true, b = true;
    EXPECT_FALSE(ScegliTimbriRock(dir_.file("manca.mid"), kBanco, p, a, b));
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo, "MIDI non leggibile.");
    EXPECT_FALSE(a);
}

// The dry drums of a loaded rock-blues version, switched once per song.
TEST(BatteriaArrangiamento, UnaVoltaPerBranoEPoiRestituita) {
    CartellaTest dir;
    CartelleUtenteProva casa{dir.percorso()};
    ReimpostaStatoServizi();
    {
        TFbrevinto f;
        const std::string versione = ScriviCanzone(dir.file("v_rock_blues.mid"), {Parte(9, -1)});
        const std::string semplice = ScriviCanzone(dir.file("semplice.mid"), {Parte(9, -1)});
        CreaCartellaFilesDelMidi(versione);
        platform::FileIni ini(PercorsoSidecar(versione));
        ini.WriteBool("Arrangiamento", "BatteriaAsciutta", true);
        ASSERT_TRUE(ini.UpdateFile());
        f.Suono->ImpostaKitBatteria(25);
        f.Suono->cb_riverbatt->setChecked(true);
        TMemoriaBatteriaArrangiamento m;
        f.f_midikar->ImpostaFileName(versione);
        CaricaBatteriaArrangiamento(f, m);
        EXPECT_EQ(f.KitBatteriaScelto(), 0);
        EXPECT_FALSE(f.Suono->cb_riverbatt->isChecked());
        EXPECT_TRUE(StatoProteggiCanto().BatteriaSenzaRiverbero);
        f.Suono->ImpostaKitBatteria(25);  // the same song again: left as the user set it
        CaricaBatteriaArrangiamento(f, m);
        EXPECT_EQ(f.KitBatteriaScelto(), 25);
        f.f_midikar->ImpostaFileName(semplice);
        CaricaBatteriaArrangiamento(f, m);
        EXPECT_EQ(f.KitBatteriaScelto(), 25);
        EXPECT_TRUE(f.Suono->cb_riverbatt->isChecked());
        EXPECT_FALSE(StatoProteggiCanto().BatteriaSenzaRiverbero);
    }
    AzzeraStatoProteggiCanto();
    ReimpostaStatoServizi();
}

}  // namespace
