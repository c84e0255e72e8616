#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/sfz/sfz_banco.h"
#include "audio/sfz/sfz_testo.h"
#include "audio/sfz/sfz_valori.h"
#include "support/file_temp.h"

namespace {

void Scrivi(const CartellaTest& dir, const std::string& nome, const std::string& testo) {
    const std::filesystem::path p = dir.percorso() / nome;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << testo;
}

// sample (relative to the folder), keys, key centre, velocities and a few levels.
std::string Descrivi(const TRegioneSfz& r) {
    const std::string campione = std::filesystem::path(r.CartellaPredefinita + r.Campione).lexically_normal().string();
    std::string d = campione + " k" + std::to_string(r.LoKey) + "-" + std::to_string(r.HiKey) + "@" +
                    std::to_string(r.KeyCenter) + " v" + std::to_string(r.LoVel) + "-" + std::to_string(r.HiVel);
    if (r.Volume != 0.0) d += " vol" + std::to_string(static_cast<int>(r.Volume));
    if (r.Transpose != 0) d += " tr" + std::to_string(r.Transpose);
    if (r.Amp.Rilascio != 0.0) d += " rel" + std::to_string(static_cast<int>(r.Amp.Rilascio * 1000)) + "ms";
    return d;
}

struct TCasoTesto {
    const char* Nome;
    std::vector<std::pair<std::string, std::string>> File;  // the bank is "banco.sfz"
    std::vector<std::string> Campioni;                      // sample files to create
    std::vector<std::string> Regioni;
    std::vector<std::string> Avvisi;
};

const std::vector<TCasoTesto> kCasi = {
    {"eredita da global, master e group; una nuova intestazione azzera il suo livello",
     {{"banco.sfz",
       "<global> volume=-3 ampeg_release=0.5\n"
       "<master> transpose=2\n"
       "<group> lokey=60 hikey=72\n"
       "<region> sample=a.wav pitch_keycenter=66\n"
       "<region> sample=a.wav volume=-6 lokey=61\n"
       "<group> lovel=64\n"
       "<region> sample=a.wav\n"
       "<master>\n"
       "<region> sample=a.wav\n"
       "<global>\n"
       "<region> sample=a.wav\n"}},
     {"a.wav"},
     {"a.wav k60-72@66 v0-127 vol-3 tr2 rel500ms", "a.wav k61-72@60 v0-127 vol-6 tr2 rel500ms",
      "a.wav k0-127@60 v64-127 vol-3 tr2 rel500ms", "a.wav k0-127@60 v0-127 vol-3 rel500ms",
      "a.wav k0-127@60 v0-127"},
     {}},
    {"commenti di riga e di blocco, piu' opcode per riga",
     {{"banco.sfz",
       "// a comment <region> sample=nascosto.wav\n"
       "<region> /* a block\n comment <region> sample=nascosto.wav\n */ sample=a.wav key=60 // end\n"
       "<region>sample=a.wav lokey=10 hikey=20\tpitch_keycenter=15\r\n"}},
     {"a.wav"},
     {"a.wav k60-60@60 v0-127", "a.wav k10-20@15 v0-127"},
     {}},
    {"percorsi con spazi e barre rovesciate, default_path",
     {{"banco.sfz",
       "<control> default_path=Campioni\\Piano/\n"
       "<region> sample=Mio Piano\\C4 forte.wav lokey=60 hikey=61\n"
       "<control> default_path=\n"
       "<region> sample=a.wav\n"}},
     {"Campioni/Piano/Mio Piano/C4 forte.wav", "a.wav"},
     {"Campioni/Piano/Mio Piano/C4 forte.wav k60-61@60 v0-127", "a.wav k0-127@60 v0-127"},
     {}},
    {"nomi di nota e numeri",
     {{"banco.sfz",
       "<region> sample=a.wav lokey=c#4 hikey=Eb5 pitch_keycenter=c-1\n"
       "<region> sample=a.wav lokey=a0 hikey=g9 pitch_keycenter=B3\n"
       "<region> sample=a.wav key=-1\n"
       "<region> sample=a.wav lokey=h4 hikey=200\n"}},
     {"a.wav"},
     {"a.wav k61-75@0 v0-127", "a.wav k21-127@59 v0-127", "a.wav k-1--1@-1 v0-127", "a.wav k0-127@60 v0-127"},
     {"valore non valido ignorato: lokey=h4", "valore non valido ignorato: hikey=200"}},
    {"#define: il nome piu' lungo vince, anche nei nomi di opcode",
     {{"banco.sfz",
       "#define $K 60\n#define $KEY 64\n#define $OP hikey\n#define $DIR sotto/\n"
       "<region> sample=$DIRa.wav lokey=$K $OP=$KEY pitch_keycenter=$NESSUNO\n"
       "#define $K 50\n"
       "<region> sample=a.wav key=$K\n"}},
     {"a.wav", "sotto/a.wav"},
     {"sotto/a.wav k60-64@60 v0-127", "a.wav k50-50@50 v0-127"},
     {"valore non valido ignorato: pitch_keycenter=$NESSUNO"}},
    {"#include relativo al file che include, annidato, e include mancante",
     {{"banco.sfz", "#define $T 62\n<group> volume=-6\n#include \"parti/uno.sfz\"\n#include \"manca.sfz\"\n"},
      {"parti/uno.sfz", "<region> sample=a.wav key=60\n#include \"sotto/due.sfz\"\n"},
      {"parti/sotto/due.sfz", "<region> sample=a.wav key=$T\n"}},
     {"a.wav"},
     {"a.wav k60-60@60 v0-127 vol-6", "a.wav k62-62@62 v0-127 vol-6"},
     {"include mancante o illeggibile ignorato: <dir>/manca.sfz"}},
    {"un file che include se' stesso, anche attraverso un altro file o un altro nome, e' letto una volta",
     {{"banco.sfz", "<region> sample=a.wav key=60\n#include \"parti/altro.sfz\"\n#include \"banco.sfz\"\n"},
      {"parti/altro.sfz", "<region> sample=a.wav key=61\n#include \"../parti/../banco.sfz\"\n#include \"altro.sfz\"\n"}},
     {"a.wav"},
     {"a.wav k60-60@60 v0-127", "a.wav k61-61@61 v0-127"},
     {"include ricorsivo ignorato: <dir>/parti/../parti/../banco.sfz", "include ricorsivo ignorato: <dir>/parti/altro.sfz",
      "include ricorsivo ignorato: <dir>/banco.sfz"}},
    {"una catena di file diversi si ferma alla profondita' massima", [] {
         std::vector<std::pair<std::string, std::string>> file;
         for (int i = 0; i <= kProfonditaInclusioni + 1; ++i) {
             const std::string nome = i == 0 ? "banco.sfz" : "f" + std::to_string(i) + ".sfz";
             file.push_back({nome, "<region> sample=a.wav key=60\n#include \"f" + std::to_string(i + 1) + ".sfz\"\n"});
         }
         return file;
     }(),
     {"a.wav"},
     std::vector<std::string>(kProfonditaInclusioni + 1, "a.wav k60-60@60 v0-127"),
     {"include troppo annidato ignorato: <dir>/f" + std::to_string(kProfonditaInclusioni + 1) + ".sfz"}},
    {"un nome di #define oltre 64 caratteri e' ignorato",
     {{"banco.sfz", "#define $" + std::string(64, 'K') + " 60\n<region> sample=a.wav key=$" + std::string(64, 'K') + "\n"}},
     {"a.wav"},
     {"a.wav k0-127@60 v0-127"},
     {"#define non valido ignorato: $" + std::string(64, 'K'), "valore non valido ignorato: key=$" + std::string(64, 'K')}},
    {"intestazioni e opcode non suonati: un avviso ciascuno, le etichette tacciono",
     {{"banco.sfz",
       "<control> set_cc7=100 label_cc7=Vol\n"
       "<curve> v000=0 v127=1\n"
       "<region> sample=a.wav eq1_gain=3 region_label=uno\n"
       "<region> sample=a.wav eq1_gain=4 amplitude_oncc11=100\n"}},
     {"a.wav"},
     {"a.wav k0-127@60 v0-127", "a.wav k0-127@60 v0-127"},
     {"opcode non supportato ignorato: set_cc7", "intestazione non supportata ignorata: <curve>",
      "opcode non supportato ignorato: eq1_gain", "opcode non supportato ignorato: amplitude_oncc11"}},
    {"testo rotto: avvisi, mai un errore; campioni mancanti saltano la regione",
     {{"banco.sfz",
       "volume=3\n<region sample=a.wav\n<region> ciao sample=a.wav key=60\n#pragma x\n"
       "<region> sample=manca.wav\n<region> lokey=3\n<region> sample=a.wav trigger=legato\n"
       "#include senza virgolette\n<region> sample=a.wav key=61 tune=abc\n"}},
     {"a.wav"},
     {"a.wav k60-60@60 v0-127", "a.wav k61-61@61 v0-127"},
     {"opcode fuori da ogni intestazione ignorato: volume", "intestazione senza '>' ignorata: <region sample=a.wav",
      "testo non riconosciuto ignorato: ciao", "direttiva non supportata ignorata: #pragma",
      "#include senza percorso tra virgolette ignorato: #include senza virgolette",
      "campione mancante, regione saltata: <dir>/manca.wav", "regione senza sample saltata",
      "trigger non supportato, regione saltata: legato", "valore non valido ignorato: tune=abc"}},
};

void PrintTo(const TCasoTesto& caso, std::ostream* os) { *os << caso.Nome; }

class TestoSfz : public ::testing::TestWithParam<TCasoTesto> {};

TEST_P(TestoSfz, RegioniEAvvisi) {
    const TCasoTesto& caso = GetParam();
    CartellaTest dir;
    for (const auto& [nome, testo] : caso.File) Scrivi(dir, nome, testo);
    for (const std::string& c : caso.Campioni) Scrivi(dir, c, "finto");
    TBancoSfz banco;
    TAvvisiSfz avvisi;
    std::string errore;
    ASSERT_TRUE(CaricaBancoSfz(dir.file("banco.sfz"), banco, avvisi, errore)) << errore;
    std::vector<std::string> regioni;
    for (const TRegioneSfz& r : banco.Regioni) regioni.push_back(Descrivi(r));
    EXPECT_EQ(regioni, caso.Regioni);
    std::vector<std::string> attesi;
    for (std::string a : caso.Avvisi) {
        if (const size_t p = a.find("<dir>"); p != std::string::npos) a.replace(p, 5, dir.percorso().string());
        attesi.push_back(a);
    }
    EXPECT_EQ(avvisi.Righe, attesi);
}

INSTANTIATE_TEST_SUITE_P(Casi, TestoSfz, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<TCasoTesto>& p) { return "caso" + std::to_string(p.index); });

