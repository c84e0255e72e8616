/*
 * Checks text helpers that change or compare ASCII letters only, using tables of inputs and
 * expected results. Many rows hold UTF-8 text or bytes next to the letter ranges, where a
 * locale-aware or careless conversion would give a different answer. The path helpers are checked
 * the same way, partly against std::filesystem.
 */
#include "platform/testo_ascii.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/nomi_percorso.h"

TEST(TestoAscii, MaiuscolaInizialeSoloPerLettereAsciiMinuscole) {
    // "àmbito" begins with the byte C3, which is no ASCII letter, so the word comes back
    // unchanged.
    const std::pair<const char*, const char*> casi[] = {
        {"reverb", "Reverb"}, {"z", "Z"}, {"Sala", "Sala"}, {"àmbito", "àmbito"}, {"3 sale", "3 sale"}, {"", ""}};
    for (const auto& [testo, atteso] : casi) EXPECT_EQ(MaiuscolaIniziale(testo), atteso) << testo;
}

// Names of files, extensions and keys: only A-Z change, so the UTF-8 bytes of accented or
// other letters (and the bytes around 'A'-'Z' in the code table) pass through whole.
TEST(TestoAscii, MinuscoleSoloPerLettereAsciiMaiuscole) {
    // The inputs are std::string so that the row with a zero byte keeps its 3 characters.
    const std::pair<std::string, std::string> casi[] = {
        {"Brano_Files", "brano_files"},
        {"PIANO.SF2", "piano.sf2"},
        {"@AZ[`az{", "@az[`az{"},
        {"ÀMBITO Città", "Àmbito città"},
        {"\xC0\xDE\xFF", "\xC0\xDE\xFF"},
        {std::string("A\0B", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const auto& [testo, atteso] : casi) EXPECT_EQ(MinuscoleAscii(testo), atteso) << testo;
    // From -128 to 127 the cast yields all 256 byte values, whether char is signed or not.
    for (int c = -128; c < 128; ++c) {
        const char byte = static_cast<char>(c);
        const char atteso = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
        EXPECT_EQ(MinuscolaAscii(byte), atteso) << c;
    }
}

// Section and key names, bank folders: equal when they differ in ASCII letter case only.
TEST(TestoAscii, UgualiSenzaMaiuscoleSoloPerLettereAscii) {
    struct Caso {
        const char* a;
        const char* b;
        bool uguali;
    };
    // "@" and "`", like "[" and "{", differ by 32 just as 'A' and 'a' do, so a comparison that
    // ignores that bit everywhere would wrongly call them equal.
    const Caso casi[] = {
        {"Config", "CONFIG", true}, {"FamSFZ_03", "famsfz_03", true}, {"", "", true},
        {"Città", "CITTà", true},   {"Città", "CITTÀ", false},        {"abc", "abcd", false},
        {"a_b", "a-b", false},      {"@", "`", false},                {"[", "{", false},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(UgualiSenzaMaiuscole(c.a, c.b), c.uguali) << c.a << " " << c.b;
        // Swapping the arguments shows that the result doesn't depend on order, for instance when
        // one text is the beginning of the other.
        EXPECT_EQ(UgualiSenzaMaiuscole(c.b, c.a), c.uguali) << c.b << " " << c.a;
    }
}

TEST(TestoAscii, EstensioneMinuscolaDelNomeDelFile) {
    // Only the last dot of the last path component counts, so "cartella.SF2/nome" has no extension
    // and "c..SF2" has ".sf2". A dot that begins the name starts no extension.
    const std::pair<const char*, const char*> casi[] = {
        {"/banchi/Piano.SFZ", ".sfz"}, {"canzone.Mid", ".mid"}, {"archivio.tar.GZ", ".gz"}, {"cartella.SF2/nome", ""},
        {"/banchi/.sfz", ""},          {"nome.", "."},          {"Città.MP3", ".mp3"},       {"", ""},
        {"banchi/..", ""},             {".", ""},               {"banchi.SFZ/", ""},         {"/a.b/c..SF2", ".sf2"},
    };
    for (const auto& [percorso, attesa] : casi) EXPECT_EQ(EstensioneMinuscola(percorso), attesa) << percorso;
    for (const char* percorso : {"/banchi/.Piano.sfz", "nome", "a//b", "/", "cartella/", ""})
        EXPECT_EQ(NomeInPercorso(percorso), std::filesystem::path(percorso).filename().string()) << percorso;
}

TEST(TestoAscii, TestoVuotoSoloPerSpaziEControlli) {
    // The two bytes of "à" are negative where char is signed, so a bare comparison with the space
    // character would take them for control characters.
    const std::pair<const char*, bool> casi[] = {
        {"", true}, {"   ", true}, {"\t\r\n ", true}, {" a ", false}, {"\xC3\xA0", false}, {"-", false}};
    for (const auto& [testo, vuoto] : casi) EXPECT_EQ(TestoVuoto(testo), vuoto) << testo;
}
