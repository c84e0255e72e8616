#include "pipeline/crea_file_audio.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "analysis/bilancia_livelli.h"
#include "analysis/stato_midi_processor.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_raddoppio.h"
#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "audio/esegui_ffmpeg.h"
#include "audio/misure_loudness.h"
#include "audio/stato_mixer.h"
#include "balance/regole_volume.h"
#include "midi/stato_midi.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/griglia_canali.h"
#include "platform/file_ini.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "platform/processo.h"
#include "support/canzone_prova.h"
#include "support/canzone_tracce.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"
#include "support/ambiente_prova.h"
#include "support/stati_moduli.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

const std::string kFinto = TOBRISA_TEST_HELPERS_DIR "/tobrisa_finto_render";

std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

std::set<std::string> Elenco(const fs::path& cartella) {
    std::set<std::string> nomi;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cartella, ec)) nomi.insert(e.path().filename().string());
    return nomi;
}

// The start of the success message, per engine.
std::string InizioMessaggio(int32_t motore, const std::string& mp3) {
    const std::string fine = motore == 0 ? "\n\nTempi mixer: " : "\n\nTempo fase finale: ";
    return (motore == 2 ? "Conversione HigherQuality sfz completata!\nFile MP3: "
                        : "Conversione completata con successo!\nFile MP3: ") +
           mp3 + fine;
}

// Nothing of the run is left in the song folder or the temporary folder but the results.
void NienteAvanzi(const std::string& cartella, const std::set<std::string>& tempPrima) {
    for (const std::string& nome : Elenco(cartella)) {
        EXPECT_EQ(nome.find("_tobrisa_temp"), std::string::npos) << nome;
        EXPECT_NE(fs::path(nome).extension(), ".wav") << nome;
        EXPECT_NE(fs::path(nome).extension(), ".mid") << nome;
        EXPECT_NE(fs::path(nome).extension(), ".zor-part") << nome;
    }
    EXPECT_EQ(Elenco(platform::CartellaTemporanea()), tempPrima);
}

size_t Conta(const std::string& testo, const std::string& parte) {
    size_t n = 0;
    for (size_t p = testo.find(parte); p != std::string::npos; p = testo.find(parte, p + 1)) ++n;
    return n;
}

// A home of its own, a small song beside it and the job's window values.
class CreaFile : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatiModuli();
        ImpostaPercorsoArchivio(PercorsoIniPrincipale());
        midi_ = casa_.file("canzone.mid");
        TArrayEventi traccia{Programma(0, 0, 0)};
        for (int i = 0; i < 4; ++i) AggiungiNota(traccia, i * 480, 400, 0, static_cast<uint8_t>(60 + i), 100);
        ScriviCanzone(midi_, {traccia});
        sf2_ = casa_.file("banco.sf2");
        ScriviFile(sf2_, {'R', 'I', 'F', 'F'});
        controlli_.TestoMidi = midi_;
        controlli_.TestoSf2 = sf2_;
        finestra_.PercorsoIni = PercorsoIniPrincipale();
        finestra_.Stato = [this](const std::string& t) {
            stati_.push_back(t);
            if (annullaA_ == t) stato_.RichiestaAnnullo = true;
            if (suStato_) suStato_(t);
        };
        finestra_.FineExport = [this](const std::string& m, const std::string&, const std::string&) { fine_ = m; };
        cartella_ = CartellaFilesDelMidi(midi_);
        uscita_ = cartella_ + "canzone_0.mp3";
    }
    void TearDown() override {
        HookCedeUI = nullptr;
        ReimpostaStatiModuli();
    }

    void FluidsynthFinto(const std::string& corpo) {
        PathFluidsynth = ScriviProgrammaFinto(casa_.percorso(), "fluidsynth", corpo);
    }
    // The recording stand-in renders; the global SoundFont holds its words.
    void RenderFinto(const std::string& parole) {
        PathFluidsynth = kFinto;
        std::ofstream(sf2_, std::ios::trunc) << parole;
    }
    // A song with one note on each of the channels given (0-based).
    void CanzoneCanali(std::initializer_list<uint8_t> canali) {
        TArrayEventi traccia;
        for (const uint8_t c : canali) {
            traccia.push_back(Programma(0, c, 0));
            for (int i = 0; i < 4; ++i) AggiungiNota(traccia, i * 480, 400, c, static_cast<uint8_t>(60 + i), 100);
        }
        ScriviCanzone(midi_, {traccia});
    }
    std::string Log() const { return LeggiTesto(cartella_ + "canzone_log_diagnosi.txt"); }
    // Engine 0 renders the whole song in one run only with balancing and levelling off.
    void SenzaBilanciamento() {
        fs::create_directories(fs::path(PercorsoIniPrincipale()).parent_path());
        std::ofstream(PercorsoIniPrincipale()) << "[Opzioni]\nBilanciaVolumi=0\nLivellaStrumenti=0\n";
    }
    void Mp3Precedente() {
        fs::create_directories(cartella_);
        std::ofstream(uscita_) << "vecchio";
    }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> testi;
        for (const auto& c : dialoghi_.Chiamate) testi.push_back(c.Testo);
        return testi;
    }

    CartellaTest casa_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casaProva_{casa_.percorso(), TCartelleXdg::Predefinite};
    DialoghiFinti dialoghi_;
    TStatoJobBrevinto stato_;
    TControlliCreaFile controlli_;
    TFinestraCreaFile finestra_;
    std::vector<std::string> stati_;
    std::string annullaA_;
    std::function<void(const std::string&)> suStato_;
    std::string fine_;
    std::string midi_, sf2_, cartella_, uscita_;
};

