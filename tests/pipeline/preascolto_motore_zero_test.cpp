#include "pipeline/preascolto_motore_zero.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "analysis/stato_midi_processor.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_raddoppio.h"
#include "audio/stato_mixer.h"
#include "balance/regole_volume.h"
#include "midi/stato_midi.h"
#include "pipeline/griglia_canali.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "platform/processo.h"
#include "services/cartelle.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "support/ambiente_prova.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"
#include "support/wav_builder.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

const std::string kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

std::set<std::string> Elenco(const fs::path& cartella) {
    std::set<std::string> nomi;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cartella, ec)) nomi.insert(e.path().filename().string());
    return nomi;
}

// One start of the player as the window would have seen it.
struct AvvioRegistrato {
    std::string Wav;
    std::string Etichetta;
    TOpzioniRiproduzione Opzioni;
    std::string Contenuto;  // the WAV's bytes at the start
};

// One fluidsynth run of the recording stand-in: its arguments in order.
using Corsa = std::vector<std::string>;

// A home of its own, a small song beside it, a recording window and player.
class PreascoltoMotoreZero : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Four notes of one program on channel 0.
    void Canzone(uint8_t programma);
    // The stand-in renderers make no real probe notes: the tuning check, tested on its own, is off.
    void Impostazioni(const std::string& opzioni);
    void SenzaBilanciamento(const std::string& altro = "");
    // A fluidsynth that appends its arguments to a record, one line each and "--" after each
    // run, then does what `poi` says ($2 is the WAV after "-F").
    void FluidsynthFinto(const std::string& poi);
    // A stand-in that copies two seconds of a stereo sine into its output.
    void FluidsynthCheCopia();
    std::vector<Corsa> Corse() const;
    // The runs whose output (after "-F") is the file given.
    std::vector<Corsa> CorseVerso(const std::string& wav) const;
    TRisultatoPreascoltoZero Esegui();
    std::string Log() const { return LeggiTesto(cartella_ + "canzone_log_diagnosi.txt"); }
    std::vector<std::string> Messaggi() const;
    // Nothing of the run but the preview WAV and the log is left, and no working MIDI.
    void NienteAvanzi() const;

    CartellaTest casa_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casaProva_{casa_.percorso(), TCartelleXdg::Predefinite};
    DialoghiFinti dialoghi_;
    TStatoJobBrevinto stato_;
    TControlliCreaFile controlli_;
    TFinestraPreascoltoZero finestra_;
    std::vector<std::string> stati_;
    std::function<void(const std::string&)> suStato_;
    std::vector<AvvioRegistrato> avvii_;
    TEsitoRiproduzione esitoLettore_ = TEsitoRiproduzione::Avviata;
    std::string midi_, sf2_, cartella_, wav_, registro_;
    std::set<std::string> tempPrima_;
};

void PreascoltoMotoreZero::SetUp() {
    ambiente_.Imposta("SDL_AUDIODRIVER", "dummy");
    ReimpostaStatiModuli();
    midi_ = casa_.file("canzone.mid");
    Canzone(0);
    sf2_ = kTimGM6mb;
    cartella_ = CartellaFilesDelMidi(midi_);
    wav_ = cartella_ + "canzone_preview_motore0.wav";
    ApriLogDiagnosi(midi_);
    finestra_.PercorsoIni = PercorsoIniPrincipale();
    finestra_.Stato = [this](const std::string& t) {
        stati_.push_back(t);
        if (suStato_) suStato_(t);
    };
    finestra_.AvviaLettore = [this](TStatoJobBrevinto& s, const std::string& wav, const std::string& etichetta,
                                    const TOpzioniRiproduzione& opzioni) {
        avvii_.push_back({wav, etichetta, opzioni, LeggiTesto(wav)});
        s.FilePreascolto = wav;
        TAvvioRiproduzione avvio;
        avvio.Esito = esitoLettore_;
        avvio.Errore = "nessun dispositivo";
        return avvio;
    };
    Impostazioni("");
    tempPrima_ = Elenco(platform::CartellaTemporanea());
}

void PreascoltoMotoreZero::TearDown() {
    HookCedeUI = nullptr;
    ReimpostaStatiModuli();
}

