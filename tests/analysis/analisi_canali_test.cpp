/*
 * Writes small MIDI songs to a temporary folder and checks what the channel analysis reads back
 * from them: use and first program of a channel, mean polyphony and velocity gains. Songs are laid
 * out as event lists per track, so that file order can be set against tick order; damaged or odd
 * files are put together from bytes. The gains build on the channel facts, so that test runs the
 * analysis first and hands its result on.
 */
#include "analysis/analisi_canali.h"

#include <gtest/gtest.h>

#include "analysis/brani_prova.h"
#include "support/file_temp.h"

namespace {

// Entries filled with values that the analysis has to overwrite; from a plain array, an entry left
// untouched could pass for a correct result.
TCanaliInfoArray InfoSporche() {
    TCanaliInfoArray info;
    info.fill({true, 5});
    return info;
}

}  // namespace

TEST(AnalisiCanali, PrimoProgrammaInOrdineDiFileNonDiTempo) {
    CartellaTest cartella;
    const std::string brano = cartella.file("brano.mid");
    TArrayEventi direttore = {Meta(0, 0x51, {0x07, 0xA1, 0x20})};
    // Channel 2 gets program 40 at tick 960 here and program 10 at tick 0 in the next track.
    // Merging the tracks by time would yield 10; the expected 40 is the first in file order, and
    // the later 41 must not replace it.
    TArrayEventi seconda = {EventoProgramma(960, 2, 40), Nota(960, 2, 60, 90), EventoProgramma(1000, 2, 41)};
    TArrayEventi terza = {EventoProgramma(0, 2, 10), Nota(0, 4, 60, 0), EventoProgramma(0, 4, 33), Nota(10, 9, 36, 100)};
    ScriviBrano(brano, {direttore, seconda, terza});

    TCanaliInfoArray info = InfoSporche();
    ASSERT_TRUE(AnalizzaMidiCanali(brano, info));
    EXPECT_TRUE(info[2].Usato);
    EXPECT_EQ(info[2].Programma, 40);
    EXPECT_FALSE(info[4].Usato) << "only a note-on of velocity 0";
    EXPECT_EQ(info[4].Programma, 33);
    EXPECT_TRUE(info[9].Usato);
    EXPECT_EQ(info[9].Programma, -1);
    EXPECT_FALSE(info[0].Usato);
    EXPECT_EQ(info[0].Programma, -1);
}

TEST(AnalisiCanali, IntestazioneLungaVieneSaltata) {
    CartellaTest cartella;
    const std::string brano = cartella.file("lunga.mid");
    // The header claims 10 data bytes, so the first track starts at 8 + 10 = 18. A reader that
    // assumed the usual 6 would look for it at 14, where AA BB CC DD stands.
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 10, 0, 1, 0, 1, 0x01, 0xE0, 0xAA, 0xBB, 0xCC, 0xDD};
    const Bytes traccia = ChunkEventi({EventoProgramma(0, 3, 73), Nota(0, 3, 72, 80)});
    file.insert(file.end(), traccia.begin(), traccia.end());
    ScriviFile(brano, file);

    TCanaliInfoArray info;
    ASSERT_TRUE(AnalizzaMidiCanali(brano, info));
    EXPECT_TRUE(info[3].Usato);
    EXPECT_EQ(info[3].Programma, 73);
}

TEST(AnalisiCanali, FileIllegibiliDannoFalsoEValoriIniziali) {
    CartellaTest cartella;
    // The header claims 6 data bytes and 5 follow; the next file has the full length but another
    // signature.
    ScriviFile(cartella.file("corto.mid"), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x01});
    ScriviFile(cartella.file("riff.mid"), Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0});
    for (const std::string& nome : {std::string(), cartella.file("manca.mid"), cartella.file("corto.mid"),
                                    cartella.file("riff.mid"), cartella.percorso().string()}) {
        TCanaliInfoArray info = InfoSporche();
        EXPECT_FALSE(AnalizzaMidiCanali(nome, info)) << nome;
        for (const TCanaleInfo& c : info) {
            EXPECT_FALSE(c.Usato);
            EXPECT_EQ(c.Programma, -1);
        }
        // Starts at zero, so the 1.0 found below has to come from the failing call.
        TPolifoniaCanaliArray polifonia{};
        EXPECT_FALSE(CalcolaPolifoniaMediaCanali(nome, polifonia)) << nome;
        for (double p : polifonia) EXPECT_EQ(p, 1.0);
    }
}

