#include "pipeline/preascolto_canale.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "analysis/bilancia_livelli.h"
#include "analysis/midi_protetto.h"
#include "analysis/stato_midi_processor.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_raddoppio.h"
#include "audio/motore_sfizz.h"
#include "audio/sfz/sfz_prova.h"
#include "audio/stato_mixer.h"
#include "audio/wav.h"
#include "balance/regole_volume.h"
#include "midi/stato_midi.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/limiti_render.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "soundfonts/note_senza_suono.h"
#include "soundfonts/registro_sfz.h"
#include "support/ambiente_prova.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

const std::string kFinto = TOBRISA_TEST_HELPERS_DIR "/tobrisa_finto_render";
const std::string kTimGM = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void ReimpostaStati() {
    ReimpostaStatiModuli();
    LiberaMidiProtetto();
}

std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

std::vector<std::string> Righe(const std::string& percorso) {
    std::vector<std::string> righe;
    std::ifstream f(percorso);
    for (std::string r; std::getline(f, r);) righe.push_back(r);
    return righe;
}

// The stand-in player runs on its own: its record is waited for.
bool AttendiFile(const std::string& percorso) {
    for (int i = 0; i < 200 && !fs::exists(percorso); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(percorso);
}

std::set<std::string> Elenco(const fs::path& cartella) {
    std::set<std::string> nomi;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cartella, ec)) nomi.insert(e.path().filename().string());
    return nomi;
}

// RMS of the first channel between two times in seconds.
double Rms(const std::string& wav, double da, double a) {
    TWav w(wav);
    TPunteSerie campioni;
    double somma = 0;
    int64_t n = 0;
    int64_t frame = 0;
    const int64_t inizio = static_cast<int64_t>(da * w.Frequenza());
    const int64_t fine = static_cast<int64_t>(a * w.Frequenza());
    while (const int32_t letti = w.Leggi(4096, campioni)) {
        for (int32_t j = 0; j < letti; ++j, ++frame) {
            if (frame < inizio || frame >= fine) continue;
            const double v = campioni[static_cast<size_t>(j) * w.Canali()];
            somma += v * v;
            ++n;
        }
    }
    return n > 0 ? std::sqrt(somma / static_cast<double>(n)) : 0.0;
}

