#include "pipeline/render_parallelo.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "analysis/bilancia_livelli.h"
#include "analysis/stato_midi_processor.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_raddoppio.h"
#include "services/cartelle.h"
#include "settings/impostazioni_globali.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "audio/stato_mixer.h"
#include "audio/wav.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "midi/stato_midi.h"
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/modo_preascolto.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "soundfonts/info_sf2.h"
#include "soundfonts/sf2_prova.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/ambiente_prova.h"
#include "support/stati_moduli.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

const std::string kFinto = TOBRISA_TEST_HELPERS_DIR "/tobrisa_finto_render";

std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

std::vector<std::string> Righe(const std::string& testo) {
    std::vector<std::string> righe;
    std::istringstream in(testo);
    for (std::string r; std::getline(in, r);) righe.push_back(r);
    return righe;
}

std::vector<std::string> Campi(const std::string& riga) {
    std::vector<std::string> campi;
    std::istringstream in(riga);
    for (std::string c; std::getline(in, c, '|');) campi.push_back(c);
    return campi;
}

float PiccoWav(const std::string& percorso) {
    TWav wav(percorso);
    TPunteSerie campioni;
    float picco = 0;
    while (wav.Leggi(4096, campioni) > 0)
        for (double v : campioni) picco = std::max(picco, static_cast<float>(std::fabs(v)));
    return picco;
}

// The pool's cancel comes from the event-loop hook, as the Stop button's does.
int32_t AvviiPerAnnullo = 0;
std::string TempiPerAnnullo;
std::atomic<bool>* AnnulloDaImpostare = nullptr;
void AnnullaDopoGliAvvii() {
    const auto righe = Righe(LeggiTesto(TempiPerAnnullo));
    const auto avvii = std::count_if(righe.begin(), righe.end(), [](const std::string& r) { return r[0] == '+'; });
    if (avvii >= AvviiPerAnnullo && AnnulloDaImpostare) *AnnulloDaImpostare = true;
}

