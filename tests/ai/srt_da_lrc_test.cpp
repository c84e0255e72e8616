// The SRT handed to the video tool from the song's saved LRC.
#include "ai/srt_da_lrc.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "lyrics/file_srt.h"
#include "services/lingua.h"
#include "support/file_temp.h"

namespace {

TEST(SrtDaLrc, CuesFromTheTimedLinesInFileOrder) {
    struct Caso {
        const char* nome;
        const char* lrc;
        const char* srt;
    } casi[] = {
        {"two lines", "[00:12.50]Ciao mondo\n[00:15.00]Seconda riga\n",
         "1\n00:00:12,500 --> 00:00:15,000\nCiao mondo\n\n2\n00:00:15,000 --> 00:00:19,000\nSeconda riga\n\n"},
        {"out of order", "[00:20.00]A\n[00:10.00]B\n",
         "1\n00:00:20,000 --> 00:00:21,000\nA\n\n2\n00:00:10,000 --> 00:00:14,000\nB\n\n"},
        {"comma, tags, empty lines, apostrophes", "[ar:Artista]\n[00:05.00]\r\n  [01:02,5]L '  amore  \n",
         "1\n00:01:02,500 --> 00:01:06,500\nL'  amore\n\n"},
    };
    for (const Caso& c : casi) {
        CartellaTest dir;
        ScriviContenuto(dir.file("a.lrc"), c.lrc);
        EXPECT_TRUE(SrtDaLrc(dir.file("a.lrc"), dir.file("a.srt"))) << c.nome;
        EXPECT_EQ(ContenutoFile(dir.file("a.srt")), c.srt) << c.nome;
    }
}

TEST(SrtDaLrc, NoTimedLineLeavesAnExistingSrtAlone) {
    CartellaTest dir;
    ScriviContenuto(dir.file("a.lrc"), "[ar:Artista]\n[ti:Titolo]\n[00:05.00]\nsenza tempo\n");
    ScriviContenuto(dir.file("a.srt"), "prima");
    EXPECT_FALSE(SrtDaLrc(dir.file("a.lrc"), dir.file("a.srt")));
    EXPECT_EQ(ContenutoFile(dir.file("a.srt")), "prima");
    SetLanguage(langIT);
    EXPECT_THROW(SrtDaLrc(dir.file("manca.lrc"), dir.file("a.srt")), std::runtime_error);
}

TEST(SrtDaLrc, TimesOfTheSrt) {
    EXPECT_EQ(TempoSrtDaSecondi(83.456), "00:01:23,456");
    EXPECT_EQ(TempoSrtDaSecondi(3725), "01:02:05,000");
    EXPECT_EQ(TempoSrtDaSecondi(-2), "00:00:00,000");
}

}  // namespace
