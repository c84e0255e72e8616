#include "soundfonts/cache_qualita_sf.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "soundfonts/qualita_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

std::string Orario(const std::string& percorso) {
    struct stat info {};
    stat(percorso.c_str(), &info);
    return std::to_string(static_cast<int64_t>(info.st_mtime));
}

std::string Maiuscole(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TQualitaSF Esempio() {
    TQualitaSF q = QualitaVuota();
    q.Valida = true;
    q.Punti = 8;
    q.ZoneTastiera = 18;
    q.LivelliDinamica = 4;
    q.FrequenzaCampioni = 44100;
    q.BitCampioni = 24;
    q.Stereo = true;
    q.DimensioneMB = static_cast<float>(31.26);
    q.RoundRobin = 2;
    q.CampioniTotali = 40;
    q.CampioniMancanti = 0;
    q.NomePreset = "Grand\tPiano|1\r\n";
    return q;
}

class CacheQualitaSfTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoQualitaSF();
        cache_ = dir_.file(kNomeCacheQualitaSF);
        banco_ = dir_.file("Piano.sf2");
        ScriviContenuto(banco_, "12345");
        StatoQualitaSF.SFQualitaCacheFile = cache_;
    }
    void TearDown() override { ReimpostaStatoQualitaSF(); }
    std::string Chiave(const std::string& tag) const { return banco_ + "|5|" + Orario(banco_) + "|" + tag; }

    CartellaTest dir_;
    std::string cache_;
    std::string banco_;
};

TEST_F(CacheQualitaSfTest, RoundTripIsByteExact) {
    SfCacheScrivi(banco_, "F0", Esempio());
    SfCacheScriviEgm(banco_, true);
    SfCacheScrivi(banco_, "Z1", QualitaVuota());
    EXPECT_FALSE(fs::exists(cache_)) << "nothing is written before the save";
    SfCacheSalva();
    const std::string atteso = "ZORSFQ1\n" + Chiave("F0") + "\t1|0|8|18|4|44100|24|1|31.2600002288818|2|40|0|Grand Piano 1  \n" +
                               Chiave("E") + "\t1\n" + Chiave("Z1") + "\t0|0|0|0|0|0|0|0|0|0|0|0|\n";
    EXPECT_EQ(ContenutoFile(cache_), atteso);
    EXPECT_FALSE(StatoQualitaSF.CacheQualitaModificata);

    ReimpostaStatoQualitaSF();
    StatoQualitaSF.SFQualitaCacheFile = cache_;
    TQualitaSF q;
    ASSERT_TRUE(SfCacheCerca(banco_, "F0", q));
    TQualitaSF atteso0 = Esempio();
    atteso0.NomePreset = "Grand Piano 1  ";
    EXPECT_NEAR(q.DimensioneMB, atteso0.DimensioneMB, 1e-12) << "15 significant digits";
    q.DimensioneMB = atteso0.DimensioneMB;
    EXPECT_EQ(q, atteso0);
    bool gm = false;
    EXPECT_TRUE(SfCacheCercaEgm(banco_, gm));
    EXPECT_TRUE(gm);
    EXPECT_FALSE(SfCacheCerca(banco_, "F1", q));
    EXPECT_EQ(q, QualitaVuota());
    EXPECT_FALSE(SfCacheCercaEgm(dir_.file("altro.sf2"), gm));
    EXPECT_FALSE(gm);
    SfCacheSalva();
    EXPECT_EQ(ContenutoFile(cache_), atteso) << "a save with nothing changed leaves the file alone";
}

TEST_F(CacheQualitaSfTest, ForeignAndMalformedLines) {
    const std::string k = Chiave("F0");
    const struct {
        const char* caso;
        std::string file;
        bool trovato;
        int32_t punti;
        std::string nome;
    } casi[] = {
        {"foreign first line", "ZORSFQ2\n" + k + "\t1|0|5|1|1|0|0|0|0|0|0|0|x\n", false, 0, ""},
        {"12 fields", "ZORSFQ1\n" + k + "\t1|0|5|1|1|0|0|0|0|0|0|0\n", false, 0, ""},
        {"14 fields", "ZORSFQ1\n" + k + "\t1|0|5|1|1|0|0|0|0|0|0|0|nome|di troppo\n", true, 5, "nome"},
        {"unreadable numbers", "ZORSFQ1\n" + k + "\tsi|0|cinque|1|1|0|0|0|x,5|0|0|0|n\n", true, 0, "n"},
        {"line without TAB skipped", "ZORSFQ1\n" + k + " 1|0|5|1|1|0|0|0|0|0|0|0|a\n", false, 0, ""},
        {"other letter case, first line wins",
         "ZORSFQ1\n" + Maiuscole(k) + "\t1|0|3|1|1|0|0|0|0|0|0|0|a\n" + k + "\t1|0|4|1|1|0|0|0|0|0|0|0|b\n", true, 3, "a"},
        {"CRLF line ends", "ZORSFQ1\r\n" + k + "\t1|0|3|1|1|0|0|0|0|0|0|0|a\r\n", false, 0, ""},
    };
    for (const auto& c : casi) {
        ReimpostaStatoQualitaSF();
        StatoQualitaSF.SFQualitaCacheFile = cache_;
        ScriviContenuto(cache_, c.file);
        TQualitaSF q;
        EXPECT_EQ(SfCacheCerca(banco_, "F0", q), c.trovato) << c.caso;
        EXPECT_EQ(q.Punti, c.punti) << c.caso;
        EXPECT_EQ(q.NomePreset, c.nome) << c.caso;
    }
    // The foreign file is overwritten at the next save.
    ReimpostaStatoQualitaSF();
    StatoQualitaSF.SFQualitaCacheFile = cache_;
    ScriviContenuto(cache_, "ZORSFQ2\nvecchio\tx\n");
    SfCacheScriviEgm(banco_, false);
    SfCacheSalva();
    EXPECT_EQ(ContenutoFile(cache_), "ZORSFQ1\n" + Chiave("E") + "\t0\n");
}

