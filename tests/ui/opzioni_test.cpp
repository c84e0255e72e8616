// The options window: opened through the Brevinto window's options command for the three
// kinds of song, its buttons and results, its value labels, texts and layout.
#include "ui/opzioni.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTableWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "services/lingua.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "settings/impostazioni_effettive.h"
#include "settings/impostazioni_globali.h"
#include "support/ambiente_prova.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/dialogo_modale.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"
#include "ui/brevinto.h"
#include "ui/opzioni_testi.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

const std::string kFinto = TOBRISA_TEST_HELPERS_DIR "/tobrisa_finto_render";

void Scrivi(const std::string& percorso, const std::string& testo) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

void Premi(platform::Pannello* pannello) { platform::Eventi(pannello).OnClick(pannello); }

// The Brevinto window and the options window in a home of their own, a two-channel song, the
// recording stand-in renderer and an ffplay that only waits.
class FinestraOpzioni : public ::testing::Test {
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
        Scrivi(ini_, "[Impostazioni]\nVolume=70\n\n[Opzioni]\nIntensitaStereoWiden=2.25\nIntensitaBassBoost=7\n"
                     "UsaChorus=0\nCorrezioniFamiglia=FAVY\n");
        PathFluidsynth = kFinto;
        PathFFplay = ScriviProgrammaFinto(dir_.percorso() / "bin", "ffplay", "exec /bin/sleep 30");
        brevinto_ = std::make_unique<TFbrevinto>();
        brevinto_->PercorsoIni = ini_;
        opzioni_ = std::make_unique<Tf_opzioni>();
        F_opzioni = opzioni_.get();
    }
    void TearDown() override {
        brevinto_->bt_stoppreascoltaClick();
        opzioni_.reset();
        brevinto_.reset();
        HookCedeUI = nullptr;
        PathFluidsynth = fluidsynthPrima_;
        PathFFplay = ffplayPrima_;
        PreascoltoInPreparazione = false;
        OpzioniCalibraBanchiSfz = nullptr;
        ReimpostaStatiModuli();
        SetLanguage(langIT);
    }
    void Carica(bool conSf2) {
        brevinto_->f_midikar->ImpostaFileName(midi_);
        brevinto_->f_sf2->ImpostaFileName(conSf2 ? sf2_ : "");
    }
    // The options command with azione run on the open window; its result.
    int Apri(std::function<void(Tf_opzioni&)> azione) {
        QuandoAperto("F_opzioni", [azione = std::move(azione)](QDialog* d) { azione(*static_cast<Tf_opzioni*>(d)); });
        brevinto_->bt_opzioniClick();
        return opzioni_->result();
    }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> testi;
        for (const auto& c : dialoghi_.Chiamate) testi.push_back(c.Testo);
        return testi;
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::string midi_ = dir_.file("canzone.mid");
    std::string sf2_ = dir_.file("banco.sf2");
    std::string ini_ = dir_.file("dati/Tobrisa/tobrisa_lin.ini");
    std::unique_ptr<TFbrevinto> brevinto_;
    std::unique_ptr<Tf_opzioni> opzioni_;
    std::string fluidsynthPrima_ = PathFluidsynth;
    std::string ffplayPrima_ = PathFFplay;
};

