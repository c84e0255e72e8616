/*
 * Exercises the settings class from text to lookups and back to text. Many checks load a string,
 * change it through the write and delete calls and compare the whole resulting text, so spacing,
 * comments and order are part of what is fixed here. The tests that touch the disk work in folders
 * of their own, because saving, comparing with the file and recovering a backup all depend on what
 * lies there. Section and key names match without regard to case, and the spelling met first is
 * the one kept.
 */
#include "platform/file_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cartella_temp.h"
#include "platform/locale_virgola.h"
#include "support/file_temp.h"

namespace {

using platform::FileIni;

// Sections, comments of both kinds, blanks around "=", an empty value, a value with "=",
// a preamble, a section of another module: all must come back byte for byte.
const std::string kOriginale =
    "; Tobrisa\n"
    "[File]\n"
    "UltimoMidi=/songs/Ballad.mid\n"
    "UltimoSf2=\n"
    "\n"
    "[Impostazioni]\n"
    "Motore=1\n"
    "; volume in percent\n"
    "Volume = 90\n"
    "Lingua=EN\n"
    "\n"
    "[Sconosciuta]\n"
    "Chiave=valore con  spazi\n"
    "#commento\n"
    "Formula=a=b\n";

// An instance with no file name behind it, which is enough for lookups and Text.
FileIni DaTesto(const std::string& testo) {
    FileIni ini;
    ini.SetText(testo);
    return ini;
}

std::string LeggiFile(const std::string& percorso) { return ContenutoFile(percorso); }

// The folder is wiped first, so that files left by an earlier run cannot influence the result. The
// callers pass different names and so do not disturb one another.
std::string CartellaDiProva(const std::string& nome) {
    const std::string cartella = platform::CartellaTemporanea() + "ini_" + nome + "/";
    std::filesystem::remove_all(cartella);
    std::filesystem::create_directories(cartella);
    return cartella;
}

TEST(FileIni, KeepsAnUntouchedFileByteForByte) {
    const std::string percorso = CartellaDiProva("rilettura") + "tobrisa_lin.ini";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // file is loaded.
    std::ofstream(percorso, std::ios::binary) << kOriginale;
    const FileIni ini(percorso);
    EXPECT_EQ(ini.Text(), kOriginale);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(LeggiFile(percorso), kOriginale);
}

TEST(FileIni, UnchangedOnlyWhenTheFileAlreadyHoldsTheTextToWrite) {
    const std::string cartella = CartellaDiProva("invariato");
    struct TCaso {
        const char* Nome;
        const char* Contenuto;  // nullptr: no file
        void (*Modifica)(FileIni&);
        bool Invariato;
    };
    // What counts is the text a save would write, not whether a write call was made. Writing 1
    // over 1 as "a" and "K" leaves the file unchanged, while a CRLF file nobody edited differs,
    // because its line ends would be rewritten.
    const std::vector<TCaso> casi = {
        {"loaded and not touched", "[A]\nk=1\n", [](FileIni&) {}, true},
        {"the same value written again", "[A]\nk=1\n", [](FileIni& i) { i.WriteInteger("a", "K", 1); }, true},
        {"another value", "[A]\nk=1\n", [](FileIni& i) { i.WriteInteger("A", "k", 2); }, false},
        {"a new key", "[A]\nk=1\n", [](FileIni& i) { i.WriteString("A", "j", ""); }, false},
        {"a layout the writer normalises", "[A]\r\nk=1\r\n", [](FileIni&) {}, false},
        {"an empty file", "", [](FileIni&) {}, true},
        {"no file", nullptr, [](FileIni&) {}, false},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        const std::string percorso = cartella + "a.ini";
        // The row without contents must find no file, so the one of the previous row goes first.
        // An empty file and a missing one give different answers.
        std::filesystem::remove(percorso);
        if (caso.Contenuto != nullptr) std::ofstream(percorso, std::ios::binary) << caso.Contenuto;
        FileIni ini(percorso);
        caso.Modifica(ini);
        EXPECT_EQ(ini.Unchanged(), caso.Invariato);
    }
    // Without a file name there is no file that could already hold the text.
    EXPECT_FALSE(FileIni().Unchanged());
}

TEST(FileIni, ReadsWithoutRegardToCaseAndTrimsBlanks) {
    const FileIni ini = DaTesto(kOriginale);
    EXPECT_EQ(ini.ReadString("file", "ULTIMOMIDI", "x"), "/songs/Ballad.mid");
    EXPECT_EQ(ini.ReadInteger("IMPOSTAZIONI", "volume", 0), 90);
    EXPECT_EQ(ini.ReadString("Sconosciuta", "Chiave", ""), "valore con  spazi");
    EXPECT_EQ(ini.ReadString("Sconosciuta", "Formula", ""), "a=b");
    // A key with nothing after "=" is present and gives the empty text; the default is for a
    // missing key or a missing section.
    EXPECT_EQ(ini.ReadString("File", "UltimoSf2", "predefinito"), "");
    EXPECT_EQ(ini.ReadString("File", "Manca", "predefinito"), "predefinito");
    EXPECT_EQ(ini.ReadString("Manca", "UltimoMidi", "predefinito"), "predefinito");
    EXPECT_TRUE(ini.ValueExists("File", "ultimosf2"));
    EXPECT_FALSE(ini.ValueExists("File", "Manca"));
    EXPECT_TRUE(ini.SectionExists("sconosciuta"));
    EXPECT_FALSE(ini.SectionExists("Manca"));
}

TEST(FileIni, ChangesOnlyWhatIsWritten) {
    FileIni ini = DaTesto(kOriginale);
    ini.WriteInteger("impostazioni", "VOLUME", 80);    // first spelling kept, blanks dropped
    ini.WriteString("File", "Nuova", "n");             // after the section's last key
    ini.WriteBool("Opzioni", "UsaChorus", true);       // new section at the end
    ini.WriteFloat("Opzioni", "IntensitaStereoWiden", 1.5);
    // The section still has a comment and the Formula key, so it outlives this key.
    ini.DeleteKey("sconosciuta", "CHIAVE");
    // Only the rewritten Volume line loses the blanks around "=". The text loaded had no blank
    // line at its end, so one is added to set the new section apart.
    EXPECT_EQ(ini.Text(),
              "; Tobrisa\n"
              "[File]\n"
              "UltimoMidi=/songs/Ballad.mid\n"
              "UltimoSf2=\n"
              "Nuova=n\n"
              "\n"
              "[Impostazioni]\n"
              "Motore=1\n"
              "; volume in percent\n"
              "Volume=80\n"
              "Lingua=EN\n"
              "\n"
              "[Sconosciuta]\n"
              "#commento\n"
              "Formula=a=b\n"
              "\n"
              "[Opzioni]\n"
              "UsaChorus=1\n"
              "IntensitaStereoWiden=1.5\n");
}

TEST(FileIni, NewKeyGoesBeforeCommentsThatCloseTheSection) {
    // The last key of A is k, so j goes right below it and the comment stays next to the [B]
    // header it talks about. B has no key to follow, so x goes after its comment.
    FileIni ini = DaTesto("[A]\nk=1\n; about B\n\n[B]\n; only a comment\n");
    ini.WriteInteger("A", "j", 2);
    ini.WriteInteger("B", "x", 3);
    EXPECT_EQ(ini.Text(), "[A]\nk=1\nj=2\n; about B\n\n[B]\n; only a comment\nx=3\n");
}

TEST(FileIni, ListsSectionsAndKeysInFileOrder) {
    // The second [file] header is merged into the first: Aggiunta is listed under File, and
    // ultimomidi, being a repeat, is neither listed again nor read.
    const FileIni ini = DaTesto(kOriginale + "\n[file]\nultimomidi=doppione\nAggiunta=1\n");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"File", "Impostazioni", "Sconosciuta"}));
    EXPECT_EQ(ini.ReadSection("File"), (std::vector<std::string>{"UltimoMidi", "UltimoSf2", "Aggiunta"}));
    using Voci = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ini.ReadSectionValues("impostazioni"), (Voci{{"Motore", "1"}, {"Volume", "90"}, {"Lingua", "EN"}}));
    EXPECT_EQ(ini.ReadString("File", "UltimoMidi", ""), "/songs/Ballad.mid");  // the first line of a repeated key
    EXPECT_TRUE(ini.ReadSection("Manca").empty());
}

