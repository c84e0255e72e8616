/*
 * Exercises a disk cache of rendered WAV stems against a real folder, which the fixture places
 * under a temporary configuration directory. A key is derived from the MIDI file, the kit file and
 * a rate string, and names one .wav entry that a store copies in and a load copies out. The tests
 * write entries by hand, set their ages and compare the folder's listing, so they also pin the
 * on-disk names and the eviction order.
 */
#include "audio/cache_batteria.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/ambiente_prova.h"
#include "platform/md5.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

class CacheBatteriaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the first cache call: the tests expect the cache folder under this
        // variable's directory, so entries stay inside the temporary folder.
        ambiente_.Imposta("XDG_CONFIG_HOME", dir_.file("config"));
        midi_ = dir_.file("batteria.mid");
        kit_ = dir_.file("kit/kit.sfz");
        fs::create_directories(dir_.file("kit"));
        ScriviFile(midi_, Bytes{'M', 'T', 'h', 'd', 1, 2, 3});
        ScriviFile(kit_, Bytes{'<', 'r', 'e', 'g', 'i', 'o', 'n', '>'});
    }
    std::string Cartella() const { return dir_.file("config") + "/Tobrisa/cache_batteria/"; }
    // A cache entry written by hand, aged by the given seconds.
    void Voce(const std::string& nome, int secondiFa) {
        ScriviFile(Cartella() + nome, Bytes{'R', 'I', 'F', 'F'});
        // Set after the write, which would otherwise leave the time at now. Eviction goes by these
        // times.
        fs::last_write_time(Cartella() + nome, fs::file_time_type::clock::now() - std::chrono::seconds(secondiFa));
    }
    std::set<std::string> Contenuto() const {
        std::set<std::string> nomi;
        // directory_iterator throws when the folder does not exist, so a test must have made the
        // cache folder before it calls this.
        for (const auto& voce : fs::directory_iterator(Cartella())) nomi.insert(voce.path().filename().string());
        return nomi;
    }
    static std::string Chiave(char cifra) { return std::string(32, cifra); }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    std::string midi_;
    std::string kit_;
};

TEST_F(CacheBatteriaTest, FolderLivesInTheConfigurationFolder) {
    EXPECT_EQ(CartellaCacheBatteria(), Cartella());
    EXPECT_TRUE(fs::is_directory(Cartella()));
}

TEST_F(CacheBatteriaTest, KeyNamesMidiContentKitPathSizeAndTime) {
    const std::string chiave = ChiaveCacheBatteria(midi_, kit_, "48000");
    struct stat info {};
    ASSERT_EQ(stat(kit_.c_str(), &info), 0);
    // The key is a digest over a digest: the MIDI file enters by its content, the kit by path,
    // size (8 bytes for "<region>") and modification time. Changing the field order, the
    // separators or the closing tag gives new keys, which miss the entries already stored.
    EXPECT_EQ(chiave, platform::Md5DiTesto(platform::Md5DiTesto(Leggi(midi_)) + "|" + kit_ + "|8|" +
                                           std::to_string(info.st_mtime) + "|48000|v2-eot"));
    EXPECT_EQ(ChiaveCacheBatteria(midi_, kit_, "48000"), chiave);
    EXPECT_NE(ChiaveCacheBatteria(midi_, kit_, "44100"), chiave);
    EXPECT_NE(ChiaveCacheBatteria(midi_, dir_.file("kit/../kit/kit.sfz"), "48000"), chiave) << "another spelling";
    EXPECT_EQ(ChiaveCacheBatteria(dir_.file("manca.mid"), kit_, "48000"), "");
    EXPECT_EQ(ChiaveCacheBatteria(midi_, dir_.file("manca.sfz"), "48000"), "");

    // Shifted by whole seconds because st_mtime has no fraction; the kit's content and size stay
    // the same.
    fs::last_write_time(kit_, fs::last_write_time(kit_) + std::chrono::seconds(3));
    const std::string toccato = ChiaveCacheBatteria(midi_, kit_, "48000");
    EXPECT_NE(toccato, chiave) << "a touched kit misses the cache";
    // Same length, last byte 4 instead of 3: the content digest is what tells the two MIDI files
    // apart.
    ScriviFile(midi_, Bytes{'M', 'T', 'h', 'd', 1, 2, 4});
    EXPECT_NE(ChiaveCacheBatteria(midi_, kit_, "48000"), toccato);
}

