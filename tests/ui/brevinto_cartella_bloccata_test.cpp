// The Brevinto window with a song whose song folder cannot be written, and with files that are
// no songs: the window goes on, the saves it makes on the way only log, and "Crea File Audio"
// says what is wrong and where.
#include "ui/brevinto.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"

namespace fs = std::filesystem;

namespace {

const char* const kCanzone = TOBRISA_TESTDATA "/midifile/sounds/MIDIOkFormat1-lyrics.mid";
const char* const kTim = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Ways to make "<base>_Files" a folder that nobody can write, the superuser included (the
// tests may run as root, for whom permission bits stop nothing).
enum class TBlocco { FileAlPosto, CartellaDiSistema };

struct TCasoBlocco {
    const char* nome;
    TBlocco blocco;
};

const TCasoBlocco kBlocchi[] = {
    {"a file where the song folder should be", TBlocco::FileAlPosto},
    // sysfs folders have no way to create a file in them, whoever asks.
    {"a song folder on a file system that takes no new files", TBlocco::CartellaDiSistema},
};

bool SiPuoCreareIn(const std::string& cartella) {
    const std::string prova = cartella + "/prova-scrittura";
    const int fd = ::open(prova.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(prova.c_str());
    return true;
}

class BrevintoCartellaBloccata : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.file("bin"));
        ambiente_.Imposta("XDG_MUSIC_DIR", dir_.file("home/Music"));
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ReimpostaStatoServizi();
    }
    void TearDown() override {
        finestra_.reset();
        HookCedeUI = nullptr;
        SetLanguage(langIT);
        ReimpostaStatiModuli();
    }
    // The song in a folder of its own, with its song folder blocked as asked; checks that
    // the block really holds for whoever runs the test.
    std::string CanzoneBloccata(TBlocco blocco) {
        fs::create_directories(dir_.file("home/Music/Bloccati"));
        const std::string midi = dir_.file("home/Music/Bloccati/brano.mid");
        fs::copy_file(kCanzone, midi, fs::copy_options::overwrite_existing);
        const std::string cartella = dir_.file("home/Music/Bloccati/brano_Files");
        if (blocco == TBlocco::FileAlPosto) ScriviContenuto(cartella, "non una cartella");
        else fs::create_directory_symlink("/sys", cartella);
        EXPECT_FALSE(SiPuoCreareIn(cartella)) << "the block does not hold here";
        return midi;
    }
    std::string Canzone(const std::string& nome, const std::string& byte) {
        const std::string midi = dir_.file("home/Music/" + nome);
        ScriviContenuto(midi, byte);
        return midi;
    }
    // Types the song into the MIDI field as the user does: the text, then the end of editing.
    void ScriviNelCampoMidi(const std::string& midi) {
        QLineEdit* edit = finestra_->f_midikar->Edit();
        edit->setText(QString::fromStdString(midi));
        Q_EMIT edit->editingFinished();
    }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> testi;
        for (const auto& c : dialoghi_.Chiamate) testi.push_back(c.Testo);
        return testi;
    }
    // Whether the track column names a playing channel, which the song load writes last.
    bool CanaleAttivoInGriglia() const {
        for (int riga = 2; riga < finestra_->P_sf2->sg_canaliConfig->rowCount(); ++riga) {
            const QTableWidgetItem* cella = finestra_->P_sf2->sg_canaliConfig->item(riga, 2);
            if (cella && cella->text().startsWith(QStringLiteral("Attivo - "))) return true;
        }
        return false;
    }
    static std::string RegistroErrori() { return ContenutoFile(CartellaLogZor() + "errori.log"); }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(BrevintoCartellaBloccata, LaFinestraVaAvantiEDiceDoveNonPuoScrivere) {
    struct TLingua {
        TLanguage lingua;
        const char* cartellaNonScrivibile;
        const char* salvataggioGriglia;
    } lingue[] = {
        {langIT, "La cartella del brano non si puo' scrivere:", "Impossibile salvare la configurazione dei canali:"},
        {langEN, "The song folder cannot be written:", "Cannot save the channel configuration:"},
    };
    for (const TCasoBlocco& caso : kBlocchi) {
        for (const TLingua& l : lingue) {
            SCOPED_TRACE(std::string(caso.nome) + (l.lingua == langEN ? ", English" : ", Italian"));
            fs::remove_all(dir_.file("home/Music/Bloccati"));
            fs::remove(PercorsoIniPrincipale());  // a fresh start, with no song remembered
            SetLanguage(l.lingua);
            const std::string midi = CanzoneBloccata(caso.blocco);
            finestra_ = std::make_unique<TFbrevinto>();
            const std::string sidecar = PercorsoSidecar(midi);
            dialoghi_.Chiamate.clear();

            // Opening the song writes its default options: only the log hears of the failure.
            ScriviNelCampoMidi(midi);
            EXPECT_EQ(Messaggi(), std::vector<std::string>{});
            EXPECT_NE(RegistroErrori().find(sidecar), std::string::npos) << RegistroErrori();
            EXPECT_TRUE(CanaleAttivoInGriglia()) << "the song's channels are still read after the failed save";

            // A mute slider moved goes on without a word; the save button says it could not save.
            finestra_->Suono->tb_chmute->setValue(3);
            EXPECT_EQ(Messaggi(), std::vector<std::string>{});
            finestra_->P_sf2->bt_salvaConfig->click();
            ASSERT_EQ(Messaggi().size(), 1u);
            EXPECT_EQ(Messaggi()[0].rfind(l.salvataggioGriglia, 0), 0u) << Messaggi()[0];
            EXPECT_NE(Messaggi()[0].find(sidecar), std::string::npos) << Messaggi()[0];
            dialoghi_.Chiamate.clear();

            finestra_->f_sf2->ImpostaFileName(kTim);
            finestra_->bt_creafileaudio->click();
            ASSERT_EQ(Messaggi().size(), 1u);
            EXPECT_NE(Messaggi()[0].find(l.cartellaNonScrivibile), std::string::npos) << Messaggi()[0];
            EXPECT_NE(Messaggi()[0].find(CartellaFilesDelMidi(midi)), std::string::npos) << Messaggi()[0];
            EXPECT_FALSE(finestra_->OperazioneInCorso());
            finestra_.reset();
        }
    }
}

