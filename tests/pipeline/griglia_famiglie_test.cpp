#include "pipeline/griglia_famiglie.h"

#include <gtest/gtest.h>

#include "pipeline/griglia_canali.h"
#include "services/log_diagnosi.h"
#include "services/stato_servizi.h"
#include "settings/famiglie_banchi.h"
#include "support/file_temp.h"

namespace {

constexpr int32_t kPianoElettrico = 4;  // family 17
constexpr int32_t kChitarraDistorta = 30;  // family 20

// A grid, its song's channel facts and a family table in a settings file of its own.
class FamiglieGriglia : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaStatoServizi(); }
    void TearDown() override { ReimpostaStatoServizi(); }

    std::string Banco(const std::string& nome) {
        const std::string p = dir_.file(nome);
        ScriviContenuto(p, "x");
        return p;
    }
    void Canale(int32_t c, int32_t programma) {
        info_[c].Usato = true;
        info_[c].Programma = programma;
    }
    void SalvaTabella() {
        TFamAttivoArray attivi;
        attivi.fill(1);
        SalvaFamiglieSfDoppie(ini_, sfz_, sf2_, attivi);
    }
    void Applica(int32_t motore) { ApplicaSoundFontFamiglie(midi_, g_, info_, motore, ini_); }
    std::string& Cella(int32_t c) { return g_.Righe[c + 2][1]; }
    std::string Log() const { return ContenutoFile(PercorsoLogDiagnosi()); }

    CartellaTest dir_;
    std::string ini_ = dir_.file("tobrisa.ini");
    std::string midi_ = dir_.file("brano.mid");
    TSoundFontFamiglieArray sfz_{};
    TSoundFontFamiglieArray sf2_{};
    TCanaliInfoArray info_{};
    TTestiGriglia g_ = GrigliaCanaliIniziale();
};

}  // namespace

TEST_F(FamiglieGriglia, EmptyCellsWhileTheGridIsNotSaved) {
    ASSERT_EQ(FamigliaSfDaCanale(0, kPianoElettrico), 17);
    sf2_[17] = Banco("rhodes.sf2");
    sfz_[17] = Banco("rhodes.sfz");
    sf2_[0] = Banco("piano.sf2");
    SalvaTabella();
    Canale(0, kPianoElettrico);
    Canale(1, 0);
    Cella(1) = "  ";
    // Channel 3 plays nothing: it stays empty.
    Applica(1);
    EXPECT_EQ(Cella(0), sf2_[17]);
    EXPECT_EQ(Cella(1), sf2_[0]);
    EXPECT_EQ(Cella(2), "");
    EXPECT_NE(Log().find("ApplicaSoundFontFamiglie: motore 1, griglia salvata=no"), std::string::npos);
    EXPECT_NE(Log().find("ApplicaSoundFontFamiglie ch1: cella vuota -> rhodes.sf2 (famiglia; griglia non salvata)"),
              std::string::npos);

    // The family's own SF2 follows engine 2 to the family's SFZ; without one it empties.
    Applica(2);
    EXPECT_EQ(Cella(0), sfz_[17]);
    EXPECT_EQ(Cella(1), "");
    EXPECT_NE(Log().find("ApplicaSoundFontFamiglie ch1: rhodes.sf2 -> rhodes.sfz (tipo sbagliato per il motore 2)"),
              std::string::npos);

    // Once the grid is saved an emptied cell stays empty.
    SalvaSidecarGrigliaSilenzioso(midi_, g_);
    Cella(0).clear();
    Applica(1);
    EXPECT_EQ(Cella(0), "");
    EXPECT_NE(Log().find("griglia salvata=si"), std::string::npos);
}

TEST_F(FamiglieGriglia, HandChosenBanksKitsAndFallbacks) {
    ASSERT_EQ(FamigliaSfDaCanale(2, kChitarraDistorta), 20);
    sf2_[17] = Banco("rhodes.sf2");
    sf2_[20] = Banco("chitarra.sf2");
    sfz_[16] = Banco("kit.sfz");
    SalvaTabella();
    Canale(0, kPianoElettrico);
    Canale(2, kChitarraDistorta);
    Canale(9, 0);
    Cella(0) = Banco("scelto a mano.sf2");
    Cella(9) = sfz_[16];

    Applica(2);
    EXPECT_EQ(Cella(0), dir_.file("scelto a mano.sf2"));
    EXPECT_EQ(Cella(2), sf2_[20]) << "electric guitars fall back on their SF2";
    EXPECT_EQ(Cella(9), sfz_[16]);

    Applica(1);
    EXPECT_EQ(Cella(9), "");
    EXPECT_NE(Log().find("ApplicaSoundFontFamiglie ch10: kit.sfz -> SoundFont globale (kit sfz non usabile col motore 1)"),
              std::string::npos);

    // Engine 0 touches nothing.
    Cella(9) = sfz_[16];
    Applica(0);
    EXPECT_EQ(Cella(9), sfz_[16]);
}

TEST_F(FamiglieGriglia, FillOfAllChannels) {
    sfz_[0] = Banco("piano.sfz");
    sf2_[0] = Banco("piano.sf2");
    sf2_[17] = Banco("rhodes.sf2");
    sfz_[3] = dir_.file("manca.sfz");
    SalvaTabella();
    Canale(0, 0);
    Canale(1, kPianoElettrico);
    Canale(2, 24);  // family 3 with a missing SFZ and no SF2
    Cella(3) = "vecchio.sf2";

    const struct {
        int32_t modo;
        bool motoreSfz;
        int32_t assegnati;
        std::string piano, rhodes;
    } casi[] = {
        {1, true, 1, sfz_[0], ""},
        {1, false, 2, sfz_[0], sf2_[17]},
        {2, false, 2, sf2_[0], sf2_[17]},
    };
    for (const auto& caso : casi) {
        EXPECT_EQ(RiempiGrigliaFamiglie(g_, info_, caso.modo, caso.motoreSfz, ini_), caso.assegnati) << caso.modo;
        EXPECT_EQ(Cella(0), caso.piano);
        EXPECT_EQ(Cella(1), caso.rhodes);
        EXPECT_EQ(Cella(2), "");
        EXPECT_EQ(Cella(3), "") << "every earlier assignment is cleared";
    }
}
