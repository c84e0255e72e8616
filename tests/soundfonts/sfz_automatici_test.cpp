// Automatic SFZ files for sample folders: the name readers as tables, then sample trees of
// renamed TimGM6mb samples as polyphone exported them, with the exact files written (date
// masked); a written file plays in the project's renderer and takes register and tune variants.
#include "soundfonts/sfz_automatici.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/processo.h"
#include "soundfonts/registro_sfz.h"
#include "support/banchi_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

const std::string kSfizz = std::string(TOBRISA_BUILD_DIR) + "/bin/sfizz_render";

TEST(SfzAutomatici, NameReaders) {
    const std::map<std::string, int32_t> strati = {{"ppp", 1}, {"pp", 2}, {"p", 3},    {"soft", 3}, {"mp", 4},
                                                   {"mf", 5},  {"med", 5}, {"f", 6},   {"loud", 7}, {"fff", 8},
                                                   {"vel12", 12}, {"vl3", 3}, {"v12", 12}, {"vel", 0}, {"pf", 0}};
    for (const auto& [t, s] : strati) EXPECT_EQ(StratoDinamicaDaNome(t), s) << t;
    EXPECT_EQ(RoundRobinDaNome("rr2"), 2);
    EXPECT_EQ(RoundRobinDaNome("rr"), 0);
    EXPECT_EQ(RoundRobinDaNome("rr2a"), 0);
    const struct {
        const char* token;
        int32_t nota, strato, rr;
    } note[] = {{"c4", 60, 0, 0},  {"a0", 21, 0, 0},   {"c0", 12, 0, 0},   {"cb0", 11, 0, 0}, {"f#3", 54, 0, 0},
                {"eb2", 39, 0, 0}, {"as2", 46, 0, 0},  {"c4pp", 60, 2, 0}, {"d3rr2", 50, 0, 2}, {"g#9", -1, 0, 0},
                {"b9", -1, 0, 0},  {"c4x", -1, 0, 0},  {"bass", -1, 0, 0}, {"e", -1, 0, 0},  {"h4", -1, 0, 0}};
    for (const auto& n : note) {
        int32_t s = -1, r = -1;
        EXPECT_EQ(NotaDaToken(n.token, s, r), n.nota) << n.token;
        EXPECT_EQ(s, n.strato) << n.token;
        EXPECT_EQ(r, n.rr) << n.token;
    }
}

class SfzAutomaticiAlbero : public ::testing::Test {
protected:
    void SetUp() override {
        if (CartellaSfzTim().empty()) GTEST_SKIP() << "no exported TimGM6mb banks";
        radice = c.file("radice");
        fs::create_directories(radice);
    }
    void Campioni(const std::string& cartella, const std::vector<std::string>& nomi) {
        fs::create_directories(radice + "/" + cartella);
        for (const std::string& n : nomi)
            fs::copy_file(CartellaSfzTim() + "/samples/Square Wave C1.wav", radice + "/" + cartella + "/" + n);
    }
    // The file without its dated first line.
    std::string Testo(const std::string& percorso) {
        const std::string t = ContenutoFile(percorso);
        EXPECT_TRUE(t.starts_with("// Creato automaticamente da Tobrisa il ")) << t;
        return t.substr(t.find('\n') + 1);
    }

    CartellaTest c;
    std::string radice;
};

const std::string kIntestazione =
    "// (la cartella non aveva un file .sfz). Ottava: C4 = 60.\n"
    "// Si puo' modificare o cancellare: se lo cancelli verra' ricreato\n"
    "// alla prossima \"Cerca SFZ...\".\n\n<global>\nampeg_release=0.3\n";

