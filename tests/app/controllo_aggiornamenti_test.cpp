#include "app/controllo_aggiornamenti.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/ambiente_prova.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/server_http_prova.h"

namespace {

// The opener is never waited for, so its record may come a moment later.
std::string Leggi(const std::string& percorso) {
    // Waits at most 300 * 10 ms = 3 seconds. If the record never comes, the read goes ahead and
    // the comparison fails instead of hanging.
    for (int i = 0; i < 300 && !std::filesystem::exists(percorso); ++i) usleep(10000);
    return ContenutoFile(percorso);
}

TEST(VersioneTxt, KeysAndFallback) {
    struct Caso {
        const char* testo;
        const char* suffisso;
        const char* atteso;
    };
    // The key is matched without regard to case or surrounding spaces, and comment lines are
    // skipped. A macos line wins even after a bare version, as 1.5 does over 2.0. The first bare
    // line is the fallback for the version only: with the suffix "_url" the text "2.0" gives
    // nothing. A line for another system, such as win=1.0, does not count as bare.
    for (const Caso& caso : {
             Caso{"macos=1.0.10\n", "", "1.0.10"},
             Caso{"  macos = 1.0.4  \r\n", "", "1.0.4"},
             Caso{"MacOS=1.1", "", "1.1"},
             Caso{"1.1.0.0\n", "", "1.1.0.0"},
             Caso{"# macos=9.9\nmacos=1.0.0\n", "", "1.0.0"},
             Caso{"\n\n2.0\n3.0\nwin=4.0\n", "", "2.0"},
             Caso{"2.0\nmacos=1.5\n", "", "1.5"},
             Caso{"macos=1.5\nmacos_url=https://x/y.dmg\n", "_url", "https://x/y.dmg"},
             Caso{"2.0\n", "_url", ""},
             Caso{"", "", ""},
             Caso{"win=1.0\n# solo commento\n", "", ""},
         }) {
        EXPECT_EQ(ValoreVersioneTxt(caso.testo, caso.suffisso), caso.atteso) << caso.testo;
    }
}

TEST(VersioneTxt, NumericComparison) {
    struct Caso {
        const char* a;
        const char* b;
        int segno;
    };
    // Parts are compared as numbers, so 10 is above 9 although it sorts lower as text. Missing,
    // empty and non-numeric parts count as 0, and a part too large for 32 bits must still compare
    // as the greater one.
    for (const Caso& caso : {
             Caso{"1.0.10", "1.0.9.0", 1},
             Caso{"1.0.4", "1.0.4.0", 0},
             Caso{"1.0.4.10", "1.0.4.2", 1},
             Caso{"1.0.3", "1.0.4.0", -1},
             Caso{"1.x.5", "1.0.5", 0},
             Caso{" 2 . 1", "2.1", 0},
             Caso{"", "0.0", 0},
             Caso{"99999999999.0", "1.0", 1},
         }) {
        const int32_t risultato = ConfrontaVersioni(caso.a, caso.b);
        // Only the sign of the result is compared, so the function may return any positive or
        // negative number.
        EXPECT_EQ((risultato > 0) - (risultato < 0), caso.segno) << caso.a << " vs " << caso.b;
    }
}

class ControlloAggiornamenti : public ::testing::Test {
protected:
    // The fake opener writes to a temporary name and then renames it, so once "aperto" exists its
    // content is complete and Leggi can read it at once.
    void SetUp() override {
        // curl from the system; xdg-open stands in for the browser and records the address.
        ScriviProgrammaFinto(dir.file("bin"), "xdg-open", "printf '%s' \"$1\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"" + dir.file("aperto") + "\"");
        // The test folder comes first, so its programs hide the system's, while curl is still
        // found in the system folders.
        ambiente.Imposta("PATH", dir.file("bin") + ":/usr/bin:/bin");
        SetLanguage(langIT);
    }
    // The language is global and some tests switch to English; the Italian texts expected
    // elsewhere depend on this reset.
    void TearDown() override { SetLanguage(langIT); }

    TThreadControlloVersione Controllo(const std::string& indirizzo, bool manuale) {
        TThreadControlloVersione c;
        c.VersioneCorrente = "1.0.9.0";
        c.Manuale = manuale;
        c.IndirizzoVersione = indirizzo;
        c.IndirizzoDownload = "https://tobrisa.example/download/";
        return c;
    }

    // Declared first and so destroyed last, after ambiente, whose PATH points into this folder.
    CartellaTest dir;
    AmbienteProva ambiente;
    DialoghiFinti dialoghi;
};

TEST_F(ControlloAggiornamenti, NewerVersionOffersTheDownloadPage) {
    ServerHttpProva server(200, "# versioni\nmacos=1.0.10\nmacos_url=https://x/y\n");
    dialoghi.Risposte = {platform::RispostaMessaggio::rmSi};
    TThreadControlloVersione c = Controllo(server.Indirizzo(), false);
    c.Execute();
    EXPECT_FALSE(c.ErroreRete);
    EXPECT_EQ(c.UltimaVersione, "1.0.10");
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Titolo, "Aggiornamento disponibile");
    EXPECT_EQ(dialoghi.Chiamate[0].Testo,
              "È disponibile la versione 1.0.10 di Tobrisa\n(la versione installata è la 1.0.9.0).\n\n"
              "Vuoi aprire ora la pagina di download?");
    // The page opened is the configured IndirizzoDownload, not the macos_url that the server also
    // sent.
    EXPECT_EQ(Leggi(dir.file("aperto")), "https://tobrisa.example/download/");
    EXPECT_EQ(server.Richieste(), 1);
}