// A home of its own, a two-channel song beside it, the window's values and a player that
// records what it is asked to play and keeps a copy of it.
class PreascoltoCanale : public ::testing::Test {
protected:
    void SetUp() override {
        ambiente_.Imposta("TOBRISA_FINTO_REGISTRO", registro_);
        ReimpostaStati();
        // Channel 1 plays in the first second, channel 2 in the second one.
        TArrayEventi traccia{canzone_prova::Programma(0, 0, 0), canzone_prova::Programma(0, 1, 0)};
        AggiungiNota(traccia, 0, 400, 0, 60, 100);
        AggiungiNota(traccia, 480, 400, 0, 64, 100);
        AggiungiNota(traccia, 960, 400, 1, 67, 100);
        AggiungiNota(traccia, 1440, 400, 1, 72, 100);
        ScriviCanzone(midi_, {traccia});
        Banco("picco 0.5");
        PathFluidsynth = kFinto;
        PathFFplay = ScriviProgrammaFinto(casa_.percorso() / "bin", "ffplay",
                                          "echo \"$*\" >> \"$0.argomenti\"\nfor a; do f=\"$a\"; done\n"
                                          "cp \"$f\" \"$0.tmp\" && mv \"$0.tmp\" \"$0.copia.wav\"\nexec sleep 30");
        griglia_ = GrigliaCanaliIniziale();
        controlli_.TestoMidi = midi_;
        controlli_.TestoSf2 = sf2_;
        controlli_.Motore = 1;
        controlli_.Griglia = &griglia_;
        finestra_.PercorsoIni = PercorsoIniPrincipale();
        finestra_.Stato = [this](const std::string& t) {
            stati_.push_back(t);
            if (t == annullaA_) stato_.RichiestaAnnullo = true;
        };
        finestra_.AggiornaStato = [this](bool o) { occupato_.push_back(o); };
        finestra_.ApriCartella = [this](const std::string& c) { aperte_.push_back(c); };
        finestra_.Lettore.Stato = finestra_.Stato;
        tempPrima_ = Elenco(platform::CartellaTemporanea());
    }
    void TearDown() override {
        ForzaTerminazioneProcesso(stato_, {});
        HookCedeUI = nullptr;
        PathFluidsynth = fluidsynthPrima_;
        PathFFplay = ffplayPrima_;
        ReimpostaStati();
    }
    // The global SoundFont holds the stand-in renderer's words.
    void Banco(const std::string& parole) { std::ofstream(sf2_, std::ios::trunc) << parole; }
    void Opzioni(const std::string& righe) {
        fs::create_directories(fs::path(PercorsoIniPrincipale()).parent_path());
        std::ofstream(PercorsoIniPrincipale()) << "[Opzioni]\n" << righe;
    }
    TEsitoPreascoltoCanale Avvia(int32_t riga) { return PreascoltaSingoloCanale(stato_, controlli_, riga, finestra_); }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> testi;
        for (const auto& c : dialoghi_.Chiamate) testi.push_back(c.Testo);
        return testi;
    }
    std::string Wav(int32_t canale) const { return CartellaFilesDelMidi(midi_) + "canzone_preview_ch" + std::to_string(canale) + ".wav"; }
    // No MIDI of the run is left in the temporary folder, and the job has let go of the window.
    void FineCorsa() {
        LiberaMidiProtetto();  // the song copy with the drum choices is kept across runs by design
        EXPECT_EQ(Elenco(platform::CartellaTemporanea()), tempPrima_);
        EXPECT_FALSE(PreascoltoInPreparazione);
        ASSERT_FALSE(occupato_.empty());
        EXPECT_TRUE(occupato_.front());
    }

    CartellaTest casa_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casaProva_{casa_.percorso(), TCartelleXdg::Predefinite};
    DialoghiFinti dialoghi_;
    TStatoJobBrevinto stato_;
    TTestiGriglia griglia_;
    TControlliCreaFile controlli_;
    TFinestraPreascoltoCanale finestra_;
    std::string midi_ = casa_.file("canzone.mid");
    std::string sf2_ = casa_.file("banco.sf2");
    std::string registro_ = casa_.file("registro.txt");
    std::vector<std::string> stati_;
    std::vector<bool> occupato_;
    std::vector<std::string> aperte_;
    std::string annullaA_;
    std::set<std::string> tempPrima_;
    std::string fluidsynthPrima_ = PathFluidsynth;
    std::string ffplayPrima_ = PathFFplay;
};

TEST(PreascoltoCanaleNomi, WavEArgomenti) {
    EXPECT_EQ(WavPreascoltoCanale("/m/brano.mid", 9), "/m/brano_Files/brano_preview_ch10.wav");
    EXPECT_EQ(ArgomentiFluidsynthPreascoltoCanale("/w.wav", "0.4", false, "synth.chorus.active=no", "/b.sf2", "/c.mid"),
              (std::vector<std::string>{"-F", "/w.wav", "-n", "-i", "-r", "48000", "-z", "1024", "-c", "2", "-g", "0.4",
                                        "-o", "synth.dynamic-sample-loading=no", "-o", "synth.polyphony=512", "-o",
                                        "synth.reverb.active=no", "-o", "synth.chorus.active=no", "/b.sf2", "/c.mid"}));
}

