/*
 * Checks the way from a transcription in JSON to timed lyrics. Tables pin the small helpers that
 * build paths, normalise words and compare them; then the loader, the alignment of pasted lines
 * and the export of word timings run on JSON files that the fixture writes into its temporary
 * folder. Bad input is reported differently by each: the loader throws, the alignment returns a
 * message and no lines, and the export either returns false or throws. The message language is
 * shared state, which the fixture sets back after its tests.
 */
#include "ai/inventa_testi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/lingua.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

class TestiInventa : public ::testing::Test {
protected:
    // The failure test ends with English selected; without this reset the tests after it would
    // inherit that language.
    void TearDown() override { SetLanguage(langIT); }
    // Calls without a name write to the same file, so a later one replaces the content of an
    // earlier one. Files that must exist together need names of their own.
    std::string Json(const std::string& testo, const std::string& nome = "brano_testo.json") {
        const std::string percorso = dir_.file(nome);
        std::ofstream(percorso, std::ios::binary) << testo;
        return percorso;
    }
    // A transcription of single words, one segment each, starting at the given seconds and
    // lasting half a second.
    std::string Parole(const std::vector<std::pair<double, std::string>>& parole) {
        std::string testo = R"({"segments":[)";
        for (size_t i = 0; i < parole.size(); ++i) {
            const double t = parole[i].first;
            // Each word is given a leading blank, and its segment has the same times as the word.
            // For {1, "il"} the segment runs from 1.000000 to 1.500000.
            testo += (i ? "," : "") + std::string(R"({"start":)") + std::to_string(t) + R"(,"end":)" +
                     std::to_string(t + 0.5) + R"(,"words":[[)" + std::to_string(t) + "," + std::to_string(t + 0.5) +
                     R"(," )" + parole[i].second + R"("]]})";
        }
        return Json(testo + "]}");
    }
    CartellaTest dir_;
};

// Only the last extension is dropped, so "Brano.Live.mp3" keeps ".Live". A song that already lies
// in a _Files folder still gets a further one inside it.
TEST(PercorsiTestiInventa, FilesFolderAlwaysAdded) {
    EXPECT_EQ(CartellaFileBrano("/m/Brano.Live.mp3"), "/m/Brano.Live_Files/");
    EXPECT_EQ(CartellaFileBrano("/m/Brano_Files/Brano.wav"), "/m/Brano_Files/Brano_Files/");
    EXPECT_EQ(TestiPercorsoVoce("/m/a.mp3"), "/m/a_Files/a_voce.wav");
    EXPECT_EQ(TestiPercorsoJson("/m/a.mp3"), "/m/a_Files/a_testo.json");
    EXPECT_EQ(TestiPercorsoLrc("/m/a.mp3"), "/m/a_Files/a.lrc");
}

// Case is folded for accented letters too, and apostrophes and common punctuation disappear, so a
// word made only of signs becomes empty. Accents are kept: "perche" and "perché" stay different
// forms. Results stop at 60 bytes. Some literals are split in two because a hex escape would
// otherwise take in the letters a to f that follow it.
TEST(ParoleInventa, NormalisationTable) {
    struct Caso {
        std::string parola, forma;
    } casi[] = {
        {"Perch\xC3\xA9", "perch\xC3\xA9"},
        {"perche'", "perche"},
        {"PERCH\xC3\x89", "perch\xC3\xA9"},
        {"l\xE2\x80\x99" "amore", "lamore"},
        {"l'amore", "lamore"},
        {"\xC2\xAB" "ciao\xC2\xBB", "\xC2\xAB" "ciao\xC2\xBB"},  // guillemets stay
        {"\xC2\xBFQu\xC3\xA9?", "qu\xC3\xA9"},
        {"\xE2\x80\x94", ""},
        {"...", ""},
        {"Ol\xC3\xA1!42", "ol\xC3\xA1" "42"},
        {std::string(70, 'A'), std::string(60, 'a')},
    };
    for (const Caso& c : casi) EXPECT_EQ(NormalizzaParola(c.parola), c.forma) << c.parola;
}