TEST(BancoSfz, BanchiInutilizzabiliSonoErrori) {
    CartellaTest dir;
    const std::vector<std::pair<std::string, std::string>> casi = {
        {"vuoto.sfz", ""},
        {"solo_gruppi.sfz", "<group> volume=3\n"},
        {"senza_campioni.sfz", "<region> sample=manca.wav\n"},
        {"binario.sfz", std::string("<region> sample=a.wav\0\x01\x02", 23)},
    };
    for (const auto& [nome, testo] : casi) {
        Scrivi(dir, nome, testo);
        TBancoSfz banco;
        TAvvisiSfz avvisi;
        std::string errore;
        EXPECT_FALSE(CaricaBancoSfz(dir.file(nome), banco, avvisi, errore)) << nome;
        EXPECT_NE(errore.find(dir.file(nome)), std::string::npos) << errore;
    }
    TBancoSfz banco;
    TAvvisiSfz avvisi;
    std::string errore;
    EXPECT_FALSE(CaricaBancoSfz(dir.file("non_esiste.sfz"), banco, avvisi, errore));
    EXPECT_FALSE(CaricaBancoSfz(dir.percorso().string(), banco, avvisi, errore));
}

// The bytes this thread has read through system calls so far.
uint64_t ByteLetti() {
    std::ifstream io("/proc/thread-self/io");
    for (std::string riga; std::getline(io, riga);)
        if (riga.rfind("rchar: ", 0) == 0) return std::stoull(riga.substr(7));
    return 0;
}