// A run state built by hand around a small song, the renderers replaced by the recording
// stand-in. Each channel gets its own bank file, whose words tell the stand-in what to do.
class PoolRender : public ::testing::Test {
protected:
    void SetUp() override {
        ambiente_.Imposta("TOBRISA_FINTO_REGISTRO", registro_);
        ambiente_.Imposta("TOBRISA_FINTO_TEMPI", tempi_);
        ReimpostaStatiModuli();
        l_.Stato = &stato_;
        l_.Controlli = &controlli_;
        l_.Finestra = &finestra_;
        l_.Midi = casa_.file("brano.mid");
        TArrayEventi traccia;
        for (uint8_t c = 0; c < 16; ++c) AggiungiNota(traccia, 0, 240, c, 60, 100);
        ScriviCanzone(l_.Midi, {traccia});
        ApriLogDiagnosi(l_.Midi);
        l_.Fluidsynth = kFinto;
        l_.SfizzRender = kFinto;
        l_.FFmpeg = RisolviPercorsoEseguibile("", "ffmpeg");
        l_.OpzioneChorus = "synth.chorus.active=no";
        l_.Impostazioni = ImpostazioniDiDefault();
        l_.Motore = 1;
        l_.Core = 4;
        l_.Fatti.Pan.fill(-999);
        l_.Fatti.GuadagnoEco.fill(1.0);
        l_.Fatti.ProgrammaEco.fill(-1);
        finestra_.Stato = [this](const std::string& t) { stati_.push_back(t); };
        finestra_.Avanzamento = [this](int32_t p) { avanzamento_.push_back(p); };
        temp_ = Elenco(platform::CartellaTemporanea());
    }
    void TearDown() override {
        HookCedeUI = nullptr;
        AnnulloDaImpostare = nullptr;
        ReimpostaStatiModuli();
    }
    static std::set<std::string> Elenco(const fs::path& cartella) {
        std::set<std::string> nomi;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(cartella, ec)) nomi.insert(e.path().filename().string());
        return nomi;
    }

    // A channel of the song, its bank a file named nomeBanco holding the stand-in's words.
    void Canale(int32_t c, const std::string& nomeBanco, const std::string& parole, double guadagno = 1.0,
                int32_t programma = 0) {
        const std::string banco = casa_.file(nomeBanco);
        // A bank already holding these words is left alone: its time is part of the drum
        // cache's key, and a rewrite in a later second would miss the cache.
        if (!fs::exists(banco) || LeggiTesto(banco) != parole) std::ofstream(banco) << parole;
        TArrayEventi traccia{Programma(0, static_cast<uint8_t>(c), static_cast<uint8_t>(programma))};
        AggiungiNota(traccia, 0, 240, static_cast<uint8_t>(c), 60, 100);
        const std::string midi = platform::CartellaTemporanea() + "canale_" + std::to_string(c) + ".mid";
        ScriviCanzone(midi, {traccia});
        const std::string stem = StemCanale(CartellaFilesDelMidi(l_.Midi), l_.Midi, c);
        l_.Canali.push_back({c, banco, guadagno, midi, stem});
        l_.StemCanali.push_back(stem);
        l_.Fatti.Info[static_cast<size_t>(c)] = {true, programma};
    }
    // The recorded command lines by stem.
    std::map<std::string, std::vector<std::vector<std::string>>> Comandi() const {
        std::map<std::string, std::vector<std::vector<std::string>>> perStem;
        for (const std::string& riga : Righe(LeggiTesto(registro_))) {
            const auto campi = Campi(riga);
            for (size_t i = 0; i + 1 < campi.size(); ++i)
                if (campi[i] == "-F" || campi[i] == "--wav") perStem[campi[i + 1]].push_back(campi);
        }
        return perStem;
    }
    // The most renderers that ran at once.
    int32_t MassimoInsieme() const {
        std::vector<std::pair<long long, int>> eventi;
        for (const std::string& riga : Righe(LeggiTesto(tempi_))) {
            std::istringstream in(riga);
            char segno = 0;
            long long ms = 0;
            in >> segno >> ms;
            eventi.push_back({ms, segno == '+' ? 1 : -1});
        }
        std::sort(eventi.begin(), eventi.end());
        int32_t ora = 0;
        int32_t massimo = 0;
        for (const auto& e : eventi) massimo = std::max(massimo, ora += e.second);
        return massimo;
    }
    std::string Log() const { return LeggiTesto(PercorsoLogDiagnosi()); }

    CartellaTest casa_;
    AmbienteProva ambiente_;
    CartelleUtenteProva casaProva_{casa_.percorso(), TCartelleXdg::Predefinite};
    DialoghiFinti dialoghi_;
    TStatoJobBrevinto stato_;
    TControlliCreaFile controlli_;
    TFinestraCreaFile finestra_;
    TLavoroCreaFile l_;
    std::vector<std::string> stati_;
    std::vector<int32_t> avanzamento_;
    std::set<std::string> temp_;
    const std::string registro_ = casa_.file("registro.txt");
    const std::string tempi_ = casa_.file("tempi.txt");
};

TEST(RenderParalleloComandi, SlotEGuadagno) {
    struct Caso {
        int32_t core, canali, slot;
    };
    for (const Caso& c : {Caso{4, 12, 4}, Caso{8, 1, 1}, Caso{0, 3, 1}, Caso{-2, 5, 1}, Caso{16, 16, 16}})
        EXPECT_EQ(SlotRenderCanali(c.core, c.canali), c.slot) << c.core << " " << c.canali;
    EXPECT_EQ(TestoGuadagnoRender(1.0), "0.4");
    EXPECT_EQ(TestoGuadagnoRender(1.25), "0.5");
    EXPECT_EQ(TestoGuadagnoRender(0.01), "0.004");
    EXPECT_EQ(TestoGuadagnoRender(0.9 * 0.95), "0.342");
}

