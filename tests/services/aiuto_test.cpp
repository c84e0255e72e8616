/*
 * Checks how help pages become file addresses, which language copy is chosen and how an address is
 * handed to the system's opener. A fake xdg-open placed on PATH records the address it gets, and
 * fake dialogs collect the error messages. The language is a global setting, so tests that switch
 * it to English set it back to Italian.
 */
#include "services/aiuto.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "support/ambiente_prova.h"
#include "services/apri_indirizzo.h"
#include "services/lingua.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"

namespace {

// The opener is never waited for, so its record may come a moment later.
std::string Leggi(const std::string& percorso) {
    // Waits for at most 300 times 10 ms, about 3 seconds. If the file still isn't there, the read
    // goes ahead and the caller's comparison fails.
    for (int i = 0; i < 300 && !std::filesystem::exists(percorso); ++i) usleep(10000);
    return ContenutoFile(percorso);
}

TEST(Aiuto, AddressOfAPage) {
    // Each UTF-8 byte is encoded by itself, so "à" becomes %C3%A0, while the slash and the colon
    // stay readable.
    EXPECT_EQ(CodificaUrlPercorso("/Cartella Musica/città_1.0~x-y:z"), "/Cartella%20Musica/citt%C3%A0_1.0~x-y:z");
    EXPECT_EQ(CodificaUrlPercorso("a#b?c&d%"), "a%23b%3Fc%26d%25");
    // The version goes into the query and the topic into the fragment; when either is empty its
    // mark is dropped too.
    EXPECT_EQ(IndirizzoPaginaHelp("/h/brevinto.html", "1.2.3.4", "opzioni"), "file:///h/brevinto.html?v=1.2.3.4#opzioni");
    EXPECT_EQ(IndirizzoPaginaHelp("/h/a b.html", "", "x"), "file:///h/a%20b.html#x");
    EXPECT_EQ(IndirizzoPaginaHelp("/h/a.html", "", ""), "file:///h/a.html");
}

TEST(Aiuto, EnglishPageOnlyWhenItExists) {
    // The launcher's page is shipped in both languages; a page without an English copy stays.
    ASSERT_TRUE(std::filesystem::exists(CartellaHelp() + "accesso_EN.html"));
    SetLanguage(langEN);
    EXPECT_EQ(PaginaHelpLingua("accesso.html"), "accesso_EN.html");
    EXPECT_EQ(PaginaHelpLingua("nessuna.html"), "nessuna.html");
    SetLanguage(langIT);
    EXPECT_EQ(PaginaHelpLingua("accesso.html"), "accesso.html");
}

TEST(Aiuto, OpensThePageOrSaysWhy) {
    CartellaTest dir;
    AmbienteProva ambiente;
    DialoghiFinti dialoghi;
    // The record is written under another name and then moved, so once it exists it is complete.
    // mv needs its full path because PATH will hold the fake's folder alone.
    ScriviProgrammaFinto(dir.file("bin"), "xdg-open", "printf '%s' \"$1\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"" + dir.file("aperto") + "\"");
    ambiente.Imposta("PATH", dir.file("bin"));

    ApriHelp("nessuna.html", "");
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo, "Pagina di help non trovata: " + CartellaHelp() + "nessuna.html");

    SetLanguage(langEN);
    ApriHelp("accesso.html", "schede");
    SetLanguage(langIT);
    EXPECT_EQ(Leggi(dir.file("aperto")),
              IndirizzoPaginaHelp(CartellaHelp() + "accesso_EN.html", VersioneAppInEsecuzione(), "schede"));
    EXPECT_EQ(dialoghi.Chiamate.size(), 1u);

    // No opener can be found through this PATH, so the call must report the failure in a second
    // dialog.
    ambiente.Imposta("PATH", dir.file("vuota"));
    ApriHelp("accesso.html", "");
    ASSERT_EQ(dialoghi.Chiamate.size(), 2u);
    // rfind with position 0 tests the beginning only, since the rest of the address depends on
    // where the help folder is.
    EXPECT_EQ(dialoghi.Chiamate[1].Testo.rfind("Impossibile aprire la pagina di help nel browser di sistema.\nfile://", 0),
              0u);
}

TEST(Aiuto, OnlyKnownKindsOfAddressAreHandedOn) {
    CartellaTest dir;
    AmbienteProva ambiente;
    ScriviProgrammaFinto(dir.file("bin"), "xdg-open", "exit 0");
    ambiente.Imposta("PATH", dir.file("bin"));
    for (const char* buono : {"https://a.example/x", "http://a.example", "mailto:info@a.example", "file:///tmp/a.html"}) {
        EXPECT_TRUE(ApriIndirizzo(buono)) << buono;
    }
    for (const char* cattivo : {"", "--help", "/etc/passwd", "file://host/x", "mailto:", "javascript:x", "https://a\nb"}) {
        EXPECT_FALSE(ApriIndirizzo(cattivo)) << cattivo;
    }
}

TEST(Aiuto, RunningVersionIsTheProgramsOwn) { EXPECT_EQ(VersioneAppInEsecuzione(), TOBRISA_VERSION); }

}  // namespace
