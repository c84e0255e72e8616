/*
 * Builds small folders of banks, runs the search that proposes one bank for each instrument
 * family, and checks which bank wins, which are turned down and what the counters say. Requests go
 * through Cerca, which also saves the quality cache so that a later search can read its
 * measurements from disk. That cache is global state: the fixture resets it before and after each
 * test and points it at a file of the test's own. The ranking rule is also checked alone, and
 * tests that need installed GM SoundFonts or an SFZ export skip themselves when these are absent.
 */
#include "soundfonts/ricerca_sf_famiglie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/cartelle.h"
#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/scansione_banchi.h"
#include "soundfonts/sf2_prova.h"
#include "soundfonts/tabella_intonazione_banchi.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace fs = std::filesystem;

namespace {

const char* const kTim = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const kFluid = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// An invalid quality keeps its score here, so the ranking test can show that validity overrides
// it.
TQualitaSF Punti(int32_t punti, bool valida = true) {
    TQualitaSF q;
    q.Valida = valida;
    q.Punti = punti;
    return q;
}

// A search over a folder of its own, with the quality cache in it.
class RicercaSF : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoQualitaSF();
        // Assigned after the reset, so that the reset cannot undo it. The file sits beside the
        // searched folder, not inside it.
        StatoQualitaSF.SFQualitaCacheFile = dir_.file(kNomeCacheQualitaSF);
        fs::create_directories(cartella_);
    }
    void TearDown() override { ReimpostaStatoQualitaSF(); }

    TEsitoRicercaSF Cerca(const std::string& estensione, const std::string& cartella) {
        TDatiRicercaSF dati;
        dati.Estensione = estensione;
        dati.Cartella = cartella;
        dati.Cercate = cercate_;
        // These labels name no instrument, so a match on a file name has to come from the family's
        // number. They also serve as keys when a test looks into the cache.
        for (int32_t f = 0; f < kFamiglieRicercaSF; ++f) dati.Nomi[f] = "F" + std::to_string(f);
        TEsitoRicercaSF esito = CercaBanchiFamiglie(dati);
        // Puts the measurements on disk, where they survive a reset of the state in memory.
        SfCacheSalva();
        return esito;
    }
    // A melodic .sfz over n samples of which the last mancanti are not on disk.
    std::string Sfz(const std::string& nome, int n, int mancanti) {
        std::ofstream sfz(cartella_ + nome);
        for (int i = 0; i < n; ++i) {
            const std::string wav = nome + std::to_string(i) + ".wav";
            // Each region covers two keys of its own: 40-41, then 42-43 and so on. The sample is a
            // bare file name, found beside the .sfz.
            sfz << "<region> lokey=" << 40 + 2 * i << " hikey=" << 41 + 2 * i << " sample=" << wav << "\n";
            // With n = 10 and mancanti = 3 the files 0 to 6 are written and 7 to 9 are just named.
            if (i < n - mancanti) ScriviWavProva(cartella_ + wav, {}, std::vector<double>(64, 0.1));
        }
        return cartella_ + nome;
    }

    CartellaTest dir_;
    // Built from dir_, which must therefore stay declared before it. The trailing slash is needed
    // because file names are appended directly.
    std::string cartella_ = dir_.file("banchi/");
    std::array<std::string, kFamiglieRicercaSF> cercate_{};
};

}  // namespace

