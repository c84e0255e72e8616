#include "analysis/passi_eco.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/stato_eco.h"
#include "balance/note_uscita.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;
using note_uscita::NoteCanale;
using note_uscita::TNotaLetta;

struct TNotaScritta {
    int64_t Inizio, Durata;
    uint8_t Nota, Velocita;
};

// The main part (channel 0) of the echo songs: every kind of gap to the next note. At
// 120 bpm and 480 ticks per quarter 0.05 s are 48 ticks, 0.03 s 29 and 0.35 s 336.
const std::vector<TNotaScritta> kPrincipale = {
    {0, 300, 60, 60},      // rest of 0.69 s
    {960, 300, 62, 100},   // rest of 0.4 s
    {1644, 300, 64, 100},  // another pitch 0.1 s later
    {2040, 300, 65, 100},  // the same pitch 0.06 s later
    {2400, 300, 65, 100},  // another pitch right at its end
    {2700, 200, 67, 100},  // another pitch before its end
    {2800, 400, 69, 100},  // rest of 0.83 s
    {4000, 300, 71, 127},  // last note
};

// Channel 1 repeats every main note 0.45 s (432 ticks) later, short and soft.
std::string CanzoneEco(const std::string& nome, int64_t ritardo = 432) {
    TArrayEventi t;
    for (const TNotaScritta& n : kPrincipale) {
        AggiungiNota(t, n.Inizio, n.Durata, 0, n.Nota, n.Velocita);
        AggiungiNota(t, n.Inizio + ritardo, 100, 1, n.Nota, 50);
    }
    return ScriviCanzone(nome, {{Tempo(0, 500000)}, t});
}

TEST(FondiEcoMidi, MainChannelEvenedOutAndLengthenedByTheEchoDelay) {
    CartellaTest cartella;
    const std::string origine = CanzoneEco(cartella.file("eco.mid"));
    const std::string destinazione = cartella.file("fusa.mid");
    ASSERT_TRUE(FondiEcoMidi(origine, destinazione, 0));
    // Smoothed velocities: 100 + 0.35 of the distance from the neighbours' median.
    EXPECT_EQ(NoteCanale(destinazione, 0), (std::vector<TNotaLetta>{{0, 300 + 432, 60, 86},
                                                                    {960, 1644 - 48, 62, 100},
                                                                    {1644, 2040 + 29, 64, 100},
                                                                    {2040, 2400 - 1, 65, 100},
                                                                    {2400, 2700 + 29, 65, 100},
                                                                    {2700, 2900, 67, 100},
                                                                    {2800, 3200 + 432, 69, 100},
                                                                    {4000, 4300 + 432, 71, 109}}));
    // The copy is left as it was.
    EXPECT_EQ(NoteCanale(destinazione, 1), NoteCanale(origine, 1));
}

TEST(FondiEcoMidi, CopyLosesClashingEchoesAndSitsUnderTheMainNote) {
    CartellaTest cartella;
    const std::string origine = CanzoneEco(cartella.file("eco.mid"));
    const std::string destinazione = cartella.file("fusa.mid");
    ASSERT_TRUE(FondiEcoMidi(origine, destinazione, 1));
    // The echoes of 64, of the second 65 and of 67 sound after the main part moved on.
    EXPECT_EQ(NoteCanale(destinazione, 1), (std::vector<TNotaLetta>{{432, 532, 60, 76},
                                                                    {1392, 1492, 62, 90},
                                                                    {2472, 2572, 65, 90},
                                                                    {3232, 3332, 69, 90},
                                                                    {4432, 4532, 71, 99}}));
    EXPECT_EQ(NoteCanale(destinazione, 0), NoteCanale(origine, 0));
    uint16_t divisione = 0;
    TArrayEventi eventi;
    ASSERT_TRUE(LeggiTutteTracceMidi(destinazione, divisione, eventi));
    EXPECT_EQ(eventi.back().Tick, 4532);  // one track, its end at the last event
    EXPECT_EQ(std::count_if(eventi.begin(), eventi.end(), EFineTraccia), 1);
}

TEST(FondiEcoMidi, Refusals) {
    CartellaTest cartella;
    const std::string origine = CanzoneEco(cartella.file("eco.mid"));
    const std::string presa = cartella.file("presa.mid");
    ScriviFile(presa, {'x'});
    const std::string libera = cartella.file("libera.mid");
    EXPECT_FALSE(FondiEcoMidi(origine, presa, 1));
    EXPECT_EQ(fs::file_size(presa), 1u);
    for (int32_t canale : {-1, 2, 9, 16}) EXPECT_FALSE(FondiEcoMidi(origine, libera, canale)) << canale;
    EXPECT_FALSE(FondiEcoMidi(origine, "", 1));
    EXPECT_FALSE(FondiEcoMidi(cartella.file("missing.mid"), libera, 1));
    // A channel repeated 0.6 s later is no echo.
    EXPECT_FALSE(FondiEcoMidi(CanzoneEco(cartella.file("lontana.mid"), 576), libera, 1));
    // Format 2 and a time-code division are not processed.
    Bytes file;
    {
        std::ifstream f(origine, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(f), {});
    }
    Bytes formato2 = file;
    formato2[9] = 2;
    ScriviFile(cartella.file("f2.mid"), formato2);
    EXPECT_FALSE(FondiEcoMidi(cartella.file("f2.mid"), libera, 1));
    Bytes smpte = file;
    smpte[12] = 0xE7;
    ScriviFile(cartella.file("smpte.mid"), smpte);
    EXPECT_FALSE(FondiEcoMidi(cartella.file("smpte.mid"), libera, 1));
    EXPECT_FALSE(fs::exists(libera));
}

