// The bank tuning table: its look-ups and verdicts on stored lines as a table of cases, then
// real measurements of detuned banks, SFZ through the project's sfizz_render and SF2 turned
// back from the SFZ by polyphone through fluidsynth, and a missing renderer that stores
// nothing for the families it could not measure.
#include "soundfonts/tabella_intonazione_banchi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <chrono>
#include <thread>

#include "platform/processo.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "settings/valutazione_banchi.h"
#include "soundfonts/log_intonazione.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

const std::string kSfizz = std::string(TOBRISA_BUILD_DIR) + "/bin/sfizz_render";
const std::string kFFmpeg = "/usr/bin/ffmpeg";
const std::string kFluidsynth = "/usr/bin/fluidsynth";

class TabellaIntonazioneTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(c.file("home/Music"));
        ambiente.Imposta("HOME", c.file("home"));
        AzzeraCartelleZor();
        AzzeraTabellaIntonazioneBanchi();
        NuovaAnalisiIntonazione();
        TuneLog = [this](const std::string& riga) { log.push_back(riga); };
    }
    void TearDown() override {
        TuneLog = nullptr;
        AzzeraTabellaIntonazioneBanchi();
        AzzeraCartelleZor();
    }
    void Righe(const std::vector<std::string>& righe) {
        std::ofstream f(PercorsoIntonazioneBanchi(), std::ios::binary | std::ios::app);
        for (const std::string& r : righe) f << r << "\n";
        AzzeraTabellaIntonazioneBanchi();
    }
    std::string Riga(const std::string& banco, int32_t famiglia, const std::string& resto) {
        return ChiaveIntonazioneBanco(banco, famiglia) + "\t" + resto;
    }

    CartellaTest c;
    AmbienteProva ambiente;
    std::vector<std::string> log;
};

TEST_F(TabellaIntonazioneTest, StoredLinesAndVerdicts) {
    const std::string sf2 = c.file("b.sf2"), piano = c.file("Grand PIANO.sfz"), sfz = c.file("corde.sfz");
    for (const std::string& f : {sf2, piano, sfz}) ScriviContenuto(f, "x");
    Righe({Riga(sf2, 0, "5\t20\t6"), Riga(sf2, 1, "5\t20\t6"), Riga(sf2, 0, "0\t0\t6"), Riga(sf2, 2, "0\t0\t0"),
           Riga(sf2, 3, "-12.4\t1\t5"), Riga(sf2, 4, "1\t2"), Riga(piano, -1, "2\t20\t6"), Riga(sfz, -1, "2\t20\t6"),
           "senza tab"});
    const struct {
        std::string banco;
        int32_t famiglia;
        int32_t atteso;
    } casi[] = {{sf2, 0, 1}, {sf2, 1, 0}, {sf2, 2, -1}, {sf2, 3, 0}, {sf2, 4, -1}, {sf2, 5, -1},
                {piano, 7, 1}, {sfz, 7, 0}};
    for (const auto& caso : casi)
        EXPECT_EQ(BancoIntonatoPerFamiglia(caso.banco, caso.famiglia, 8, 8), caso.atteso) << caso.banco << caso.famiglia;
    double m = 0, d = 0;
    int32_t n = 0;
    EXPECT_TRUE(CercaIntonazioneBanco(sf2, 2, m, d, n)) << "count 0 is found";
    EXPECT_FALSE(IntonazioneBancoFamiglia(sf2, 2, m, d, n)) << "and reads as not measured";
    ASSERT_TRUE(IntonazioneBancoFamiglia(sf2, 0, m, d, n));
    EXPECT_EQ(m, 5) << "the first line of a key counts";
    // Two families out of tune (1 and 3) among those measured: in tune; a third: out of tune.
    SetLanguage(langIT);
    int32_t misurate = 0, stonate = 0;
    std::string testo;
    EXPECT_EQ(ValutaBancoGlobale(sf2, misurate, stonate, testo), 1);
    EXPECT_EQ(misurate, 3);
    EXPECT_EQ(stonate, 2);
    EXPECT_NE(testo.find(" (-12 cent)"), std::string::npos) << testo;
    Righe({Riga(sf2, 5, "12.4\t1\t6")});
    EXPECT_EQ(ValutaBancoGlobale(sf2, misurate, stonate, testo), 0);
    EXPECT_NE(testo.find(" (+12 cent)"), std::string::npos) << testo;
    EXPECT_EQ(ValutaBancoGlobale(sfz, misurate, stonate, testo), 0);
    EXPECT_EQ(testo, "(SFZ)");
    EXPECT_EQ(ValutaBancoGlobale(c.file("manca.sf2"), misurate, stonate, testo), -1);
    // Saved again: a new key, the old lines stay.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ScriviContenuto(sf2, "xy");
    EXPECT_EQ(BancoIntonatoPerFamiglia(sf2, 0, 8, 8), -1);
    EXPECT_EQ(ValutaBancoGlobale(sf2, misurate, stonate, testo), -1);
    // Ten families still missing make four items of 3, 3, 3 and 1.
    Righe({Riga(sf2, 0, "0\t0\t0"), Riga(sf2, 1, "0\t0\t0"), Riga(sf2, 2, "0\t0\t0"), Riga(sf2, 3, "0\t0\t0"),
           Riga(sf2, 4, "0\t0\t0"), Riga(sf2, 5, "0\t0\t0"), Riga(sf2, 6, "0\t0\t0"), Riga(sf2, 7, "0\t0\t0"),
           Riga(sf2, 8, "0\t0\t0"), Riga(sf2, 9, "0\t0\t0"), Riga(sf2, 10, "0\t0\t0"), Riga(sf2, 11, "0\t0\t0")});
    std::vector<TLavoroFam> lavori;
    EXPECT_TRUE(AggiungiLavoriBanco(sf2, false, lavori));
    ASSERT_EQ(lavori.size(), 4u);
    EXPECT_EQ(lavori[0].Famiglie, (std::vector<int32_t>{12, 13, 14}));
    EXPECT_EQ(lavori[3].Famiglie, (std::vector<int32_t>{22}));
}

