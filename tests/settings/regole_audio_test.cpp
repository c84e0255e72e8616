// The audio-rules dialog's state without its widgets: what opens ticked and usable, what the
// handlers change and what OK hands back.
#include "settings/regole_audio.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

template <size_t N>
std::string Lettere(const std::array<bool, N>& caselle, std::string_view lettere) {
    std::string s;
    for (size_t i = 0; i < N; ++i)
        if (caselle[i]) s += lettere[i];
    return s;
}

size_t Indice(std::string_view lettere, char lettera) { return lettere.find(lettera); }

void Spunta(TRegoleAudio& r, char regola, bool spuntata) {
    r.Regole[Indice(kLettereRegole, regola)] = spuntata;
    RegolaChange(r);
}

TValoriRegoleAudio Valori(std::string famiglie, std::string regole, bool bilancia, bool livella,
                          bool umanizzazione = true) {
    TValoriRegoleAudio v;
    v.CorrezioniFamiglia = std::move(famiglie);
    v.RegoleVolume = std::move(regole);
    v.BilanciaVolumi = bilancia;
    v.LivellaStrumenti = livella;
    v.Umanizzazione = umanizzazione;
    return v;
}

struct TCaso {
    const char* Nome;
    TValoriRegoleAudio Ingresso;
    std::function<void(TRegoleAudio&)> Azioni;
    std::string Spuntate;    // rule boxes ticked afterwards
    std::string Abilitate;   // rule boxes usable afterwards
    std::string Famiglie;    // family boxes ticked afterwards
    std::string RegoleOk;    // RegoleVolume handed back by OK
};

const TCaso kCasi[] = {
    {"TutteMenoQ", Valori("FAVMBCPRG", "*", true, true), nullptr, "BDSHFAPMTEGICRWY", "BDSHFAPMTEGICRWYQ",
     "FAVMBCPRG", "BDSHFAPMTEGICRWY"},
    {"NessunaSoloQ", Valori("FAVMBCPRG", "-", false, false), nullptr, "", "Q", "FAVMBCPRG", "-"},
    {"MasterBilanciaAggiungeRBGI", Valori("-", "-", false, false),
     [](TRegoleAudio& r) {
         r.BilanciaVolumi = true;
         MasterChange(r, true);
     },
     "BGIR", "BDSHFAPMTEGICRWYQ", "", "BGIR"},
    {"MasterBilanciaRiportaLeRicordate", Valori("-", "DS", false, false),
     [](TRegoleAudio& r) {
         r.BilanciaVolumi = true;
         MasterChange(r, true);
     },
     "BDSGIR", "BDSHFAPMTEGICRWYQ", "", "BDSGIR"},
    {"SoloLivellaLasciaEFHTR", Valori("-", "*", false, true), nullptr, "HFTER", "HFTERQ", "",
     "BDSAPMGICWYHFTER"},
    {"TogliereRSpegneLeAltre", Valori("-", "*", true, true), [](TRegoleAudio& r) { Spunta(r, 'R', false); }, "",
     "RQ", "", "BDSHFAPMTEGICWY"},
    {"RimettereRLeRiporta", Valori("-", "*", true, true),
     [](TRegoleAudio& r) {
         Spunta(r, 'R', false);
         Spunta(r, 'R', true);
     },
     "BDSHFAPMTEGICRWY", "BDSHFAPMTEGICRWYQ", "", "BDSHFAPMTEGICRWY"},
    {"SpegnereMasterConservaLaScelta", Valori("-", "BR", true, false),
     [](TRegoleAudio& r) {
         r.BilanciaVolumi = false;
         MasterChange(r, true);
         r.BilanciaVolumi = true;
         MasterChange(r, true);
     },
     "BGIR", "BDSHFAPMTEGICRWYQ", "", "BGIR"},
    {"UmanizzazioneSpentaTieneYK", Valori("FAVMBCPRGYKXZ", "-", false, false),
     [](TRegoleAudio& r) {
         r.Umanizzazione = false;
         UmanClick(r);
     },
     "", "Q", "YK", "-"},
    {"FamigliaRiaccendeUmanizzazione", Valori("YK", "-", false, false, false),
     [](TRegoleAudio& r) {
         r.Famiglie[Indice(kLettereFamiglie, 'B')] = true;
         FamClick(r, Indice(kLettereFamiglie, 'B'));
         EXPECT_TRUE(r.Umanizzazione);
     },
     "", "Q", "BYK", "-"},
    {"YNonRiaccendeUmanizzazione", Valori("", "-", false, false, false),
     [](TRegoleAudio& r) {
         r.Famiglie[Indice(kLettereFamiglie, 'Y')] = true;
         FamClick(r, Indice(kLettereFamiglie, 'Y'));
         EXPECT_FALSE(r.Umanizzazione);
     },
     "", "Q", "Y", "-"},
    {"SenzaUmanizzazioneApreSoloYK", Valori("FAYZK", "-", false, false, false), nullptr, "", "Q", "YK", "-"},
    {"Tutti", Valori("-", "-", false, false, false), [](TRegoleAudio& r) { SelezionaTutto(r); },
     "BDSHFAPMTEGICRWYQ", "BDSHFAPMTEGICRWYQ", "FAVMBCPRGYKXZ", "BDSHFAPMTEGICRWYQ"},
    {"Nessuno", Valori("FAVMBCPRG", "*", true, true), [](TRegoleAudio& r) { DeselezionaTutto(r); }, "", "Q", "",
     "-"},
    // Unknown letters tick nothing and are handed back as they came; without R nothing but
    // Q is usable.
    {"LettereSconosciute", Valori("F?q", "B9x", true, false), nullptr, "", "RQ", "F", "B9x"},
};