// The fluidsynth command of one channel (gain, dry drums, chorus), then the player: the WAV
// plays from 0 and goes when playback stops.
TEST_F(PreascoltoCanale, ComandoFluidsynthERiproduzione) {
    struct TCaso {
        const char* Nome;
        int32_t Riga;
        const char* Volume;
        bool Asciutta;
        const char* Opzioni;
        const char* Atteso;  // from "-g" to the bank
        const char* Cella = "";
    };
    const TCaso casi[] = {
        {"volume 50", 2, "50", false, "",
         "-g|0.2|-o|synth.dynamic-sample-loading=no|-o|synth.polyphony=512|-o|synth.reverb.active=yes|-o|"
         "synth.chorus.active=yes|"},
        {"volume 0 still renders", 3, "0", false, "UsaChorus=0\n",
         "-g|0.0|-o|synth.dynamic-sample-loading=no|-o|synth.polyphony=512|-o|synth.reverb.active=yes|-o|"
         "synth.chorus.active=no|"},
        {"an .sfz cell on engine 1 plays the global SoundFont", 4, "100", false, "",
         "-g|0.4|-o|synth.dynamic-sample-loading=no|-o|synth.polyphony=512|-o|synth.reverb.active=yes|-o|"
         "synth.chorus.active=yes|",
         "/banchi/archi.sfz"},
        {"dry drums, intensity 180", 11, "100", true, "",
         "-g|0.8|-o|synth.dynamic-sample-loading=no|-o|synth.polyphony=512|-o|synth.reverb.active=no|-o|"
         "synth.chorus.active=yes|"},
    };
    controlli_.IntensitaBatteria = 180;
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        fs::remove(registro_);
        Opzioni(c.Opzioni);
        griglia_.Righe[static_cast<size_t>(c.Riga)][3] = c.Volume;
        griglia_.Righe[static_cast<size_t>(c.Riga)][1] = c.Cella;
        StatoProteggiCanto().BatteriaSenzaRiverbero = c.Asciutta;
        StatoAudioMixer.Anteprima.AnteprimaOffsetSec = 12.5;
        ASSERT_EQ(Avvia(c.Riga), TEsitoPreascoltoCanale::Riproduzione);
        const std::string wav = Wav(c.Riga - 1);
        const std::vector<std::string> righe = Righe(registro_);
        ASSERT_EQ(righe.size(), 1u);
        const std::string inizio = "-F|" + wav + "|-n|-i|-r|48000|-z|1024|-c|2|" + c.Atteso + sf2_ + "|";
        EXPECT_EQ(righe[0].substr(0, inizio.size()), inizio);
        const std::string midiCanale = righe[0].substr(inizio.size(), righe[0].size() - inizio.size() - 1);
        EXPECT_EQ(midiCanale.rfind(platform::CartellaTemporanea(), 0), 0u) << midiCanale;
        EXPECT_FALSE(fs::exists(midiCanale));

        ASSERT_TRUE(AttendiFile(PathFFplay + ".copia.wav"));
        EXPECT_EQ(Righe(PathFFplay + ".argomenti").back(), "-nodisp -autoexit -loglevel quiet " + wav);
        EXPECT_TRUE(stato_.InRiproduzione);
        EXPECT_TRUE(stato_.EliminaFilePreascolto);
        EXPECT_EQ(stato_.FilePreascolto, wav);
        EXPECT_EQ(StatoAudioMixer.Anteprima.AnteprimaOffsetSec, 0.0);
        EXPECT_EQ(stati_.back(), "Riproduzione preascolto canale...");
        EXPECT_EQ(aperte_.back(), CartellaFilesDelMidi(midi_));
        EXPECT_TRUE(Messaggi().empty());
        FineCorsa();
        EXPECT_EQ(occupato_.back(), true);  // the inputs stay in their playing state
        EXPECT_NE(LeggiTesto(PercorsoLogDiagnosi()).find("preascolto canale ch" + std::to_string(c.Riga - 1) +
                                                          ": SF usato=banco.sf2  guadagno="),
                  std::string::npos);

        ForzaTerminazioneProcesso(stato_, {});
        EXPECT_FALSE(fs::exists(wav));
        occupato_.clear();
        fs::remove(PathFFplay + ".copia.wav");
    }
}

