// "Esporta MIDI corretto" through the window on a real song, read back by mido: the four
// choices of the dialog, the refused overwrite, and the measuring preview that plays nothing
// on any engine.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/stima_preascolto.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "platform/processo.h"
#include "platform/qt/controlli.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "settings/impostazioni_effettive.h"
#include "support/ambiente_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/dialogo_modale.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;

namespace {

const std::string kSong = "/usr/share/games/dink/dink/Sound/104.mid";
const std::string kTimGM = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const std::string kRiassunto = TOBRISA_SOURCE_DIR "/tests/pipeline/riassunto_corretto.py";

// What mido reads: per channel the note count, lowest and highest note, and the CC7 values.
struct TLetto {
    std::string Intestazione;
    std::map<int, std::vector<int>> Note;  // channel 1-16 -> {count, lowest, highest}
    std::map<int, std::vector<int>> Volumi;
};

TLetto LeggiConMido(const std::string& file) {
    const std::string uscita = platform::EseguiProgramma("/usr/bin/python3", {kRiassunto, file}).uscita;
    TLetto l;
    std::istringstream righe(uscita);
    for (std::string riga; std::getline(righe, riga);) {
        std::istringstream r(riga);
        std::string tipo;
        int canale = 0;
        r >> tipo;
        if (tipo == "FILE") l.Intestazione = riga;
        if (tipo == "NOTES" && r >> canale) {
            int n = 0, basso = 0, alto = 0;
            r >> n >> basso >> alto;
            l.Note[canale] = {n, basso, alto};
        }
        if (tipo == "CC7" && r >> canale)
            for (std::string voce; r >> voce;) l.Volumi[canale].push_back(std::stoi(voce.substr(voce.find(':') + 1)));
    }
    return l;
}

class EsportaMidiBrevinto : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kSong) || !fs::exists(kTimGM)) GTEST_SKIP() << "song or SoundFont missing";
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ReimpostaStatiModuli();
        const fs::path bin = dir_.file("bin");
        PathFluidsynth = ScriviProgrammaFinto(bin, "fluidsynth", "exec /usr/bin/fluidsynth \"$@\"");
        PathFFplay = ScriviProgrammaFinto(bin, "ffplay", "echo run >> \"" + dir_.file("ffplay.avvii") + "\"\nexec sleep 60");
        midi_ = dir_.file("home/Music/104.mid");
        fs::copy_file(kSong, midi_);
        finestra_ = std::make_unique<TFbrevinto>();
        finestra_->f_midikar->ImpostaFileName(midi_);
        finestra_->FileNameEditChange(finestra_->f_midikar);
        finestra_->f_sf2->ImpostaFileName(kTimGM);
        finestra_->Suono->tb_chmute->setValue(0);
        finestra_->Suono->tb_chmute2ch->setValue(0);
        finestra_->Suono->tb_tonalita->setValue(0);
        finestra_->Suono->RadioGroupMotore->findChildren<QRadioButton*>()[1]->click();
        PompaEventiUI();
    }
    void TearDown() override {
        if (!finestra_) return;
        finestra_->bt_stoppreascoltaClick();
        finestra_.reset();
        PathFluidsynth.clear();
        PathFFplay.clear();
        ReimpostaStatiModuli();
    }
    // The song's own options without the balance, so that no preview is needed.
    void SenzaBilanciamento() {
        TImpostazioniGlobali s = CaricaImpostazioniEffettive(finestra_->PercorsoIni, midi_, false);
        s.BilanciaVolumi = false;
        s.LivellaStrumenti = false;
        SalvaSidecarOpzioni(midi_, s);
    }
    void Cella(int riga, int colonna, const char* testo) {
        finestra_->P_sf2->sg_canaliConfig->item(riga, colonna)->setText(QString::fromLatin1(testo));
    }
    // One click of the panel with the dialog's boxes set as given (nullopt: cancelled).
    void Esporta(std::optional<TSceltaEsportaMidi> scelta) {
        QuandoAperto("DialogoEsportaMidi", [scelta](QDialog* d) {
            if (!scelta) {
                platform::Eventi(d->findChild<platform::Pannello*>("bt_exportMidiAnnulla")).OnClick(nullptr);
                return;
            }
            d->findChild<QCheckBox*>("cbCorrezioniFamiglia")->setChecked(scelta->CorrezioniFamiglia);
            d->findChild<QCheckBox*>("cbUmanizzazione")->setChecked(scelta->Umanizzazione);
            d->findChild<QCheckBox*>("cbImpostazioniForm")->setChecked(scelta->ImpostazioniForm);
            d->findChild<QCheckBox*>("cbEscludiMuti")->setChecked(scelta->EscludiMuti);
            platform::Eventi(d->findChild<platform::Pannello*>("bt_exportMidiOk")).OnClick(nullptr);
        });
        finestra_->Pulsanti->bt_esportaMidi->click();
    }
    std::string Uscita() const { return dir_.file("home/Music/104_corretto.mid"); }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::string midi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(EsportaMidiBrevinto, QuattroScelteSulBranoReale) {
    SenzaBilanciamento();
    const TLetto sorgente = LeggiConMido(midi_);
    ASSERT_EQ(sorgente.Note.size(), 3u);
    ASSERT_EQ(sorgente.Volumi.at(2).size(), 1u);
    finestra_->Suono->tb_tonalita->setValue(2);
    Cella(3, 5, "1");   // channel 2 one octave up
    Cella(3, 3, "50");  // and at half volume
    PompaEventiUI();

    // Cancelled and refused: nothing is written, an earlier file stays.
    ScriviContenuto(Uscita(), "vecchio");
    Esporta(std::nullopt);
    Esporta(TSceltaEsportaMidi{});
    EXPECT_EQ(ContenutoFile(Uscita()), "vecchio");
    ASSERT_FALSE(dialoghi_.Chiamate.empty());
    EXPECT_EQ(dialoghi_.Chiamate.back().Testo, "Il file esiste gia':\n" + Uscita() + "\nVuoi sovrascriverlo?");

    struct TCaso {
        const char* nome;
        TSceltaEsportaMidi scelta;
        int muto;            // tb_chmute
        int spostamento[3];  // expected shift of channels 1-3; -99: the channel is left out
        bool volumeScalato;  // CC7 of channel 2 at half, halves to even
    };
    const TCaso casi[] = {
        {"predefinite", {}, 0, {2, 14, 2}, false},
        {"senza impostazioni del form", {.ImpostazioniForm = false}, 0, {0, 0, 0}, false},
        {"muti esclusi", {.EscludiMuti = true}, 1, {-99, 14, 2}, false},
        {"senza umanizzazione", {.Umanizzazione = false}, 0, {2, 14, 2}, true},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        finestra_->Suono->tb_chmute->setValue(caso.muto);
        dialoghi_.Risposte.push_back(platform::RispostaMessaggio::rmSi);
        Esporta(caso.scelta);
        EXPECT_EQ(dialoghi_.Chiamate.back().Testo, "MIDI corretto salvato:\n" + Uscita());
        const TLetto letto = LeggiConMido(Uscita());
        EXPECT_EQ(letto.Intestazione, "FILE 0 1 480 1");
        for (int c = 1; c <= 3; ++c) {
            if (caso.spostamento[c - 1] == -99) {
                EXPECT_EQ(letto.Note.count(c), 0u) << c;
                continue;
            }
            ASSERT_EQ(letto.Note.count(c), 1u) << c;
            const std::vector<int>& s = sorgente.Note.at(c);
            EXPECT_EQ(letto.Note.at(c)[1], s[1] + caso.spostamento[c - 1]) << c;
            EXPECT_EQ(letto.Note.at(c)[2], s[2] + caso.spostamento[c - 1]) << c;
            EXPECT_GT(letto.Note.at(c)[0], s[0] / 2) << c;
        }
        if (caso.volumeScalato) {
            const int atteso = static_cast<int>(platform::Arrotonda(sorgente.Volumi.at(2)[0] * 0.5));
            ASSERT_EQ(letto.Volumi.count(2), 1u);
            EXPECT_EQ(letto.Volumi.at(2).front(), atteso);
        }
    }
    EXPECT_FALSE(fs::exists(dir_.file("ffplay.avvii")));
}