// A file over 64 MB is no bank: it is refused by its size, before a byte of it is read.
TEST(BancoSfz, FileTroppoGrandiSonoRifiutatiSenzaLeggerli) {
    CartellaTest dir;
    Scrivi(dir, "enorme.sfz", "<region> sample=a.wav\n");
    std::filesystem::resize_file(dir.file("enorme.sfz"), (uint64_t{64} << 20) + 1);  // sparse: no disk used
    TTestoSfz testo;
    TAvvisiSfz avvisi;
    std::string errore;
    const uint64_t prima = ByteLetti();
    EXPECT_FALSE(LeggiTestoSfz(dir.file("enorme.sfz"), testo, avvisi, errore));
    EXPECT_LT(ByteLetti() - prima, uint64_t{1} << 20);
    EXPECT_EQ(errore, "il file SFZ e' troppo grande (oltre 67108864 byte): " + dir.file("enorme.sfz"));
    EXPECT_TRUE(testo.Regioni.empty());
}

// Regions under one header point at its one list: 2,000 regions under a <global> of 4,000
// opcodes hold 4,000 opcodes, not 8 million, and each still reads all of them.
TEST(TestoSfz, LeRegioniCondividonoLeIntestazioniEreditate) {
    CartellaTest dir;
    std::string testo = "<global>";
    for (int i = 0; i < 4000; ++i) testo += " label_cc" + std::to_string(i) + "=x";
    testo += "\n<group> volume=-3\n";
    for (int i = 0; i < 2000; ++i) testo += "<region> sample=a.wav key=" + std::to_string(i % 128) + "\n";
    testo += "<group> volume=-6\n<region> sample=a.wav\n";
    Scrivi(dir, "banco.sfz", testo);
    TTestoSfz letto;
    TAvvisiSfz avvisi;
    std::string errore;
    ASSERT_TRUE(LeggiTestoSfz(dir.file("banco.sfz"), letto, avvisi, errore)) << errore;
    ASSERT_EQ(letto.Regioni.size(), 2001u);
    const TRegioneTestoSfz& prima = letto.Regioni.front();
    ASSERT_TRUE(prima.Ereditati[0] && prima.Ereditati[2]);
    EXPECT_EQ(prima.Ereditati[0]->size(), 4000u);
    EXPECT_EQ(prima.Ereditati[1], nullptr) << "no <master>";
    for (const TRegioneTestoSfz& r : letto.Regioni) EXPECT_EQ(r.Ereditati[0], prima.Ereditati[0]);
    EXPECT_EQ(letto.Regioni[1999].Ereditati[2], prima.Ereditati[2]);
    ASSERT_NE(letto.Regioni.back().Ereditati[2], prima.Ereditati[2]) << "a new <group> is a new list";
    EXPECT_EQ(letto.Regioni.back().Ereditati[2]->front().Valore, "-6");
    EXPECT_EQ(prima.Ereditati[2]->front().Valore, "-3") << "the earlier regions keep their group";
    EXPECT_EQ(letto.Regioni[5].Opcode.size(), 2u) << "the region's own: sample and key";
}