// No song: the global values, the scope box off; "Salva" writes the global file only.
TEST_F(FinestraOpzioni, SenzaBranoSalvaIlGlobale) {
    const int esito = Apri([](Tf_opzioni& f) {
        EXPECT_FALSE(f.CB_SoloBrano->isEnabled());
        EXPECT_FALSE(f.CB_SoloBrano->isChecked());
        EXPECT_FALSE(f.CB_Chorus->isChecked());
        EXPECT_EQ(f.TB_StereoWiden->value(), 225);
        EXPECT_EQ(f.LB_StereoWiden->text().toStdString(), "2.25");
        EXPECT_EQ(f.TB_BassBoost->value(), 700);
        EXPECT_EQ(f.CorrezioniFamiglia, "FAVY");
        EXPECT_EQ(f.RegoleVolume, "*");
        for (QCheckBox* nascosta : {f.CB_Umanizzazione, f.CB_ProteggiCanto, f.CB_LivellaStrumenti, f.CB_BilanciaVolumi})
            EXPECT_FALSE(nascosta->isVisible()) << nascosta->objectName().toStdString();
        EXPECT_TRUE(f.CB_Riverbero->isVisible());
        f.CB_Chorus->setChecked(true);
        Premi(f.BT_SalvaOpzioni);
    });
    EXPECT_EQ(esito, Tf_opzioni::kSalvato);
    const platform::FileIni ini(ini_);
    EXPECT_EQ(ini.ReadString("Opzioni", "UsaChorus", ""), "1");
    EXPECT_EQ(ini.ReadString("Opzioni", "ProteggiCanto", ""), "0");
    EXPECT_EQ(ini.ReadString("Impostazioni", "Volume", ""), "70");
    EXPECT_FALSE(fs::exists(PercorsoSidecar(midi_)));
    EXPECT_TRUE(Messaggi().empty());
}

// A song with its own options shows them; "Salva" writes the song's file only. A song
// without them shows the start set; "Chiudi" writes nothing.
TEST_F(FinestraOpzioni, BranoConESenzaOpzioniProprie) {
    Carica(true);
    const std::string globalePrima = Leggi(ini_);
    int esito = Apri([](Tf_opzioni& f) {
        EXPECT_TRUE(f.CB_SoloBrano->isEnabled());
        EXPECT_TRUE(f.CB_SoloBrano->isChecked());
        EXPECT_FALSE(f.CB_Mastering->isChecked());
        EXPECT_TRUE(f.CB_Valvola->isChecked());
        EXPECT_TRUE(f.CB_BassiMulti->isChecked());
        EXPECT_TRUE(f.CB_StereoWiden->isChecked());
        EXPECT_TRUE(f.CB_Chorus->isChecked());
        EXPECT_FALSE(f.CB_BilanciaVolumi->isChecked());
        EXPECT_EQ(f.TB_StereoWiden->value(), 225);  // the effective value, not the start set's
        EXPECT_EQ(f.CorrezioniFamiglia, "FAVY");
        EXPECT_EQ(f.RegoleVolume, "-");
        EXPECT_EQ(f.LB_StatoMastering->text().toStdString(), "Disattivo");
        Premi(f.BT_ChiudiOpzioni);
    });
    EXPECT_EQ(esito, Tf_opzioni::kChiuso);
    EXPECT_FALSE(fs::exists(PercorsoSidecar(midi_)));

    Scrivi(PercorsoSidecar(midi_), "[OpzioniBrano]\nOverride=1\nUsaChorus=0\nUsaUmanizzazione=0\nRegoleVolume=BRQ\n");
    esito = Apri([](Tf_opzioni& f) {
        EXPECT_TRUE(f.CB_SoloBrano->isChecked());
        EXPECT_FALSE(f.CB_Chorus->isChecked());
        EXPECT_FALSE(f.CB_Umanizzazione->isChecked());
        EXPECT_EQ(f.RegoleVolume, "BRQ");
        f.TB_TrebleBoost->setValue(1200);
        EXPECT_EQ(f.LB_TrebleBoost->text().toStdString(), "+12.0 dB");
        Premi(f.BT_SalvaOpzioni);
    });
    EXPECT_EQ(esito, Tf_opzioni::kSalvato);
    EXPECT_EQ(Leggi(ini_), globalePrima);
    const platform::FileIni brano(PercorsoSidecar(midi_));
    EXPECT_EQ(brano.ReadString("OpzioniBrano", "IntensitaTrebleBoost", ""), "12");
    EXPECT_EQ(brano.ReadString("OpzioniBrano", "UsaUmanizzazione", ""), "0");
    EXPECT_EQ(brano.ReadString("OpzioniBrano", "RegoleVolume", ""), "BRQ");
}