// The guards that end a run before anything is rendered, each with its message (or none); a
// muted guide channel says so even though the channel has notes.
TEST_F(PreascoltoCanale, GuardieSenzaRender) {
    struct TCaso {
        const char* Nome;
        int32_t Riga;
        std::function<void()> Prepara;
        TEsitoPreascoltoCanale Esito;
        const char* Messaggio;  // "" none
    };
    const char* kRiga = "Seleziona una riga canale (non Globale) per il preascolto.";
    const TCaso casi[] = {
        {"Globale row", 1, nullptr, TEsitoPreascoltoCanale::Guardia, kRiga},
        {"header row", 0, nullptr, TEsitoPreascoltoCanale::Guardia, kRiga},
        {"no row", -1, nullptr, TEsitoPreascoltoCanale::Guardia, kRiga},
        {"no grid", 2, [this] { controlli_.Griglia = nullptr; }, TEsitoPreascoltoCanale::Guardia,
         kRiga},
        {"guide muted by the first slider", 3, [this] { controlli_.Muto1 = 2; },
         TEsitoPreascoltoCanale::Guardia, "Questo canale e' mutato dai controlli globali."},
        {"guide muted by the second slider", 2, [this] { controlli_.Muto2 = 1; },
         TEsitoPreascoltoCanale::Guardia, "Questo canale e' mutato dai controlli globali."},
        {"muted in the grid", 2, [this] { griglia_.Righe[2][4] = "Si"; },
         TEsitoPreascoltoCanale::Guardia, "Questo canale e' mutato nella griglia \"Configura canali\"."},
        {"no song", 2, [this] { controlli_.TestoMidi = casa_.file("manca.mid"); },
         TEsitoPreascoltoCanale::Guardia, ""},
        {"no global SoundFont", 2, [this] { controlli_.TestoSf2 = casa_.file("manca.sf2"); },
         TEsitoPreascoltoCanale::Guardia, ""},
        {"a job runs", 2, [this] { stato_.InElaborazione = true; }, TEsitoPreascoltoCanale::Guardia,
         "Attendi il termine dell'operazione in corso."},
        {"another preview is prepared", 2, [] { PreascoltoInPreparazione = true; },
         TEsitoPreascoltoCanale::Ignorato, ""},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        griglia_ = GrigliaCanaliIniziale();
        controlli_ = TControlliCreaFile{};
        controlli_.TestoMidi = midi_;
        controlli_.TestoSf2 = sf2_;
        controlli_.Motore = 1;
        controlli_.Griglia = &griglia_;
        stato_.InElaborazione = false;
        PathFluidsynth = kFinto;
        dialoghi_.Chiamate.clear();
        if (c.Prepara) c.Prepara();
        const std::string atteso = c.Messaggio;
        EXPECT_EQ(Avvia(c.Riga), c.Esito);
        EXPECT_EQ(Messaggi(), atteso.empty() ? std::vector<std::string>{} : std::vector<std::string>{atteso});
        EXPECT_FALSE(fs::exists(registro_));
        EXPECT_FALSE(stato_.InRiproduzione);
        if (c.Esito == TEsitoPreascoltoCanale::Ignorato) PreascoltoInPreparazione = false;
        else EXPECT_FALSE(PreascoltoInPreparazione);
    }
}

