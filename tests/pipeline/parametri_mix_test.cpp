#include <gtest/gtest.h>

#include "pipeline/lavoro_crea_file.h"

namespace {

// The reverb choice reaches the mix only with engine 1: engine 0 keeps the synthesizer's own
// reverb, and the SFZ engine's channels have no room to match an outside one.
TEST(ParametriMix, RiverberoSoloColMotoreUno) {
    TLavoroCreaFile l;
    l.Riverbero = {"/ir/sala.wav", true};
    l.Volume = 90;
    l.Uscita = "/b/x_0.mp3";
    l.Stem = {"/b/x_ch1.wav"};
    for (const int32_t motore : {0, 1, 2}) {
        SCOPED_TRACE(motore);
        l.Motore = motore;
        const TParametriMix mix = ParametriMix(l);
        EXPECT_EQ(mix.UsaIR, motore == 1);
        EXPECT_EQ(mix.EcoAlgoritmico, motore == 1);
        EXPECT_EQ(mix.NomeIR, motore == 1 ? "/ir/sala.wav" : "");
        EXPECT_EQ(mix.VolumePercento, 112);  // 90 × 1.25 = 112.5, ties to even
        EXPECT_EQ(mix.ElencoStem, l.Stem);
        EXPECT_EQ(mix.FileUscita, l.Uscita);
    }
}

}  // namespace
