// The genre and option presets of the Brevinto window against the written global settings
// file, the impulse response picked by name, and the remembered option preset.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMenu>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_ini.h"
#include "platform/qt/controlli.h"
#include "services/stato_servizi.h"
#include "settings/impostazioni_effettive.h"
#include "settings/impostazioni_globali.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/dialogo_modale.h"
#include "support/file_temp.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;

namespace {

// Each test writes a known settings file, applies a preset through the window's menu, then reads
// the file back. The window lives in a temporary home, and the dialogs it shows are recorded in
// dialoghi_.
class PresetBrevinto : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoServizi();
        finestra_ = std::make_unique<TFbrevinto>();
    }
    void TearDown() override {
        // The window is destroyed before the shared service state is reset, so it never outlives
        // the state it was built on.
        finestra_.reset();
        ReimpostaStatoServizi();
    }
    // Read from disk at each call, so a passing check means the preset was saved and not merely
    // shown in the window.
    TImpostazioniGlobali Globali() const { return CaricaImpostazioniGlobali(finestra_->PercorsoIni, false); }
    int32_t AttivoOpzioni() const {
        // The default of -1 tells a key that was never written from 0, which is stored when no
        // preset is active.
        return platform::FileIni(finestra_->PercorsoIni).ReadInteger("Preset", "AttivoOpzioni", -1);
    }
    // The reverb combo over impulse responses of these names (WAV files made here).
    void RisposteImpulso(const std::vector<std::string>& nomi) {
        // ListaIR and the combo share their indexes. The first two items have no file, hence the
        // two empty entries, and the first WAV gets index 2.
        finestra_->Suono->ListaIR = {"", ""};
        finestra_->Suono->cb_riverberoIR->clear();
        finestra_->Suono->cb_riverberoIR->addItems({"Nessun Riverbero", "Reverbero Algoritmico"});
        for (const std::string& nome : nomi) {
            const std::string wav = dir_.file(nome + ".wav");
            // Four bytes will do, as these tests look only at which response is chosen and never
            // play it.
            ScriviContenuto(wav, "RIFF");
            finestra_->Suono->ListaIR.push_back(wav);
            finestra_->Suono->cb_riverberoIR->addItem(QString::fromStdString(nome));
        }
    }

    CartellaTest dir_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(PresetBrevinto, PresetDiGenereNelFileGlobale) {
    struct TCaso {
        int32_t genere;
        const char* correzioni;
        int32_t eco;
        const char* ir;
    };
    // The last column is the room named in the note, which is expected even though the test does
    // not check here that the combo holds it.
    const TCaso casi[] = {{1, "FAVMBCPRGYK", 0, "ruby room"},
                          {2, "FAVMBCPR", 1, "hall"},
                          {3, "FAVMBCPRGYK", 0, "studio"},
                          {4, "FAVMBCPRY", 1, "ruby room"},
                          {5, "FAVMBCPRGYK", 0, "studio"}};
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.genere);
        TImpostazioniGlobali prima = ImpostazioniDiDefault();
        // Switched on beforehand so that each outcome shows: the genre must turn chorus and bass
        // boost off, and leave the valve and the multiple basses as they were. The engine likewise
        // starts at 0 and must become 1.
        prima.UsaChorus = prima.UsaBassBoost = prima.UsaValvola = prima.UsaBassiMulti = true;
        prima.Motore = 0;
        SalvaImpostazioniGlobali(finestra_->PercorsoIni, prima);
        finestra_->Menu->ApplicaImpostazioniGenere(c.genere, false);
        const TImpostazioniGlobali s = Globali();
        EXPECT_EQ(s.CorrezioniFamiglia, c.correzioni);
        EXPECT_EQ(s.EcoFiati, c.eco);
        EXPECT_EQ(s.Motore, 1);
        EXPECT_TRUE(s.UsaUmanizzazione && s.UsaRiverbero && s.UsaMastering);
        EXPECT_FALSE(s.UsaChorus || s.UsaStereoWiden || s.UsaBassBoost || s.UsaTrebleBoost);
        EXPECT_TRUE(s.UsaValvola && s.UsaBassiMulti) << "only the ballad turns them off";
        // The choice shown in the window has to follow the file, or the two would disagree after a
        // preset.
        EXPECT_EQ(finestra_->Suono->IndiceMotore(), 1);
        EXPECT_EQ(finestra_->Menu->NotaPreset, std::string("Impostazioni del genere applicate (riverbero IR \"") +
                                                   c.ir + "\", correzioni per famiglia, motore).");
    }
    // Genre 2 already ran in the loop with false and kept both options. The same genre with true
    // clears them, so the second argument decides and not the genre number. The file still has
    // both on from the last round.
    finestra_->Menu->ApplicaImpostazioniGenere(2, true);
    EXPECT_FALSE(Globali().UsaValvola || Globali().UsaBassiMulti);
    // Genre 9 is not one of the five presets; the note left by the call above must be emptied, not
    // kept.
    finestra_->Menu->ApplicaImpostazioniGenere(9, false);
    EXPECT_TRUE(finestra_->Menu->NotaPreset.empty());
}