// Sections are found through an index by name: it has to follow every change of the list.
TEST(FileIni, SectionsAreFoundAfterEveryChangeOfTheList) {
    // The steps move sections about: [a] folds into [A], erasing b shifts C forward, d and a new b
    // are added behind it, and C goes away with its only key before being added again at the end
    // as c. An index that missed one of these changes would lead to the wrong section or to none.
    FileIni ini = DaTesto("[A]\nk=1\n[b]\nk=2\n[C]\nk=3\n[a]\nj=4\n");
    ini.EraseSection("B");
    ini.WriteString("d", "k", "5");
    ini.WriteString("b", "k", "6");
    ini.DeleteKey("C", "k");
    ini.WriteString("c", "k", "7");
    const struct {
        const char* sezione;
        const char* chiave;
        const char* atteso;
    } casi[] = {{"a", "k", "1"}, {"A", "j", "4"}, {"B", "k", "6"}, {"c", "k", "7"}, {"D", "K", "5"}};
    for (const auto& c : casi) EXPECT_EQ(ini.ReadString(c.sezione, c.chiave, "-"), c.atteso) << c.sezione;
    EXPECT_EQ(ini.Text(), "[A]\nk=1\nj=4\n\n[d]\nk=5\n\n[b]\nk=6\n\n[c]\nk=7\n");
    // A copy has to look up its own list: erasing a section there must not disturb the lookups of
    // the original.
    FileIni copia = ini;
    copia.EraseSection("a");
    EXPECT_EQ(copia.ReadString("b", "k", "-"), "6");
    EXPECT_EQ(ini.ReadString("a", "k", "-"), "1");
}