TEST(RenderParalleloComandi, StatoDelPreascolto) {
    struct Caso {
        int32_t fatti, totale;
        std::vector<int32_t> inCorso;
        bool inglese;
        std::string atteso;
    };
    for (const Caso& c : {
             Caso{0, 12, {10, 1, 2, 3, 4}, false, "Preascolto: 0/12 completati, rendering canali 10, 1, 2 +2"},
             Caso{4, 12, {5, 6, 7}, false, "Preascolto: 4/12 completati, rendering canali 5, 6, 7"},
             Caso{11, 12, {16}, false, "Preascolto: 11/12 completati, rendering canali 16"},
             Caso{3, 3, {}, false, "Preascolto: 3/3 canali completati"},
             Caso{1, 6, {2, 3, 4, 5}, true, "Preview: 1/6 completed, rendering channels 2, 3, 4 +1"},
             Caso{2, 6, {}, true, "Preview: 2/6 channels completed"},
         })
        EXPECT_EQ(TestoRenderPreascolto(c.fatti, c.totale, c.inCorso, c.inglese), c.atteso);
}

// Twelve channels on four processors: never more than four renderers at once, the label
// counting 0/12 to 12/12 and the bar moving from 20 to 80, then 82.
TEST_F(PoolRender, QuattroSlotDodiciCanali) {
    for (int32_t c = 0; c < 12; ++c) Canale(c, "banco" + std::to_string(c) + ".sf2", "ms 500");
    ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);

    EXPECT_EQ(MassimoInsieme(), 4);
    std::vector<std::string> etichette{"Rendering: 0/12 canali completati (4 core in parallelo)"};
    std::vector<int32_t> barra{20};
    for (int32_t k = 1; k <= 12; ++k) {
        etichette.push_back("Rendering: " + std::to_string(k) + "/12 canali completati");
        barra.push_back(20 + k * 60 / 12);
    }
    barra.push_back(82);
    EXPECT_EQ(stati_, etichette);
    EXPECT_EQ(avanzamento_, barra);
    ASSERT_EQ(l_.Stem.size(), 12u);
    for (const std::string& stem : l_.Stem) EXPECT_TRUE(fs::exists(stem)) << stem;
    EXPECT_TRUE(l_.CanaliMancanti.empty());
    EXPECT_EQ(l_.CanaliPrevisti, 12);
    EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp_);
    EXPECT_NE(Log().find("render per canale: 4 processi, CPU disponibili 4"), std::string::npos) << Log();
}

// The stems come back in channel order whichever render finishes first.
TEST_F(PoolRender, StemInOrdineDiCanale) {
    for (int32_t c = 0; c < 4; ++c) Canale(c, "banco" + std::to_string(c) + ".sf2", "ms " + std::to_string(800 - c * 200));
    ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);
    std::vector<std::string> attesi;
    for (int32_t c = 0; c < 4; ++c) attesi.push_back(StemCanale(CartellaFilesDelMidi(l_.Midi), l_.Midi, c));
    EXPECT_EQ(l_.Stem, attesi);
}

// One slot shows the start order: long-release programs first (not a drum kit that shares
// the number), then the higher mean polyphony, ties in list order; the stems still come
// back in channel order.
TEST_F(PoolRender, CanaliPiuLunghiAvviatiPerPrimi) {
    l_.Core = 1;
    Canale(0, "piano.sf2", "picco 0.5");
    Canale(9, "kit.sf2", "picco 0.5", 1.0, 48);
    Canale(2, "piano.sf2", "picco 0.5");
    Canale(3, "archi.sf2", "picco 0.5", 1.0, 48);
    Canale(4, "pad.sf2", "picco 0.5", 1.0, 89);
    l_.Fatti.Polifonia = {1.0, 1.0, 3.0, 1.0, 2.0, 1.0, 1.0, 1.0, 1.0, 6.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    EXPECT_EQ(OrdineAvvioCanali(l_), (std::vector<size_t>{4, 3, 1, 2, 0}));
    ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);
    std::vector<std::string> avviati;
    for (const std::string& riga : Righe(LeggiTesto(registro_))) {
        const auto campi = Campi(riga);
        for (size_t i = 0; i + 1 < campi.size(); ++i)
            if (campi[i] == "-F") avviati.push_back(campi[i + 1]);
    }
    const auto stem = [&](int32_t c) { return StemCanale(CartellaFilesDelMidi(l_.Midi), l_.Midi, c); };
    EXPECT_EQ(avviati, (std::vector<std::string>{stem(4), stem(3), stem(9), stem(2), stem(0)}));
    EXPECT_EQ(l_.Stem, (std::vector<std::string>{stem(0), stem(2), stem(3), stem(4), stem(9)}));
}