// "Applica e Ascolta" saves, closes with 100 and previews the grid's channel row when one is
// selected, else the whole song (here stopped at once by the missing SoundFont).
TEST_F(FinestraOpzioni, ApplicaEAscoltaAvviaIlPreascolto) {
    brevinto_->show();  // the channel panel opens with the window
    Carica(true);
    brevinto_->P_sf2->sg_canaliConfig->setCurrentCell(3, 2);
    EXPECT_EQ(Apri([](Tf_opzioni& f) { Premi(f.BT_AscoltaOpzioni); }), Tf_opzioni::kSalvatoEAscolta);
    EXPECT_TRUE(fs::exists(PercorsoSidecar(midi_)));
    EXPECT_TRUE(brevinto_->Job.InRiproduzione);
    EXPECT_TRUE(fs::exists(CartellaFilesDelMidi(midi_) + "canzone_preview_ch2.wav"));
    brevinto_->bt_stoppreascoltaClick();

    Carica(false);
    brevinto_->P_sf2->sg_canaliConfig->setCurrentCell(1, 0);
    EXPECT_EQ(Apri([](Tf_opzioni& f) { Premi(f.BT_AscoltaOpzioni); }), Tf_opzioni::kSalvatoEAscolta);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{"Errore: selezionare un SoundFont (.sf2)."});
    EXPECT_FALSE(brevinto_->Job.InRiproduzione);
}

// A settings file that cannot be written: the reason is shown, the window stays open and no
// preview starts.
TEST_F(FinestraOpzioni, SalvataggioFallitoLasciaLaFinestraAperta) {
    Carica(true);
    Scrivi(CartellaFilesDelMidi(midi_).substr(0, CartellaFilesDelMidi(midi_).size() - 1), "non una cartella");
    bool apertaDopoSalva = false;
    bool apertaDopoAscolta = false;
    const int esito = Apri([&](Tf_opzioni& f) {
        Premi(f.BT_SalvaOpzioni);
        apertaDopoSalva = f.isVisible();
        Premi(f.BT_AscoltaOpzioni);
        apertaDopoAscolta = f.isVisible();
        Premi(f.BT_ChiudiOpzioni);
    });
    EXPECT_TRUE(apertaDopoSalva);
    EXPECT_TRUE(apertaDopoAscolta);
    EXPECT_EQ(esito, Tf_opzioni::kChiuso);
    EXPECT_EQ(dialoghi_.Chiamate.size(), 2u);
    EXPECT_FALSE(brevinto_->Job.InRiproduzione);
    EXPECT_FALSE(fs::exists(dir_.file("registro.txt")));

    // Without a settings file name nothing is loaded or saved and the window stays open.
    Tf_opzioni vuota;
    vuota.CB_Chorus->setChecked(true);
    vuota.CaricaOpzioni();
    EXPECT_TRUE(vuota.CB_Chorus->isChecked());
    EXPECT_FALSE(vuota.SalvaSuDisco());
}

