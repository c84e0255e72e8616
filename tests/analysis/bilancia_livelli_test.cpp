// Level balance factors on songs built in segments of eight beats (3840 ticks at 480).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/bilancia_analisi.h"
#include "analysis/bilancia_livelli.h"
#include "analysis/brani_prova.h"
#include "midi/stato_midi.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kSegmento = 3840;

// The level of one value in dB, as the analysis computes it.
double L(int x) { return 40.0 * std::log10(static_cast<double>(static_cast<float>(x) / 127.0f)); }

// Inverse of the 40 log10 scale above: a velocity multiplied by this factor moves by db on it.
// Fattore(-4.5) is about 0.772.
double Fattore(double db) { return std::pow(10.0, db / 40.0); }

// A channel playing `note` notes in each listed segment, cycling through the velocities.
struct TParte {
    uint8_t Canale;
    int Programma;
    // The cycle runs on over the whole part and does not restart with a segment.
    std::vector<uint8_t> Velocita;
    std::vector<int> Segmenti;
    // Eight notes in eight beats make the density term of the level 0 dB; nine make it about 0.5
    // dB.
    int Note = 8;
    int Volume = -1;  // controller 7 at tick 0 when set
};

std::vector<int> Segmenti(int n) {
    std::vector<int> s;
    for (int i = 0; i < n; ++i) s.push_back(i);
    return s;
}

TArrayEventi Traccia(const TParte& p) {
    TArrayEventi t;
    if (p.Programma >= 0) t.push_back(EventoProgramma(0, p.Canale, static_cast<uint8_t>(p.Programma)));
    if (p.Volume >= 0) t.push_back(EventoControllo(0, p.Canale, 7, static_cast<uint8_t>(p.Volume)));
    size_t k = 0;
    for (int s : p.Segmenti) {
        for (int i = 0; i < p.Note; ++i) {
            // The division drops the remainder: nine notes stand 426 ticks apart, and the last
            // runs from 3408 to 3608, inside its segment.
            const int64_t tick = s * kSegmento + i * (kSegmento / p.Note);
            AggiungiNota(t, tick, 200, p.Canale, static_cast<uint8_t>(60 + i % 12), p.Velocita[k++ % p.Velocita.size()]);
        }
    }
    return t;
}

// The results, the switch and the guide channels are global state, so they are reset before and
// after a test; a guide left set would change the next one. A test writes a song with Scrivi, has
// BilanciaPreparaBrano analyse it and then asks for the factors.
class BilanciaLivelli : public ::testing::Test {
protected:
    void SetUp() override {
        AzzeraBilanciaLivelli();
        ReimpostaStatoMidiCorrector();
        ImpostaBilanciaAttiva(true);
    }
    void TearDown() override {
        AzzeraBilanciaLivelli();
        ReimpostaStatoMidiCorrector();
    }

    std::string Scrivi(const std::vector<TParte>& parti, uint16_t divisione = 480) {
        std::vector<TArrayEventi> tracce;
        for (const TParte& p : parti) tracce.push_back(Traccia(p));
        // Results are kept by file name and time, so a reused name could bring back those of the
        // song before.
        const std::string percorso = cartella_.file("brano" + std::to_string(n_++) + ".mid");
        ScriviBrano(percorso, tracce, divisione);
        return percorso;
    }

    CartellaTest cartella_;
    int n_ = 0;
};

// Two quiet accompaniment channels and a loud one.
const std::vector<uint8_t> kPiano = {60, 64};
const std::vector<uint8_t> kForte = {120, 127};
// Mean level of the two velocities plus that of volume 100, which counts when no controller 7 is
// written. This is about -16.6 dB for the quiet channels and -4.6 dB for the loud one, 12 dB
// apart.
const double kQuieto = (L(60) + L(64)) / 2 + L(100);
const double kLoud = (L(120) + L(127)) / 2 + L(100);

