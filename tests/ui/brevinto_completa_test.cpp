// The Brevinto window as a user meets it: settings kept between runs, song versions, the file
// fields and their folders, both languages, the layout, the main menu and the channel panel.
#include "ui/brevinto.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "analysis/stato_proteggi_canto.h"
#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/sidecar.h"
#include "platform/qt/tema.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/dialogo_modale.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "lyrics/testi_prova.h"
#include "support/stati_moduli.h"
#include "support/wav_builder.h"
#include "pipeline/lettore_preascolto.h"
#include "platform/cartella_temp.h"
#include "services/percorsi_programmi.h"

namespace fs = std::filesystem;

namespace {

// Both this bank and the MIDI song below are real files. A test that copies one of them stops with
// an exception if it is not there, because `copy_file` throws.
const char* const kTim = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const kCanzoneConTesti = TOBRISA_TESTDATA "/midifile/sounds/MIDIOkFormat1-lyrics.mid";

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// Gives each test its own home, music and settings folders under `dir_`. A test first writes the
// settings or songs it wants found at start and then calls `Apri`, since the window reads its
// settings while it is being built. Dialogs are answered by `dialoghi_`, which also records them
// in `Chiamate`, so tests clear that list just before the step they want to measure.
class BrevintoCompleta : public ::testing::Test {
protected:
    void SetUp() override {
        // This folder stays empty and becomes the whole PATH below, so a program looked up by bare
        // name is not found, whatever the machine has installed.
        fs::create_directories(dir_.file("bin"));
        ambiente_.Imposta("XDG_MUSIC_DIR", dir_.file("home/Music"));
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ReimpostaStatoServizi();
        // Asked for only after the environment and the service state are in place, then kept, so
        // that the tests and the window speak of the same settings file.
        ini_ = PercorsoIniPrincipale();
    }
    void TearDown() override {
        // The window goes first, while the hook, the language and the module state it was working
        // with are still there. Resetting those under a living window would change them in its
        // hands.
        finestra_.reset();
        HookCedeUI = nullptr;
        // The language is shared by the whole process, and some tests end in English. Without this
        // the next test would start with the wrong captions.
        SetLanguage(langIT);
        ReimpostaStatiModuli();
    }
    // `make_unique` builds the new window before the assignment destroys the old one. Tests that
    // open a second window therefore call `finestra_.reset()` first, or two windows would live at
    // once on the same settings file.
    void Apri() { finestra_ = std::make_unique<TFbrevinto>(); }
    // Overwriting lets a test ask for the same name twice. Only the MIDI file is renewed: a song
    // folder already made beside it stays as it is.
    std::string Canzone(const char* nome = "brano.mid") {
        const std::string midi = dir_.file(std::string("home/Music/") + nome);
        fs::copy_file(kCanzoneConTesti, midi, fs::copy_options::overwrite_existing);
        return midi;
    }
    void ScriviIni(const std::string& testo) {
        fs::create_directories(fs::path(ini_).parent_path());
        // Replaces the whole file, so settings from an earlier call do not survive. The temporary
        // stream is closed at the end of the statement, which puts the text on disk before the
        // window can read it.
        std::ofstream(ini_) << testo;
    }
    template <typename T>
    T* Trova(const char* nome) {
        // Searches the whole widget tree by object name and type. A miss is reported here but null
        // is still returned, because a function with a result cannot use ASSERT; a caller that
        // goes on to dereference it will crash.
        T* w = finestra_->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // Takes the row first, while the grid text takes the column first. Row 0 holds the headings,
    // row 1 the global bank, and channel N sits on row N + 1, so channel 4 is row 5. Column 1 is
    // the bank, 3 the volume, 4 the mute and 5 the octave.
    std::string Cella(int riga, int colonna) const { return finestra_->P_sf2->TestiGriglia().Cella(colonna, riga); }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> testi;
        for (const auto& c : dialoghi_.Chiamate) testi.push_back(c.Testo);
        return testi;
    }

