/*
 * Builds songs in which a wind instrument has a sudden peak or stands out from the other channels,
 * runs the limiter and checks the events written and the report left in StatoLimitaPunte. A song
 * with nothing to lower must give false and no output. The fixture keeps one source path and one
 * output path, and the output has to be absent before each run, because an existing one makes the
 * limiter refuse.
 */
#include "analysis/limita_punte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analysis/file_canale.h"
#include "platform/formato_numeri.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

namespace fs = std::filesystem;
namespace me = midi_eventi;

// Level in dB of a MIDI value from 1 to 127 on a 40 log10 scale: 127 gives 0, 100 about -4.2 and
// 50 about -16.2. Velocity, expression and volume levels are added together in the tests.
double Db(int x) { return 40.0 * std::log10(static_cast<double>(static_cast<float>(x) / 127.0f)); }

// n notes of the channel, one every 100 ticks from inizio.
void Note(TArrayEventi& t, uint8_t canale, int n, uint8_t velocita, int64_t inizio = 100) {
    // Each note lasts 50 ticks, half the spacing, so notes never overlap: 30 notes from tick 100
    // start at 100 to 3000.
    for (int i = 0; i < n; ++i) {
        t.push_back(Nota(inizio + i * 100, canale, 70, velocita));
        t.push_back(me::NotaOff(inizio + i * 100 + 50, canale, 70));
    }
}

class LimitaPunte : public ::testing::Test {
protected:
    // The report is global, so it is taken out here lest the next test find it.
    void TearDown() override { StatoLimitaPunte.LimitaPunteRapporto.Prendi(); }

    // Deletes the previous output as well, so a file found after Limita() was written by that
    // call.
    std::string Scrivi(std::vector<TArrayEventi> tracce) {
        ScriviFile(sorgente, me::FileDiTracce(1, 480, std::move(tracce)));
        fs::remove(uscita);
        return sorgente;
    }
    bool Limita() { return LimitaPunteFamiglie(sorgente, uscita, false, true, false, -1, 0); }

    CartellaTest cartella;
    std::string sorgente = cartella.file("fiati.mid");
    std::string uscita = cartella.file("punte.mid");
};

TEST_F(LimitaPunte, ALoudWindNoteIsLoweredBySixDbAtMost) {
    TArrayEventi t = {me::Programma(0, 0, 73), me::Controllo(0, 0, 7, 100)};
    Note(t, 0, 30, 50);
    Note(t, 0, 1, 89, 5000);  // 10 dB above the others
    Scrivi({{Meta(0, 0x51, {7, 0xA1, 0x20})}, t});
    StatoLimitaPunte.LimitaPunteRapporto.Prendi();
    // 89 lies about 10 dB above 50 and the ceiling 1.5 dB above the median, an excess of some 8.5
    // dB; the cut still stops at 6.
    ASSERT_TRUE(Limita());
    const auto note = file_canale::NoteAccese(uscita);
    EXPECT_EQ(note[0], 31);
    const std::vector<std::string> righe = me::DescriviTracce(uscita).at(0);
    EXPECT_EQ(std::count(righe.begin(), righe.end(), "5000:90.0.46.3F"), 1);  // 89 x 10^(-6/40) = 63
    EXPECT_EQ(std::count(righe.begin(), righe.end(), "100:90.0.46.32"), 1);
    // The two source tracks come out merged into one, with the tempo first and the end of track at
    // the last release, 5000 + 50.
    EXPECT_EQ(righe.front(), "0:FF/51[07A120]");
    EXPECT_EQ(righe.back(), "5050:FF/2F[]");
    const file_canale::TStruttura s = file_canale::Struttura(uscita);
    EXPECT_EQ(s.Dichiarate, 1);
    EXPECT_EQ(s.Chunk, 1);
    // Velocity 50, full expression, since the song never sets it, and volume 100: about -20.3 dB.
    const double mediana = Db(50) + Db(127) + Db(100);
    EXPECT_EQ(StatoLimitaPunte.LimitaPunteRapporto.Prendi(),
              "limita punte ch1 (GM 73): tetto " + platform::FormatFloat("0.0", mediana + 1.5) + " dB (mediana " +
                  platform::FormatFloat("0.0", mediana) + " + 2), 0 CC11 e 1 note abbassati, taglio max 6.0 dB; ");
}

