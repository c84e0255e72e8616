// The settings loader sets the strings intro of the level balance for the song of each job.
#include <gtest/gtest.h>

#include <fstream>

#include "analysis/bilancia_livelli.h"
#include "analysis/brani_prova.h"
#include "settings/impostazioni_effettive.h"
#include "midi/stato_midi.h"
#include "support/file_temp.h"

namespace {

// A guide on channel 4 (index 3) that enters after eight beats and one tick.
void BranoConIntro(const std::string& percorso) {
    TArrayEventi t;
    for (int i = 0; i < 40; ++i) AggiungiNota(t, 8 * 480 + 1 + i * 240, 240, 3, 72, 90);
    AggiungiNota(t, 0, 240, 1, 48, 90);
    ScriviBrano(percorso, {t});
}

}  // namespace

TEST(IntroArchiCaricamento, OgniLavoroImpostaLIntroDelBrano) {
    CartellaTest cartella;
    const std::string ini = cartella.file("tobrisa_lin.ini"), midi = cartella.file("Intro.mid");
    BranoConIntro(midi);
    for (const char* scelta : {"ChMute=4\n", "ChMute=0\n"}) {  // chosen, or found by the guide finder
        std::ofstream(ini, std::ios::binary) << "[Impostazioni]\n" << scelta;
        ImpostaIntroArchiTick(7, 9);
        CaricaImpostazioniEffettive(ini, midi, false);
        EXPECT_EQ(IntroArchiFineTick(), 7) << "without apply nothing is published";
        CaricaImpostazioniEffettive(ini, midi, true);
        EXPECT_EQ(IntroArchiFineTick(), 8 * 480 + 1) << scelta;
        EXPECT_EQ(IntroArchiRampaTick(), 4 * 480) << scelta;
    }
    CaricaImpostazioniEffettive(ini, cartella.file("manca.mid"), true);
    EXPECT_EQ(IntroArchiFineTick(), 0);
    EXPECT_EQ(IntroArchiRampaTick(), 1);
    AzzeraBilanciaLivelli();
    ReimpostaStatoMidiCorrector();
}