TEST_F(BrevintoCartellaBloccata, IlBranoRicordatoNonFermaLAvvio) {
    for (const TCasoBlocco& caso : kBlocchi) {
        SCOPED_TRACE(caso.nome);
        fs::remove_all(dir_.file("home/Music/Bloccati"));
        const std::string midi = CanzoneBloccata(caso.blocco);
        const std::string ini = PercorsoIniPrincipale();
        fs::create_directories(fs::path(ini).parent_path());
        std::ofstream(ini) << "[File]\nUltimoMidi=" << midi << "\n[Impostazioni]\nVolume=55\n";
        dialoghi_.Chiamate.clear();
        finestra_ = std::make_unique<TFbrevinto>();
        EXPECT_EQ(Messaggi(), std::vector<std::string>{}) << "no error box at start";
        EXPECT_EQ(finestra_->f_midikar->FileName(), midi);
        EXPECT_EQ(finestra_->Suono->tb_volume->value(), 55) << "the settings after the song are still loaded";
        finestra_.reset();
    }
}

// Files that are no songs: no song folder is left beside them and "Crea File Audio" says why.
TEST_F(BrevintoCartellaBloccata, UnFileCheNonEUnBranoNonLasciaCartelleEDicePerche) {
    const struct {
        const char* nome;
        std::string byte;
        const char* motivo;
    } casi[] = {
        {"vuoto.mid", "", "il file e' vuoto"},
        {"testo.mid", "questo non e' un MIDI, solo testo", "il file non comincia con l'intestazione MIDI"},
        {"senza_tracce.mid", std::string("MThd\0\0\0\6\0\1\0\2\1\xE0", 14), "l'intestazione dichiara 2 tracce"},
    };
    finestra_ = std::make_unique<TFbrevinto>();
    finestra_->f_sf2->ImpostaFileName(kTim);
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const std::string midi = Canzone(caso.nome, caso.byte);
        ScriviNelCampoMidi(midi);
        EXPECT_FALSE(fs::exists(CartellaFilesDelMidi(midi))) << "opening it made a song folder";
        dialoghi_.Chiamate.clear();
        finestra_->bt_creafileaudio->click();
        ASSERT_EQ(Messaggi().size(), 1u);
        EXPECT_EQ(Messaggi()[0].rfind("Il file non e' un file MIDI leggibile:\n" + midi + "\n", 0), 0u) << Messaggi()[0];
        EXPECT_NE(Messaggi()[0].find(caso.motivo), std::string::npos) << Messaggi()[0];
        EXPECT_FALSE(fs::exists(CartellaFilesDelMidi(midi))) << "the export made a song folder";
        dialoghi_.Chiamate.clear();
    }
}

