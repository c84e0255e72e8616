// The string balance's MIDI side: which previews take the balanced road, and the curves
// written into a saved copy.
#include "transcription/bilanciamento_archi.h"

#include <gtest/gtest.h>

#include "midi/traccia_midi.h"
#include "transcription/notarel_prova.h"

using namespace notarel_prova;
namespace fs = std::filesystem;

namespace {

std::string Brano(const std::string& percorso, uint8_t programmaArchi, bool batteria) {
    std::vector<TArrayEventi> tracce(1);
    tracce[0].push_back(canzone_densa::Canale(0, 0xC0, 2, programmaArchi, 0));
    tracce[0].push_back(canzone_densa::Canale(0, 0xB0, 2, 7, 100));
    for (int i = 0; i < 4; ++i) {
        canzone_prova::AggiungiNota(tracce[0], i * 500, 450, 2, 60, 90);
        if (batteria) canzone_prova::AggiungiNota(tracce[0], i * 500, 100, 9, 36, 100);
    }
    return ScriviCanzoneProva(percorso, tracce);
}

TEST(BilanciamentoArchi, WhichPreviewsAreBalanced) {
    for (const auto& [p, atteso] : {std::pair{39, false}, {40, true}, {55, true}, {56, false}, {87, false},
                                    {88, true}, {95, true}, {96, false}}) {
        EXPECT_EQ(ProgrammaArchiOPad(p), atteso) << p;
    }
    CartellaTest dir;
    EXPECT_TRUE(HaBatteriaEArchi(Brano(dir.file("archi.mid"), 48, true)));
    EXPECT_FALSE(HaBatteriaEArchi(Brano(dir.file("piano.mid"), 0, true)));
    EXPECT_FALSE(HaBatteriaEArchi(Brano(dir.file("senza.mid"), 48, false)));
    EXPECT_FALSE(HaBatteriaEArchi(dir.file("manca.mid")));
}

TEST(BilanciamentoArchi, CurvesGoOnAnExtraTrack) {
    CartellaTest dir;
    const std::string midi = Brano(dir.file("brano.mid"), 48, true);
    TCurveArchi curve;
    curve[2] = "0.00;-3.00;-6.00;-6.00;0.00";
    ASSERT_TRUE(ApplicaBilanciamentoArchiMidi(midi, curve));
    uint16_t divisione = 0;
    TArrayEventi eventi;
    ASSERT_TRUE(LeggiTutteTracceMidi(midi, divisione, eventi));
    const std::string byte = LeggiTesto(midi);
    EXPECT_EQ(byte[11], 3);  // the tempo track, the song's and the curves'
    EXPECT_NE(byte.find("ZOR string balance 100/110"), std::string::npos);
    EXPECT_FALSE(fs::exists(midi + ".zor-volume.tmp"));
    EXPECT_FALSE(fs::exists(midi + ".zor-volume.bak"));

    // Files it cannot extend stay as they were.
    const std::string monca = dir.file("monca.mid");
    ScriviTesto(monca, std::string("MThd\0\0\0\6\0\1\0\3\1\xE0", 14) + LeggiTesto(midi).substr(14, 30));
    const std::string prima = LeggiTesto(monca);
    EXPECT_FALSE(ApplicaBilanciamentoArchiMidi(monca, curve));
    EXPECT_EQ(LeggiTesto(monca), prima);
    EXPECT_FALSE(ApplicaBilanciamentoArchiMidi(Brano(dir.file("b.mid"), 48, true), TCurveArchi{}));
    EXPECT_EQ(FirmaBilanciamentoMidi(dir.file("manca.mid"), "x"), "");
    EXPECT_NE(FirmaBilanciamentoMidi(midi, "a"), FirmaBilanciamentoMidi(midi, "b"));
}

}  // namespace
