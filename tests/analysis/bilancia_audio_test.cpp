/*
 * Checks how corrections in dB per channel turn into controller 7 values, first on event lists in
 * memory, then on a file whose tracks are merged into one. Volumes are scaled, and one is inserted
 * before a note whose channel has none yet. The expected lines give tick, status, channel and
 * data, the last three in hexadecimal.
 */
#include "analysis/bilancia_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "analysis/brani_prova.h"
#include "analysis/brani_modifiche.h"
#include "midi/traccia_midi.h"
#include "support/file_temp.h"

namespace {

// The universal system exclusive message GM System On. Tipo holds the leading F0, so Dati starts
// after it but includes the closing F7.
TEventoMidi GmAcceso(int64_t tick) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = 0xF0;
    e.Dati = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    return e;
}

std::vector<std::string> Bilancia(TArrayEventi eventi, std::vector<double> correzioni) {
    ApplyAudioBalanceEvents(eventi, correzioni);
    // An inserted volume shifts the events behind it, so Ordine has to run from 0 again without
    // gaps or repeats.
    for (size_t i = 0; i < eventi.size(); ++i) EXPECT_EQ(eventi[i].Ordine, static_cast<int32_t>(i));
    return Descrivi(eventi);
}

}  // namespace

TEST(BilanciaAudio, RegoleDelleCorrezioni) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        const char* nome;
        // In dB by channel index. A positive maximum is taken off first, so {2, -1} acts as {0,
        // -3}; a negative one is not, so -3 on all channels still lowers them.
        std::vector<double> correzioni;
        TArrayEventi eventi;
        std::vector<std::string> attesi;
    };
    // A correction d scales by 10^(d / 40): -3 dB turns 100 into 84 (0x54), -6 dB turns 100 into
    // 71 (0x47) and 127 into 90 (0x5A). A note with no volume before it, or none since GM System
    // On, counts as played at 100.
    const Caso casi[] = {
        {"tutti -3 dB: 100 diventa 84", {-3, -3, -3}, {EventoControllo(0, 1, 7, 100), Nota(10, 1, 60, 90)},
         {"0:B0.1.07.54", "10:90.1.3C.5A"}},
        {"il canale piu alto resta, l'altro scende di 3 dB", {2, -1},
         {EventoControllo(0, 0, 7, 100), EventoControllo(0, 1, 7, 100)}, {"0:B0.0.07.64", "0:B0.1.07.54"}},
        {"volume dopo la prima nota: inserito prima e scalato", {-6},
         {Nota(5, 0, 60, 90), EventoControllo(20, 0, 7, 127)}, {"5:B0.0.07.47", "5:90.0.3C.5A", "20:B0.0.07.5A"}},
        {"GM System On rimette il volume alla nota dopo", {-3},
         {Nota(0, 0, 60, 90), GmAcceso(100), Nota(200, 0, 62, 90), Nota(300, 0, 64, 90)},
         {"0:B0.0.07.54", "0:90.0.3C.5A", "100:F0/00[7E7F0901F7]", "200:B0.0.07.54", "200:90.0.3E.5A",
          "300:90.0.40.5A"}},
        {"volume 0 resta 0, uno piccolo non scende sotto 1", {-20},
         {EventoControllo(0, 0, 7, 0), EventoControllo(1, 0, 7, 1)}, {"0:B0.0.07.00", "1:B0.0.07.01"}},
        {"voci non finite e canali oltre l'array restano", {nan, inf, -3},
         {Nota(0, 0, 60, 90), Nota(0, 1, 60, 90), Nota(0, 3, 60, 90), Nota(0, 2, 60, 90)},
         {"0:90.0.3C.5A", "0:90.1.3C.5A", "0:90.3.3C.5A", "0:B0.2.07.54", "0:90.2.3C.5A"}},
        {"nota a velocita 0 non chiede volume", {-3}, {Nota(0, 0, 60, 0)}, {"0:90.0.3C.00"}},
    };
    for (const Caso& c : casi) EXPECT_EQ(Bilancia(c.eventi, c.correzioni), c.attesi) << c.nome;
}

TEST(BilanciaAudio, ScriveUnaTracciaFormatoZero) {
    CartellaTest cartella;
    const std::string origine = cartella.file("b.mid"), destinazione = cartella.file("bilanciato.mid");
    ScriviBrano(origine, {{Meta(0, 0x51, {7, 0xA1, 0x20}), FineTraccia(50)},
                          {EventoControllo(0, 1, 7, 100), Nota(10, 1, 60, 90), EventoNotaOff(900, 1, 60)},
                          {Nota(20, 2, 64, 80), EventoNotaOff(400, 2, 64)}},
                96);
    const std::vector<double> correzioni = {0, -3, 0};
    ASSERT_TRUE(WriteBalancedMidi(origine, destinazione, correzioni));
    brani_modifiche::ConfrontaAtteso("bilancia_audio", destinazione);

    uint16_t divisione = 0;
    TArrayEventi letti;
    ASSERT_TRUE(LeggiTutteTracceMidi(destinazione, divisione, letti));
    EXPECT_EQ(divisione, 96);
    // The source tracks end at different ticks; after merging, one end of track remains, at the
    // last tick of the song.
    EXPECT_EQ(std::count_if(letti.begin(), letti.end(), EFineTraccia), 1);
    EXPECT_EQ(Descrivi(letti.back()), "900:FF/2F[]");

    // Another spelling of the source path: comparing the two names as text would miss that the
    // song is about to be overwritten.
    EXPECT_FALSE(WriteBalancedMidi(origine, cartella.file("./b.mid"), correzioni)) << "same file";
    EXPECT_FALSE(WriteBalancedMidi(cartella.file("manca.mid"), cartella.file("x.mid"), correzioni));
    EXPECT_FALSE(std::filesystem::exists(cartella.file("x.mid")));
}