class RegoleAudio : public ::testing::TestWithParam<TCaso> {};

TEST_P(RegoleAudio, CaselleERisultato) {
    const TCaso& caso = GetParam();
    TRegoleAudio r = AperturaRegoleAudio(caso.Ingresso);
    if (caso.Azioni) caso.Azioni(r);
    EXPECT_EQ(Lettere(r.Regole, kLettereRegole), caso.Spuntate);
    EXPECT_EQ(Lettere(r.RegoleAbilitate, kLettereRegole), caso.Abilitate);
    EXPECT_EQ(Lettere(r.Famiglie, kLettereFamiglie), caso.Famiglie);
    const TValoriRegoleAudio esito = RisultatoRegoleAudio(r);
    EXPECT_EQ(esito.RegoleVolume, caso.RegoleOk);
    EXPECT_EQ(esito.CorrezioniFamiglia, caso.Famiglie.empty() ? "-" : caso.Famiglie);
}

INSTANTIATE_TEST_SUITE_P(Casi, RegoleAudio, ::testing::ValuesIn(kCasi),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

// The echo choice opens on the larger mode (anything outside 0..2 on the first) and OK hands
// it back for both; the two buttons leave it alone and set every other value.
TEST(RegoleAudioValori, EcoEPulsanti) {
    TValoriRegoleAudio v = Valori("-", "-", false, false);
    v.EcoFiati = 1;
    v.EcoSfasato = 2;
    EXPECT_EQ(AperturaRegoleAudio(v).Eco, 2);
    v.EcoSfasato = 5;
    EXPECT_EQ(AperturaRegoleAudio(v).Eco, 0);
    v.EcoSfasato = -3;
    EXPECT_EQ(AperturaRegoleAudio(v).Eco, 1);

    TRegoleAudio r = AperturaRegoleAudio(v);
    SelezionaTutto(r);
    TValoriRegoleAudio tutti = RisultatoRegoleAudio(r);
    EXPECT_EQ(tutti.EcoFiati, 1);
    EXPECT_EQ(tutti.EcoSfasato, 1);
    EXPECT_TRUE(tutti.RaddoppiSimultanei && tutti.LivelloPianoforti && tutti.BilanciaVolumi &&
                tutti.LivellaStrumenti && tutti.Umanizzazione);

    DeselezionaTutto(r);
    const TValoriRegoleAudio nessuno = RisultatoRegoleAudio(r);
    EXPECT_EQ(nessuno.EcoFiati, 1);
    EXPECT_FALSE(nessuno.RaddoppiSimultanei || nessuno.LivelloPianoforti || nessuno.BilanciaVolumi ||
                 nessuno.LivellaStrumenti || nessuno.Umanizzazione);
}

}  // namespace