// Small files that expand past any real bank: the load ends with an error that names the
// limit and the bank, and no region is handed on.
TEST(BancoSfz, BanchiOltreILimitiSonoErrori) {
    const auto ripeti = [](const std::string& pezzo, size_t volte) {
        std::string r;
        for (size_t i = 0; i < volte; ++i) r += pezzo;
        return r;
    };
    std::string globale = "<global>";
    for (int i = 0; i < 8192; ++i) globale += " lokey=" + std::to_string(i % 100);
    // Files f1 .. fN, each including the next twice: 2^N readings without a cycle.
    const auto catena = [](int livelli, const std::string& corpo) {
        std::vector<std::pair<std::string, std::string>> file;
        for (int i = 1; i <= livelli; ++i) {
            const std::string prossimo = "#include \"f" + std::to_string(i + 1) + ".sfz\"\n";
            file.push_back({"f" + std::to_string(i) + ".sfz", corpo + (i < livelli ? prossimo + prossimo : "")});
        }
        return file;
    };
    struct Caso {
        const char* nome;
        std::string testo;
        const char* limite;
        std::vector<std::pair<std::string, std::string>> altri = {};
    };
    const std::vector<Caso> casi = {
        {"4,096 regioni sotto un <global> di 8,192 opcode (64 KB)",
         globale + "\n" + ripeti("<region> sample=a.wav\n", 4096), "10000000 opcode (contando quelli ereditati)"},
        {"file di 2 KB che includono due volte il successivo, 12 livelli",
         ripeti("<region> sample=a.wav key=60\n", 80) + "#include \"f1.sfz\"\n#include \"f1.sfz\"\n",
         "1000 #include", catena(12, ripeti("<region> sample=a.wav key=60\n", 80))},
        {"file di 64 KB che includono due volte il successivo, 9 livelli",
         "<region> sample=a.wav\n#include \"f1.sfz\"\n#include \"f1.sfz\"\n",
         "16777216 byte di testo", catena(9, "<region> sample=a.wav\n//" + std::string(65536, 'x') + "\n")},
        {"200,001 regioni", ripeti("<region>sample=a.wav\n", kMassimoRegioniSfz + 1), "200000 regioni"},
        {"#define fatti di #define che raddoppiano", [] {
             std::string t = "#define $A0 xxxxxxxxxxxxxxxx\n";
             for (int i = 1; i < 40; ++i)
                 t += "#define $A" + std::to_string(i) + " $A" + std::to_string(i - 1) + "$A" + std::to_string(i - 1) + "\n";
             return t + "<region> sample=a.wav label=$A39\n";
         }(),
         "16777216 byte di testo"},
        {"un opcode ereditato di 1 MB sotto 600 regioni",
         "<group> region_label=" + std::string(1 << 20, 'x') + "\n" + ripeti("<region> sample=a.wav\n", 600),
         "536870912 byte di opcode (contando quelli ereditati)"},
    };
    for (const Caso& c : casi) {
        CartellaTest dir;
        Scrivi(dir, "banco.sfz", c.testo);
        for (const auto& [nome, testo] : c.altri) Scrivi(dir, nome, testo);
        Scrivi(dir, "a.wav", "finto");
        TBancoSfz banco;
        TAvvisiSfz avvisi;
        std::string errore;
        EXPECT_FALSE(CaricaBancoSfz(dir.file("banco.sfz"), banco, avvisi, errore)) << c.nome;
        EXPECT_EQ(errore, "il banco SFZ supera il limite di " + std::string(c.limite) + ": " + dir.file("banco.sfz"))
            << c.nome;
        EXPECT_TRUE(banco.Regioni.empty()) << c.nome;
    }
}

