#include "pipeline/preascolto_studio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "analysis/bilancia_livelli.h"
#include "analysis/stato_midi_processor.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_raddoppio.h"
#include "audio/stato_mixer.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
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
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/stati_moduli.h"
#include "support/wav_builder.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

const std::string kFinto = TOBRISA_TEST_HELPERS_DIR "/tobrisa_finto_render";
const std::string kTim = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void ReimpostaStati() {
    ReimpostaStatiModuli();
    PulisciRenderPiatti();
    PulisciRenderParti();
}

std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

std::set<std::string> Elenco(const fs::path& cartella) {
    std::set<std::string> nomi;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cartella, ec)) nomi.insert(e.path().filename().string());
    return nomi;
}

// A home of its own, a three-channel song (piano, strings, drums) beside it and the window
// the job sees: every call it makes is recorded.
class PreascoltoStudio : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-in renders every channel; the global SoundFont holds its words.
    void RenderFinto(const std::string& parole);
    // A one-region SFZ bank on a short 440 Hz sample.
    std::string BancoSfz();
    void Cella(int32_t canale, int32_t colonna, const std::string& testo);
    TEsitoPreascoltoStudio Esegui() { return EseguiPreascoltoStudio(midi_, stato_, controlli_, finestra_); }
    std::string Log() const { return LeggiTesto(cartella_ + "canzone_log_diagnosi.txt"); }
    std::vector<std::string> Messaggi() const;
    bool Stato(const std::string& testo) const;
    // Which of the preview's four reports for the engine exist.
    std::vector<std::string> Rapporti(int32_t motore) const;
    // Nothing of the run is left but the preview WAV, the reports and the log: no stem, no
    // temporary file, no process.
    void NienteAvanzi() const;

    CartellaTest casa_;
    CartelleUtenteProva casaProva_{casa_.percorso(), TCartelleXdg::Predefinite};
    DialoghiFinti dialoghi_;
    TStatoJobBrevinto stato_;
    TTestiGriglia griglia_;
    TControlliCreaFile controlli_;
    TFinestraPreascolto finestra_;
    std::string midi_, cartella_, wav_, annullaA_, mancanti_ = "da prima";
    std::vector<std::string> stati_, stime_, aperte_, riprodotti_;
    std::set<std::string> temp_;
};

void PreascoltoStudio::SetUp() {
    ReimpostaStati();
    midi_ = casa_.file("canzone.mid");
    TArrayEventi traccia{Programma(0, 0, 0), Programma(0, 1, 48)};
    for (int i = 0; i < 6; ++i) {
        AggiungiNota(traccia, i * 480, 400, 0, static_cast<uint8_t>(60 + i), 100);
        AggiungiNota(traccia, i * 480, 450, 1, static_cast<uint8_t>(48 + i), 90);
        AggiungiNota(traccia, i * 480, 100, 9, i % 2 == 0 ? 36 : 38, 110);
    }
    ScriviCanzone(midi_, {traccia});
    cartella_ = CartellaFilesDelMidi(midi_);
    wav_ = cartella_ + "canzone_preview.wav";
    griglia_ = GrigliaCanaliIniziale();
    controlli_.TestoMidi = midi_;
    controlli_.TestoSf2 = kTim;
    controlli_.Motore = 1;
    controlli_.Griglia = &griglia_;
    finestra_.PercorsoIni = PercorsoIniPrincipale();
    finestra_.Stato = [this](const std::string& t) {
        stati_.push_back(t);
        if (t.rfind(annullaA_, 0) == 0 && !annullaA_.empty()) stato_.RichiestaAnnullo = true;
    };
    finestra_.TestoAvanzamentoPreascolto = [] { return std::string(" [stima]"); };
    finestra_.AvviaStimaPreascolto = [this](int32_t motore, const std::string& midi, uint64_t) {
        stime_.push_back("avvia " + std::to_string(motore) + " " + midi);
    };
    finestra_.SalvaStimaPreascolto = [this](int32_t motore, uint64_t) {
        stime_.push_back("salva " + std::to_string(motore));
    };
    finestra_.ApriCartella = [this](const std::string& c) { aperte_.push_back(c); };
    finestra_.AvviaRiproduzione = [this](const std::string& wav, const std::string& etichetta) {
        riprodotti_.push_back(wav + "|" + etichetta);
        return true;
    };
    finestra_.SoundFontMancantiPreascolto = &mancanti_;
    temp_ = Elenco(platform::CartellaTemporanea());
}