// With SoundFont 2 banks for every channel the order follows how long the voices of each
// channel's notes sound in its preset: a few notes of a long-releasing preset before many of
// a short one-shot sample, whatever the polyphony says; one bank of another kind brings the
// program and polyphony order back.
TEST_F(PoolRender, CanaliOrdinatiPerDurataDelleVoci) {
    using sf2prova::Generatori;
    const std::string banco = casa_.file("gm.sf2");
    sf2prova::Campioni campioni;
    campioni.Header = {sf2prova::Campione{0, 8, 48000, 0}};
    ScriviFile(banco, sf2prova::Sf2Generatori({{"Lungo", 0, 1, {{{kOpStrumento, 0}}}},
                                               {"Corto", 0, 2, {{{kOpStrumento, 1}}}},
                                               {"Kit", 128, 0, {{{kOpStrumento, 2}}}}},
                                              {{{{kOpRilascio, 2400}, {kOpModiCampione, 1}, {kOpCampione, 0}}},
                                               {{{kOpCampione, 0}}},
                                               {{{kOpRilascio, 0}, {kOpModiCampione, 1}, {kOpCampione, 0}}}},
                                              campioni));
    TArrayEventi traccia;
    const auto note = [&](uint8_t canale, int32_t quante) {
        for (int32_t n = 0; n < quante; ++n) AggiungiNota(traccia, n * 480, 480, canale, 60, 100);
    };
    note(0, 10);  // 10 x a sample of 8 frames
    note(1, 1);   // 1 x (0.5 s + a release of 4 s)
    note(2, 2);   // 2 x 4.5 s
    note(9, 2);   // 2 x (0.5 s + 1 s)
    ScriviCanzone(l_.Midi, {traccia});
    for (const int32_t c : {0, 1, 2, 9}) {
        l_.Canali.push_back({c, banco, 1.0, "", ""});
        l_.Fatti.Info[static_cast<size_t>(c)].Programma = c == 0 ? 2 : (c == 9 ? 0 : 1);
    }
    l_.Fatti.Polifonia[0] = 5.0;
    EXPECT_EQ(OrdineAvvioCanali(l_), (std::vector<size_t>{2, 1, 3, 0}));
    l_.Canali[3].Banco = casa_.file("kit.sfz");
    EXPECT_EQ(OrdineAvvioCanali(l_), (std::vector<size_t>{0, 1, 2, 3}));
}