TEST_F(SfzAutomaticiAlbero, TreesGiveTheExactFiles) {
    Campioni("Piano", {"Piano C4.wav", "Piano E4.wav", "Piano G4.wav"});
    Campioni("Dyn", {"x_c3_pp.wav", "x_c3_mf.wav", "x_c3_ff.wav", "x_e3.wav", "x_g3_ff.wav"});
    Campioni("Rr", {"a c2 rr1.wav", "a c2 rr2.wav", "a d2.wav", "a e2.wav"});
    Campioni("Num", {"violin 060 rr1.wav", "violin 200.wav", "violin 062.wav", "violin 064.wav", "violin noise 066.wav",
                     "release c5.wav", "e4 c4.wav"});
    Campioni("Strings/pp", {"s c4.wav", "s d4.wav"});
    Campioni("Strings/ff", {"s e4.wav"});
    Campioni("Due", {"c4.wav", "d4.wav"});
    Campioni("Ha sfz", {"c4.wav", "d4.wav", "e4.wav"});
    ScriviContenuto(radice + "/Ha sfz/mio.sfz", "<region> sample=c4.wav\n");
    Campioni("Usati", {"c4.wav", "d4.wav", "e4.wav"});
    Campioni("Altro", {});
    ScriviContenuto(radice + "/Altro/usa.sfz", "<region> sample=../Usati/c4.wav\n");
    Campioni("", {"c4.wav", "d4.wav", "e4.wav"});
    Campioni("A:B", {"c4.wav", "d4.wav", "e4.wav"});
    Campioni("Esiste", {"c4.wav", "d4.wav", "e4.wav"});
    ScriviContenuto(radice + "/Esiste/Esiste_auto.sfz", "mio\n");
    std::vector<std::string> creati, errori;
    const int32_t n =
        GeneraSfzAutomatici(radice, {radice + "/Ha sfz/mio.sfz", radice + "/Altro/usa.sfz"}, creati, errori);
    EXPECT_EQ(n, 6);
    EXPECT_TRUE(errori.empty());
    std::vector<std::string> nomi;
    for (const std::string& f : creati) nomi.push_back(fs::relative(f, radice).string());
    EXPECT_EQ(nomi, (std::vector<std::string>{"A:B/A_B_auto.sfz", "Dyn/Dyn_auto.sfz", "Num/Num_auto.sfz",
                                              "Piano/Piano_auto.sfz", "Rr/Rr_auto.sfz", "Strings/Strings_auto.sfz"}));
    EXPECT_EQ(Testo(radice + "/Piano/Piano_auto.sfz"),
              kIntestazione +
                  "\n<group>\nlovel=1 hivel=127\n"
                  "<region> lokey=48 hikey=62 pitch_keycenter=60 sample=Piano C4.wav\n"
                  "<region> lokey=63 hikey=65 pitch_keycenter=64 sample=Piano E4.wav\n"
                  "<region> lokey=66 hikey=79 pitch_keycenter=67 sample=Piano G4.wav\n");
    EXPECT_EQ(Testo(radice + "/Dyn/Dyn_auto.sfz"),
              kIntestazione +
                  "\n<group>\nlovel=1 hivel=42\n"
                  "<region> lokey=36 hikey=60 pitch_keycenter=48 sample=x_c3_pp.wav\n"
                  "\n<group>\nlovel=43 hivel=84\n"
                  "<region> lokey=36 hikey=50 pitch_keycenter=48 sample=x_c3_mf.wav\n"
                  "<region> lokey=51 hikey=64 pitch_keycenter=52 sample=x_e3.wav\n"
                  "\n<group>\nlovel=85 hivel=127\n"
                  "<region> lokey=36 hikey=51 pitch_keycenter=48 sample=x_c3_ff.wav\n"
                  "<region> lokey=52 hikey=67 pitch_keycenter=55 sample=x_g3_ff.wav\n");
    EXPECT_EQ(Testo(radice + "/Rr/Rr_auto.sfz"),
              kIntestazione +
                  "\n<group>\nlovel=1 hivel=127\n"
                  "<region> lokey=24 hikey=37 pitch_keycenter=36 seq_length=2 seq_position=1 sample=a c2 rr1.wav\n"
                  "<region> lokey=24 hikey=37 pitch_keycenter=36 seq_length=2 seq_position=2 sample=a c2 rr2.wav\n"
                  "<region> lokey=38 hikey=39 pitch_keycenter=38 sample=a d2.wav\n"
                  "<region> lokey=40 hikey=52 pitch_keycenter=40 sample=a e2.wav\n");
    EXPECT_EQ(Testo(radice + "/Num/Num_auto.sfz"),
              kIntestazione +
                  "\n<group>\nlovel=1 hivel=127\n"
                  "<region> lokey=48 hikey=61 pitch_keycenter=60 sample=violin 060 rr1.wav\n"
                  "<region> lokey=62 hikey=63 pitch_keycenter=62 sample=violin 062.wav\n"
                  "<region> lokey=64 hikey=76 pitch_keycenter=64 seq_length=2 seq_position=1 sample=e4 c4.wav\n"
                  "<region> lokey=64 hikey=76 pitch_keycenter=64 seq_length=2 seq_position=2 sample=violin 064.wav\n");
    EXPECT_EQ(Testo(radice + "/Strings/Strings_auto.sfz"),
              kIntestazione +
                  "\n<group>\nlovel=1 hivel=63\n"
                  "<region> lokey=48 hikey=61 pitch_keycenter=60 sample=pp/s c4.wav\n"
                  "<region> lokey=62 hikey=74 pitch_keycenter=62 sample=pp/s d4.wav\n"
                  "\n<group>\nlovel=64 hivel=127\n"
                  "<region> lokey=52 hikey=76 pitch_keycenter=64 sample=ff/s e4.wav\n");
    EXPECT_EQ(ContenutoFile(radice + "/Esiste/Esiste_auto.sfz"), "mio\n");
    // Created again next time only when deleted; never through a link.
    fs::remove(radice + "/Piano/Piano_auto.sfz");
    creati.clear();
    EXPECT_EQ(GeneraSfzAutomatici(radice, {radice + "/Ha sfz/mio.sfz", radice + "/Altro/usa.sfz"}, creati, errori), 1);
    fs::remove(radice + "/Dyn/Dyn_auto.sfz");
    fs::create_symlink(c.file("altrove.sfz"), radice + "/Dyn/Dyn_auto.sfz");
    EXPECT_EQ(GeneraSfzAutomatici(radice, {radice + "/Ha sfz/mio.sfz", radice + "/Altro/usa.sfz"}, creati, errori), 0);
    EXPECT_FALSE(fs::exists(c.file("altrove.sfz")));
}

