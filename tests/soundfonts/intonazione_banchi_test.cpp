// The tuning check with real renderers on detuned banks: one-sample SFZ banks made here from
// TimGM6mb's square wave as polyphone exported it, tuned to sound a known number of cents off
// equal temperament, checked through the project's sfizz_render (SFZ mode) and, turned back
// into SoundFonts by polyphone, through fluidsynth (SF2 mode). The corrected render is
// measured by a long DFT peak.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "audio/verifica_render.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"
#include "platform/processo.h"
#include "soundfonts/controllo_intonazione.h"
#include "soundfonts/intonazione_insieme.h"
#include "soundfonts/registro_intonazione.h"
#include "soundfonts/stima_frequenza.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/worker_tune.h"
#include "support/banchi_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/picco_altezza.h"
#include "support/programmi_finti.h"
#include "support/stima_diretta.h"

namespace {

namespace fs = std::filesystem;

const std::string kSfizz = std::string(TOBRISA_BUILD_DIR) + "/bin/sfizz_render";
const std::string kFFmpeg = "/usr/bin/ffmpeg";
const std::string kFluidsynth = "/usr/bin/fluidsynth";

double Hz(int32_t nota) { return 440.0 * std::pow(2.0, (nota - 69) / 12.0); }

class IntonazioneBanchiTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (CartellaSfzTim().empty() || !fs::exists(kSfizz) || !fs::exists("/usr/bin/polyphone"))
            GTEST_SKIP() << "no exported TimGM6mb banks, sfizz_render or polyphone";
        fs::copy_file(CartellaSfzTim() + "/samples/Square Wave C1.wav", cartella.file("square.wav"));
        NuovaAnalisiIntonazione();
        TuneLog = [this](const std::string& riga) { log.push_back(riga); };
        TuneContinua = nullptr;
    }
    void TearDown() override {
        NuovaAnalisiIntonazione();
        TuneLog = nullptr;
    }

    // The square wave over the whole keyboard (or two regions split at 57, the upper one
    // detuned by `alto` more), with the loop of the exported bank.
    std::string Banco(const std::string& nome, int32_t tune, int32_t alto = 0) {
        const auto regione = [](int lo, int hi, int t) {
            return "<region>\nsample=square.wav\nlokey=" + std::to_string(lo) + " hikey=" + std::to_string(hi) +
                   "\npitch_keycenter=48\nloop_mode=loop_continuous\nloop_start=3\nloop_end=339\ntune=" +
                   std::to_string(t) + "\n";
        };
        const std::string percorso = cartella.file(nome + ".sfz");
        std::ofstream(percorso) << (alto == 0 ? regione(0, 127, tune) : regione(0, 56, tune) + regione(57, 127, tune + alto));
        return percorso;
    }

    std::string Sf2(const std::string& sfz) {
        const std::string nome = fs::path(sfz).stem().string();
        platform::OpzioniProcesso opzioni;
        opzioni.imposta = {{"QT_QPA_PLATFORM", "offscreen"}};
        const auto r = platform::EseguiProgramma(
            "/usr/bin/polyphone", {"-1", "-i", sfz, "-d", cartella.percorso().string(), "-o", nome}, opzioni);
        EXPECT_EQ(r.codiceUscita, 0) << r.uscita;
        return cartella.file(nome + ".sf2");
    }

    std::string Canzone(const std::string& nome, const std::vector<int>& note) {
        TArrayEventi eventi;
        TEventoMidi programma;
        programma.Tipo = 0xC0;
        eventi.push_back(programma);
        int64_t tick = 0;
        for (const int n : note) {
            eventi.push_back(Nota(tick, 0, static_cast<uint8_t>(n), 100));
            eventi.push_back(Nota(tick + 2400, 0, static_cast<uint8_t>(n), 0));
            tick += 2880;
        }
        for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
        const std::string percorso = cartella.file(nome + ".mid");
        ScriviMidiFormato0(percorso, 480, eventi);
        return percorso;
    }

    // Cents of note 60 as the bank plays it through the renderer of its kind.
    double Suona(const std::string& banco, const std::string& midi = "") {
        const std::string brano = midi.empty() ? Canzone("la", {60}) : midi;
        const std::string wav = cartella.file("misura.wav");
        fs::remove(wav);
        const bool sfz = banco.ends_with(".sfz");
        const auto r = sfz ? platform::EseguiProgramma(kSfizz, {"--sfz", banco, "--midi", brano, "--wav", wav,
                                                                "--samplerate", "48000", "--use-eot"})
                           : platform::EseguiProgramma(kFluidsynth, {"-ni", "-F", wav, "-r", "48000", "-R", "0", "-C",
                                                                     "0", banco, brano});
        EXPECT_EQ(r.codiceUscita, 0) << r.uscita;
        return CentDaPicco(wav, Hz(60));
    }

    // tune= that makes the sample sound `cent` off equal temperament.
    int32_t TunePer(int32_t cent) {
        if (std::isnan(propria)) propria = Suona(Banco("nudo", 0));
        return static_cast<int32_t>(std::lround(cent - propria));
    }

    bool HaRiga(const std::string& parte) const {
        for (const std::string& r : log)
            if (r.find(parte) != std::string::npos) return true;
        return false;
    }

    // The cents of the first log line that begins with "intonazione: " + testo; 999 when none.
    int32_t NumeroDopo(const std::string& testo) const {
        const std::string inizio = "intonazione: " + testo;
        for (const std::string& r : log)
            if (r.rfind(inizio, 0) == 0) return std::atoi(r.c_str() + inizio.size());
        return 999;
    }

    CartellaTest cartella;
    std::vector<std::string> log;
    double propria = std::nan("");
};

