// What the effective settings of a song publish for the role balancing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/bilancia_livelli.h"
#include "analysis/cori_minimi.h"
#include "analysis/stato_midi_processor.h"
#include "settings/impostazioni_effettive.h"
#include "balance/regole_volume.h"
#include "midi/stato_midi.h"
#include "support/file_temp.h"
#include "support/stati_moduli.h"
#include "analysis/stato_analisi.h"

namespace {

void Scrivi(const std::string& percorso, const std::string& testo) {
    std::filesystem::create_directories(std::filesystem::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

class ImpostazioniRegoleVolume : public ::testing::Test {
protected:
    void TearDown() override {
        ReimpostaStatiModuli();
    }

    CartellaTest cartella_;
    std::string ini_ = cartella_.file("tobrisa_lin.ini");
    std::string midi_ = cartella_.file("Brano.mid");
    std::string sidecar_ = cartella_.file("Brano_Files/Brano_sf2.txt");
};

TEST_F(ImpostazioniRegoleVolume, GlobalThenSongValuesReachTheRules) {
    Scrivi(ini_, "[Opzioni]\nLivellaStrumenti=1\nRegoleVolume= bgirq \n");
    CaricaImpostazioniEffettive(ini_, midi_, true);
    EXPECT_TRUE(StatoRegoleVolume.LivellaStrumentiAttivo);
    EXPECT_EQ(StatoRegoleVolume.RegoleVolumeAttive, "BGIRQ");

    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nLivellaStrumenti=0\nRegoleVolume=-\n");
    CaricaImpostazioniEffettive(ini_, midi_, true);
    EXPECT_FALSE(StatoRegoleVolume.LivellaStrumentiAttivo);
    EXPECT_EQ(StatoRegoleVolume.RegoleVolumeAttive, "");
    EXPECT_FALSE(RegolaVolumeAttiva('R'));

    // Without apply nothing moves.
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nLivellaStrumenti=1\nRegoleVolume=W\n");
    CaricaImpostazioniEffettive(ini_, midi_, false);
    EXPECT_FALSE(StatoRegoleVolume.LivellaStrumentiAttivo);
    EXPECT_EQ(StatoRegoleVolume.RegoleVolumeAttive, "");
}

TEST_F(ImpostazioniRegoleVolume, MissingGlobalFilePublishesTheDefaults) {
    ImpostaRegoleVolume("Q");
    StatoRegoleVolume.LivellaStrumentiAttivo = true;
    CaricaImpostazioniEffettive(ini_, "", true);
    EXPECT_FALSE(StatoRegoleVolume.LivellaStrumentiAttivo);
    EXPECT_EQ(StatoRegoleVolume.RegoleVolumeAttive, "*");
}

}  // namespace