    // The order of these members matters: `casa_` is built from the path of `dir_`, so `dir_` must
    // come before it, and the window comes last so that it is destroyed before what it uses.
    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::string ini_;
    std::unique_ptr<TFbrevinto> finestra_;
};

// The start names a real song with lyrics: everything of it is set up while the settings file
// stays as it was; the close saves, and the next window comes back the same.
TEST_F(BrevintoCompleta, AvvioDalleImpostazioniEChiusura) {
    const std::string midi = Canzone();
    ScriviIni("[File]\nUltimoMidi=" + midi + "\nUltimoSf2=" + kTim +
              "\n[Impostazioni]\nMotore=1\nVolume=70\nTonalita=3\nChMute=4\nChMute2=0\nRiverberoIR=1\n");
    // Kept as the raw text, so that even a rewrite with the same values in another order or layout
    // would show as a difference.
    const std::string prima = Leggi(ini_);
    Apri();
    EXPECT_EQ(Leggi(ini_), prima) << "nothing is saved while the settings load";
    EXPECT_EQ(finestra_->f_midikar->FileName(), midi);
    EXPECT_EQ(finestra_->f_sf2->FileName(), kTim);
    EXPECT_EQ(finestra_->Suono->IndiceMotore(), 1);
    EXPECT_EQ(Trova<QSlider>("tb_volume")->value(), 70);
    EXPECT_EQ(Trova<QSlider>("tb_tonalita")->value(), 3) << "the key is restored after the song";
    EXPECT_EQ(Trova<QComboBox>("cb_riverberoIR")->currentIndex(), 1);
    // The guide channel left out of the mix reads as muted in the grid.
    EXPECT_EQ(Cella(5, 4), "Si");
    // Channel 5 is the neighbour of the muted one. With `ChMute=4` and `ChMute2=0` only row 5 may
    // say "Si"; an off-by-one between channel and row would show up here.
    EXPECT_EQ(Cella(6, 4), "No");
    EXPECT_EQ(Trova<QLabel>("lmute")->text().toStdString(), "4");
    EXPECT_EQ(Trova<QComboBox>("cb_configsf2")->count(), 2) << "loading gave the song its own settings file";
    finestra_->show();
    EXPECT_FALSE(finestra_->P_sf2->isHidden()) << "the channel panel opens with the window";
    EXPECT_EQ(Cella(1, 1), kTim);

    finestra_->Suono->tb_volume->setValue(55);
    finestra_->close();
    // Opened after the close, so it reads what really reached the disk and not what the window
    // held in memory.
    platform::FileIni salvato(ini_);
    EXPECT_EQ(salvato.ReadInteger("Impostazioni", "Volume", 0), 55);
    EXPECT_EQ(salvato.ReadString("File", "UltimoMidi", ""), midi);
    EXPECT_EQ(salvato.ReadInteger("Impostazioni", "Motore", -1), 1);
    finestra_.reset();
    Apri();
    EXPECT_EQ(Trova<QSlider>("tb_volume")->value(), 55);
    EXPECT_EQ(finestra_->f_midikar->FileName(), midi);
    // Setting the name and then calling the change handler is how these tests load a song by hand:
    // the first fills the field, the second runs the work that follows an edit.
    finestra_->f_midikar->ImpostaFileName(Canzone("altro.mid"));
    finestra_->FileNameEditChange(finestra_->f_midikar);
    EXPECT_EQ(Trova<QSlider>("tb_tonalita")->value(), 0) << "a new song starts in its own key";
}

// A saved engine number is brought back to one that is on offer. With three engines 4, 3 and 2 all
// become 2; with fewer they fall back to 0. Engine 1 stays 1 in both cases, and numbers outside
// the range, such as -1 and 9, become 0.
TEST_F(BrevintoCompleta, MotoreSalvatoSecondoIMotoriOfferti) {
    struct Caso {
        int salvato;
        int conSfz, senzaSfz;
    } casi[] = {{4, 2, 0}, {3, 2, 0}, {2, 2, 0}, {1, 1, 1}, {-1, 0, 0}, {9, 0, 0}};
    for (const Caso& c : casi) {
        ScriviIni("[Impostazioni]\nMotore=" + std::to_string(c.salvato) + "\n");
        Apri();
        // The number of radio buttons tells which set of engines this machine offers, so the same
        // table serves both kinds of machine.
        const bool sfz = Trova<QGroupBox>("RadioGroupMotore")->findChildren<QRadioButton*>().size() == 3;
        EXPECT_EQ(finestra_->Suono->IndiceMotore(), sfz ? c.conSfz : c.senzaSfz) << c.salvato;
        // The window must be gone before the next round writes its settings, so that nothing it
        // might still save lands on top of them.
        finestra_.reset();
    }
}

// The mend: the global version brings the stored global SoundFont back, so the song's own
// bank never becomes everybody's default.
TEST_F(BrevintoCompleta, VersioneGlobaleRiportaIlSoundFontGlobale) {
    const std::string midi = Canzone();
    const std::string proprio = dir_.file("banchi/proprio.sf2");
    fs::create_directories(fs::path(proprio).parent_path());
    // A copy of the same bank under another path: the sound is identical, and only the file name
    // tells the song's bank from the global one.
    fs::copy_file(kTim, proprio);
    fs::create_directories(CartellaFilesDelMidi(midi));
    // Writing the song's own settings by hand before the window opens makes this a song that
    // already has a version. That is why the combo below starts on index 1 and not on 0, the
    // global version.
    std::ofstream(PercorsoSidecar(midi)) << "[Canali]\nGlobale=" << proprio << "\n";
    ScriviIni("[File]\nUltimoMidi=" + midi + "\nUltimoSf2=" + kTim + "\n");
    Apri();
    auto* versioni = Trova<QComboBox>("cb_configsf2");
    EXPECT_EQ(versioni->currentIndex(), 1);
    EXPECT_EQ(finestra_->f_sf2->FileName(), proprio);
    finestra_->Suono->tb_volume->setValue(60);
    // Reads the settings file and not the field, because at this point the field rightly shows the
    // song's own bank. If that path reached `UltimoSf2`, songs without a version would inherit it.
    EXPECT_EQ(platform::FileIni(ini_).ReadString("File", "UltimoSf2", ""), kTim) << "the song's bank stays its own";
    versioni->setCurrentIndex(0);
    EXPECT_EQ(finestra_->f_sf2->FileName(), kTim);
    EXPECT_EQ(Cella(1, 1), kTim);
    // Going back as well as forth shows that choosing the global version did not overwrite the
    // bank stored with the song.
    versioni->setCurrentIndex(1);
    EXPECT_EQ(finestra_->f_sf2->FileName(), proprio);
}

TEST_F(BrevintoCompleta, PrimoAvvioEFolderRicordati) {
    Apri();
    // The first start picks this bank by itself only where the system has it, so the check is made
    // only there.
    if (fs::exists("/usr/share/sounds/sf2/default-GM.sf2")) {
        EXPECT_EQ(finestra_->f_sf2->FileName(), "/usr/share/sounds/sf2/default-GM.sf2");
    }
    // Comparing as paths forgives doubled slashes, which plain strings would not. A slash at the
    // end still counts: "Music/" and "Music" are different paths.
    EXPECT_EQ(fs::path(finestra_->f_midikar->CartellaIniziale), fs::path(dir_.file("home/Music/")));
    EXPECT_EQ(fs::path(finestra_->f_sf2->CartellaIniziale), fs::path(dir_.file("home/")));
    auto* combo = Trova<QComboBox>("cb_configsf2");
    // With no song loaded there is only the global version, so there is nothing to choose and the
    // combo is disabled.
    EXPECT_EQ(combo->count(), 1);
    EXPECT_FALSE(combo->isEnabled());

    // An accepted song's folder is remembered; a folder deleted since is not offered again.
    const std::string cartella = dir_.file("canzoni");
    fs::create_directories(cartella);
    const std::string midi = cartella + "/a.mid";
    fs::copy_file(kCanzoneConTesti, midi);
    // Queues the answer for the next file dialog. It must be there before the click, because the
    // click asks for it at once.
    dialoghi_.Percorsi.push_back(midi);
    finestra_->f_midikar->findChild<QAbstractButton*>()->click();
    EXPECT_EQ(finestra_->f_midikar->FileName(), midi);
    EXPECT_EQ(finestra_->Impostazioni->LeggiUltimaDir("UltimaDirMidi"), cartella);
    finestra_.reset();
    Apri();
    // The folder comes back through the settings file, as the window that learned it has been
    // destroyed.
    EXPECT_EQ(finestra_->f_midikar->CartellaIniziale, cartella);
    finestra_.reset();
    fs::remove_all(cartella);
    Apri();
    EXPECT_EQ(fs::path(finestra_->f_midikar->CartellaIniziale), fs::path(dir_.file("home/Music/")));
    EXPECT_TRUE(finestra_->f_midikar->FileName() == midi) << "the remembered song stays named";
    // Accepting a file from a folder that does not exist must not replace the stored folder. The
    // value read back is still `cartella`, although that folder has itself been deleted: the check
    // for existence is made when the folder is offered.
    finestra_->Impostazioni->MidiKarAcceptFileName(dir_.file("manca/b.mid"));
    EXPECT_EQ(platform::FileIni(ini_).ReadString("Cartelle", "UltimaDirMidi", ""), cartella);
}

// Values that are not numbers give the default of their field, one by one: volume 90, muted
// channel 4, channel volume 100, octave 0. The window must neither stop nor carry the text
// further.
TEST_F(BrevintoCompleta, ImpostazioniIlleggibiliECelleNonNumeriche) {
    ScriviIni("[Impostazioni]\nVolume=tanto\nChMute=x\n");
    Apri();
    EXPECT_EQ(Trova<QSlider>("tb_volume")->value(), 90);
    EXPECT_EQ(Trova<QSlider>("tb_chmute")->value(), 4);
    const std::string midi = Canzone();
    finestra_->f_midikar->ImpostaFileName(midi);
    finestra_->FileNameEditChange(finestra_->f_midikar);
    // Put straight into the cell, past the sliders that would only write numbers. Selecting the
    // row is what makes the panel read it back.
    finestra_->P_sf2->sg_canaliConfig->item(3, 3)->setText("molto");
    finestra_->P_sf2->sg_canaliConfigSelectCell(3);
    EXPECT_EQ(Trova<QSlider>("tb_volcanale")->value(), 100);
    finestra_->P_sf2->sg_canaliConfig->item(3, 5)->setText("su");
    // "su" counts as octave 0, so one step up gives 1.
    finestra_->P_sf2->bt_tonpiuClick();
    EXPECT_EQ(Cella(3, 5), "1");
    // Closed before its settings file is taken away and replaced below.
    finestra_.reset();

    // A settings file that cannot be read at all: the window starts on its defaults and says so.
    fs::remove(ini_);
    // A folder with the name of the settings file cannot be read as a file by anyone, the
    // superuser included, which removing permissions would not ensure.
    fs::create_directories(ini_);
    dialoghi_.Chiamate.clear();
    Apri();
    EXPECT_EQ(Trova<QSlider>("tb_volume")->value(), 90);
    EXPECT_FALSE(dialoghi_.Chiamate.empty());
}

// A file that is no readable MIDI file says so when it is loaded, not at the export.
TEST_F(BrevintoCompleta, MidiIlleggibileAlCaricamento) {
    Apri();
    // A good song, needed whole so that half of its bytes can serve as the truncated case: the
    // header is right and the data ends too early.
    const std::string buono = Leggi(kCanzoneConTesti);
    struct Caso {
        const char* nome;
        std::string byte;
    } casi[] = {{"casuale", std::string("\x13\x99\x01\xfe\x42 rumore", 11)},
                {"vuoto", ""},
                {"troncato", buono.substr(0, buono.size() / 2)},
                {"solo intestazione", "MThd"}};
    for (const Caso& c : casi) {
        dialoghi_.Chiamate.clear();
        const std::string midi = dir_.file(std::string("home/Music/") + c.nome + ".mid");
        // Binary mode and a string with its own length keep the bytes exactly as given. The empty
        // case still creates the file, so it is a file of zero bytes and not a missing one.
        std::ofstream(midi, std::ios::binary) << c.byte;
        finestra_->f_midikar->ImpostaFileName(midi);
        finestra_->FileNameEditChange(finestra_->f_midikar);
        // Stops the test when there is no message, because the next line reads the first one.
        ASSERT_FALSE(dialoghi_.Chiamate.empty()) << c.nome;
        EXPECT_EQ(dialoghi_.Chiamate[0].Testo, "Il file non e' un file MIDI leggibile:\n" + midi) << c.nome;
    }
    dialoghi_.Chiamate.clear();
    finestra_->f_midikar->ImpostaFileName(Canzone());
    finestra_->FileNameEditChange(finestra_->f_midikar);
    // Other messages are allowed here. Only the one about readability would mean that the earlier
    // bad files had left something behind, or that a good song was refused.
    for (const std::string& m : Messaggi()) EXPECT_EQ(m.find("leggibile"), std::string::npos) << m;
}

// Italian, English, Italian: the captions of both tables, the grid headings and the reverb
// combo in capitals follow the choice.
TEST_F(BrevintoCompleta, CambioLingua) {
    Apri();
    struct Caso {
        const char* nome;
        const char* italiano;
        const char* inglese;
    } casi[] = {{"Label1", "File MIDI / KAR", "MIDI / KAR file"},
                {"Label4", "Tonalità", "Pitch"},
                {"Label5", "Primo canale", "1st channel"},
                {"Label8", "Secondo canale", "2nd channel"},
                {"Label9", "Riverbero", "Reverb"},
                {"Label11", "Versione brano", "Song version"},
                {"LabelDrumKit", "Batteria", "Drum kit"},
                {"Label13", "Seleziona sf2/sfz per canale midi", "Select sf2/sfz per MIDI channel"},
                {"TitoloSezione1", "File sorgente", "Source files"},
                {"TitoloSezione4", "Qualità di rendering", "Rendering quality"},
                {"LabelSottotitolo", "Converti, ascolta e rifinisci il tuo brano", "Convert, preview and refine your song"},
                {"bt_creafileaudioLbl", "Crea File Audio e srt per Video", "Create Audio File and SRT for Video"},
                {"bt_preascoltaLbl", "Pre-Ascolta", "Preview"},
                {"lton", "0 semitoni", "0 semitones"},
                {"lmute1", "Nessuno", "None"}};
    // Runs the same checks for either language, so that the third pass proves the way back to
    // Italian as well as the way out of it.
    const auto controlla = [&](bool inglese) {
        for (const Caso& c : casi)
            EXPECT_EQ(Trova<QLabel>(c.nome)->text().toStdString(), inglese ? c.inglese : c.italiano) << c.nome;
        EXPECT_EQ(Cella(0, 0), inglese ? "Channel" : "Canale");
        EXPECT_EQ(Cella(0, 4), inglese ? "Mute" : "Muto");
        EXPECT_EQ(Trova<QComboBox>("cb_riverberoIR")->itemText(0).toStdString(),
                  inglese ? "NO REVERB SF2 IR" : "NESSUN REVERBERO SF2 IR");
        EXPECT_EQ(Trova<QComboBox>("cb_drumkit")->itemText(0).toStdString(), inglese ? "As in the song" : "Come nel brano");
        EXPECT_EQ(finestra_->Menu->VociMenuPrincipale[1]->text().toStdString(),
                  inglese ? "MIDI song archive..." : "Archivio Brani Midi...");
    };
    controlla(false);
    // Moved off the first entry on purpose: if the combo fell back to index 0 when its texts are
    // replaced, a test left on 0 could not notice.
    Trova<QComboBox>("cb_riverberoIR")->setCurrentIndex(1);
    // This only changes the shared language. The captions already on screen change when
    // `AggiornaTestiForm` is called, so the two go together and in this order.
    SetLanguage(langEN);
    finestra_->AggiornaTestiForm();
    controlla(true);
    EXPECT_EQ(Trova<QComboBox>("cb_riverberoIR")->currentIndex(), 1) << "the choice survives the switch";
    SetLanguage(langIT);
    finestra_->AggiornaTestiForm();
    controlla(false);

    ScriviLogCambioLingua("passo \"etichette\": std::runtime_error: prova");
    const std::string log = Leggi(CartellaLogZor() + "/cambio_lingua_errore.log");
    // One line for one call. The stop also protects the cuts below, since `substr(19)` throws on a
    // text shorter than that, as an empty log would be.
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    // The time stamp "yyyy-MM-dd HH:mm:ss" is 19 characters long, so the first 19 are the date and
    // the rest is two spaces, the message and the line end.
    EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(log.substr(0, 19)), "yyyy-MM-dd HH:mm:ss").isValid());
    EXPECT_EQ(log.substr(19), "  passo \"etichette\": std::runtime_error: prova\n");
}