TEST(ValoriSfz, NoteENumeri) {
    EXPECT_EQ(LeggiNotaSfz("c4"), 60);
    EXPECT_EQ(LeggiNotaSfz("C#4"), 61);
    EXPECT_EQ(LeggiNotaSfz("db4"), 61);
    EXPECT_EQ(LeggiNotaSfz("cb4"), 59);
    EXPECT_EQ(LeggiNotaSfz("c-1"), 0);
    EXPECT_EQ(LeggiNotaSfz("g9"), 127);
    EXPECT_EQ(LeggiNotaSfz("g#9"), std::nullopt);
    EXPECT_EQ(LeggiNotaSfz("127"), 127);
    EXPECT_EQ(LeggiNotaSfz("-1"), -1);
    EXPECT_EQ(LeggiNotaSfz("128"), std::nullopt);
    EXPECT_EQ(LeggiNotaSfz("c"), std::nullopt);
    EXPECT_EQ(LeggiNotaSfz(""), std::nullopt);
    EXPECT_EQ(LeggiNumeroSfz("-3.5"), -3.5);
    EXPECT_EQ(LeggiNumeroSfz("+2"), 2.0);
    EXPECT_EQ(LeggiNumeroSfz("0.25s"), 0.25);
    EXPECT_EQ(LeggiNumeroSfz("nan"), std::nullopt);
    EXPECT_EQ(LeggiNumeroSfz("1e999"), std::nullopt);
    EXPECT_EQ(LeggiNumeroSfz("x"), std::nullopt);
    EXPECT_EQ(LeggiInteroSfz("1e300"), std::nullopt);
}

}  // namespace
