// The style dialog and the style commands through the window: the styled version of a real
// song, back to the original, the refusals, the rock-blues timbres, a version replaced only on
// Yes, and a settings file whose origin lies elsewhere.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>

#include <filesystem>
#include <string>

#include "platform/file_ini.h"
#include "platform/processo.h"
#include "platform/qt/controlli.h"
#include "services/sidecar.h"
#include "soundfonts/sf2_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/midi_builder.h"
#include "services/stato_servizi.h"
#include "settings/impostazioni_globali.h"
#include "styles/catalogo_stili.h"
#include "styles/qt/dialogo_stile.h"
#include "styles/stato_stili.h"
#include "support/dialoghi_finti.h"
#include "support/dialogo_modale.h"
#include "support/file_temp.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;

namespace {

// Drives the style dialog and the style commands by queuing an answer with QuandoAperto before the
// call that opens the dialog, since that call returns once the dialog has closed. The first test
// calls DialogoSceltaStile on its own; the others share a fixture that makes a MIDI file with
// abc2midi inside a temporary home and opens the window on it. Results are read from the window's
// MIDI field, the files in the song folder, their settings files and the last message shown. A
// successful style command loads the version it made, so a test that wants the source again must
// call Carica first.
const std::string kTimGM = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The panel is no QPushButton, so its click handler is called directly. A missing panel fails the
// test but leaves this function alone: the caller carries on.
void Premi(QDialog* d, const char* nome) {
    auto* pannello = d->findChild<platform::Pannello*>(nome);
    ASSERT_NE(pannello, nullptr) << nome;
    platform::Eventi(pannello).OnClick(pannello);
}

// Opens the settings file anew at each call, so the checks see what is on disk at that moment.
std::string Leggi(const std::string& file, const char* sezione, const char* chiave) {
    return platform::FileIni(file).ReadString(sezione, chiave, "");
}

// The dialog as the style command opens it: the starting state and what an OK returns.
TEST(DialogoSceltaStile, StatoInizialeERisultato) {
    DialoghiFinti dialoghi;
    struct TCaso {
        const char* nome;
        int32_t stile, intensita;
        bool versione;
        QRect schermo;
        // What the dialog must show, and also what it must return, for the given style and
        // intensity.
        int rigaAttesa, intensitaAttesa;
    };
    // Style -1 falls back to row 0, an intensity of 150 is held to 100, and an empty screen
    // rectangle skips the height checks further down.
    const TCaso casi[] = {
        {"nessuno stile", -1, 70, false, QRect(), 0, 70},
        {"intensita' oltre il massimo", 7, 150, true, QRect(), 7, 100},
        {"schermo basso", 3, 40, false, QRect(0, 0, 1280, 500), 3, 40},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.nome);
        TSceltaStile scelta = SceltaStileDefault();
        scelta.Stile = c.stile;
        scelta.Intensita = c.intensita;
        // Capturing c by reference is sound because the dialog opens and closes within this turn
        // of the loop.
        QuandoAperto("DialogoSceltaStile", [&c](QDialog* d) {
            auto* lista = d->findChild<QListWidget*>("Lista");
            EXPECT_EQ(lista->count(), kNumeroStili);
            EXPECT_EQ(lista->currentRow(), c.rigaAttesa);
            EXPECT_EQ(d->findChild<QPlainTextEdit*>("Descrizione")->toPlainText().toStdString(),
                      DescrizioneStileGenere(c.rigaAttesa));
            EXPECT_EQ(d->findChild<QLabel*>("EtichettaIntensita")->text().toStdString(),
                      std::to_string(c.intensitaAttesa) + "%");
            // The button back to the original exists just when the song is a version; otherwise
            // findChild gives null.
            EXPECT_EQ(d->findChild<platform::Pannello*>("bt_originale") != nullptr, c.versione);
            if (!c.schermo.isEmpty()) {
                // On a screen 500 high the dialog takes 500 - 60 = 440. The list of options then
                // has to scroll, while the apply button must stay inside the dialog.
                EXPECT_EQ(d->height(), c.schermo.height() - 60);
                auto* box = d->findChild<QScrollArea*>("ScrollBoxStile");
                EXPECT_GT(box->widget()->height(), box->height());
                EXPECT_LE(d->findChild<platform::Pannello*>("bt_applica")->geometry().bottom(), d->height());
            }
            // One box is cleared and Arrangiamento left as it was, so the two flags checked after
            // the call show that the boxes are read separately.
            d->findChild<QCheckBox*>("cbInterpretazione")->setChecked(false);
            Premi(d, "bt_applica");
        });
        EXPECT_EQ(DialogoSceltaStile(scelta, c.versione, "brano.mid", c.schermo), asApplica);
        // OK returns the row and the level shown, not the values passed in: -1 comes back as 0 and
        // 150 as 100.
        EXPECT_EQ(scelta.Stile, c.rigaAttesa);
        EXPECT_EQ(scelta.Intensita, c.intensitaAttesa);
        EXPECT_TRUE(scelta.Arrangiamento);
        EXPECT_FALSE(scelta.Interpretazione);
    }
    // Cancel and the way back to the original must give different results, as the caller tells
    // them apart by the return value alone.
    TSceltaStile scelta = SceltaStileDefault();
    QuandoAperto("DialogoSceltaStile", [](QDialog* d) { Premi(d, "bt_annulla"); });
    EXPECT_EQ(DialogoSceltaStile(scelta, true, "brano.mid"), asAnnulla);
    QuandoAperto("DialogoSceltaStile", [](QDialog* d) { Premi(d, "bt_originale"); });
    EXPECT_EQ(DialogoSceltaStile(scelta, true, "brano.mid"), asTornaOriginale);
}