TEST(MiglioreQualitaSF, ScoreThenNameThenShorterPath) {
    const struct {
        TQualitaSF q;
        int32_t nome;
        const char* percorso;
        bool atteso;
    } casi[] = {
        {Punti(6), 0, "/lunghissimo/x.sf2", true},  // a higher score wins whatever else
        {Punti(4), 9, "/x.sf2", false},
        {Punti(5), 6, "/lungo/x.sf2", true},  // equal score: the higher name score
        {Punti(5), 4, "/x.sf2", false},
        {Punti(5), 5, "/ab.sf2", true},  // then the shorter path
        {Punti(5), 5, "/abc.sf2", false},
        {Punti(9, false), 9, "/x.sf2", false},  // an invalid quality counts as -1
    };
    // Each row challenges the same holder: score 5, name score 5, an eight-character path. The row
    // equal to it in all three expects false, so a full tie does not replace the holder.
    for (const auto& c : casi)
        EXPECT_EQ(MiglioreQualitaSF(c.q, c.nome, c.percorso, Punti(5), 5, "/abc.sf2"), c.atteso) << c.percorso;
    // Even a score of 0 beats an invalid 3, which counts as -1.
    EXPECT_TRUE(MiglioreQualitaSF(Punti(0), 0, "/x", Punti(3, false), 0, "/y"));
}

TEST_F(RicercaSF, GmSetsForEveryFamilyThenFromTheCache) {
    if (!fs::exists(kTim) || !fs::exists(kFluid)) GTEST_SKIP() << "GM SoundFonts not installed";
    // Links bring the two banks into the folder without copying them, and the search sees nothing
    // else there.
    fs::create_symlink(kTim, cartella_ + "TimGM6mb.sf2");
    fs::create_symlink(kFluid, cartella_ + "FluidR3_GM.sf2");
    cercate_[3] = "/gia/assegnato.sf2";
    const TEsitoRicercaSF primo = Cerca(".sf2", cartella_);
    EXPECT_EQ(primo.Candidati, 2u);
    EXPECT_EQ(primo.Proposte[3], "") << "a filled cell is never touched";
    // One measurement for each bank, not for each bank and family: the results for all the
    // families come from a single load.
    EXPECT_EQ(primo.Misure, 2);
    // Each other family gets the better of the two sets, when it scores 3 or more.
    int32_t proposte = 0;
    for (int32_t f = 0; f < kFamiglieRicercaSF; ++f) {
        if (f == 3) continue;
        // The expected winner is worked out from the scores the search itself left in the cache,
        // so the test does not depend on their exact values.
        TQualitaSF tim, fluid;
        ASSERT_TRUE(SfCacheCerca(cartella_ + "TimGM6mb.sf2", "F" + std::to_string(f), tim));
        ASSERT_TRUE(SfCacheCerca(cartella_ + "FluidR3_GM.sf2", "F" + std::to_string(f), fluid));
        // On equal scores the shorter name decides: FluidR3_GM has 10 characters and TimGM6mb 8,
        // so a tie goes to the latter.
        const bool fluidMeglio = fluid.Punti > tim.Punti ||
                                 (fluid.Punti == tim.Punti && std::string("FluidR3_GM").size() < std::string("TimGM6mb").size());
        const std::string atteso = std::max(tim.Punti, fluid.Punti) < 3
                                       ? ""
                                       : cartella_ + (fluidMeglio ? "FluidR3_GM.sf2" : "TimGM6mb.sf2");
        EXPECT_EQ(primo.Proposte[f], atteso) << f;
        proposte += !atteso.empty();
    }
    EXPECT_EQ(primo.NumeroProposte, proposte);
    EXPECT_GE(proposte, 10);
    EXPECT_NE(primo.RigheProposte.find("F0 -> "), std::string::npos);
    EXPECT_NE(primo.RigheProposte.find(" [SF2 GM completo: nessun file col nome dello strumento]\n"), std::string::npos);

    // A second search reads every measurement from the cache file: no bank is loaded.
    ReimpostaStatoQualitaSF();
    StatoQualitaSF.SFQualitaCacheFile = dir_.file(kNomeCacheQualitaSF);
    const TEsitoRicercaSF secondo = Cerca(".sf2", cartella_);
    // Zero shows that the first search's scores came back from the file, since the memory was
    // reset in between.
    EXPECT_EQ(secondo.Misure, 0);
    EXPECT_EQ(secondo.Proposte, primo.Proposte);
}