TEST(FileIni, DeletingTheLastKeyRemovesTheSection) {
    FileIni ini = DaTesto("[Canali]\nGrigliaSalvata=1\n\n[Muto]\n3=1\n\n[Tonalita]\n; note\n2=-1\n");
    ini.DeleteKey("Muto", "3");
    ini.DeleteKey("Tonalita", "2");  // its comment keeps it
    // Deleting a key that is not there changes nothing, and the section stays.
    ini.DeleteKey("Canali", "Manca");
    EXPECT_FALSE(ini.SectionExists("Muto"));
    // A section left with only a comment no longer counts as existing, although its lines stay in
    // the text until EraseSection removes them.
    EXPECT_FALSE(ini.SectionExists("Tonalita"));
    EXPECT_EQ(ini.Text(), "[Canali]\nGrigliaSalvata=1\n\n[Tonalita]\n; note\n");
    ini.EraseSection("TONALITA");
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"Canali"});
}

TEST(FileIni, ReadsBooleansAsFalseOnlyWhenTheyBeginWithZero) {
    // Both defaults are tried because the empty value is the one row where the default shows
    // through. Elsewhere the first character after the blanks decides, so "false" reads as true
    // and "0abc" as false.
    struct Caso {
        const char* valore;
        bool conDefaultFalso;
        bool conDefaultVero;
    };
    const Caso casi[] = {{"1", true, true},      {"0", false, false},     {"01", false, false},
                         {"true", true, true},   {"false", true, true},   {"", false, true},
                         {"0abc", false, false}, {"  0  ", false, false}, {"2", true, true}};
    for (const Caso& c : casi) {
        const FileIni ini = DaTesto(std::string("[S]\nk=") + c.valore + "\n");
        EXPECT_EQ(ini.ReadBool("S", "k", false), c.conDefaultFalso) << '"' << c.valore << '"';
        EXPECT_EQ(ini.ReadBool("S", "k", true), c.conDefaultVero) << '"' << c.valore << '"';
    }
    const FileIni vuoto;
    EXPECT_TRUE(vuoto.ReadBool("S", "k", true));
}

