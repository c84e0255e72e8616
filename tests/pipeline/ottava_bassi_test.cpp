#include "pipeline/ottava_bassi.h"

#include <gtest/gtest.h>

#include "pipeline/griglia_canali.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

// Channel 2 plays a bass (program 33) mostly on keys 38..40: a key of -5 pushes most of it
// below C2.
struct BassoBasso : ::testing::Test {
    TTestiGriglia griglia = GrigliaCanaliIniziale();
    TCanaliInfoArray info{};
    std::array<TConteggiNote, 16> conteggi{};
    TMemoriaOttavaBassi memoria;
    std::string messaggio;

    void SetUp() override {
        info[1] = {true, 33};
        conteggi[1][38] = 10;
        conteggi[1][40] = 10;
        conteggi[1][50] = 5;
    }
    std::string& Ottava() { return griglia.Righe[3][5]; }
    void Allinea(int32_t k) { AllineaOttavaBassiGriglia("", griglia, info, conteggi, k, memoria, messaggio); }
};

TEST_F(BassoBasso, AlzaConLaTonalitaBassaERiportaQuandoTorna) {
    Ottava() = "0";
    Allinea(-5);
    EXPECT_EQ(Ottava(), "1");
    EXPECT_TRUE(messaggio.empty());  // only octaves that were negative are shown
    Allinea(0);
    EXPECT_EQ(Ottava(), "0");
}

TEST_F(BassoBasso, SceltaAManoNonVieneToccata) {
    Ottava() = "0";
    Allinea(-5);
    ASSERT_EQ(Ottava(), "1");
    Ottava() = "0";  // the user puts it back
    Allinea(-5);
    EXPECT_EQ(Ottava(), "0");
    Allinea(-12);
    EXPECT_EQ(Ottava(), "0");
}

TEST_F(BassoBasso, OttavaNegativaAlzataFinoADue) {
    Ottava() = "-1";
    Allinea(-24);
    EXPECT_EQ(Ottava(), "2");
    EXPECT_EQ(messaggio, "- Ch2: Ton -1 -> 2\n");
}

TEST_F(BassoBasso, SoloBassiUsatiFuoriDallaBatteria) {
    Ottava() = "0";
    info[1].Programma = 0;  // a piano in the same register stays where it is
    Allinea(-12);
    EXPECT_EQ(Ottava(), "0");
    info[1] = {true, 33};
    info[1].Usato = false;
    Allinea(-12);
    EXPECT_EQ(Ottava(), "0");
    info[9] = {true, 33};
    conteggi[9] = conteggi[1];
    griglia.Righe[11][5] = "0";
    Allinea(-12);
    EXPECT_EQ(griglia.Righe[11][5], "0");
}

TEST(OttavaTroppoBassa, MetaDelleNoteSottoDo2) {
    TConteggiNote c{};
    c[40] = 1;
    c[30] = 1;
    EXPECT_FALSE(OttavaTroppoBassa(c, -1));  // one of two is not more than half
    EXPECT_TRUE(OttavaTroppoBassa(c, -5));
    EXPECT_FALSE(OttavaTroppoBassa(c, 0));   // no shift is never too low
    EXPECT_FALSE(OttavaTroppoBassa(TConteggiNote{}, -24));
}

// Only the bass channels' note-ons are counted: a piano and the drums (whatever program the
// analysis gives them) stay at zero.
TEST(ConteggiNoteBassi, SoloICanaliDelBasso) {
    CartellaTest dir;
    const std::string midi = dir.file("basso.mid");
    const Bytes corpo{0x00, 0x91, 38,   100,  0x00, 0x91, 38,   90,   0x00, 0x90,
                      60,   100,  0x00, 0x99, 36,   100,  0x00, 0xFF, 0x2F, 0x00};
    ScriviFile(midi, FileMidi(0, 1, 480, {ChunkTraccia(corpo)}));
    TCanaliInfoArray info{};
    info[0] = {true, 0};
    info[1] = {true, 33};
    info[9] = {true, 33};
    const auto conteggi = ConteggiNoteBassi(midi, info);
    EXPECT_EQ(conteggi[1][38], 2);
    EXPECT_EQ(conteggi[0], TConteggiNote{});
    EXPECT_EQ(conteggi[9], TConteggiNote{});
    info[1] = {true, 0};  // no bass: nothing counted
    EXPECT_EQ(ConteggiNoteBassi(midi, info)[1], TConteggiNote{});
}

}  // namespace
