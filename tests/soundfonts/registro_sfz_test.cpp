// Register and tune copies of SFZ banks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cartella_temp.h"
#include "soundfonts/registro_sfz.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

void Scrivi(const std::string& percorso, const std::string& testo) {
    // The stream creates no folders, so the parents come first. Binary mode keeps the \r\n of some
    // banks as written, and the unnamed stream closes at the semicolon, so the text is on disk
    // before the next call reads it.
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

// The copy's text after its three header lines.
std::string Corpo(const std::string& variante) {
    std::string testo = Leggi(variante);
    // Each pass drops the text up to and including the first newline. With no newline left, find
    // returns npos, npos + 1 wraps to 0 and nothing is erased.
    for (int i = 0; i < 3; ++i) testo.erase(0, testo.find('\n') + 1);
    return testo;
}

// The temporary folder outlives a test and may already hold copies, so the count has meaning just
// as a difference between two moments.
size_t VariantiNellaCartella() {
    size_t n = 0;
    for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea())) {
        if (voce.path().filename().string().starts_with("zor_registro_")) ++n;
    }
    return n;
}

class RegistroSfz : public ::testing::Test {
protected:
    // Four bytes are no playable sound: these tests need the samples to exist, not to be decoded.
    // The space in the second name tries paths that must not be cut at the first blank.
    void SetUp() override {
        Scrivi(cartella_.file("campioni/a.wav"), "RIFF");
        Scrivi(cartella_.file("campioni/b c.wav"), "RIFF");
    }
    // Each call overwrites the same banco.sfz and returns the same path, so a test holds one bank
    // at a time.
    std::string Banco(const std::string& testo) {
        const std::string percorso = cartella_.file("banco.sfz");
        Scrivi(percorso, testo);
        return percorso;
    }
    // Copies live in another folder, where a relative sample path would lead nowhere, so the tests
    // expect this absolute one.
    std::string Campione(const std::string& nome) { return (cartella_.percorso() / "campioni" / nome).string(); }

    CartellaTest cartella_;
    std::string variante_, messaggio_;
};

TEST_F(RegistroSfz, RegionsGetTheirShiftInPlaceOrRightAfterTheHeader) {
    // The first region's own 2 replaces the group's 1 and becomes 2 - 12 = -10 in place; the other
    // three inherit 1 and get 1 - 12 = -11. The header is matched with a capital too, and text
    // after // neither counts as a region nor changes.
    const std::string banco = Banco(
        "// bank\r\n"
        "<group> transpose=1\r\n"
        "<region> transpose=2\r\nsample=campioni/a.wav\r\n"
        "<region>\nsample=campioni\\a.wav\n"
        "<Region>sample=\"campioni/b c.wav\"\n"
        "//sample=manca.wav\n"
        "<region> sample=" + Campione("a.wav") + "\n// transpose=7\n");
    ASSERT_TRUE(PreparaRegistroSfz(banco, -12, variante_, messaggio_)) << messaggio_;
    EXPECT_EQ(messaggio_, "registro audio -12 semitoni, 4 regioni, mappatura MIDI conservata");
    EXPECT_EQ(variante_.rfind(platform::CartellaTemporanea() + "zor_registro_", 0), 0u);
    // A prefix of 13 characters, 32 that tell copies apart and 4 for the extension.
    EXPECT_EQ(fs::path(variante_).filename().string().size(), 13u + 32u + 4u);
    // Comparing the whole file also fixes the rewriting around the shift: \r\n becomes \n, the
    // backslash a slash, the quotes go and each live sample path is absolute. The inserted text
    // brings a blank on both sides, hence two blanks before a sample that already had one.
    EXPECT_EQ(Leggi(variante_),
              "// ZOR_REGISTRO_V1\n// source=" + banco + "\n// offset=-12\n"
              "// bank\n"
              "<group> transpose=1\n"
              "<region> transpose=-10\nsample=" + Campione("a.wav") + "\n" +
              "<region> transpose=-11 \nsample=" + Campione("a.wav") + "\n" +
              "<region> transpose=-11 sample=" + Campione("b c.wav") + "\n" +
              "//sample=manca.wav\n" +
              "<region> transpose=-11  sample=" + Campione("a.wav") + "\n// transpose=7\n");

    std::string sorgente;
    int32_t offset = 0;
    EXPECT_TRUE(SorgenteRegistroSfz(variante_, sorgente, offset));
    EXPECT_EQ(sorgente, banco);
    EXPECT_EQ(offset, -12);
    // A bank with no header counts as its own source: the call returns false but still sets the
    // path to the one asked for and the offset to 0.
    EXPECT_FALSE(SorgenteRegistroSfz(banco, sorgente, offset));
    EXPECT_EQ(sorgente, banco);
    EXPECT_EQ(offset, 0);
}

