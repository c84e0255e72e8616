// In-tune copies of SFZ banks: the measurement plan and isolated banks as tables, and real
// runs through the project's sfizz_render on banks built from TimGM6mb's square wave as
// polyphone exported it, with regions tuned a known number of cents off, round robins and
// velocity layers.
#include "soundfonts/banco_sfz_intonato.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "services/cartelle.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/misura_banco_sfz.h"
#include "soundfonts/opcode_sfz.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

const std::string kSfizz = std::string(TOBRISA_BUILD_DIR) + "/bin/sfizz_render";
const std::string kFFmpeg = "/usr/bin/ffmpeg";

TRegSfz Regione(int lo, int hi, bool misurabile = true) {
    TRegSfz r;
    r.LoVel = lo;
    r.HiVel = hi;
    r.Misurabile = misurabile;
    return r;
}

TEST(PianoBancoSfz, Velocities) {
    const struct {
        std::vector<std::pair<int, int>> strati;
        std::vector<int32_t> attese;
    } casi[] = {
        {{{0, 127}}, {63, 100}},
        {{{0, 31}, {32, 63}, {64, 95}, {96, 127}}, {20, 47, 79, 111}},
        {{{20, 20}, {40, 40}, {60, 60}, {75, 75}, {90, 90}, {105, 105}, {120, 120}}, {20, 40, 60, 90, 120}},
        {{{90, 90}}, {64, 90, 110}},
        {{{50, 60}, {52, 58}}, {55, 100}},
        {{}, {64, 100}},
    };
    for (const auto& caso : casi) {
        std::vector<TRegSfz> regioni;
        for (const auto& [lo, hi] : caso.strati) regioni.push_back(Regione(lo, hi));
        regioni.push_back(Regione(0, 0, false));
        EXPECT_EQ(VelocitaPianoSfz(regioni), caso.attese);
    }
}

TRunBancoSfz RunDaTesto(const CartellaTest& c, const std::string& testo) {
    ScriviContenuto(c.file("b.sfz"), testo);
    TRunBancoSfz run;
    run.Banco = c.file("b.sfz");
    CaricaTestoSfz(run.Banco, c.percorso().string(), run.Lettura, 0);
    std::string unito;
    for (const std::string& r : run.Lettura.Righe) unito += r + "\n";
    TokenizzaSfz(unito, run.Token);
    RegioniSfz(run.Token, run.Lettura, run.Regioni);
    return run;
}

TEST(PianoBancoSfz, NotesRoundRobinsAndIsolatedText) {
    const CartellaTest c;
    fs::create_directories(c.percorso() / "s");
    ScriviContenuto(c.file("s/a.wav"), "x");
    TRunBancoSfz run = RunDaTesto(c,
                                  "<control> default_path=s <global> volume=-3 <group> lovel=0 hivel=63 xfin_lovel=1\n"
                                  "<region> sample=a.wav lokey=20 hikey=30 seq_length=3 tune=5\n"
                                  "<region> sample=a.wav key=60 locc1=0 tune=7\n"
                                  "<region> sample=*sine lokey=90 hikey=127\n");
    NotePianoSfz(run);
    EXPECT_EQ(run.NotePiano, (std::vector<int32_t>{28, 29, 30, 60}));
    EXPECT_EQ(run.IndiceNote[60], 3);
    EXPECT_EQ(run.IndiceNote[90], -1);
    CompletaPianoSfz(run);
    EXPECT_EQ(run.RoundRobin, 3);
    const std::string sample = "sample=" + c.file("s/a.wav");
    EXPECT_EQ(TestoSfzIsolato(run, 0, false),
              "<control>\n<global>\nvolume=-3\n<group>\n<region>\n" + sample + "\nlokey=20\nhikey=30\ntune=5\n");
    run.Regioni[1].DaCorreggere = true;
    run.Regioni[1].NuovoTune = -2;
    EXPECT_EQ(TestoSfzIsolato(run, 1, true),
              "<control>\n<global>\nvolume=-3\n<group>\n<region>\n" + sample + "\nkey=60\ntune=-2\n");
}

