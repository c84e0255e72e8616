#include "ui/brevinto.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/ambiente_prova.h"
#include "services/archivio.h"
#include "services/archivio_media.h"
#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "analysis/midi_protetto.h"
#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"
#include "services/stato_servizi.h"

namespace fs = std::filesystem;

namespace {

// The window in a home of its own, with nothing on PATH (no file manager is opened).
class FinestraBrevinto : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.file("bin"));
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ReimpostaStatoServizi();
        finestra_ = std::make_unique<TFbrevinto>();
    }
    void TearDown() override {
        finestra_.reset();
        HookCedeUI = nullptr;
        ReimpostaStatiModuli();
    }
    template <typename T>
    T* Trova(const char* nome) {
        T* w = finestra_->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> testi;
        for (const auto& c : dialoghi_.Chiamate) testi.push_back(c.Testo);
        return testi;
    }
    std::string CreaFileDallaFinestra(const std::string& sorgente, const std::string& banco, int motore,
                                      bool doveSta = false);
    // Whether the archive of that kind lists the file.
    static bool NellArchivio(const std::string& percorso, TFormatoArchivio formato) {
        const TStatoArchivio prima = StatoArchivio;
        StatoArchivio.FormatoCorrente = formato;
        StatoArchivio.PercorsoArchivio = CartellaDatiZor() + NomeFileArchivio(formato, SuffissoSistema());
        StatoArchivio.RadiceBrani = LeggiRadice(StatoArchivio.PercorsoArchivio);
        const auto voci = CaricaArchivio();
        StatoArchivio = prima;
        return std::any_of(voci.begin(), voci.end(), [&](const TVoceArchivio& v) { return v.Percorso == percorso; });
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(FinestraBrevinto, ComponentiConIlLoroNome) {
    for (const char* nome : {"f_midikar", "f_sf2", "cb_riverberoIR", "tb_tonalita", "tb_drumintens", "tb_volume",
                             "tb_chmute", "tb_chmute2ch", "RadioGroupMotore", "sg_canaliConfig", "bt_creafileaudio",
                             "bt_stoppreascolta", "ProgressBar1", "Label10"})
        EXPECT_NE(finestra_->findChild<QObject*>(QString::fromLatin1(nome)), nullptr) << nome;
    EXPECT_EQ(Trova<QSlider>("tb_chmute")->value(), 4);
    EXPECT_EQ(Trova<QSlider>("tb_volume")->value(), 90);
    EXPECT_EQ(finestra_->Suono->IndiceMotore(), 0);
    // The two fixed choices, then the rooms the build ships.
    ASSERT_GE(finestra_->Suono->ListaIR.size(), 5u);
    EXPECT_EQ(finestra_->Suono->ListaIR[0], "");
    EXPECT_EQ(finestra_->Suono->ListaIR[1], "");
    EXPECT_EQ(fs::path(finestra_->Suono->ListaIR[2]).filename(), "hall.wav");
    EXPECT_EQ(HookCedeUI, &PompaEventiUI);
    EXPECT_TRUE(Trova<QLabel>("Label10")->text().isEmpty());
}

// Every arrangement preset is listed under its own name, "R&B" included (a lone ampersand
// would be drawn as a mnemonic and read "RB").
TEST_F(FinestraBrevinto, PresetArrangiamentiConIlNomeIntero) {
    const auto voci = finestra_->Menu->MenuPresetArrangiamenti->actions();
    ASSERT_GE(voci.size(), kNumeroStili);
    for (int32_t i = 0; i < kNumeroStili; ++i) EXPECT_EQ(voci[i]->iconText().toStdString(), NomeStileGenere(i));
}

TEST_F(FinestraBrevinto, FileTrascinati) {
    finestra_->FormDropFiles({"/x/Canzone.KAR"});
    EXPECT_EQ(finestra_->f_midikar->FileName(), "/x/Canzone.KAR");
    finestra_->FormDropFiles({"/x/a.mid", "/x/b.sf2", "/x/c.midi"});
    EXPECT_EQ(finestra_->f_midikar->FileName(), "/x/c.midi");
    EXPECT_EQ(finestra_->f_sf2->FileName(), "/x/b.sf2");
    EXPECT_TRUE(dialoghi_.Chiamate.empty());
    finestra_->FormDropFiles({"/x/suono.wav"});
    EXPECT_EQ(Messaggi(), std::vector<std::string>{
                              "Trascina un file .mid/.kar/.midi (per il campo MIDI) oppure .sf2/.sfz (per il SoundFont)."});
    EXPECT_EQ(finestra_->f_midikar->FileName(), "/x/c.midi");
}

TEST_F(FinestraBrevinto, ChiusuraRifiutataMentreElabora) {
    finestra_->ImpostaOperazioneInCorso(true);
    EXPECT_FALSE(finestra_->ChiusuraControllata());
    finestra_->ImpostaOperazioneInCorso(false);
    EXPECT_TRUE(finestra_->ChiusuraControllata());
    finestra_->FormClose();
    EXPECT_TRUE(finestra_->Job.RichiestaAnnullo);
}

// A song dropped into the MIDI field brings its own grid and track texts into sg_canaliConfig.
TEST_F(FinestraBrevinto, LaGrigliaSegueIlBrano) {
    const std::string sorgente = "/usr/share/games/dink/dink/Sound/12.mid";
    if (!fs::exists(sorgente)) GTEST_SKIP();
    const std::string midi = dir_.file("home/Music/brano.mid");
    fs::copy_file(sorgente, midi);
    TCanaliSidecarArray canali;
    canali[2].Volume = 55;
    canali[2].Muto = true;
    SalvaSidecarGriglia(midi, "/banchi/g.sf2", 80, canali);
    auto* griglia = Trova<QTableWidget>("sg_canaliConfig");
    EXPECT_EQ(griglia->item(4, 0)->text().toStdString(), "Ch3");
    finestra_->FormDropFiles({midi});
    EXPECT_EQ(griglia->item(1, 1)->text().toStdString(), "/banchi/g.sf2");
    EXPECT_EQ(griglia->item(4, 3)->text().toStdString(), "55");
    EXPECT_EQ(griglia->item(4, 4)->text().toStdString(), "Si");
    bool attivo = false;
    for (int r = 2; r < 18; ++r) attivo = attivo || griglia->item(r, 2)->text().startsWith(QStringLiteral("Attivo"));
    EXPECT_TRUE(attivo);
}

TEST_F(FinestraBrevinto, ControlliDiRender) {
    EXPECT_EQ(Trova<QLabel>("lton")->text().toStdString(), "0 semitoni");
    EXPECT_EQ(Trova<QLabel>("lmute")->text().toStdString(), "4");
    EXPECT_EQ(Trova<QLabel>("lmute1")->text().toStdString(), "Nessuno");
    EXPECT_EQ(Trova<QLabel>("lvol")->text().toStdString(), "90%");
    Trova<QSlider>("tb_tonalita")->setValue(-2);
    EXPECT_EQ(Trova<QLabel>("lton")->text().toStdString(), "-2 semitoni");

    auto* griglia = Trova<QTableWidget>("sg_canaliConfig");
    Trova<QSlider>("tb_chmute")->setValue(6);
    EXPECT_EQ(griglia->item(7, 4)->text().toStdString(), "Si");
    EXPECT_EQ(griglia->item(5, 4)->text().toStdString(), "No");

    Trova<QComboBox>("cb_drumkit")->setCurrentIndex(5);
    EXPECT_EQ(finestra_->KitBatteriaScelto(), 25);
    EXPECT_TRUE(finestra_->BatteriaSenzaRiverberoScelta());
    finestra_->Suono->ImpostaKitBatteria(48);
    EXPECT_EQ(Trova<QComboBox>("cb_drumkit")->currentIndex(), 8);

    finestra_->AggiornaStato(true);
    EXPECT_FALSE(Trova<QPushButton>("bt_creafileaudio")->isEnabled());
    EXPECT_FALSE(Trova<QComboBox>("cb_riverberoIR")->isEnabled());
    EXPECT_TRUE(Trova<QPushButton>("bt_stoppreascolta")->isEnabled());
    finestra_->AggiornaStato(false);
    EXPECT_TRUE(Trova<QSlider>("tb_volume")->isEnabled());
    EXPECT_TRUE(Trova<QComboBox>("cb_riverberoIR")->isEnabled());
}

std::string LeggiTutto(const std::string& percorso);

// The Stop button, pressed while fluidsynth runs, ends the job through the event loop the
// job keeps pumping.
TEST_F(FinestraBrevinto, StopDuranteIlRender) {
    const std::string midi = dir_.file("home/Music/brano.mid");
    const std::string banco = dir_.file("banco.sf2");
    ScriviFile(midi, FileMidi(0, 1, 480, {ChunkTraccia({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00})}));
    ScriviFile(banco, {'R', 'I', 'F', 'F'});
    PathFluidsynth = ScriviProgrammaFinto(dir_.percorso(), "fluidsynth", "exec /bin/sleep 30");
    finestra_->FormDropFiles({midi, banco});
    auto* stop = Trova<QPushButton>("bt_stoppreascolta");
    bool occupatoAlClic = false;
    QTimer::singleShot(300, stop, [&] {
        occupatoAlClic = finestra_->OperazioneInCorso() && !Trova<QPushButton>("bt_creafileaudio")->isEnabled();
        stop->click();
    });
    Trova<QPushButton>("bt_creafileaudio")->click();
    EXPECT_TRUE(occupatoAlClic);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{"Conversione annullata."});
    EXPECT_FALSE(finestra_->OperazioneInCorso());
    EXPECT_FALSE(fs::exists(CartellaFilesDelMidi(midi) + "brano_0.mp3"));
    EXPECT_FALSE(fs::exists(CartellaFilesDelMidi(midi) + "brano_tobrisa_temp.wav"));
}