// The "Regole audio..." button edits the held values and the three hidden boxes, nothing
// before OK; "Calibra tutti" runs the installed action only.
TEST_F(FinestraOpzioni, RegoleAudioECalibrazione) {
    opzioni_->FileIniGlobale = ini_;
    opzioni_->CaricaOpzioni();
    QuandoAperto("DlgCorrezioniFamiglia", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("lblAmbito")->text().toStdString(), "TUTTI I BRANI");
        d->findChild<QCheckBox*>("cbBilanciaVolumi")->click();
        d->findChild<QCheckBox*>("cbUmanizzazione")->click();
        d->findChild<QCheckBox*>("cbRegolaQ")->click();
        Premi(d->findChild<platform::Pannello*>("btOk"));
    });
    Premi(opzioni_->BT_CorrFamiglie);
    EXPECT_FALSE(opzioni_->CB_BilanciaVolumi->isChecked());
    EXPECT_FALSE(opzioni_->CB_Umanizzazione->isChecked());
    EXPECT_EQ(opzioni_->CorrezioniFamiglia, "Y");
    EXPECT_EQ(opzioni_->RegoleVolume, "BDSHFAPMTEGICRWYQ");
    QuandoAperto("DlgCorrezioniFamiglia", [](QDialog* d) {
        d->findChild<QCheckBox*>("cbBilanciaVolumi")->click();
        Premi(d->findChild<platform::Pannello*>("btAnnulla"));
    });
    Premi(opzioni_->BT_CorrFamiglie);
    EXPECT_FALSE(opzioni_->CB_BilanciaVolumi->isChecked());

    bool famiglie = false;
    QuandoAperto("Finestra", [&](QDialog* d) {
        famiglie = true;
        d->reject();
    });
    Premi(opzioni_->BT_SfFamiglie);
    EXPECT_TRUE(famiglie) << "the family-SoundFont dialog opens on the global settings file";
    Premi(opzioni_->BT_CalibraTutti);  // no action installed: nothing happens
    int calibrazioni = 0;
    OpzioniCalibraBanchiSfz = [&] { ++calibrazioni; };
    Premi(opzioni_->BT_CalibraTutti);
    EXPECT_EQ(calibrazioni, 1);
}

// The window's own audio-rules command (menu tag 4 and its panel) edits every song's rules
// for a song without its own options and the song's rules for one with them; tag 3 opens
// the options window.
TEST_F(FinestraOpzioni, ComandiDellaFinestraPrincipale) {
    Carica(true);
    QuandoAperto("DlgCorrezioniFamiglia", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("lblAmbito")->text().toStdString(), "TUTTI I BRANI");
        d->findChild<QCheckBox*>("cbBilanciaVolumi")->click();
        Premi(d->findChild<platform::Pannello*>("btOk"));
    });
    brevinto_->Menu->MenuPrincipaleClick(4);
    EXPECT_FALSE(CaricaImpostazioniGlobali(ini_, false).BilanciaVolumi);
    EXPECT_FALSE(SidecarHaOverrideOpzioni(midi_));

    TImpostazioniGlobali proprie = ImpostazioniDiDefault();
    proprie.LivellaStrumenti = false;
    SalvaSidecarOpzioni(midi_, proprie);
    QuandoAperto("DlgCorrezioniFamiglia", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("lblAmbito")->text().toStdString(), "SOLO QUESTO BRANO");
        EXPECT_TRUE(d->findChild<QCheckBox*>("cbBilanciaVolumi")->isChecked()) << "the song's own value";
        d->findChild<QCheckBox*>("cbLivellaStrumenti")->click();
        Premi(d->findChild<platform::Pannello*>("btOk"));
    });
    brevinto_->findChild<QPushButton*>("bt_regoleAudio")->click();
    EXPECT_TRUE(CaricaImpostazioniEffettive(ini_, midi_, false).LivellaStrumenti);
    EXPECT_FALSE(CaricaImpostazioniGlobali(ini_, false).LivellaStrumenti) << "every song's rules untouched";

    bool aperta = false;
    QuandoAperto("F_opzioni", [&](QDialog*) { aperta = true; });
    brevinto_->Menu->MenuPrincipaleClick(3);
    EXPECT_TRUE(aperta);
    EXPECT_TRUE(brevinto_->findChild<QPushButton*>("bt_opzioni")->isEnabled());
}

