// Level-dip recovery: dips found from the MIDI and the measured profile, the lift filter, the
// stem's channel and program, and a real dip of a rendered song lifted back.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "audio/stato_mixer.h"
#include "balance/cache_loudness.h"
#include "balance/misura_loudness_stem.h"
#include "balance/recupero_cali.h"
#include "brani_recupero.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "support/file_temp.h"
#include "support/stati_moduli.h"

namespace {

namespace fs = std::filesystem;
using namespace brani_recupero;
using midi_eventi::Controllo;
using midi_eventi::Programma;

// A part that plays through a controller drop at t0; the changes after t0 + 1 s let a case
// play other notes.
struct Caso {
    const char* nome;
    double t0 = 20.0;
    uint8_t prima = 100;
    uint8_t dopo = 80;
    // Matches the default 100 to 80 change, which predicts 40 * log10(100 / 80) = 3.88 dB. A case
    // that alters the values has to alter this too, unless the mismatch is its point.
    double misurato = 3.9;    // the drop the profile shows
    double ritorno = -1.0;    // the controller goes back to `prima` here (-1 never)
    uint8_t canale = 0;
    uint8_t programma = 16;
    uint8_t velocitaDopo = 100;
    int32_t tastiDopo = 0;    // semitones the notes move after the drop
    uint8_t controllo = 7;
    std::vector<TEventoMidi> extra = {};
    bool trovato = false;
    // The 80 notes of half a second end at 40 s, so a dip without a return is expected to last
    // until then.
    double fine = 40.0;
};

// Writes the case as a one-track song and reads it back through PreparaAnalisiCali, so the
// detector works on parsed events. Events are appended by kind and not by time: the controller's
// return and the extras come after later or earlier notes.
TAnalisiCali Analisi(const CartellaTest& cartella, const Caso& c) {
    TArrayEventi eventi = {Programma(0, c.canale, c.programma), Controllo(0, c.canale, c.controllo, c.prima),
                           Controllo(Tick(c.t0), c.canale, c.controllo, c.dopo)};
    if (c.ritorno >= 0) eventi.push_back(Controllo(Tick(c.ritorno), c.canale, c.controllo, c.prima));
    const std::vector<uint8_t> tasti = {60, 64, 67};
    for (size_t k = 0; k < 80; ++k) {
        const double t = 0.5 * static_cast<double>(k);
        // The first second after the drop keeps the old notes and velocity, so a case that changes
        // them does so clearly after the controller move.
        const bool dopo = t >= c.t0 + 1.0;
        const uint8_t tasto = static_cast<uint8_t>(tasti[k % 3] + (dopo ? c.tastiDopo : 0));
        eventi.push_back(Nota(Tick(t), c.canale, tasto, dopo ? c.velocitaDopo : 100));
        eventi.push_back(midi_eventi::NotaOff(Tick(t + 0.5), c.canale, tasto));
    }
    for (const TEventoMidi& e : c.extra) eventi.push_back(e);
    const std::string midi = cartella.file("dip.mid");
    ScriviBrano(midi, {eventi});
    TAnalisiCali analisi;
    // ASSERT_TRUE returns without a value and cannot be used in a function that returns one, so a
    // failure here is recorded and the caller goes on.
    EXPECT_TRUE(PreparaAnalisiCali(midi, analisi));
    return analisi;
}

// Builds 40 s of 0.1 s windows at -20 dB, lowered between the drop and the return. It follows
// misurato and not the controller values, which lets a case make the audio disagree with the MIDI.
TProfiloLoudness Profilo(const Caso& c) {
    TProfiloLoudness p(400, -20.0);
    for (size_t k = 0; k < p.size(); ++k) {
        const double t = static_cast<double>(k) / 10.0;
        if (t >= c.t0 && (c.ritorno < 0 || t < c.ritorno)) p[k] -= c.misurato;
    }
    return p;
}

TEST(RilevaCaliAudio, OnlyALongPlainLevelChangeThatTheAudioConfirmsIsADip) {
    // The refused cases are tuned so that one condition fails. Going from 30 to 22 predicts 5.39
    // dB and measures 5.4, so the low end value is what rules it out. Going from 100 to 60
    // predicts 8.87 dB, and the return at 28 s leaves a dip of 8 s. The extra events fall 3 and 4
    // s after the drop.
    const std::vector<Caso> casi = {
        {.nome = "clean drop lasting to the end", .trovato = true},
        {.nome = "ends where the volume comes back", .ritorno = 32.0, .trovato = true, .fine = 32.0},
        {.nome = "expression drop", .controllo = 11, .trovato = true},
        {.nome = "too early", .t0 = 8.9},
        {.nome = "to a value below 24", .prima = 30, .dopo = 22, .misurato = 5.4},
        {.nome = "predicted drop above what may be measured", .dopo = 60, .misurato = 6.0},
        {.nome = "measured drop unlike the predicted one", .misurato = 1.0},
        {.nome = "shorter than 9 s", .ritorno = 28.0},
        {.nome = "expression moves within 8 s", .extra = {Controllo(Tick(23.0), 0, 11, 120)}},
        {.nome = "program changes within 8 s", .extra = {Programma(Tick(24.0), 0, 17)}},
        {.nome = "softer notes after the drop", .velocitaDopo = 70},
        {.nome = "other notes after the drop", .tastiDopo = 7},
        {.nome = "drums", .canale = 9},
        {.nome = "program 120", .programma = 120},
    };
    CartellaTest cartella;
    for (const Caso& c : casi) {
        const TAnalisiCali analisi = Analisi(cartella, c);
        const TCaliAudio cali = RilevaCaliAudio(analisi, c.canale, Profilo(c));
        ASSERT_EQ(cali.size(), c.trovato ? 1u : 0u) << c.nome;
        if (!c.trovato) continue;
        EXPECT_DOUBLE_EQ(cali[0].Inizio, c.t0) << c.nome;
        EXPECT_NEAR(cali[0].Fine, c.fine, 1e-9) << c.nome;
        // The gain comes from the controller values and not from the profile: the measured 3.9
        // would miss this tolerance. Volume and expression share the same curve.
        EXPECT_NEAR(cali[0].GuadagnoDb, 40.0 * std::log10(100.0 / 80.0), 1e-9) << c.nome;
        EXPECT_EQ(cali[0].Controllo, c.controllo) << c.nome;
        EXPECT_EQ(cali[0].ValorePrima, 100) << c.nome;
        EXPECT_EQ(cali[0].ValoreDopo, 80) << c.nome;
    }
}

TEST(PreparaAnalisiCali, TimesFollowTheTempoAfterEachChangeAndForeignFilesAreRefused) {
    CartellaTest cartella;
    const std::string midi = cartella.file("tempo.mid");
    // The tempo bytes are 250000 microseconds per quarter. The first 960 ticks run at the default
    // 120 bpm and take 1 s; the next 960 are two quarters of 0.25 s, which puts the note at 1.5 s.
    ScriviBrano(midi, {{Meta(960, 0x51, {0x03, 0xD0, 0x90}), Nota(1920, 0, 60, 100)}});
    TAnalisiCali analisi;
    ASSERT_TRUE(PreparaAnalisiCali(midi, analisi));
    // Eventi and Tempi are parallel: entry i of one is the time of entry i of the other, so a
    // change to either must keep them in step.
    ASSERT_EQ(analisi.Eventi.size(), analisi.Tempi.size());
    for (size_t i = 0; i < analisi.Eventi.size(); ++i) {
        if (analisi.Eventi[i].Tipo == 0x90) {
            EXPECT_DOUBLE_EQ(analisi.Tempi[i], 1.0 + 0.5);
        }
    }
    const std::string formato2 = cartella.file("formato2.mid");
    // The track is a valid, empty one holding just the end-of-track event, so the refusal comes
    // from format 2 in the header.
    ScriviFile(formato2, FileMidi(2, 1, 480, {ChunkTraccia({0x00, 0xFF, 0x2F, 0x00})}));
    const std::string smpte = cartella.file("smpte.mid");
    // The high bit of the division marks SMPTE time, which has no ticks per quarter for the tempo
    // sums to use.
    ScriviFile(smpte, FileMidi(1, 1, 0xE728, {ChunkTraccia({0x00, 0xFF, 0x2F, 0x00})}));
    for (const std::string& p : {formato2, smpte, cartella.file("manca.mid")}) {
        // The same object still holds the song read above, so a refusal has to empty it and not
        // merely return false.
        EXPECT_FALSE(PreparaAnalisiCali(p, analisi)) << p;
        EXPECT_TRUE(analisi.Eventi.empty() && analisi.Tempi.empty()) << p;
    }
}

TEST(EspressioneRecuperoCali, RampsUpOverOneSecondAndTakesTheLargestOverlap) {
    // Half a second into the dip, at t = 13, the ramp gives 0.5 * 3.2 = 1.6 dB. There is no ramp
    // at the end: the gain falls to 0 dB at 30 s, where the controller itself comes back. Without
    // eval=frame the filter would work the expression out just once.
    EXPECT_EQ(EspressioneRecuperoCali({{12.5, 30.0, 3.2, 7, 100, 80}}),
              "volume='pow(10,(max(0,3.200*if(lt(t,30.000),max(0,min(1,(t-12.500)/1)),0)))/20)':eval=frame");
    // At t = 17 both dips are fully ramped and the result is 2 dB, the larger, and not their sum
    // of 3.
    EXPECT_EQ(EspressioneRecuperoCali({{10, 20, 1, 7, 100, 80}, {15, 25, 2, 11, 100, 80}}),
              "volume='pow(10,(max(max(0,1.000*if(lt(t,20.000),max(0,min(1,(t-10.000)/1)),0)),"
              "2.000*if(lt(t,25.000),max(0,min(1,(t-15.000)/1)),0)))/20)':eval=frame");
    // An empty list still gives a valid filter, with a gain of 0 dB.
    EXPECT_EQ(EspressioneRecuperoCali({}), "volume='pow(10,(0)/20)':eval=frame");
}

TEST(StemGriglia, ChannelFromTheNamesEndAndProgramFromTheGrid) {
    TTestiGriglia g;
    g.Colonne = 6;
    // Two rows come before the sixteen channels, so zero-based channel c sits in row c + 2.
    g.Righe.assign(18, std::vector<std::string>(6));
    g.Righe[4][2] = "Chitarra (27)";   // channel 3
    g.Righe[11][2] = "Batteria (0)";   // channel 10
    g.Righe[17][2] = "Flauto";         // channel 16, no program
    struct Voce {
        std::string stem;
        int32_t canale, programma;
    };
    // The channel tag has to close the file name, in either case, just before .wav, and a tag in a
    // folder name is ignored. Channel 10 yields -1 although its cell has a number in brackets,
    // because drums have no melodic program.
    for (const Voce& v : std::vector<Voce>{{"/b/song_ch3.wav", 2, 27},
                                           {"/b/song_chorus_ch3.wav", 2, 27},  // the name's own "_ch" is passed over
                                           {"/b/SONG_CH3.WAV", 2, 27},
                                           {"/b/song_ch10.wav", 9, -1},
                                           {"/b/song_ch16.wav", 15, -1},
                                           {"/b/song_ch17.wav", -1, -1},
                                           {"/b/song_ch3.wav.bak", -1, -1},
                                           {"/b_ch3.wav/song.wav", -1, -1}}) {
        EXPECT_EQ(CanaleStemFinale(v.stem), v.canale) << v.stem;
        EXPECT_EQ(ProgrammaStemGriglia(v.stem, &g), v.programma) << v.stem;
    }
    EXPECT_EQ(ProgrammaStemGriglia("/b/song_ch3.wav", nullptr), -1);
    // Four rows end before row 4, where channel 3 would be: a short grid must give -1 and not be
    // read past its end.
    g.Righe.resize(4);
    EXPECT_EQ(ProgrammaStemGriglia("/b/song_ch3.wav", &g), -1);
    // Balancing is on so that the zeros below cannot be put down to the switch; it goes back off
    // because the flag is global.
    ImpostaBilanciaAttiva(true);
    EXPECT_EQ(CompensazioneStemGriglia("/b/song_chorus_ch3.wav", &g), 0.0);
    EXPECT_EQ(CompensazioneStemGriglia("/b/song_ch3.wav", nullptr), 0.0);
    ImpostaBilanciaAttiva(false);
}

// Takes the windows from da up to but not including a, ten per second, and stops early where the
// profile ends.
double MedianaTra(const TProfiloLoudness& p, double da, double a) {
    std::vector<double> valori;
    for (size_t k = static_cast<size_t>(da * 10); k < static_cast<size_t>(a * 10) && k < p.size(); ++k) {
        valori.push_back(p[k]);
    }
    return MedianaRecupero(valori);
}

// A steady organ part whose channel volume falls from 100 to 80 at 10 s, rendered by
// fluidsynth.
class RecuperoCaliBrano : public ::testing::Test {
protected:
    void SetUp() override {
        if (!StrumentiPresenti()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
        midi_ = cartella_.file("brano.mid");
        TArrayEventi parte = EventiParte({.Fine = 22.0});
        // The drop lasts from 10 s to the end at 22 s, long enough to count as a dip, with 10 s of
        // full level before it.
        parte.push_back(Controllo(Tick(10.0), 0, 7, 80));
        ScriviBrano(midi_, {parte});
        stem_ = cartella_.file("brano_ch1.wav");
        ASSERT_TRUE(Renderizza(midi_, stem_));
        originale_ = LeggiTesto(stem_);
        PathFFmpeg = platform::CercaEseguibile("ffmpeg");
        // Cached loudness and the guide number are global, so both are set here before the stem is
        // measured; -1 means that no stem is the guide.
        AzzeraCacheLoudness();
        StatoAudioMixer.Interruttori.MixerGuidaRiferimento = -1;
        ApriLogDiagnosi(midi_);
        MisuraLoudnessParallela({stem_}, lufs_, profili_);
        ASSERT_EQ(profili_.size(), 1u);
    }
    CartellaTest cartella_;
    std::string midi_, stem_, originale_;
    std::vector<double> lufs_;
    TProfiliLoudness profili_;
    TStatiModuliAzzerati stati_;
};

TEST_F(RecuperoCaliBrano, TheDipIsLiftedBackAndMeasuredAgain) {
    // The two ranges keep away from the step at 10 s, from the one-second ramp that the lift adds
    // after it, and from the end of the song.
    EXPECT_NEAR(MedianaTra(profili_[0], 2, 9) - MedianaTra(profili_[0], 11, 20), 3.88, 1.0);
    const double lufsPrima = lufs_[0];
    RecuperoCaliCanali({stem_}, midi_, lufs_, profili_, TControlliBilanciamento{});
    EXPECT_NEAR(MedianaTra(profili_[0], 2, 9) - MedianaTra(profili_[0], 11, 20), 0.0, 0.5);
    // The call rewrites lufs_ and profili_ in place with the new measurements, so the old loudness
    // had to be copied first.
    EXPECT_GT(lufs_[0], lufsPrima + 1.0);
    const std::string log = LeggiTesto(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("recupero cali ch1: 10.00-"), std::string::npos) << log;
    EXPECT_NE(log.find(" s, CC7 100->80, mediane audio compatibili, recupero 3.88 dB"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(stem_ + "_norm.wav"));
}

TEST_F(RecuperoCaliBrano, TheGuideIsLeftAloneAndACancelKeepsTheStem) {
    const TProfiliLoudness misurati = profili_;
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = 0;
    RecuperoCaliCanali({stem_}, midi_, lufs_, profili_, TControlliBilanciamento{});
    EXPECT_EQ(profili_, misurati);
    // With the guide still at 0 the first stem would be skipped and the cancel below would not be
    // tested on it.
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = -1;

    // Two stems with the dip: the cancel stops both filters, the first one's failure ends the
    // call, and neither leaves its processed copy behind.
    const std::string altro = cartella_.file("altro_ch1.wav");
    // The copy also ends in _ch1, so it maps to the same channel and has the same dip to lift.
    fs::copy_file(stem_, altro);
    std::vector<double> lufs = {lufs_[0], lufs_[0]};
    TProfiliLoudness profili = {profili_[0], profili_[0]};
    const std::atomic<bool> annulla{true};
    TControlliBilanciamento controlli;
    controlli.Annulla = &annulla;
    EXPECT_THROW(RecuperoCaliCanali({stem_, altro}, midi_, lufs, profili, controlli), std::runtime_error);
    EXPECT_EQ(LeggiTesto(stem_), originale_);
    EXPECT_EQ(LeggiTesto(altro), originale_);
    // The measurements must stay as they were too, since they still describe the untouched stems.
    EXPECT_EQ(profili, (TProfiliLoudness{misurati[0], misurati[0]}));
    EXPECT_FALSE(fs::exists(stem_ + "_norm.wav"));
    EXPECT_FALSE(fs::exists(altro + "_norm.wav"));
}

}  // namespace
