#include <gtest/gtest.h>

#include "lyrics/codifica_testo.h"
#include "lyrics/filtri_righe.h"
#include "lyrics/maiuscole.h"
#include "lyrics/melodia.h"

namespace {

TEST(TestoUtf8, Utf8RestaWindows1252SiConverte) {
    const struct {
        std::string ingresso;
        std::string uscita;
    } casi[] = {
        {"plain ascii", "plain ascii"},
        {"perch\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x8E\xA4", "perch\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x8E\xA4"},
        {"perch\xE8", "perch\xC3\xA8"},                       // a lead byte with nothing after it
        {"l\x92" "amore", "l\xE2\x80\x99" "amore"},             // a lone continuation byte
        {"\x93" "ciao\x94", "\xE2\x80\x9C" "ciao\xE2\x80\x9D"},
        {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},                 // overlong
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},     // a surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},  // above U+10FFFF
        {"x\x81y\x9D", "x\xC2\x81y\xC2\x9D"},                 // undefined in the code page
        {"\xFF", "\xC3\xBF"},
    };
    for (const auto& c : casi) EXPECT_EQ(TestoUtf8(c.ingresso), c.uscita) << c.ingresso;
}

TEST(Maiuscole, InizialiUnicode) {
    EXPECT_EQ(MaiuscoleIniziali("MY SONG"), "My Song");
    EXPECT_EQ(MaiuscoleIniziali("\xC3\x88" "CCO LA CITT\xC3\x80"), "\xC3\x88" "cco La Citt\xC3\xA0");
    EXPECT_EQ(MaiuscoleIniziali("\xC3\xA9t\xC3\xA9  DEUX "), "\xC3\x89t\xC3\xA9  Deux ");
    EXPECT_EQ(MaiuscoleIniziali(""), "");
    EXPECT_EQ(MaiuscoleUnicode("citt\xC3\xA0 \xCE\xB1"), "CITT\xC3\x80 \xCE\x91");
}

TEST(RigaSpazzatura, Casi) {
    const struct {
        const char* testo;
        bool spazzatura;
    } casi[] = {{"Visit WWW.example.com", true}, {"HTTPS://x", true},          {"Copyright 1999", true},
                {"ALL RIGHTS RESERVED", true},   {"(C) Someone", true},         {"\xC2\xA9 2001", true},
                {"@T Title", true},              {" @not first", false},        {"Hello my love", false},
                {"(The Band)", false}};
    for (const auto& c : casi) EXPECT_EQ(RigaSpazzatura(c.testo), c.spazzatura) << c.testo;
}

TEST(TestoCantatoMelodia, Casi) {
    const struct {
        const char* testo;
        bool cantato;
    } casi[] = {{"Hello my love", true},   {"  chorus: ", false},      {"Ch: x", false},       {"Chiara", true},
                {"\"Title\"", false},      {"(Artist)", false},        {"@KMIDI", false},      {"ed. Ricordi", false},
                {"Edera", true},           {"see www.x.it", false},    {"http", false},        {"copyright", false},
                {"Outro - Fine", false},   {"Outro - Fine!", true},    {"   ", false}};
    for (const auto& c : casi) EXPECT_EQ(TestoCantatoMelodia(c.testo), c.cantato) << c.testo;
}

TEST(AttaccoFraseMelodia, Casi) {
    const TAttacchiMelodia attacchi = {900, 1000, 5400, 9000};
    EXPECT_EQ(AttaccoFraseMelodia({1400}, 1000, 4001), 1400);  // 400 ms late: moved
    EXPECT_EQ(AttaccoFraseMelodia({1050}, 1000, 4001), 1000);  // close enough already
    EXPECT_EQ(AttaccoFraseMelodia({4500}, 1000, 9000), 1000);  // 3.5 s late
    EXPECT_EQ(AttaccoFraseMelodia({1400}, 1000, 1400), 1000);  // at the next line
    EXPECT_EQ(AttaccoFraseMelodia(attacchi, 5000, 8001), 5400);  // earlier attacks skipped
    EXPECT_EQ(AttaccoFraseMelodia(attacchi, 980, 4001), 980);    // 900 is 80 ms before: close enough
    EXPECT_EQ(AttaccoFraseMelodia(attacchi, 9500, 12501), 9500);
    EXPECT_EQ(AttaccoFraseMelodia({}, 700, 3701), 700);
}

}  // namespace
