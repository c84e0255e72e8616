#include "soundfonts/menu_sf_alternativi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/file_temp.h"

namespace fs = std::filesystem;

namespace {

void Crea(const std::string& percorso) {
    fs::create_directories(fs::path(percorso).parent_path());
    ScriviContenuto(percorso, "x");
}

std::vector<std::string> Titoli(const TVoceMenuSF& menu) {
    std::vector<std::string> titoli;
    for (const TVoceMenuSF& v : menu.Voci) titoli.push_back(v.Titolo);
    return titoli;
}

const TVoceMenuSF* Cerca(const TVoceMenuSF& menu, const std::string& titolo) {
    for (const TVoceMenuSF& v : menu.Voci)
        if (v.Titolo == titolo) return &v;
    return nullptr;
}

size_t ContaBanchi(const TVoceMenuSF& menu) {
    size_t n = 0;
    for (const TVoceMenuSF& v : menu.Voci) n += v.Voci.empty() ? (v.Suggerimento.empty() ? 0 : 1) : ContaBanchi(v);
    return n;
}

bool HaEstensione(const TVoceMenuSF& menu, const std::string& estensione) {
    for (const TVoceMenuSF& v : menu.Voci)
        if (v.Suggerimento.ends_with(estensione) || HaEstensione(v, estensione)) return true;
    return false;
}

}  // namespace

TEST(PrefissoNomeSF, CutAtTheFirstSeparator) {
    const std::pair<const char*, const char*> casi[] = {
        {"Piano Grand.sf2", "piano"}, {"Strings(legato).sfz", "strings"}, {"Sax_Alto.sf2", "sax"},
        {"E-Piano.sf2", "e"},         {"Organ.sf2", "organ"},            {"Flauto", "flauto"},
        {"_Pad.sf2", "_pad.sf2"},
    };
    for (const auto& [nome, atteso] : casi) EXPECT_EQ(PrefissoNomeSF(nome), atteso) << nome;
}

TEST(AggiungiVociSFRaggruppate, FlatBelow26GroupedFrom26) {
    std::vector<std::string> nomi;
    for (char c = 'a'; c < 'a' + 23; ++c) nomi.push_back(std::string(1, c) + "bank.sf2");
    nomi.insert(nomi.begin(), {"Piano Grand.sf2", "Piano Upright.sf2"});
    std::vector<std::string> percorsi;
    for (const auto& n : nomi) percorsi.push_back("/b/" + n);

    TVoceMenuSF piatto;
    AggiungiVociSFRaggruppate(nomi, percorsi, piatto);
    ASSERT_EQ(piatto.Voci.size(), 25u);
    EXPECT_EQ(piatto.Voci[0].Titolo, "Piano Grand.sf2");
    EXPECT_EQ(piatto.Voci[0].Suggerimento, "/b/Piano Grand.sf2");

    nomi.push_back("Zither & Co.sf2");
    percorsi.push_back("/b/Zither & Co.sf2");
    TVoceMenuSF gruppi;
    AggiungiVociSFRaggruppate(nomi, percorsi, gruppi);
    ASSERT_FALSE(gruppi.Voci.empty());
    EXPECT_EQ(gruppi.Voci[0].Titolo, "Piano (2)");
    EXPECT_EQ(Titoli(gruppi.Voci[0]), (std::vector<std::string>{"Piano Grand.sf2", "Piano Upright.sf2"}));
    // Every other name has a key of its own: one "Altri - " submenu per first character.
    ASSERT_EQ(gruppi.Voci.size(), 1u + 24u);
    EXPECT_EQ(gruppi.Voci[1].Titolo, "Altri - A");
    EXPECT_EQ(Titoli(gruppi.Voci[1]), std::vector<std::string>{"abank.sf2"});
    const TVoceMenuSF* z = Cerca(gruppi, "Altri - Z");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(Titoli(*z), std::vector<std::string>{"Zither && Co.sf2"});
    EXPECT_EQ(z->Voci[0].Suggerimento, "/b/Zither & Co.sf2");
}