// Debian's folder: default-GM.sf2 is a link to the bank beside it. One bank, examined and
// measured once, proposed under its own name.
TEST_F(RicercaSF, ABankAndALinkBesideItAreExaminedOnce) {
    if (!fs::exists(kTim)) GTEST_SKIP() << "TimGM6mb not installed";
    // A real copy, so that the bank and the link to it stand in the same folder and the search has
    // to choose between their names.
    fs::copy_file(kTim, cartella_ + "TimGM6mb.sf2");
    fs::create_symlink(cartella_ + "TimGM6mb.sf2", cartella_ + "default-GM.sf2");
    const TEsitoRicercaSF esito = Cerca(".sf2", cartella_);
    EXPECT_EQ(esito.Candidati, 1u);
    EXPECT_EQ(esito.Misure, 1);
    EXPECT_GT(esito.NumeroProposte, 0);
    for (const std::string& proposta : esito.Proposte) {
        if (!proposta.empty()) {
            EXPECT_EQ(proposta, cartella_ + "TimGM6mb.sf2");
        }
    }
}

TEST_F(RicercaSF, SfzByNameAndQualityWithMissingSamples) {
    Sfz("Flute Solo.sfz", 10, 3);  // 3 of 10 missing: discarded
    const std::string flauto = Sfz("Flute.sfz", 10, 2);  // 2 of 10: accepted
    Sfz("Organo.sfz", 4, 0);
    // The limit of 20% is itself allowed: 2 of 10 is exactly that and passes, 3 of 10 is 30% and
    // does not. The discarded file still counts among the three candidates.
    const TEsitoRicercaSF esito = Cerca(".sfz", cartella_);
    EXPECT_EQ(esito.Candidati, 3u);
    EXPECT_EQ(esito.Proposte[9], flauto);
    EXPECT_EQ(esito.Proposte[2], cartella_ + "Organo.sfz");
    EXPECT_EQ(esito.SfzScartati, 1);
    EXPECT_TRUE(esito.SfzCreati.empty());
    EXPECT_NE(esito.FamiglieVuote.find("  F0\n"), std::string::npos);
    const std::string riepilogo = RiepilogoRicercaSF(
        TDatiRicercaSF{".sfz", cartella_, {}, {}, {}}, esito, 4, 1.26);
    EXPECT_EQ(riepilogo.rfind("CPU disponibili: 4; tempo ricerca: 1.3 s\nFile esaminati: 3\n\nProposte (2):\n", 0), 0u)
        << riepilogo;
    EXPECT_NE(riepilogo.find("\n1 file .sfz scartati perche' mancano i campioni (file audio) a cui rimandano (oltre il "
                             "20%).\n"),
              std::string::npos);
}

// A bank whose stored tuning is off for the family is passed over for the next one; a folder
// of bare samples gets its automatic .sfz, which then takes part in the search.
TEST_F(RicercaSF, StoredOutOfTuneBanksArePassedOverAndBareSamplesGetAnSfz) {
    AmbienteProva ambiente;
    // The tuning table is found through the home folder. Moving that first and then dropping the
    // remembered folders and table keeps the test away from the user's own.
    ambiente.Imposta("HOME", dir_.file("home"));
    fs::create_directories(dir_.file("home"));
    AzzeraCartelleZor();
    AzzeraTabellaIntonazioneBanchi();
    const std::string stonato = Sfz("Flute.sfz", 4, 0);
    const std::string secondo = Sfz("Flute 2.sfz", 4, 0);
    fs::create_directories(PercorsoIntonazioneBanchi().substr(0, PercorsoIntonazioneBanchi().rfind('/')));
    // A stored row for the first flute alone. Without it, the shorter path would win if the two
    // banks tied.
    std::ofstream(PercorsoIntonazioneBanchi()) << ChiaveIntonazioneBanco(stonato, -1) << "\t14\t2\t8\n";
    // Dropped again so that the search reads the row just written, not a table already in memory.
    AzzeraTabellaIntonazioneBanchi();
    fs::create_directories(cartella_ + "Oboe");
    for (const char* nota : {"C4", "E4", "G4"})
        ScriviWavProva(cartella_ + "Oboe/oboe_" + nota + ".wav", {}, std::vector<double>(64, 0.1));

    const TEsitoRicercaSF esito = Cerca(".sfz", cartella_);
    EXPECT_EQ(esito.Proposte[9], secondo);
    ASSERT_EQ(esito.SfzCreati.size(), 1u);
    EXPECT_EQ(esito.SfzCreati[0].rfind(cartella_ + "Oboe/", 0), 0u) << esito.SfzCreati[0];
    // Two flutes plus the .sfz made for the Oboe folder, which held three notes and no bank.
    EXPECT_EQ(esito.Candidati, 3u);
    // Nothing remembered from the temporary home may reach the tests that run later in this
    // process.
    AzzeraTabellaIntonazioneBanchi();
    AzzeraCartelleZor();
}