// The exact command lines: fluidsynth with the gain, one synthesis core and the reverb (off
// for the dry drums and whenever an impulse response is chosen); sfizz_render without a
// gain, which the stem gets afterwards.
TEST_F(PoolRender, RigheDiComando) {
    for (const bool conIR : {false, true}) {
        SCOPED_TRACE(conIR);
        l_.Canali.clear();
        l_.Stem.clear();
        fs::remove(registro_);
        l_.Motore = 2;
        l_.Riverbero.PercorsoIR = conIR ? "/ir/sala.wav" : "";
        StatoProteggiCanto().BatteriaSenzaRiverbero = true;
        Canale(0, "piano.sf2", "picco 0.5", 1.25);
        Canale(1, "archi.sfz", "picco 0.5", 1.0, 48);
        Canale(9, "kit.sf2", "picco 0.5", 1.0);
        ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);
        const auto comandi = Comandi();
        ASSERT_EQ(comandi.size(), 3u);
        const auto fluidsynth = [&](size_t k, const std::string& gain, bool riverbero) {
            const TCanalePreparato& p = l_.Canali[k];
            const auto& righe = comandi.at(p.Stem);
            ASSERT_EQ(righe.size(), 1u);
            const auto& a = righe[0];
            ASSERT_EQ(a.size(), 24u);
            const std::vector<std::string> attesi{
                "-F", p.Stem, "-n", "-i", "-r", "48000", "-z", "1024", "-c", "2", "-g", gain, "-o",
                "synth.dynamic-sample-loading=no", "-o", "synth.cpu-cores=1", "-o", "synth.polyphony=512", "-o",
                riverbero ? "synth.reverb.active=yes" : "synth.reverb.active=no", "-o", "synth.chorus.active=no",
                p.Banco};
            EXPECT_EQ(std::vector<std::string>(a.begin(), a.end() - 1), attesi);
            EXPECT_EQ(fs::path(a.back()).parent_path().string() + "/", platform::CartellaTemporanea());
        };
        fluidsynth(0, "0.5", !conIR);
        fluidsynth(2, "0.4", false);
        const TCanalePreparato& sfz = l_.Canali[1];
        const auto& a = comandi.at(sfz.Stem).at(0);
        ASSERT_EQ(a.size(), 9u);
        EXPECT_EQ(a[0], "--sfz");
        EXPECT_EQ(a[1], sfz.Banco);
        EXPECT_EQ(a[2], "--midi");
        EXPECT_EQ(fs::path(a[3]).parent_path().string() + "/", platform::CartellaTemporanea());
        EXPECT_EQ(std::vector<std::string>(a.begin() + 4, a.end()),
                  (std::vector<std::string>{"--wav", sfz.Stem, "--samplerate", "48000", "--use-eot"}));
        // The stand-in swings to 0.5; the SFZ stem alone gets the 0.4 afterwards.
        EXPECT_NEAR(PiccoWav(sfz.Stem), 0.2, 0.01);
        EXPECT_NEAR(PiccoWav(l_.Canali[0].Stem), 0.5, 0.01);
        EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp_);
    }
}

// A stem that comes out missing, or from a renderer that fails, is rendered once more; still
// bad, it is deleted, left out of the stems and named. A silent SFZ stem goes to the song's
// SoundFont instead of a plain retry.
TEST_F(PoolRender, RitentaUnaVoltaPoiEscludeENomina) {
    struct Caso {
        std::string nome;
        int32_t motore;
        std::string banco, parole, globale;
        std::vector<std::string> programmi;  // the renderer of every render, in order
        bool nelMix;
    };
    const std::vector<Caso> casi{
        {"senza WAV", 1, "a.sf2", "nulla", "", {"-F", "-F"}, false},
        {"uscita 3", 1, "a.sf2", "esci 3", "", {"-F", "-F"}, false},
        {"buono", 1, "a.sf2", "picco 0.3", "", {"-F"}, true},
        {"SFZ muto, SoundFont buono", 2, "a.sfz", "picco 0", "picco 0.3", {"--sfz", "-F"}, true},
        {"SFZ muto, SoundFont muto", 2, "a.sfz", "picco 0", "picco 0", {"--sfz", "-F"}, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        l_.Canali.clear();
        l_.Stem.clear();
        l_.CanaliMancanti.clear();
        l_.StatoCanali = {};
        fs::remove(registro_);
        l_.Motore = c.motore;
        l_.Sf2.clear();
        if (!c.globale.empty()) {
            l_.Sf2 = casa_.file("globale.sf2");
            std::ofstream(l_.Sf2) << c.globale;
        }
        Canale(0, "buono.sf2", "picco 0.3");
        Canale(2, c.banco, c.parole);
        ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);
        const auto righe = Comandi()[l_.Canali[1].Stem];
        ASSERT_EQ(righe.size(), c.programmi.size());
        for (size_t i = 0; i < righe.size(); ++i) EXPECT_EQ(righe[i][0], c.programmi[i]);
        EXPECT_EQ(l_.Stem.size(), c.nelMix ? 2u : 1u);
        EXPECT_EQ(l_.CanaliMancanti, c.nelMix ? "" : "ch3");
        EXPECT_EQ(fs::exists(l_.Canali[1].Stem), c.nelMix);
        EXPECT_EQ(l_.CanaliPrevisti, 2);
        EXPECT_NE(Log().find(c.nelMix ? "fine ch3: uscita motore=0" : "-> ESCLUSO DAL MIX"), std::string::npos);
        EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp_);
    }
}