TEST(CreaFileNomi, UscitaConTrasposizioneEMuti) {
    EXPECT_EQ(fs::path(NomeUscitaCreaFile("/a/b/Song.kar", -2)).filename(), "Song_-2.mp3");
    EXPECT_EQ(NomeUscitaCreaFile("/a/b/Song.mid", 0), "/a/b/Song_Files/Song_0.mp3");

    TTestiGriglia griglia;
    griglia.Colonne = 6;
    griglia.Righe.assign(18, std::vector<std::string>(6));
    griglia.Righe[4][4] = "Si";   // channel 3
    griglia.Righe[9][4] = "si";   // not exactly "Si"
    griglia.Righe[17][4] = "Si";  // channel 16
    EXPECT_EQ(ElencoCanaliMuti(3, 0, &griglia), (std::vector<int32_t>{2, 15}));
    EXPECT_EQ(ElencoCanaliMuti(0, 5, nullptr), (std::vector<int32_t>{4}));
    griglia.Colonne = 4;
    EXPECT_TRUE(ElencoCanaliMuti(0, 0, &griglia).empty());
}

TEST(CreaFileNomi, SceltaRiverbero) {
    const std::vector<std::string> lista{"", "", "/ir/sala.wav"};
    struct Caso {
        std::optional<int32_t> indice;
        bool usa;
        std::string ir;
        bool algoritmico;
    };
    for (const Caso& c : {Caso{0, true, "", false}, Caso{1, false, "", true}, Caso{2, true, "/ir/sala.wav", false},
                          Caso{2, false, "", false}, Caso{3, true, "", false}, Caso{std::nullopt, true, "", false}}) {
        const auto s = SceltaRiverbero(c.indice, &lista, c.usa);
        EXPECT_EQ(s.PercorsoIR, c.ir);
        EXPECT_EQ(s.Algoritmico, c.algoritmico);
    }
    EXPECT_FALSE(SceltaRiverbero(1, nullptr, true).Algoritmico);
}

// Each way a run stops early: its message, its outcome, and what it leaves behind.
TEST_F(CreaFile, GuardieEFallimenti) {
    struct Caso {
        std::string nome;
        std::function<void()> prepara;
        TEsitoCreaFile esito;
        std::string messaggio;
        bool mp3Vecchio;  // an earlier MP3 exists and must survive
    };
    const std::string domanda = "Il file MP3 esiste già:\n" + uscita_ + "\nVuoi sovrascriverlo?";
    const std::vector<Caso> casi{
        {"senza MIDI", [&] { controlli_.TestoMidi = casa_.file("manca.mid"); }, TEsitoCreaFile::Guardia,
         "Errore: selezionare un file MIDI/KAR.", false},
        {"occupato", [&] { stato_.InElaborazione = true; }, TEsitoCreaFile::Guardia,
         "Attendi il termine dell'operazione in corso.", false},
        {"senza SoundFont", [&] { controlli_.TestoSf2 = ""; }, TEsitoCreaFile::Guardia,
         "Errore: selezionare un SoundFont (.sf2).", false},
        {"MP3 esistente, risposta No",
         [&] { dialoghi_.Risposte.push_back(platform::RispostaMessaggio::rmNo); }, TEsitoCreaFile::NonSovrascritto,
         domanda, true},
        {"fluidsynth fallisce",
         [&] {
             dialoghi_.Risposte.push_back(platform::RispostaMessaggio::rmSi);
             FluidsynthFinto("exit 3");
         },
         TEsitoCreaFile::Errore, "Errore durante la creazione del WAV. Codice uscita: 3", true},
        {"annullato",
         [&] {
             dialoghi_.Risposte.push_back(platform::RispostaMessaggio::rmSi);
             FluidsynthFinto("sleep 30");
             annullaA_ = "Caricamento SoundFont e rendering audio...";
         },
         TEsitoCreaFile::Annullato, "Conversione annullata.", true},
        {"motore 1 senza audio",
         [&] {
             controlli_.Motore = 1;
             RenderFinto("nulla");
         },
         TEsitoCreaFile::Errore, "Nessun canale renderizzato. Verifica FluidSynth e SoundFont.", false},
        {"motore 2 senza audio",
         [&] {
             controlli_.Motore = 2;
             RenderFinto("nulla");
         },
         TEsitoCreaFile::Errore,
         "Nessun canale renderizzato. Verifica sfizz/FluidSynth e i file .sf2/.sfz assegnati per canale.", false},

    };
    const std::string midiOriginale = midi_;
    const std::string sf2Originale = sf2_;
    SenzaBilanciamento();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(cartella_);
        dialoghi_.Chiamate.clear();
        dialoghi_.Risposte.clear();
        stato_.InElaborazione = false;
        stato_.RichiestaAnnullo = false;
        controlli_ = {};
        controlli_.TestoMidi = midiOriginale;
        controlli_.TestoSf2 = sf2Originale;
        annullaA_.clear();
        PathFluidsynth.clear();
        if (c.mp3Vecchio) Mp3Precedente();
        const bool eraOccupato = c.nome == "occupato";
        c.prepara();
        const auto temp = Elenco(platform::CartellaTemporanea());

        EXPECT_EQ(CreaFileAudio(stato_, controlli_, finestra_), c.esito);
        std::vector<std::string> attesi;
        if (c.mp3Vecchio && c.esito != TEsitoCreaFile::NonSovrascritto) attesi.push_back(domanda);
        attesi.push_back(c.messaggio);
        EXPECT_EQ(Messaggi(), attesi);
        EXPECT_EQ(stato_.InElaborazione, eraOccupato);
        EXPECT_TRUE(fine_.empty());
        if (c.mp3Vecchio) {
            EXPECT_EQ(LeggiTesto(uscita_), "vecchio");
        } else {
            EXPECT_FALSE(fs::exists(uscita_));
        }
        EXPECT_FALSE(fs::exists(cartella_ + "canzone_tobrisa_temp.wav"));
        EXPECT_FALSE(fs::exists(cartella_ + "canzone_tobrisa_temp_ombre.wav"));
        EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp);
    }
}