// Similarity is 2 for equal words, 1 for near ones and -1 for the rest. A word is near while ten
// times the distance does not exceed four times the length: "amore" and "amori" give 10 against
// 20, "sole" and "mare" 30 against 16. Distance counts bytes, so "perche" to "perché" costs 2, as
// the accented letter takes two bytes.
TEST(ParoleInventa, DistanceAndSimilarityTable) {
    struct Caso {
        std::string a, b;
        int distanza, somiglianza;
    } casi[] = {
        {"perche", "perch\xC3\xA9", 2, 1},
        {"io", "io", 0, 2},
        {"io", "la", 2, -1},
        {"amore", "amori", 1, 1},
        {"amore", "cuore", 2, 1},  // at the boundary: 10 x 2 = 4 x 5
        {"sole", "mare", 3, -1},
        {"\xC2\xAB" "ciao\xC2\xBB", "ciao", 4, -1},  // lengths 8 and 4
        {"", "abc", 3, -1},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(DistanzaLevenshtein(c.a, c.b), c.distanza) << c.a << "/" << c.b;
        EXPECT_EQ(SomiglianzaParole(c.a, c.b), c.somiglianza) << c.a << "/" << c.b;
    }
    // The full distance would be 100, that is 90 substitutions and 10 deletions; long words are
    // bounded at 64.
    EXPECT_EQ(DistanzaLevenshtein(std::string(100, 'a'), std::string(90, 'b')), 64);
    // The old element shows that the output vector is replaced, not extended. Only blanks separate
    // words: the tab stays inside "due\ttre".
    std::vector<std::string> parole{"vecchia"};
    DividiParole("  uno  due\ttre ", parole);
    EXPECT_EQ(parole, (std::vector<std::string>{"uno", "due\ttre"}));
}

TEST_F(TestiInventa, WordsOfTheTranscription) {
    TParoleT parole;
    const std::string j = Json(R"({"segments":[
        {"start":1,"end":2,"text":"ignored","words":[[1.0,1.4," Ciao"],"skip",[1.5,2," \u2014"],[1.6,1.9,"amore!"]]},
        {"start":10,"end":14,"text":"\tab  cd\u00e9 ","extra":true},
        {"start":20,"end":21,"text":"nothing","words":[]}],"other":1})");
    // The first segment gives two words, since the bare string is ignored and the dash normalises
    // to nothing. The second has no word list, so its text is used and gives two more. The third
    // has an empty list, which counts as no words and does not fall back on the text.
    ASSERT_EQ(CaricaParoleJson(j, parole), 4);
    EXPECT_EQ(parole[0].Parola, "ciao");
    EXPECT_DOUBLE_EQ(parole[0].Fine, 1.4);
    EXPECT_EQ(parole[1].Parola, "amore");
    // "ab" and "cdé" (4 bytes) share 10..14 s by their 6 bytes.
    EXPECT_EQ(parole[2].Parola, "ab");
    EXPECT_DOUBLE_EQ(parole[2].Inizio, 10.0);
    // "ab" takes 2 of the 6 bytes, so it ends at 10 + 4 x 2/6, about 11.33 s, where the next word
    // begins.
    EXPECT_NEAR(parole[2].Fine, 10 + 2 * 4.0 / 6, 1e-12);
    EXPECT_EQ(parole[3].Parola, "cd\xC3\xA9");
    EXPECT_NEAR(parole[3].Inizio, 10 + 2 * 4.0 / 6, 1e-12);
    EXPECT_DOUBLE_EQ(parole[3].Fine, 14.0);

    // A top-level array is accepted as a transcription without words; an object lacking a usable
    // "segments" list is an error instead.
    EXPECT_EQ(CaricaParoleJson(Json("[1,2]"), parole), 0);
    for (const char* rotto : {"{", R"({"x":1})", R"({"segments":3})", R"({"segments":[{"start":null,"end":1}]})",
                              R"({"segments":[{"start":0,"end":1,"words":[[0,1]]}]})", R"({"segments":[5]})"})
        EXPECT_ANY_THROW(CaricaParoleJson(Json(rotto), parole)) << rotto;
    EXPECT_ANY_THROW(CaricaParoleJson(dir_.file("manca.json"), parole));
}

