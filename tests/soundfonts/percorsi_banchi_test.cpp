#include "soundfonts/percorsi_banchi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/ambiente_prova.h"
#include "pipeline/griglia_canali.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

// A home folder, a settings file whose search folder is <home>/Banchi, a song with its log,
// and the channel grid, all inside one temporary folder.
class PercorsiBanchiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ambiente_.Imposta("HOME", dir_.file("casa"));
        fs::create_directories(dir_.file("casa/Banchi"));
        ini_ = dir_.file("tobrisa_lin.ini");
        std::ofstream(ini_) << "[Opzioni]\nUltimaDirRicercaSFZ=" << dir_.file("casa/Banchi") << "\n";
        fs::create_directories(dir_.file("brani"));
        ApriLogDiagnosi(dir_.file("brani/Brano.mid"));
        griglia_ = GrigliaCanaliIniziale();
    }
    void TearDown() override { ApriLogDiagnosi(""); }

    std::string Crea(const std::string& relativo) {
        const std::string p = dir_.file(relativo);
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p) << "banco";
        return p;
    }
    void Banco(int32_t riga, const std::string& percorso, const std::string& traccia = "Attivo (40)") {
        griglia_.Righe[static_cast<size_t>(riga)][1] = percorso;
        griglia_.Righe[static_cast<size_t>(riga)][2] = traccia;
    }
    std::string Log() const {
        return ContenutoFile(PercorsoLogDiagnosi());
    }

    AmbienteProva ambiente_;
    CartellaTest dir_;
    std::string ini_;
    TTestiGriglia griglia_;
    std::string soundFont_;
};

TEST_F(PercorsiBanchiTest, NothingMissingChangesNothing) {
    Banco(1, Crea("casa/Banchi/gm.sf2"));
    Banco(3, Crea("casa/Banchi/piano.sfz"));
    const TTestiGriglia prima = griglia_;
    EXPECT_EQ(CorreggiPercorsiBanchi(griglia_, soundFont_, ini_), 0);
    EXPECT_EQ(griglia_.Righe, prima.Righe);
    EXPECT_EQ(Log(), "");
}

TEST_F(PercorsiBanchiTest, AMovedBankIsFoundByItsTrailingFoldersBeforeAnyNameSearch) {
    // Two files of that name below the search folder: only the three-part tail tells them apart.
    const std::string giusto = Crea("casa/Banchi/Archi/Violino/violin.sfz");
    Crea("casa/Banchi/Altro/Violino/violin.sfz");
    Banco(4, "/media/vecchio/Archi/Violino/violin.sfz");
    EXPECT_EQ(CorreggiPercorsiBanchi(griglia_, soundFont_, ini_), 1);
    EXPECT_EQ(griglia_.Cella(1, 4), giusto);
    EXPECT_NE(Log().find("percorso banco ch3 non trovato, corretto automaticamente: "
                         "/media/vecchio/Archi/Violino/violin.sfz -> " + giusto),
              std::string::npos);
    EXPECT_EQ(soundFont_, "");
}

