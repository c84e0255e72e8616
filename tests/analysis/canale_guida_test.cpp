/*
 * Checks how the guide channel of a song is chosen and how notes are read from a file for that
 * choice. Small builders make one-channel tracks with a known mean pitch, note count and overlap;
 * each test writes them to a MIDI file with ScriviBrano and runs the code on its path. A result of
 * -1 means that no channel qualifies.
 */
#include "analysis/canale_guida.h"

#include <gtest/gtest.h>

#include "analysis/brani_prova.h"
#include "analysis/note_midi_int.h"
#include "support/file_temp.h"

namespace {

// n notes one after the other, each lungo ticks long, alternating between the two pitches.
TArrayEventi Linea(uint8_t canale, int n, uint8_t altezzaA, uint8_t altezzaB) {
    TArrayEventi t;
    // Each note starts on the tick where the one before it ends, so the line has no overlap, and
    // an even count has the mean of the two pitches: 71 and 73 give 72.
    for (int i = 0; i < n; ++i) AggiungiNota(t, i * 240, 240, canale, i % 2 == 0 ? altezzaA : altezzaB);
    return t;
}

// 40 note-ons of 40 different pitches and no note-off at all (a repeated pitch would end
// the note before it).
TArrayEventi LineaSenzaFine(uint8_t canale, int64_t passo) {
    TArrayEventi t;
    for (int i = 0; i < 40; ++i) t.push_back(Nota(i * passo, canale, static_cast<uint8_t>(64 + i), 100));
    return t;
}

// A flute around 79 that plays two-note chords during half of its time.
TArrayEventi FlautoConAccordi(uint8_t canale) {
    TArrayEventi t;
    // Each 960-tick round sounds for 480 ticks, 240 of them as a chord, and the 60 notes average
    // 79.
    for (int i = 0; i < 20; ++i) {
        AggiungiNota(t, i * 960, 240, canale, 77);
        AggiungiNota(t, i * 960, 240, canale, 81);
        AggiungiNota(t, i * 960 + 480, 240, canale, 79);
    }
    return t;
}

TArrayEventi ConProgramma(uint8_t canale, uint8_t programma, TArrayEventi t) {
    // The program goes in front because events of one tick keep their list order, and the first
    // note is also at tick 0.
    t.insert(t.begin(), EventoProgramma(0, canale, programma));
    return t;
}

}  // namespace

TEST(CanaleGuida, SceltaDelCanaleGuida) {
    // Mean pitches are 72, 79, 49 and 61, so the flute is the highest candidate and the bass the
    // lowest.
    const TArrayEventi melodia5 = Linea(5, 200, 71, 73);
    const TArrayEventi flauto7 = FlautoConAccordi(7);
    const TArrayEventi basso3 = Linea(3, 40, 48, 50);
    const TArrayEventi accompagno2 = Linea(2, 64, 60, 62);
    struct Caso {
        const char* nome;
        std::vector<TArrayEventi> tracce;
        int32_t atteso;
        uint16_t divisione = 480;
    };
    // Neighbouring rows differ in little, to pin one rule at a time. The fallback on channel 3
    // works with 40 notes and fails with 31 or with a bass program. In the tie, 70 and 74 average
    // the same 72 as the other line, so channel 2 wins over 6. The last two rows set the top bit
    // of the division, which marks time code in a MIDI file.
    const Caso casi[] = {
        {"melodia monofonica piu acuta", {melodia5, accompagno2}, 5},
        {"flauto piu acuto ma polifonico, riserva sul canale 3", {melodia5, flauto7, basso3}, 3},
        {"flauto polifonico senza riserva", {melodia5, flauto7}, -1},
        {"riserva con programma di basso", {melodia5, flauto7, ConProgramma(3, 33, basso3)}, -1},
        {"riserva con meno di 32 note", {melodia5, flauto7, Linea(3, 31, 48, 50)}, -1},
        {"chitarra piu acuta esclusa", {melodia5, accompagno2, ConProgramma(6, 25, Linea(6, 64, 84, 86))}, 5},
        {"batteria esclusa", {melodia5, accompagno2, Linea(9, 64, 90, 92)}, 5},
        {"vincitore con 31 note", {Linea(5, 31, 71, 73), accompagno2}, -1},
        {"un solo canale con almeno 8 note", {melodia5, Linea(2, 7, 60, 62)}, -1},
        {"stessa altezza media: vince il canale piu basso", {Linea(6, 64, 70, 74), Linea(2, 64, 72, 72)}, 2},
        {"note senza fine, una ogni semiminima", {LineaSenzaFine(5, 480), accompagno2}, 5},
        {"note senza fine, una ogni croma: si sovrappongono", {LineaSenzaFine(5, 240), accompagno2}, -1},
        {"time code: melodia trovata", {melodia5, accompagno2}, 5, 0xE728},
        {"time code: la riserva non conta note", {melodia5, flauto7, basso3}, -1, 0xE728},
    };
    for (const Caso& c : casi) {
        CartellaTest cartella;
        const std::string brano = cartella.file("g.mid");
        ScriviBrano(brano, c.tracce, c.divisione);
        EXPECT_EQ(TrovaCanaleGuida(brano), c.atteso) << c.nome;
    }
}