// The cap stops a renderer that runs on, a cancel stops it silently; a renderer that writes
// nothing or a bare header is named. No WAV and no MIDI of the run is left.
TEST_F(PreascoltoCanale, RenderFermatoOFallito) {
    struct TCaso {
        const char* Nome;
        const char* Parole;
        const char* AnnullaA;
        TEsitoPreascoltoCanale Esito;
        std::string Messaggio;
    };
    finestra_.LimiteRenderMs = 400;
    const TCaso casi[] = {
        {"cap", "ms 20000", "", TEsitoPreascoltoCanale::Scaduto,
         "Rendering del canale interrotto per timeout (45 s).\nIl file audio parziale e' stato eliminato."},
        {"cancel", "ms 20000", "Preascolto canale 1...", TEsitoPreascoltoCanale::Annullato, ""},
        {"no WAV", "nulla", "", TEsitoPreascoltoCanale::Errore,
         "Errore: rendering canale fallito.\nSF2/SFZ usato: " + sf2_ + "\nMIDI: " + midi_},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        Banco(c.Parole);
        annullaA_ = c.AnnullaA;
        dialoghi_.Chiamate.clear();
        stati_.clear();
        EXPECT_EQ(Avvia(2), c.Esito);
        EXPECT_EQ(Messaggi(), c.Messaggio.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Messaggio});
        EXPECT_FALSE(fs::exists(Wav(1)));
        EXPECT_FALSE(stato_.InRiproduzione);
        EXPECT_FALSE(fs::exists(PathFFplay + ".argomenti"));
        if (c.Esito == TEsitoPreascoltoCanale::Scaduto) {
            EXPECT_EQ(stati_.back(), "");
        }
        FineCorsa();
        EXPECT_EQ(occupato_.back(), false);
        stato_.RichiestaAnnullo = false;
    }

    // A renderer that writes only a WAV header.
    PathFluidsynth = ScriviProgrammaFinto(casa_.percorso() / "bin", "fluidsynth", "head -c 44 /dev/zero > \"$2\"");
    dialoghi_.Chiamate.clear();
    EXPECT_EQ(Avvia(2), TEsitoPreascoltoCanale::Errore);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{"Errore: il rendering ha prodotto un file audio vuoto.\nSF2/SFZ usato: " +
                                                   sf2_ + "\n(probabile file non valido o non caricato dal motore)"});
    EXPECT_FALSE(fs::exists(Wav(1)));
}

// A song the job refuses is refused before anything renders, with the job's words: here one
// note held for 2^28 ticks (77 hours). A renderer that never finishes the song is stopped
// once its WAV holds the song and its tail, and the WAV, closed there, plays.
TEST_F(PreascoltoCanale, LimitiDelBrano) {
    ScriviFile(midi_, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 15,
                       0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(Avvia(2), TEsitoPreascoltoCanale::Guardia);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{"Il brano suonerebbe per 77:40:22 (al massimo 3:00:00): le sue "
                                                   "note durano troppo a lungo, quindi non viene reso in audio."});
    EXPECT_FALSE(fs::exists(registro_));
    EXPECT_FALSE(fs::exists(Wav(1)));
    FineCorsa();

    TArrayEventi traccia{canzone_prova::Programma(0, 0, 0)};
    AggiungiNota(traccia, 0, 400, 0, 60, 100);
    ScriviCanzone(midi_, {traccia});
    TLimitiRender limiti;
    ASSERT_TRUE(LimitiRenderBrano(midi_, limiti));
    Banco("senza fine picco 0.3");
    dialoghi_.Chiamate.clear();
    ASSERT_EQ(Avvia(2), TEsitoPreascoltoCanale::Riproduzione);
    EXPECT_TRUE(Messaggi().empty());
    ASSERT_TRUE(AttendiFile(PathFFplay + ".copia.wav"));
    // Cut at the song's bytes in fluidsynth's layout; the stand-in writes float frames.
    const TWav wav(PathFFplay + ".copia.wav");
    EXPECT_EQ(wav.NumFrame(), static_cast<int64_t>(limiti.Frame * kByteFrameFluidsynth / kByteFrameFloat));
    EXPECT_NE(LeggiTesto(PercorsoLogDiagnosi()).find("preascolto canale: render fermato alla durata del brano"),
              std::string::npos);
}