// Holds the window on a freshly made song, with helpers that answer the dialog and name the
// expected version file.
class ComandiStile : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoServizi();
        midi_ = dir_.file("home/Music/tune12.mid");
        const platform::RisultatoProgramma r = platform::EseguiProgramma(
            "/usr/bin/abc2midi", {"/usr/share/doc/abcmidi/examples/demo.abc", "12", "-o", midi_, "-silent"});
        // avviato tells just that the program started, so the output file is checked too. A skip
        // here leaves finestra_ null; TearDown still runs, and resetting a null pointer does
        // nothing.
        if (!r.avviato || !fs::exists(midi_) || !fs::exists(kTimGM)) GTEST_SKIP() << "abc2midi, demo.abc or TimGM6mb missing";
        finestra_ = std::make_unique<TFbrevinto>();
        Carica(midi_);
        finestra_->f_sf2->ImpostaFileName(kTimGM);
    }
    void TearDown() override {
        // The window is destroyed before the shared states are reset, so its destructor still
        // finds them as the test left them.
        finestra_.reset();
        ReimpostaStatoStili();
        ReimpostaStatoServizi();
    }
    void Carica(const std::string& midi) {
        finestra_->f_midikar->ImpostaFileName(midi);
        finestra_->FileNameEditChange(finestra_->f_midikar);
    }
    // The style command with the dialog answered: style and levels, or a button.
    void Stile(int stile, bool arrangiamento = true, bool interpretazione = true, bool produzione = true) {
        // Queued before the click, which does not return until the dialog has closed. The three
        // boxes are set every time, so the outcome does not depend on how the dialog was
        // prefilled.
        QuandoAperto("DialogoSceltaStile", [=](QDialog* d) {
            d->findChild<QListWidget*>("Lista")->setCurrentRow(stile);
            d->findChild<QCheckBox*>("cbArrangiamento")->setChecked(arrangiamento);
            d->findChild<QCheckBox*>("cbInterpretazione")->setChecked(interpretazione);
            d->findChild<QCheckBox*>("cbProduzione")->setChecked(produzione);
            Premi(d, "bt_applica");
        });
        finestra_->Pulsanti->bt_sceltaStile->click();
    }
    std::string Ultimo() const { return dialoghi_.Chiamate.empty() ? "" : dialoghi_.Chiamate.back().Testo; }
    // The path a version gets beside the source's other products: tune12.mid with the tag funk
    // gives tune12_funk.mid in the song folder.
    std::string Versione(const std::string& sorgente, const char* tag) const {
        return CartellaFilesDelMidi(sorgente) + BaseNomeMidi(sorgente) + "_" + tag + ".mid";
    }

    // The order of these members matters: casa_ takes its path from dir_, and destruction runs
    // backwards, so the temporary folder goes last.
    CartellaTest dir_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::string midi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(ComandiStile, VersioneCaricataEPoiOriginale) {
    Stile(0);
    const std::string versione = Versione(midi_, "ballad_morbida");
    ASSERT_TRUE(fs::exists(versione)) << Ultimo();
    EXPECT_EQ(finestra_->f_midikar->FileName(), versione);
    const std::string ini = PercorsoSidecar(versione);
    EXPECT_EQ(Leggi(ini, "Stile", "Stile"), "0");
    // The version's own settings name its source, which is what the way back relies on at the end
    // of this test. The source's settings keep the last style under another section, without an
    // origin.
    EXPECT_EQ(Leggi(ini, "Stile", "Origine"), midi_);
    EXPECT_EQ(Leggi(ini, "Arrangiamento", "Tipo"), "DiscoFunk");
    EXPECT_EQ(Leggi(ini, "Arrangiamento", "EquilibraCorpo"), "1");
    EXPECT_EQ(Leggi(PercorsoSidecar(midi_), "StileUltimo", "Stile"), "0");
    EXPECT_EQ(Leggi(PercorsoSidecar(midi_), "StileUltimo", "Origine"), "");
    // rfind with position 0 can match at the start alone, so this checks how the message begins
    // and leaves the rest free.
    EXPECT_EQ(Ultimo().rfind("Stile \"Ballad morbida acustica\" applicato (intensita' 70%).\nNuovo MIDI caricato: "
                             "tune12_ballad_morbida.mid\n\n",
                             0),
              0u)
        << Ultimo();
    EXPECT_NE(Ultimo().find("Per tornare al brano di partenza: Arrangiamento... -> Torna all'originale."),
              std::string::npos);

    QuandoAperto("DialogoSceltaStile", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QListWidget*>("Lista")->currentRow(), 0);
        Premi(d, "bt_originale");
    });
    finestra_->Pulsanti->bt_sceltaStile->click();
    EXPECT_EQ(finestra_->f_midikar->FileName(), midi_);
}