// A song whose one note is held for 2^28 ticks (77 hours) is refused by every engine before
// anything renders, with its length; a song whose renderer never finishes it is stopped at
// the song's length and still becomes the MP3.
TEST_F(CreaFile, DurataDelBranoLimitaIlRendering) {
    const std::string registro = casa_.file("argomenti.txt");
    SenzaBilanciamento();
    for (const int32_t motore : {0, 1, 2}) {
        SCOPED_TRACE(motore);
        fs::remove_all(cartella_);
        dialoghi_.Chiamate.clear();
        controlli_.Motore = motore;
        ScriviFile(midi_, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 15,
                           0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
        FluidsynthFinto("printf x >> '" + registro + "'; exit 0");
        EXPECT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Guardia);
        EXPECT_EQ(Messaggi(), std::vector<std::string>{
                                  "Il brano suonerebbe per 77:40:22 (al massimo 3:00:00): le sue note durano troppo a "
                                  "lungo, quindi non viene reso in audio."});
        EXPECT_FALSE(fs::exists(registro));
        EXPECT_FALSE(fs::exists(uscita_));
        EXPECT_FALSE(stato_.InElaborazione);
    }
    TArrayEventi traccia{Programma(0, 0, 0), Controllo(4'800'000, 0, 7, 100)};  // tracks declared to 5000 s
    AggiungiNota(traccia, 0, 480, 0, 60, 100);
    ScriviCanzone(midi_, {traccia});
    for (const int32_t motore : {0, 1}) {
        SCOPED_TRACE(motore);
        fs::remove_all(cartella_);
        dialoghi_.Chiamate.clear();
        controlli_.Motore = motore;
        RenderFinto("senza fine picco 0.3");
        ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato)
            << ::testing::PrintToString(Messaggi());
        EXPECT_NE(Log().find(motore == 0 ? "crea file motore 0: render fermato alla durata del brano (2.5 s)"
                                         : "ch1: render fermato alla durata del brano (2.5 s)"),
                  std::string::npos)
            << Log();
        EXPECT_TRUE(fs::exists(uscita_));
    }
}

// A render that leaves no WAV fails in the mixer: the earlier MP3 stays, nothing is
// registered and no temporary file is left.
TEST_F(CreaFile, MixFallitoTieneIlVecchioMp3) {
    SenzaBilanciamento();
    Mp3Precedente();
    dialoghi_.Risposte.push_back(platform::RispostaMessaggio::rmSi);
    FluidsynthFinto("exit 0");
    const auto temp = Elenco(platform::CartellaTemporanea());
    EXPECT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Errore);
    const auto messaggi = Messaggi();
    ASSERT_EQ(messaggi.size(), 2u);
    EXPECT_EQ(messaggi[1].rfind("Errore nel mixing: ", 0), 0u) << messaggi[1];
    EXPECT_EQ(LeggiTesto(uscita_), "vecchio");
    EXPECT_TRUE(fine_.empty());
    EXPECT_TRUE(CaricaArchivio().empty());
    for (const std::string& nome : Elenco(cartella_)) EXPECT_EQ(fs::path(nome).extension() == ".wav", false) << nome;
    EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp);
}

// The song's log is opened once the MIDI exists, before the SoundFont is checked.
TEST_F(CreaFile, SenzaSoundFontIlLogHaLIntestazione) {
    controlli_.TestoSf2 = casa_.file("nessuno.sf2");
    EXPECT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Guardia);
    const std::string log = LeggiTesto(cartella_ + "canzone_log_diagnosi.txt");
    EXPECT_NE(log.find("CREA FILE AUDIO"), std::string::npos) << log;
}

// The command line of engine 0: options one by one, the SoundFont and a working copy last.
TEST_F(CreaFile, RigaDiComandoFluidsynth) {
    SenzaBilanciamento();
    const std::string registro = casa_.file("argomenti.txt");
    FluidsynthFinto("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + registro + "'; done; exit 5");
    EXPECT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Errore);
    std::vector<std::string> righe;
    std::istringstream testo(LeggiTesto(registro));
    for (std::string r; std::getline(testo, r);) righe.push_back(r);
    ASSERT_EQ(righe.size(), 26u);
    const std::vector<std::string> attese{"-F", cartella_ + "canzone_tobrisa_temp.wav", "-n", "-i", "-r", "48000",
                                          "-z", "1024", "-c", "2", "-g", "0.25", "-o",
                                          "synth.dynamic-sample-loading=no", "-o", "synth.lock-memory=no", "-o",
                                          "synth.cpu-cores=2", "-o", "synth.polyphony=512", "-o",
                                          "synth.chorus.active=yes", "-o", "synth.reverb.active=yes", sf2_};
    EXPECT_EQ(std::vector<std::string>(righe.begin(), righe.begin() + 25), attese);
    EXPECT_NE(righe[25], midi_);
    EXPECT_TRUE(fs::path(righe[25]).is_absolute());
    EXPECT_FALSE(fs::exists(righe[25]));
    EXPECT_EQ(stati_.front(), "Elaborazione MIDI in corso...");
    EXPECT_EQ(stati_.back(), "");
}