TEST(AnalisiCanali, TracciaDanneggiataTerminaSoloSeStessa) {
    CartellaTest cartella;
    const std::string brano = cartella.file("danno.mid");
    // Track 0 breaks off inside a note-on after a program change; track 1 is whole; then a
    // foreign chunk stops the reading of tracks although the header announces four.
    const Bytes rotta = ChunkTraccia({0x00, 0xC1, 0x05, 0x00, 0x91, 0x3C});
    const Bytes sana = ChunkEventi({Nota(0, 5, 64, 70)});
    const Bytes estranea = {'X', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0x96, 0x40, 0x40};
    // The same channel 6 as in the foreign chunk, so reading either of the two would show up in
    // info[6].
    const Bytes dopo = ChunkEventi({Nota(0, 6, 64, 70)});
    ScriviFile(brano, FileMidi(1, 4, 96, {rotta, sana, estranea, dopo}));

    TCanaliInfoArray info;
    ASSERT_TRUE(AnalizzaMidiCanali(brano, info));
    EXPECT_EQ(info[1].Programma, 5);
    EXPECT_FALSE(info[1].Usato);
    EXPECT_TRUE(info[5].Usato);
    EXPECT_FALSE(info[6].Usato);
}

TEST(AnalisiCanali, PolifoniaMedia) {
    CartellaTest cartella;
    const std::string brano = cartella.file("poli.mid");
    TArrayEventi melodia, accordi, lunga, seguito;
    // The notes meet end to end: at tick 240 one ends and the next starts. The end has to count
    // first, or the mean would exceed 1.
    for (int i = 0; i < 8; ++i) AggiungiNota(melodia, i * 240, 240, 0, static_cast<uint8_t>(60 + i));
    for (int i = 0; i < 4; ++i)
        for (uint8_t nota : {60, 64, 67}) AggiungiNota(accordi, i * 480, 480, 1, static_cast<uint8_t>(nota + i));
    // A note never ended in one track still sounds for the same channel in the next one.
    lunga.push_back(Nota(0, 2, 40, 100));
    AggiungiNota(seguito, 0, 100, 2, 50);
    AggiungiNota(seguito, 200, 100, 2, 52);
    ScriviBrano(brano, {melodia, accordi, lunga, seguito});

    TPolifoniaCanaliArray polifonia{};
    ASSERT_TRUE(CalcolaPolifoniaMediaCanali(brano, polifonia));
    EXPECT_DOUBLE_EQ(polifonia[0], 1.0);
    // The count is taken at each note-on, the new note included: a chord of three gives 1, 2, 3
    // and so a mean of 2.
    EXPECT_DOUBLE_EQ(polifonia[1], 2.0);
    EXPECT_DOUBLE_EQ(polifonia[2], (1.0 + 2.0 + 2.0) / 3.0);
    EXPECT_DOUBLE_EQ(polifonia[3], 1.0);
}

TEST(AnalisiCanali, GuadagniDiNormalizzazioneVelocita) {
    CartellaTest cartella;
    const std::string brano = cartella.file("velocita.mid");
    TArrayEventi t;
    AggiungiNota(t, 0, 10, 9, 36, 40);
    AggiungiNota(t, 10, 10, 9, 38, 60);
    AggiungiNota(t, 0, 10, 0, 60, 100);
    AggiungiNota(t, 0, 10, 1, 62, 120);
    AggiungiNota(t, 0, 10, 2, 64, 10);  // left out by the facts: neither averaged nor changed
    ScriviBrano(brano, {t});

    TCanaliInfoArray info;
    ASSERT_TRUE(AnalizzaMidiCanali(brano, info));
    info[2].Usato = false;
    // The channel means are 50 for 9, 100 for 0 and 120 for 1, and the mean of these is 90;
    // averaging the four notes directly would give 80. 90 / 50 = 1.8 is held at 1.3, 90 / 100
    // gives 0.9 and 90 / 120 gives 0.75.
    const TGainCanaliArray gain = CalcolaGainNormalizzazioneCanali(brano, info);
    EXPECT_DOUBLE_EQ(gain[9], 1.3);
    EXPECT_DOUBLE_EQ(gain[0], 0.9);
    EXPECT_DOUBLE_EQ(gain[1], 0.75);
    EXPECT_DOUBLE_EQ(gain[2], 1.0);
    EXPECT_DOUBLE_EQ(gain[3], 1.0);

    for (double g : CalcolaGainNormalizzazioneCanali(cartella.file("manca.mid"), info)) EXPECT_EQ(g, 1.0);
    for (double g : CalcolaGainNormalizzazioneCanali(brano, TCanaliInfoArray{})) EXPECT_EQ(g, 1.0);
}