// A channel preview started while another plays stops that player and deletes its WAV.
TEST_F(PreascoltoCanale, NuovoPreascoltoEliminaIlPrecedente) {
    ASSERT_EQ(Avvia(2), TEsitoPreascoltoCanale::Riproduzione);
    ASSERT_TRUE(fs::exists(Wav(1)));
    const pid_t primo = stato_.ProcessoFFplay.Pid();
    ASSERT_EQ(Avvia(3), TEsitoPreascoltoCanale::Riproduzione);
    EXPECT_FALSE(fs::exists(Wav(1)));
    EXPECT_TRUE(fs::exists(Wav(2)));
    EXPECT_NE(stato_.ProcessoFFplay.Pid(), primo);
    EXPECT_NE(kill(primo, 0), 0);  // stopped and reaped
    EXPECT_EQ(stato_.FilePreascolto, Wav(2));
    ForzaTerminazioneProcesso(stato_, {});
    EXPECT_FALSE(fs::exists(Wav(2)));
}

// The SFZ engine hands sfizz_render the channel's .sfz with the preview's rate, gain and cap;
// a failed render is named with the renderer's own words.
TEST_F(PreascoltoCanale, MotoreSfz) {
    if (!IsSfizzAvailable()) GTEST_SKIP() << "sfizz_render not built";
    sfz_prova::ScriviCampione(casa_, {"s440.wav", 440.0});
    const std::string sfz = casa_.file("archi.sfz");
    std::ofstream(sfz) << "<region>\nsample=s440.wav\n";
    griglia_.Righe[3][1] = sfz;
    controlli_.Motore = 2;
    finestra_.LimiteRenderMs = 3000;
    struct TChiamata {
        std::string Sfz, Midi, Wav;
        int32_t Frequenza = 0;
        double Guadagno = 0;
        int32_t Limite = 0;
        bool MidiEsiste = false;
    } chiamata;
    bool riesce = true;
    bool scade = false;
    const auto registra = [&](const std::string& s, const std::string& m, const std::string& w, int32_t f, double g,
                              const std::atomic<bool>* annulla, int32_t limite, bool* scaduto) {
        chiamata = {s, m, w, f, g, limite, fs::exists(m)};
        EXPECT_EQ(annulla, &stato_.RichiestaAnnullo);
        *scaduto = scade;
        // A stopped or failed render may leave a partial WAV behind.
        std::ofstream(w, std::ios::binary) << std::string(riesce ? 4096 : 1000, '\0');
        return riesce;
    };
    finestra_.RenderSfizz = registra;
    ASSERT_EQ(Avvia(3), TEsitoPreascoltoCanale::Riproduzione);
    EXPECT_EQ(chiamata.Sfz, sfz);
    EXPECT_TRUE(chiamata.MidiEsiste);
    EXPECT_FALSE(fs::exists(chiamata.Midi));
    EXPECT_EQ(chiamata.Wav, Wav(2));
    EXPECT_EQ(chiamata.Frequenza, 48000);
    EXPECT_DOUBLE_EQ(chiamata.Guadagno, 0.4);
    EXPECT_EQ(chiamata.Limite, 3);
    EXPECT_FALSE(fs::exists(registro_));  // fluidsynth was not asked
    ForzaTerminazioneProcesso(stato_, {});

    // Octave +1: a register copy of the bank plays it, the channel's notes stay where they are.
    griglia_.Righe[3][5] = "1";
    TColpiNote colpi{};
    finestra_.RenderSfizz = [&](const std::string& s, const std::string& m, const std::string& w, int32_t, double,
                                const std::atomic<bool>*, int32_t, bool*) {
        chiamata.Sfz = s;
        EXPECT_TRUE(ContaNoteCanale(m, 1, colpi));
        std::ofstream(w, std::ios::binary) << std::string(4096, '\0');
        return true;
    };
    ASSERT_EQ(Avvia(3), TEsitoPreascoltoCanale::Riproduzione);
    std::string sorgente;
    int32_t semitoni = 0;
    EXPECT_TRUE(SorgenteRegistroSfz(chiamata.Sfz, sorgente, semitoni)) << chiamata.Sfz;
    EXPECT_EQ(sorgente, sfz);
    EXPECT_EQ(semitoni, 12);
    EXPECT_EQ(colpi[67], 1);
    EXPECT_EQ(colpi[72], 1);
    EXPECT_EQ(colpi[79], 0);
    ForzaTerminazioneProcesso(stato_, {});
    fs::remove(chiamata.Sfz);  // register copies are kept for the run by design
    griglia_.Righe[3][5] = "0";

    riesce = false;
    finestra_.RenderSfizz = registra;
    EXPECT_EQ(Avvia(3), TEsitoPreascoltoCanale::Errore);
    ASSERT_EQ(Messaggi().size(), 1u);
    EXPECT_EQ(Messaggi()[0].rfind("Errore: rendering sfizz canale fallito.\nSFZ: " + sfz + "\nMIDI: " + midi_, 0), 0u);
    EXPECT_FALSE(fs::exists(Wav(2)));
    FineCorsa();

    // The cap: the partial WAV goes, the status line is cleared.
    scade = true;
    dialoghi_.Chiamate.clear();
    EXPECT_EQ(Avvia(3), TEsitoPreascoltoCanale::Scaduto);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{"Rendering del canale interrotto per timeout (45 s).\nIl file audio "
                                                   "parziale e' stato eliminato."});
    EXPECT_EQ(stati_.back(), "");
    EXPECT_FALSE(fs::exists(Wav(2)));
    EXPECT_FALSE(fs::exists(chiamata.Midi));
}