// Engine 1 through the whole job with the stand-in renderer and the real mixer: every
// channel prepared, rendered and logged, the stems mixed and gone afterwards.
TEST_F(CreaFile, Motore1CanaliNelMp3) {
    CanzoneCanali({0, 1, 4});
    RenderFinto("picco 0.3");
    // The engine is read again at dispatch: a change made while the guards asked wins.
    controlli_.Motore = 0;
    finestra_.MotoreCorrente = [] { return 1; };
    TControlliFirma firma;
    firma.tb_volume = 77;
    finestra_.ControlliFirma = [&firma] { return firma; };
    const auto temp = Elenco(platform::CartellaTemporanea());
    ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato)
        << ::testing::PrintToString(Messaggi());
    // The balance of the export is stored for the corrected-MIDI export under the signature
    // of the engine and controls at the end; no preview is named.
    const platform::FileIni cache(PercorsoCachePreascolto(midi_));
    EXPECT_EQ(cache.ReadSections(), std::vector<std::string>{"BilanciamentoAudio"});
    EXPECT_EQ(cache.ReadString("BilanciamentoAudio", "Firma", ""),
              FirmaPreascolto(1, midi_, sf2_, finestra_.PercorsoIni, firma));
    EXPECT_TRUE(cache.ValueExists("BilanciamentoAudio", "RuoliCh16"));
    EXPECT_NE(Log().find("bilanciamento: salvato anche per Esporta MIDI (export audio)"), std::string::npos);
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_GT(fs::file_size(uscita_), 1000u);
    EXPECT_EQ(fine_.rfind(InizioMessaggio(1, uscita_), 0), 0u) << fine_;
    EXPECT_NE(fine_.find(" s (bilanciamento canali "), std::string::npos) << fine_;
    const std::string log = Log();
    for (const char* ch : {"ch1", "ch2", "ch5"}) {
        EXPECT_NE(log.find(std::string("crea file ") + ch + ": SF usato=banco.sf2 (cella griglia=(vuoto))  Vol%=  "
                                                              "guadagno=0.4000"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(std::string("fine ") + ch + ": uscita motore=0"), std::string::npos) << log;
    }
    EXPECT_NE(log.find("il file audio viene creato: nel mix 3 canali su 3 previsti"), std::string::npos) << log;
    for (const char* stato : {"Analisi canali attivi...", "Preparazione MIDI canale 5...",
                              "Rendering: 3/3 canali completati", "Mixing e Mastering finale... (0s)", "Completato!"})
        EXPECT_NE(std::find(stati_.begin(), stati_.end(), stato), stati_.end()) << stato;
    NienteAvanzi(cartella_, temp);
}

// A channel whose own MIDI cannot be written (here the song turns unreadable just while that
// channel is prepared) is left out, but named in the warning and in the log, never silently.
TEST_F(CreaFile, CanaleNonPreparatoNominato) {
    CanzoneCanali({0, 1, 2});
    const std::string brano = LeggiTesto(midi_);
    suStato_ = [&](const std::string& t) {
        if (t == "Preparazione MIDI canale 2...") std::ofstream(midi_, std::ios::trunc) << "non un MIDI";
        if (t == "Preparazione MIDI canale 3...") std::ofstream(midi_, std::ios::trunc | std::ios::binary) << brano;
    };
    RenderFinto("picco 0.3");
    controlli_.Motore = 1;
    ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato)
        << ::testing::PrintToString(Messaggi());
    const auto messaggi = Messaggi();
    ASSERT_EQ(messaggi.size(), 1u);
    EXPECT_EQ(messaggi[0].rfind("Attenzione: il file audio viene creato senza questi canali: ch2.\n", 0), 0u)
        << messaggi[0];
    const std::string log = Log();
    EXPECT_NE(log.find("crea file ch2: non preparato (MIDI del canale non scritto), escluso dal mix"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("il file audio viene creato: nel mix 2 canali su 3 previsti"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(uscita_));
}

// The cancel flag while the renderers run (as the Stop button sets it between two pumps of
// the event loop): the renderers end, no mix is made, the status line says so.
std::string FileTempi;
std::atomic<bool>* AnnulloJob = nullptr;
void AnnullaQuandoAvviato() {
    if (LeggiTesto(FileTempi).find('+') != std::string::npos && AnnulloJob) *AnnulloJob = true;
}

TEST_F(CreaFile, Motore1AnnulloDuranteIRender) {
    CanzoneCanali({0, 1});
    RenderFinto("ms 30000");
    FileTempi = casa_.file("tempi.txt");
    ambiente_.Imposta("TOBRISA_FINTO_TEMPI", FileTempi);
    AnnulloJob = &stato_.RichiestaAnnullo;
    HookCedeUI = AnnullaQuandoAvviato;
    controlli_.Motore = 1;
    const auto temp = Elenco(platform::CartellaTemporanea());
    const auto inizio = std::chrono::steady_clock::now();
    EXPECT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Annullato);
    HookCedeUI = nullptr;
    AnnulloJob = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(20));
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_NE(std::find(stati_.begin(), stati_.end(), "Conversione annullata."), stati_.end());
    EXPECT_EQ(std::find(stati_.begin(), stati_.end(), "Mixing e Mastering finale... (0s)"), stati_.end());
    EXPECT_FALSE(fs::exists(uscita_));
    NienteAvanzi(cartella_, temp);
}

// A file-size limit on the encoding ffmpeg only, as a quota that the MP3 runs into: set in
// this process just before the encode starts, so that the child inherits it, and taken back
// when the run has ended. The child starts with default signal handling, so the kernel kills
// it with SIGXFSZ; this process catches the signal meanwhile, so that its own writes past the
// limit (the song's log) only fail.
class LimiteFile {
public:
    ~LimiteFile() { Togli(); }
    void Metti() {
        if (messo_) return;
        getrlimit(RLIMIT_FSIZE, &prima_);
        struct sigaction azione {};
        azione.sa_handler = [](int) {};
        sigaction(SIGXFSZ, &azione, &segnalePrima_);
        rlimit limite = prima_;
        limite.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &limite);
        messo_ = true;
    }
    void Togli() {
        if (!messo_) return;
        setrlimit(RLIMIT_FSIZE, &prima_);
        sigaction(SIGXFSZ, &segnalePrima_, nullptr);
        messo_ = false;
    }

