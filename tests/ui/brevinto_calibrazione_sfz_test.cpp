// Engine 2's "Crea File Audio" through the real Brevinto window, offscreen, with audio rule Q
// and the SFZ level calibration on: the channels' banks (TimGM6mb exported by polyphone) are
// calibrated, the "calibrazione SFZ ch…" lines reach the song's log and the gains are applied
// to the SFZ stems before the balancing.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <filesystem>
#include <utility>
#include <regex>
#include <string>

#include "audio/stato_mixer.h"
#include "balance/stato_bilanciamento.h"
#include "midi/stato_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_ini.h"
#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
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

const std::pair<const char*, const char*> kOpzioni[] = {
    {"RegoleVolume", "Q"}, {"CalibraLivelliSfz", "1"}, {"ControlloIntonazione", "0"}};

class CalibrazioneSfzFinestra : public ::testing::Test {
protected:
    void SetUp() override {
        if (CartellaSfzTim().empty() || !fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "no exported banks or ffmpeg";
        fs::create_directories(dir_.file("bin"));
        ambiente_.Imposta("PATH", dir_.file("bin"));
        ReimpostaStatoServizi();
        fs::create_directory_symlink(CartellaSfzTim() + "/samples", dir_.file("samples"));
        for (const char* nome : {"Piano 1.sfz", "Pan Flute.sfz"}) fs::copy_file(CartellaSfzTim() + "/" + nome, dir_.file(nome));
        // Rule Q and the calibration on, the tuning check (which has its own tests) off, before
        // the window reads its settings.
        fs::create_directories(fs::path(PercorsoIniPrincipale()).parent_path());
        platform::FileIni ini(PercorsoIniPrincipale());
        for (const auto& [chiave, valore] : kOpzioni) ini.WriteString("Opzioni", chiave, valore);
        ASSERT_TRUE(ini.UpdateFile());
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

    // Six seconds: a piano on channel 1, twelve notes, credible for the level reference (it is
    // taken to an absolute target); a flute on channel 2, six notes, too few, so it keeps its
    // bank's calibration gain. Each channel has its own bank in the song's grid.
    std::string Canzone() {
        const std::string midi = dir_.file("home/Music/coppia.mid");
        TArrayEventi eventi;
        for (const auto& [canale, programma] : {std::pair<uint8_t, uint8_t>{0, 0}, {1, 73}}) {
            TEventoMidi cambio;
            cambio.Tipo = 0xC0;
            cambio.Canale = canale;
            cambio.Dato1 = programma;
            eventi.push_back(cambio);
            for (int i = 0; i < (canale == 0 ? 12 : 6); ++i) {
                const uint8_t nota = static_cast<uint8_t>(60 + canale * 7 + i % 5);
                eventi.push_back(Nota(i * 480, canale, nota, 100));
                eventi.push_back(Nota(i * 480 + 420, canale, nota, 0));
            }
        }
        for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
        ScriviMidiFormato0(midi, 480, eventi);
        TCanaliSidecarArray canali;
        canali[0].SoundFont = dir_.file("Piano 1.sfz");
        canali[1].SoundFont = dir_.file("Pan Flute.sfz");
        SalvaSidecarGriglia(midi, dir_.file("Piano 1.sfz"), 90, canali);
        return midi;
    }

    static std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFbrevinto> finestra_;
};

TEST_F(CalibrazioneSfzFinestra, e2eMotore2ConRegolaQCalibraICanaliSfz) {
    const std::string midi = Canzone();
    finestra_->FormDropFiles({midi});
    ASSERT_EQ(finestra_->f_sf2->FileName(), dir_.file("Piano 1.sfz"));
    // Loading the song gave it options of its own: the same choices there.
    platform::FileIni brano(PercorsoSidecar(midi));
    for (const auto& [chiave, valore] : kOpzioni) brano.WriteString("OpzioniBrano", chiave, valore);
    ASSERT_TRUE(brano.UpdateFile());
    Trova<QSlider>("tb_chmute")->setValue(0);
    const auto motori = Trova<QGroupBox>("RadioGroupMotore")->findChildren<QRadioButton*>();
    ASSERT_EQ(motori.size(), 3);
    motori[2]->click();
    Trova<QPushButton>("bt_creafileaudio")->click();

    const std::string cartella = CartellaFilesDelMidi(midi);
    EXPECT_TRUE(fs::exists(cartella + "coppia_0.mp3"));
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo.rfind("Conversione HigherQuality sfz completata!", 0), 0u)
        << dialoghi_.Chiamate[0].Testo;
    const std::string log = Leggi(cartella + "coppia_log_diagnosi.txt");
    for (const char* riga : {"calibrazione SFZ ch1 prog 0 (Piano 1.sfz): banco ", "calibrazione SFZ ch1: bersaglio assoluto ",
                             "calibrazione SFZ applicata prima di R: coppia_ch1.wav "})
        EXPECT_NE(log.find(riga), std::string::npos) << riga << "\n" << log;
    // Both banks measured in this run, the flute's gain applied to its stem as it is.
    EXPECT_NE(log.find("calibrazione SFZ in parallelo: 2 banchi misurati su 2 da calibrare in "), std::string::npos)
        << log;
    std::smatch banco, applicato;
    ASSERT_TRUE(std::regex_search(log, banco,
                                  std::regex("calibrazione SFZ ch2 prog 73 \\(Pan Flute\\.sfz\\): banco -[0-9.]+ LUFS, "
                                             "riferimento -[0-9.]+, guadagno ([-+][0-9.]+) dB \\(cache\\)")))
        << log;
    ASSERT_TRUE(std::regex_search(log, applicato,
                                  std::regex("calibrazione SFZ applicata prima di R: coppia_ch2\\.wav (-?[0-9.]+) dB")))
        << log;
    EXPECT_NE(std::stod(banco[1].str()), 0.0);
    EXPECT_DOUBLE_EQ(std::stod(applicato[1].str()), std::stod(banco[1].str()));
    EXPECT_EQ(log.find("calibrazione SFZ ch2: bersaglio assoluto"), std::string::npos) << log;
    EXPECT_FALSE(finestra_->OperazioneInCorso());
}

}  // namespace