void PreascoltoMotoreZero::Canzone(uint8_t programma) {
    TArrayEventi traccia{Programma(0, 0, programma)};
    for (int i = 0; i < 8; ++i) AggiungiNota(traccia, i * 240, 200, 0, static_cast<uint8_t>(60 + i % 4), 100);
    ScriviCanzone(midi_, {traccia});
}

void PreascoltoMotoreZero::Impostazioni(const std::string& opzioni) {
    fs::create_directories(fs::path(PercorsoIniPrincipale()).parent_path());
    std::ofstream(PercorsoIniPrincipale()) << "[Opzioni]\nControlloIntonazione=0\n" << opzioni;
}

void PreascoltoMotoreZero::SenzaBilanciamento(const std::string& altro) {
    Impostazioni("BilanciaVolumi=0\nLivellaStrumenti=0\n" + altro);
}

void PreascoltoMotoreZero::FluidsynthFinto(const std::string& poi) {
    registro_ = casa_.file("argomenti.txt");
    PathFluidsynth = ScriviProgrammaFinto(casa_.percorso() / "bin", "fluidsynth",
                                          "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + registro_ +
                                              "'; done\necho -- >> '" + registro_ + "'\n" + poi);
}

void PreascoltoMotoreZero::FluidsynthCheCopia() {
    const std::string sorgente = casa_.file("sorgente.wav");
    TFormatoWavProva formato;
    formato.Frequenza = 44100;
    ScriviWavProva(sorgente, formato, Sinusoide(440.0, 0.3, 44100, 88200, 2));
    FluidsynthFinto("cp '" + sorgente + "' \"$2\"");
}

std::vector<Corsa> PreascoltoMotoreZero::Corse() const {
    std::vector<Corsa> corse(1);
    std::istringstream testo(LeggiTesto(registro_));
    for (std::string r; std::getline(testo, r);) {
        if (r == "--") corse.emplace_back();
        else corse.back().push_back(r);
    }
    corse.pop_back();
    return corse;
}

std::vector<Corsa> PreascoltoMotoreZero::CorseVerso(const std::string& wav) const {
    std::vector<Corsa> scelte;
    for (const Corsa& c : Corse())
        if (c.size() > 1 && c[1] == wav) scelte.push_back(c);
    return scelte;
}

TRisultatoPreascoltoZero PreascoltoMotoreZero::Esegui() {
    return bt_preascoltaClickMotoreZero(stato_, midi_, sf2_, controlli_, finestra_);
}

std::vector<std::string> PreascoltoMotoreZero::Messaggi() const {
    std::vector<std::string> testi;
    for (const auto& c : dialoghi_.Chiamate) testi.push_back(c.Testo);
    return testi;
}

void PreascoltoMotoreZero::NienteAvanzi() const {
    for (const std::string& nome : Elenco(cartella_)) {
        EXPECT_NE(fs::path(nome).extension(), ".mid") << nome;
        for (const char* parte : {"_ombre", "_norm", "_corde", "_tobrisa_temp"})
            EXPECT_EQ(nome.find(parte), std::string::npos) << nome;
    }
    EXPECT_EQ(Elenco(platform::CartellaTemporanea()), tempPrima_);
    EXPECT_TRUE(stato_.MidiTempPreascolto.empty());
}

std::vector<std::string> OpzioniAttese(const std::string& wav, const char* chorus) {
    return {"-F", wav, "-n", "-i", "-r", "44100", "-z", "1024", "-g", "0.25",
            "-o", "synth.dynamic-sample-loading=no", "-o", std::string("synth.chorus.active=") + chorus,
            "-o", "synth.chorus.level=0.4", "-o", "synth.chorus.nr=2", "-o", "synth.chorus.speed=0.2",
            "-o", "synth.chorus.depth=4.25", "-o", "synth.reverb.active=yes", "-o", "synth.reverb.level=0.4",
            "-o", "synth.reverb.room-size=0.5", "-o", "synth.reverb.damp=0.3", "-o", "synth.reverb.width=0.7"};
}