// Channel 2 lies 12 dB above the median of the other two. A piano may exceed it by 6 dB, and the
// remaining 6 are held at 4.5; a bass may exceed it by 16 and stays. A pad has to lie 6 dB below
// it, so its cut is 12 + 6, just under the limit of 18.
TEST_F(BilanciaLivelli, ChannelStandingOutInASegmentIsCut) {
    struct Caso {
        const char* nome;
        int programma;
        double fattore;
    };
    const Caso casi[] = {
        {"pianoforte: margine 6 dB, al piu' 4.5", 0, Fattore(-4.5)},
        {"basso: margine 16 dB", 33, 1.0},
        {"pad: contro la mediana senza pad e bassi, al piu' 18", 89, Fattore(-(kLoud - (kQuieto - 6)))},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        BilanciaPreparaBrano(Scrivi({{0, 0, kPiano, Segmenti(4)}, {1, 24, kPiano, Segmenti(4)},
                                     {2, c.programma, kForte, Segmenti(4)}}));
        // The cut is equal in all four segments, so smoothing leaves it whole from the first tick
        // to the last.
        for (int64_t tick : {int64_t{0}, kSegmento * 2 + 5, kSegmento * 4 - 1}) {
            EXPECT_NEAR(BilanciaFattore(2, tick), c.fattore, 1e-6) << tick;
            EXPECT_EQ(BilanciaFattore(0, tick), 1.0);
            EXPECT_EQ(BilanciaFattore(1, tick), 1.0);
        }
        EXPECT_EQ(BilanciaFattore(2, kSegmento * 10), 1.0);  // beyond the analysed segments
        EXPECT_EQ(BilanciaFattore(9, 0), 1.0);
        EXPECT_EQ(BilanciaFattore(16, 0), 1.0);
        EXPECT_EQ(BilanciaFattore(-1, 0), 1.0);
    }
}

TEST_F(BilanciaLivelli, CutsAreSmoothedOverNeighbouringSegments) {
    // The loud channel plays enough notes only in segment 1 of 0-2: cuts 0, -4.5, 0.
    BilanciaPreparaBrano(Scrivi({{0, 0, kPiano, Segmenti(3)}, {1, 24, kPiano, Segmenti(3)}, {2, 0, kForte, {1}}}));
    // The weights are 1/4, 1/2, 1/4: the middle keeps -2.25 and passes -1.125 to each side. At the
    // ends the segment itself stands in for the missing neighbour; weights rescaled to the two
    // present would give -1.5.
    EXPECT_NEAR(BilanciaFattore(2, 0), Fattore(-1.125), 1e-6);
    EXPECT_NEAR(BilanciaFattore(2, kSegmento), Fattore(-2.25), 1e-6);
    EXPECT_NEAR(BilanciaFattore(2, 2 * kSegmento), Fattore(-1.125), 1e-6);
}