TEST_F(CacheBatteriaTest, StoredStemIsCopiedBackFreshEachTime) {
    const std::string chiave = ChiaveCacheBatteria(midi_, kit_, "48000");
    const std::string stem = dir_.file("brano_ch10.wav");
    EXPECT_FALSE(CaricaCacheBatteria(chiave, stem));
    EXPECT_FALSE(fs::exists(stem));

    ScriviFile(stem, Bytes{'r', 'a', 'w'});
    SalvaCacheBatteria(stem, chiave);
    EXPECT_EQ(Contenuto(), (std::set<std::string>{chiave + ".wav"}));

    ScriviFile(stem, Bytes{'g', 'a', 'i', 'n', 'e', 'd'});  // the post-process rewrote the stem
    // The stem on disk now holds other bytes than the entry. Getting "raw" back shows that the
    // store made its own copy and that a load replaces an existing file.
    ASSERT_TRUE(CaricaCacheBatteria(chiave, stem));
    EXPECT_EQ(Leggi(stem), "raw");
    EXPECT_FALSE(CaricaCacheBatteria("", stem));
    EXPECT_FALSE(CaricaCacheBatteria(Chiave('0'), stem));

    // A missing source and an empty key store nothing, so the count stays at the one entry from
    // before.
    SalvaCacheBatteria(dir_.file("manca.wav"), Chiave('1'));
    SalvaCacheBatteria(stem, "");
    EXPECT_EQ(Contenuto().size(), 1U);
}

TEST_F(CacheBatteriaTest, KeysThatAreNoDigestNeverNameAFile) {
    CartellaCacheBatteria();
    const std::string stem = dir_.file("s.wav");
    ScriviFile(stem, Bytes{'x'});
    ScriviFile(dir_.file("config/Tobrisa/fuori.wav"), Bytes{'y'});
    // A key is 32 lowercase hexadecimal digits. The first one here would resolve to fuori.wav,
    // which exists one level above the cache, so a load that merely tested for the file would
    // succeed. The others break the rule by letter, by case and by a 33rd character.
    for (const std::string& chiave : {std::string("../fuori"), std::string(32, 'g'), Chiave('A'), Chiave('a') + "/"}) {
        SalvaCacheBatteria(stem, chiave);
        EXPECT_FALSE(CaricaCacheBatteria(chiave, stem)) << chiave;
    }
    EXPECT_TRUE(Contenuto().empty());
    EXPECT_EQ(Leggi(stem), "x");
}

TEST_F(CacheBatteriaTest, OnlyTheNewestThreeEntriesRemain) {
    CartellaCacheBatteria();
    Voce(Chiave('a') + ".wav", 300);
    Voce(Chiave('b') + ".wav", 200);
    Voce(Chiave('c') + ".wav", 100);
    Voce(Chiave('d') + ".tmp", 900);  // a stale store: never counted
    const std::string stem = dir_.file("s.wav");
    ScriviFile(stem, Bytes{'x'});
    SalvaCacheBatteria(stem, Chiave('e'));
    // Four .wav entries exist after the store, aged 300, 200, 100 and 0 seconds, so a is dropped.
    // The .tmp is older than all of them, yet it neither takes one of the three places nor is
    // removed.
    EXPECT_EQ(Contenuto(), (std::set<std::string>{Chiave('b') + ".wav", Chiave('c') + ".wav", Chiave('e') + ".wav",
                                                  Chiave('d') + ".tmp"}));

    // Ages run from 1000 seconds for '0' down to 991 for '9', all older than b. The next store
    // brings the .wav entries to 14 and has to remove 11 at once, not just one.
    for (char c = '0'; c <= '9'; ++c) Voce(Chiave(c) + ".wav", 1000 - (c - '0'));
    SalvaCacheBatteria(stem, Chiave('f'));
    std::set<std::string> wav;
    for (const std::string& nome : Contenuto())
        if (nome.ends_with(".wav")) wav.insert(nome);
    EXPECT_EQ(wav, (std::set<std::string>{Chiave('c') + ".wav", Chiave('e') + ".wav", Chiave('f') + ".wav"}));
}

TEST_F(CacheBatteriaTest, AStaleTemporaryOfTheSameKeyIsOverwritten) {
    CartellaCacheBatteria();
    Voce(Chiave('a') + ".tmp", 10);
    const std::string stem = dir_.file("s.wav");
    ScriviFile(stem, Bytes{'n', 'u', 'o', 'v', 'o'});
    SalvaCacheBatteria(stem, Chiave('a'));
    EXPECT_EQ(Contenuto(), (std::set<std::string>{Chiave('a') + ".wav"}));
    EXPECT_EQ(Leggi(Cartella() + Chiave('a') + ".wav"), "nuovo");
}

}  // namespace