struct TCaso {
    int32_t Cent;
    bool Corretto;
};
const TCaso kCasi[] = {{20, true}, {-15, true}, {28, true}, {3, false}, {40, false}};

TEST_F(IntonazioneBanchiTest, SfzModeRendersThroughATunedVariant) {
    for (const TCaso& c : kCasi) {
        SCOPED_TRACE("scarto " + std::to_string(c.Cent));
        const std::string banco = Banco("sfz" + std::to_string(c.Cent + 100), TunePer(c.Cent));
        ASSERT_NEAR(Suona(banco), c.Cent, 1.0);
        std::vector<std::string> argomenti = {"--sfz", banco, "--midi", Canzone("brano", {60, 55, 67}), "--wav",
                                              cartella.file("ch1.wav"), "--samplerate", "48000", "--use-eot"};
        log.clear();
        ControllaIntonazioneRender(kSfizz, argomenti, kFFmpeg, 0);
        if (!c.Corretto) {
            EXPECT_EQ(argomenti[1], banco);
            continue;
        }
        EXPECT_NE(argomenti[1], banco);
        // The estimator reads this square wave within a cent of the DFT peak.
        EXPECT_NEAR(NumeroDopo("ch1: variante SFZ temporanea, correzione "), -c.Cent, 1);
        EXPECT_LT(std::fabs(Suona(argomenti[1])), 3.0);
    }
}

TEST_F(IntonazioneBanchiTest, Sf2ModeRendersThroughARetunedMidi) {
    for (const TCaso& c : kCasi) {
        SCOPED_TRACE("scarto " + std::to_string(c.Cent));
        const std::string banco = Sf2(Banco("sf" + std::to_string(c.Cent + 100), TunePer(c.Cent)));
        const std::string midi = Canzone("brano", {60, 55, 67});
        std::vector<std::string> argomenti = {"-ni", "-F", cartella.file("ch1.wav"), "-r", "48000", banco, midi};
        log.clear();
        ControllaIntonazioneRender(kFluidsynth, argomenti, kFFmpeg, 0);
        uint16_t divisione = 0;
        TArrayEventi eventi;
        ASSERT_TRUE(LeggiMidiSicuro(midi, divisione, eventi));
        const bool marcato = std::any_of(eventi.begin(), eventi.end(), EventoMarcatoreTune);
        EXPECT_EQ(marcato, c.Corretto);
        if (!c.Corretto) continue;
        EXPECT_NEAR(NumeroDopo("ch1: compensazione SF2 "), -c.Cent, 1);
        EXPECT_LT(std::fabs(Suona(banco, midi)), 3.0) << "the note 60 of the retuned song";
        // Nothing of the swap stays beside the MIDI.
        for (const auto& f : fs::directory_iterator(cartella.percorso()))
            EXPECT_EQ(f.path().string().find(".tune-"), std::string::npos) << f.path();
    }
}