private:
    bool messo_ = false;
    rlimit prima_{};
    struct sigaction segnalePrima_ {};
};

// Each way an outside program fails, on each road: the message, the earlier MP3 and its
// subtitles kept byte for byte, and nothing left behind (temporary files, stems, part files,
// processes). The renderer is the recording stand-in (its words in the SoundFont); the mixer
// is the real ffmpeg, made to fail from outside as a machine makes it fail.
TEST_F(CreaFile, ProgrammiCheFalliscono) {
    struct Strada {
        const char* nome;
        int32_t motore;
        bool bilanciato;  // level balancing and levelling on, as by default
    };
    const std::array<Strada, 4> strade{Strada{"motore 0", 0, false}, Strada{"motore 0 bilanciato", 0, true},
                                       Strada{"motore 1", 1, true}, Strada{"motore 2", 2, true}};
    enum class TMixer { Normale, Limitato };
    const std::string nessuno1 = "Nessun canale renderizzato. Verifica FluidSynth e SoundFont.";
    const std::string nessuno2 =
        "Nessun canale renderizzato. Verifica sfizz/FluidSynth e i file .sf2/.sfz assegnati per canale.";
    // The balanced engine 0 names the failing renderer and how it ended.
    const auto parteFallita = [](int codice) {
        return "Errore durante l'avvio del motore MIDI:\nil programma di rendering e' terminato con il codice " +
               std::to_string(codice) + ":\n" + kFinto;
    };
    const std::string limite0 = "Errore nel mixing: FFmpeg Errore critico (Exit Code: 153)";
    const std::string limite12 = "Errore nel mixing finale: FFmpeg Errore critico (Exit Code: 153)";
    struct Caso {
        std::string nome;
        std::string render;  // the stand-in renderer's words
        TMixer mixer;
        bool fermato;        // the user presses Stop once the renderer runs
        TEsitoCreaFile esito;
        std::array<std::string, 4> messaggio;  // per road; "" none
    };
    const std::vector<Caso> casi{
        {"il renderer esce con un codice", "esci 3", TMixer::Normale, false, TEsitoCreaFile::Errore,
         {"Errore durante la creazione del WAV. Codice uscita: 3", parteFallita(3), nessuno1, nessuno2}},
        {"il renderer muore di un segnale a meta' WAV", "mezzo segnale 9", TMixer::Normale, false,
         TEsitoCreaFile::Errore,
         {"Errore durante la creazione del WAV. Codice uscita: 137", parteFallita(137), nessuno1, nessuno2}},
        {"il renderer scrive un WAV muto ed esce con 0", "picco 0", TMixer::Normale, false, TEsitoCreaFile::Errore,
         {"Errore durante la creazione del WAV: il rendering non ha prodotto audio (76844 byte, 0.2 s).",
          "Errore durante la creazione del WAV: il rendering non ha prodotto audio (76844 byte, 0.2 s).", nessuno1,
          nessuno2}},
        {"il renderer si blocca e l'utente lo ferma", "ms 60000", TMixer::Normale, true, TEsitoCreaFile::Annullato,
         {"Conversione annullata.", "Conversione annullata.", "", ""}},
        {"ffmpeg supera il limite di dimensione mentre scrive l'MP3", "picco 0.3", TMixer::Limitato, false,
         TEsitoCreaFile::Errore, {limite0, limite0, limite12, limite12}},
    };
    const std::string srt = cartella_ + "canzone_0.srt";
    const std::string vecchioSrt = "1\n00:00:00,000 --> 00:00:01,000\nvecchio\n";
    FileTempi = casa_.file("tempi.txt");
    ambiente_.Imposta("TOBRISA_FINTO_TEMPI", FileTempi);
    for (const Caso& c : casi) {
        for (size_t r = 0; r < strade.size(); ++r) {
            const Strada& strada = strade[r];
            SCOPED_TRACE(c.nome + ", " + strada.nome);
            fs::remove_all(cartella_);
            fs::remove(FileTempi);
            if (strada.bilanciato) {
                fs::remove(PercorsoIniPrincipale());
            } else {
                SenzaBilanciamento();
            }
            Mp3Precedente();
            std::ofstream(srt, std::ios::binary) << vecchioSrt;
            dialoghi_.Chiamate.clear();
            dialoghi_.Risposte = {platform::RispostaMessaggio::rmSi};
            stati_.clear();
            fine_.clear();
            controlli_.Motore = strada.motore;
            RenderFinto(c.render);
            LimiteFile limite;
            // Just before the encode: the mixer's 70 % reaches the window's bar as 93 with
            // engine 0 (its mix spans 80-99) and as 95 with the others (88-99).
            const bool conLimite = c.mixer == TMixer::Limitato;
            finestra_.Avanzamento = [&](int32_t p) {
                if (conLimite && p == (strada.motore == 0 ? 93 : 95)) limite.Metti();
            };
            AnnulloJob = &stato_.RichiestaAnnullo;
            HookCedeUI = c.fermato ? AnnullaQuandoAvviato : nullptr;
            const auto temp = Elenco(platform::CartellaTemporanea());

            EXPECT_EQ(CreaFileAudio(stato_, controlli_, finestra_), c.esito);
            limite.Togli();
            HookCedeUI = nullptr;
            AnnulloJob = nullptr;
            finestra_.Avanzamento = nullptr;
            StatoAudioMixer.Agganci.MixerAvanzamento = nullptr;
            const auto messaggi = Messaggi();
            const std::string& atteso = c.messaggio[r];
            ASSERT_EQ(messaggi.size(), atteso.empty() ? 1u : 2u) << ::testing::PrintToString(messaggi);
            if (!atteso.empty()) {
                EXPECT_EQ(messaggi[1], atteso);
            }
            // Engines 1 and 2 end a cancel on the status line, engine 0 with its message.
            if (c.fermato && strada.motore > 0) {
                EXPECT_NE(std::find(stati_.begin(), stati_.end(), "Conversione annullata."), stati_.end());
            }
            EXPECT_EQ(LeggiTesto(uscita_), "vecchio");
            EXPECT_EQ(LeggiTesto(srt), vecchioSrt);
            EXPECT_TRUE(fine_.empty());
            EXPECT_FALSE(stato_.InElaborazione);
            NienteAvanzi(cartella_, temp);
            EXPECT_EQ(ProcessiRimasti(casa_.percorso().string()), std::vector<std::string>{});
        }
    }
}