class RimuoviEcoSfasato : public ::testing::Test {
protected:
    void TearDown() override { AzzeraEcoSfasato(); }

    // Channel 1 copies channel 0 at 960 ticks per quarter, 480 ticks later, with the given
    // offsets from the exact copy.
    std::string Canzone(const std::string& nome, std::initializer_list<int64_t> scarti) {
        TArrayEventi t;
        int i = 0;
        for (int64_t scarto : scarti) {
            const auto nota = static_cast<uint8_t>(60 + i);
            AggiungiNota(t, i * 1920, 400, 0, nota, 100);
            AggiungiNota(t, i * 1920 + 480 + scarto, 400, 1, nota, i == 0 ? 1 : 100);
            ++i;
        }
        return ScriviCanzone(nome, {t}, 960);
    }

    // A state found at 480 ticks per quarter: channel 1 a copy of channel 0, 240 ticks behind.
    static void Stato(int32_t modo, std::vector<TSezEco> sezioni = {}) {
        TStatoEcoSfasato s;
        s.EcoSfasatoMain[1] = 0;
        s.EcoSfasatoOff[1] = 240;
        s.EcoSfasatoModo[1] = modo;
        s.EcoSfasatoSez[1] = std::move(sezioni);
        s.EcoSfasatoPPQ = 480;
        ImpostaStatoEcoSfasato(s);
    }

    CartellaTest cartella;
};

TEST_F(RimuoviEcoSfasato, AttenuatesOrRemovesRepeatsWithinTheScaledTolerance) {
    const std::string origine = Canzone(cartella.file("sfasato.mid"), {0, 25, -30, 31});
    Stato(1);
    const std::string attenuata = cartella.file("attenuata.mid");
    ASSERT_TRUE(RimuoviEcoSfasatoMidi(origine, attenuata, 1));
    EXPECT_EQ(NoteCanale(attenuata, 1), (std::vector<TNotaLetta>{{480, 880, 60, 1},
                                                                 {1920 + 505, 1920 + 905, 61, 35},
                                                                 {3840 + 450, 3840 + 850, 62, 35},
                                                                 {5760 + 511, 5760 + 911, 63, 100}}));
    Stato(2);
    const std::string tolta = cartella.file("tolta.mid");
    ASSERT_TRUE(RimuoviEcoSfasatoMidi(origine, tolta, 1));
    EXPECT_EQ(NoteCanale(tolta, 1), (std::vector<TNotaLetta>{{5760 + 511, 5760 + 911, 63, 100}}));
    EXPECT_EQ(NoteCanale(tolta, 0), NoteCanale(origine, 0));
}

TEST_F(RimuoviEcoSfasato, SectionsReplaceTheWholeSongDelay) {
    const std::string origine = Canzone(cartella.file("sfasato.mid"), {0, 0, 0, 0});
    // [960, 2880) at 480 is [1920, 5760) here: only the second and third copies.
    Stato(2, {{960, 2880, 240}});
    const std::string tolta = cartella.file("tolta.mid");
    ASSERT_TRUE(RimuoviEcoSfasatoMidi(origine, tolta, 1));
    EXPECT_EQ(NoteCanale(tolta, 1), (std::vector<TNotaLetta>{{480, 880, 60, 1}, {5760 + 480, 5760 + 880, 63, 100}}));
}

TEST_F(RimuoviEcoSfasato, NothingToDo) {
    const std::string origine = Canzone(cartella.file("sfasato.mid"), {40, 40});
    const std::string uscita = cartella.file("uscita.mid");
    EXPECT_FALSE(RimuoviEcoSfasatoMidi(origine, uscita, 1));  // no state
    Stato(2);
    EXPECT_FALSE(RimuoviEcoSfasatoMidi(origine, uscita, 1));  // no note within the tolerance
    EXPECT_FALSE(RimuoviEcoSfasatoMidi(origine, uscita, 0));  // not a copy
    TStatoEcoSfasato s = StatoEcoSfasato();
    s.EcoSfasatoOff[1] = 0;
    ImpostaStatoEcoSfasato(s);
    EXPECT_FALSE(RimuoviEcoSfasatoMidi(Canzone(cartella.file("esatta.mid"), {0}), uscita, 1));  // no delay
    EXPECT_FALSE(fs::exists(uscita));
}

}  // namespace