// The samples each bank covers are remembered: a later call reads only a bank whose file or
// included file changed (a rewrite of the same size shows by its time), and a bank changed
// just before the call is read every time.
TEST(SfzAutomatici, CoverageIsReadAgainOnlyForAChangedBank) {
    CartellaTest c;
    const std::string radice = c.file("radice");
    for (const char* cartella : {"Piano", "Organ"}) {
        fs::create_directories(radice + "/" + cartella);
        for (const char* nota : {"c4", "d4", "e4"}) ScriviContenuto(radice + "/" + cartella + "/" + nota + ".wav", "");
    }
    fs::create_directories(radice + "/Banchi");
    const std::string a = radice + "/Banchi/a.sfz", b = radice + "/Banchi/b.sfz";
    const std::string regioni = radice + "/Banchi/regioni.txt";
    ScriviContenuto(a, "<region> sample=../Piano/c4.wav\n");
    ScriviContenuto(b, "#include \"regioni.txt\"\n");
    ScriviContenuto(regioni, "<region> sample=../Organ/c4.wav\n");
    // Rewritten with the same size. Two saves within one timestamp tick show the same time, so
    // the time is set a second apart (earlier, to stay in the past).
    const auto riscrivi = [](const std::string& percorso, const std::string& testo) {
        const auto prima = fs::last_write_time(percorso);
        ScriviContenuto(percorso, testo);
        fs::last_write_time(percorso, prima - std::chrono::seconds(1));
    };
    const auto genera = [&] {
        std::vector<std::string> creati, errori;
        GeneraSfzAutomatici(radice, {a, b}, creati, errori);
        EXPECT_TRUE(errori.empty());
        std::vector<std::string> nomi;
        for (const std::string& f : creati) nomi.push_back(fs::relative(f, radice).string());
        return nomi;
    };
    ReimpostaStatoSfzAutomatici();
    StatoSfzAutomatici.AssestamentoNs = 0;
    EXPECT_TRUE(genera().empty());
    EXPECT_EQ(StatoSfzAutomatici.BanchiLetti, 2);
    EXPECT_TRUE(genera().empty());
    EXPECT_EQ(StatoSfzAutomatici.BanchiLetti, 2) << "nothing changed, nothing read";

    riscrivi(a, "<region> sample=../Organ/c4.wav\n");
    EXPECT_EQ(genera(), std::vector<std::string>{"Piano/Piano_auto.sfz"});
    EXPECT_EQ(StatoSfzAutomatici.BanchiLetti, 3) << "only the changed bank";

    fs::remove(radice + "/Piano/Piano_auto.sfz");
    riscrivi(regioni, "<region> sample=../Piano/c4.wav\n");
    EXPECT_TRUE(genera().empty()) << "the bank including the changed file covers the piano now";
    EXPECT_EQ(StatoSfzAutomatici.BanchiLetti, 4);

    // Files just written are not trusted to show their next change.
    ReimpostaStatoSfzAutomatici();
    ScriviContenuto(a, "<region> sample=../Organ/c4.wav\n");
    ScriviContenuto(b, "#include \"regioni.txt\"\n");
    ScriviContenuto(regioni, "<region> sample=../Piano/c4.wav\n");
    EXPECT_TRUE(genera().empty());
    EXPECT_TRUE(genera().empty());
    EXPECT_EQ(StatoSfzAutomatici.BanchiLetti, 4);
    ReimpostaStatoSfzAutomatici();
}

TEST_F(SfzAutomaticiAlbero, FilePlaysAndTakesVariants) {
    if (!fs::exists(kSfizz)) GTEST_SKIP() << "no sfizz_render";
    Campioni("Synth", {"sq c3.wav", "sq c4.wav", "sq c5.wav"});
    std::vector<std::string> creati, errori;
    ASSERT_EQ(GeneraSfzAutomatici(radice, {}, creati, errori), 1);
    std::string variante, messaggio;
    EXPECT_TRUE(PreparaRegistroSfz(creati[0], 12, variante, messaggio)) << messaggio;
    EXPECT_TRUE(PreparaTuneSfz(creati[0], 10, variante, messaggio)) << messaggio;
    const std::string midi = c.file("n.mid");
    ScriviContenuto(midi, std::string("MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\15\0\220\74\144\203\140\200\74\0\0\377\57\0", 35));
    const auto r = platform::EseguiProgramma(kSfizz, {"--sfz", creati[0], "--midi", midi, "--wav", c.file("n.wav"), "--samplerate", "16000"});
    EXPECT_EQ(r.codiceUscita, 0) << r.uscita;
    EXPECT_GT(fs::file_size(c.file("n.wav")), 10000u);
}

}  // namespace