void PreascoltoStudio::TearDown() {
    HookCedeUI = nullptr;
    ReimpostaStati();
}

void PreascoltoStudio::RenderFinto(const std::string& parole) {
    PathFluidsynth = kFinto;
    const std::string banco = casa_.file("finto.sf2");
    std::ofstream(banco, std::ios::trunc) << parole;
    controlli_.TestoSf2 = banco;
}

std::string PreascoltoStudio::BancoSfz() {
    fs::create_directories(casa_.percorso() / "sfz");
    TFormatoWavProva f;
    f.Canali = 1;
    ScriviWavProva(casa_.file("sfz/la.wav"), f, Sinusoide(440.0, 0.5, 48000, 48000));
    const std::string sfz = casa_.file("sfz/tono.sfz");
    std::ofstream(sfz) << "<region> sample=la.wav pitch_keycenter=69\n";
    return sfz;
}

void PreascoltoStudio::Cella(int32_t canale, int32_t colonna, const std::string& testo) {
    griglia_.Righe[static_cast<size_t>(canale + 2)][static_cast<size_t>(colonna)] = testo;
}

std::vector<std::string> PreascoltoStudio::Messaggi() const {
    std::vector<std::string> testi;
    for (const auto& c : dialoghi_.Chiamate) testi.push_back(c.Testo);
    return testi;
}

bool PreascoltoStudio::Stato(const std::string& testo) const {
    return std::find(stati_.begin(), stati_.end(), testo) != stati_.end();
}

std::vector<std::string> PreascoltoStudio::Rapporti(int32_t motore) const {
    const std::string m = std::to_string(motore);
    std::vector<std::string> presenti;
    for (const std::string& nome : {std::string("canzone_diagnosi_base.tsv"), "canzone_diagnosi_base_motore" + m + ".tsv",
                                    "canzone_picchi_sostenuti_motore" + m + ".tsv", std::string("canzone_bilanciamento_ruoli.tsv")})
        if (fs::exists(cartella_ + nome)) presenti.push_back(nome);
    return presenti;
}

void PreascoltoStudio::NienteAvanzi() const {
    for (const std::string& nome : Elenco(cartella_)) {
        if (nome == "canzone_preview.wav") continue;
        EXPECT_NE(fs::path(nome).extension(), ".wav") << nome;
        EXPECT_NE(fs::path(nome).extension(), ".mid") << nome;
    }
    EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp_);
    EXPECT_EQ(ProcessiRimasti(casa_.percorso().string()), std::vector<std::string>{});
}

