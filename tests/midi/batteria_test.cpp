/*
 * Checks the drum clean-up steps, which read a MIDI file and write a changed copy into the
 * system's temporary folder. A step returns true and gives the new path when it changed something;
 * otherwise it returns false, leaves the path alone and writes no file, which
 * AttendiNienteDaFare() verifies for all of them. Results are compared as text, one list per
 * track, each event as tick, kind, channel and data bytes in hex. Copies lie outside the test
 * folder, so each test that gets one removes it.
 */
#include "midi/batteria.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cartella_temp.h"
#include "platform/casuale.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;
using Righe = std::vector<std::vector<std::string>>;

class Batteria : public ::testing::Test {
protected:
    CartellaTest cartella;
    std::string ingresso = cartella.file("in.mid");

    void AttendiNienteDaFare(const std::string& prefisso, const std::function<bool(std::string&)>& passo) {
        // Counts the files with the prefix before the step instead of expecting none, so copies
        // left by something else do not matter.
        const size_t prima = FileTempCon(platform::CartellaTemporanea(), prefisso);
        std::string uscita = "invariato";
        EXPECT_FALSE(passo(uscita));
        EXPECT_EQ(uscita, "invariato");
        EXPECT_EQ(FileTempCon(platform::CartellaTemporanea(), prefisso), prima);
    }
};

TEST_F(Batteria, StereoFixCentresPansDropsBalanceAndMergesDoubleHits) {
    // Pans 44 and 84 lie 20 away from the centre and stay; 43 and 85 lie beyond and become 64 (hex
    // 40). Balance goes on channel 9 only. Of two hits on the same tick the louder stays, 110 (hex
    // 6E) over 90, with one release. Hits 10 ticks apart both stay, and so does note 36 at tick
    // 300, whose double is in another track.
    ScriviCanzone(ingresso, {{Controllo(0, 9, 10, 44), Controllo(0, 9, 10, 84), Controllo(0, 9, 10, 43),
                              Controllo(0, 9, 10, 85), Controllo(0, 9, 8, 0), Controllo(0, 3, 8, 0),
                              Controllo(0, 3, 10, 0), Nota(0, 9, 38, 90), Nota(0, 9, 38, 110), Spenta(30, 9, 38),
                              Spenta(30, 9, 38), Nota(100, 9, 38, 90), Spenta(105, 9, 38), Nota(110, 9, 38, 70),
                              Spenta(140, 9, 38), Nota(200, 9, 42, 100), Nota(200, 9, 42, 60), Spenta(230, 9, 42),
                              Spenta(230, 9, 42), Nota(300, 9, 36, 80)},
                             {Nota(300, 9, 36, 80), Spenta(320, 9, 36)}});
    platform::ImpostaSeme(5);
    const int32_t numero = platform::Casuale(100000);
    // The same seed again makes the step draw the number just read, so the end of the file name is
    // known in advance. This holds only while the name takes the generator's first draw.
    platform::ImpostaSeme(5);
    std::string uscita;
    ASSERT_TRUE(CorreggiStereoBatteria(ingresso, uscita));
    EXPECT_EQ(DescriviTracce(uscita),
              (Righe{{"0:B0.9.0A.2C", "0:B0.9.0A.54", "0:B0.9.0A.40", "0:B0.9.0A.40", "0:B0.3.08.00", "0:B0.3.0A.00",
                      "0:90.9.26.6E", "30:80.9.26.00", "100:90.9.26.5A", "105:80.9.26.00", "110:90.9.26.46",
                      "140:80.9.26.00", "200:90.9.2A.64", "230:80.9.2A.00", "300:90.9.24.50"},
                     {"300:90.9.24.50", "320:80.9.24.00"}}));
    // Second naming form: folder, prefix, milliseconds, one draw of the shared generator.
    const std::string nome = fs::path(uscita).filename().string();
    EXPECT_EQ(uscita.rfind(platform::CartellaTemporanea() + "batteria_", 0), 0u);
    EXPECT_TRUE(nome.ends_with("_" + std::to_string(numero) + ".mid")) << nome;
    fs::remove(uscita);
}

TEST_F(Batteria, StereoFixWithNothingToDoWritesNothing) {
    // Drum pan is already at the centre; balance, pan and double notes on channel 0 are not the
    // drums' and must not count.
    ScriviCanzone(ingresso, {{Controllo(0, 9, 10, 64), Controllo(0, 0, 8, 0), Controllo(0, 0, 10, 0),
                              Nota(0, 9, 38, 90), Nota(0, 0, 38, 90), Nota(0, 0, 38, 90)}});
    AttendiNienteDaFare("batteria_", [&](std::string& u) { return CorreggiStereoBatteria(ingresso, u); });
    ScriviCanzone(ingresso, {{Nota(0, 0, 60, 90)}});
    AttendiNienteDaFare("batteria_", [&](std::string& u) { return CorreggiStereoBatteria(ingresso, u); });
}