// Engine 2, the same drum MIDI with the same SFZ kit a second time: the stem comes from the
// drum cache without a render, and still gets the drum's gain and treble afterwards.
TEST_F(PoolRender, BatteriaSfzDallaCache) {
    l_.Motore = 2;
    for (int giro = 0; giro < 2; ++giro) {
        SCOPED_TRACE(giro);
        l_.Canali.clear();
        l_.Stem.clear();
        fs::remove(registro_);
        Canale(9, "kit.sfz", "picco 0.5");
        ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);
        EXPECT_EQ(Comandi().size(), giro == 0 ? 1u : 0u);
        ASSERT_EQ(l_.Stem.size(), 1u);
        const TWav stem(l_.Stem[0]);
        EXPECT_EQ(stem.Formato(), 3);
        EXPECT_GT(stem.NumFrame(), 9000);
        EXPECT_LT(PiccoWav(l_.Stem[0]), 0.45);
        fs::remove(l_.Stem[0]);
    }
    EXPECT_NE(Log().find("batteria ch10: render SFZ preso dalla cache (stesso MIDI e stesso kit)"), std::string::npos)
        << Log();
}

// A muted drum channel is rendered as the balancing's reference and then taken out: it is
// not expected in the mix, even when its render fails.
TEST_F(PoolRender, BatteriaMutaSoloRiferimento) {
    for (const bool riesce : {true, false}) {
        SCOPED_TRACE(riesce);
        l_.Canali.clear();
        l_.Stem.clear();
        l_.CanaliMancanti.clear();
        l_.Muto1 = 10;
        Canale(0, "piano.sf2", "picco 0.3");
        Canale(9, "kit.sf2", riesce ? "picco 0.3" : "nulla");
        ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);
        EXPECT_EQ(l_.Stem, std::vector<std::string>{l_.Canali[0].Stem});
        EXPECT_FALSE(fs::exists(l_.Canali[1].Stem));
        EXPECT_EQ(l_.CanaliMancanti, "");
        EXPECT_EQ(l_.CanaliPrevisti, 1);
    }
}

// With level balancing on, the command of every accepted stem is registered for the
// balancing's re-renders, the drum channel's also for the cymbal control; a refused stem's
// is not.
TEST_F(PoolRender, RegistraIComandiPerIlBilanciamento) {
    ImpostaBilanciaAttiva(true);
    l_.Motore = 2;
    Canale(0, "piano.sfz", "picco 0.5", 1.25);
    Canale(9, "kit.sf2", "picco 0.5");
    Canale(3, "vuoto.sf2", "nulla");
    ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);
    const TRenderParte* parte = CercaRenderParte(l_.Canali[0].Stem);
    ASSERT_NE(parte, nullptr);
    EXPECT_TRUE(parte->Utilizzabile);
    EXPECT_EQ(parte->Canale, 0);
    EXPECT_DOUBLE_EQ(parte->Guadagno, 0.5);
    EXPECT_EQ(parte->Eseguibile, kFinto);
    EXPECT_EQ(RenderPiattiRegistrato().Wav, l_.Canali[1].Stem);
    EXPECT_EQ(CercaRenderParte(l_.Canali[2].Stem), nullptr);
    PulisciRenderParti();
    PulisciRenderPiatti();
    EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp_);
}