// Stop pressed while the final mix runs ends the job as a cancel and keeps the earlier MP3.
TEST_F(FinestraBrevinto, StopDuranteIlMixingFinale) {
    if (!fs::exists("/usr/share/sounds/sf2/TimGM6mb.sf2") || !fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP();
    const std::string midi = dir_.file("home/Music/brano.mid");
    // A minute of piano: long enough that the mix, which runs in this process, is still at
    // work when Stop arrives.
    ScriviFile(midi, FileMidi(0, 1, 480, {ChunkTraccia({0x00, 0xC0, 0, 0x00, 0x90, 60, 100, 0x83, 0xC2, 0x00, 0x80, 60, 0,
                                                        0x00, 0xFF, 0x2F, 0x00})}));
    const std::string mp3 = CartellaFilesDelMidi(midi) + "brano_0.mp3";
    fs::create_directories(CartellaFilesDelMidi(midi));
    std::ofstream(mp3) << "vecchio";
    // The real ffmpeg everywhere but in an encoding by the program, which waits to be stopped.
    PathFFmpeg = ScriviProgrammaFinto(dir_.percorso(), "ffmpeg",
                                      "for a; do case \"$a\" in *.mp3) exec /bin/sleep 30;; esac; done\n"
                                      "exec /usr/bin/ffmpeg \"$@\"");
    PathFluidsynth = "/usr/bin/fluidsynth";
    finestra_->FormDropFiles({midi, "/usr/share/sounds/sf2/TimGM6mb.sf2"});
    dialoghi_.Chiamate.clear();
    dialoghi_.Risposte.push_back(platform::RispostaMessaggio::rmSi);
    QTimer sorveglia;
    bool fermatoNelMix = false;
    int avanzamento = 0;
    QObject::connect(&sorveglia, &QTimer::timeout, [&] {
        avanzamento = std::max(avanzamento, finestra_->ProgressBar1->value());
        if (!fermatoNelMix && finestra_->Label10->text().startsWith(QStringLiteral("Mixing e Mastering finale"))) {
            fermatoNelMix = true;
            // Tied to the watch, so that it can never fire into a later test.
            QTimer::singleShot(0, &sorveglia, [&] { finestra_->bt_stoppreascoltaClick(); });
        }
    });
    sorveglia.start(20);
    Trova<QPushButton>("bt_creafileaudio")->click();
    EXPECT_TRUE(fermatoNelMix);
    EXPECT_GE(avanzamento, 80) << "the bar moved on through the render to the mix";
    const auto messaggi = Messaggi();
    ASSERT_FALSE(messaggi.empty());
    EXPECT_EQ(messaggi.back(), "Conversione annullata.");
    EXPECT_TRUE(LeggiTutto(mp3) == "vecchio") << "the earlier MP3 is kept";
    EXPECT_FALSE(finestra_->OperazioneInCorso());
    EXPECT_EQ(Trova<QProgressBar>("ProgressBar1")->value(), 0);
}

TEST_F(FinestraBrevinto, SenzaMidiIlMessaggio) {
    Trova<QPushButton>("bt_creafileaudio")->click();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{"Errore: selezionare un file MIDI/KAR."});
    EXPECT_FALSE(finestra_->OperazioneInCorso());
}

