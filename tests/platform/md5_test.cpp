/*
 * Checks MD5 digests of strings and of files, given as lowercase hexadecimal text. The string
 * digest is pinned to known vectors first and then serves as the reference for the file digest.
 */
#include "platform/md5.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cartella_temp.h"

namespace {

using platform::Md5DiFile;
using platform::Md5DiTesto;

TEST(Md5, KnownVectors) {
    EXPECT_EQ(Md5DiTesto(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5DiTesto("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5DiTesto("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(Md5DiTesto(std::string("a\0b", 3)), Md5DiTesto(std::string("a\0b", 3)));
    // The explicit length 3 keeps the NUL and the b; a digest that stopped at the NUL would equal
    // that of "a".
    EXPECT_NE(Md5DiTesto(std::string("a\0b", 3)), Md5DiTesto("a"));
}

TEST(Md5, OfAFileIsTheDigestOfItsBytes) {
    const std::string cartella = platform::CartellaTemporanea() + "md5/";
    std::filesystem::create_directories(cartella);
    // Larger than one read block, with bytes of every value.
    std::string contenuto;
    // 7 and 256 share no factor, so i * 7 % 256 takes all 256 values before it repeats.
    for (int i = 0; i < 200000; ++i) contenuto += static_cast<char>(i * 7 % 256);
    std::ofstream(cartella + "dati.bin", std::ios::binary) << contenuto;
    std::ofstream(cartella + "vuoto.bin", std::ios::binary);

    EXPECT_EQ(Md5DiFile(cartella + "dati.bin"), Md5DiTesto(contenuto));
    EXPECT_EQ(Md5DiFile(cartella + "vuoto.bin"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5DiFile(cartella + "manca.bin"), "");
    EXPECT_EQ(Md5DiFile(cartella), "");  // a folder cannot be read
}

}  // namespace
