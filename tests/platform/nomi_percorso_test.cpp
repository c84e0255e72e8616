#include "platform/nomi_percorso.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TCasoPercorso {
    const char* Percorso;
    const char* Cartella;
    const char* Nome;
    const char* SenzaEstensione;
    const char* Estensione;
    const char* NomeSenzaEstensione;
};

// The names the programs give what they write beside a file are cut from these parts, so
// each edge a caller meets is a row: no folder, a trailing "/", a dot in a folder's name, a
// name that begins with its dot, a backslash (an ordinary character here).
TEST(NomiPercorso, CartellaNomeEdEstensione) {
    const TCasoPercorso casi[] = {
        {"", "", "", "", "", ""},
        {"canzone.mid", "", "canzone.mid", "canzone", ".mid", "canzone"},
        {"/a/b/My.Song.MID", "/a/b/", "My.Song.MID", "/a/b/My.Song", ".MID", "My.Song"},
        {"/a.b/canzone", "/a.b/", "canzone", "/a.b/canzone", "", "canzone"},
        {"cartella.sf2/", "cartella.sf2/", "", "cartella.sf2/", "", ""},
        {"/", "/", "", "/", "", ""},
        {"/banchi/.sfz", "/banchi/", ".sfz", "/banchi/", ".sfz", ""},
        {"nome.", "", "nome.", "nome", ".", "nome"},
        {"banchi/..", "banchi/", "..", "banchi/.", ".", "."},
        {"a//b.wav", "a//", "b.wav", "a//b", ".wav", "b"},
        {"C:\\brani\\b.wav", "", "C:\\brani\\b.wav", "C:\\brani\\b", ".wav", "C:\\brani\\b"},
    };
    for (const TCasoPercorso& c : casi) {
        EXPECT_EQ(CartellaInPercorso(c.Percorso), c.Cartella) << c.Percorso;
        EXPECT_EQ(NomeInPercorso(c.Percorso), c.Nome) << c.Percorso;
        EXPECT_EQ(PercorsoSenzaEstensione(c.Percorso), c.SenzaEstensione) << c.Percorso;
        EXPECT_EQ(EstensioneInPercorso(c.Percorso), c.Estensione) << c.Percorso;
        EXPECT_EQ(NomeSenzaEstensione(c.Percorso), c.NomeSenzaEstensione) << c.Percorso;
    }
}

// Put back together, the parts give the path again: no byte is lost or doubled at a cut.
TEST(NomiPercorso, LePartiRicompongonoIlPercorso) {
    for (const char* percorso : {"", "/a.b/c", "/a/b/c.d.e", "x/", ".mid", "a/.", "n.", "//"}) {
        EXPECT_EQ(std::string(CartellaInPercorso(percorso)) + std::string(NomeInPercorso(percorso)), percorso);
        EXPECT_EQ(std::string(PercorsoSenzaEstensione(percorso)) + std::string(EstensioneInPercorso(percorso)),
                  percorso);
    }
}

}  // namespace