TEST_F(LimitaPunte, ExpressionIsCappedOnlyOnceANoteIsKnown) {
    TArrayEventi t = {me::Programma(0, 0, 60), me::Controllo(0, 0, 11, 127), me::Controllo(1, 0, 11, 64)};
    Note(t, 0, 30, 50);
    t.push_back(me::Controllo(4000, 0, 11, 127));
    Scrivi({t});
    ASSERT_TRUE(Limita());
    // This expression comes before the first note, so it stays at 127 even though the same value
    // is lowered at tick 4000.
    EXPECT_EQ(me::DescriviTracce(uscita).at(0)[1], "0:B0.0.0B.7F");
    uint16_t divisione = 0;
    TArrayEventi eventi;
    ASSERT_TRUE(LeggiTutteTracceMidi(uscita, divisione, eventi));
    // Searching from the end finds the controller at tick 4000, the last one in the song.
    const auto ultimo = std::find_if(eventi.rbegin(), eventi.rend(), [](const TEventoMidi& e) { return e.Tipo == 0xB0; });
    EXPECT_EQ(ultimo->Dato2, 90);  // 127 x 10^(-6/40)
    EXPECT_NE(StatoLimitaPunte.LimitaPunteRapporto.Prendi().find("1 CC11 e 0 note abbassati"), std::string::npos);
}

TEST_F(LimitaPunte, NothingToLimit) {
    // Flat, too few levels, not a wind, notes under low expression only.
    TArrayEventi piatto = {me::Programma(0, 0, 73)};
    Note(piatto, 0, 40, 80);
    TArrayEventi pochi = {me::Programma(0, 0, 73)};
    // 23 notes in all, against the 31 that were enough in the first test, although the peak is
    // higher here.
    Note(pochi, 0, 22, 50);
    Note(pochi, 0, 1, 120, 5000);
    TArrayEventi violino = {me::Programma(0, 0, 40)};
    Note(violino, 0, 30, 50);
    Note(violino, 0, 1, 120, 5000);
    TArrayEventi sommesso = {me::Programma(0, 0, 73), me::Controllo(0, 0, 11, 20)};
    Note(sommesso, 0, 30, 50);
    Note(sommesso, 0, 1, 120, 5000);
    for (const TArrayEventi& t : {piatto, pochi, violino, sommesso}) {
        Scrivi({t});
        EXPECT_FALSE(Limita());
        EXPECT_FALSE(fs::exists(uscita));
    }
    // An existing output is never overwritten.
    TArrayEventi forte = {me::Programma(0, 0, 73)};
    Note(forte, 0, 30, 50);
    Note(forte, 0, 1, 120, 5000);
    Scrivi({forte});
    // Written after Scrivi, which would delete it. The song itself has a peak that could be
    // lowered, so the existing file is what makes the call fail; its single byte must survive.
    ScriviFile(uscita, {'x'});
    EXPECT_FALSE(Limita());
    EXPECT_EQ(fs::file_size(uscita), 1u);
    EXPECT_EQ(StatoLimitaPunte.LimitaPunteRapporto.Prendi(), "");
}

TEST_F(LimitaPunte, AWindThatStandsOutAmongFourChannelsIsTurnedDown) {
    const uint8_t programmi[4] = {73, 0, 32, 48};
    std::vector<TArrayEventi> tracce;
    for (uint8_t c = 0; c < 4; ++c) {
        TArrayEventi t = {me::Programma(0, c, programmi[c]), me::Controllo(0, c, 7, 100)};
        Note(t, c, 24, 100);
        tracce.push_back(t);
    }
    Scrivi(tracce);
    ASSERT_TRUE(Limita());
    const std::vector<std::string> righe = me::DescriviTracce(uscita).at(0);
    // The volume falls by 6 dB, from 100 to 71 (0x47). It appears twice: once ahead of the program
    // change and once where the source set it.
    EXPECT_EQ(std::vector<std::string>(righe.begin(), righe.begin() + 3),
              (std::vector<std::string>{"0:B0.0.07.47", "0:C0.0.49.00", "0:B0.0.07.47"}));
    const double livello = Db(100) + Db(127) + Db(100) + 30.0;
    // The four channels play alike, so only the per-program table separates them; program 0
    // supplies the reference.
    const double stima = livello + LivelloGmLufs[73], riferimento = livello + LivelloGmLufs[0];
    EXPECT_EQ(StatoLimitaPunte.LimitaPunteRapporto.Prendi(),
              "contesto ch1 (GM 73): livello stimato " + platform::FormatFloat("0.0", stima) + " dB vs rif " +
                  platform::FormatFloat("0.0", riferimento) + " (tetto " + platform::FormatFloat("0.0", riferimento) +
                  "), CC7 -6.0 dB; ");
    // The division is done in float and then widened: -19.8 written as a double would differ by
    // more than this comparison allows.
    EXPECT_DOUBLE_EQ(LivelloGmLufs[73], static_cast<double>(-198.0f / 10.0f));
    EXPECT_DOUBLE_EQ(LivelloGmLufs[125], static_cast<double>(-491.0f / 10.0f));
}

}  // namespace