// Volume balancing on and no balance in the cache: the measuring preview renders the song,
// starts no ffplay and asks nothing; the export then writes its CC7 curves.
TEST_F(EsportaMidiBrevinto, MisuraSenzaRiproduzionePoiEsporta) {
    TImpostazioniGlobali s = CaricaImpostazioniEffettive(finestra_->PercorsoIni, midi_, false);
    s.BilanciaVolumi = true;
    finestra_->show();
    const std::string cache = CartellaFilesDelMidi(midi_) + "104_preview_cache.ini";
    // Without the role rule the renders balance nothing: the song is exported at once, with
    // no measuring run.
    s.RegoleVolume = "B";
    SalvaSidecarOpzioni(midi_, s);
    Esporta(TSceltaEsportaMidi{});
    ASSERT_FALSE(dialoghi_.Chiamate.empty());
    EXPECT_EQ(dialoghi_.Chiamate.back().Testo, "MIDI corretto salvato:\n" + Uscita());
    EXPECT_FALSE(fs::exists(cache));
    fs::remove(Uscita());

    s.RegoleVolume = "R";  // the role balance
    SalvaSidecarOpzioni(midi_, s);
    const size_t prima = dialoghi_.Chiamate.size();
    Esporta(TSceltaEsportaMidi{});
    std::string chiamate;
    for (const auto& c : dialoghi_.Chiamate) chiamate += c.Testo + "\n";
    ASSERT_TRUE(fs::exists(Uscita())) << finestra_->Label10->text().toStdString() << "\n" << chiamate;
    EXPECT_FALSE(fs::exists(dir_.file("ffplay.avvii")));
    EXPECT_FALSE(finestra_->Job.InRiproduzione);
    EXPECT_FALSE(finestra_->EsportaMidi->SoloMisuraExport);
    ASSERT_EQ(dialoghi_.Chiamate.size(), prima + 1);
    EXPECT_EQ(dialoghi_.Chiamate.back().Testo, "MIDI corretto salvato:\n" + Uscita());
    EXPECT_FALSE(platform::FileIni(cache).ReadString("BilanciamentoAudio", "Firma", "").empty());
    const std::string log = ContenutoFile(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("export MIDI: bilanciamento contestuale"), std::string::npos);
    // The log says that the measured preview did not play.
    EXPECT_EQ(log.find("ffplay riproduce"), std::string::npos) << log;
    EXPECT_NE(log.find("preascolto pronto per la misura dell'export MIDI, ffplay non avviato: "), std::string::npos);
    const TLetto letto = LeggiConMido(Uscita());
    EXPECT_EQ(letto.Intestazione, "FILE 0 1 480 1");
    EXPECT_EQ(letto.Note.size(), 3u);
}