// Checks the layout at its natural size and then on a narrower area. The client is 1404 wide at
// scale 1 and 12 pixels of the available width are kept back, so 1416 is the width at which the
// scale is exactly 1.
TEST_F(BrevintoCompleta, LayoutAScala1ESuUnoSchermoStretto) {
    Apri();
    if (Sc(960) != 960) GTEST_SKIP() << "the figures are those of a 96-dpi screen";
    finestra_->Layout->ApplicaLayoutModerno(QRect(0, 0, 1416, 680));
    EXPECT_EQ(finestra_->Layout->Cliente->size(), QSize(1404, 632));
    // The y is taken from the button itself, so only x, width and height are checked. The right
    // edge on the next line follows from them: 692 + 468 = 1160, and the export panel starts 8
    // pixels later, at 1168.
    EXPECT_EQ(finestra_->bt_creafileaudio->geometry(), QRect(692, finestra_->bt_creafileaudio->y(), 468, 36));
    EXPECT_EQ(finestra_->Layout->BordoDestroAssoluto(finestra_->bt_creafileaudio), 1160);
    EXPECT_EQ(finestra_->Pulsanti->bt_esportaMidi->x(), 1168);
    EXPECT_EQ(finestra_->Layout->BordoDestroAssoluto(finestra_->Pulsanti->bt_esportaMidi), 1348);
    EXPECT_EQ(finestra_->width(), 1404);
    // The casts give the list one common type, as a braced list of different button classes has
    // none of its own.
    for (QWidget* nascosto : {static_cast<QWidget*>(finestra_->Pulsanti->bt_opzioni),
                              static_cast<QWidget*>(finestra_->Pulsanti->bt_sceltaStile),
                              static_cast<QWidget*>(finestra_->Pulsanti->bt_configcanali),
                              static_cast<QWidget*>(finestra_->Lettore->bt_avanti30)})
        EXPECT_TRUE(nascosto->isHidden()) << nascosto->objectName().toStdString();

    finestra_->Layout->ApplicaLayoutModerno(QRect(100, 0, 1000, 900));
    // (1000 - 12) / 1404 is about 0.704, and positions follow by rounding: 692 * k is about
    // 486.96, so the button is expected at x = 487.
    const double k = (1000 - 12) / 1404.0;
    EXPECT_DOUBLE_EQ(finestra_->Layout->ScalaLayout, k);
    EXPECT_LE(finestra_->width(), 1000);
    // The area starts at x = 100, so the window must be centred inside it and not on the screen:
    // half of the free width is added to that start.
    EXPECT_EQ(finestra_->x(), 100 + (1000 - finestra_->width()) / 2);
    EXPECT_EQ(finestra_->bt_creafileaudio->x(), static_cast<int>(std::nearbyint(692 * k)));
    // Every row of the grid fits or the grid scrolls.
    const QTableWidget* g = finestra_->P_sf2->sg_canaliConfig;
    EXPECT_TRUE(g->rowHeight(1) * g->rowCount() <= g->viewport()->height() ||
                g->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded);

    // The idle text is written by a timer, so the line is emptied and events are run until it
    // returns. The wait gives up after 1500 ms, while the text is due within 750.
    auto* stato = Trova<QLabel>("Label10");
    stato->clear();
    QElapsedTimer tempo;
    tempo.start();
    while (stato->text().isEmpty() && tempo.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_LE(tempo.elapsed(), 750);
    EXPECT_EQ(stato->text().toStdString(), "● Pronto per la conversione");
    // Set by hand, without a player, and put back at the end so that the window is not closed
    // believing that a preview is still playing.
    finestra_->Job.InRiproduzione = true;
    stato->clear();
    finestra_->Layout->TimerStatoTimer();
    EXPECT_TRUE(stato->text().isEmpty()) << "not while the preview plays";
    finestra_->Job.InRiproduzione = false;
}

// The status line never speaks of another song or in another language: opening a song clears
// the last job's message, and a language switch turns the idle line into the new language
// (a job's message is left as it was written).
TEST_F(BrevintoCompleta, LaRigaDiStatoSegueBranoELingua) {
    Apri();
    auto* stato = Trova<QLabel>("Label10");
    const auto carica = [&](const std::string& midi) {
        finestra_->f_midikar->ImpostaFileName(midi);
        finestra_->FileNameEditChange(finestra_->f_midikar);
    };
    // A first song is loaded so that the second one is a real change of song, with a job's message
    // left in between.
    carica(Canzone("primo.mid"));
    stato->setText(QStringLiteral("MIDI corretto esportato."));
    carica(Canzone("secondo.mid"));
    EXPECT_TRUE(stato->text().isEmpty()) << stato->text().toStdString();
    // Called directly instead of waiting for the timer: the emptied line takes the idle text at
    // the next tick.
    finestra_->Layout->TimerStatoTimer();
    EXPECT_EQ(stato->text().toStdString(), "● Pronto per la conversione");

    struct TCaso {
        const char* prima;
        TLanguage lingua;
        const char* dopo;
    };
    const TCaso casi[] = {
        {"● Pronto per la conversione", langEN, "● Ready to convert"},
        {"● Ready to convert", langIT, "● Pronto per la conversione"},
        {"● Ready to convert", langEN, "● Ready to convert"},
        {"MIDI corretto esportato.", langEN, "MIDI corretto esportato."},
    };
    // The rows depend on their order, as each leaves its language on: they start from Italian,
    // English, Italian and English. The third has the idle line already in the target language,
    // and the fourth has a job's message, which must come through untouched.
    for (const TCaso& c : casi) {
        stato->setText(QString::fromUtf8(c.prima));
        SetLanguage(c.lingua);
        finestra_->AggiornaTestiForm();
        EXPECT_EQ(stato->text().toStdString(), c.dopo) << c.prima << " -> " << c.lingua;
    }
}

// Menu entries are known by their tag, which is also their place in `VociMenuPrincipale`. The test
// calls the click handler with the tag, first without a song, then with one, then during an
// operation, and last after the song's folder has gone.
TEST_F(BrevintoCompleta, OgniVoceDelMenu) {
    Apri();
    EXPECT_EQ(finestra_->findChildren<QMenuBar*>().size(), 1u);
    finestra_->Menu->CreaMenuPrincipale();
    EXPECT_EQ(finestra_->findChildren<QMenuBar*>().size(), 1u) << "built once";
    for (int tag : {3, 4, 5, 13}) EXPECT_TRUE(finestra_->Menu->VociMenuPrincipale[tag]->isEnabled()) << tag;

    finestra_->Menu->MenuPrincipaleClick(2);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{"Carica prima un file MIDI/KAR."});
    const std::string midi = Canzone();
    int richieste = 0;
    // Stands in for the archive window and returns the chosen song. The counter shows later that a
    // refused click never got as far as the hook.
    finestra_->Menu->HookArchivioBrani = [&](QWidget*) {
        ++richieste;
        return midi;
    };
    finestra_->Menu->MenuPrincipaleClick(1);
    EXPECT_EQ(finestra_->f_midikar->FileName(), midi);
    EXPECT_EQ(Trova<QLabel>("LabelNomeBrano")->text().toStdString(), "brano");
    bool informazioni = false;
    finestra_->Menu->HookInformazioni = [&] { informazioni = true; };
    finestra_->Menu->MenuPrincipaleClick(7);
    EXPECT_TRUE(informazioni);

    // Busy: the archive and the clean-ups refuse, nothing else runs.
    finestra_->ImpostaOperazioneInCorso(true);
    dialoghi_.Chiamate.clear();
    finestra_->Menu->MenuPrincipaleClick(1);
    finestra_->Menu->MenuPrincipaleClick(11);
    finestra_->Menu->MenuPrincipaleClick(12);
    ASSERT_EQ(dialoghi_.Chiamate.size(), 3u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo, "Attendi il termine dell'operazione in corso.");
    // Still 1 from the click made before the window was busy: the refusal comes before the archive
    // is asked.
    EXPECT_EQ(richieste, 1);
    finestra_->ImpostaOperazioneInCorso(false);

    // Tag 12 starts in the song's folder and is answered "cancel"; tag 11 lists the song's
    // scraps (none) and says so.
    dialoghi_.Chiamate.clear();
    // No folder has been queued for the dialog, and that is what makes it a cancel.
    finestra_->Menu->MenuPrincipaleClick(12);
    ASSERT_FALSE(dialoghi_.Chiamate.empty());
    EXPECT_EQ(dialoghi_.Chiamate[0].Genere, "ScegliCartella");
    dialoghi_.Chiamate.clear();
    finestra_->Menu->MenuPrincipaleClick(11);
    EXPECT_FALSE(dialoghi_.Chiamate.empty());
    // Numbers just outside the menu's entries must do nothing at all, not even show a message.
    for (int tag : {0, 14}) {
        dialoghi_.Chiamate.clear();
        finestra_->Menu->MenuPrincipaleClick(tag);
        EXPECT_TRUE(dialoghi_.Chiamate.empty()) << tag;
    }
    // Tag 13, the bank tuning check, first asks which kind of bank; cancelled, nothing else.
    FBrevinto = finestra_.get();
    dialoghi_.Chiamate.clear();
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmAnnulla};
    finestra_->Menu->MenuPrincipaleClick(13);
    // The global pointer does not own the window, so it is cleared right after the one click it
    // was set for. Left in place it would point to a destroyed window once the test ends.
    FBrevinto = nullptr;
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_NE(dialoghi_.Chiamate[0].Testo.find("Scegli il tipo da controllare"), std::string::npos);
    bool regole = false;
    // Registered before the click, because a modal dialog keeps the click from returning until it
    // is closed.
    QuandoAperto("DlgCorrezioniFamiglia", [&](QDialog*) { regole = true; });
    finestra_->Menu->MenuPrincipaleClick(4);
    EXPECT_TRUE(regole) << "tag 4 opens the audio rules";
    bool stile = false;
    QuandoAperto("DialogoSceltaStile", [&](QDialog*) { stile = true; });
    finestra_->Menu->MenuPrincipaleClick(5);
    EXPECT_TRUE(stile) << "tag 5 opens the style dialog";
    // The song stays loaded while its folder disappears, so the entry that asked for a song at the
    // start now has one and must report the missing folder instead.
    fs::remove_all(dir_.file("home/Music"));
    dialoghi_.Chiamate.clear();
    finestra_->Menu->MenuPrincipaleClick(2);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{"La cartella del MIDI non esiste piu':\n" + dir_.file("home/Music")});
}