// Real runs, in a home of their own so the cache starts empty.
class BancoSfzIntonatoTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (CartellaSfzTim().empty() || !fs::exists(kSfizz)) GTEST_SKIP() << "no exported TimGM6mb banks or sfizz_render";
        fs::create_directories(c.file("home/Music"));
        ambiente.Imposta("HOME", c.file("home"));
        ambiente.Togli("XDG_MUSIC_DIR");
        AzzeraCartelleZor();
        AzzeraCacheSfz();
        fs::create_directories(c.file("banco/wav"));
        fs::copy_file(CartellaSfzTim() + "/samples/Square Wave C1.wav", c.file("banco/wav/square wave.wav"));
        NuovaAnalisiIntonazione();
        TuneLog = [this](const std::string& riga) {
            log.push_back(riga);
            if (!fermaDopo.empty() && riga.find(fermaDopo) != std::string::npos) fermato = true;
        };
        TuneContinua = [this] { return !fermato; };
    }
    void TearDown() override {
        TuneLog = nullptr;
        TuneContinua = nullptr;
        AzzeraCartelleZor();
    }

    // Square-wave regions of two notes each with their tune in cents; "rr" adds a round
    // robin pair, "vel" two velocity layers.
    std::string Banco(const std::vector<std::tuple<int, int, std::string>>& regioni) {
        std::string testo = "<control>\ndefault_path=wav\\\n<group>\npitch_keycenter=48 loop_mode=loop_continuous\n"
                            "loop_start=3 loop_end=339\n";
        for (const auto& [lo, tune, tipo] : regioni) {
            const std::string base = "<region> sample=square wave.wav lokey=" + std::to_string(lo) +
                                     " hikey=" + std::to_string(lo + 1) + " tune=" + std::to_string(tune);
            if (tipo == "rr")
                testo += base + " seq_length=2 seq_position=1\n" + base + " seq_length=2 seq_position=2\n";
            else if (tipo == "vel")
                testo += base + " lovel=0 hivel=63\n" + base + " lovel=64 hivel=127\n";
            else
                testo += base + "\n";
        }
        ScriviContenuto(c.file("banco/b.sfz"), testo);
        return c.file("banco/b.sfz");
    }

    std::vector<std::string> Verdetti() const {
        std::vector<std::string> file;
        if (fs::exists(CartellaBanchiIntonati()))
            for (const auto& f : fs::directory_iterator(CartellaBanchiIntonati())) {
                const std::string nome = f.path().filename().string();
                if (nome.ends_with(".ok") || nome.ends_with(".no") || nome.ends_with(".sfz")) file.push_back(nome);
            }
        return file;
    }

    // Every probe of the bank at velocity 100, in cents.
    std::vector<double> Misure(const std::string& banco) {
        TRunBancoSfz run;
        run.Banco = banco;
        run.SfizzRender = kSfizz;
        run.FFmpeg = kFFmpeg;
        CaricaTestoSfz(banco, fs::path(banco).parent_path().string(), run.Lettura, 0);
        std::string unito;
        for (const std::string& r : run.Lettura.Righe) unito += r + "\n";
        TokenizzaSfz(unito, run.Token);
        RegioniSfz(run.Token, run.Lettura, run.Regioni);
        NotePianoSfz(run);
        CompletaPianoSfz(run);
        TDevBanco misure;
        EXPECT_TRUE(MisuraBanco(run, banco, 100, misure));
        return misure;
    }

    CartellaTest c;
    AmbienteProva ambiente;
    std::vector<std::string> log;
    std::string fermaDopo;
    bool fermato = false;
};

TEST_F(BancoSfzIntonatoTest, DetunedBankGetsAVerifiedCopyThenTheCache) {
    const std::string banco = Banco({{40, 12, ""}, {50, -20, "vel"}, {60, 25, "rr"}, {70, 0, ""}});
    std::string usare, messaggio;
    ASSERT_TRUE(BancoSfzIntonato(banco, kSfizz, kFFmpeg, usare, messaggio)) << messaggio;
    EXPECT_TRUE(messaggio.starts_with("banco corretto: 5 regioni su 6")) << messaggio;
    EXPECT_TRUE(usare.starts_with(CartellaBanchiIntonati()) && usare.ends_with(".sfz")) << usare;
    const std::string copia = ContenutoFile(usare);
    EXPECT_EQ(copia.find("default_path"), std::string::npos);
    EXPECT_NE(copia.find("sample=" + c.file("banco/wav/square wave.wav")), std::string::npos) << copia;
    int misurate = 0;
    for (const double m : Misure(usare))
        if (!std::isnan(m)) {
            ++misurate;
            EXPECT_LE(std::fabs(m), 3.0);
        }
    EXPECT_EQ(misurate, 16);
    const std::string base = usare.substr(0, usare.size() - 4);
    EXPECT_TRUE(fs::exists(base + "_misure.tsv"));
    EXPECT_NE(ContenutoFile(base + ".txt").find("regione 0 tasti 40-41 vel 0-127: scarto 1"), std::string::npos);
    std::string secondo;
    EXPECT_TRUE(BancoSfzIntonato(banco, kSfizz, kFFmpeg, secondo, messaggio));
    EXPECT_EQ(messaggio, "banco intonato dalla cache");
    EXPECT_EQ(secondo, usare);
}