TEST(FileIni, NumbersThatDoNotParseGiveTheDefault) {
    // The default -1 marks a refused value. An integer must be plain digits with an optional sign,
    // so 1.5 and 1e3 are read only as reals, and 2147483648, one above the largest int32_t, is
    // refused as an integer but accepted as a real.
    struct Caso {
        const char* valore;
        int32_t intero;
        double reale;
    };
    const Caso casi[] = {{"42", 42, 42.0},          {"-7", -7, -7.0},        {"+5", 5, 5.0},
                         {"1.5", -1, 1.5},          {"-0.25", -1, -0.25},    {"1e3", -1, 1000.0},
                         {"1,5", -1, -1.0},         {"4x", -1, -1.0},        {"", -1, -1.0},
                         {"0x10", -1, -1.0},        {"2147483647", 2147483647, 2147483647.0},
                         {"2147483648", -1, 2147483648.0}, {"abc", -1, -1.0}};
    for (const Caso& c : casi) {
        const FileIni ini = DaTesto(std::string("[S]\nk=") + c.valore + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", -1), c.intero) << '"' << c.valore << '"';
        EXPECT_EQ(ini.ReadFloat("S", "k", -1.0), c.reale) << '"' << c.valore << '"';
    }
}

TEST(FileIni, WritesNumbersWithADotWhateverTheLocale) {
    // A conversion that followed this locale would write 1.5 as "1,5", which the reader refuses,
    // so a saved setting would fall back to its default.
    const bool virgola = test_locale::ImpostaLocaleConVirgola();
    FileIni ini;
    ini.WriteFloat("S", "a", 1.5);
    ini.WriteFloat("S", "b", 5.0);
    ini.WriteFloat("S", "c", -0.1);
    ini.WriteInteger("S", "d", -1234567);
    ini.WriteBool("S", "e", false);
    EXPECT_EQ(ini.Text(), "[S]\na=1.5\nb=5\nc=-0.1\nd=-1234567\ne=0\n");
    EXPECT_EQ(ini.ReadFloat("S", "a", 0.0), 1.5);
    test_locale::RipristinaLocale();
    // Skipping leaves the test at once, so it comes after the checks and after the locale is
    // restored.
    if (!virgola) GTEST_SKIP() << "no locale with a decimal comma here; checked in the C locale only";
}

TEST(FileIni, AcceptsByteOrderMarkAndCrLfAndNormalisesTheLayout) {
    // Left in place, the byte order mark would be part of the first line and hide the [A] header.
    // Runs of blank lines shrink to one, [C] gets the one it lacks and those at the end go, while
    // the "k = v " line keeps its blanks because it was not rewritten.
    const FileIni ini = DaTesto("\xEF\xBB\xBF[A]\r\nk = v \r\n\r\n\r\n[B]\r\nx=1\r\n[C]\r\ny=2\r\n\r\n");
    EXPECT_EQ(ini.ReadString("A", "k", ""), "v");
    EXPECT_EQ(ini.Text(), "[A]\nk = v \n\n[B]\nx=1\n\n[C]\ny=2\n");
    // The line end missing from the last line is added.
    EXPECT_EQ(DaTesto("[A]\nk=1").Text(), "[A]\nk=1\n");
}

TEST(FileIni, LineBreaksInWrittenTextsCannotAddKeysOrSections) {
    FileIni ini;
    // Each break character becomes one blank, so "\r\n" leaves two: the value comes back as "x [B]
    // y=1" on a single line.
    ini.WriteString("A", "k", "x\n[B]\r\ny=1");
    ini.WriteString("A\n[C]", "j\nz", "v");
    const FileIni riletto = DaTesto(ini.Text());
    EXPECT_EQ(riletto.ReadSections(), (std::vector<std::string>{"A", "A [C]"}));
    EXPECT_EQ(riletto.ReadString("A", "k", ""), "x [B]  y=1");
    // Lookups treat names in the same way as writes do, so a name with a line break still finds
    // its value.
    EXPECT_EQ(riletto.ReadString("A\n[C]", "j\nz", ""), "v");
    EXPECT_FALSE(riletto.ValueExists("A [C]", "z"));
}

TEST(FileIni, WrittenValuesReadTheSameBeforeAndAfterReload) {
    FileIni ini;
    // The blanks are dropped at the write already; otherwise the value would differ between this
    // instance and the next one loaded.
    ini.WriteString("A", "k", "  con spazi  ");
    ini.WriteString("A", "", "senza chiave");  // a line "=..." would not read back as a key
    EXPECT_EQ(ini.ReadString("A", "k", ""), "con spazi");
    EXPECT_EQ(DaTesto(ini.Text()).ReadString("A", "k", ""), "con spazi");
    EXPECT_EQ(ini.ReadSection("A"), std::vector<std::string>{"k"});
}

TEST(FileIni, MissingFileIsEmptyAndIsMadeOnSave) {
    const std::string percorso = CartellaDiProva("mancante") + "nuovo.ini";
    // A missing file is no error: it loads as no sections at all, and the name is kept for the
    // save.
    FileIni ini(percorso);
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.FileName(), percorso);
    ini.WriteString("Canali", "Globale", "/sf2/a.sf2");
    ini.WriteInteger("Volume", "Globale", 100);
    std::string messaggio;
    ASSERT_TRUE(ini.UpdateFile(messaggio)) << messaggio;
    EXPECT_EQ(LeggiFile(percorso), "[Canali]\nGlobale=/sf2/a.sf2\n\n[Volume]\nGlobale=100\n");
    EXPECT_EQ(FileIni(percorso).ReadInteger("volume", "globale", 0), 100);
}