// Follows the channel panel from the grid to the sliders and back. Mute lives in two places, the
// grid's column and the two sliders, which must agree after every double click. The steps build on
// each other: the selected row 3 is the one that the octave, volume and clear commands act on.
TEST_F(BrevintoCompleta, ComandiDelPannello) {
    Apri();
    finestra_->f_midikar->ImpostaFileName(Canzone());
    finestra_->FileNameEditChange(finestra_->f_midikar);
    auto* primo = Trova<QSlider>("tb_chmute");
    auto* secondo = Trova<QSlider>("tb_chmute2ch");

    // Double click on channel 6: muted, and the free second slider takes it; again: back.
    finestra_->P_sf2->sg_canaliConfigDblClick(7, 2);
    EXPECT_EQ(Cella(7, 4), "Si");
    EXPECT_EQ(secondo->value(), 6);
    finestra_->P_sf2->sg_canaliConfigDblClick(7, 2);
    EXPECT_EQ(Cella(7, 4), "No");
    EXPECT_EQ(secondo->value(), 0);
    // Row 5 is channel 4, held by the first slider from the start. Unmuting frees that slider to
    // 0, and with both sliders free the next double click gives the channel to the first again.
    finestra_->P_sf2->sg_canaliConfigDblClick(5, 3);
    EXPECT_EQ(Cella(5, 4), "No");
    EXPECT_EQ(primo->value(), 0);
    finestra_->P_sf2->sg_canaliConfigDblClick(5, 3);
    EXPECT_EQ(primo->value(), 4);
    // Row colours: the current row, a muted channel, any other row.
    finestra_->P_sf2->sg_canaliConfigSelectCell(3);
    QTableWidget* g = finestra_->P_sf2->sg_canaliConfig;
    const QImage dipinta = g->grab().toImage();
    const auto sfondo = [&](int riga) {
        // Cell positions are counted from the viewport, so the frame width is added to find them
        // in the picture. Two pixels inside the cell's corner show its background rather than its
        // text.
        return dipinta.pixelColor(g->frameWidth() + g->columnViewportPosition(1) + 2,
                                  g->frameWidth() + g->rowViewportPosition(riga) + 2);
    };
    EXPECT_EQ(sfondo(3), QColor(214, 236, 228));
    EXPECT_EQ(sfondo(5), QColor(246, 214, 214));
    EXPECT_EQ(sfondo(6), QColor(Qt::white));

    // Octaves within -1..+1, each step flashed; a second flash prolongs the first.
    finestra_->P_sf2->bt_tonpiuClick();
    finestra_->P_sf2->bt_tonpiuClick();
    // Two steps up from 0 still read 1, the upper limit. The three steps down further on go 0, -1,
    // -1.
    EXPECT_EQ(Cella(3, 5), "1");
    EXPECT_TRUE(LampeggioInCorso(finestra_->P_sf2->bt_tonpiu));
    // A second flash must reuse the running timer. With two of them, the first to end would put
    // the button back too early.
    EXPECT_EQ(finestra_->P_sf2->bt_tonpiu->findChildren<QTimer*>(QStringLiteral("TimerLampeggio")).size(), 1u);
    for (int i = 0; i < 3; ++i) finestra_->P_sf2->bt_tonmenoClick();
    EXPECT_EQ(Cella(3, 5), "-1");
    QElapsedTimer tempo;
    tempo.start();
    // The flash ends on a timer, which fires only while events are processed. The limit of 3000 ms
    // keeps a flash that never ends from hanging the test.
    while (LampeggioInCorso(finestra_->P_sf2->bt_tonmeno) && tempo.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(LampeggioInCorso(finestra_->P_sf2->bt_tonmeno));
    EXPECT_GE(tempo.elapsed(), 900);

    finestra_->P_sf2->tb_volcanale->setValue(50);
    EXPECT_EQ(Cella(3, 3), "50");
    // Half the amplitude is 20 * log10(0.5), about -6.02 dB, shown with one decimal.
    EXPECT_EQ(finestra_->P_sf2->l_volcanale->text().toStdString(), "50% (-6.0 dB)");
    finestra_->P_sf2->PulisciRigaCanaleClick();
    EXPECT_EQ(Cella(3, 3), "100");
    EXPECT_EQ(Cella(3, 5), "0");

    // Engine 0 blocks the banks per channel, with its message.
    dialoghi_.Chiamate.clear();
    EXPECT_TRUE(finestra_->SfCanaleBloccatoMotoreZero());
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    // `rfind` with start 0 can only match at the beginning, so 0 means that the message starts
    // with this text.
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo.rfind("Con il motore \"MediumQuality sf2\" tutto il brano", 0), 0u);
    finestra_->P_sf2->sg_canaliConfigDblClick(3, 1);
    // The double click on the bank column adds just the refusal to the one already recorded. A
    // file dialog would have been a further call.
    EXPECT_EQ(dialoghi_.Chiamate.size(), 2u) << "the chooser does not open";

    // An SFZ whose samples are missing is refused and the cell kept.
    Trova<QGroupBox>("RadioGroupMotore")->findChildren<QRadioButton*>()[1]->setChecked(true);
    const std::string sfz = dir_.file("muto.sfz");
    // A region that names a sample file which was never written.
    std::ofstream(sfz) << "<region> sample=manca.wav\n";
    dialoghi_.Percorsi.push_back(sfz);
    dialoghi_.Chiamate.clear();
    finestra_->P_sf2->sg_canaliConfigDblClick(3, 1);
    // The first call is the file dialog, the second the refusal, hence the index 1 below.
    ASSERT_EQ(dialoghi_.Chiamate.size(), 2u);
    EXPECT_EQ(dialoghi_.Chiamate[1].Titolo, "SFZ senza campioni audio");
    EXPECT_EQ(Cella(3, 1), "");
    dialoghi_.Percorsi.push_back(kTim);
    // The same gesture with a good bank, to show that the refused file left the cell ready to be
    // filled.
    finestra_->P_sf2->sg_canaliConfigDblClick(3, 1);
    EXPECT_EQ(Cella(3, 1), kTim);

    finestra_->P_sf2->bt_salvaConfigClick();
    EXPECT_TRUE(SidecarEsiste(finestra_->f_midikar->FileName()));
    finestra_->P_sf2->bt_annullaConfigClick();
    // The save just above does not hold the bank in the grid: cancelling empties the cell again.
    EXPECT_EQ(Cella(3, 1), "");
    EXPECT_EQ(Cella(5, 4), "Si") << "the slider's channel stays muted";
}