class MenuSFAlternativi : public ::testing::Test {
protected:
    CartellaTest dir_;
    std::string famiglia_ = dir_.file("famiglia");
};

TEST_F(MenuSFAlternativi, FamilyFolderEntries) {
    Crea(famiglia_ + "/Corrente.sf2");
    Crea(famiglia_ + "/altro.SF2");
    Crea(famiglia_ + "/Archi.sfz");
    Crea(famiglia_ + "/.nascosto.sf2");
    Crea(famiglia_ + "/nota.txt");
    Crea(famiglia_ + "/sotto/dentro.sf2");
    TDatiMenuSF dati;
    dati.CartellaFamiglia = famiglia_;
    dati.BancoAttuale = famiglia_ + "/CORRENTE.sf2";

    const TVoceMenuSF sf2 = CostruisciMenuSFAlternativi(dati);
    EXPECT_EQ(Titoli(sf2), (std::vector<std::string>{"Cerca...", "-", famiglia_ + "/", "-", "altro.SF2"}));
    EXPECT_TRUE(sf2.Voci[0].Cerca);
    EXPECT_FALSE(sf2.Voci[2].Abilitata);

    dati.MotoreSfz = true;
    dati.Inglese = true;
    const TVoceMenuSF sfz = CostruisciMenuSFAlternativi(dati);
    EXPECT_EQ(Titoli(sfz), (std::vector<std::string>{"Search...", "-", famiglia_ + "/", "-", "altro.SF2", "Archi.sfz",
                                                     "-", "(no SFZ folder known: Options > Find SFZ...)"}));

    dati = {};
    EXPECT_EQ(Titoli(CostruisciMenuSFAlternativi(dati)),
              (std::vector<std::string>{"Cerca...", "-",
                                        "(cartella dei SF di famiglia non impostata: Opzioni > SoundFont per famiglia)"}));
}

TEST_F(MenuSFAlternativi, CapOf400FamilyFiles) {
    for (int i = 0; i < 450; ++i) Crea(famiglia_ + "/Banco " + std::to_string(1000 + i) + ".sf2");
    TDatiMenuSF dati;
    dati.CartellaFamiglia = famiglia_;
    const TVoceMenuSF menu = CostruisciMenuSFAlternativi(dati);
    EXPECT_EQ(ContaBanchi(menu), 400u);
    EXPECT_EQ(menu.Voci.back().Titolo, "(altri 50 non mostrati)");
    // The first 400 in sorted order, all sharing one key and so one group.
    const TVoceMenuSF* gruppo = Cerca(menu, "Banco (400)");
    ASSERT_NE(gruppo, nullptr);
    EXPECT_EQ(gruppo->Voci.front().Titolo, "Banco 1000.sf2");
    EXPECT_EQ(gruppo->Voci.back().Titolo, "Banco 1399.sf2");
}

TEST_F(MenuSFAlternativi, KnownSfzFolders) {
    const std::string archi = dir_.file("archi"), fiati = dir_.file("fiati");
    for (int i = 0; i < 200; ++i) Crea(archi + "/a" + std::to_string(100 + i) + ".sfz");
    for (int i = 0; i < 100; ++i) Crea(fiati + "/f" + std::to_string(100 + i) + ".sfz");
    Crea(fiati + "/altro.sf2");
    TDatiMenuSF dati;
    dati.MotoreSfz = true;
    dati.BancoAttuale = archi + "/a100.sfz";
    dati.BanchiGriglia = {"", archi + "/a101.sfz", "/manca/x.sfz", dir_.file("nofolder.sf2")};
    dati.SfzFamiglie = {fiati + "/f100.sfz"};
    TVoceMenuSF menu = CostruisciMenuSFAlternativi(dati);
    // 199 of the strings (the current one left out) and 100 winds: 299, no "more" entry.
    EXPECT_EQ(ContaBanchi(menu), 299u);
    EXPECT_NE(Cerca(menu, archi + "/"), nullptr);
    EXPECT_NE(Cerca(menu, fiati + "/"), nullptr);
    EXPECT_FALSE(HaEstensione(menu, ".sf2"));
    EXPECT_NE(menu.Voci.back().Titolo, "(altri banchi SFZ non mostrati)");

    Crea(fiati + "/f999.sfz");
    menu = CostruisciMenuSFAlternativi(dati);
    EXPECT_EQ(ContaBanchi(menu), 300u);
    EXPECT_EQ(menu.Voci.back().Titolo, "(altri banchi SFZ non mostrati)");

    // The family folder itself is not listed again as a known SFZ folder.
    dati.CartellaFamiglia = archi;
    dati.SfzFamiglie.clear();
    dati.BanchiGriglia.clear();
    menu = CostruisciMenuSFAlternativi(dati);
    EXPECT_EQ(menu.Voci.back().Titolo, "(nessuna cartella SFZ nota: Opzioni > Cerca SFZ...)");
}