TEST_F(RegistroSfz, ValuesAreInheritedThroughGlobalMasterAndGroup) {
    const std::string a = "sample=" + Campione("a.wav");
    const std::string banco = Banco("<control> transpose=1 transpose=2\n<global> transpose=3\n<region> " + a +
                                    "\n<master>\n<region> " + a + "\n<master> transpose=5\n<group>\n<region> " + a +
                                    "\n<group> transpose=-4\n<region> " + a + "\n<global>\n<region> " + a + "\n");
    // The nearest level with a value wins and values do not add up: 3 + 7 = 10 from the global,
    // also under a master without one; 5 + 7 = 12 through an empty group; -4 + 7 = 3 from the last
    // group. A new global header clears what came before, so the last region gets 0 + 7. The
    // control header takes no part, even with a double transpose.
    ASSERT_TRUE(PreparaRegistroSfz(banco, 7, variante_, messaggio_)) << messaggio_;
    EXPECT_EQ(Corpo(variante_), "<control> transpose=1 transpose=2\n<global> transpose=3\n<region> transpose=10  " + a +
                                    "\n<master>\n<region> transpose=10  " + a +
                                    "\n<master> transpose=5\n<group>\n<region> transpose=12  " + a +
                                    "\n<group> transpose=-4\n<region> transpose=3  " + a +
                                    "\n<global>\n<region> transpose=7  " + a + "\n");
}

TEST_F(RegistroSfz, TuneCopyHasNoHeaderAndNeedsWholeCents) {
    const std::string a = "sample=" + Campione("a.wav");
    // The first region's -3 + 10 becomes 7 in place; the second has no tune and gets 0 + 10 after
    // its header.
    ASSERT_TRUE(PreparaTuneSfz(Banco("<region> tune=-3 " + a + "\n<region>" + a + "\n"), 10, variante_, messaggio_))
        << messaggio_;
    EXPECT_EQ(messaggio_, "registro audio 0 semitoni, 2 regioni, mappatura MIDI conservata");
    EXPECT_EQ(Leggi(variante_), "<region> tune=7 " + a + "\n<region> tune=10 " + a + "\n");
    std::string sorgente;
    int32_t offset = 5;
    // Without header lines the copy cannot name the bank it came from, so it reads as its own
    // source.
    EXPECT_FALSE(SorgenteRegistroSfz(variante_, sorgente, offset));
    EXPECT_EQ(sorgente, variante_);

    // A fraction, a trailing letter, a fine_tune or a second value in one region leaves no single
    // whole tune to add to. The call then refuses, hands back the bank and leaves the message
    // empty.
    for (const std::string& corpo : {"<region> tune=5.5 " + a + "\n", "<region> tune=5x " + a + "\n",
                                     "<region> fine_tune=5 " + a + "\n", "<region> tune=1 tune=2 " + a + "\n"}) {
        const std::string banco = Banco(corpo);
        EXPECT_FALSE(PreparaTuneSfz(banco, 10, variante_, messaggio_)) << corpo;
        EXPECT_EQ(variante_, banco);
        EXPECT_EQ(messaggio_, "") << corpo;
    }
    // A comment right after the number is no part of it.
    EXPECT_TRUE(PreparaTuneSfz(Banco("<region> tune=5// cents\n" + a + "\n"), -2, variante_, messaggio_));
    EXPECT_EQ(Leggi(variante_), "<region> tune=3// cents\n" + a + "\n");
}