TEST(CanaleGuida, CandidatiInsufficientiOFileIllegibile) {
    CartellaTest cartella;
    const std::string brano = cartella.file("g.mid");
    ScriviBrano(brano, {Linea(5, 200, 71, 73), Linea(2, 64, 60, 62)});
    const int32_t uno[] = {5};
    const int32_t due[] = {5, 2};
    // The file's melody is on channel 5, which is left out here, and channel 3 has no notes in it:
    // the search must not look beyond the channels given.
    const int32_t senzaMelodia[] = {2, 3};
    EXPECT_EQ(RilevaCanaleMelodiaProbabile(brano, uno), -1);
    EXPECT_EQ(RilevaCanaleMelodiaProbabile(brano, due), 5);
    EXPECT_EQ(RilevaCanaleMelodiaProbabile(brano, senzaMelodia), -1);
    EXPECT_EQ(RilevaCanaleMelodiaProbabile(cartella.file("manca.mid"), due), -1);
    EXPECT_EQ(TrovaCanaleGuida(cartella.file("manca.mid")), -1);
}

TEST(CanaleGuida, NoteLetteDalFile) {
    CartellaTest cartella;
    const std::string brano = cartella.file("n.mid");
    // A repeated note-on ends the open note; a note still open at the end of its track stays
    // open and is not ended by the next track.
    const TArrayEventi prima = {Nota(0, 1, 60, 90), Nota(100, 1, 60, 80), EventoNotaOff(150, 1, 60), Nota(200, 2, 40, 70)};
    // A note-on with velocity 0 counts as a note-off. The first two events match the pitch left
    // open in the other track and must leave it open.
    const TArrayEventi seconda = {EventoNotaOff(10, 2, 40), Nota(20, 2, 40, 0), Nota(30, 3, 50, 60), Nota(50, 3, 50, 0)};
    ScriviBrano(brano, {prima, seconda}, 0x8000 | 0x6428);

    TNoteMidiIntArray note;
    uint16_t divisione = 0;
    ASSERT_TRUE(CaricaNoteMidiInt(brano, note, divisione));
    EXPECT_EQ(divisione, 480);
    ASSERT_EQ(note.size(), 4u);
    // Fine is -1 for a note that never ended. Notes come track by track, not by tick: the one at
    // 30 follows the one at 200.
    const TNotaMidiInt attese[] = {{0, 100, 1, 60, 90}, {100, 150, 1, 60, 80}, {200, -1, 2, 40, 70}, {30, 50, 3, 50, 60}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(note[i].Inizio, attese[i].Inizio) << i;
        EXPECT_EQ(note[i].Fine, attese[i].Fine) << i;
        EXPECT_EQ(note[i].Canale, attese[i].Canale) << i;
        EXPECT_EQ(note[i].Altezza, attese[i].Altezza) << i;
        EXPECT_EQ(note[i].Velocita, attese[i].Velocita) << i;
    }

    ScriviBrano(brano, {prima}, 96);
    ASSERT_TRUE(CaricaNoteMidiInt(brano, note, divisione));
    EXPECT_EQ(divisione, 96);
    // The earlier load left notes and a division of 96 behind, so this shows that a failed read
    // clears the list and puts the division back to 480.
    EXPECT_FALSE(CaricaNoteMidiInt(cartella.file("manca.mid"), note, divisione));
    EXPECT_TRUE(note.empty());
    EXPECT_EQ(divisione, 480);
}