// The whole road with the real fluidsynth and ffmpeg on a real song, with the engine that
// TOBRISA_E2E_ENGINE names (0 unless set); the engine-1 road also runs on its own below.
TEST_F(CreaFile, e2eMp3NellaCartellaDelBrano) {
    const std::string sorgente = Ambiente("TOBRISA_E2E_MIDI", "/usr/share/games/dink/dink/Sound/12.mid");
    const std::string banco = Ambiente("TOBRISA_E2E_SF2", "/usr/share/sounds/sf2/TimGM6mb.sf2");
    const int32_t motore = std::atoi(Ambiente("TOBRISA_E2E_ENGINE", "0"));
    if (!fs::exists(sorgente) || !fs::exists(banco)) GTEST_SKIP() << "song or SoundFont missing";
    const std::string base = fs::path(sorgente).stem().string();
    midi_ = casa_.file(fs::path(sorgente).filename().string());
    fs::copy_file(sorgente, midi_);
    controlli_.TestoMidi = midi_;
    controlli_.TestoSf2 = banco;
    controlli_.Motore = motore;
    cartella_ = CartellaFilesDelMidi(midi_);
    const auto temp = Elenco(platform::CartellaTemporanea());

    ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    const std::string mp3 = cartella_ + base + "_0.mp3";
    ASSERT_TRUE(fs::exists(mp3));
    EXPECT_GT(fs::file_size(mp3), 10000u);
    EXPECT_EQ(fine_.rfind(InizioMessaggio(motore, mp3), 0), 0u) << fine_;
    EXPECT_TRUE(Messaggi().empty());
    const std::string log = LeggiTesto(cartella_ + base + "_log_diagnosi.txt");
    EXPECT_NE(log.find(motore == 0 ? "crea file motore 0: SF globale=TimGM6mb.sf2"
                                   : "crea file ch1: SF usato=TimGM6mb.sf2 (cella griglia=(vuoto))"),
              std::string::npos)
        << log;
    // Balancing is on by default: the stems were measured and balanced (engine 0 part by part).
    EXPECT_NE(log.find("TEMPI bilanciamento - misura iniziale: "), std::string::npos) << log;
    if (motore == 0) {
        EXPECT_NE(log.find("TEMPI motore 0 - render, bilanciamento e somma: "), std::string::npos);
    }
    NienteAvanzi(cartella_, temp);
    EXPECT_FALSE(stato_.InElaborazione);
    EXPECT_EQ(stati_.back(), "");
    const auto brani = CaricaArchivio();
    ASSERT_EQ(brani.size(), 1u);
    EXPECT_EQ(brani[0].Percorso, midi_);
}

// The diagnostic reports describe the MP3 in place: a job that renders and measures the parts
// but cannot put its MP3 in place (a folder holds the name) leaves the earlier reports as
// they were, and its own nowhere; the next job that makes its MP3 replaces them.
TEST_F(CreaFile, e2eSoloUnFileRiuscitoSostituisceIRapporti) {
    const std::string sorgente = "/usr/share/games/dink/dink/Sound/12.mid";
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(sorgente) || !fs::exists(banco)) GTEST_SKIP() << "song or SoundFont missing";
    midi_ = casa_.file("dodici.mid");
    fs::copy_file(sorgente, midi_);
    controlli_.TestoMidi = midi_;
    controlli_.TestoSf2 = banco;
    controlli_.Motore = 0;
    cartella_ = CartellaFilesDelMidi(midi_);
    const std::string mp3 = cartella_ + "dodici_0.mp3";
    const std::vector<std::string> rapporti{"dodici_diagnosi_base.tsv", "dodici_diagnosi_base_motore0.tsv",
                                            "dodici_picchi_sostenuti_motore0.tsv", "dodici_bilanciamento_ruoli.tsv"};
    ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    for (const std::string& nome : rapporti) {
        ASSERT_TRUE(fs::exists(cartella_ + nome)) << nome;
        std::ofstream(cartella_ + nome, std::ios::trunc) << "del file in uso";
    }

    fs::remove(mp3);
    fs::create_directories(mp3);
    std::ofstream(mp3 + "/dentro") << "x";
    dialoghi_.Chiamate.clear();
    dialoghi_.Risposte.push_back(platform::RispostaMessaggio::rmSi);  // overwrite the MP3
    EXPECT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Errore) << ::testing::PrintToString(Messaggi());
    for (const std::string& nome : rapporti) EXPECT_EQ(LeggiTesto(cartella_ + nome), "del file in uso") << nome;
    for (const std::string& nome : Elenco(cartella_)) EXPECT_EQ(nome.find(".zor-"), std::string::npos) << nome;

    fs::remove_all(mp3);
    dialoghi_.Chiamate.clear();
    ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    for (const std::string& nome : rapporti) EXPECT_NE(LeggiTesto(cartella_ + nome), "del file in uso") << nome;
}

