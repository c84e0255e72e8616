// The SFZ level reference: the medians, the written levels of the channels, and the whole
// step on float stems measured and changed by the real ffmpeg.
#include "balance/riferimento_sfz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analysis/cori_minimi.h"
#include "services/percorsi_programmi.h"
#include "balance/cache_loudness.h"
#include "balance/misura_loudness_stem.h"
#include "balance/regole_volume.h"
#include "balance/stem_prova.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "balance/stato_bilanciamento.h"

namespace {

using namespace stem_prova;

TEST(MedianeSfz, UpperMedianOfTheValidWindows) {
    const double nan = std::nan("");
    struct Caso {
        TProfiloLoudness profilo;
        double mediana;
        int32_t conteggio;
    };
    const std::vector<Caso> casi = {
        {{}, nan, 0},
        {{-70.0, -65.0, nan, -120.0}, nan, 0},
        {{-10.0, -30.0, -20.0}, -20.0, 3},
        {{-10.0, -40.0, -65.0, -30.0, -20.0, nan}, -20.0, 4},  // even count: the upper middle
    };
    for (const Caso& c : casi) {
        int32_t n = -1;
        const double m = MedianaProfiloValido(c.profilo, n);
        EXPECT_EQ(n, c.conteggio);
        if (std::isnan(c.mediana)) {
            EXPECT_TRUE(std::isnan(m));
        } else {
            EXPECT_DOUBLE_EQ(m, c.mediana);
        }
    }
    std::vector<double> valori = {3.0, 1.0, 2.0, 0.0};
    EXPECT_DOUBLE_EQ(MedianaValori(valori), 2.0);
    EXPECT_EQ(valori, (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
}

TEST(LivelloNominaleCanali, MedianOfTheWrittenLevelsWithEnoughNotes) {
    CartellaTest cartella;
    const std::string midi = cartella.file("brano.mid");
    TArrayEventi e;
    e.push_back(Evento(0, 0xB0, 0, 7, 127));
    AggiungiNote(e, 0, 8, 60, 127);  // all at full level
    AggiungiNote(e, 1, 7, 60, 127);  // one note short of credible
    e.push_back(Evento(0, 0xC0, 2, 52));
    AggiungiNote(e, 2, 8, 60, 1);  // a choir written at velocity 1
    e.push_back(Evento(0, 0xB0, 3, 7, 5));
    AggiungiNote(e, 3, 8, 60, 20);  // written below -65 dB
    e.push_back(Evento(0, 0xB0, 4, 11, 64));
    AggiungiNote(e, 4, 4, 60, 127);
    AggiungiNote(e, 4, 5, 60, 64, 4 * 480);  // nine notes: the upper median is at velocity 64
    AggiungiNote(e, 9, 8, 36, 1);            // drums at velocity 1 are no choir
    ScriviMidi(midi, e);

    std::array<double, 16> livelli{};
    std::array<bool, 16> credibili{};
    LivelloNominaleCanali(midi, livelli, credibili);
    const auto db40 = [](double v) { return 40.0 * std::log10(v / 127.0); };
    EXPECT_TRUE(credibili[0]);
    EXPECT_NEAR(livelli[0], 0.0, 1e-9);
    EXPECT_FALSE(credibili[1]);
    EXPECT_EQ(livelli[1], 0.0);
    EXPECT_TRUE(credibili[2]);
    EXPECT_NEAR(livelli[2], db40(VelocitaCoroRecuperato()) + db40(100), 1e-9);
    EXPECT_FALSE(credibili[3]);
    EXPECT_NEAR(livelli[3], db40(20) + db40(5), 1e-9);
    EXPECT_TRUE(credibili[4]);
    EXPECT_NEAR(livelli[4], db40(64) + db40(100) + db40(64), 1e-9);
    EXPECT_FALSE(credibili[9]);

    LivelloNominaleCanali(cartella.file("manca.mid"), livelli, credibili);
    for (int32_t k = 0; k < 16; ++k) EXPECT_FALSE(credibili[k]) << k;
}

// Stems of 6 s at known levels, the song's MIDI and its per-song options.
class RiferimentoSfz : public ::testing::Test {
protected:
    void SetUp() override {
        if (platform::CercaEseguibile("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg missing";
        salvato_ = PathFFmpeg;
        PathFFmpeg = platform::CercaEseguibile("ffmpeg");
        ReimpostaStatoBilanciamento();
        midi_ = cartella_.file("brano.mid");
        TArrayEventi e;
        for (uint8_t c : {0, 9}) e.push_back(Evento(0, 0xB0, c, 7, 127));
        AggiungiNote(e, 0, 8, 60, 127);
        AggiungiNote(e, 9, 8, 36, 127);
        AggiungiNote(e, 2, 4, 60, 127);  // too few notes: the strings keep their bank gain
        ScriviMidi(midi_, e);
        for (const char* nome : {"brano_ch10.wav", "brano_ch1.wav", "brano_ch3.wav"}) {
            stem_.push_back(cartella_.file(nome));
            ScriviStem(stem_.back(), 440.0, 0.1, 6.0);
        }
        griglia_ = Griglia({{0, {0, "piano.sfz"}}, {2, {48, "archi.sfz"}}, {9, {0, "kit.sfz"}}});
        controlli_.Motore = 2;
        controlli_.Griglia = &griglia_;
        controlli_.CursoreBatteria = 90;
        controlli_.Midi = midi_;
        Opzione(true);
        // The bank calibration would raise the strings by 10 dB.
        CalibrazioneSfzCanali = [](const std::vector<std::string>& stem, const TTestiGriglia*) {
            std::vector<double> g(stem.size(), 0.0);
            for (size_t i = 0; i < stem.size(); ++i) g[i] = stem[i].ends_with("_ch3.wav") ? 10.0 : 0.0;
            return g;
        };
        ApriLogDiagnosi(midi_);
    }
    void TearDown() override {
        ApriLogDiagnosi("");
        ReimpostaStatoBilanciamento();
        PathFFmpeg = salvato_;
    }
    // The song's "CalibraLivelliSfz" option, as the settings loader publishes it.
    void Opzione(bool accesa) { StatoRegoleVolume.CalibraLivelliSfzAttivo = accesa; }
    double Mediana(const std::string& stem) {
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

TEST_F(RiferimentoSfz, CredibleChannelsGoToTheirAbsoluteTargetAndBoostsStopAtTheDrums) {
    const double batteria = Mediana(stem_[0]);
    EXPECT_DOUBLE_EQ(Mediana(stem_[1]), batteria);
    const std::string archi = LeggiTesto(stem_[2]);
    RiferimentoLivelliSfz(stem_, midi_, controlli_);

    EXPECT_TRUE(CalibrazioneSfzApplicata);
    EXPECT_FALSE(RiferimentoBatteriaFisso.empty());
    // Drums and piano written at the same level: the piano's target is 3.8 dB under the drums.
    AzzeraCacheLoudness();
    EXPECT_NEAR(Mediana(stem_[1]), batteria - 3.8, 0.15);
    EXPECT_NEAR(Mediana(stem_[0]), batteria, 0.05);
    EXPECT_EQ(LeggiTesto(stem_[2]), archi);  // capped to 0 dB: not processed

    const std::string log = LeggiTesto(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("basso n.d., fisso -24.7): si usa il piu' basso disponibile\n"), std::string::npos) << log;
    EXPECT_NE(log.find("calibrazione SFZ ch1: bersaglio assoluto"), std::string::npos);
    EXPECT_NE(log.find("calibrazione SFZ ch3 prog 48: tetto alla mediana batteria, guadagno 10.0 -> 0.0 dB"),
              std::string::npos);
    EXPECT_NE(log.find("presenza batteria nel complesso: "), std::string::npos);
    EXPECT_NE(log.find("calibrazione SFZ applicata prima di R: brano_ch1.wav -3.8 dB"), std::string::npos);
}

TEST_F(RiferimentoSfz, OtherEnginesAndTheOptionOffLeaveEveryStem) {
    std::vector<std::string> prima;
    for (const std::string& s : stem_) prima.push_back(LeggiTesto(s));
    controlli_.Motore = 1;
    RiferimentoLivelliSfz(stem_, midi_, controlli_);
    controlli_.Motore = 2;
    Opzione(false);
    RiferimentoLivelliSfz(stem_, midi_, controlli_);

    EXPECT_FALSE(CalibrazioneSfzApplicata);
    EXPECT_TRUE(RiferimentoBatteriaFisso.empty());
    for (size_t i = 0; i < stem_.size(); ++i) EXPECT_EQ(LeggiTesto(stem_[i]), prima[i]) << stem_[i];
    const std::string log = LeggiTesto(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("calibrazione livelli SFZ: opzione spenta"), std::string::npos) << log;
    EXPECT_EQ(log.find("riferimento di livello"), std::string::npos);
}

// Drums too short for a reference, and no channel with a target of its own, do not keep the
// bass from its presence note.
TEST_F(RiferimentoSfz, TheBassPresenceCountsItsOwnWindows) {
    TArrayEventi e;
    AggiungiNote(e, 9, 8, 36, 127);
    ScriviMidi(midi_, e);
    ScriviStem(stem_[0], 440.0, 0.1, 1.5);
    griglia_ = Griglia({{0, {0, "piano.sfz"}}, {2, {33, "basso.sfz"}}, {9, {0, "kit.sfz"}}});
    RiferimentoLivelliSfz(stem_, midi_, controlli_);
    EXPECT_TRUE(RiferimentoBatteriaFisso.empty());
    const std::string log = LeggiTesto(PercorsoLogDiagnosi());
    EXPECT_EQ(log.find("presenza batteria"), std::string::npos) << log;
    EXPECT_NE(log.find("presenza basso nel complesso: "), std::string::npos) << log;
}

}  // namespace
