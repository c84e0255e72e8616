/*
 * Checks that the tables of a diagnosis run replace the previous ones only if the outermost
 * TCorsaDiagnosi was confirmed. While a run is alive, PercorsoDiagnosiCorsa gives another path in
 * the same folder to write to, and the end of the run's scope settles the files. Outside a run the
 * path comes back unchanged.
 */
#include "services/diagnosi_corsa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) {
    std::ifstream f(percorso, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::set<std::string> Nomi(const CartellaTest& dir) {
    std::set<std::string> nomi;
    for (const auto& voce : fs::directory_iterator(dir.percorso())) nomi.insert(voce.path().filename().string());
    return nomi;
}

// A run with a table it writes again and one it names but has nothing for, beside the
// previous two tables: they change only when the run is confirmed.
TEST(DiagnosiCorsa, LeTabelleCambianoSoloAUnaCorsaRiuscita) {
    struct Caso {
        const char* nome;
        bool conferma;
        // Comparing the whole set of names also proves that no temporary table stays in the
        // folder.
        std::set<std::string> restano;
        std::string base;  // the base table afterwards
    };
    const Caso casi[] = {
        {"riuscita", true, {"brano_diagnosi_base.tsv"}, "nuova"},
        {"fallita", false, {"brano_diagnosi_base.tsv", "brano_bilanciamento_ruoli.tsv"}, "vecchia"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CartellaTest dir;
        const std::string base = dir.file("brano_diagnosi_base.tsv");
        const std::string ruoli = dir.file("brano_bilanciamento_ruoli.tsv");
        std::ofstream(base) << "vecchia";
        std::ofstream(ruoli) << "vecchi ruoli";
        {
            TCorsaDiagnosi corsa;
            const std::string scritta = PercorsoDiagnosiCorsa(base);
            EXPECT_NE(scritta, base);
            EXPECT_EQ(fs::path(scritta).parent_path(), fs::path(base).parent_path());
            // The temporary stream closes at the end of the statement, so the table is complete
            // before the run ends.
            std::ofstream(scritta) << "nuova";
            // Asking for the path is enough to make the table part of the run.
            PercorsoDiagnosiCorsa(ruoli);
            {
                TCorsaDiagnosi interna;  // joins: neither confirms nor drops the run
                interna.Conferma();
            }
            EXPECT_EQ(Leggi(base), "vecchia");
            EXPECT_TRUE(fs::exists(scritta));
            if (c.conferma) corsa.Conferma();
        }
        EXPECT_EQ(Nomi(dir), c.restano);
        EXPECT_EQ(Leggi(base), c.base);
        if (!c.conferma) {
            EXPECT_EQ(Leggi(ruoli), "vecchi ruoli");
        }
    }
}

TEST(DiagnosiCorsa, FuoriDaUnaCorsaSiScriveAlPosto) {
    EXPECT_EQ(PercorsoDiagnosiCorsa("/canzoni/brano_diagnosi_base.tsv"), "/canzoni/brano_diagnosi_base.tsv");
    { const TCorsaDiagnosi corsa; }
    EXPECT_EQ(PercorsoDiagnosiCorsa("/canzoni/brano_diagnosi_base.tsv"), "/canzoni/brano_diagnosi_base.tsv");
}

}  // namespace