// Options closed while a preview plays: the grid's track information waits for the engine
// alignment before the next job, which refreshes it once; while idle the options refresh it
// at once.
TEST_F(FinestraOpzioni, InfoTracceRimandateDuranteLaRiproduzione) {
    Carica(true);
    brevinto_->FileNameEditChange(brevinto_->f_midikar);
    const auto info = [&] { return brevinto_->P_sf2->TestiGriglia().Cella(2, 2); };
    const auto sporca = [&] { brevinto_->P_sf2->sg_canaliConfig->item(2, 2)->setText(QStringLiteral("vecchia")); };
    const std::string attesa = info();
    ASSERT_FALSE(attesa.empty());
    brevinto_->AllineaGrigliaAlMotore();  // the grid now follows the selected engine
    sporca();
    brevinto_->Job.InRiproduzione = true;
    Apri([](Tf_opzioni& f) { Premi(f.BT_ChiudiOpzioni); });
    brevinto_->Job.InRiproduzione = false;
    EXPECT_EQ(info(), "vecchia");
    EXPECT_TRUE(brevinto_->InfoGrigliaDaAggiornare);
    brevinto_->AllineaGrigliaAlMotore();
    EXPECT_EQ(info(), attesa);
    EXPECT_FALSE(brevinto_->InfoGrigliaDaAggiornare);
    sporca();
    brevinto_->AllineaGrigliaAlMotore();
    EXPECT_EQ(info(), "vecchia") << "refreshed once, not before every job";

    Apri([](Tf_opzioni& f) { Premi(f.BT_ChiudiOpzioni); });
    EXPECT_EQ(info(), attesa);
    EXPECT_FALSE(brevinto_->InfoGrigliaDaAggiornare);
}

struct TEtichetta {
    const char* Slider;
    int Posizione;
    const char* Etichetta;
    const char* Testo;
};

// The value labels at the ends of their sliders.
TEST_F(FinestraOpzioni, EtichetteDegliSlider) {
    for (const TEtichetta& c : {TEtichetta{"TB_StereoWiden", 10, "LB_StereoWiden", "0.10"},
                                TEtichetta{"TB_StereoWiden", 300, "LB_StereoWiden", "3.00"},
                                TEtichetta{"TB_BassBoost", 0, "LB_BassBoost", "+0.0 dB"},
                                TEtichetta{"TB_BassBoost", 1200, "LB_BassBoost", "+12.0 dB"},
                                TEtichetta{"TB_TrebleBoost", 550, "LB_TrebleBoost", "+5.5 dB"},
                                TEtichetta{"TB_SogliaMolla", 0, "LB_SogliaMolla", "0"},
                                TEtichetta{"TB_SogliaMolla", 40, "LB_SogliaMolla", "40"}}) {
        opzioni_->findChild<QSlider*>(c.Slider)->setValue(c.Posizione);
        EXPECT_EQ(opzioni_->findChild<QLabel*>(c.Etichetta)->text().toStdString(), c.Testo) << c.Slider << c.Posizione;
    }
    opzioni_->CB_Mastering->setChecked(true);
    EXPECT_EQ(opzioni_->LB_StatoMastering->text().toStdString(), "Attivo");
    SetLanguage(langEN);
    opzioni_->AggiornaTestiForm();
    EXPECT_EQ(opzioni_->LB_StatoMastering->text().toStdString(), "On");
    opzioni_->CB_Mastering->setChecked(false);
    EXPECT_EQ(opzioni_->LB_StatoMastering->text().toStdString(), "Off");
}

// Multiband bass and bass boost turn each other off; turning either off changes nothing.
TEST_F(FinestraOpzioni, ConflittoBassi) {
    int cambiBoost = 0;
    QObject::connect(opzioni_->CB_BassBoost, &QCheckBox::toggled, [&] { ++cambiBoost; });
    opzioni_->CB_BassBoost->setChecked(true);
    opzioni_->CB_BassiMulti->click();
    EXPECT_TRUE(opzioni_->CB_BassiMulti->isChecked());
    EXPECT_FALSE(opzioni_->CB_BassBoost->isChecked());
    EXPECT_EQ(cambiBoost, 2);
    opzioni_->CB_BassBoost->click();
    EXPECT_TRUE(opzioni_->CB_BassBoost->isChecked());
    EXPECT_FALSE(opzioni_->CB_BassiMulti->isChecked());
    opzioni_->CB_BassBoost->click();
    EXPECT_FALSE(opzioni_->CB_BassBoost->isChecked());
    EXPECT_FALSE(opzioni_->CB_BassiMulti->isChecked());
}