// A render handed to the parallel check starts beside it. When the check retunes the MIDI the
// early render is thrown away and the stem comes from the retuned song; when it changes
// nothing the early render stands. Either way the stem is the one a render started after the
// check makes.
TEST_F(IntonazioneBanchiTest, TheRenderBesideTheCheckGivesTheStemOfARenderAfterIt) {
    for (const TCaso& c : {kCasi[0], kCasi[3]}) {
        SCOPED_TRACE("scarto " + std::to_string(c.Cent));
        const std::string banco = Sf2(Banco("sf" + std::to_string(c.Cent + 100), TunePer(c.Cent)));
        const std::string midi = Canzone("brano", {60, 55, 67});
        // Every start of the renderer, in order: p for a probe (16 kHz), r for the render.
        const std::string avvii = cartella.file("avvii.txt");
        fs::remove(avvii);
        const std::string renderer = ScriviProgrammaFinto(
            cartella.percorso(), "fluidsynth",
            "case \" $* \" in *\" 16000 \"*) echo p >> '" + avvii + "';; *) echo r >> '" + avvii + "';; esac\n" +
                "exec " + kFluidsynth + " \"$@\"");
        TRenderCanale r;
        r.Eseguibile = renderer;
        r.Stem = cartella.file("ch1.wav");
        r.Argomenti = {"-ni", "-F", r.Stem, "-r", "48000", banco, midi};
        r.Opzioni.catturaUscita = false;
        r.Processo = std::make_unique<platform::Processo>();
        AvviaIntonazioneParallela(r, kFFmpeg, 0, true);
        for (int i = 0; i < 12000 && RenderIntonazioneInCorso(r); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(RenderIntonazioneInCorso(r));
        EXPECT_EQ(r.Processo->CodiceUscita(), 0);

        std::ifstream in(avvii);
        std::string ordine;
        for (std::string riga; std::getline(in, riga);) ordine += riga;
        EXPECT_EQ(std::count(ordine.begin(), ordine.end(), 'r'), c.Corretto ? 2 : 1) << ordine;
        EXPECT_LT(ordine.find('r'), ordine.rfind('p')) << "the render started while the check probed: " << ordine;

        const std::string dopo = cartella.file("dopo.wav");
        ASSERT_EQ(platform::EseguiProgramma(kFluidsynth, {"-ni", "-F", dopo, "-r", "48000", banco, midi}).codiceUscita, 0);
        std::vector<uint8_t> stem, riferimento;
        ASSERT_TRUE(platform::LeggiFileBinario(r.Stem, stem));
        ASSERT_TRUE(platform::LeggiFileBinario(dopo, riferimento));
        EXPECT_TRUE(stem == riferimento);
    }
}

// The lower two pitches play in tune, the upper region 20 cents sharp: only notes from the
// first agreeing probe's pitch - 4 get the fine tuning.
TEST_F(IntonazioneBanchiTest, AnUpperRegionOffAloneGetsOnlyItsBandCorrected) {
    const std::string banco = Sf2(Banco("fascia", TunePer(0), 20));
    const std::string midi = Canzone("brano", {48, 50, 60, 62, 64, 65, 67, 69, 71, 72});
    std::vector<std::string> argomenti = {"-ni", "-F", cartella.file("ch1.wav"), "-r", "48000", banco, midi};
    ControllaIntonazioneRender(kFluidsynth, argomenti, kFFmpeg, 0);
    EXPECT_TRUE(HaRiga("ch1: scarto per altezza; gruppo note 62..72 coerente, correzione -20 cent su note 58..127 "
                       "(8/10 altezze usate)"));
    uint16_t divisione = 0;
    TArrayEventi eventi;
    ASSERT_TRUE(LeggiMidiSicuro(midi, divisione, eventi));
    // The fine tuning (RPN 1 data entry) comes once, just before the first note of the band.
    int32_t fineTuning = 0;
    int64_t tickTuning = -1;
    for (size_t i = 0; i + 1 < eventi.size(); ++i) {
        if (eventi[i].EControllo(100) && eventi[i].Dato2 == 1) {
            ++fineTuning;
            tickTuning = eventi[i].Tick;
        }
    }
    EXPECT_EQ(fineTuning, 1);
    EXPECT_EQ(tickTuning, 2 * 2880);
}

// The FFT estimator and the direct sum on the 13 windows of a real probe: sfizz_render at
// 16 kHz, decoded by ffmpeg as the probe is.
TEST_F(IntonazioneBanchiTest, FastAndDirectAgreeOnARealProbe) {
    const std::string wav = cartella.file("sonda.wav");
    const std::string pcm = cartella.file("sonda.pcm");
    ASSERT_EQ(platform::EseguiProgramma(kSfizz, {"--sfz", Banco("sonda", 7), "--midi", Canzone("sonda", {45}), "--wav",
                                                 wav, "--samplerate", "16000", "--use-eot"})
                  .codiceUscita,
              0);
    ASSERT_EQ(platform::EseguiProgramma(kFFmpeg, {"-nostdin", "-v", "error", "-y", "-i", "file:" + wav, "-t", "1.4", "-ac",
                                                  "1", "-ar", "16000", "-f", "s16le", "file:" + pcm})
                  .codiceUscita,
              0);
    std::ifstream f(pcm, std::ios::binary);
    const std::vector<char> byte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    TCampioniTune x(byte.size() / 2);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<int16_t>(static_cast<uint8_t>(byte[2 * i]) | (static_cast<uint8_t>(byte[2 * i + 1]) << 8)) /
               32768.0;
    for (int32_t w = 0; w < 13; ++w) {
        double veloce = 0, diretta = 0;
        ASSERT_TRUE(StimaFrequenza(x, kFrequenzaTune, 3200 + w * 1280, veloce)) << w;
        ASSERT_TRUE(StimaFrequenzaDiretta(x, kFrequenzaTune, 3200 + w * 1280, diretta)) << w;
        EXPECT_NEAR(veloce / diretta, 1.0, 1e-9) << w;
    }
}

// Two channels holding the same note, one through the bank, one through a copy 12 cents
// sharper: the ensemble report has rows, and the stretch they share is one interval.
TEST_F(IntonazioneBanchiTest, EnsembleOfABankAndASharperCopy) {
    const int32_t tune = TunePer(0);
    const std::vector<std::pair<std::string, int32_t>> tracce = {{"a_ch1", tune}, {"b_ch2", tune + 12}};
    std::vector<std::string> wav;
    for (size_t c = 0; c < tracce.size(); ++c) {
        TArrayEventi eventi = {Nota(0, static_cast<uint8_t>(c), 60, 100, 0), Nota(2880, static_cast<uint8_t>(c), 60, 0, 1)};
        const std::string midi = cartella.file(tracce[c].first + ".mid");
        ScriviMidiFormato0(midi, 480, eventi);
        wav.push_back(cartella.file(tracce[c].first + ".wav"));
        const std::vector<std::string> argomenti = {"--sfz", Banco(tracce[c].first, tracce[c].second), "--midi", midi,
                                                    "--wav", wav.back(), "--samplerate", "48000", "--use-eot"};
        ASSERT_EQ(platform::EseguiProgramma(kSfizz, argomenti).codiceUscita, 0);
        RegistraRenderIntonazione(argomenti, 0);
    }
    const std::string rapporto = cartella.file("insieme.tsv");
    AnalizzaIntonazioneInsieme(wav, kFFmpeg, rapporto);
    std::ifstream f(rapporto);
    int32_t righe = 0;
    for (std::string r; std::getline(f, r);)
        if (!r.empty() && r[0] != '#' && r.rfind("secondi", 0) != 0) ++righe;
    EXPECT_GT(righe, 5);
    EXPECT_TRUE(HaRiga("insieme 0.25-"));
    EXPECT_TRUE(HaRiga("insieme: " + std::to_string(righe) + " confronti, 1 intervalli da riascoltare"));
}

}  // namespace