// The name search: where the same file name lies decides whether the cell is corrected.
TEST_F(PercorsiBanchiTest, TheNameSearchGuessesOnlyWhenTheFolderTellsWhichFile) {
    struct Caso {
        const char* nome;
        std::vector<std::string> file;  // below the home folder
        std::string atteso;             // "" = left as it was
    };
    const std::vector<Caso> casi = {
        {"one file anywhere", {"casa/Banchi/x/y/Corno.sfz"}, "casa/Banchi/x/y/Corno.sfz"},
        {"two in unrelated folders", {"casa/Banchi/a/Corno.sfz", "casa/Banchi/b/Corno.sfz"}, ""},
        {"one of two in a folder named like the old one",
         {"casa/Banchi/a/Corno.sfz", "casa/Banchi/b/Ottoni/Corno.sfz"},
         "casa/Banchi/b/Ottoni/Corno.sfz"},
        {"case of the name ignored", {"casa/Music/SfizzSfz/q/CORNO.SFZ"}, "casa/Music/SfizzSfz/q/CORNO.SFZ"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        fs::remove_all(dir_.file("casa"));
        fs::create_directories(dir_.file("casa/Banchi"));
        for (const std::string& f : caso.file) Crea(f);
        const std::string vecchio = "C:\\Suoni\\Ottoni\\Corno.sfz";
        Banco(2, vecchio);
        EXPECT_EQ(CorreggiPercorsiBanchi(griglia_, soundFont_, ini_), caso.atteso.empty() ? 0 : 1);
        EXPECT_EQ(griglia_.Cella(1, 2), caso.atteso.empty() ? vecchio : dir_.file(caso.atteso));
    }
}

TEST_F(PercorsiBanchiTest, ABankFolderReachedTwiceStillCountsAsOneFile) {
    // The search folder lies inside another candidate: the one file is met by both walks.
    std::ofstream(ini_) << "[Opzioni]\nUltimaDirRicercaSFZ=" << dir_.file("casa/Music/SfizzSfz/Fiati") << "\n";
    const std::string flauto = Crea("casa/Music/SfizzSfz/Fiati/Flauto.sfz");
    Banco(5, "/vecchio/Flauto.sfz");
    EXPECT_EQ(CorreggiPercorsiBanchi(griglia_, soundFont_, ini_), 1);
    EXPECT_EQ(griglia_.Cella(1, 5), flauto);
}

TEST_F(PercorsiBanchiTest, InactiveRowsAreLeftAndTheGlobalRowAlsoFillsTheSoundFontField) {
    Crea("casa/Banchi/Arpa.sfz");
    Banco(6, "/vecchio/Arpa.sfz", "Non attivo");
    const std::string gm = Crea("casa/Music/SoundFontsSf2/GM/Generale.sf2");
    Banco(1, "/vecchio/GM/Generale.sf2", "Globale");
    EXPECT_EQ(CorreggiPercorsiBanchi(griglia_, soundFont_, ini_), 1);
    EXPECT_EQ(griglia_.Cella(1, 6), "/vecchio/Arpa.sfz");
    EXPECT_EQ(griglia_.Cella(1, 1), gm);
    EXPECT_EQ(soundFont_, gm);
    EXPECT_NE(Log().find("SoundFont globale non trovato, corretto automaticamente: /vecchio/GM/Generale.sf2 -> " + gm),
              std::string::npos);
}

TEST_F(PercorsiBanchiTest, AGlobalSoundFontFoundNowhereIsLoggedAsAWarning) {
    soundFont_ = "/vecchio/Perso.sf2";
    Banco(1, soundFont_, "Globale");
    EXPECT_EQ(CorreggiPercorsiBanchi(griglia_, soundFont_, ini_), 0);
    EXPECT_EQ(soundFont_, "/vecchio/Perso.sf2");
    EXPECT_NE(Log().find("ATTENZIONE: SoundFont globale non trovato: /vecchio/Perso.sf2 (i canali senza banco "
                         "proprio, batteria compresa, non vengono suonati)"),
              std::string::npos);
}

TEST_F(PercorsiBanchiTest, AFolderLinkedBackUpTheTreeIsNotWalked) {
    fs::create_directory_symlink(dir_.file("casa"), dir_.file("casa/Banchi/giro"));
    Crea("casa/Banchi/a/Tuba.sfz");
    Banco(7, "/vecchio/Tuba.sfz");
    EXPECT_EQ(CorreggiPercorsiBanchi(griglia_, soundFont_, ini_), 1);
    EXPECT_EQ(griglia_.Cella(1, 7), dir_.file("casa/Banchi/a/Tuba.sfz"));
}

TEST_F(PercorsiBanchiTest, TheJobStopsOnlyWhenAPlayingChannelNeedsTheMissingSoundFont) {
    TCanaliInfoArray info;
    info[0].Usato = true;
    info[9].Usato = true;
    Banco(2, Crea("casa/Banchi/piano.sfz"));
    griglia_.Righe[11][4] = "Si";  // the drums are muted
    soundFont_ = "/vecchio/Perso.sf2";
    DialoghiFinti dialoghi;
    EXPECT_FALSE(ControllaSoundFontGlobale(info, &griglia_, soundFont_));
    EXPECT_TRUE(dialoghi.Chiamate.empty());

    griglia_.Righe[11][4] = "No";  // channel 10 without a bank counts like any other
    std::string stato;
    dialoghi.Percorsi.push_back("/nuovo/Scelto.sf2");
    EXPECT_TRUE(ControllaSoundFontGlobale(info, &griglia_, soundFont_, [&](const std::string& s) { stato = s; }));
    EXPECT_EQ(stato, "Operazione interrotta: SoundFont globale mancante");
    ASSERT_EQ(dialoghi.Chiamate.size(), 2u);
    EXPECT_EQ(dialoghi.Chiamate[0].Genere, "Messaggio");
    EXPECT_EQ(dialoghi.Chiamate[0].Testo.rfind("SoundFont globale NON TROVATO:\n/vecchio/Perso.sf2\n\nQuesti canali "
                                               "non hanno un banco proprio e userebbero il SoundFont globale: ch10.\n",
                                               0),
              0u);
    EXPECT_EQ(dialoghi.Chiamate[1].Genere, "ApriFile");
    EXPECT_EQ(soundFont_, "/nuovo/Scelto.sf2");
    EXPECT_NE(Log().find("ERRORE BLOCCANTE: SoundFont globale non trovato (/vecchio/Perso.sf2), canali senza banco: "
                         "ch10. Operazione interrotta."),
              std::string::npos);
}

TEST_F(PercorsiBanchiTest, AnEmptySoundFontFieldStopsTheJobWithAnEmptyName) {
    TCanaliInfoArray info;
    info[3].Usato = true;
    DialoghiFinti dialoghi;
    EXPECT_TRUE(ControllaSoundFontGlobale(info, nullptr, soundFont_));
    ASSERT_FALSE(dialoghi.Chiamate.empty());
    EXPECT_EQ(dialoghi.Chiamate[0].Testo.rfind("SoundFont globale NON TROVATO:\n\n\n", 0), 0u);
    EXPECT_EQ(soundFont_, "");

    soundFont_ = Crea("casa/gm.sf2");
    EXPECT_FALSE(ControllaSoundFontGlobale(info, nullptr, soundFont_));
}

}  // namespace