// The whole preview with the real fluidsynth, sfizz_render and ffmpeg: the WAV made, played
// and its folder revealed; the four reports written beside the open log; the channel stems
// gone. Engine 1 with a grid bank that is gone, engine 2 with an SFZ bank on channel 1.
TEST_F(PreascoltoStudio, e2eAnteprimaRapportiEPulizia) {
    if (!fs::exists(kTim) || platform::CercaEseguibile("fluidsynth").empty()) GTEST_SKIP() << "fluidsynth missing";
    struct Caso {
        int32_t motore;
        std::function<void()> prepara;
        std::string mancanti;
        std::vector<std::string> righe;  // in the log
    };
    const std::vector<Caso> casi{
        {1, [&] { Cella(1, 1, casa_.file("perso.sf2")); }, "ch2 (perso.sf2)",
         {"ATTENZIONE: SoundFont/sfz di ch2 non trovato: " + casa_.file("perso.sf2"),
          "preascolto ch2: SF usato=TimGM6mb.sf2 (cella griglia=perso.sf2)"}},
        {2, [&] { Cella(0, 1, BancoSfz()); }, "",
         {"preascolto ch1: SF usato=tono.sfz (cella griglia=tono.sfz)", "fine ch1: uscita motore=0"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.motore);
        fs::remove_all(cartella_);
        griglia_ = GrigliaCanaliIniziale();
        stati_.clear();
        stime_.clear();
        riprodotti_.clear();
        aperte_.clear();
        stato_.InRiproduzione = false;
        controlli_.Motore = c.motore;
        c.prepara();
        ApriLogDiagnosi(midi_);

        const TEsitoPreascoltoStudio esito = Esegui();
        ASSERT_EQ(esito.Esito, TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi()) << Log();
        EXPECT_TRUE(Messaggi().empty()) << ::testing::PrintToString(Messaggi());
        EXPECT_EQ(esito.FilePreascolto, wav_);
        ASSERT_TRUE(fs::exists(wav_));
        EXPECT_GT(fs::file_size(wav_), 100000u);
        EXPECT_TRUE(esito.Riproduzione);
        EXPECT_TRUE(stato_.InRiproduzione);
        EXPECT_EQ(riprodotti_, std::vector<std::string>{wav_ + "|ffplay riproduce"});
        EXPECT_EQ(aperte_, std::vector<std::string>{cartella_});
        const std::string m = std::to_string(c.motore);
        EXPECT_EQ(stime_, (std::vector<std::string>{"avvia " + m + " " + midi_, "salva " + m}));
        EXPECT_EQ(mancanti_, c.mancanti);
        EXPECT_EQ(Rapporti(c.motore).size(), 4u) << ::testing::PrintToString(Rapporti(c.motore));
        const std::string log = Log();
        for (const std::string& riga : c.righe) EXPECT_NE(log.find(riga), std::string::npos) << riga << "\n" << log;
        for (const char* riga : {"diagnosi base sola lettura: ", "il preascolto viene creato: nel mix 3 canali su 3 previsti",
                                 "preascolto creato: ", "TEMPI preascolto Studio - TOTALE fino al file pronto: "})
            EXPECT_NE(log.find(riga), std::string::npos) << riga << "\n" << log;
        ASSERT_FALSE(stati_.empty());
        EXPECT_EQ(stati_.front(), "Preascolto Studio: Rendering canali... [stima]");
        EXPECT_TRUE(std::any_of(stati_.begin(), stati_.end(), [](const std::string& s) {
            return s.rfind("Preascolto: 0/3 canali completati (", 0) == 0 && s.find(" core in parallelo) [stima]") != std::string::npos;
        })) << ::testing::PrintToString(stati_);
        for (const char* s : {"Preascolto: 3/3 canali completati", "Preascolto: misurazione livelli dei canali... [stima]",
                              "Preascolto: Mixing... [stima]"})
            EXPECT_TRUE(Stato(s)) << s << "\n" << ::testing::PrintToString(stati_);
        NienteAvanzi();
    }
}

// Without an open diagnostic log no report is written; the preview is made all the same.
// Channel 10 muted in the grid is rendered as the balancing's reference and left out of the mix.
TEST_F(PreascoltoStudio, SenzaLogNessunRapporto) {
    RenderFinto("picco 0.3");
    Cella(9, 4, "Si");
    const TEsitoPreascoltoStudio esito = Esegui();
    ASSERT_EQ(esito.Esito, TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    EXPECT_TRUE(fs::exists(wav_));
    EXPECT_TRUE(Messaggi().empty()) << ::testing::PrintToString(Messaggi());
    EXPECT_TRUE(Rapporti(1).empty()) << ::testing::PrintToString(Rapporti(1));
    EXPECT_TRUE(Stato("Preascolto: 3/3 canali completati")) << ::testing::PrintToString(stati_);
    NienteAvanzi();
}

// A channel whose renderer cannot be started is left out at once and named; the preview is
// made with the others.
TEST_F(PreascoltoStudio, CanaleNonAvviatoEsclusoENominato) {
    RenderFinto("picco 0.3");
    // A folder with a file inside in the place of channel 2's stem: the stem cannot be cleared.
    const std::string stem = cartella_ + "canzone_preview_mix_ch2.wav";
    fs::create_directories(stem);
    std::ofstream(stem + "/dentro") << "x";
    ApriLogDiagnosi(midi_);
    const TEsitoPreascoltoStudio esito = Esegui();
    ASSERT_EQ(esito.Esito, TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    EXPECT_TRUE(fs::is_regular_file(wav_));
    ASSERT_EQ(Messaggi().size(), 1u) << ::testing::PrintToString(Messaggi());
    EXPECT_EQ(Messaggi()[0].rfind("Attenzione: il preascolto viene creato senza questi canali: ch2.\n", 0), 0u)
        << Messaggi()[0];
    const std::string log = Log();
    EXPECT_NE(log.find("fine ch2: AVVIO MOTORE FALLITO (stem non eliminabile: "), std::string::npos) << log;
    EXPECT_NE(log.find("il preascolto viene creato: nel mix 2 canali su 3 previsti"), std::string::npos) << log;
    fs::remove_all(stem);
    NienteAvanzi();
}

// Each way the preview stops early: its message (none where the job ends silently), the
// outcome, and nothing left behind.
TEST_F(PreascoltoStudio, FallimentiSenzaAvanzi) {
    struct Caso {
        std::string nome;
        std::function<void()> prepara;
        TEsitoCreaFile esito;
        std::string messaggio;  // "" none; a leading '^' compares only the start
    };
    const std::vector<Caso> casi{
        {"MIDI mancante", [&] { midi_ = casa_.file("manca.mid"); }, TEsitoCreaFile::Guardia, ""},
        {"senza campi file", [&] { controlli_.HaCampiFile = false; }, TEsitoCreaFile::Guardia, ""},
        {"motore 1 senza SoundFont", [&] { controlli_.TestoSf2 = casa_.file("manca.sf2"); }, TEsitoCreaFile::Guardia,
         ""},
        {"MIDI illeggibile", [&] { std::ofstream(midi_, std::ios::trunc) << "non un MIDI"; }, TEsitoCreaFile::Errore,
         "Errore analisi MIDI"},
        {"nessun audio", [&] { RenderFinto("nulla"); }, TEsitoCreaFile::Errore,
         "Nessun canale renderizzato per il preascolto."},
        // A folder with a file inside in the preview's place: the mixer cannot write it.
        {"mix fallito",
         [&] {
             fs::create_directories(wav_);
             std::ofstream(wav_ + "/dentro") << "x";
         },
         TEsitoCreaFile::Errore, "^Errore nel mixing del preascolto: "},
    };
    const std::string midiOriginale = midi_;
    const std::string canzone = LeggiTesto(midi_);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(cartella_);
        midi_ = midiOriginale;
        std::ofstream(midi_, std::ios::trunc | std::ios::binary) << canzone;
        controlli_ = {};
        controlli_.TestoMidi = midi_;
        controlli_.Motore = 1;
        controlli_.Griglia = &griglia_;
        RenderFinto("picco 0.3");
        dialoghi_.Chiamate.clear();
        riprodotti_.clear();
        c.prepara();

        const TEsitoPreascoltoStudio esito = Esegui();
        EXPECT_EQ(esito.Esito, c.esito);
        const auto messaggi = Messaggi();
        if (c.messaggio.empty()) {
            EXPECT_TRUE(messaggi.empty()) << ::testing::PrintToString(messaggi);
        } else {
            ASSERT_EQ(messaggi.size(), 1u) << ::testing::PrintToString(messaggi);
            if (c.messaggio[0] == '^') {
                EXPECT_EQ(messaggi[0].rfind(c.messaggio.substr(1), 0), 0u) << messaggi[0];
            } else {
                EXPECT_EQ(messaggi[0], c.messaggio);
            }
        }
        EXPECT_TRUE(esito.FilePreascolto.empty());
        EXPECT_FALSE(fs::is_regular_file(wav_));
        EXPECT_TRUE(riprodotti_.empty());
        EXPECT_FALSE(stato_.InRiproduzione);
        NienteAvanzi();
    }
}

// The reports describe the preview in place: a preview that fails at its mix or is stopped
// after its reports were measured leaves the earlier reports as they were, and its own
// nowhere; the next preview that is made replaces them.
TEST_F(PreascoltoStudio, SoloUnPreascoltoRiuscitoSostituisceIRapporti) {
    RenderFinto("picco 0.3");
    ApriLogDiagnosi(midi_);
    ASSERT_EQ(Esegui().Esito, TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    const std::vector<std::string> rapporti = Rapporti(1);
    ASSERT_EQ(rapporti.size(), 4u) << ::testing::PrintToString(rapporti);
    for (const std::string& nome : rapporti) std::ofstream(cartella_ + nome, std::ios::trunc) << "del preascolto in uso";
    const auto Intatti = [&] {
        for (const std::string& nome : rapporti) EXPECT_EQ(LeggiTesto(cartella_ + nome), "del preascolto in uso") << nome;
        for (const std::string& nome : Elenco(cartella_)) EXPECT_EQ(nome.find(".zor-"), std::string::npos) << nome;
    };
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        TEsitoCreaFile esito;
    };
    const Caso casi[] = {
        // A folder with a file inside in the preview's place: the mixer cannot write it.
        {"mix fallito",
         [&] {
             fs::remove(wav_);
             fs::create_directories(wav_);
             std::ofstream(wav_ + "/dentro") << "x";
         },
         TEsitoCreaFile::Errore},
        {"annullato al mix",
         [&] {
             fs::remove_all(wav_);
             annullaA_ = "Preascolto: Mixing...";
         },
         TEsitoCreaFile::Annullato},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        stato_.InRiproduzione = false;
        stato_.RichiestaAnnullo = false;
        c.prepara();
        EXPECT_EQ(Esegui().Esito, c.esito);
        Intatti();
    }
    fs::remove_all(wav_);
    annullaA_.clear();
    stato_.InRiproduzione = false;
    stato_.RichiestaAnnullo = false;
    ASSERT_EQ(Esegui().Esito, TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    EXPECT_EQ(Rapporti(1), rapporti);
    for (const std::string& nome : rapporti) EXPECT_NE(LeggiTesto(cartella_ + nome), "del preascolto in uso") << nome;
}

// The Stop button at each stage (as it sets the cancel flag between two pumps of the event
// loop, here when a status line appears): the status says so, no preview is made, played or
// timed, and nothing is left behind.
TEST_F(PreascoltoStudio, AnnulloInOgniFase) {
    for (const std::string fase : {"Preascolto Studio: Rendering canali...", "Preascolto: 0/3 completati, rendering canali",
                                   "Preascolto: misurazione livelli dei canali...", "Preascolto: Mixing..."}) {
        SCOPED_TRACE(fase);
        fs::remove_all(cartella_);
        RenderFinto(fase.find("rendering canali") != std::string::npos ? "ms 30000" : "picco 0.3");
        ApriLogDiagnosi(midi_);
        stati_.clear();
        stime_.clear();
        stato_.RichiestaAnnullo = false;
        annullaA_ = fase;
        const TEsitoPreascoltoStudio esito = Esegui();
        EXPECT_EQ(esito.Esito, TEsitoCreaFile::Annullato);
        ASSERT_FALSE(stati_.empty());
        EXPECT_EQ(stati_.back(), "Preascolto annullato.");
        EXPECT_TRUE(Messaggi().empty()) << ::testing::PrintToString(Messaggi());
        EXPECT_FALSE(fs::exists(wav_));
        EXPECT_TRUE(riprodotti_.empty());
        EXPECT_EQ(stime_.size(), 1u) << ::testing::PrintToString(stime_);
        NienteAvanzi();
    }
}

}  // namespace