TEST_F(Batteria, VelocityFactorsTouchOnlyTheirDrums) {
    struct TCaso {
        const char* nome;
        std::function<bool(const std::string&, std::string&, double)> passo;
        double fattore;
        uint8_t nota;
        uint8_t velocita;
        uint8_t attesa;
    };
    // The product is rounded and kept from 1 to 127: 100 x 1.35 = 135 gives 127, 127 x 0.7 = 88.9
    // gives 89, and 100 x 0.001 = 0.1 gives 1. Zero would turn the hit into a note-off.
    const std::vector<TCaso> casi = {
        {"kick 100 x 1.35", RinforzaCassaMidi, 1.35, 36, 100, 127},
        {"kick 80 x 1.35", RinforzaCassaMidi, 1.35, 35, 80, 108},
        {"castanets 100 x 0.7", AbbassaCastanetsMidi, 0.7, 85, 100, 70},
        {"side stick 127 x 0.7", AbbassaCastanetsMidi, 0.7, 37, 127, 89},
        {"tiny factor keeps a hit", AbbassaCastanetsMidi, 0.001, 37, 100, 1},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The same note on a melodic channel and another drum note stay as they are.
        ScriviCanzone(ingresso, {{Nota(0, 9, caso.nota, caso.velocita), Spenta(10, 9, caso.nota),
                                  Nota(0, 2, caso.nota, caso.velocita), Nota(0, 9, 38, 100)}});
        std::string uscita;
        ASSERT_TRUE(caso.passo(ingresso, uscita, caso.fattore));
        EXPECT_EQ(DescriviTracce(uscita),
                  (Righe{{Descrivi(Nota(0, 9, caso.nota, caso.attesa)), Descrivi(Nota(0, 2, caso.nota, caso.velocita)),
                          "0:90.9.26.64", Descrivi(Spenta(10, 9, caso.nota))}}));
        fs::remove(uscita);
    }
}

TEST_F(Batteria, VelocityFactorsWithNothingToChangeWriteNothing) {
    // Kicks at 127 cannot grow, the other notes are no kick on channel 9, and there is no castanet
    // or side stick for the second step.
    ScriviCanzone(ingresso, {{Nota(0, 9, 36, 127), Nota(0, 9, 35, 127), Nota(0, 9, 38, 60), Nota(0, 1, 36, 60)}});
    AttendiNienteDaFare("cassa_", [&](std::string& u) { return RinforzaCassaMidi(ingresso, u, 1.35); });
    AttendiNienteDaFare("castanets_", [&](std::string& u) { return AbbassaCastanetsMidi(ingresso, u, 0.7); });
    // A file that cannot be read ends the same way as one with nothing to change.
    AttendiNienteDaFare("cassa_", [&](std::string& u) { return RinforzaCassaMidi(cartella.file("manca.mid"), u, 2); });
    // 1 x 0.7 rounds back to 1: no change.
    ScriviCanzone(ingresso, {{Nota(0, 9, 37, 1), Nota(0, 9, 85, 1)}});
    AttendiNienteDaFare("castanets_", [&](std::string& u) { return AbbassaCastanetsMidi(ingresso, u, 0.7); });
}

TEST_F(Batteria, AMissingTrackChunkIsAFailure) {
    // The header counts two tracks, the file holds one.
    ScriviFile(ingresso, FileMidi(1, 2, 480, {ChunkTraccia({0x00, 0x99, 0x24, 0x40, 0x00, 0xFF, 0x2F, 0x00})}));
    // The one track present has a kick at 64 that the factor would raise, so the false result
    // comes from the track count.
    AttendiNienteDaFare("cassa_", [&](std::string& u) { return RinforzaCassaMidi(ingresso, u, 1.35); });
    // Any chunk type counts as a track, and a chunk cut short is read as far as it goes.
    ScriviFile(ingresso, FileMidi(1, 2, 480,
                                  {Bytes{'X', 'T', 'r', 'k', 0, 0, 0, 0},
                                   ChunkTracciaConLunghezza({0x00, 0x99, 0x24, 0x40}, 100)}));
    std::string uscita;
    ASSERT_TRUE(RinforzaCassaMidi(ingresso, uscita, 1.35));
    // The foreign chunk counts as an empty first track. The second announces 100 bytes but holds
    // 4, enough for its kick: 64 x 1.35 = 86.4, so 86, hex 56.
    EXPECT_EQ(DescriviTracce(uscita), (Righe{{}, {"0:90.9.24.56"}}));
    fs::remove(uscita);
}

}  // namespace