// A song sung from its first millisecond shows its first lines in the panel too.
TEST_F(BrevintoCompleta, TestiSincronizzatiDiUnCantoCheIniziaSubito) {
    Apri();
    finestra_->show();
    finestra_->TestiSync->BT_TestiSyncClick();
    const std::string midi = dir_.file("home/Music/subito.mid");
    using testi_prova::Lyric;
    // The first lyric sits at 1, almost at the very start, where a line could be lost if a start
    // near zero were taken for no time at all.
    testi_prova::ScriviMidi(midi, 500, {{Lyric(1, "Hey you"), Lyric(418, "out there"), Lyric(835, "in the cold"),
                                         Lyric(1251, "getting lonely"), Lyric(1668, "getting old")}});
    finestra_->f_midikar->ImpostaFileName(midi);
    finestra_->FileNameEditChange(finestra_->f_midikar);
    EXPECT_EQ(finestra_->TestiSync->TestiRigheSync,
              (std::vector<std::string>{"Hey you", "out there", "in the cold", "getting lonely", "getting old"}));
    ASSERT_GT(finestra_->TestiSync->LB_TestiSync->count(), 0);
    EXPECT_EQ(finestra_->TestiSync->LB_TestiSync->item(0)->text().toStdString(), "Hey you");
}