// The preview's pool: its own status lines (the running channels shown only when they
// change, the estimate's suffix), no progress bar, a fluidsynth stem taken whatever the
// exit code, and a channel whose renderer cannot start left out at once and named.
TEST_F(PoolRender, PreascoltoStatiCodiceUscitaEAvvioFallito) {
    Canale(0, "esce.sf2", "picco 0.3 esci 3");
    Canale(2, "bloccato.sf2", "picco 0.3");
    Canale(4, "lento.sf2", "ms 1500 picco 0.3");
    // A folder in the stem's place with a file inside: the stem cannot be cleared before the start.
    fs::create_directories(l_.Canali[1].Stem);
    std::ofstream(l_.Canali[1].Stem + "/dentro") << "x";
    TModoPreascoltoCanali modo;
    modo.TestoAvanzamento = [] { return std::string(" [stima]"); };
    ASSERT_EQ(RenderCanaliParallelo(l_, &modo), TEsitoCreaFile::Completato);

    EXPECT_EQ(l_.Stem, (std::vector<std::string>{l_.Canali[0].Stem, l_.Canali[2].Stem}));
    EXPECT_EQ(l_.CanaliMancanti, "ch3");
    const auto comandi = Comandi();
    EXPECT_EQ(comandi.at(l_.Canali[0].Stem).size(), 1u);
    EXPECT_EQ(comandi.count(l_.Canali[1].Stem), 0u);
    EXPECT_FALSE(fs::exists(l_.Canali[1].Midi));
    EXPECT_NE(Log().find("fine ch3: AVVIO MOTORE FALLITO (stem non eliminabile: "), std::string::npos) << Log();
    EXPECT_NE(Log().find(") -> ESCLUSO DAL MIX"), std::string::npos) << Log();
    EXPECT_NE(Log().find("TEMPI preascolto Studio - preparazione completa, parte il rendering di 3 canali: "),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find(" ms dall'inizio (3 processi in parallelo)"), std::string::npos) << Log();

    ASSERT_FALSE(stati_.empty());
    EXPECT_EQ(stati_.front(), "Preascolto: 0/3 canali completati (3 core in parallelo) [stima]");
    EXPECT_EQ(stati_.back(), "Preascolto: 3/3 canali completati");
    for (const char* atteso : {"Preascolto: 1/3 canali completati",
                               "Preascolto: 1/3 completati, rendering canali 1, 5 [stima]",
                               "Preascolto: 2/3 completati, rendering canali 5 [stima]"})
        EXPECT_NE(std::find(stati_.begin(), stati_.end(), atteso), stati_.end()) << atteso;
    EXPECT_EQ(std::adjacent_find(stati_.begin(), stati_.end()), stati_.end()) << ::testing::PrintToString(stati_);
    EXPECT_TRUE(avanzamento_.empty());
    EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp_);
    fs::remove_all(l_.Canali[1].Stem);
}

// With the SFZ engine the preview mixes without reverb, so an impulse-response choice leaves
// the SoundFont channels their own; otherwise it switches theirs off as the export does.
TEST_F(PoolRender, PreascoltoRiverberoDeiCanaliSf2) {
    l_.Riverbero.PercorsoIR = "/ir/sala.wav";
    for (const bool sfz : {true, false}) {
        SCOPED_TRACE(sfz);
        l_.Canali.clear();
        l_.Stem.clear();
        fs::remove(registro_);
        l_.Motore = sfz ? 2 : 1;
        TModoPreascoltoCanali modo;
        modo.MotoreSfz = sfz;
        Canale(0, "piano.sf2", "picco 0.3");
        ASSERT_EQ(RenderCanaliParallelo(l_, &modo), TEsitoCreaFile::Completato);
        const auto comandi = Comandi();
        const auto& a = comandi.at(l_.Canali[0].Stem).at(0);
        EXPECT_NE(std::find(a.begin(), a.end(), sfz ? "synth.reverb.active=yes" : "synth.reverb.active=no"), a.end());
        fs::remove(l_.Canali[0].Stem);
    }
}

