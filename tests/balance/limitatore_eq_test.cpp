// The peak-limiter step: instrument groups, the recovery alignment, the drum reference, the
// stem levels report, and the step on float stems run through the real ffmpeg.
#include "balance/limitatore_eq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "services/percorsi_programmi.h"
#include "audio/verifica_render.h"
#include "balance/cache_loudness.h"
#include "balance/misura_loudness_stem.h"
#include "balance/regole_volume.h"
#include "balance/riferimento_sfz.h"
#include "balance/stem_prova.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "balance/stato_bilanciamento.h"

namespace {

using namespace stem_prova;
namespace fs = std::filesystem;

// Checks the peak limiter's rules on made-up loudness series whose expected decibels can be worked
// out by hand, then the whole step on float stems measured through a real ffmpeg. The made-up
// series hold one level throughout, so their median is known in advance. The rules read shared
// globals (recovered-channel flags, the drum reference, the ffmpeg path, the balancing state), so
// fixtures or the tests themselves reset them. The ffmpeg tests write their stems first, keep
// their bytes or median, run the step and compare.
TProfiloLoudness Costante(size_t n, double v) { return TProfiloLoudness(n, v); }

TEST(GruppoStrumentoGm, GroupsOfThePrograms) {
    // The pairs sit mostly on the edges of the ranges, where an off-by-one would show: 39 still
    // gives 5 and 40 already gives 2. Program -1 gives the same group as program 0, while 8, 80
    // and 127 all give 0.
    const std::vector<std::pair<int32_t, int32_t>> casi = {{-1, 3}, {0, 3},  {7, 3},  {8, 0},  {24, 4},
                                                           {31, 4}, {32, 5}, {39, 5}, {40, 2}, {55, 2},
                                                           {56, 1}, {79, 1}, {80, 0}, {127, 0}};
    for (const auto& [programma, gruppo] : casi) EXPECT_EQ(GruppoStrumentoGm(programma), gruppo) << programma;
}

class AllineaRecupero : public ::testing::Test {
protected:
    void SetUp() override { CanaleRecuperatoSf2.fill(false); }
    void TearDown() override {
        CanaleRecuperatoSf2.fill(false);
        ApriLogDiagnosi("");
    }
};

// Channel 1 came back from the recovery with an .sf2 bank at -30 dB; the SFZ strings of its
// group sit at -20 and -22 dB (one of them already calibrated by +2 dB).
TEST_F(AllineaRecupero, TheRecoveredChannelJoinsItsGroup) {
    CartellaTest cartella;
    const std::string midi = cartella.file("brano.mid");
    ApriLogDiagnosi(midi);
    const std::vector<std::string> stem = {"/s/b_ch1.wav", "/s/b_ch2.wav", "/s/b_ch3.wav", "/s/b_ch4.wav",
                                           "/s/b_ch5.wav"};
    // Keys are channel indexes from zero, so key 0 is ch1. Programs 48, 49, 44 and 50 share group
    // 2. The bank " Archi.SFZ " must still count as an SFZ despite its spaces and capitals.
    const TTestiGriglia griglia = Griglia({{0, {48, "recupero.sf2"}},
                                           {1, {49, " Archi.SFZ "}},
                                           {2, {44, "tremolo.sfz"}},
                                           {3, {0, "piano.sfz"}},     // another group
                                           {4, {50, "archi.sf2"}}});  // not an SFZ bank
    // With the gains below, ch2 counts as -22 + 2 = -20 dB and ch3 as -24 dB. The median of these
    // two is the upper one, -20, not their mean, so ch1 needs -20 - (-30) = +10 dB. The two
    // channels at -5 dB must stay out: the log line checked below counts 2 instruments.
    const TProfiliLoudness profili = {Costante(40, -30.0), Costante(40, -22.0), Costante(40, -24.0), Costante(40, -5.0),
                                      Costante(40, -5.0)};
    CanaleRecuperatoSf2[0] = true;
    // Read and written by the call: gains already set shift the levels being compared, and the
    // recovered channel's entry receives the correction.
    std::vector<double> guadagni = {0.0, 2.0, 0.0, 0.0, 0.0};
    AllineaRecuperoSfz(stem, profili, &griglia, guadagni);
    EXPECT_EQ(guadagni, (std::vector<double>{10.0, 2.0, 0.0, 0.0, 0.0}));

    // Too little of the recovered part to measure, or only one SFZ of its group: no change.
    guadagni = {0.0, 2.0, 0.0, 0.0, 0.0};
    TProfiliLoudness corti = profili;
    // 19 windows are too few for a level, where the 40 of the first call were enough.
    corti[0] = Costante(19, -30.0);
    AllineaRecuperoSfz(stem, corti, &griglia, guadagni);
    TProfiliLoudness soli = profili;
    // An empty profile takes ch3 out of the count, leaving ch2 as the only SFZ of the group. Since
    // neither this call nor the previous one may touch the gains, one check after both covers
    // them.
    soli[2].clear();
    AllineaRecuperoSfz(stem, soli, &griglia, guadagni);
    EXPECT_EQ(guadagni, (std::vector<double>{0.0, 2.0, 0.0, 0.0, 0.0}));
    const std::string log = LeggiTesto(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("allineamento recupero ch1 prog 48: livello -30.0 dB, mediana di 2 strumenti SFZ -20.0 dB, "
                       "guadagno +10.0 dB"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("allineamento recupero ch1: livello non misurabile, nessuna correzione"), std::string::npos);
    EXPECT_NE(log.find("allineamento recupero ch1 prog 48: meno di 2 strumenti SFZ dello stesso gruppo"),
              std::string::npos);
}

TEST(UsaRiferimentoBatteria, OnlyAProfileOfTheSameLength) {
    AzzeraRiferimentoSfz();
    // Two stems carry channel 10, which shows that only the last one takes the reference; the
    // first keeps its -20 dB.
    const std::vector<std::string> stem = {"/s/b_ch10.wav", "/s/b_ch1.wav", "/s/b_ch10.wav"};
    TProfiliLoudness profili = {Costante(5, -20.0), Costante(5, -10.0), Costante(5, -21.0)};
    // No reference is set yet, so the profiles must come through unchanged.
    UsaRiferimentoBatteria(stem, profili);
    EXPECT_EQ(profili[2], Costante(5, -21.0));
    RiferimentoBatteriaFisso = Costante(5, -18.0);
    UsaRiferimentoBatteria(stem, profili);
    EXPECT_EQ(profili, (TProfiliLoudness{Costante(5, -20.0), Costante(5, -10.0), Costante(5, -18.0)}));
    // Six windows against the stem's five: the reference is refused whole, neither cut nor padded
    // to fit.
    RiferimentoBatteriaFisso = Costante(6, -18.0);
    profili[2] = Costante(5, -21.0);
    UsaRiferimentoBatteria(stem, profili);
    EXPECT_EQ(profili[2], Costante(5, -21.0));
    // The reference is a global and this test has no fixture, so it is cleared here to keep it
    // from reaching later tests.
    AzzeraRiferimentoSfz();
}

TEST(SalvaLivelliStem, MediansInBlocksOfTwoSeconds) {
    CartellaTest cartella;
    // 45 windows of 100 ms fill two blocks of 20 and start a third, so the table has rows at 0, 2
    // and 4 seconds.
    TProfiloLoudness a = Costante(45, -20.0);
    a[40] = -70.0;  // the last block keeps 4 windows, 3 of them valid
    // Windows at -80 dB do not count as valid. The two at -10 dB are too few for a median, so ch12
    // prints "--" even in the block where it sounds.
    TProfiloLoudness b = Costante(45, -80.0);
    b[20] = b[21] = -10.0;  // 2 valid windows in the second block
    // The third stem has neither a channel in its name nor a profile: its column is headed ch0 and
    // holds only "--".
    SalvaLivelliStem(cartella.file("livelli.tsv"), {"/s/b_ch3.wav", "/s/b_ch12.wav", "/s/senza.wav"}, {a, b});
    EXPECT_EQ(LeggiTesto(cartella.file("livelli.tsv")),
              "# Livello mediano di ogni stem dopo Q (dB, finestre da 100 ms, blocchi da 2 s)\n"
              "t_sec\tch3\tch12\tch0\n"
              "0.0\t-20.0\t--\t--\n"
              "2.0\t-20.0\t--\t--\n"
              "4.0\t-20.0\t--\t--\n");
}

// Float stems of 6 s, ffmpeg for real.
class LimitaPicchi : public ::testing::Test {
protected:
    void SetUp() override {
        if (platform::CercaEseguibile("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg missing";
        salvato_ = PathFFmpeg;
        PathFFmpeg = platform::CercaEseguibile("ffmpeg");
        ReimpostaStatoBilanciamento();
        CanaleRecuperatoSf2.fill(false);
        midi_ = cartella_.file("brano.mid");
        TArrayEventi e;
        AggiungiNote(e, 0, 8, 60, 100);
        AggiungiNote(e, 1, 7, 30, 100);  // a low synth lead, one note short
        ScriviMidi(midi_, e);
        griglia_ = Griglia({{0, {0, "piano.sfz"}}, {1, {81, "lead.sfz"}}, {9, {0, ""}}});
        // A pointer to the fixture's own member, so the grid must live as long as these controls
        // are in use.
        controlli_.Griglia = &griglia_;
        controlli_.CursoreBatteria = 90;
        controlli_.Midi = midi_;
        ApriLogDiagnosi(midi_);
    }
    // Runs before the members are destroyed, so the log is switched away from the test folder
    // while that folder still exists.
    void TearDown() override {
        ApriLogDiagnosi("");
        ReimpostaStatoBilanciamento();
        PathFFmpeg = salvato_;
    }
    // Appends to stem_, so the order of the calls is the order in which the limiter gets the
    // files.
    std::string Stem(const std::string& nome, double ampiezza) {
        stem_.push_back(cartella_.file(nome));
        ScriviStem(stem_.back(), 440.0, ampiezza, 6.0);
        return stem_.back();
    }
    // The cache is emptied first so that the figure comes from a new measurement of the file as it
    // is now. The count of valid windows is not used.
    double Mediana(const std::string& stem) {
        AzzeraCacheLoudness();
        std::vector<double> lufs;
        TProfiliLoudness profili;
        MisuraLoudnessParallela({stem}, lufs, profili);
        int32_t n = 0;
        return MedianaProfiloValido(profili[0], n);
    }

    CartellaTest cartella_;
    std::string salvato_;
    std::string midi_;
    std::vector<std::string> stem_;
    TTestiGriglia griglia_;
    TControlliBilanciamento controlli_;
};

// A piano 10 dB over the drums comes down to 110 % of them; the drums, and a lead with too
// few notes for its filter, stay as they were; the after-Q reports are written.
TEST_F(LimitaPicchi, PartsAboveTheDrumsAreCutToTheCeiling) {
    controlli_.Motore = 1;
    const std::string batteria = Stem("brano_ch10.wav", 0.05);
    // A factor of 10^0.5, about 3.16 in amplitude, is 20 * 0.5 = 10 dB.
    const std::string piano = Stem("brano_ch1.wav", 0.05 * std::pow(10.0, 0.5));
    const std::string lead = Stem("brano_ch2.wav", 0.01);
    // Whole file contents are kept, since a stem left alone must match byte for byte, not just in
    // level.
    const std::string primaBatteria = LeggiTesto(batteria);
    const std::string primaLead = LeggiTesto(lead);
    const double md = Mediana(batteria);
    LimitaPicchiRegolaQ(stem_, midi_, controlli_);

    // 110 % of the drums is 20 * log10(1.1) = 0.82785 dB above them, so the piano loses about 9.2
    // dB.
    EXPECT_NEAR(Mediana(piano), md + 0.82785, 0.3);
    EXPECT_EQ(LeggiTesto(batteria), primaBatteria);
    EXPECT_EQ(LeggiTesto(lead), primaLead);
    const fs::path cartella = fs::path(PercorsoLogDiagnosi()).parent_path();
    EXPECT_TRUE(fs::exists(cartella / "brano_picchi_dopo_Q.tsv"));
    EXPECT_TRUE(fs::exists(cartella / "brano_livelli_stem.tsv"));
    const std::string log = LeggiTesto(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("regola Q limita picchi canali (idx1/idx2) applicati staticamente: brano_ch1.wav"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("lead synth grave"), std::string::npos);
    EXPECT_EQ(FileTemporanei("zor_picchi_idx1_"), 0);
}

// Without a drum stem rule Q limits nothing, yet on engine 2 the bank calibration still
// reaches the stems.
TEST_F(LimitaPicchi, CalibrationGainsReachTheStemsWhenRuleQFindsNothing) {
    controlli_.Motore = 2;
    StatoRegoleVolume.CalibraLivelliSfzAttivo = true;
    // Stands in for the real bank calibration and returns one gain per stem, in stem order: +6 dB
    // for ch1 and 0 for the rest.
    CalibrazioneSfzCanali = [](const std::vector<std::string>& stem, const TTestiGriglia*) {
        std::vector<double> g(stem.size(), 0.0);
        for (size_t i = 0; i < stem.size(); ++i) g[i] = stem[i].ends_with("_ch1.wav") ? 6.0 : 0.0;
        return g;
    };
    const std::string piano = Stem("brano_ch1.wav", 0.05);
    const std::string altro = Stem("brano_ch4.wav", 0.05);
    const double prima = Mediana(piano);
    const std::string primaAltro = LeggiTesto(altro);
    LimitaPicchiRegolaQ(stem_, midi_, controlli_);

    EXPECT_NEAR(Mediana(piano), prima + 6.0, 0.1);
    // A gain of 0 dB must leave the file's bytes as they were.
    EXPECT_EQ(LeggiTesto(altro), primaAltro);
    const std::string log = LeggiTesto(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("regola Q limita picchi canali (idx1/idx2): nessuna frase misurabile"), std::string::npos);

    // Once the level reference has applied the calibration it is not applied again.
    CalibrazioneSfzApplicata = true;
    // The calibration function is still installed and would add another 6 dB; with the flag set,
    // the bytes must not move.
    const std::string dopo = LeggiTesto(piano);
    LimitaPicchiRegolaQ(stem_, midi_, controlli_);
    EXPECT_EQ(LeggiTesto(piano), dopo);
}

TEST_F(LimitaPicchi, ToneFixesForLowSynthLeadsAndCleanGuitars) {
    TArrayEventi e;
    AggiungiNote(e, 0, 8, 40, 100);  // lead, median key 40
    AggiungiNote(e, 1, 8, 60, 100);  // lead, median key 60
    AggiungiNote(e, 2, 8, 47, 100);  // a piano: no filter whatever its keys
    // Overwrites the MIDI file written in SetUp, because the lead filter gets its notes through
    // this path.
    ScriviMidi(midi_, e);
    // Programs 81 and 80 are both leads, so only the median key separates ch1 from ch2. Channels 4
    // and 5 have no notes and test the guitar filter by program alone: 27 is treated, 25 is not.
    griglia_ = Griglia({{0, {81, ""}}, {1, {80, ""}}, {2, {0, ""}}, {3, {27, ""}}, {4, {25, ""}}});
    for (const char* nome : {"brano_ch1.wav", "brano_ch2.wav", "brano_ch3.wav", "brano_ch4.wav", "brano_ch5.wav"}) {
        Stem(nome, 0.1);
    }
    std::vector<std::string> prima;
    for (const std::string& s : stem_) prima.push_back(LeggiTesto(s));
    FiltroLeadSynthGrave(stem_, midi_, &griglia_);
    FiltroChitarraPulita(stem_, &griglia_);
    // Both filters run over all five stems, so this also shows that neither one touches the
    // other's instruments.
    const std::vector<bool> cambiato = {true, false, false, true, false};
    for (size_t i = 0; i < stem_.size(); ++i) EXPECT_EQ(LeggiTesto(stem_[i]) != prima[i], cambiato[i]) << stem_[i];
    const std::string log = LeggiTesto(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("lead synth grave ch1 prog 81: nota mediana 40, passa-basso 1800 Hz e -3 dB"),
              std::string::npos);
    EXPECT_NE(log.find("chitarra pulita/jazz ch4 prog 27: acuti sopra 3,5 kHz -4 dB"), std::string::npos);
}

}  // namespace