TEST_F(MenuSFAlternativi, SearchWalkAndRoots) {
    const std::string radice = dir_.file("libreria/fiati");
    Crea(radice + "/sax/Alto Sax.sfz");
    Crea(radice + "/sax/.Sax nascosto.sf2");
    Crea(dir_.file("libreria/SAXOFONI/tenore.sf2"));
    std::string profondo = dir_.file("libreria/p");
    for (int i = 0; i < 6; ++i) profondo += "/p";
    Crea(profondo + "/sax profondo.sf2");
    fs::create_directory_symlink(dir_.file("libreria"), dir_.file("libreria/giro"));

    const auto radici = RadiciRicercaSF({radice + "/sax/Alto Sax.sfz", "  ", "/a/b/c/d.sf2", radice + "/sax/x.sf2"});
    ASSERT_EQ(radici, std::vector<std::string>{dir_.file("libreria")});

    std::vector<std::string> lista{radice + "/sax/Alto Sax.sfz"};
    int32_t cartelle = 0;
    CercaSoundFontRicorsivo(radici[0], 0, lista, cartelle);
    const auto trovati = CorrispondenzeRicercaSF(lista, "sax");
    // Each file once, the hidden one and the one below depth 5 left out, the link loop bounded.
    std::vector<std::string> attesi{radice + "/sax/Alto Sax.sfz", dir_.file("libreria/SAXOFONI/tenore.sf2")};
    std::vector<std::string> ordinati = trovati;
    ordinati.erase(std::remove_if(ordinati.begin(), ordinati.end(),
                                  [&](const std::string& p) { return p.find("/giro/") != std::string::npos; }),
                   ordinati.end());
    std::sort(ordinati.begin(), ordinati.end());
    std::sort(attesi.begin(), attesi.end());
    EXPECT_EQ(ordinati, attesi);
    EXPECT_EQ(trovati.front(), radice + "/sax/Alto Sax.sfz");
    EXPECT_LE(cartelle, 4001);
}

TEST(RaccogliPercorsiMenu, EnabledLeavesDepthFirst) {
    TVoceMenuSF menu;
    AggiungiVoceSF(menu, "a.sf2", "/a.sf2");
    TVoceMenuSF gruppo = NuovaVoceMenuSF("G (2)", true);
    AggiungiVoceSF(gruppo, "b.sf2", "/b.sf2");
    AggiungiVoceSF(gruppo, "a.sf2", "/a.sf2");
    menu.Voci.push_back(gruppo);
    TVoceMenuSF spenta = NuovaVoceMenuSF("c.sf2", false);
    spenta.Suggerimento = "/c.sf2";
    menu.Voci.push_back(spenta);
    AggiungiVoceSF(menu, "d.sf2", "/d.sf2");
    std::vector<std::string> percorsi;
    RaccogliPercorsiMenu(menu, percorsi);
    EXPECT_EQ(percorsi, (std::vector<std::string>{"/a.sf2", "/b.sf2", "/d.sf2"}));
}
