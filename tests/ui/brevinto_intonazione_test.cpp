// The tuning check of every render through the real Brevinto window, offscreen, on a square
// wave bank from TimGM6mb's export detuned by about 20 cents: engines 1 and 2 correct it and
// leave the ensemble report; a Stop during engine 0's check ends the job as a cancel; with the
// check off nothing is measured.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "analysis/midi_protetto.h"
#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "platform/processo.h"
#include "services/cartelle.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "soundfonts/midi_intonazione.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/stati_moduli.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;

namespace {

// A window test on a bank whose detuning is known: the sample is about 6 cents sharp and tune=14
// adds 14, about 20 in all, so a correction has to be negative. The SF2 is converted from the SFZ,
// so the engines work on the same sound in either format.
class IntonazioneFinestra : public ::testing::Test {
protected:
    void SetUp() override {
        // After a skip here the test body is left out but TearDown still runs, with finestra_
        // null, which reset() accepts.
        if (CartellaSfzTim().empty() || !fs::exists("/usr/bin/polyphone")) GTEST_SKIP() << "no exported banks";
        fs::create_directories(dir_.file("bin"));
        // PATH now names an empty folder, so polyphone is started by its full path below.
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ReimpostaStatoServizi();
        finestra_ = std::make_unique<TFbrevinto>();
        fs::copy_file(CartellaSfzTim() + "/samples/Square Wave C1.wav", dir_.file("square.wav"));
        // The sample itself sounds about 6 cents sharp at its key centre.
        std::ofstream(dir_.file("quadra.sfz")) << "<region>\nsample=square.wav\nlokey=0 hikey=127\npitch_keycenter=48\n"
                                                  "loop_mode=loop_continuous\nloop_start=3\nloop_end=339\ntune=14\n";
        // Polyphone is a Qt program too, and the offscreen platform lets it convert without a
        // display. The result is quadra.sf2 beside the SFZ.
        platform::OpzioniProcesso opzioni;
        opzioni.imposta = {{"QT_QPA_PLATFORM", "offscreen"}};
        platform::EseguiProgramma("/usr/bin/polyphone",
                                  {"-1", "-i", dir_.file("quadra.sfz"), "-d", dir_.percorso().string(), "-o", "quadra"},
                                  opzioni);
    }
    void TearDown() override {
        finestra_.reset();
        HookCedeUI = nullptr;
        ReimpostaStatiModuli();
    }

    // Looks the widget up by object name at any depth. A missing one is reported with its name and
    // returned as null.
    template <typename T>
    T* Trova(const char* nome) {
        T* w = finestra_->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }

    // Two channels, each holding one note for two seconds, the second after the first.
    std::string Canzone() {
        const std::string midi = dir_.file("home/Music/duetto.mid");
        TArrayEventi eventi;
        for (uint8_t c = 0; c < 2; ++c) {
            TEventoMidi programma;
            programma.Tipo = 0xC0;
            programma.Canale = c;
            eventi.push_back(programma);  // piano: the one preset of the bank made from the square wave
        }
        // With 480 ticks to a quarter and the MIDI default of 120 beats a minute, 960 ticks last a
        // second: channel 1 sounds from 0 to 2 s and channel 2 from 1 to 3 s, so they overlap for
        // one second. Velocity 0 ends a note.
        eventi.push_back(Nota(0, 0, 60, 100));
        eventi.push_back(Nota(1920, 0, 60, 0));
        eventi.push_back(Nota(960, 1, 67, 100));
        eventi.push_back(Nota(2880, 1, 67, 0));
        // The list is not in time order, as 1920 comes before 960. Ordine records the insertion
        // order: the programs get 0 and 1 and the notes 2 to 5, so the programs rank ahead.
        for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
        ScriviMidiFormato0(midi, 480, eventi);
        return midi;
    }

    // Fills in the window as a user would and presses the button. The click comes back when the
    // job has ended, so the tests can check files, log and dialogs right after it; anything that
    // must happen during the job needs a timer.
    void Avvia(const std::string& midi, const std::string& banco, int motore) {
        Trova<platform::CampoFile>("f_midikar")->ImpostaFileName(midi);
        Trova<platform::CampoFile>("f_sf2")->ImpostaFileName(banco);
        Trova<QSlider>("tb_chmute")->setValue(0);
        const auto motori = Trova<QGroupBox>("RadioGroupMotore")->findChildren<QRadioButton*>();
        ASSERT_GT(motori.size(), motore);
        motori[motore]->click();
        Trova<QPushButton>("bt_creafileaudio")->click();
    }