// The command line of the preview, with and without a doubled part: the options in order,
// the SoundFont, a working copy of the song last; the shadows run writes beside W and plays
// the shadows MIDI; both MIDIs are gone afterwards.
TEST_F(PreascoltoMotoreZero, RigaDiComandoEOmbre) {
    struct Caso {
        const char* Nome;
        bool Raddoppio;  // an organ part the role map lets double
        const char* Chorus;
        const char* Ombre;
    };
    for (const Caso& caso : {Caso{"senza raddoppio", false, "yes", "  ombre=no"},
                             Caso{"organo raddoppiato", true, "no", "  ombre=si"}}) {
        SCOPED_TRACE(caso.Nome);
        fs::remove(registro_);
        SenzaBilanciamento(std::string("RaddoppioStrumenti=1\nUsaChorus=") + (caso.Raddoppio ? "0" : "1") + "\n");
        FluidsynthCheCopia();
        Canzone(caso.Raddoppio ? 16 : 0);
        if (caso.Raddoppio) StatoRaddoppio.HookConsentiRaddoppio = [](int32_t) { return true; };

        const TRisultatoPreascoltoZero esito = Esegui();
        EXPECT_EQ(esito.Esito, TEsitoPreascoltoZero::Riproduzione);
        EXPECT_EQ(esito.Wav, wav_);
        const std::vector<Corsa> principali = CorseVerso(wav_);
        ASSERT_EQ(principali.size(), 1u);
        const Corsa& c = principali.front();
        ASSERT_EQ(c.size(), 34u);
        std::vector<std::string> attese = OpzioniAttese(wav_, caso.Chorus);
        attese.push_back(sf2_);
        EXPECT_EQ(Corsa(c.begin(), c.end() - 1), attese);
        EXPECT_NE(c.back(), midi_);
        EXPECT_FALSE(fs::exists(c.back()));

        const std::string ombreWav = cartella_ + "canzone_preview_motore0_ombre.wav";
        const std::vector<Corsa> ombre = CorseVerso(ombreWav);
        ASSERT_EQ(ombre.size(), caso.Raddoppio ? 1u : 0u);
        if (caso.Raddoppio) {
            EXPECT_EQ(Corsa(ombre[0].begin() + 2, ombre[0].end() - 1), Corsa(c.begin() + 2, c.end() - 1));
            EXPECT_NE(ombre[0].back(), c.back());
            EXPECT_FALSE(fs::exists(ombre[0].back()));
        }
        EXPECT_EQ(esito.ConOmbre, caso.Raddoppio);
        EXPECT_NE(Log().find("mix OK" + std::string(caso.Ombre) + "  MsgNorm=["), std::string::npos) << Log();
        NienteAvanzi();
        StatoRaddoppio.HookConsentiRaddoppio = nullptr;
    }
}

// The whole road with the real fluidsynth and ffmpeg, once as a single run and once
// balanced part by part: W is made, levelled, handed to the player and kept; the working
// files are gone.
class PreascoltoMotoreZeroVero : public PreascoltoMotoreZero, public ::testing::WithParamInterface<bool> {
protected:
    // Skips where fluidsynth, ffmpeg or the SoundFont is missing.
    void SetUp() override;
};

void PreascoltoMotoreZeroVero::SetUp() {
    PreascoltoMotoreZero::SetUp();
    if (!fs::exists(kTimGM6mb) || platform::CercaEseguibile("fluidsynth").empty() ||
        platform::CercaEseguibile("ffmpeg").empty())
        GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
}