TEST_F(BancoSfzIntonatoTest, WholeCopyVerificationWithoutRoundRobins) {
    const std::string banco = Banco({{40, 12, ""}, {44, -20, ""}, {48, 0, ""}, {52, 25, ""}});
    std::string usare, messaggio;
    ASSERT_TRUE(BancoSfzIntonato(banco, kSfizz, kFFmpeg, usare, messaggio)) << messaggio;
    EXPECT_TRUE(messaggio.starts_with("banco corretto: 3 regioni su 4, scarto medio 1")) << messaggio;
    EXPECT_NE(ContenutoFile(usare.substr(0, usare.size() - 4) + ".txt").find("verifica: scarto medio 1"),
              std::string::npos);
}

TEST_F(BancoSfzIntonatoTest, InTuneBankIsRemembered) {
    const std::string banco = Banco({{40, 0, ""}, {44, 0, ""}, {48, 0, ""}});
    std::string usare, messaggio;
    EXPECT_FALSE(BancoSfzIntonato(banco, kSfizz, kFFmpeg, usare, messaggio));
    EXPECT_EQ(messaggio, "banco gia' intonato (3 regioni misurate)");
    EXPECT_EQ(usare, banco);
    ASSERT_EQ(Verdetti().size(), 1u);
    EXPECT_TRUE(Verdetti()[0].ends_with(".ok"));
    EXPECT_FALSE(BancoSfzIntonato(banco, kSfizz, kFFmpeg, usare, messaggio));
    EXPECT_EQ(messaggio, "banco gia' intonato (cache)");
}

TEST_F(BancoSfzIntonatoTest, FailuresWriteNoMarker) {
    std::string usare, messaggio;
    EXPECT_FALSE(BancoSfzIntonato(c.file("manca.sfz"), kSfizz, kFFmpeg, usare, messaggio));
    EXPECT_EQ(messaggio, "sfizz_render o FFmpeg non disponibili");
    // The renderer skips the region whose sample is missing; writing the copy finds it.
    const std::string banco = Banco({{40, 15, ""}, {42, 15, ""}, {44, 15, ""}});
    ScriviContenuto(banco, ContenutoFile(banco) + "<region> sample=manca\\x.wav key=90\n");
    EXPECT_FALSE(BancoSfzIntonato(banco, kSfizz, kFFmpeg, usare, messaggio));
    EXPECT_EQ(messaggio, "banco non analizzabile: campione non trovato: manca\\x.wav");
    ScriviContenuto(c.file("banco/p.sfz"), "<region> sample=wav/square wave.wav lokey=40 hikey=44\n");
    EXPECT_FALSE(BancoSfzIntonato(c.file("banco/p.sfz"), kSfizz, kFFmpeg, usare, messaggio));
    EXPECT_EQ(messaggio, "meno di 6 note misurabili nel banco");
    EXPECT_TRUE(Verdetti().empty());
}

// A stop in the plan measurement, the isolated measurement and the verification of the
// whole copy (while the copy under trial exists) leaves no verdict.
TEST_F(BancoSfzIntonatoTest, StopInEachPhaseLeavesNoMarker) {
    const auto prova = [] {
        if (fs::exists(CartellaBanchiIntonati()))
            for (const auto& f : fs::directory_iterator(CartellaBanchiIntonati()))
                if (f.path().string().ends_with(".prova.sfz")) return true;
        return false;
    };
    for (const std::string fase : {"misura b.sfz vel", "misura zor_iso_", "prova"}) {
        if (fase == "prova") {
            Banco({{40, 12, ""}, {44, -20, ""}, {48, 0, ""}, {52, 25, ""}});
            TuneContinua = [&] { return !(fermato = fermato || prova()); };
        } else {
            Banco({{40, 12, ""}, {60, 25, "rr"}, {70, -20, ""}, {50, 0, ""}});
            TuneContinua = [this] { return !fermato; };
        }
        fermaDopo = fase;
        fermato = false;
        std::string usare, messaggio;
        EXPECT_FALSE(BancoSfzIntonato(c.file("banco/b.sfz"), kSfizz, kFFmpeg, usare, messaggio)) << fase;
        EXPECT_EQ(messaggio, "misura del banco non riuscita") << fase;
        EXPECT_EQ(usare, c.file("banco/b.sfz"));
        EXPECT_TRUE(Verdetti().empty()) << fase << ": " << messaggio;
    }
}

}  // namespace