// The lyrics of the song over the grid, the line being sung following the played audio.
TEST_F(BrevintoCompleta, TestiSincronizzati) {
    Apri();
    finestra_->show();
    finestra_->TestiSync->BT_TestiSyncClick();
    auto* titolo = Trova<QLabel>("TitoloTestiSync");
    EXPECT_EQ(titolo->text().toStdString(), "Carica un MIDI per vedere i testi.");
    EXPECT_TRUE(finestra_->Pulsanti->bt_testiSync->property("testiVisibili").toBool());

    const std::string senzaTesti = dir_.file("home/Music/muto.mid");
    // The track holds one note and no text: note on for key 60, note off after 0x60 = 96 ticks,
    // then the end of track. It is a readable song, so the panel must say that the lyrics are
    // missing and not that the file is bad.
    ScriviFile(senzaTesti, FileMidi(0, 1, 480, {ChunkTraccia({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00})}));
    finestra_->f_midikar->ImpostaFileName(senzaTesti);
    finestra_->FileNameEditChange(finestra_->f_midikar);
    EXPECT_EQ(titolo->text().toStdString(), "Questo MIDI non contiene testi utilizzabili.");

    finestra_->f_midikar->ImpostaFileName(Canzone());
    finestra_->FileNameEditChange(finestra_->f_midikar);
    const auto& inizi = finestra_->TestiSync->InizioRigheTestiSync;
    // The checks below need a first and a second line, so a song with fewer ends the test here
    // instead of reading past the end.
    ASSERT_GE(inizi.size(), 2u);
    EXPECT_EQ(titolo->text().toStdString(),
              "Testi sincronizzati - " + std::to_string(inizi.size()) + " righe dal MIDI");
    EXPECT_EQ(finestra_->TestiSync->LB_TestiSync->count(), static_cast<int>(inizi.size()));
    // A hundredth of a second after the start of a line is surely inside it, and the same step
    // before the first line is outside all of them, which gives -1.
    finestra_->TestiSync->AggiornaTestiSync(inizi[1] + 0.01);
    EXPECT_EQ(finestra_->TestiSync->RigaTestiSync, 1);
    finestra_->TestiSync->AggiornaTestiSync(inizi[0] - 0.01);
    EXPECT_EQ(finestra_->TestiSync->RigaTestiSync, -1) << "before the first line";
    // A window of the song plays from its own start: the offset brings it back to the song.
    finestra_->TestiSync->AggiornaTestiSync(inizi[0] + 0.01);
    StatoAudioMixer.Anteprima.AnteprimaOffsetSec = inizi[1];
    // Song time is played time plus the offset: 0.01 + `inizi[1]` falls in the second line,
    // although 0.01 alone would not.
    finestra_->TestiSync->AggiornaTestiSync(0.01);
    EXPECT_EQ(finestra_->TestiSync->RigaTestiSync, 1);
    StatoAudioMixer.Anteprima.AnteprimaOffsetSec = 0;
    SetLanguage(langEN);
    finestra_->AggiornaTestiForm();
    EXPECT_EQ(titolo->text().toStdString(), "Synced lyrics - " + std::to_string(inizi.size()) + " lines from the MIDI");
    // The lyrics are worked out through the temporary folder, and none of the panel's files may
    // stay there once the lines have been read.
    for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea()))
        EXPECT_EQ(voce.path().filename().string().find("zor_testisync_"), std::string::npos) << voce.path();

    // The real player's clock moves the highlight.
    if (!fs::exists("/usr/bin/ffplay")) GTEST_SKIP() << "no ffplay";
    // Lets the player run on a machine without a sound card. Its path is given outright below, as
    // the PATH of these tests leads to an empty folder.
    ambiente_.Imposta("SDL_AUDIODRIVER", "dummy");
    PathFFplay = "/usr/bin/ffplay";
    TFormatoWavProva formato;
    formato.Canali = 1;
    formato.Frequenza = 8000;
    const std::string wav = dir_.file("silenzio.wav");
    // 20 seconds at 8000 samples each, all zero: long enough that the file does not end during the
    // wait of at most 5 seconds.
    ScriviWavProva(wav, formato, std::vector<double>(20 * 8000, 0.0));
    // Playing starts half a second before the second line, so the line is due about 0.5 s into the
    // file.
    StatoAudioMixer.Anteprima.AnteprimaOffsetSec = inizi[1] - 0.5;
    ASSERT_TRUE(AvviaRiproduzione(finestra_->Job, finestra_->Lettore->FinestraLettore(), wav, "preascolto").Avviata());
    QElapsedTimer tempo;
    tempo.start();
    while (finestra_->TestiSync->RigaTestiSync < 1 && tempo.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(finestra_->TestiSync->RigaTestiSync, 1);
    // The player is stopped before the offset is put back to 0, so that no update in between works
    // out a song time from the wrong start.
    finestra_->bt_stoppreascoltaClick();
    StatoAudioMixer.Anteprima.AnteprimaOffsetSec = 0;
    finestra_->TestiSync->BT_TestiSyncClick();
    EXPECT_TRUE(finestra_->TestiSync->PannelloTestiSync->isHidden());
    EXPECT_FALSE(finestra_->Pulsanti->bt_testiSync->property("testiVisibili").toBool());
}