// A save killed between moving the old file aside and moving the new one in (as older
// builds did it) left the settings only under the backup name; loading takes them back.
TEST(FileIni, MissingFileIsTakenBackFromTheBackupOfAnInterruptedSave) {
    const std::string cartella = CartellaDiProva("interrotto");
    std::ofstream(cartella + "tobrisa_lin.ini.zor-backup-123", std::ios::binary) << kOriginale;
    FileIni ini(cartella + "tobrisa_lin.ini");
    EXPECT_EQ(ini.ReadString("Impostazioni", "Lingua", ""), "EN");
    // Loading has put the file itself back under its own name, so a save would have nothing new to
    // write and the backup is gone.
    EXPECT_TRUE(ini.Unchanged());
    EXPECT_EQ(LeggiFile(cartella + "tobrisa_lin.ini"), kOriginale);
    EXPECT_FALSE(std::filesystem::exists(cartella + "tobrisa_lin.ini.zor-backup-123"));
}

TEST(FileIni, ReportsFilesThatCannotBeReadOrWritten) {
    const std::string cartella = CartellaDiProva("errori");
    // A path that exists but is no readable file throws, while one that does not exist loads as
    // empty, even if its folder is missing too.
    EXPECT_THROW(FileIni{cartella}, std::runtime_error);  // a folder is no settings file
    EXPECT_TRUE(FileIni(cartella + "non/esiste.ini").ReadSections().empty());

    // Saving does not create the missing folder, so this is where the failure appears: false, with
    // a text saying why.
    FileIni senzaCartella(cartella + "non/esiste.ini");
    senzaCartella.WriteInteger("A", "k", 1);
    std::string messaggio;
    EXPECT_FALSE(senzaCartella.UpdateFile(messaggio));
    EXPECT_FALSE(messaggio.empty());
    EXPECT_FALSE(FileIni().UpdateFile(messaggio));
}

}  // namespace