TEST_F(RegistroSfz, RefusalsKeepTheBankAndSayWhy) {
    const std::string a = "sample=" + Campione("a.wav");
    struct Caso {
        std::string testo;
        std::string messaggio;
    };
    // A sample path must end its line, hold no $ and lead to a file; the not-found message repeats
    // it as written. The include and macro words count in capitals too. A sample outside a region
    // does not make one. A repeated or oversized transpose is refused with an empty message.
    const std::vector<Caso> casi = {
        {"<region> sample=campioni/a.wav lokey=60\n", "sample con sintassi complessa: percorso MIDI precedente conservato"},
        {"<region> sample=$KIT/a.wav\n", "sample con sintassi complessa: percorso MIDI precedente conservato"},
        {"<region> sample=campioni/zz.wav\n", "sample non trovato: campioni/zz.wav"},
        {"#include \"x.sfz\"\n<region> " + a + "\n", "SFZ con include/macro/default_path: percorso MIDI precedente conservato"},
        {"#DEFINE $X 1\n<region> " + a + "\n", "SFZ con include/macro/default_path: percorso MIDI precedente conservato"},
        {"<control> Default_Path=campioni/\n<region> sample=a.wav\n",
         "SFZ con include/macro/default_path: percorso MIDI precedente conservato"},
        {a + "\n", "nessuna regione SFZ"},
        {"<group> transpose=2\n" + a + "\n", "nessuna regione SFZ"},
        {"<region> transpose=1 transpose=2 " + a + "\n", ""},
        // Long runs (a regular expression's matcher recursed once per character of them).
        {"<region> sample=campioni/a.wav" + std::string(300000, ' ') + "lokey=60\n",
         "sample con sintassi complessa: percorso MIDI precedente conservato"},
        {"<region> transpose=" + std::string(300000, '1') + " " + a + "\n", ""},
    };
    for (const Caso& c : casi) {
        const std::string banco = Banco(c.testo);
        EXPECT_FALSE(PreparaRegistroSfz(banco, 2, variante_, messaggio_)) << c.testo;
        // On refusal the output is the bank's own path, so a caller has a path to load whatever
        // the result.
        EXPECT_EQ(variante_, banco);
        EXPECT_EQ(messaggio_, c.messaggio) << c.testo;
    }
    const std::string banco = Banco("<region> " + a + "\n");
    // One step past the limit on both sides: 48 semitones pass below. Tune has a limit of its own,
    // where -35 passes and 36 does not.
    for (int32_t semitoni : {49, -49}) {
        EXPECT_FALSE(PreparaRegistroSfz(banco, semitoni, variante_, messaggio_));
        EXPECT_EQ(messaggio_, "SFZ o registro non valido");
    }
    EXPECT_FALSE(PreparaTuneSfz(banco, 36, variante_, messaggio_));
    EXPECT_EQ(messaggio_, "SFZ o registro non valido");
    EXPECT_FALSE(PreparaRegistroSfz(cartella_.file("manca.sfz"), 1, variante_, messaggio_));
    EXPECT_EQ(variante_, cartella_.file("manca.sfz"));
    EXPECT_EQ(messaggio_, "SFZ o registro non valido");
    EXPECT_TRUE(PreparaRegistroSfz(banco, 48, variante_, messaggio_));
    EXPECT_TRUE(PreparaTuneSfz(banco, -35, variante_, messaggio_));
}

TEST_F(RegistroSfz, NoShiftWritesNothingAndAKnownCopyIsReused) {
    const std::string banco = Banco("<region> sample=" + Campione("a.wav") + "\n");
    const size_t prima = VariantiNellaCartella();
    EXPECT_TRUE(PreparaRegistroSfz(banco, 0, variante_, messaggio_));
    // With no shift the call succeeds and names the bank itself, so callers can use the output
    // path without a special case.
    EXPECT_EQ(variante_, banco);
    EXPECT_EQ(messaggio_, "");
    EXPECT_TRUE(PreparaTuneSfz(banco, 0, variante_, messaggio_));
    EXPECT_EQ(variante_, banco);
    EXPECT_EQ(VariantiNellaCartella(), prima);

    ASSERT_TRUE(PreparaRegistroSfz(banco, 3, variante_, messaggio_));
    const std::string prima_copia = variante_;
    // The mark is a witness: a second call that wrote the file again would erase it.
    std::ofstream(prima_copia, std::ios::app) << "// marked\n";
    ASSERT_TRUE(PreparaRegistroSfz(banco, 3, variante_, messaggio_));
    EXPECT_EQ(variante_, prima_copia);
    EXPECT_NE(Leggi(variante_).find("// marked"), std::string::npos);  // not written again
    EXPECT_EQ(VariantiNellaCartella(), prima + 1);

    // Another shift, a tune copy or a changed bank is another file.
    ASSERT_TRUE(PreparaRegistroSfz(banco, 4, variante_, messaggio_));
    EXPECT_NE(variante_, prima_copia);
    ASSERT_TRUE(PreparaTuneSfz(banco, 3, variante_, messaggio_));
    EXPECT_NE(variante_, prima_copia);
    // Same path and same shift, other text: the copy's name must depend on more than those two, or
    // a changed bank would be served its old copy.
    Banco("<region> sample=" + Campione("b c.wav") + "\n");
    ASSERT_TRUE(PreparaRegistroSfz(banco, 3, variante_, messaggio_));
    EXPECT_NE(variante_, prima_copia);
}