TEST_F(ComandiStile, RifiutiESovrascritturaNegata) {
    // With the three levels off the command must stop before any file is written.
    Stile(5, false, false, false);
    EXPECT_EQ(Ultimo(), "Nessun livello attivo: spunta almeno uno fra Arrangiamento, Interpretazione e Produzione.");
    EXPECT_FALSE(fs::exists(Versione(midi_, "funk")));

    // Production alone: [Stile] but no [Arrangiamento].
    Stile(5, false, false, true);
    const std::string funk = Versione(midi_, "funk");
    ASSERT_TRUE(fs::exists(funk)) << Ultimo();
    EXPECT_EQ(Leggi(PercorsoSidecar(funk), "Stile", "Stile"), "5");
    EXPECT_FALSE(platform::FileIni(PercorsoSidecar(funk)).SectionExists("Arrangiamento"));

    // Again from the source: the version is kept when the question is answered No.
    Carica(midi_);
    // A hand-made channel entry marks the settings file: if the version were written again despite
    // the refusal, this entry or the MIDI bytes could change.
    platform::FileIni modificato(PercorsoSidecar(funk));
    modificato.WriteString("Canali", "3", "/a/mano.sf2");
    ASSERT_TRUE(modificato.UpdateFile());
    const std::string prima = ContenutoFile(funk);
    Stile(5, true, true, true);
    EXPECT_EQ(Ultimo(), "Il file esiste gia':\n" + funk + "\nVuoi sovrascriverlo?");
    EXPECT_EQ(Leggi(PercorsoSidecar(funk), "Canali", "3"), "/a/mano.sf2");
    EXPECT_EQ(ContenutoFile(funk), prima);

    // A version that is the source itself (a link under the version's name).
    fs::create_directories(CartellaFilesDelMidi(midi_));
    // Writing under this name would follow the link and land on the source song, so the command
    // has to refuse although the two paths differ.
    fs::create_symlink(midi_, Versione(midi_, "disco"));
    Stile(7);
    EXPECT_EQ(Ultimo(), "Il brano ha gia' il nome della versione con stile: rinominalo e riprova.");
}

TEST_F(ComandiStile, RockBluesConTimbriConfermati) {
    const auto rock = [this](bool asciutta) {
        QuandoAperto("DialogoSceltaStile", [asciutta](QDialog* d) {
            d->findChild<QListWidget*>("Lista")->setCurrentRow(4);
            // The timbre dialog opens from the same command after the style dialog is applied, so
            // its answer is queued from inside the first one. The flag is captured by value
            // because this callback may outlive the outer one.
            QuandoAperto("ScegliTimbriRock", [asciutta](QDialog* t) {
                t->findChild<QCheckBox*>("cb_batteriaAsciutta")->setChecked(asciutta);
                t->findChild<QPushButton*>("bt_conferma")->click();
            });
            Premi(d, "bt_applica");
        });
        finestra_->Pulsanti->bt_sceltaStile->click();
    };
    const std::string versione = Versione(midi_, "rock_blues");
    // Dry drums need the kit of bank 128, which this bank of several presets lacks.
    using namespace sf2prova;
    const std::string senzaKit = dir_.file("senza_kit.sf2");
    ScriviFile(senzaKit, Sf2({{"A", 0, 0, {Zona{std::nullopt, uint16_t{0}, false}}},
                              {"B", 0, 33, {Zona{std::nullopt, uint16_t{0}, false}}}},
                             {Strumento{{Zona{std::nullopt, std::nullopt, true}}}}));
    finestra_->f_sf2->ImpostaFileName(senzaKit);
    rock(true);
    // The refusal names channel 10, the drum channel, and comes before the version is written.
    EXPECT_EQ(Ultimo().rfind("Il SoundFont globale SF2 deve contenere ogni timbro scelto. Controlla il canale 10", 0), 0u)
        << Ultimo();
    EXPECT_FALSE(fs::exists(versione));

    finestra_->f_sf2->ImpostaFileName(kTimGM);
    rock(true);
    ASSERT_TRUE(fs::exists(versione)) << Ultimo();
    const std::string ini = PercorsoSidecar(versione);
    EXPECT_EQ(Leggi(ini, "Arrangiamento", "Tipo"), "RockBlues");
    EXPECT_EQ(Leggi(ini, "Arrangiamento", "Origine"), midi_);
    EXPECT_EQ(Leggi(ini, "Canali", "GrigliaSalvata"), "1");
    // The choice made in the timbre dialog reaches the version's settings, and channel 10 takes
    // the global SoundFont.
    EXPECT_EQ(Leggi(ini, "Arrangiamento", "BatteriaAsciutta"), "1");
    EXPECT_EQ(Leggi(ini, "Canali", "10"), kTimGM);
    EXPECT_NE(Ultimo().find("Arrangiamento: applicati i timbri Rock blues confermati"), std::string::npos) << Ultimo();
}

