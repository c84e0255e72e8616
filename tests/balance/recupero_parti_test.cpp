// Part recovery: which parts count as pushed back, where a part may be compared with its
// reference, the lifted segments, and a weak rendered part lifted against its reference.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "audio/stato_mixer.h"
#include "balance/cache_loudness.h"
#include "balance/misura_loudness_stem.h"
#include "balance/recupero_parti.h"
#include "balance/registro_render.h"
#include "brani_recupero.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"

namespace {

namespace fs = std::filesystem;
using namespace brani_recupero;
using midi_eventi::Controllo;

TEST(ProgrammaRecuperabile, MelodicProgramsButEnsemblesPadsAndEffects) {
    // Starts at -1 and runs past 127, so values that are no MIDI program are checked as well.
    for (int32_t p = -1; p <= 129; ++p) {
        const bool atteso = p >= 0 && p <= 127 && (p < 48 || p > 54) && (p < 88 || p > 95) && p != 120;
        EXPECT_EQ(ProgrammaRecuperabile(p), atteso) << p;
    }
}

// Stem 0 is the part under test; the others sound steadily at their levels.
struct Brano {
    // The three lists are parallel, with one entry per stem; code that adds a stem has to extend
    // all of them.
    TProfiliLoudness profili;
    std::vector<int32_t> programmi;
    std::vector<bool> idonei;
};

// The part under test gets program 73 and counts as eligible. programmiAltre needs an entry for
// each level in altre, and the default 100 windows make 10 s.
Brano Parti(double parte, std::vector<double> altre, std::vector<int32_t> programmiAltre, size_t finestre = 100) {
    Brano b{{TProfiloLoudness(finestre, parte)}, {73}, {true}};
    for (size_t k = 0; k < altre.size(); ++k) {
        b.profili.emplace_back(finestre, altre[k]);
        b.programmi.push_back(programmiAltre[k]);
        b.idonei.push_back(true);
    }
    return b;
}

TEST(ParteArretrata, OnlyAgainstAtLeastTwoEligiblePartsWithinEighteenDb) {
    struct Caso {
        const char* nome;
        Brano brano;
        bool atteso;
    };
    Brano escluse = Parti(-30, {-18, -19}, {0, 16});
    escluse.idonei[2] = false;
    Brano breve = Parti(-30, {-18, -19}, {0, 16});
    // The louder windows 29, 58 and 87 leave quiet runs of 29, 28, 28 and 12 windows, all short of
    // the 30 that make 3 s.
    for (size_t w = 29; w < 100; w += 29) breve.profili[0][w] = -12.0;
    // The median of -18 and -20 is -19, so -26 lies 7 dB under it and passes, while -25 lies 6
    // under and does not. With -10 and -29 the softer part is 19 dB from the loudest and drops
    // out, leaving one part, which is too few to compare with. Programs 89 and 52 drop out in the
    // same way.
    const std::vector<Caso> casi = {
        {"7 dB under two parts", Parti(-26, {-18, -20}, {0, 16}), true},
        {"6 dB under", Parti(-25, {-18, -20}, {0, 16}), false},
        {"the other part beyond 18 dB of the loudest", Parti(-40, {-10, -29}, {0, 16}), false},
        {"other parts quieter than -55", Parti(-64, {-56, -56}, {0, 16}), false},
        {"pads and a choir do not count", Parti(-30, {-18, -19, -19}, {89, 52, 16}), false},
        {"the other part not counted", escluse, false},
        {"never 3 s running", breve, false},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(ParteArretrata(0, c.brano.profili, c.brano.programmi, c.brano.idonei), c.atteso) << c.nome;
    }
    const Brano pad = Parti(-30, {-18, -19}, {0, 16});
    // The levels would qualify; the part's own program, a pad, is what rules it out.
    EXPECT_FALSE(ParteArretrata(0, pad.profili, {90, 0, 16}, pad.idonei));
    // Index 3 is one past the last stem and must give false, not a read beyond the lists.
    EXPECT_FALSE(ParteArretrata(3, pad.profili, pad.programmi, pad.idonei));
    double mediana = 0.0;
    EXPECT_TRUE(MedianaAltreParti(0, 5, pad.profili, pad.programmi, pad.idonei, mediana));
    // With an even number of parts the median is the mean of the middle two, here -18 and -19.
    EXPECT_DOUBLE_EQ(mediana, -18.5);
}

TEST(RecuperiParte, LiftsWhatWasLostAgainstTheReferenceInStretchesOfThreeSeconds) {
    // Others at -18 and -20 (median -19); the part at -30, at -27 in windows 60..79.
    Brano b = Parti(-30, {-18, -20}, {0, 16});
    for (size_t w = 60; w < 80; ++w) b.profili[0][w] = -27.0;
    // The reference loses 10 dB in windows 0..24 (too short) and 40..79, nothing elsewhere.
    TProfiloLoudness riferimento(100, -29.5);
    for (size_t w = 0; w < 25; ++w) riferimento[w] = -20.0;
    // The reference follows the part at 10 dB above it, so the loss stays constant through the
    // step at window 60 and the stretch is not split there.
    for (size_t w = 40; w < 80; ++w) riferimento[w] = b.profili[0][w] + 10.0;
    const TMascheraParte tutto(100, true);
    // Before window 60 the room up to 6 dB under the median is -25 + 30 = 5, capped at 3; after
    // it, -25 + 27 = 2. The stretch gets a single gain, the smaller one, so the later windows are
    // not lifted past -25.
    const TCaliAudio segmenti = RecuperiParte(0, riferimento, b.profili, b.programmi, b.idonei, tutto);
    ASSERT_EQ(segmenti.size(), 1u);
    EXPECT_DOUBLE_EQ(segmenti[0].Inizio, 4.0);
    // Window 79 is the last one lifted, and the end is where it stops: 80 / 10 = 8 s.
    EXPECT_DOUBLE_EQ(segmenti[0].Fine, 8.0);
    // min(-19 - 6 + 27, 10 - 0.5, 3) in windows 60..79; 3 dB before.
    EXPECT_DOUBLE_EQ(segmenti[0].GuadagnoDb, 2.0);
    // No controller move stands behind this kind of segment, although it shares its type with the
    // dips.
    EXPECT_EQ(segmenti[0].Controllo, 0);

    TMascheraParte buchi = tutto;
    // Closing windows 45, 65 and 85 cuts 40..79 into runs of 5, 19 and 14 windows, none of them 3
    // s long.
    for (size_t w = 45; w < 100; w += 20) buchi[w] = false;
    EXPECT_TRUE(RecuperiParte(0, riferimento, b.profili, b.programmi, b.idonei, buchi).empty());
    // A reference 12.5 dB above the part is too far off to be believed. In windows 60..79 the gap
    // is 9.5 dB, but 20 windows are too few.
    const TProfiloLoudness oltre(100, -30.0 + 12.5);
    EXPECT_TRUE(RecuperiParte(0, oltre, b.profili, b.programmi, b.idonei, tutto).empty());
}

TEST(EspressioneRecuperoParte, RampsAtBothEndsAndTakesTheLargestOverlap) {
    // The ramps last one second at both ends: the first segment gives 1.25 dB at t = 4.5 and again
    // at 7.5. At t = 7 both are at full gain and the larger, 3 dB, wins.
    EXPECT_EQ(EspressioneRecuperoParte({{4.0, 8.0, 2.5, 0, 0, 0}, {6.0, 12.25, 3.0, 0, 0, 0}}),
              "volume='pow(10,(max(max(0,2.500*max(0,min(1,min(t-4.000,8.000-t)))),"
              "3.000*max(0,min(1,min(t-6.000,12.250-t)))))/20)':eval=frame");
}

TEST(MascheraRecuperoParte, NotNearTheGuideNorWhileTheLevelIsBeingShaped) {
    using midi_eventi::MessaggioCanale;
    std::vector<std::pair<double, TEventoMidi>> brano;
    for (int32_t k = 0; k < 20; ++k) {
        brano.emplace_back(k * 0.5, MessaggioCanale(0, 0x90, 0, 60, 100));
        brano.emplace_back(k * 0.5 + 0.5, MessaggioCanale(0, 0x80, 0, 60));
    }
    brano.emplace_back(4.0, MessaggioCanale(0, 0x90, 1, 70, 90));  // the guide sings 4..5 s
    brano.emplace_back(5.0, MessaggioCanale(0, 0x80, 1, 70));
    brano.emplace_back(7.0, MessaggioCanale(0, 0xB0, 0, 7, 90));    // two moves within 2 s
    brano.emplace_back(8.0, MessaggioCanale(0, 0xB0, 0, 11, 100));
    // The sort has to be stable. At 0.5 s the end of one note and the start of the next share a
    // time and a key, and were added in that order; swapped, the end would cut off the new note.
    std::stable_sort(brano.begin(), brano.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TArrayEventi e2;
    TTempiCali t2;
    for (const auto& [t, e] : brano) {
        e2.push_back(e);
        t2.push_back(t);
    }
    const TMascheraParte m = MascheraRecuperoParte(e2, t2, 0, 1, 110);
    ASSERT_EQ(m.size(), 110u);
    for (size_t w = 0; w < 110; ++w) {
        const bool guida = w >= 35 && w <= 55;     // 4.0..5.0 s sung, 5 windows either side
        // The block starts at the second move, at 8 s, and not at the first: windows 70..79 stay
        // open, since a single move does not yet count as shaping.
        const bool bloccato = w >= 80 && w <= 100;  // until 2 s after the second move
        const bool finito = w >= 100;               // the last note ended at 10 s
        EXPECT_EQ(m[w], !guida && !bloccato && !finito) << w;
    }
    // Drums, the guide itself and a length of zero give an empty mask, not one filled with false.
    EXPECT_TRUE(MascheraRecuperoParte(e2, t2, 9, 1, 110).empty());
    EXPECT_TRUE(MascheraRecuperoParte(e2, t2, 1, 1, 110).empty());
    EXPECT_TRUE(MascheraRecuperoParte(e2, t2, 0, 1, 0).empty());
}

// Three organ parts an octave apart; the first was rendered with its channel volume at 55
// instead of the song's 100, about 10 dB too soft.
std::atomic<bool> gAnnulla{false};
bool gRiferimentiInCorso = false;
// The hook takes no arguments, so it works through globals. Yields before the reference stage are
// ignored, otherwise the job would be cancelled too early to test anything.
void AnnullaDuranteRiferimenti() {
    if (gRiferimentiInCorso) gAnnulla = true;
}

class RecuperoPartiBrano : public ::testing::Test {
protected:
    void SetUp() override {
        if (!StrumentiPresenti()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
        midi_ = cartella_.file("brano.mid");
        const std::vector<std::vector<uint8_t>> tasti = {{60, 64, 67}, {48, 52, 55}, {72, 76, 79}};
        std::vector<TArrayEventi> parti;
        for (uint8_t c = 0; c < 3; ++c) parti.push_back(EventiParte({.Canale = c, .Tasti = tasti[c], .Fine = 12.0}));
        ScriviBrano(midi_, parti);
        TArrayEventi debole = EventiParte({.Volume = 55, .Tasti = tasti[0], .Fine = 12.0});
        const std::string midiDebole = cartella_.file("parte_ch1.mid");
        // Only the file behind the first stem has the lower volume. The song itself keeps 100, and
        // that difference is what the recovery has to find.
        ScriviBrano(midiDebole, {debole});
        for (uint8_t c = 0; c < 3; ++c) {
            stem_.push_back(cartella_.file("brano_ch" + std::to_string(c + 1) + ".wav"));
            const std::string midiCanale = c == 0 ? midiDebole : cartella_.file("parte_ch" + std::to_string(c + 1) + ".mid");
            if (c > 0) ScriviBrano(midiCanale, {parti[c]});
            ASSERT_TRUE(Renderizza(midiCanale, stem_.back()));
            originali_.push_back(LeggiTesto(stem_.back()));
            // Just the weak stem is registered, with the command that rendered it; the other two
            // have no record from which a reference could be made.
            if (c == 0) RegistraRenderParte(Fluidsynth(), ComandoFluidsynth(midiCanale, stem_[0]), midiCanale, stem_[0], 0, 1.0, false);
        }
        griglia_.Colonne = 6;
        griglia_.Righe.assign(18, std::vector<std::string>(6, "0"));
        // Rows 2 to 4 belong to channels 1 to 3, so the grid agrees with the organ program and the
        // volume of 100 in the song.
        for (size_t r = 2; r < 5; ++r) {
            griglia_.Righe[r][2] = "Organo (16)";
            griglia_.Righe[r][3] = "100";
        }
        controlli_.Griglia = &griglia_;
        controlli_.CursoreBatteria = 90;
        controlli_.Annulla = &gAnnulla;
        controlli_.Stato = [](const std::string& testo) {
            // The stage is recognised by its exact status text. If that text changes, the flag
            // stays false and the cancel test fails on its own check of it.
            if (testo == "Confronto livelli originali in parallelo...") gRiferimentiInCorso = true;
        };
        // The flags are globals and keep their values from the previous test, so they are cleared
        // before the job can read them.
        gAnnulla = false;
        gRiferimentiInCorso = false;
        PathFFmpeg = platform::CercaEseguibile("ffmpeg");
        AzzeraCacheLoudness();
        ImpostaBilanciaAttiva(true);
        StatoAudioMixer.Interruttori.MixerGuidaRiferimento = -1;
        ApriLogDiagnosi(midi_);
    }
    // The hook is global too; left in place, it would go on being called by whatever yields next.
    void TearDown() override { HookCedeUI = nullptr; }
    // RecuperoPartiCanali hands back no measurements, so the tests measure the stem file
    // themselves before and after it.
    TProfiloLoudness Profilo(const std::string& stem) {
        std::vector<double> lufs;
        TProfiliLoudness profili;
        MisuraLoudnessParallela({stem}, lufs, profili);
        return profili.at(0);
    }
    bool RiferimentiRimasti() const {
        for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea())) {
            const std::string nome = voce.path().filename().string();
            if (nome.starts_with("zor_parte_rif_") || nome.starts_with("zor_parte_originale_")) return true;
        }
        return false;
    }

    CartellaTest cartella_;
    std::string midi_;
    std::vector<std::string> stem_;
    std::vector<std::string> originali_;
    TTestiGriglia griglia_;
    TControlliBilanciamento controlli_;
    TStatiModuliAzzerati stati_;
};

TEST_F(RecuperoPartiBrano, TheWeakPartIsLiftedAgainstItsReference) {
    const TProfiloLoudness prima = Profilo(stem_[0]);
    RecuperoPartiCanali(stem_, midi_, controlli_, {true, true, true});
    const std::string log = LeggiTesto(PercorsoLogDiagnosi());
    // One reference for three stems, since the other two are neither weak nor registered.
    EXPECT_NE(log.find("recupero parti: 1 riferimenti, massimo 1 processi in parallelo"), std::string::npos) << log;
    EXPECT_NE(log.find("TEMPI recupero parti - render riferimenti paralleli: "), std::string::npos) << log;
    // The stem is about 10 dB too soft, but the lift stops at the 3 dB cap, which is also why the
    // medians below differ by 3.
    EXPECT_NE(log.find(" s, stesso timbro dell originale, recupero 3.00 dB fuori dal canto"), std::string::npos) << log;
    const TProfiloLoudness dopo = Profilo(stem_[0]);
    ASSERT_EQ(dopo.size(), prima.size());
    // Windows 30 to 89 cover 3 to 9 s of the 12 s song, away from its start and its end.
    EXPECT_NEAR(MedianaRecupero({dopo.begin() + 30, dopo.begin() + 90}) -
                    MedianaRecupero({prima.begin() + 30, prima.begin() + 90}),
                3.0, 0.3);
    EXPECT_EQ(LeggiTesto(stem_[1]), originali_[1]);
    EXPECT_EQ(LeggiTesto(stem_[2]), originali_[2]);
    EXPECT_FALSE(RiferimentiRimasti());
}

TEST_F(RecuperoPartiBrano, ACancelDuringTheReferencesLeavesTheStemsAsTheyWere) {
    // The reference renders wait a second before fluidsynth starts, so that the job yields to
    // the UI while they run however fast the machine renders a short song.
    const std::string lento = ScriviProgrammaFinto(cartella_.file("lento"), "fluidsynth",
                                                   "sleep 1\nexec \"" + Fluidsynth() + "\" \"$@\"");
    const std::string midiDebole = cartella_.file("parte_ch1.mid");
    // Registers the stem again with the slow program and the same arguments, so its reference
    // takes at least a second to render.
    RegistraRenderParte(lento, ComandoFluidsynth(midiDebole, stem_[0]), midiDebole, stem_[0], 0, 1.0, false);
    HookCedeUI = AnnullaDuranteRiferimenti;
    AzzeraStatoCedeUI();
    // A cancel here makes the call return normally, unlike in the dip recovery, where it throws;
    // an exception would fail this test.
    RecuperoPartiCanali(stem_, midi_, controlli_, {true, true, true});
    // Shows that the reference stage was reached. Without it, untouched stems could just mean that
    // the job had stopped earlier.
    EXPECT_TRUE(gRiferimentiInCorso);
    for (size_t i = 0; i < stem_.size(); ++i) EXPECT_EQ(LeggiTesto(stem_[i]), originali_[i]) << stem_[i];
    EXPECT_EQ(LeggiTesto(PercorsoLogDiagnosi()).find("fuori dal canto"), std::string::npos);
    EXPECT_FALSE(RiferimentiRimasti());
}

TEST_F(RecuperoPartiBrano, NothingWithBalancingOffOrWithoutARegisteredRender) {
    ImpostaBilanciaAttiva(false);
    RecuperoPartiCanali(stem_, midi_, controlli_, {true, true, true});
    // Balancing goes back on before the records are cleared, so that each of the two conditions is
    // tested alone.
    ImpostaBilanciaAttiva(true);
    PulisciRenderParti();
    RecuperoPartiCanali(stem_, midi_, controlli_, {true, true, true});
    for (size_t i = 0; i < stem_.size(); ++i) EXPECT_EQ(LeggiTesto(stem_[i]), originali_[i]) << stem_[i];
    EXPECT_EQ(LeggiTesto(PercorsoLogDiagnosi()).find("recupero parti:"), std::string::npos);
}

}  // namespace