TEST_F(BilanciaLivelli, ReferencesLeaveOutGuidesMechanicalAndSilentChannels) {
    struct Caso {
        const char* nome;
        int programmaTerzo;
        std::vector<uint8_t> velocitaTerzo;
        int32_t guida;
        int32_t guidaMutata2;
        double fattore;
    };
    // Nine notes a segment: a density term of 10 log10(9 / 8) dB.
    const double meccanico = (L(100) + L(101) + L(102)) / 3 + L(100) + 10 * std::log10(9 * 0.125);
    // The judged channel is left out of its own reference, so the median of the other two is their
    // mean, about -12.1 dB, and the loud one exceeds the margin of 6 by 1.5 dB. Counting itself,
    // the median would be -7.6 and there would be no cut.
    const double mediana = (kQuieto + meccanico) / 2;
    // A cut needs three active channels. The factor is 1.0 where the third drops out, being
    // mechanical or too soft, or where channel 2 is itself a guide.
    const Caso casi[] = {
        {"tre canali attivi", 0, kPiano, -1, -1, Fattore(-4.5)},
        // Velocities 100-102 on a piano: written mechanically, so only two channels are active.
        {"canale meccanico escluso", 0, {100, 101, 102}, -1, -1, 1.0},
        {"meccanico ma archi", 48, {100, 101, 102}, -1, -1, Fattore(-(kLoud - (mediana + 6)))},
        {"velocita' media 10", 0, {10}, -1, -1, 1.0},
        {"il canale forte e' la guida", 0, kPiano, 2, -1, 1.0},
        {"il canale forte e' la seconda guida muta", 0, kPiano, -1, 2, 1.0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Both guides are set for each case, and before the analysis that uses them, so none
        // carries over from the case before.
        ImpostaBilanciaGuida(c.guida);
        StatoMidiCorrector.GuidaMutata2 = c.guidaMutata2;
        BilanciaPreparaBrano(Scrivi({{0, 0, kPiano, Segmenti(3)}, {1, c.programmaTerzo, c.velocitaTerzo, Segmenti(3), 9},
                                     {2, 0, kForte, Segmenti(3)}}));
        EXPECT_NEAR(BilanciaFattore(2, kSegmento), c.fattore, 1e-6);
        EXPECT_EQ(BilanciaFattore(1, kSegmento), 1.0);
    }
}

TEST_F(BilanciaLivelli, DrumFactorFromLoudHitsAgainstTheAccompaniment) {
    struct Caso {
        const char* nome;
        int altri;          // quiet channels playing with the drums
        uint8_t velocita;   // of the 24 drum hits
        double fattore;
    };
    const double eccesso = L(100) - kQuieto;  // 12.5 dB above the accompaniment
    // With six channels the excess of 12.5 dB loses a tolerance of 6 and leaves 6.5; with two or
    // three channels it still passes the limit of 8.
    const Caso casi[] = {
        {"tre canali, eccesso limitato a 8", 3, 127, Fattore(-8.0)},
        {"due canali bastano", 2, 127, Fattore(-8.0)},
        {"sei canali: 6 dB di tolleranza", 6, 127, Fattore(-(eccesso - 6.0))},
        {"un solo canale", 1, 127, 1.0},
        {"colpi sotto velocita' 80", 3, 79, 1.0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        std::vector<TParte> parti = {{9, -1, {c.velocita}, Segmenti(3), 8}};
        for (int k = 0; k < c.altri; ++k) parti.push_back({static_cast<uint8_t>(k), 0, kPiano, Segmenti(3)});
        BilanciaPreparaBrano(Scrivi(parti));
        EXPECT_NEAR(BilanciaDrumFattore(), c.fattore, 1e-6);
    }
    // 19 loud hits among many soft ones are not enough.
    BilanciaPreparaBrano(Scrivi({{9, -1, {127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
                                           127, 127, 127, 127, 79, 79, 79, 79, 79},
                                  Segmenti(3)},
                                 {0, 0, kPiano, Segmenti(3)},
                                 {1, 0, kPiano, Segmenti(3)}}));
    // The 24 velocities fall once each on the 24 hits, 19 at 127 and 5 at 79. With all 24 at 127,
    // two channels were enough for a cut of 8 dB above.
    EXPECT_EQ(BilanciaDrumFattore(), 1.0);
}

TEST_F(BilanciaLivelli, PadJudgedAsIfPlayedAtVelocity100) {
    struct Caso {
        const char* nome;
        int programma;
        int volume;
        double fattore;
    };
    // The pad's level at velocity 100 against the median of the active channels, less 4.5 dB.
    auto atteso = [](int volume) { return Fattore(-std::clamp(L(volume) + L(100) - (kQuieto - 4.5), 0.0, 12.0)); };
    const Caso casi[] = {
        {"pad a volume 100: limitato a 12 dB", 89, 100, atteso(100)},
        {"pad a volume 50", 89, 50, atteso(50)},
        {"sezione d'archi", 48, 50, atteso(50)},
        {"violino: non e' un pad", 40, 50, 1.0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Velocity 8 is too soft for channel 5 to count as active, so the reference comes from the
        // three quiet channels. At volume 100 the pad is 12.8 dB over and is held at 12; at volume
        // 50 about 0.8 dB remains.
        BilanciaPreparaBrano(Scrivi({{0, 0, kPiano, Segmenti(2)}, {1, 0, kPiano, Segmenti(2)}, {2, 0, kPiano, Segmenti(2)},
                                     {5, c.programma, {8}, Segmenti(2), 8, c.volume}}));
        EXPECT_NEAR(BilanciaTappetoFattore(5), c.fattore, 1e-5);
        EXPECT_EQ(BilanciaFattore(5, 0), 1.0);
    }
    EXPECT_EQ(BilanciaTappetoFattore(16), 1.0);
    EXPECT_EQ(BilanciaTappetoFattore(-1), 1.0);
}

// Channel 5 is as soft as in the test above, so two active channels remain, one fewer than either
// judgement needs.
TEST_F(BilanciaLivelli, TwoActiveChannelsGiveNoCutsAndNoPadJudgement) {
    BilanciaPreparaBrano(Scrivi({{0, 0, kPiano, Segmenti(2)}, {2, 0, kForte, Segmenti(2)}, {5, 89, {8}, Segmenti(2), 8, 100}}));
    EXPECT_EQ(BilanciaFattore(2, 0), 1.0);
    EXPECT_EQ(BilanciaTappetoFattore(5), 1.0);
}

TEST_F(BilanciaLivelli, SwitchedOffEveryQueryIsNeutral) {
    BilanciaPreparaBrano(Scrivi({{9, -1, {127}, Segmenti(3)}, {0, 0, kPiano, Segmenti(3)}, {1, 0, kPiano, Segmenti(3)},
                                 {2, 0, kForte, Segmenti(3)}, {5, 89, {8}, Segmenti(3), 8, 100}}));
    // The cuts have to be in force first, or the 1.0 after switching off would show nothing. The
    // song is not prepared again in between, so the switch alone has to neutralise them.
    ASSERT_LT(BilanciaFattore(2, 0), 1.0);
    ASSERT_LT(BilanciaDrumFattore(), 1.0);
    ASSERT_LT(BilanciaTappetoFattore(5), 1.0);
    ImpostaBilanciaAttiva(false);
    EXPECT_EQ(BilanciaFattore(2, 0), 1.0);
    EXPECT_EQ(BilanciaDrumFattore(), 1.0);
    EXPECT_EQ(BilanciaTappetoFattore(5), 1.0);
    EXPECT_EQ(CompensaStrumentoSoundFontDb(0), 0.0);
    EXPECT_EQ(IntroArchiFattore(123), 1.0);
    // Set while switched off: the ticks are stored and can be read back, yet the factor stays 1.0.
    ImpostaIntroArchiTick(4000, 1920);
    EXPECT_EQ(IntroArchiFattore(0), 1.0);
    EXPECT_EQ(IntroArchiFineTick(), 4000);
    EXPECT_EQ(IntroArchiRampaTick(), 1920);
}

// A segment is eight divisions long, so a zero taken as it stands would give segments of no
// length.
TEST_F(BilanciaLivelli, DivisionZeroCountsAs480) {
    // The loud channel only in the second segment: the first ends at tick 3839.
    BilanciaPreparaBrano(Scrivi({{0, 0, kPiano, Segmenti(3)}, {1, 24, kPiano, Segmenti(3)}, {2, 0, kForte, {1}}}, 0));
    EXPECT_NEAR(BilanciaFattore(2, kSegmento - 1), Fattore(-1.125), 1e-6);
    EXPECT_NEAR(BilanciaFattore(2, kSegmento), Fattore(-2.25), 1e-6);
}

TEST_F(BilanciaLivelli, HeaderLongerThanSixBytesStillFindsTheTracks) {
    const std::string percorso =
        Scrivi({{0, 0, kPiano, Segmenti(2)}, {1, 24, kPiano, Segmenti(2)}, {2, 0, kForte, Segmenti(2)}});
    std::vector<uint8_t> file;
    {
        std::ifstream in(percorso, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    file.insert(file.begin() + 14, {0, 0, 0, 0});
    // The length byte rises from 6 to 10 to cover the four bytes put in after the 14-byte header;
    // the first track now starts at 18.
    file[7] = 10;
    const std::string lungo = cartella_.file("intestazione_lunga.mid");
    ScriviFile(lungo, file);
    BilanciaPreparaBrano(lungo);
    EXPECT_NEAR(BilanciaFattore(2, 0), Fattore(-4.5), 1e-6);
}

TEST_F(BilanciaLivelli, SameFileTimeAndGuidesAreNotAnalysedAgain) {
    const std::string percorso =
        Scrivi({{0, 0, kPiano, Segmenti(2)}, {1, 24, kPiano, Segmenti(2)}, {2, 0, kForte, Segmenti(2)}});
    BilanciaPreparaBrano(percorso);
    ASSERT_NEAR(BilanciaFattore(2, 0), Fattore(-4.5), 1e-6);
    // Other content under the same name and time: the cached result stands.
    const fs::file_time_type tempo = fs::last_write_time(percorso);
    // Has no loud channel, so a fresh analysis would give 1.0; the old cut shows that none took
    // place.
    const std::string altro = Scrivi({{0, 0, kPiano, Segmenti(2)}, {1, 24, kPiano, Segmenti(2)}});
    fs::rename(altro, percorso);
    // The rename brings the new file's own time with it; putting the old one back makes name and
    // time equal again.
    fs::last_write_time(percorso, tempo);
    BilanciaPreparaBrano(percorso);
    EXPECT_NEAR(BilanciaFattore(2, 0), Fattore(-4.5), 1e-6);
    // Another guide channel makes a new key.
    ImpostaBilanciaGuida(0);
    BilanciaPreparaBrano(percorso);
    EXPECT_EQ(BilanciaFattore(2, 0), 1.0);
}

TEST_F(BilanciaLivelli, UnreadableOrOverlongSongsStayNeutral) {
    // Leaves a cut in force, so the 1.0 after the long song shows that old results are dropped.
    BilanciaPreparaBrano(Scrivi({{0, 0, kPiano, Segmenti(2)}, {1, 24, kPiano, Segmenti(2)}, {2, 0, kForte, Segmenti(2)}}));
    ASSERT_LT(BilanciaFattore(2, 0), 1.0);
    // More than 20000 segments: one late note past 20000 x 3840 ticks.
    std::vector<TParte> lungo = {{0, 0, kPiano, Segmenti(2)}, {1, 24, kPiano, Segmenti(2)}, {2, 0, kForte, Segmenti(2)},
                                 {3, 0, {90}, {20000}, 1}};
    BilanciaPreparaBrano(Scrivi(lungo));
    EXPECT_EQ(BilanciaFattore(2, 0), 1.0);
    const std::string testo = cartella_.file("testo.mid");
    ScriviFile(testo, Bytes{'n', 'o', 't', ' ', 'm', 'i', 'd', 'i', 0, 0, 0, 0, 0, 0, 0});
    BilanciaPreparaBrano(testo);
    EXPECT_EQ(BilanciaFattore(2, 0), 1.0);
    BilanciaPreparaBrano(cartella_.file("manca.mid"));
    BilanciaPreparaBrano("");
    EXPECT_EQ(BilanciaDrumFattore(), 1.0);
}

// The walk reads a delta of at most 4 bytes and goes on after a fourth byte that still has
// its top bit set: here a delta of 2^21 ticks, then the note-on.
TEST(BilanciaAnalisi, AFourthDeltaByteWithItsTopBitSetStillEndsTheDelta) {
    // The delta bytes carry seven bits each, 1 and then three zeros, which gives 2^21. A reader
    // that took a fifth byte would swallow the note-on status 0x90.
    const Bytes corpo = {0x81, 0x80, 0x80, 0x80, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    TBilanciaRisultato esito;
    ASSERT_TRUE(AnalizzaBilanciaLivelli(FileMidi(0, 1, 96, {ChunkTraccia(corpo)}), {}, esito));
    EXPECT_EQ(esito.LunghezzaSegmento, 768);
    // 2097152 / 768 is 2730 and a remainder, so the note lies in segment 2730 counted from 0 and
    // the vector needs 2731 entries.
    EXPECT_EQ(esito.FattoriSegmento[0].size(), size_t{(1 << 21) / 768 + 1});
}

}  // namespace
