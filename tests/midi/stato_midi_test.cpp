/*
 * Exercises a global settings object, a report text filled from several threads, and the making of
 * randomly named MIDI output files. The file tests lean on the shared random generator: they seed
 * it, draw once and seed it again, so that the number drawn inside the code under test is known
 * beforehand.
 */
#include "midi/stato_midi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "midi/nome_temp_casuale.h"
#include "platform/cartella_temp.h"
#include "platform/casuale.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;

bool SempreGuida(int32_t, double) { return true; }

TEST(StatoMidiCorrector, ResetRestoresTheStartValues) {
    TStatoMidiCorrector& s = StatoMidiCorrector;
    // The fields get values unlike their start values, so a reset that skips one of them fails.
    s.GruppiCorrezione = "X";
    s.GuidaMutata = 3;
    s.GuidaMutata2 = 5;
    s.RinforzoCassaSfz = 1.35;
    s.HookIntenzioneFiati = SempreGuida;
    s.ChiusureFiatiRapporto.Accoda("riga");
    ReimpostaStatoMidiCorrector();
    EXPECT_EQ(s.GruppiCorrezione, "FAVMBCPRG");
    EXPECT_EQ(s.GuidaMutata, -1);
    EXPECT_EQ(s.GuidaMutata2, -1);
    EXPECT_EQ(s.RinforzoCassaSfz, 1.0);
    EXPECT_EQ(s.HookIntenzioneFiati, nullptr);
    EXPECT_EQ(s.ChiusureFiatiRapporto.Prendi(), "");
}

TEST(TestoRapporto, TakingEmptiesAndAppendsFromManyThreadsAreKept) {
    TTestoRapporto rapporto;
    std::vector<std::thread> fili;
    for (int f = 0; f < 4; ++f) {
        fili.emplace_back([&rapporto] {
            for (int i = 0; i < 1000; ++i) rapporto.Accoda("ab");
        });
    }
    // Taking the text before the threads end could miss part of it; after the joins it must hold 4
    // x 1000 x 2 = 8000 bytes.
    for (std::thread& f : fili) f.join();
    const std::string preso = rapporto.Prendi();
    EXPECT_EQ(preso.size(), 8000u);
    // An append split by another thread would show here as a pair such as aa or bb.
    for (size_t i = 0; i < preso.size(); i += 2) ASSERT_EQ(preso.substr(i, 2), "ab");
    EXPECT_EQ(rapporto.Prendi(), "");
}

TEST(NomeFileTempCasuale, UsesOneDrawOfTheSharedGenerator) {
    platform::ImpostaSeme(42);
    const int32_t atteso = platform::Casuale(100000);
    platform::ImpostaSeme(42);
    const std::string nome = NomeFileTempCasuale("groove_");
    const std::string cartella = platform::CartellaTemporanea();
    ASSERT_EQ(nome.rfind(cartella + "groove_", 0), 0u);
    // The 7 is the length of groove_; what remains reads digits, an underscore, the drawn number
    // and .mid.
    const std::string resto = nome.substr(cartella.size() + 7);
    const size_t trattino = resto.find('_');
    ASSERT_NE(trattino, std::string::npos);
    EXPECT_EQ(resto.substr(0, trattino).find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(resto.substr(trattino + 1), std::to_string(atteso) + ".mid");
}

TEST(EseguiPassoMidiNomeCasuale, NeverOverwritesAnEarlierOutputOfTheSameName) {
    // Equally seeded channels draw the same number; in one millisecond they name the same file.
    for (int tentativo = 0; tentativo < 20; ++tentativo) {
        platform::ImpostaSeme(7);
        const std::string primo = NomeFileTempCasuale("doppio_");
        ASSERT_TRUE(platform::ScriviFileBinario(primo, {1}));
        platform::ImpostaSeme(7);
        std::string secondo;
        ASSERT_TRUE(EseguiPassoMidiNomeCasuale("doppio_", secondo, [](std::vector<uint8_t>& b) {
            b = {2};
            return true;
        }));
        // On a clash the suffix goes before the extension: the last 4 characters, .mid, give way
        // to _2.mid.
        const std::string atteso = primo.substr(0, primo.size() - 4) + "_2.mid";
        const bool stessoMillisecondo = secondo == atteso;
        std::vector<uint8_t> letto;
        ASSERT_TRUE(platform::LeggiFileBinario(primo, letto));
        EXPECT_EQ(letto, std::vector<uint8_t>{1});
        ASSERT_TRUE(platform::LeggiFileBinario(secondo, letto));
        EXPECT_EQ(letto, std::vector<uint8_t>{2});
        fs::remove(primo);
        fs::remove(secondo);
        // One real clash is enough. Without it the names already differed by their time part and
        // the suffix was not put to the test, so another round is tried, up to 20.
        if (stessoMillisecondo) return;
    }
    GTEST_SKIP() << "never met the same millisecond twice";
}

TEST(EseguiPassoMidiNomeCasuale, DrawsNoNumberWhenThereIsNothingToWrite) {
    platform::ImpostaSeme(9);
    const int32_t primo = platform::Casuale(100000);
    platform::ImpostaSeme(9);
    std::string uscita = "invariato";
    // A step that returns false ends the call before a number is drawn, so the output name stays
    // as it was and the next draw is still the first one of seed 9.
    EXPECT_FALSE(EseguiPassoMidiNomeCasuale("niente_", uscita, [](std::vector<uint8_t>&) { return false; }));
    EXPECT_EQ(uscita, "invariato");
    EXPECT_EQ(platform::Casuale(100000), primo);
}

}  // namespace