std::string LeggiTutto(const std::string& percorso) { return ContenutoFile(percorso); }

std::set<std::string> ElencoCartella(const std::string& cartella) {
    std::set<std::string> nomi;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cartella, ec)) nomi.insert(e.path().filename().string());
    return nomi;
}

// The main road through the window's own controls, with the real fluidsynth and ffmpeg. A
// song given by the caller is used where it lies (its products land beside it); the
// default lyrics fixture is copied into the temporary home. Returns the song used.
std::string FinestraBrevinto::CreaFileDallaFinestra(const std::string& sorgente, const std::string& banco, int motore,
                                                    bool doveSta) {
    std::string midi = sorgente;
    if (!doveSta) {
        midi = dir_.file("home/Music/" + fs::path(sorgente).filename().string());
        fs::copy_file(sorgente, midi);
    }
    const std::string cartella = CartellaFilesDelMidi(midi);
    const std::string base = fs::path(midi).stem().string();
    const auto temp = ElencoCartella(platform::CartellaTemporanea());
    Trova<platform::CampoFile>("f_midikar")->ImpostaFileName(midi);
    Trova<platform::CampoFile>("f_sf2")->ImpostaFileName(banco);
    Trova<QSlider>("tb_chmute")->setValue(0);
    const auto motori = Trova<QGroupBox>("RadioGroupMotore")->findChildren<QRadioButton*>();
    EXPECT_GT(motori.size(), motore);
    if (motori.size() <= motore) return midi;
    motori[motore]->click();
    EXPECT_EQ(finestra_->Suono->IndiceMotore(), motore);
    Trova<QPushButton>("bt_creafileaudio")->click();

    const std::string mp3 = cartella + base + "_0.mp3";
    EXPECT_TRUE(fs::exists(mp3));
    EXPECT_EQ(dialoghi_.Chiamate.size(), 1u);
    const std::string inizio = motore == 2 ? "Conversione HigherQuality sfz completata!\nFile MP3: "
                                           : "Conversione completata con successo!\nFile MP3: ";
    if (!dialoghi_.Chiamate.empty()) {
        EXPECT_EQ(dialoghi_.Chiamate[0].Testo.rfind(inizio + mp3, 0), 0u) << dialoghi_.Chiamate[0].Testo;
    }
    // No stem, working MIDI or temporary file is left, here or in the private folder.
    for (const auto& voce : fs::directory_iterator(cartella)) {
        EXPECT_NE(voce.path().extension(), ".wav") << voce.path();
        EXPECT_NE(voce.path().extension(), ".mid") << voce.path();
    }
    // The voice-protected song copy is kept for later jobs on the same song until the program
    // ends; once it is let go, the private folder is as before.
    LiberaMidiProtetto();
    EXPECT_EQ(ElencoCartella(platform::CartellaTemporanea()), temp);
    const std::string log = LeggiTutto(cartella + base + "_log_diagnosi.txt");
    EXPECT_NE(log.find("CREA FILE AUDIO"), std::string::npos) << log;
    EXPECT_TRUE(NellArchivio(midi, arMidi));
    EXPECT_EQ(Trova<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_TRUE(Trova<QLabel>("Label10")->text().isEmpty());
    EXPECT_TRUE(Trova<QPushButton>("bt_creafileaudio")->isEnabled());
    EXPECT_FALSE(finestra_->OperazioneInCorso());
    return midi;
}

// A karaoke song through the window with the engine that TOBRISA_E2E_ENGINE names (0 unless
// set): the MP3 and its same-name subtitles with the song's lines. TOBRISA_E2E_MIDI and
// TOBRISA_E2E_SF2 put another song and SoundFont in their place.
TEST_F(FinestraBrevinto, e2eCreaFileAudioDallaFinestra) {
    const char* dato = std::getenv("TOBRISA_E2E_MIDI");
    const bool daFuori = dato && *dato;
    const std::string sorgente = daFuori ? dato : TOBRISA_TESTDATA "/midifile/sounds/MIDIOkFormat1-lyrics.mid";
    const std::string banco = Ambiente("TOBRISA_E2E_SF2", "/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (!fs::exists(sorgente) || !fs::exists(banco)) GTEST_SKIP() << "song or SoundFont missing";
    const std::string midi = CreaFileDallaFinestra(sorgente, banco, std::atoi(Ambiente("TOBRISA_E2E_ENGINE", "0")), daFuori);
    if (daFuori) return;  // another song need not have lyrics
    const std::string srt = LeggiTutto(CartellaFilesDelMidi(midi) + fs::path(midi).stem().string() + "_0.srt");
    EXPECT_NE(srt.find(" --> "), std::string::npos) << srt;
    EXPECT_NE(srt.find("Hello"), std::string::npos) << srt;
    EXPECT_NE(srt.find("Karaoke"), std::string::npos) << srt;
    // With its subtitles beside it the MP3 is a lyric-video source.
    EXPECT_TRUE(NellArchivio(CartellaFilesDelMidi(midi) + fs::path(midi).stem().string() + "_0.mp3", arVideo));
}

// Engine 1, every channel of a seven-channel song through its own fluidsynth.
TEST_F(FinestraBrevinto, e2eMotore1DallaFinestra) {
    const std::string sorgente = "/usr/share/games/dink/dink/Sound/7.mid";
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(sorgente) || !fs::exists(banco)) GTEST_SKIP() << "song or SoundFont missing";
    CreaFileDallaFinestra(sorgente, banco, 1);
}

}  // namespace