// The measuring run of the engine-0 preview and of the SFZ engine's studio preview plays
// nothing either, and the log says so.
TEST_F(EsportaMidiBrevinto, MisuraSenzaRiproduzioneSuGliAltriMotori) {
    TImpostazioniGlobali s = CaricaImpostazioniEffettive(finestra_->PercorsoIni, midi_, false);
    s.BilanciaVolumi = true;
    s.RegoleVolume = "R";
    SalvaSidecarOpzioni(midi_, s);
    finestra_->show();
    for (const int motore : {0, 2}) {
        SCOPED_TRACE(motore);
        finestra_->Suono->RadioGroupMotore->findChildren<QRadioButton*>()[motore]->click();
        PompaEventiUI();
        fs::remove(Uscita());
        Esporta(TSceltaEsportaMidi{});
        ASSERT_FALSE(dialoghi_.Chiamate.empty());
        EXPECT_EQ(dialoghi_.Chiamate.back().Testo, "MIDI corretto salvato:\n" + Uscita());
        EXPECT_TRUE(fs::exists(Uscita()));
        EXPECT_FALSE(fs::exists(dir_.file("ffplay.avvii")));
        EXPECT_FALSE(finestra_->Job.InRiproduzione);
        const std::string log = ContenutoFile(PercorsoLogDiagnosi());
        EXPECT_EQ(log.find("ffplay riproduce"), std::string::npos) << log;
        EXPECT_NE(log.find("preascolto pronto per la misura dell'export MIDI, ffplay non avviato: "), std::string::npos);
    }
}

}  // namespace