// The arrangement presets: blues shuffle leaves the global settings alone; the ballad writes
// its genre preset first, and the style's message ends with the genre note.
TEST_F(ComandiStile, PresetArrangiamentiDalMenu) {
    const auto voci = finestra_->Menu->MenuPresetArrangiamenti->actions();
    // The menu may hold more actions than there are styles; the first ones follow the style
    // numbers, so voci[3] is style 3.
    ASSERT_GE(voci.size(), kNumeroStili);
    EXPECT_EQ(voci[3]->text().toStdString(), NomeStileGenere(3));
    const TImpostazioniGlobali prima = CaricaImpostazioniGlobali(finestra_->PercorsoIni, false);
    voci[3]->trigger();
    EXPECT_TRUE(fs::exists(Versione(midi_, "blues_shuffle"))) << Ultimo();
    // Loading the new version remembers it as the last song; nothing else changes.
    TImpostazioniGlobali dopo = CaricaImpostazioniGlobali(finestra_->PercorsoIni, false);
    dopo.UltimoMidi = prima.UltimoMidi;
    dopo.UltimoSf2 = prima.UltimoSf2;
    // Compares the whole structure, so a change in any other setting it compares fails the test.
    EXPECT_TRUE(dopo == prima);

    Carica(midi_);
    voci[0]->trigger();
    EXPECT_TRUE(fs::exists(Versione(midi_, "ballad_morbida"))) << Ultimo();
    EXPECT_EQ(platform::FileIni(finestra_->PercorsoIni).ReadString("Opzioni", "CorrezioniFamiglia", ""), "FAVMBCPR");
    const std::string nota = "\n\nImpostazioni del genere applicate (riverbero IR \"hall\", correzioni per famiglia, motore).";
    EXPECT_NE(Ultimo().find(nota), std::string::npos) << Ultimo();
    // The genre note must not stay pending once the message has shown it.
    EXPECT_TRUE(finestra_->Menu->NotaPreset.empty());
}

// A settings file received with a song names a source in another folder: the song is no
// version, and nothing is written outside its own song folder.
TEST_F(ComandiStile, OrigineAltroveIgnorata) {
    const std::string altrove = dir_.file("altrove/sorgente.mid");
    fs::create_directories(dir_.file("altrove"));
    fs::copy_file(midi_, altrove);
    const std::string brano = dir_.file("home/Music/ricevuto.mid");
    fs::copy_file(midi_, brano);
    TSceltaStile s = SceltaStileDefault();
    // Written before the song is loaded, so the window meets the foreign origin as it would in a
    // received settings file.
    ScriviStileIni(PercorsoSidecar(brano), "Stile", s, altrove);
    Carica(brano);
    QuandoAperto("DialogoSceltaStile", [](QDialog* d) {
        EXPECT_EQ(d->findChild<platform::Pannello*>("bt_originale"), nullptr);
        Premi(d, "bt_applica");
    });
    finestra_->Pulsanti->bt_sceltaStile->click();
    // The new version is named after the received song, not after the origin in its settings.
    EXPECT_TRUE(fs::exists(Versione(brano, "ballad_morbida"))) << Ultimo();
    EXPECT_FALSE(fs::exists(CartellaFilesDelMidi(altrove)));
    // The copied source must still be the sole entry in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.file("altrove")), fs::directory_iterator()), 1);
}

}  // namespace