TEST_F(RicercaSF, Sf2WithoutTheFamilysInstrumentIsRejected) {
    using sf2prova::Preset;
    using sf2prova::Zona;
        // Two pianos: a file of one preset would count as that one instrument whatever it is.
    const auto banco = sf2prova::Sf2({Preset{"Piano", 0, 0, {Zona{{}, 0, false}}}, Preset{"Piano 2", 0, 1, {Zona{{}, 0, false}}}},
                                     {sf2prova::Strumento{{Zona{{}, {}, true}}}});
    std::ofstream(cartella_ + "Flute.sf2", std::ios::binary)
        .write(reinterpret_cast<const char*>(banco.data()), static_cast<std::streamsize>(banco.size()));
    const TEsitoRicercaSF esito = Cerca(".sf2", cartella_);
    // The file is called Flute but both presets are pianos: for an .sf2 the contents decide, and a
    // fitting file name is not enough.
    EXPECT_EQ(esito.Proposte[9], "");
    EXPECT_EQ(esito.Sf2Rifiutati, 1);
}

TEST_F(RicercaSF, RealSfzExportProposesByName) {
    const std::string tim = CartellaSfzTim();
    if (tim.empty()) GTEST_SKIP() << "no SFZ export in the test data";
    const TEsitoRicercaSF esito = Cerca(".sfz", tim + "/");
    // Lower bounds, not exact counts, so that the export may grow.
    EXPECT_GE(esito.Candidati, 130u);
    ASSERT_FALSE(esito.Proposte[0].empty());
    EXPECT_NE(fs::path(esito.Proposte[0]).filename().string().find("Piano"), std::string::npos) << esito.Proposte[0];
    EXPECT_GE(esito.NumeroProposte, 10);
}

TEST_F(RicercaSF, WalkSkipsHiddenEntriesAndStopsAtItsCaps) {
    std::string profondo = cartella_;
    // Pass i makes the folder of depth i + 1 and puts one bank in it, so Organ25 and Organ26 lie
    // past the depth limit.
    for (int i = 0; i < 26; ++i) {
        profondo += "d/";
        fs::create_directories(profondo);
        // One letter is no valid bank; it still counts as a candidate, because candidates are
        // counted by file name before loading.
        ScriviContenuto(profondo + "Organ" + std::to_string(i + 1) + ".sf2", "x");
    }
    fs::create_directories(cartella_ + ".nascosta");
    ScriviContenuto(cartella_ + ".nascosta/Organ.sf2", "x");
    ScriviContenuto(cartella_ + ".Organ.sf2", "x");
    // A link back to the top: a walk that followed it would go round in circles.
    fs::create_directory_symlink(cartella_, cartella_ + "giro");
    // Banks 1 to 24 sit in folders of depth 1 to 24; the ones deeper are not read.
    EXPECT_EQ(Cerca(".sf2", cartella_).Candidati, 24u);

    TLimitiScansione limiti;
    // Just the file cap is lowered; the other limits keep their defaults. The listing stops at 5
    // although 24 banks are within reach.
    limiti.MassimoFile = 5;
    EXPECT_EQ(ElencaFileBanchi(cartella_, {".sf2"}, limiti).size(), 5u);
}