// Under a real X server (ctest runs it through xvfb-run with the xcb platform): the window
// drawn as a user sees it, saved in the build folder, its theme colours at known points.
TEST_F(BrevintoCompleta, SchermataSottoXvfb) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "only under an X server";
    ScriviIni("[File]\nUltimoMidi=" + Canzone() + "\nUltimoSf2=" + kTim + "\n");
    Apri();
    // The width at which the layout has scale 1, so the points picked below are plain layout
    // coordinates.
    finestra_->Layout->ApplicaLayoutModerno(QRect(0, 0, 1416, 680));
    finestra_->show();
    QElapsedTimer tempo;
    // Waits the full time while running events, so that the window is shown, laid out and painted
    // before the picture is taken.
    tempo.start();
    while (tempo.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage schermata = finestra_->grab().toImage();
    const std::string file = std::string(TOBRISA_BUILD_DIR) + "/brevinto_xvfb.png";
    ASSERT_TRUE(schermata.save(QString::fromStdString(file)));
    const QPoint cliente = finestra_->Layout->Cliente->mapTo(finestra_.get(), QPoint(0, 0));
    // Takes a point inside a widget, carries it to the client area and then to the window, since
    // the picture is of the whole window.
    const auto colore = [&](const QWidget* w, int x, int y) {
        return schermata.pixelColor(cliente + w->mapTo(finestra_->Layout->Cliente, QPoint(x, y)));
    };
    EXPECT_EQ(colore(finestra_->Layout->Cliente, 6, 300), QColor(244, 246, 245)) << "window background";
    EXPECT_EQ(colore(finestra_->Layout->Cliente, 600, 45), QColor(Qt::white)) << "header band";
    EXPECT_EQ(colore(finestra_->bt_preascolta, 3, 3), QColor(47, 125, 107)) << "Pre-Ascolta";
    EXPECT_EQ(colore(finestra_->bt_creafileaudio, 3, 3), QColor(30, 96, 82)) << "Crea File Audio";
    EXPECT_EQ(colore(finestra_->Pulsanti->bt_esportaMidi, 3, 3), QColor(230, 238, 235)) << "export panel";
    EXPECT_EQ(colore(finestra_->bt_stoppreascolta, 3, 3), QColor(231, 235, 233)) << "Stop";
    EXPECT_EQ(colore(finestra_->P_sf2->sg_canaliConfig, 3,
                     finestra_->P_sf2->sg_canaliConfig->rowViewportPosition(5) + 4 +
                         finestra_->P_sf2->sg_canaliConfig->frameWidth()),
              QColor(246, 214, 214))
        << "the muted guide channel's row";
}