// Every caption, subtitle and hint in Italian, in English, and in Italian again exactly as
// first set.
TEST_F(FinestraOpzioni, TestiNelleDueLingue) {
    const auto controlla = [&](bool inglese) {
        EXPECT_EQ(opzioni_->windowTitle().toStdString(), inglese ? "Selectable Options" : "Opzioni Selezionabili");
        for (const TTestiControlloOpzioni& t : TestiControlliOpzioni()) {
            const QString nome = QString::fromLatin1(t.Nome);
            auto* controllo = opzioni_->findChild<QWidget*>(nome);
            ASSERT_NE(controllo, nullptr) << t.Nome;
            QString caption;
            if (auto* c = qobject_cast<QCheckBox*>(controllo)) caption = c->text();
            if (auto* l = qobject_cast<QLabel*>(controllo)) caption = l->text();
            if (auto* p = qobject_cast<platform::Pannello*>(controllo)) caption = p->Caption();
            if (t.Caption != nullptr) {
                QString atteso = QString::fromUtf8(inglese ? t.CaptionEn : t.Caption);
                if (nome == "BT_SfFamiglie") atteso += TemaGlifo(7);
                EXPECT_EQ(caption, atteso) << t.Nome;
            }
            if (t.Sotto != nullptr) {
                auto* sotto = opzioni_->findChild<QLabel*>(nome + "_Sotto");
                ASSERT_NE(sotto, nullptr) << t.Nome;
                EXPECT_EQ(sotto->text().toStdString(), inglese ? t.SottoEn : t.Sotto) << t.Nome;
            }
            if (t.Hint != nullptr) {
                EXPECT_EQ(controllo->toolTip().toStdString(), inglese ? t.HintEn : t.Hint) << t.Nome;
            }
        }
    };
    controlla(false);
    EXPECT_EQ(opzioni_->BT_SfFamiglie->Caption().toStdString(), "Configura →");
    SetLanguage(langEN);
    opzioni_->AggiornaTestiForm();
    controlla(true);
    SetLanguage(langIT);
    opzioni_->AggiornaTestiForm();
    controlla(false);
}

// A wide screen gets the full design; a narrow and short one shrinks both columns equally,
// limits the height and lets the cards scroll.
TEST_F(FinestraOpzioni, LayoutSecondoLAreaDiLavoro) {
    Tf_opzioni larga(QRect(0, 0, 1920, 1200), nullptr);
    EXPECT_EQ(larga.width(), Sc(1080));
    const int fondo = Sc(86) + Sc(617) + Sc(14) + Sc(108) + Sc(14);
    EXPECT_EQ(larga.height(), fondo + Sc(2) + Sc(68));
    EXPECT_EQ(larga.ScrollBox->height(), fondo + Sc(2));
    EXPECT_EQ(larga.BT_SalvaOpzioni->geometry(), QRect(Sc(1080) - Sc(20) - Sc(100), fondo + Sc(18), Sc(100), Sc(36)));

    Tf_opzioni stretta(QRect(0, 0, 800, 600), nullptr);
    EXPECT_EQ(stretta.width(), 800 - Sc(28));
    EXPECT_EQ(stretta.height(), 600 - Sc(60));
    EXPECT_EQ(stretta.ScrollBox->height(), 600 - Sc(60) - Sc(68));
    EXPECT_EQ(stretta.ScrollBox->widget()->height(), fondo + Sc(2));
    const int colonna = (800 - Sc(28) - 2 * Sc(20) - Sc(16)) / 2;
    EXPECT_EQ(stretta.CB_Riverbero->width(), colonna - Sc(32));
    EXPECT_EQ(stretta.CB_AntiMolla->width(), colonna - Sc(32));
    EXPECT_EQ(stretta.CB_AntiMolla->x(), colonna + Sc(16) + Sc(20) + Sc(16));
    EXPECT_EQ(stretta.BT_AscoltaOpzioni->y(), stretta.ScrollBox->height() + Sc(16));
}

}  // namespace