// With balancing on, engine 0 renders part by part: a renderer that fails and an audio file
// that cannot be put in place are told apart, each with its path.
TEST_F(BrevintoCartellaBloccata, IlMotoreDiceSeFallisceIlRendererOLaScrittura) {
    if (!fs::exists("/usr/bin/fluidsynth") || !fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP();
    const std::string midi = dir_.file("home/Music/brano.mid");
    fs::copy_file(kCanzone, midi);
    const std::string tempWav = CartellaFilesDelMidi(midi) + "brano_tobrisa_temp.wav";
    const std::string rotto = ScriviProgrammaFinto(dir_.percorso(), "fluidsynth-rotto", "exit 3");
    const std::string buono = ScriviProgrammaFinto(dir_.percorso(), "fluidsynth", "exec /usr/bin/fluidsynth \"$@\"");
    PathFFmpeg = "/usr/bin/ffmpeg";
    const struct {
        const char* nome;
        std::string fluidsynth;
        bool uscitaBloccata;
        TLanguage lingua;
        std::string atteso;
    } casi[] = {
        {"a renderer that fails", rotto, false, langIT,
         "Errore durante l'avvio del motore MIDI:\nil programma di rendering e' terminato con il codice 3:\n" + rotto},
        {"a renderer that fails, English", rotto, false, langEN,
         "Error during MIDI engine startup:\nthe rendering program ended with exit code 3:\n" + rotto},
        // A folder with a file in it where the engine's WAV goes: no rename or copy gets past it.
        {"the engine's audio cannot be put in place", buono, true, langIT,
         "Errore durante l'avvio del motore MIDI:\nimpossibile scrivere il file audio:\n" + tempWav},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        SetLanguage(caso.lingua);
        PathFluidsynth = caso.fluidsynth;
        finestra_ = std::make_unique<TFbrevinto>();
        finestra_->f_sf2->ImpostaFileName(kTim);
        ScriviNelCampoMidi(midi);
        platform::FileIni opzioni(PercorsoSidecar(midi));
        opzioni.WriteBool("OpzioniBrano", "BilanciaVolumi", true);
        opzioni.UpdateFile();
        fs::remove_all(tempWav);
        if (caso.uscitaBloccata) {
            fs::create_directories(tempWav);
            ScriviContenuto(tempWav + "/occupato", "x");
        }
        dialoghi_.Chiamate.clear();
        finestra_->bt_creafileaudio->click();
        EXPECT_EQ(Messaggi(), std::vector<std::string>{caso.atteso});
        EXPECT_FALSE(finestra_->OperazioneInCorso());
        finestra_.reset();
    }
    fs::remove_all(tempWav);
}

}  // namespace