// Cancel while the renderers run: they are terminated, nothing is left, the status says so.
TEST_F(PoolRender, AnnulloFermaIRenderer) {
    for (int32_t c = 0; c < 3; ++c) Canale(c, "lento" + std::to_string(c) + ".sf2", "ms 30000");
    AvviiPerAnnullo = 3;
    TempiPerAnnullo = tempi_;
    AnnulloDaImpostare = &stato_.RichiestaAnnullo;
    HookCedeUI = AnnullaDopoGliAvvii;
    const auto inizio = std::chrono::steady_clock::now();
    ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Annullato);
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(20));
    EXPECT_EQ(stati_.back(), "Conversione annullata.");
    EXPECT_TRUE(l_.Stem.empty());
    for (const TCanalePreparato& p : l_.Canali) {
        EXPECT_FALSE(fs::exists(p.Stem));
        EXPECT_FALSE(fs::exists(p.Midi));
    }
    for (const std::string& riga : Righe(LeggiTesto(tempi_))) {
        std::istringstream in(riga);
        char segno = 0;
        long long ms = 0;
        pid_t pid = 0;
        in >> segno >> ms >> pid;
        EXPECT_EQ(segno, '+') << "a renderer ran to its end";
        EXPECT_NE(kill(pid, 0), 0) << pid;
    }
    EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp_);
}

// A renderer that never finishes the song (its stem growing on and on) is stopped once the
// stem holds more than the song lasts: the stem is closed there, in whole frames, and goes to
// the mix like a render that ended by itself, for fluidsynth (16-bit frames) and for
// sfizz_render (float frames, whose stem must also have ended with exit code 0).
TEST_F(PoolRender, StemOltreIlBranoFermatoEChiuso) {
    struct Caso {
        std::string nome;
        int32_t motore;
        std::string banco;
        uint64_t byteFrame;  // the layout the limit is counted in
    };
    for (const Caso& c : {Caso{"fluidsynth", 1, "senza_fine.sf2", kByteFrameFluidsynth},
                          Caso{"sfizz_render", 2, "senza_fine.sfz", kByteFrameFloat}}) {
        SCOPED_TRACE(c.nome);
        l_.Canali.clear();
        l_.Stem.clear();
        l_.CanaliMancanti.clear();
        l_.StatoCanali = {};
        fs::remove(registro_);
        l_.Motore = c.motore;
        l_.Limiti.Frame = 48000;  // one second
        Canale(0, "buono.sf2", "picco 0.3");
        Canale(4, c.banco, "senza fine picco 0.3");
        ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);
        const std::string stem = l_.Canali[1].Stem;
        EXPECT_EQ(l_.CanaliMancanti, "");
        EXPECT_NE(std::find(l_.Stem.begin(), l_.Stem.end(), stem), l_.Stem.end());
        EXPECT_EQ(Comandi()[stem].size(), 1u) << "stopped renders are not retried";
        ASSERT_TRUE(fs::exists(stem));
        // Cut at the song's bytes in the renderer's layout (the stand-in writes float frames).
        TWav wav(stem);
        EXPECT_EQ(wav.NumFrame(), static_cast<int64_t>(48000 * c.byteFrame / kByteFrameFloat));
        EXPECT_NE(Log().find("ch5: render fermato alla durata del brano (0.0 s)"), std::string::npos) << Log();
        EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp_);
    }
}

// A renderer that hangs is stopped at the song's hang limit, counted from the start of the
// channel's slot, and not tried again: the channel is left out and named, the user told of
// the time-out with the limit's seconds, the other channels mixed.
TEST_F(PoolRender, RendererBloccatoScadeEdEscluso) {
    l_.Limiti.LimiteMs = 300;
    Canale(0, "buono.sf2", "picco 0.3");
    Canale(2, "bloccato.sf2", "ms 20000 picco 0.3");
    ASSERT_EQ(RenderCanaliParallelo(l_), TEsitoCreaFile::Completato);
    EXPECT_EQ(l_.CanaliMancanti, "ch3");
    EXPECT_EQ(l_.Stem, std::vector<std::string>{l_.Canali[0].Stem});
    EXPECT_FALSE(fs::exists(l_.Canali[1].Stem));
    EXPECT_EQ(Comandi()[l_.Canali[1].Stem].size(), 1u);
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo,
              "Rendering del canale interrotto per timeout (1 s): il WAV parziale e' stato eliminato.");
    EXPECT_NE(Log().find("fine ch3: TIMEOUT RENDERING (300 ms) -> ESCLUSO DAL MIX"), std::string::npos) << Log();
    EXPECT_EQ(Elenco(platform::CartellaTemporanea()), temp_);
}

}  // namespace