TEST_P(PreascoltoMotoreZeroVero, BranoLivellatoESuonato) {
    const bool bilanciato = GetParam();
    Impostazioni(bilanciato ? "BilanciaVolumi=1\nRaddoppioStrumenti=1\n"
                            : "BilanciaVolumi=0\nLivellaStrumenti=0\nRaddoppioStrumenti=1\n");
    controlli_.Volume = 80;

    const TRisultatoPreascoltoZero esito = Esegui();
    EXPECT_EQ(esito.Esito, TEsitoPreascoltoZero::Riproduzione) << testing::PrintToString(Messaggi());
    EXPECT_TRUE(Messaggi().empty()) << testing::PrintToString(Messaggi());
    EXPECT_EQ(esito.Bilanciato, bilanciato);
    EXPECT_TRUE(esito.Livellato);
    EXPECT_EQ(StatoAudioMixer.Anteprima.PreFaseUnica, bilanciato);
    EXPECT_FALSE(StatoAudioMixer.Interruttori.MixerUnSoloGiro);

    ASSERT_EQ(avvii_.size(), 1u);
    EXPECT_EQ(avvii_[0].Wav, wav_);
    EXPECT_EQ(avvii_[0].Etichetta, "ffplay riproduce");
    EXPECT_EQ(avvii_[0].Opzioni.TestoStato, "Riproduzione in corso...");
    EXPECT_FALSE(avvii_[0].Opzioni.EliminaFile);
    EXPECT_FALSE(avvii_[0].Opzioni.SoloPreparazione);
    EXPECT_GT(avvii_[0].Contenuto.size(), 44u);
    EXPECT_TRUE(LeggiTesto(wav_) == avvii_[0].Contenuto);
    EXPECT_GT(LeggiTuttiCampioni(wav_).size(), 44100u);
    EXPECT_GE(stato_.DurataRiproduzioneSec, 1);

    const std::string log = Log();
    for (const char* riga :
         {"TEMPI preascolto motore 0 - impostazioni + analisi bilanciamento: ",
          "TEMPI preascolto motore 0 - preparazione MIDI (tutte le correzioni): ",
          "preascolto motore 0: SF globale=TimGM6mb.sf2  MIDI suonato=", "  (Vol% e Ton della griglia scritti nel MIDI)",
          "TEMPI preascolto motore 0 - fine rendering FluidSynth: ", "preascolto motore 0: inizio livello del volume",
          "preascolto motore 0: fine livello del volume; tempi mixer ", "  mix OK  ombre=no  MsgNorm=[",
          "TEMPI preascolto motore 0 - TOTALE fino all'avvio di ffplay: "})
        EXPECT_NE(log.find(riga), std::string::npos) << riga << "\n" << log;
    EXPECT_EQ(log.find("fine rendering ombre"), std::string::npos);
    EXPECT_EQ(stati_.front(), "Modifica MIDI...");
    EXPECT_NE(std::find(stati_.begin(), stati_.end(), "Preascolto: livello del volume..."), stati_.end());
    NienteAvanzi();
}

INSTANTIATE_TEST_SUITE_P(Render, PreascoltoMotoreZeroVero, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Bilanciato" : "UnaCorsa"; });

// A render that does not end within the cap is stopped: the timeout message, no W, nothing
// left; the cap is the window's, here a fraction of a second.
TEST_F(PreascoltoMotoreZero, RenderOltreIlLimite) {
    SenzaBilanciamento();
    FluidsynthFinto("printf 'RIFF' > \"$2\"; exec sleep 30");
    finestra_.LimiteRenderMs = 300;
    const TRisultatoPreascoltoZero esito = Esegui();
    EXPECT_EQ(esito.Esito, TEsitoPreascoltoZero::Timeout);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{"Rendering del preascolto interrotto per timeout (60 s).\n"
                                                   "Il file audio parziale e' stato eliminato."});
    EXPECT_FALSE(fs::exists(wav_));
    EXPECT_TRUE(avvii_.empty());
    EXPECT_EQ(stati_.back(), "");
    NienteAvanzi();
}

// The Stop button during the render and during the levelling mix: the job ends quietly, the
// working MIDI it registered is gone, no W is left and nothing plays.
TEST_F(PreascoltoMotoreZero, StopDuranteIlLavoro) {
    SenzaBilanciamento();
    for (const std::string quando : {"Preascolto: rendering... (1s)", "Preascolto: livello del volume..."}) {
        SCOPED_TRACE(quando);
        stati_.clear();
        const bool nelRender = quando != "Preascolto: livello del volume...";
        if (nelRender) FluidsynthFinto("printf 'RIFF' > \"$2\"; exec sleep 30");
        else FluidsynthCheCopia();
        std::string registrato;
        suStato_ = [&](const std::string& t) {
            if (t != quando) return;
            registrato = stato_.MidiTempPreascolto;
            EXPECT_EQ(fs::exists(registrato), !registrato.empty());
            FermaPreascolto(stato_, {});
        };
        const TRisultatoPreascoltoZero esito = Esegui();
        EXPECT_EQ(esito.Esito, TEsitoPreascoltoZero::Annullato);
        EXPECT_EQ(registrato.empty(), !nelRender);
        EXPECT_TRUE(Messaggi().empty()) << testing::PrintToString(Messaggi());
        EXPECT_FALSE(fs::exists(wav_));
        EXPECT_TRUE(avvii_.empty());
        EXPECT_EQ(stati_.back(), "");
        NienteAvanzi();
    }
}