TEST_F(PresetBrevinto, RispostaImpulsoPerNomeEsattoPoiContenuto) {
    const struct {
        std::vector<std::string> nomi;
        // Genre 2 looks for "hall". With "hall-2" at item 2 and "hall" at item 3, the exact name
        // wins although the partial match comes first. "concert hall" is taken because it contains
        // the name, and "stanza" matches neither way.
        int32_t atteso;  // the combo item chosen; -1 leaves it alone
    } casi[] = {{{"hall-2", "hall"}, 3}, {{"hall", "hall-2"}, 2}, {{"concert hall"}, 2}, {{"stanza"}, -1}};
    for (const auto& c : casi) {
        RisposteImpulso(c.nomi);
        // Combo and file both start at 1, a value no WAV can have, so an untouched choice is
        // distinguishable from a picked one.
        finestra_->Suono->cb_riverberoIR->setCurrentIndex(1);
        TImpostazioniGlobali prima = ImpostazioniDiDefault();
        prima.RiverberoIR = 1;
        SalvaImpostazioniGlobali(finestra_->PercorsoIni, prima);
        finestra_->Menu->ApplicaImpostazioniGenere(2, false);
        const int32_t atteso = c.atteso < 0 ? 1 : c.atteso;
        EXPECT_EQ(finestra_->Suono->cb_riverberoIR->currentIndex(), atteso) << c.nomi.front();
        EXPECT_EQ(Globali().RiverberoIR, atteso) << c.nomi.front();
    }
}

// The combo as the window fills it from the rooms the build ships: every genre finds its own.
TEST_F(PresetBrevinto, OgniGenereTrovaLaSuaStanzaDistribuita) {
    const struct {
        int32_t genere;
        const char* stanza;
    } casi[] = {{1, "ruby room"}, {2, "hall"}, {3, "studio"}, {4, "ruby room"}, {5, "studio"}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.genere);
        finestra_->Suono->cb_riverberoIR->setCurrentIndex(1);
        TImpostazioniGlobali prima = ImpostazioniDiDefault();
        prima.RiverberoIR = 1;
        SalvaImpostazioniGlobali(finestra_->PercorsoIni, prima);
        finestra_->Menu->ApplicaImpostazioniGenere(c.genere, false);
        const int32_t indice = finestra_->Suono->cb_riverberoIR->currentIndex();
        // Fatal on purpose: a lower index has no impulse response file behind it, and a negative
        // one would become huge in the cast below.
        ASSERT_GE(indice, 2);
        EXPECT_EQ(fs::path(finestra_->Suono->ListaIR[static_cast<size_t>(indice)]).filename().string(),
                  std::string(c.stanza) + ".wav");
        // The item shows a prefix and capitals, so "ruby room" reads "REVERBERO IR RUBY ROOM"; the
        // bare room name is not equal to the item text here.
        EXPECT_EQ(finestra_->Suono->cb_riverberoIR->currentText(), QString("REVERBERO IR %1").arg(c.stanza).toUpper());
        EXPECT_EQ(Globali().RiverberoIR, indice);
    }
}