TEST_F(RegistroSfz, ThreadsPreparingTheSameCopyAllGetIt) {
    const std::string banco = Banco("<region> sample=" + Campione("a.wav") + "\n");
    std::vector<std::string> varianti(8);
    // Not a vector of bool, which packs its elements into shared bits: threads writing neighbours
    // would race. Both vectors have their full size before the threads start, so no element moves.
    std::vector<int> esiti(8, 0);
    std::vector<std::thread> fili;
    for (size_t i = 0; i < varianti.size(); ++i) {
        // The index is copied because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads, joined below. The message is local, since all eight
        // would write the fixture's at once.
        fili.emplace_back([&, i] {
            std::string messaggio;
            esiti[i] = PreparaRegistroSfz(banco, -5, varianti[i], messaggio) ? 1 : 0;
        });
    }
    for (std::thread& f : fili) f.join();
    for (size_t i = 0; i < varianti.size(); ++i) {
        EXPECT_EQ(esiti[i], 1);
        EXPECT_EQ(varianti[i], varianti[0]);
    }
    for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea())) {
        EXPECT_FALSE(voce.path().string().ends_with(".tmp")) << voce.path();
    }
    EXPECT_EQ(Corpo(varianti[0]), "<region> transpose=-5  sample=" + Campione("a.wav") + "\n");
}

TEST_F(RegistroSfz, HeaderReaderWantsAllThreeLinesAndAnExistingSource) {
    const std::string sorgenteVera = Banco("<region>\n");
    struct Caso {
        std::string testo;
        bool valido;
        std::string sorgente;
        int32_t offset;
    };
    const std::string variante = cartella_.file("v.sfz");
    // A file with all three lines reports its source even when the offset is no number (then 0) or
    // the source does not exist (then the offset as read). With a line missing or another version
    // mark it counts as a plain bank: its own path and 0.
    const std::vector<Caso> casi = {
        {"// ZOR_REGISTRO_V1\n// source=" + sorgenteVera + "\n// offset=-7\n", true, sorgenteVera, -7},
        {"// ZOR_REGISTRO_V1\r\n// source=" + sorgenteVera + "\r\n// offset=12\r\n<region>\n", true, sorgenteVera, 12},
        {"// ZOR_REGISTRO_V1\n// source=" + sorgenteVera + "\n// offset=x\n", false, sorgenteVera, 0},
        {"// ZOR_REGISTRO_V1\n// source=/non/esiste.sfz\n// offset=2\n", false, "/non/esiste.sfz", 2},
        {"// ZOR_REGISTRO_V1\n// source=" + sorgenteVera + "\n", false, variante, 0},
        {"// ZOR_REGISTRO_V2\n// source=" + sorgenteVera + "\n// offset=1\n", false, variante, 0},
    };
    for (const Caso& c : casi) {
        Scrivi(variante, c.testo);
        std::string sorgente;
        // No row expects 99, so a call that left the offset untouched would show.
        int32_t offset = 99;
        EXPECT_EQ(SorgenteRegistroSfz(variante, sorgente, offset), c.valido) << c.testo;
        EXPECT_EQ(sorgente, c.sorgente) << c.testo;
        EXPECT_EQ(offset, c.offset) << c.testo;
    }
    std::string sorgente;
    int32_t offset = 99;
    EXPECT_FALSE(SorgenteRegistroSfz(cartella_.file("manca.sfz"), sorgente, offset));
    EXPECT_EQ(offset, 0);
}

}  // namespace