TEST_F(TestiInventa, PastedLinesTakeTheTranscribedTimes) {
    const std::string j = Parole({{1, "il"}, {1.5, "sole"}, {2, "splende"}, {10, "amore"}, {10.2, "mio"}, {30, "fine"}});
    // The text mixes three kinds of line break. Lines with only a section tag, only signs or
    // nothing are dropped, while a tag followed by words stays, which leaves four lines.
    const TAbbinamentoTesto esito = AbbinaTestoAiTempi(j,
        "[Chorus]\r\nIl sole splende\r...\nAmori\tmio!\n\n[Chorus] la la\nFine");
    EXPECT_EQ(esito.Messaggio, "");
    ASSERT_EQ(esito.Righe.size(), 4u);
    EXPECT_EQ(esito.Righe[0].Testo, "Il sole splende");
    EXPECT_DOUBLE_EQ(esito.Righe[0].Inizio, 1.0);
    // A line lasts until the next one begins, not until its own last word ends at 2.5 s.
    EXPECT_DOUBLE_EQ(esito.Righe[0].Fine, 10.0);
    EXPECT_EQ(esito.Righe[1].Testo, "Amori mio!");  // "amori" placed on "amore"
    EXPECT_DOUBLE_EQ(esito.Righe[1].Inizio, 10.0);
    // "[Chorus] la la" has no transcribed counterpart: its words lie between "mio" and "fine";
    // the long gap before "fine" ends it 10 s after its start.
    const double coro = 10.2 + (30 - 10.2) / 4;
    // Three unplaced words split the gap from 10.2 to 30 into four steps of 4.95 s, so the first
    // falls at 15.15 s.
    EXPECT_NEAR(esito.Righe[1].Fine, coro, 1e-9);
    EXPECT_EQ(esito.Righe[2].Testo, "[Chorus] la la");
    EXPECT_NEAR(esito.Righe[2].Inizio, coro, 1e-9);
    EXPECT_NEAR(esito.Righe[2].Fine, coro + 10, 1e-9);
    EXPECT_EQ(esito.Righe[3].Testo, "Fine");
    EXPECT_DOUBLE_EQ(esito.Righe[3].Inizio, 30.0);
    EXPECT_DOUBLE_EQ(esito.Righe[3].Fine, 31.0);  // the last word ends at 30.5: one second at least
    // Five of the nine pasted words match exactly, giving 55. "Amori" gets a time but does not
    // count, as it is only similar, and the three words of the tagged line count in the total.
    EXPECT_EQ(esito.Percentuale, 5 * 100 / 9);
}

TEST_F(TestiInventa, UnplacedWordsAtTheEndsAndThePercentage) {
    // 3 exact matches of 8 pasted words; the three words before the first placed one go 0.4 s
    // apart, clipped at 0, and those after the last one 0.4 s apart.
    const std::string j = Parole({{0.5, "tre"}, {5, "quattro"}, {6, "cinque"}});
    const TAbbinamentoTesto esito = AbbinaTestoAiTempi(j, "uno due\nzero\ntre quattro cinque\nsei sette");
    ASSERT_EQ(esito.Righe.size(), 4u) << esito.Messaggio;
    // Going back from 0.5 s, "zero" falls at 0.1, "due" at -0.3 and "uno" at -0.7; the negative
    // times become 0.
    EXPECT_DOUBLE_EQ(esito.Righe[0].Inizio, 0.0);
    EXPECT_NEAR(esito.Righe[1].Inizio, 0.1, 1e-12);
    // The next line starts only 0.4 s later, so the one-second minimum prevails and the two lines
    // overlap.
    EXPECT_DOUBLE_EQ(esito.Righe[1].Fine, 1.1);  // under a second to the next line
    EXPECT_DOUBLE_EQ(esito.Righe[2].Inizio, 0.5);
    // Counted from the start of "cinque" at 6 s, not from its end at 6.5 s.
    EXPECT_NEAR(esito.Righe[3].Inizio, 6.4, 1e-12);
    EXPECT_EQ(esito.Percentuale, 37);
}