// Debian's default-GM.sf2 is a link to FluidR3_GM.sf2: one bank, one set of lines, whichever
// name measured it; lines kept under the link's own name before are still read.
TEST_F(TabellaIntonazioneTest, ABankAndALinkToItShareTheirMeasures) {
    const std::string banco = c.file("FluidR3_GM.sf2"), link = c.file("default-GM.sf2");
    ScriviContenuto(banco, "x");
    fs::create_symlink(banco, link);
    EXPECT_EQ(ChiaveIntonazioneBanco(link, 3), ChiaveIntonazioneBanco(banco, 3));
    Righe({Riga(link, 0, "5\t20\t6"), Riga(banco, 1, "20\t1\t6"),
           link + "|" + ChiaveIntonazioneBanco(banco, 2).substr(banco.size() + 1) + "\t1\t1\t6"});
    const struct {
        std::string banco;
        int32_t famiglia;
        int32_t atteso;
    } casi[] = {{banco, 0, 1}, {link, 0, 1}, {banco, 1, 0}, {link, 1, 0}, {link, 2, 1}, {banco, 4, -1}, {link, 4, -1}};
    for (const auto& caso : casi)
        EXPECT_EQ(BancoIntonatoPerFamiglia(caso.banco, caso.famiglia, 8, 8), caso.atteso) << caso.banco << caso.famiglia;
    std::vector<TLavoroFam> lavori;
    AggiungiLavoriBanco(link, false, lavori);
    ASSERT_FALSE(lavori.empty());
    EXPECT_EQ(lavori[0].Famiglie, (std::vector<int32_t>{3, 4, 5})) << "the families measured are not asked again";
}