TEST_F(PresetBrevinto, PresetOpzioniRicordatoFinoAlleRegoleAudio) {
    struct TCaso {
        int32_t preset;
        // acceso stands for five settings that go on or off together: humanising, reverb, wind
        // breath, volume balance and valve.
        bool acceso, allargamento;
        const char* correzioni;
        int32_t eco;
        const char* regole;
    };
    const TCaso casi[] = {{1, false, false, "-", 0, "-"},
                          {2, true, true, "FAVMBCPRX", 1, "BGIRQ"},
                          {3, true, false, "FAVMBCPRGXYK", 0, "BGIRQ"}};
    // The menu actions are in preset order, so preset n is at index n - 1.
    const auto voci = finestra_->Menu->MenuPresetOpzioni->actions();
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.preset);
        TImpostazioniGlobali prima = ImpostazioniDiDefault();
        // On before each preset: the first must turn it off, while the other two must end with it
        // on. Chorus is on too, and all three must turn it off.
        prima.LivellaStrumenti = true;
        prima.UsaChorus = true;
        SalvaImpostazioniGlobali(finestra_->PercorsoIni, prima);
        voci[c.preset - 1]->trigger();
        const TImpostazioniGlobali s = Globali();
        EXPECT_EQ(s.UsaUmanizzazione, c.acceso);
        EXPECT_EQ(s.UsaRiverbero, c.acceso);
        EXPECT_EQ(s.RespiroFiati, c.acceso);
        EXPECT_EQ(s.BilanciaVolumi, c.acceso);
        EXPECT_EQ(s.UsaValvola, c.acceso);
        EXPECT_EQ(s.UsaStereoWiden, c.allargamento);
        EXPECT_FALSE(s.UsaChorus);
        EXPECT_EQ(s.LivellaStrumenti, c.preset != 1);
        EXPECT_EQ(s.CorrezioniFamiglia, c.correzioni);
        EXPECT_EQ(s.EcoFiati, c.eco);
        EXPECT_EQ(s.RegoleVolume, c.regole);
        // The active preset is kept twice, in the settings file and in the menu object, and both
        // must agree with the single checked entry.
        EXPECT_EQ(AttivoOpzioni(), c.preset);
        EXPECT_EQ(finestra_->Menu->PresetOpzioniAttivo, c.preset);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(voci[i]->isChecked(), i == c.preset - 1);
        EXPECT_EQ(dialoghi_.Chiamate.back().Testo, "Preset Opzioni \"" + voci[c.preset - 1]->text().toStdString() +
                                                       "\" attivo.\nVale per i brani che carichi da ora in poi.");
    }
    // The audio rules confirmed: the settings no longer are the preset's.
    QuandoAperto("DlgCorrezioniFamiglia", [](QDialog* d) {
        // The OK button is a platform::Pannello, so the press is made by calling its OnClick
        // handler with the panel as sender.
        auto* ok = d->findChild<platform::Pannello*>("btOk");
        platform::Eventi(ok).OnClick(ok);
    });
    // The dialog is modal, so the answer had to be registered before this call. Preset 3 is still
    // active from the last round, and confirming must bring it down to 0 and clear its check mark.
    finestra_->BT_CorrFamiglieMainClick();
    EXPECT_EQ(AttivoOpzioni(), 0);
    EXPECT_EQ(finestra_->Menu->PresetOpzioniAttivo, 0);
    for (QAction* voce : voci) EXPECT_FALSE(voce->isChecked());
}

// A loaded song keeps its own options: the genre note says so, the song's file is untouched.
TEST_F(PresetBrevinto, BranoConOpzioniProprie) {
    namespace cp = canzone_prova;
    TArrayEventi traccia{cp::Programma(0, 0, 0)};
    cp::AggiungiNota(traccia, 0, 400, 0, 60, 90);
    const std::string midi = cp::ScriviCanzone(dir_.file("home/Music/brano.mid"), {traccia});
    finestra_->f_midikar->ImpostaFileName(midi);
    // The edit handler is called directly after the name is set, so that the window takes the song
    // as loaded.
    finestra_->FileNameEditChange(finestra_->f_midikar);
    TImpostazioniGlobali proprie = ImpostazioniDiDefault();
    // Shorter than the list genre 4 writes, so the final checks can tell the song's value from the
    // global one.
    proprie.CorrezioniFamiglia = "FA";
    SalvaSidecarOpzioni(midi, proprie);
    // Without stored options of its own the song would not call for the second line of the note,
    // so the test stops here if they were not saved.
    ASSERT_TRUE(SidecarHaOverrideOpzioni(midi));
    finestra_->Menu->ApplicaImpostazioniGenere(4, false);
    EXPECT_EQ(finestra_->Menu->NotaPreset,
              "Impostazioni del genere applicate (riverbero IR \"ruby room\", correzioni per famiglia, motore).\n"
              "Il brano caricato ha opzioni proprie salvate: quelle non cambiano.");
    // The effective settings put the song's own options over the global ones: "FA" survives here
    // while the global file has moved to the genre's list.
    EXPECT_EQ(CaricaImpostazioniEffettive(finestra_->PercorsoIni, midi, false).CorrezioniFamiglia, "FA");
    EXPECT_EQ(Globali().CorrezioniFamiglia, "FAVMBCPRY");
}

}  // namespace
