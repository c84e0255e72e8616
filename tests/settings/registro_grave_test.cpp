#include <gtest/gtest.h>

#include <fstream>

#include "settings/famiglie_banchi.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

using namespace canzone_prova;

class RegistroGrave : public ::testing::Test {
protected:
    void SetUp() override { RegistroGraveCanale.fill(false); }
    void TearDown() override { RegistroGraveCanale.fill(false); }
    CartellaTest cartella_;
};

TEST_F(RegistroGrave, DalleMedianeDeiCanali) {
    TArrayEventi traccia;
    const auto note = [&](uint8_t canale, std::initializer_list<uint8_t> numeri) {
        int64_t t = 0;
        for (uint8_t n : numeri) AggiungiNota(traccia, t += 120, 60, canale, n, 90);
    };
    note(0, {30, 40, 70});  // median 40: low
    note(1, {60, 62, 64});
    note(2, {47});          // just below C3
    note(3, {48});          // C3 itself is not low
    note(4, {20, 30, 90, 100});  // lower middle note 30 for an even count
    note(9, {35, 36, 38});  // drums are never low
    const std::string midi = ScriviCanzone(cartella_.file("brano.mid"), {traccia});

    AggiornaRegistroGraveMidi(midi);
    std::array<bool, 16> atteso{};
    atteso[0] = atteso[2] = atteso[4] = true;
    EXPECT_EQ(RegistroGraveCanale, atteso);

    AggiornaRegistroGraveMidi(cartella_.file("manca.mid"));
    EXPECT_EQ(RegistroGraveCanale, (std::array<bool, 16>{}));
    AggiornaRegistroGraveMidi(midi);
    std::ofstream(midi, std::ios::binary) << "non un MIDI";
    AggiornaRegistroGraveMidi(midi);
    EXPECT_EQ(RegistroGraveCanale, (std::array<bool, 16>{}));
}

TEST_F(RegistroGrave, FamigliaDelSynthLeadGrave) {
    TArrayEventi traccia;
    AggiungiNota(traccia, 0, 60, 2, 36, 90);
    AggiornaRegistroGraveMidi(ScriviCanzone(cartella_.file("lead.mid"), {traccia}));
    EXPECT_EQ(FamigliaSfDaCanale(2, 81), 21);
    EXPECT_EQ(FamigliaSfDaCanale(1, 81), 10);
}

}  // namespace