// Engine 1 on a real seven-channel song: every channel its own fluidsynth, all in the mix.
TEST_F(CreaFile, e2eMotore1CanaliSeparati) {
    const std::string sorgente = "/usr/share/games/dink/dink/Sound/7.mid";
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(sorgente) || !fs::exists(banco)) GTEST_SKIP() << "song or SoundFont missing";
    midi_ = casa_.file("sette.mid");
    fs::copy_file(sorgente, midi_);
    controlli_.TestoMidi = midi_;
    controlli_.TestoSf2 = banco;
    controlli_.Motore = 1;
    cartella_ = CartellaFilesDelMidi(midi_);
    const auto temp = Elenco(platform::CartellaTemporanea());

    ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    const std::string mp3 = cartella_ + "sette_0.mp3";
    EXPECT_GT(fs::file_size(mp3), 10000u);
    EXPECT_EQ(fine_.rfind(InizioMessaggio(1, mp3), 0), 0u) << fine_;
    EXPECT_TRUE(Messaggi().empty());
    const std::string log = LeggiTesto(cartella_ + "sette_log_diagnosi.txt");
    EXPECT_EQ(Conta(log, ": SF usato=TimGM6mb.sf2 (cella griglia=(vuoto))"), 7u) << log;
    EXPECT_EQ(Conta(log, "  -> nel mix"), 7u) << log;
    EXPECT_NE(log.find("il file audio viene creato: nel mix 7 canali su 7 previsti"), std::string::npos) << log;
    NienteAvanzi(cartella_, temp);
}

// Engine 2 on real SFZ banks (a SoundFont exported by polyphone, samples as WAV files) set
// in the song's per-song grid file, without a global SoundFont.
TEST_F(CreaFile, e2eMotore2BanchiSfz) {
    const std::string sorgente = "/usr/share/games/dink/dink/Sound/12.mid";
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const std::string polyphone = platform::CercaEseguibile("polyphone");
    if (!fs::exists(sorgente) || !fs::exists(banco) || polyphone.empty()) GTEST_SKIP() << "song, SoundFont or polyphone missing";
    const std::string cartellaSfz = casa_.file("sfz");
    fs::create_directories(cartellaSfz);
    platform::OpzioniProcesso opzioni;
    opzioni.imposta["QT_QPA_PLATFORM"] = "offscreen";
    const auto esportazione =
        platform::EseguiProgramma(polyphone, {"-3", "-i", banco, "-d", cartellaSfz, "-o", "tim"}, opzioni);
    ASSERT_EQ(esportazione.codiceUscita, 0) << esportazione.uscita;
    midi_ = casa_.file("dodici.mid");
    fs::copy_file(sorgente, midi_);
    TCanaliSidecarArray canali{};
    const std::vector<std::string> nomi{"Piano 1.sfz", "Glockenspiel.sfz", "Strings CLP.sfz"};
    for (size_t c = 0; c < nomi.size(); ++c) {
        canali[c].SoundFont = cartellaSfz + "/tim/" + nomi[c];
        ASSERT_TRUE(fs::exists(canali[c].SoundFont)) << canali[c].SoundFont;
    }
    SalvaSidecarGriglia(midi_, "", 100, canali);
    TTestiGriglia griglia = GrigliaCanaliIniziale();
    CaricaDatiSidecarGriglia(midi_, griglia);
    controlli_.TestoMidi = midi_;
    controlli_.TestoSf2 = "";
    controlli_.Motore = 2;
    controlli_.Griglia = &griglia;
    cartella_ = CartellaFilesDelMidi(midi_);
    const auto temp = Elenco(platform::CartellaTemporanea());

    ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    const std::string mp3 = cartella_ + "dodici_0.mp3";
    EXPECT_GT(fs::file_size(mp3), 10000u);
    EXPECT_EQ(fine_.rfind(InizioMessaggio(2, mp3), 0), 0u) << fine_;
    EXPECT_TRUE(Messaggi().empty()) << ::testing::PrintToString(Messaggi());
    const std::string log = LeggiTesto(cartella_ + "dodici_log_diagnosi.txt");
    for (size_t c = 0; c < nomi.size(); ++c) {
        const std::string ch = "ch" + std::to_string(c + 1);
        // The bank itself or its in-tune copy, made before the channels by the bank preparation.
        const size_t riga = log.find("crea file " + ch + ": SF usato=");
        ASSERT_NE(riga, std::string::npos) << log;
        EXPECT_NE(log.substr(riga, log.find('\n', riga) - riga).find(" (cella griglia=" + nomi[c] + ")"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("banco SFZ " + nomi[c] + ": "), std::string::npos) << log;
        EXPECT_NE(log.find("fine " + ch + ": uscita motore=0"), std::string::npos) << log;
    }
    EXPECT_EQ(Conta(log, "  -> nel mix"), 3u) << log;
    EXPECT_NE(log.find("il file audio viene creato: nel mix 3 canali su 3 previsti"), std::string::npos) << log;
    NienteAvanzi(cartella_, temp);
}

// A song of 380 short tracks on 8 channels, more than fluidsynth reads from one file: every
// engine hands the renderer a copy it plays, and the MP3 carries the song at a normal level.
TEST_F(CreaFile, e2eBranoConMolteTracce) {
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(banco) || platform::CercaEseguibile("fluidsynth").empty())
        GTEST_SKIP() << "fluidsynth or SoundFont missing";
    ScriviCanzone(midi_, CanzoneMolteTracce(380));
    controlli_.TestoSf2 = banco;
    // Engine 0 without balancing is the road that rendered the song into silence in one run.
    for (const auto& [motore, bilanciato] : {std::pair{0, false}, std::pair{0, true}, std::pair{1, true},
                                             std::pair{2, true}}) {
        SCOPED_TRACE("motore " + std::to_string(motore) + (bilanciato ? " bilanciato" : ""));
        fs::remove_all(cartella_);
        if (bilanciato) {
            fs::remove(PercorsoIniPrincipale());
        } else {
            SenzaBilanciamento();
        }
        dialoghi_.Chiamate.clear();
        fine_.clear();
        controlli_.Motore = motore;
        const auto temp = Elenco(platform::CartellaTemporanea());
        ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato)
            << ::testing::PrintToString(Messaggi());
        EXPECT_TRUE(Messaggi().empty()) << ::testing::PrintToString(Messaggi());
        EXPECT_EQ(fine_.rfind(InizioMessaggio(motore, uscita_), 0), 0u) << fine_;
        double lufs = 0.0;
        ASSERT_TRUE(MisuraLoudnessSegmento(TrovaFFmpeg(), uscita_, 0, 0, lufs));
        EXPECT_GT(lufs, -30.0);
        NienteAvanzi(cartella_, temp);
        if (!bilanciato) continue;
        // The mastering brings even a few sounding parts to a normal level: the balancing's
        // measures tell that every part sounded (the guide melody, left out by design, aside).
        const std::string log = Log();
        EXPECT_EQ(Conta(log, " LUFS, fattore utente "), 7u) << log;
        EXPECT_EQ(Conta(log, ": MANCANTE O MUTO (escluso)"), 1u) << log;
        if (motore > 0) {
            EXPECT_NE(log.find("il file audio viene creato: nel mix 8 canali su 8 previsti"), std::string::npos) << log;
        }
    }
}