// Real banks: TimGM6mb's square wave 20 cents sharp as an SFZ and as an SF2 made by polyphone.
class TabellaIntonazioneRealeTest : public TabellaIntonazioneTest {
protected:
    void SetUp() override {
        if (CartellaSfzTim().empty() || !fs::exists(kSfizz) || !fs::exists("/usr/bin/polyphone"))
            GTEST_SKIP() << "no exported TimGM6mb banks, sfizz_render or polyphone";
        TabellaIntonazioneTest::SetUp();
        fs::copy_file(CartellaSfzTim() + "/samples/Square Wave C1.wav", c.file("square.wav"));
        for (const auto& [nome, tune] : {std::pair<std::string, int>{"stonato", 20}, {"intonato", 0}})
            ScriviContenuto(c.file(nome + ".sfz"),
                            "<region>\nsample=square.wav\nlokey=0 hikey=127\npitch_keycenter=48\n"
                            "loop_mode=loop_continuous\nloop_start=3\nloop_end=339\ntune=" +
                                std::to_string(tune) + "\n");
    }
    std::string Sf2(const std::string& nome) {
        platform::OpzioniProcesso opzioni;
        opzioni.imposta = {{"QT_QPA_PLATFORM", "offscreen"}};
        const auto r = platform::EseguiProgramma(
            "/usr/bin/polyphone", {"-1", "-i", c.file(nome + ".sfz"), "-d", c.percorso().string(), "-o", nome}, opzioni);
        EXPECT_EQ(r.codiceUscita, 0) << r.uscita;
        return c.file(nome + ".sf2");
    }
    std::vector<std::string> RigheFile() {
        std::vector<std::string> righe;
        std::ifstream f(PercorsoIntonazioneBanchi());
        for (std::string r; std::getline(f, r);) righe.push_back(r);
        return righe;
    }
};

TEST_F(TabellaIntonazioneRealeTest, SfzBanksMeasuredOnceAndAMissingRendererStoresNothing) {
    int32_t nuove = 0;
    const std::vector<std::string> banchi = {c.file("stonato.sfz"), c.file("intonato.sfz"), c.file("x.sf2")};
    EXPECT_TRUE(MisuraBanchiIntonazione(banchi, true, "/nessuno/sfizz_render", kFFmpeg, nullptr, nuove));
    EXPECT_EQ(nuove, 0);
    EXPECT_TRUE(RigheFile().empty());
    EXPECT_TRUE(MisuraBanchiIntonazione(banchi, true, kSfizz, kFFmpeg, nullptr, nuove));
    EXPECT_EQ(nuove, 2);
    EXPECT_EQ(BancoIntonatoPerFamiglia(c.file("stonato.sfz"), 3, 8, 8), 0);
    EXPECT_EQ(BancoIntonatoPerFamiglia(c.file("intonato.sfz"), 3, 8, 8), 1);
    double m = 0, d = 0;
    int32_t n = 0;
    ASSERT_TRUE(IntonazioneBancoFamiglia(c.file("stonato.sfz"), -1, m, d, n));
    EXPECT_NEAR(m, 20, 3);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(RigheFile().size(), 2u);
    log.clear();
    EXPECT_TRUE(MisuraBanchiIntonazione(banchi, true, kSfizz, kFFmpeg, nullptr, nuove));
    EXPECT_EQ(nuove, 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0],
              "intonazione: banchi SFZ: 0 banchi da misurare su 3 trovati, 0 lavori su " +
                  log[0].substr(log[0].find(" lavori su ") + 11));
}

TEST_F(TabellaIntonazioneRealeTest, Sf2FamiliesFromPolyphone) {
    if (!fs::exists(kFluidsynth)) GTEST_SKIP() << "no fluidsynth";
    const std::string sf2 = Sf2("stonato");
    int32_t nuove = 0;
    EXPECT_TRUE(MisuraBanchiIntonazione({sf2}, false, "/nessuno/fluidsynth", kFFmpeg, nullptr, nuove));
    EXPECT_EQ(nuove, 21) << "the families without a program are stored, the piano is not";
    EXPECT_EQ(BancoIntonatoPerFamiglia(sf2, 0, 8, 8), -1);
    EXPECT_TRUE(MisuraBanchiIntonazione({sf2}, false, kFluidsynth, kFFmpeg, nullptr, nuove));
    EXPECT_EQ(nuove, 1);
    EXPECT_EQ(BancoIntonatoPerFamiglia(sf2, 0, 8, 8), 0);
    EXPECT_EQ(BancoIntonatoPerFamiglia(sf2, 1, 8, 8), -1) << "no program of the family: count 0";
    EXPECT_EQ(RigheFile().size(), 22u);
}

}  // namespace
