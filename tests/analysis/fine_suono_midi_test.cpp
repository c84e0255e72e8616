#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/midi_taglio.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

using namespace canzone_prova;

// How long a song sounds: the end of its last note at the tempo map, never what its tracks
// declare, and the four beats of tail after it. At 480 ticks a beat and 120 beats a minute a
// beat lasts 0.5 s.
TEST(FineSuonoMidi, DalleNoteNonDalleTracce) {
    struct Caso {
        std::string nome;
        std::vector<TArrayEventi> tracce;
        double secondi, conCoda;
        int32_t canali;
    };
    TArrayEventi breve;
    AggiungiNota(breve, 0, 480, 0, 60, 100);
    TArrayEventi tracciaLunga{Controllo(480000, 0, 7, 100)};  // its end of track at 500 s
    TArrayEventi tenuta;
    AggiungiNota(tenuta, 0, 1920, 0, 60, 100);
    TArrayEventi corta;
    AggiungiNota(corta, 480, 480, 3, 64, 100);
    TArrayEventi aperta{Nota(0, 1, 60, 100), Controllo(960, 1, 7, 90)};
    TArrayEventi lenta{Tempo(0, 1000000)};  // 60 beats a minute
    AggiungiNota(lenta, 0, 960, 0, 60, 100);
    const std::vector<Caso> casi{
        {"una nota, tracce dichiarate lunghe", {breve, tracciaLunga}, 0.5, 2.5, 1},
        {"la nota tenuta oltre una più tarda", {tenuta, corta}, 2.0, 4.0, 2},
        {"nota mai spenta: fino all'ultimo tick", {aperta}, 1.0, 3.0, 1},
        {"tempo lento", {lenta}, 2.0, 6.0, 1},
        {"senza note", {tracciaLunga}, 0.0, 0.0, 0},
    };
    CartellaTest cartella;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const TFineSuonoMidi fine = FineSuonoMidi(ScriviCanzone(cartella.file("brano.mid"), c.tracce));
        EXPECT_DOUBLE_EQ(fine.Secondi, c.secondi);
        EXPECT_DOUBLE_EQ(fine.ConCoda, c.conCoda);
        EXPECT_EQ(fine.Canali, c.canali);
    }
    ScriviContenuto(cartella.file("rotto.mid"), "non un MIDI");
    EXPECT_EQ(FineSuonoMidi(cartella.file("rotto.mid")).Secondi, -1);
    EXPECT_EQ(FineSuonoMidi(cartella.file("manca.mid")).ConCoda, -1);
}

}  // namespace