TEST_F(TestiInventa, AlignmentFailures) {
    const std::string parole = Parole({{1, "la"}});
    std::string molte;
    // One word above the limit of 2,500.
    for (int i = 0; i < 2501; ++i) molte += "la ";
    struct Caso {
        std::string json, testo, italiano, inglese;
    } casi[] = {
        {Json("{", "rotto.json"), "ciao", "Risultato della trascrizione non leggibile.\n", "Unreadable transcription result.\n"},
        {Json("[]", "vuoto.json"), "ciao", "La trascrizione non contiene parole: non ci sono tempi da usare.",
         "The transcription has no words: there are no timings to use."},
        {parole, "[Intro]\n... -\n", "Nel testo incollato non ci sono parole.", "There are no words in the pasted text."},
        {parole, molte, "Il testo \xC3\xA8 troppo lungo per l\xE2\x80\x99" "abbinamento automatico.",
         "The text is too long for automatic matching."},
    };
    for (TLanguage lingua : {langIT, langEN}) {
        SetLanguage(lingua);
        for (const Caso& c : casi) {
            const TAbbinamentoTesto esito = AbbinaTestoAiTempi(c.json, c.testo);
            const std::string& atteso = lingua == langEN ? c.inglese : c.italiano;
            // Only the beginning is compared, so a message may continue with further detail.
            EXPECT_EQ(esito.Messaggio.substr(0, atteso.size()), atteso);
            EXPECT_GT(esito.Messaggio.size(), 0u);
            EXPECT_TRUE(esito.Righe.empty());
            EXPECT_EQ(esito.Percentuale, 0);
        }
    }
    // Exactly 2,500 pasted words are still aligned: one exact match of 2,500.
    molte.resize(molte.size() - 3);
    const TAbbinamentoTesto limite = AbbinaTestoAiTempi(parole, molte);
    EXPECT_EQ(limite.Messaggio, "");
    // 100 / 2500 is cut to 0, so a zero percentage does not mean failure: the empty message tells
    // success.
    EXPECT_EQ(limite.Percentuale, 0);
    ASSERT_EQ(limite.Righe.size(), 1u);
}

// Each output line holds the start in milliseconds and the word as transcribed, with no
// normalisation: 12.3456 s becomes 12346. A closing blank separates words, and "l" is written
// without one so that it joins "'amore". Entries that are blank or not lists are passed over, and
// a segment with only text gives nothing, unlike in the loader.
TEST_F(TestiInventa, WordTimingFile) {
    const std::string dest = dir_.file("brano.parole");
    const std::string j = Json(R"({"segments":[
        {"start":12,"end":13,"words":[[12.3456,12.5," l"],[12.5,12.9,"'amore"]]},
        {"start":14,"end":15,"text":"skipped"},
        {"start":15,"end":16,"words":[[15.0005,15.2,"\tio "],[15.3,15.4,"  "],[15.5,15.6,"noi"],7,[15.9,16,"\u2019s"]]}]})");
    ASSERT_TRUE(ScriviParoleDaTrascrizione(j, dest));
    EXPECT_EQ(Leggi(dest), "R\t12346\tl\nR\t12500\t'amore \nR\t15000\tio \nR\t15500\tnoi \nR\t15900\t\xE2\x80\x99s \n");

    std::ofstream(dest) << "prima";
    for (const std::string& senza : {Json("[1]"), Json("{"), Json(R"({"segments":[{"words":[[1,2," "]]}]})"),
                                     dir_.file("manca.json")}) {
        EXPECT_FALSE(ScriviParoleDaTrascrizione(senza, dest)) << senza;
        // A false result must leave an existing file as it was.
        EXPECT_EQ(Leggi(dest), "prima");
    }
    // Lists of the wrong shape, with the text missing or a start that is not a number, throw
    // instead of returning false.
    for (const char* rotto : {R"({"x":1})", R"({"segments":[{"words":[[1,2]]}]})", R"({"segments":[{"words":[["a",2,"b"]]}]})"})
        EXPECT_ANY_THROW(ScriviParoleDaTrascrizione(Json(rotto), dest)) << rotto;
}

TEST(ApostrofiInventa, BlankBeforeAnApostropheGoes) {
    // One blank is removed before each straight or curly apostrophe, so the two blanks before the
    // last one leave a single blank.
    EXPECT_EQ(SistemaApostrofi("l 'amore e l \xE2\x80\x99odio  'x"), "l'amore e l\xE2\x80\x99odio 'x");
    EXPECT_EQ(SistemaApostrofi("nessuno"), "nessuno");
}

}  // namespace
