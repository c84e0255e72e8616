#include "soundfonts/qualita_sf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TZonaSF Z(int32_t notaMin, int32_t notaMax, int32_t velMin, int32_t velMax, int32_t campione) {
    return {notaMin, notaMax, velMin, velMax, campione};
}

TEST(QualitaSf, FamilyPrograms) {
    EXPECT_EQ(ProgrammiFamigliaSF(0), (TProgrammiSF{0, 1, 2, 3, 6, 7}));
    EXPECT_EQ(ProgrammiFamigliaSF(1), (TProgrammiSF{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(ProgrammiFamigliaSF(5), (TProgrammiSF{40, 41, 42, 43, 44, 45, 47}));
    EXPECT_EQ(ProgrammiFamigliaSF(15), (TProgrammiSF{120, 121, 122, 123, 124, 125, 126, 127}));
    EXPECT_EQ(ProgrammiFamigliaSF(16), (TProgrammiSF{0}));
    EXPECT_EQ(ProgrammiFamigliaSF(18), (TProgrammiSF{46}));
    EXPECT_EQ(ProgrammiFamigliaSF(21), ProgrammiFamigliaSF(10));
    EXPECT_EQ(ProgrammiFamigliaSF(22), (TProgrammiSF{26, 27}));
    EXPECT_TRUE(ProgrammiFamigliaSF(-1).empty());
    EXPECT_TRUE(ProgrammiFamigliaSF(23).empty());
    // Every General MIDI program but the sound effects' neighbours belongs to some family.
    std::vector<bool> coperti(128, false);
    for (int32_t f = 0; f < kFamiglieSF; ++f)
        if (f != kFamigliaBatteria)
            for (const int32_t p : ProgrammiFamigliaSF(f)) coperti[static_cast<size_t>(p)] = true;
    EXPECT_EQ(std::count(coperti.begin(), coperti.end(), true), 128);
}

TEST(QualitaSf, KeyZonesAndLayers) {
    const struct {
        const char* caso;
        TZoneSF zone;
        bool batteria;
        int32_t zoneTastiera, livelli;
    } casi[] = {
        {"empty", {}, false, 0, 0},
        {"one sample per range", {Z(0, 59, 1, 127, 0), Z(60, 127, 1, 127, 1), Z(0, 59, 1, 127, 2)}, false, 2, 1},
        {"four velocity layers at key 60",
         {Z(60, 60, 0, 31, 0), Z(60, 60, 32, 63, 1), Z(60, 60, 64, 95, 2), Z(60, 60, 96, 127, 3)}, false, 1, 4},
        {"layered zones make one set each", {Z(0, 127, 0, 127, 0), Z(0, 127, 0, 63, 1)}, false, 1, 2},
        {"out of range keys count no key zone but answer", {Z(-5, 200, 0, 127, 0), Z(48, 130, 0, 63, 1)}, false, 0, 2},
        {"kit without 36, 38, 42", {Z(35, 35, 0, 127, 0), Z(40, 40, 0, 127, 1)}, true, 2, 0},
        {"kit probes snare layers", {Z(38, 38, 0, 63, 0), Z(38, 38, 64, 127, 1), Z(60, 60, 0, 127, 2)}, true, 2, 2},
        {"melodic probes miss a kit", {Z(36, 36, 0, 63, 0), Z(36, 36, 64, 127, 1)}, false, 1, 0},
    };
    for (const auto& c : casi) {
        TQualitaSF q = QualitaVuota();
        q.Punti = 7;
        AnalizzaZoneSF(c.zone, c.batteria, q);
        EXPECT_EQ(q.ZoneTastiera, c.zoneTastiera) << c.caso;
        EXPECT_EQ(q.LivelliDinamica, c.livelli) << c.caso;
        EXPECT_EQ(q.Punti, 7) << c.caso << ": other fields stay";
    }
}

TQualitaSF Q(int32_t zone, int32_t livelli, int32_t hz, int32_t bit, bool stereo, double mb, int32_t mancanti = 0,
             int32_t totali = 0, int32_t rr = 0) {
    TQualitaSF q = QualitaVuota();
    q.Valida = true;
    q.ZoneTastiera = zone;
    q.LivelliDinamica = livelli;
    q.FrequenzaCampioni = hz;
    q.BitCampioni = bit;
    q.Stereo = stereo;
    q.DimensioneMB = mb;
    q.CampioniMancanti = mancanti;
    q.CampioniTotali = totali;
    q.RoundRobin = rr;
    CalcolaPuntiQualitaSF(q);
    return q;
}

TEST(QualitaSf, ScoresAndDescriptions) {
    const struct {
        TQualitaSF q;
        int32_t punti;
        const char* testo;
    } casi[] = {
        {Q(18, 4, 44100, 24, true, 31.26), 8,
         "qualità 8/10: 18 campioni sulla tastiera, 4 livelli di dinamica, 44.1 kHz, 24 bit, stereo, 31.3 MB"},
        {Q(29, 1, 44099, 16, false, 0.04), 2, "qualità 2/10: 29 campioni sulla tastiera, 1 livello di dinamica, 44.1 kHz, 16 bit, mono"},
        {Q(30, 5, 48000, 24, true, 20.0), 10,
         "qualità 10/10: 30 campioni sulla tastiera, 5 livelli di dinamica, 48 kHz, 24 bit, stereo, 20 MB"},
        {Q(30, 5, 48000, 24, true, 20.0, 1, 40), 7,
         "qualità 7/10: 30 campioni sulla tastiera, 5 livelli di dinamica, 48 kHz, 24 bit, stereo, 20 MB, 1 campioni "
         "mancanti su 40"},
        {Q(0, 1, 0, 0, false, 0.0, 2, 2), 0, "qualità 0/10: 0 campioni sulla tastiera, 1 livello di dinamica, mono, 2 campioni mancanti su 2"},
        {Q(1, 3, 22050, 16, false, 0.05, 0, 0, 1), 2,
         "qualità 2/10: 1 campione sulla tastiera, 3 livelli di dinamica, 22.1 kHz, 16 bit, mono, 0.1 MB"},
        {Q(12, 2, 32000, 16, false, 1.0, 0, 0, 4), 3,
         "qualità 3/10: 12 campioni sulla tastiera, 2 livelli di dinamica, 4 alternanze (round robin), 32 kHz, 16 bit, mono, 1 MB"},
        {Q(5, 0, 11025, 8, false, 0.0), 1, "qualità 1/10: 5 campioni sulla tastiera, 0 livelli di dinamica, 11 kHz, 8 bit, mono"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(c.q.Punti, c.punti) << c.testo;
        EXPECT_EQ(DescriviQualitaSF(c.q), c.testo);
    }
    EXPECT_EQ(DescriviQualitaSF(QualitaVuota()), "qualità non misurabile");
}

}  // namespace
