// What the effective settings of a song publish for the modified channel copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/bilancia_livelli.h"
#include "analysis/brani_prova.h"
#include "analysis/cori_minimi.h"
#include "analysis/stato_midi_processor.h"
#include "settings/impostazioni_effettive.h"
#include "midi/stato_midi.h"
#include "support/file_temp.h"
#include "analysis/stato_analisi.h"

namespace {

void Scrivi(const std::string& percorso, const std::string& testo) {
    std::filesystem::create_directories(std::filesystem::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

class ImpostazioniCori : public ::testing::Test {
protected:
    void SetUp() override {
        TArrayEventi coro = {EventoProgramma(0, 4, 52)};
        for (int i = 0; i < 4; ++i) AggiungiNota(coro, i * 100, 50, 4, 60, 1);
        TArrayEventi guida;
        for (int i = 0; i < 10; ++i) AggiungiNota(guida, i * 100, 50, 0, 50, 100);
        ScriviBrano(midi_, {coro, guida});
    }
    void TearDown() override {
        ReimpostaStatoAnalisi();
        ReimpostaStatoMidiCorrector();
    }

    CartellaTest cartella_;
    std::string ini_ = cartella_.file("tobrisa_lin.ini");
    std::string midi_ = cartella_.file("Coro.mid");
    std::string sidecar_ = cartella_.file("Coro_Files/Coro_sf2.txt");
};

TEST_F(ImpostazioniCori, ChoirSwitchAndChorusAnalysisFollowTheSong) {
    // Guide on channel 2 (index 1): channel 0 gives the chorus its context level, 0.55 x 100.
    Scrivi(ini_, "[Impostazioni]\nChMute=2\n\n[Opzioni]\nTrasformaCoriInArchi=0\n");
    CaricaImpostazioniEffettive(ini_, midi_, true);
    EXPECT_FALSE(StatoMidiProcessor.CoriInArchi);
    EXPECT_TRUE(CoriMinimi().Recupero[4]);
    EXPECT_EQ(VelocitaCoroRecuperato(), 55);

    // The muted guide is channel 0 now, so no context is left; the song turns choirs to strings.
    Scrivi(ini_, "[Impostazioni]\nChMute=1\n\n[Opzioni]\nTrasformaCoriInArchi=0\n");
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nTrasformaCoriInArchi=1\n");
    CaricaImpostazioniEffettive(ini_, midi_, true);
    EXPECT_TRUE(StatoMidiProcessor.CoriInArchi);
    EXPECT_EQ(VelocitaCoroRecuperato(), 48);

    // Without apply nothing is published.
    StatoMidiProcessor.CoriInArchi = false;
    CaricaImpostazioniEffettive(ini_, midi_, false);
    EXPECT_FALSE(StatoMidiProcessor.CoriInArchi);
}

}  // namespace