TEST_F(CreaFile, e2eSottotitoliDalTestoDelBrano) {
    const std::string sorgente = TOBRISA_TESTDATA "/midifile/sounds/MIDIOkFormat1-lyrics.mid";
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(sorgente) || !fs::exists(banco)) GTEST_SKIP() << "song or SoundFont missing";
    midi_ = casa_.file("karaoke.mid");
    fs::copy_file(sorgente, midi_);
    controlli_.TestoMidi = midi_;
    controlli_.TestoSf2 = banco;
    cartella_ = CartellaFilesDelMidi(midi_);

    ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato) << ::testing::PrintToString(Messaggi());
    const std::string srt = LeggiTesto(cartella_ + "karaoke_0.srt");
    EXPECT_NE(srt.find("Hello"), std::string::npos) << srt;
    EXPECT_NE(srt.find("Karaoke"), std::string::npos) << srt;
    EXPECT_NE(srt.find(" --> "), std::string::npos) << srt;
    EXPECT_NE(fine_.find("\n\n"), std::string::npos) << fine_;
}

// Every ffmpeg the job starts by its configured path fails (the mixer finds its own by name):
// the balancing cannot apply its gains, so the MP3 keeps the levels of the render. The job
// still makes the MP3, but its closing message says that the balancing did not run and that
// an earlier MP3 was replaced, not only the diagnostic log; with a working ffmpeg it does not.
TEST_F(CreaFile, BilanciamentoNonRiuscitoDettoNelMessaggioFinale) {
    const std::string banco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists("/usr/bin/fluidsynth") || !fs::exists("/usr/bin/ffmpeg") || !fs::exists(banco)) {
        GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
    }
    // Two pianos and, as loud, a sound effect, which the balancing puts 10 dB under them.
    TArrayEventi traccia;
    for (const uint8_t c : {0, 1, 2}) {
        traccia.push_back(Programma(0, c, c == 2 ? 123 : 0));
        for (int i = 0; i < 8; ++i) AggiungiNota(traccia, i * 480, 400, c, static_cast<uint8_t>(60 + 4 * c + i), 100);
    }
    ScriviCanzone(midi_, {traccia});
    TTestiGriglia griglia = GrigliaCanaliIniziale();
    griglia.Righe[1 + 3][2] = "Uccelli (123)";
    controlli_.Griglia = &griglia;
    controlli_.TestoSf2 = banco;
    const std::string guasto = ScriviProgrammaFinto(casa_.percorso() / "bin", "ffmpeg", "echo 'ffmpeg guasto' >&2\nexit 1");
    const std::string avviso =
        "\n\nAttenzione: bilanciamento dei canali non riuscito (dettagli nel log di diagnosi), il file MP3 ha i "
        "livelli del rendering";
    struct Caso {
        int32_t motore;
        bool ffmpegGuasto;
        bool precedente;     // an earlier MP3 of the song
        const char* finale;  // the end of the warning; nullptr: no warning
    };
    const Caso casi[] = {
        {1, true, true, " e ha sostituito quello precedente."},
        {0, true, true, " e ha sostituito quello precedente."},
        {1, true, false, "."},
        {1, false, true, nullptr},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE("motore " + std::to_string(caso.motore) + (caso.ffmpegGuasto ? ", ffmpeg guasto" : "") +
                     (caso.precedente ? ", MP3 precedente" : ""));
        fs::remove_all(cartella_);
        if (caso.precedente) Mp3Precedente();
        PathFFmpeg = caso.ffmpegGuasto ? guasto : "";
        dialoghi_.Chiamate.clear();
        dialoghi_.Risposte = {platform::RispostaMessaggio::rmSi};
        fine_.clear();
        controlli_.Motore = caso.motore;
        ASSERT_EQ(CreaFileAudio(stato_, controlli_, finestra_), TEsitoCreaFile::Completato)
            << ::testing::PrintToString(Messaggi());
        EXPECT_EQ(fine_.rfind(InizioMessaggio(caso.motore, uscita_), 0), 0u) << fine_;
        EXPECT_GT(fs::file_size(uscita_), 10000u) << "the MP3 is made all the same";
        const bool nonCompletato = Log().find("bilanciamento non completato") != std::string::npos;
        EXPECT_EQ(nonCompletato, caso.ffmpegGuasto) << Log();
        if (caso.finale) {
            EXPECT_NE(fine_.find(avviso + caso.finale), std::string::npos) << fine_;
        } else {
            EXPECT_EQ(fine_.find("Attenzione"), std::string::npos) << fine_;
        }
    }
}

}  // namespace