TEST_F(CacheQualitaSfTest, EvictionKeepsTwentyThousandLines) {
    std::string file = "ZORSFQ1\n";
    for (int i = 0; i < 20005; ++i) file += "/banchi/b" + std::to_string(i) + ".sf2|1|2|E\t1\n";
    ScriviContenuto(cache_, file);
    CaricaCacheQualita();
    ASSERT_EQ(StatoQualitaSF.CacheQualita->size(), kMassimoRigheCacheQualita) << "loading stops at the bound";

    // A rewritten key moves to the end and pushes nothing out, in any letter case.
    fs::rename(banco_, dir_.file("x"));
    SfCacheScriviEgm(banco_, true);
    EXPECT_EQ(StatoQualitaSF.CacheQualita->size(), kMassimoRigheCacheQualita) << "a missing bank writes nothing";
    fs::rename(dir_.file("x"), banco_);
    SfCacheScriviEgm(banco_, true);
    EXPECT_EQ(StatoQualitaSF.CacheQualita->front(), "/banchi/b1.sf2|1|2|E\t1") << "the oldest line left";
    SfCacheScriviEgm(banco_, false);
    EXPECT_EQ(StatoQualitaSF.CacheQualita->size(), kMassimoRigheCacheQualita);
    EXPECT_EQ(StatoQualitaSF.CacheQualita->front(), "/banchi/b1.sf2|1|2|E\t1") << "nothing more pushed out";
    EXPECT_EQ(StatoQualitaSF.CacheQualita->back(), Chiave("E") + "\t0");
    bool gm = true;
    EXPECT_TRUE(SfCacheCercaEgm(banco_, gm));
    EXPECT_FALSE(gm);

    SfCacheSalva();
    ReimpostaStatoQualitaSF();
    StatoQualitaSF.SFQualitaCacheFile = cache_;
    CaricaCacheQualita();
    EXPECT_EQ(StatoQualitaSF.CacheQualita->size(), kMassimoRigheCacheQualita);
    EXPECT_EQ(StatoQualitaSF.CacheQualita->back(), Chiave("E") + "\t0");
    EXPECT_EQ(StatoQualitaSF.IndiceCache.size(), kMassimoRigheCacheQualita);
}

TEST_F(CacheQualitaSfTest, KeysFollowPathCaseSizeAndTime) {
    TQualitaSF q;
    // Another spelling of the same bank: a different memo entry but the same line.
    const std::string altraScrittura = dir_.percorso().string() + "/PIANO.sf2";
    fs::create_symlink(banco_, dir_.file("legame.sf2"));
    SfCacheScrivi(banco_, "F4", Esempio());
    ScriviContenuto(altraScrittura, "12345");
    fs::last_write_time(altraScrittura, fs::last_write_time(banco_));
    EXPECT_TRUE(SfCacheCerca(altraScrittura, "F4", q)) << "the key comparison ignores case";
    EXPECT_FALSE(SfCacheCerca(dir_.file("legame.sf2"), "F4", q)) << "a link is another key";

    // The memo keeps the old size until the save; after it, the replaced bank misses.
    ScriviContenuto(banco_, "1234567");
    EXPECT_TRUE(SfCacheCerca(banco_, "F4", q));
    SfCacheSalva();
    EXPECT_FALSE(SfCacheCerca(banco_, "F4", q));
    CaricaCacheQualita();
    EXPECT_EQ(StatoQualitaSF.CacheQualita->size(), 1U) << "the stale line stays";
}

TEST_F(CacheQualitaSfTest, EmptyCachePathSwitchesTheCacheOff) {
    StatoQualitaSF.SFQualitaCacheFile.clear();
    SfCacheScrivi(banco_, "F0", Esempio());
    TQualitaSF q;
    EXPECT_FALSE(SfCacheCerca(banco_, "F0", q));
    SfCacheSalva();
    EXPECT_FALSE(StatoQualitaSF.CacheQualita.has_value());
    EXPECT_FALSE(fs::exists(cache_));
}

// Switching files saves the old lines first; a save that cannot write keeps them marked.
TEST_F(CacheQualitaSfTest, SwitchingFilesAndFailedSaves) {
    SfCacheScriviEgm(banco_, true);
    StatoQualitaSF.SFQualitaCacheFile = dir_.file("cartella");
    fs::create_directory(StatoQualitaSF.SFQualitaCacheFile);
    bool gm = false;
    EXPECT_FALSE(SfCacheCercaEgm(banco_, gm));
    EXPECT_EQ(ContenutoFile(cache_), "ZORSFQ1\n" + Chiave("E") + "\t1\n");

    SfCacheScriviEgm(banco_, false);
    SfCacheSalva();
    EXPECT_TRUE(StatoQualitaSF.CacheQualitaModificata) << "a folder is never replaced; written again next time";
    EXPECT_TRUE(fs::is_directory(StatoQualitaSF.SFQualitaCacheFile));
    fs::remove(StatoQualitaSF.SFQualitaCacheFile);
    SfCacheSalva();
    EXPECT_FALSE(StatoQualitaSF.CacheQualitaModificata);
    EXPECT_EQ(ContenutoFile(StatoQualitaSF.SFQualitaCacheFile), "ZORSFQ1\n" + Chiave("E") + "\t0\n");
}

}  // namespace