// Renders that leave nothing to play, and a player that cannot start: each its message.
TEST_F(PreascoltoMotoreZero, RenderSenzaAudioELettoreMancante) {
    struct Caso {
        const char* Nome;
        std::string Render;
        TEsitoRiproduzione Lettore;
        TEsitoPreascoltoZero Esito;
        std::string Messaggio;
    };
    const std::vector<Caso> casi{
        {"nessun file", "exit 0", TEsitoRiproduzione::Avviata, TEsitoPreascoltoZero::NessunFile,
         "Errore: rendering FluidSynth fallito (nessun file audio prodotto)."},
        {"solo l'intestazione", "head -c 44 /dev/zero > \"$2\"", TEsitoRiproduzione::Avviata,
         TEsitoPreascoltoZero::FileVuoto, "Errore: il rendering ha prodotto un file audio vuoto."},
        {"ffplay mancante", "", TEsitoRiproduzione::FFplayMancante, TEsitoPreascoltoZero::FFplayMancante,
         "Errore: ffplay non trovato."},
        {"ffplay non parte", "", TEsitoRiproduzione::ErroreAvvio, TEsitoPreascoltoZero::ErroreFFplay,
         "Errore avvio ffplay: nessun dispositivo"},
    };
    SenzaBilanciamento();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        dialoghi_.Chiamate.clear();
        stati_.clear();
        if (caso.Render.empty()) FluidsynthCheCopia();
        else FluidsynthFinto(caso.Render);
        esitoLettore_ = caso.Lettore;
        EXPECT_EQ(Esegui().Esito, caso.Esito);
        EXPECT_EQ(Messaggi(), std::vector<std::string>{caso.Messaggio});
        if (caso.Esito != TEsitoPreascoltoZero::ErroreFFplay) {
            EXPECT_EQ(stati_.back(), "");
        }
        NienteAvanzi();
    }
}

// The levelling mix failing (here on a render ffmpeg cannot read) leaves the raw render as
// W, which still plays.
TEST_F(PreascoltoMotoreZero, MixFallitoSuonaIlRender) {
    SenzaBilanciamento();
    FluidsynthFinto("printf 'RIFF%0200d' 0 > \"$2\"");
    const TRisultatoPreascoltoZero esito = Esegui();
    EXPECT_EQ(esito.Esito, TEsitoPreascoltoZero::Riproduzione);
    EXPECT_FALSE(esito.Livellato);
    ASSERT_EQ(avvii_.size(), 1u);
    EXPECT_EQ(avvii_[0].Wav, wav_);
    EXPECT_EQ(avvii_[0].Contenuto, "RIFF" + std::string(200, '0'));
    EXPECT_NE(Log().find("  mix FALLITO  ombre=no  MsgNorm=["), std::string::npos) << Log();
    EXPECT_TRUE(Messaggi().empty()) << testing::PrintToString(Messaggi());
    NienteAvanzi();
}

// The export's measuring run prepares the player without asking for ffplay.
TEST_F(PreascoltoMotoreZero, MisuraDellExportSenzaFFplay) {
    SenzaBilanciamento();
    FluidsynthCheCopia();
    finestra_.SoloMisuraExport = true;
    finestra_.AvviaLettore = nullptr;
    PathFFplay = casa_.file("nessun_ffplay");
    EXPECT_EQ(Esegui().Esito, TEsitoPreascoltoZero::Riproduzione) << testing::PrintToString(Messaggi());
    ASSERT_TRUE(stato_.ProcessoFFplay.Presente());
    EXPECT_FALSE(stato_.ProcessoFFplay.Avviato());
    EXPECT_EQ(stato_.FilePreascolto, wav_);
    EXPECT_FALSE(stato_.EliminaFilePreascolto);
}

}  // namespace