    static std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

    // The private temporary folder's entries, the reusable tuned bank variants aside.
    static std::set<std::string> Temporanei() {
        // The names taken before and after a job must be equal, so a file left behind shows up as
        // an extra entry.
        std::set<std::string> nomi;
        for (const auto& e : fs::directory_iterator(platform::CartellaTemporanea())) {
            const std::string nome = e.path().filename().string();
            if (nome.rfind("zor_registro_", 0) != 0) nomi.insert(nome);
        }
        return nomi;
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(IntonazioneFinestra, e2eMotori1e2CorreggonoIlBancoStonato) {
    for (const int motore : {1, 2}) {
        SCOPED_TRACE("motore " + std::to_string(motore));
        dialoghi_.Chiamate.clear();
        const std::string midi = Canzone();
        const std::string cartella = CartellaFilesDelMidi(midi);
        // Both engines write the same file names, so the first one's results are removed before
        // they could satisfy the checks for the second.
        fs::remove_all(cartella);
        const auto temp = Temporanei();
        Avvia(midi, dir_.file(motore == 1 ? "quadra.sf2" : "quadra.sfz"), motore);
        EXPECT_TRUE(fs::exists(cartella + "duetto_0.mp3"));
        ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
        const std::string log = Leggi(cartella + "duetto_log_diagnosi.txt");
        EXPECT_NE(log.find("intonazione: canale affidato al pool parallelo"), std::string::npos) << log;
        // The trailing minus is part of the search: the bank is sharp, so both engines must
        // correct downwards.
        EXPECT_NE(log.find(motore == 1 ? "intonazione: ch1: compensazione SF2 -"
                                       : "intonazione: ch1: variante SFZ temporanea, correzione -"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("intonazione: insieme: rapporto "), std::string::npos) << log;
        EXPECT_TRUE(fs::exists(cartella + "duetto_intonazione_insieme.tsv"));
        for (const auto& voce : fs::directory_iterator(cartella)) {
            EXPECT_NE(voce.path().extension(), ".wav") << voce.path();
            EXPECT_NE(voce.path().extension(), ".mid") << voce.path();
        }
        // Released before the comparison, so that what the protected MIDI holds is not counted as
        // a leftover of the job.
        LiberaMidiProtetto();
        EXPECT_EQ(Temporanei(), temp);
        EXPECT_TRUE(Trova<QLabel>("Label10")->text().isEmpty());
        EXPECT_FALSE(finestra_->OperazioneInCorso());
    }
}

// Engine 0 compares the parts as rendered, beside the sums that turn them into stems: every
// part is read whole, and the diagnosis is logged before the parts' timing line.
TEST_F(IntonazioneFinestra, e2eMotore0ConfrontaLePartiComeRenderizzate) {
    const std::string midi = Canzone();
    const std::string cartella = CartellaFilesDelMidi(midi);
    Avvia(midi, dir_.file("quadra.sf2"), 0);
    EXPECT_TRUE(fs::exists(cartella + "duetto_0.mp3"));
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    const std::string log = Leggi(cartella + "duetto_log_diagnosi.txt");
    EXPECT_EQ(log.find("conversione traccia non riuscita"), std::string::npos) << log;
    // The positions of the first matches stand for the order of the log: a part, then the report,
    // then the timing.
    const size_t parte = log.find("intonazione: insieme main_ch1.wav: ");
    const size_t rapporto = log.find("intonazione: insieme: rapporto ");
    const size_t tempi = log.find("TEMPI motore 0 - render parti: ");
    ASSERT_NE(parte, std::string::npos) << log;
    ASSERT_NE(rapporto, std::string::npos) << log;
    EXPECT_LT(parte, rapporto);
    EXPECT_LT(rapporto, tempi) << log;
    const std::string tsv = Leggi(cartella + "duetto_intonazione_insieme.tsv");
    EXPECT_NE(tsv.find("# main_ch1.wav: "), std::string::npos) << tsv;
    EXPECT_NE(tsv.find("# main_ch2.wav: "), std::string::npos) << tsv;
    EXPECT_FALSE(finestra_->OperazioneInCorso());
}

TEST_F(IntonazioneFinestra, StopDuranteIlControlloDelMotoreZero) {
    const std::string midi = Canzone();
    bool visto = false;
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        // The timer is served by the event loop that runs inside the job. Every 10 ms it reads the
        // status label, and it presses Stop once, on the exact text of the check. visto is set
        // before the click, so a timeout handled during the click does not press again.
        if (visto || Trova<QLabel>("Label10")->text().toStdString() != "Analisi dell'intonazione...") return;
        visto = true;
        Trova<QPushButton>("bt_stoppreascolta")->click();
    });
    guarda.start(10);
    Avvia(midi, dir_.file("quadra.sf2"), 0);
    guarda.stop();
    EXPECT_TRUE(visto);
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo, "Conversione annullata.");
    const std::string log = Leggi(CartellaFilesDelMidi(midi) + "duetto_log_diagnosi.txt");
    // The time of the check is logged even when Stop cuts it short.
    EXPECT_NE(log.find("intonazione: tempo controllo "), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(CartellaFilesDelMidi(midi) + "duetto_0.mp3"));
    EXPECT_TRUE(Trova<QLabel>("Label10")->text().isEmpty());
    EXPECT_FALSE(finestra_->OperazioneInCorso());
}

// The previews render as the job would: the same check of the bank before each render.
TEST_F(IntonazioneFinestra, IPreascoltiControllanoIlBancoComeIlLavoro) {
    // ffplay plays through SDL, and the dummy driver lets it run without a sound device.
    ambiente_.Imposta("SDL_AUDIODRIVER", "dummy");
    const std::string midi = Canzone();
    const std::string log = CartellaFilesDelMidi(midi) + "duetto_log_diagnosi.txt";
    struct Caso {
        int motore;
        const char* banco;
        bool canale;
    } casi[] = {{0, "quadra.sf2", false}, {1, "quadra.sf2", true}, {2, "quadra.sfz", true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE("motore " + std::to_string(c.motore) + (c.canale ? ", canale" : ""));
        // Removing the log makes each case read the lines of its own render; a log that does not
        // exist yet is no error.
        fs::remove(log);
        Trova<platform::CampoFile>("f_midikar")->ImpostaFileName(midi);
        Trova<platform::CampoFile>("f_sf2")->ImpostaFileName(dir_.file(c.banco));
        Trova<QGroupBox>("RadioGroupMotore")->findChildren<QRadioButton*>()[c.motore]->click();
        if (c.canale) {
            // Row 2 is channel 1, and the channel preview works on the grid's current row.
            Trova<QTableWidget>("sg_canaliConfig")->setCurrentCell(2, 0);
            Trova<QPushButton>("bt_preascoltacanale")->click();
        } else {
            Trova<QPushButton>("bt_preascolta")->click();
        }
        // When the click returns, the render is over and the player has started; Stop ends it
        // before the next case.
        EXPECT_TRUE(finestra_->Job.InRiproduzione);
        Trova<QPushButton>("bt_stoppreascolta")->click();
        const std::string testo = Leggi(log);
        EXPECT_NE(testo.find("intonazione: tempo controllo "), std::string::npos) << testo;
        // The SFZ bank is put in tune as a whole first, so its own check then finds nothing to do.
        EXPECT_NE(testo.find(c.motore == 2 ? "banco SFZ quadra.sfz: banco corretto" : "compensazione SF2 -"),
                  std::string::npos)
            << testo;
    }
    // A full job ends with one dialog, while a preview shows none.
    EXPECT_TRUE(dialoghi_.Chiamate.empty());
}

TEST_F(IntonazioneFinestra, ControlloSpentoNessunaMisura) {
    // Appended, so settings already in the file stay. The temporary stream is closed at the end of
    // the statement, before the job reads the value.
    std::ofstream(PercorsoIniPrincipale(), std::ios::app) << "[Opzioni]\nControlloIntonazione=0\n";
    const std::string midi = Canzone();
    Avvia(midi, dir_.file("quadra.sf2"), 1);
    EXPECT_TRUE(fs::exists(CartellaFilesDelMidi(midi) + "duetto_0.mp3"));
    const std::string log = Leggi(CartellaFilesDelMidi(midi) + "duetto_log_diagnosi.txt");
    EXPECT_NE(log.find("controlli intonazione: SoundFont=spento"), std::string::npos) << log;
    // The header's own line is the only one that names the tuning.
    size_t righe = 0;
    // The text searched for also ends "controlli intonazione: " in the header, which gives the
    // count of 1; a measurement would add its own line and make it at least 2.
    for (size_t i = log.find("intonazione: "); i != std::string::npos; i = log.find("intonazione: ", i + 1)) ++righe;
    EXPECT_EQ(righe, 1u) << log;
    EXPECT_FALSE(fs::exists(CartellaFilesDelMidi(midi) + "duetto_intonazione_insieme.tsv"));
}

}  // namespace
