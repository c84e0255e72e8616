#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/stima_preascolto.h"
#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "services/cartelle.h"
#include "services/sidecar.h"
#include "services/percorsi_programmi.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;

namespace {

std::string LeggiIni(const std::string& file, const char* sezione, const char* chiave) {
    return platform::FileIni(file).ReadString(sezione, chiave, "");
}

size_t Righe(const std::string& file) {
    std::ifstream f(file);
    size_t n = 0;
    for (std::string riga; std::getline(f, riga);) ++n;
    return n;
}

// "Pre-Ascolta" through the window, with fluidsynth behind a wrapper that counts its runs
// and an ffplay that only waits, so that nothing is heard and the playing state can be seen.
class PreascoltoBrevinto : public ::testing::Test {
protected:
    void SetUp() override {
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ReimpostaStatiModuli();
        const fs::path bin = dir_.file("bin");
        PathFluidsynth = ScriviProgrammaFinto(bin, "fluidsynth",
                                              "echo run >> \"" + Avvii() + "\"\nexec /usr/bin/fluidsynth \"$@\"");
        PathFFplay = ScriviProgrammaFinto(bin, "ffplay", "exec sleep 60");
        finestra_ = std::make_unique<TFbrevinto>();
    }
    void TearDown() override {
        finestra_->bt_stoppreascoltaClick();
        finestra_.reset();
        PathFluidsynth.clear();
        PathFFplay.clear();
        HookCedeUI = nullptr;
        ReimpostaStatiModuli();
    }
    template <typename T>
    T* Trova(const char* nome) {
        T* w = finestra_->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    std::string Avvii() const { return dir_.file("fluidsynth.avvii"); }
    // The song and SoundFont in the fields, engine chosen, no muted guide.
    void Carica(const std::string& midi, const std::string& banco, int motore) {
        Trova<platform::CampoFile>("f_midikar")->ImpostaFileName(midi);
        finestra_->FileNameEditChange(finestra_->f_midikar);  // as the field's own edit does
        // A long song would be previewed in its busiest minute; these tests hear all of it.
        QComboBox* finestre = Trova<QComboBox>("cb_finestra");
        finestre->setCurrentIndex(finestre->count() - 1);
        Trova<platform::CampoFile>("f_sf2")->ImpostaFileName(banco);
        Trova<QSlider>("tb_chmute")->setValue(0);
        Trova<QGroupBox>("RadioGroupMotore")->findChildren<QRadioButton*>()[motore]->click();
    }
    // One preview, then Stop; the number of fluidsynth runs it made.
    size_t Preascolta() {
        const size_t prima = Righe(Avvii());
        Trova<QPushButton>("bt_preascolta")->click();
        EXPECT_TRUE(finestra_->Job.InRiproduzione) << Trova<QLabel>("Label10")->text().toStdString();
        EXPECT_TRUE(finestra_->Job.ProcessoFFplay.Presente());
        finestra_->bt_stoppreascoltaClick();
        EXPECT_FALSE(finestra_->Job.InRiproduzione);
        return Righe(Avvii()) - prima;
    }
    std::string Log(const std::string& midi) const {
        return ContenutoFile(CartellaFilesDelMidi(midi) + fs::path(midi).stem().string() + "_log_diagnosi.txt");
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

// Engine 1 on a seven-channel song: the preview WAV, its reports and its cache; the same
// click again replays it without a renderer, also after a rule proposal was turned down; a key change or a grid bank replaced under its
// own name renders again.
TEST_F(PreascoltoBrevinto, e2eStudioCacheECambiamenti) {
    const std::string sorgente = Ambiente("TOBRISA_E2E_MIDI", "/usr/share/games/dink/dink/Sound/7.mid");
    const std::string banco = Ambiente("TOBRISA_E2E_SF2", "/usr/share/sounds/sf2/TimGM6mb.sf2");
    const int motore = std::atoi(Ambiente("TOBRISA_E2E_ENGINE", "1"));
    if (!fs::exists(sorgente) || !fs::exists(banco)) GTEST_SKIP() << "song or SoundFont missing";
    if (motore < 1) GTEST_SKIP() << "the studio preview is of engines 1 and 2";
    const std::string midi = dir_.file("home/Music/" + fs::path(sorgente).filename().string());
    fs::copy_file(sorgente, midi);
    // Shown, the window proposes the song's rules after each preview; the proposals turned
    // down are stored in the song's settings file and must not count as a change.
    finestra_->show();
    Carica(midi, banco, motore);
    const std::string cartella = CartellaFilesDelMidi(midi);
    const std::string base = cartella + fs::path(midi).stem().string();

    EXPECT_GT(Preascolta(), 0u);
    EXPECT_TRUE(fs::exists(base + "_preview.wav"));
    EXPECT_TRUE(fs::exists(base + "_preview_cache.ini"));
    for (const char* rapporto : {"_diagnosi_base.tsv", "_bilanciamento_ruoli.tsv"})
        EXPECT_TRUE(fs::exists(base + rapporto)) << rapporto;
    EXPECT_TRUE(fs::exists(base + "_diagnosi_base_motore" + std::to_string(motore) + ".tsv"));
    for (const auto& voce : fs::directory_iterator(cartella))
        EXPECT_EQ(voce.path().filename().string().find("_preview_mix_ch"), std::string::npos) << voce.path();
    EXPECT_TRUE(Trova<QPushButton>("bt_preascolta")->isEnabled());

    EXPECT_FALSE(LeggiIni(base + "_sf2.txt", "Proposte2", "Rifiutate").empty()) << "a proposal was turned down";
    EXPECT_EQ(Preascolta(), 0u) << "nothing changed: the cached preview plays";
    EXPECT_NE(Log(midi).find("riascolto immediato"), std::string::npos);

    Trova<QSlider>("tb_tonalita")->setValue(2);
    EXPECT_GT(Preascolta(), 0u);
    // The slider also saves the window settings, whose file is part of the signature.
    EXPECT_NE(Log(midi).find("cambiato: ini, tb_tonalita"), std::string::npos) << Log(midi);
    EXPECT_EQ(Preascolta(), 0u);

    // A grid bank replaced under the same name is a new bank.
    const std::string copia = dir_.file("banchi/piano.sf2");
    fs::create_directories(fs::path(copia).parent_path());
    fs::copy_file(banco, copia);
    Trova<QTableWidget>("sg_canaliConfig")->item(2, 1)->setText(QString::fromStdString(copia));
    EXPECT_GT(Preascolta(), 0u);
    fs::last_write_time(copia, fs::last_write_time(copia) + std::chrono::seconds(5));
    EXPECT_GT(Preascolta(), 0u);
    EXPECT_TRUE(ProcessiRimasti(dir_.percorso().string()).empty());
}

// Engine 0: one render of the whole song, levelled into its own preview WAV, replayed from
// the cache on the next click.
TEST_F(PreascoltoBrevinto, e2eMotoreZero) {
    const std::string sorgente = "/usr/share/games/dink/dink/Sound/7.mid";
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(sorgente) || !fs::exists(banco)) GTEST_SKIP() << "song or SoundFont missing";
    const std::string midi = dir_.file("home/Music/zero.mid");
    fs::copy_file(sorgente, midi);
    Carica(midi, banco, 0);
    EXPECT_GT(Preascolta(), 0u);
    const std::string base = CartellaFilesDelMidi(midi) + "zero";
    EXPECT_TRUE(fs::exists(base + "_preview_motore0.wav"));
    EXPECT_FALSE(fs::exists(base + "_preview.wav"));
    EXPECT_EQ(Preascolta(), 0u);
    EXPECT_TRUE(finestra_->Job.MidiTempPreascolto.empty());
    EXPECT_TRUE(ProcessiRimasti(dir_.percorso().string()).empty());
}

// Engine 2 on real SFZ banks (TimGM6mb exported by polyphone) set in the grid, without a
// global SoundFont: the project's SFZ renderer plays them, and the next click replays.
TEST_F(PreascoltoBrevinto, e2eMotore2BanchiSfz) {
    const std::string sorgente = "/usr/share/games/dink/dink/Sound/12.mid";
    const std::string banchi = CartellaSfzTim();
    if (!fs::exists(sorgente) || banchi.empty()) GTEST_SKIP() << "song or exported SFZ banks missing";
    const std::string midi = dir_.file("home/Music/dodici.mid");
    fs::copy_file(sorgente, midi);
    Carica(midi, "", 2);
    const std::vector<std::string> nomi{"Piano 1.sfz", "Glockenspiel.sfz", "Strings CLP.sfz"};
    QTableWidget* griglia = Trova<QTableWidget>("sg_canaliConfig");
    for (int c = 0; c < static_cast<int>(nomi.size()); ++c)
        griglia->item(c + 2, 1)->setText(QString::fromStdString(banchi + "/" + nomi[c]));  // after "Globale"

    EXPECT_EQ(Preascolta(), 0u) << "no fluidsynth: the SFZ renderer plays every channel";
    const std::string base = CartellaFilesDelMidi(midi) + "dodici";
    ASSERT_TRUE(fs::exists(base + "_preview.wav")) << Log(midi);
    EXPECT_GT(fs::file_size(base + "_preview.wav"), 100000u);
    const std::string log = Log(midi);
    for (size_t c = 0; c < nomi.size(); ++c) {
        const std::string ch = "ch" + std::to_string(c + 1);
        // The bank itself or its in-tune copy.
        const size_t riga = log.find("preascolto " + ch + ": SF usato=");
        ASSERT_NE(riga, std::string::npos) << log;
        EXPECT_NE(log.substr(riga, log.find('\n', riga) - riga).find(" (cella griglia=" + nomi[c] + ")"),
                  std::string::npos) << log;
        EXPECT_NE(log.find("fine " + ch + ": uscita motore=0"), std::string::npos) << log;
    }
    EXPECT_NE(log.find("il preascolto viene creato: nel mix 3 canali su 3 previsti"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(base + "_preview_cache.ini"));
    const size_t righe = Log(midi).size();
    EXPECT_EQ(Preascolta(), 0u);
    EXPECT_NE(Log(midi).find("riascolto immediato", righe), std::string::npos);
    EXPECT_TRUE(ProcessiRimasti(dir_.percorso().string()).empty());
}

// A song file that is not a readable MIDI file ends the preview with a message on every
// engine: no renderer starts, nothing plays, nothing is left in the song folder. Engine 0
// fails in its MIDI rewrite, the studio preview in its channel analysis; a header with a
// cut track gives no channel to render.
TEST_F(PreascoltoBrevinto, BranoIlleggibile) {
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(banco)) GTEST_SKIP() << "SoundFont missing";
    const std::string modifica = "Errore durante la modifica del MIDI.", analisi = "Errore analisi MIDI";
    struct Caso {
        const char* nome;
        std::string byte;
        std::string messaggi[3];  // by engine; "" any message
    } casi[] = {
        {"byte a caso", std::string("\x13\x9c\xfe\x00garbage\x7f\x80", 14), {modifica, analisi, analisi}},
        {"vuoto", "", {modifica, analisi, analisi}},
        {"troncato", std::string("MThd\0\0\0\x06\0\x01\0\x02\x01\xe0MTrk\0\0\x10\0\0\x90\x3c", 26),
         {modifica, "Nessun canale renderizzato per il preascolto.", ""}},
    };
    for (const Caso& c : casi) {
        for (int motore : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.nome) + " motore " + std::to_string(motore));
            const std::string midi = dir_.file("home/Music/rotto.mid");
            std::ofstream(midi, std::ios::binary) << c.byte;
            dialoghi_.Chiamate.clear();
            Carica(midi, banco, motore);
            Trova<QPushButton>("bt_preascolta")->click();
            EXPECT_FALSE(finestra_->Job.InRiproduzione);
            ASSERT_FALSE(dialoghi_.Chiamate.empty());
            if (!c.messaggi[motore].empty()) {
                EXPECT_EQ(dialoghi_.Chiamate.back().Testo, c.messaggi[motore]);
            }
            EXPECT_TRUE(Trova<QPushButton>("bt_preascolta")->isEnabled());
            EXPECT_EQ(Righe(Avvii()), 0u);
            const std::string cartella = CartellaFilesDelMidi(midi);
            if (!fs::exists(cartella)) continue;
            for (const auto& voce : fs::directory_iterator(cartella))
                EXPECT_EQ(voce.path().filename().string().find("_preview"), std::string::npos) << voce.path();
        }
    }
    EXPECT_TRUE(ProcessiRimasti(dir_.percorso().string()).empty());
}

// The checks before any work: each ends with its message and leaves the window idle.
TEST_F(PreascoltoBrevinto, IngressiMancantiEAttesa) {
    const std::string midi = dir_.file("home/Music/brano.mid");
    std::ofstream(midi) << "MThd";
    struct Caso {
        const char* nome;
        std::string midi, banco;
        int motore;
        const char* messaggio;
    } casi[] = {
        {"nessun MIDI", "", "/usr/share/sounds/sf2/TimGM6mb.sf2", 1, "Errore: selezionare un file MIDI/KAR."},
        {"MIDI inesistente", dir_.file("manca.mid"), "/usr/share/sounds/sf2/TimGM6mb.sf2", 1,
         "Errore: selezionare un file MIDI/KAR."},
        {"nessun SoundFont", midi, "", 1, "Errore: selezionare un SoundFont (.sf2)."},
        {"motore 0 senza SoundFont", midi, dir_.file("manca.sf2"), 0, "Errore: selezionare un SoundFont (.sf2)."},
    };
    for (const Caso& c : casi) {
        // Loading the 4-byte file already says that it is not a readable MIDI file.
        Carica(c.midi, c.banco, c.motore);
        dialoghi_.Chiamate.clear();
        Trova<QPushButton>("bt_preascolta")->click();
        ASSERT_EQ(dialoghi_.Chiamate.size(), 1u) << c.nome;
        EXPECT_EQ(dialoghi_.Chiamate[0].Testo, c.messaggio) << c.nome;
        EXPECT_FALSE(finestra_->Job.InRiproduzione) << c.nome;
        EXPECT_TRUE(Trova<QPushButton>("bt_preascolta")->isEnabled()) << c.nome;
    }
    EXPECT_EQ(Righe(Avvii()), 0u);

    // While a preview plays, a new one waits for Stop.
    finestra_->Job.InRiproduzione = true;
    dialoghi_.Chiamate.clear();
    finestra_->bt_preascoltaClick();
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo, "Attendi il termine dell'operazione in corso.");
    finestra_->Job.InRiproduzione = false;
}

}  // namespace