// The real fluidsynth on a real SoundFont: only the chosen channel sounds in the WAV handed
// to the player, and nothing of the run is left once playback stops.
TEST_F(PreascoltoCanale, e2eFluidsynthSoloIlCanaleScelto) {
    PathFluidsynth.clear();
    if (!fs::exists(kTimGM) || !fs::exists(RisolviPercorsoEseguibile("", "fluidsynth"))) GTEST_SKIP();
    controlli_.TestoSf2 = kTimGM;
    ASSERT_EQ(Avvia(3), TEsitoPreascoltoCanale::Riproduzione);
    const std::string copia = PathFFplay + ".copia.wav";
    ASSERT_TRUE(AttendiFile(copia));
    EXPECT_LT(Rms(copia, 0.0, 0.9), 1e-4);  // channel 1 plays here, and is not rendered
    EXPECT_GT(Rms(copia, 1.1, 1.8), 1e-3);  // channel 2
    FineCorsa();
    ForzaTerminazioneProcesso(stato_, {});
    EXPECT_FALSE(fs::exists(Wav(2)));
    EXPECT_EQ(Elenco(CartellaFilesDelMidi(midi_)).count("canzone_preview_ch2.wav"), 0u);
}

}  // namespace

namespace {

// The real sfizz_render of this build on a generated bank: the channel's .sfz sounds where
// that channel plays, and only there.
TEST_F(PreascoltoCanale, e2eSfizzSoloIlCanaleScelto) {
    if (!IsSfizzAvailable()) GTEST_SKIP() << "sfizz_render not built";
    sfz_prova::ScriviCampione(casa_, {"s440.wav", 440.0});
    const std::string sfz = casa_.file("seno.sfz");
    std::ofstream(sfz) << "<region> sample=s440.wav\n";
    griglia_.Righe[3][1] = sfz;
    controlli_.Motore = 2;
    ASSERT_EQ(Avvia(3), TEsitoPreascoltoCanale::Riproduzione);
    const std::string copia = PathFFplay + ".copia.wav";
    ASSERT_TRUE(AttendiFile(copia));
    EXPECT_LT(Rms(copia, 0.0, 0.9), 1e-4);
    EXPECT_GT(Rms(copia, 1.1, 1.8), 1e-3);
    EXPECT_FALSE(fs::exists(registro_));  // fluidsynth was not asked
    FineCorsa();
    ForzaTerminazioneProcesso(stato_, {});
    EXPECT_FALSE(fs::exists(Wav(2)));
}

}  // namespace