// Plain functions, so neither a window nor the fixture is needed. Volumes follow 20 * log10(v /
// 100): 200 gives +6.0, 1 gives -40.0, and 0, which has no logarithm, is written as minus
// infinity.
TEST(BrevintoTesti, VolumeDelCanaleEColorePremuto) {
    const std::pair<int, const char*> volumi[] = {{100, "100% (0 dB)"}, {200, "200% (+6.0 dB)"}, {50, "50% (-6.0 dB)"},
                                                 {0, "0% (-∞ dB)"},     {1, "1% (-40.0 dB)"}};
    for (const auto& [v, testo] : volumi) EXPECT_EQ(TestoVolumeCanale(v), testo) << v;
    // Lighter colours darken to 70 percent with the fraction dropped: 125 gives 87.5 and so 87,
    // 255 gives 178. Very dark ones would hardly change that way, so they go 35 percent of the way
    // to white instead: 30 + 225 * 0.35 = 108.75, so 108, and 0 becomes 89.
    const std::pair<QColor, QColor> colori[] = {{QColor(47, 125, 107), QColor(32, 87, 74)},
                                               {QColor(255, 255, 255), QColor(178, 178, 178)},
                                               {QColor(30, 30, 30), QColor(108, 108, 108)},
                                               {QColor(0, 0, 0), QColor(89, 89, 89)}};
    for (const auto& [colore, premuto] : colori) EXPECT_EQ(ColorePremuto(colore), premuto) << colore.name().toStdString();
}

}  // namespace