TEST_F(ControlloAggiornamenti, DecliningTheUpdateOpensNothing) {
    ServerHttpProva server(200, "macos=2.0\n");
    SetLanguage(langEN);
    dialoghi.Risposte = {platform::RispostaMessaggio::rmNo};
    TThreadControlloVersione c = Controllo(server.Indirizzo(), true);
    c.Execute();
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Titolo, "Update available");
    EXPECT_EQ(dialoghi.Chiamate[0].Testo,
              "Version 2.0 of Tobrisa is available\n(the installed version is 1.0.9.0).\n\n"
              "Do you want to open the download page now?");
    EXPECT_FALSE(std::filesystem::exists(dir.file("aperto")));
}

TEST_F(ControlloAggiornamenti, SameVersionSpeaksOnlyWhenAskedByTheUser) {
    ServerHttpProva server(200, "macos = 1.0.9\n");
    TThreadControlloVersione silenzioso = Controllo(server.Indirizzo(), false);
    silenzioso.Execute();
    EXPECT_EQ(silenzioso.UltimaVersione, "1.0.9");
    EXPECT_TRUE(dialoghi.Chiamate.empty());

    TThreadControlloVersione manuale = Controllo(server.Indirizzo(), true);
    manuale.Execute();
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Titolo, "Versione aggiornata");
    EXPECT_EQ(dialoghi.Chiamate[0].Testo, "La versione 1.0.9.0 è aggiornata.\nNon ci sono aggiornamenti disponibili.");
}

TEST_F(ControlloAggiornamenti, FailuresAreReportedOnlyWhenAskedByTheUser) {
    // The 404 page carries a newer version in its body, which would be offered if the status were
    // ignored.
    ServerHttpProva nonTrovato(404, "macos=9.9\n");
    ServerHttpProva senzaVersione(200, "# niente\nwin=2.0\n");
    for (const std::string& indirizzo :
         {ServerHttpProva::IndirizzoSenzaServer(), nonTrovato.Indirizzo(), senzaVersione.Indirizzo()}) {
        // The log covers the whole test, so it is emptied for each address before the calls are
        // counted.
        dialoghi.Chiamate.clear();
        TThreadControlloVersione silenzioso = Controllo(indirizzo, false);
        silenzioso.Execute();
        EXPECT_TRUE(dialoghi.Chiamate.empty()) << indirizzo;

        SetLanguage(langEN);
        TThreadControlloVersione manuale = Controllo(indirizzo, true);
        manuale.Execute();
        SetLanguage(langIT);
        ASSERT_EQ(dialoghi.Chiamate.size(), 1u) << indirizzo;
        EXPECT_EQ(dialoghi.Chiamate[0].Titolo, "Connection error");
        EXPECT_EQ(dialoghi.Chiamate[0].Testo,
                  "Could not contact the server to check for updates.\nCheck your internet connection.");
    }
    // One silent and one manual check for this address make two requests, which proves that the
    // server was reached and that its answer was refused.
    EXPECT_EQ(nonTrovato.Richieste(), 2);
}

TEST_F(ControlloAggiornamenti, AnAddressThatIsNoWebAddressNeverReachesCurl) {
    // A curl that leaves a mark shows whether it was started at all.
    ScriviProgrammaFinto(dir.file("bin"), "curl", "touch \"" + dir.file("curl_avviato") + "\"\necho macos=9.9");
    // The first entry would be read by curl as an option and the second as a local file. The
    // others have no host, a space in the address or a scheme other than HTTP. The fake curl
    // answers with version 9.9, so ErroreRete also shows that its output was not used.
    for (const char* indirizzo : {"-o/tmp/x", "file:///etc/passwd", "http://", "http:// spazio", "ftp://h/v.txt"}) {
        TThreadControlloVersione c = Controllo(indirizzo, false);
        c.Execute();
        EXPECT_TRUE(c.ErroreRete) << indirizzo;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("curl_avviato")));
}

TEST_F(ControlloAggiornamenti, CheckStartedInTheBackgroundUsesTheConfiguredAddress) {
    ServerHttpProva server(200, "macos=3.0\n");
    ambiente.Imposta("HOME", dir.file("home"));
    std::filesystem::create_directories(dir.file("home"));
    // The folders are reset after HOME changes, so that the path of the ini file is worked out
    // from the new home.
    AzzeraCartelleZor();
    {
        // The inner block closes the stream, so the address is on disk before the check reads it.
        std::ofstream ini(PercorsoIniPrincipale());
        ini << "[Distribuzione]\nIndirizzoVersione=" << server.Indirizzo() << "\n";
    }
    ControllaAggiornamenti("1.0.0", false);
    // Without this wait the dialog and the request could still be pending when they are counted
    // below.
    AttendiControlliAggiornamenti(false);
    AzzeraCartelleZor();
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Titolo, "Aggiornamento disponibile");
    EXPECT_EQ(server.Richieste(), 1);
}

}  // namespace
