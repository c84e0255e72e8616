/*
 * Exercises the table of sound banks per instrument family: choosing a family from channel and
 * program, naming it in two languages, and storing the banks in the ini file. Each family has an
 * SFZ column, an SF2 column and an active column, where 1 means SFZ and 2 means SF2. An older
 * single-column key is still read as a fallback and written alongside. Families 20, 21 and 22 can
 * borrow from a parent family, so the order in which they are resolved matters.
 */
#include "settings/famiglie_banchi.h"

#include <gtest/gtest.h>

#include <fstream>

#include "services/lingua.h"
#include "platform/file_ini.h"
#include "support/file_temp.h"

namespace {

// The low-register flags and the language are global state, so TearDown restores them for
// whichever test runs next. The flags are also cleared in SetUp, in case something earlier left
// one set.
class FamiglieBanchi : public ::testing::Test {
protected:
    void SetUp() override { RegistroGraveCanale.fill(false); }
    void TearDown() override {
        RegistroGraveCanale.fill(false);
        SetLanguage(langIT);
    }
    // Every call replaces the same file, so a second call within a test leaves nothing of the
    // first text.
    std::string Ini(const std::string& testo) {
        const std::string p = cartella_.file("tobrisa_lin.ini");
        std::ofstream(p, std::ios::binary) << testo;
        return p;
    }
    static std::string Testo(const std::string& p) { return ContenutoFile(p); }
    void Carica(const std::string& p) { CaricaFamiglieSfDoppie(p, sfz_, sf2_, attivi_); }

    CartellaTest cartella_;
    TSoundFontFamiglieArray sfz_;
    TSoundFontFamiglieArray sf2_;
    // The braces zero the integers, a value that is neither column, so a load that skipped an
    // entry would show.
    TFamAttivoArray attivi_{};
};

TEST_F(FamiglieBanchi, FamigliaDiUnCanale) {
    // Channel index 9 is family 16 whatever the program, even 200; elsewhere a program outside
    // 0-127 gives -1. The basic rule is program / 8, so 47 gives 5 and 127 gives 15. Exceptions
    // are carved out of those blocks: 4 and 5 go to 17, 46 to 18, 21 and 23 to 19, 26 and 27 to
    // 22, 28 and 31 to 20.
    const struct {
        int32_t canale, programma, famiglia;
    } casi[] = {
        {9, 200, 16}, {9, 0, 16},   {0, 200, -1}, {0, -1, -1},  {2, 81, 10},  {3, 26, 22}, {3, 27, 22},
        {3, 25, 3},   {0, 47, 5},   {0, 46, 18},  {0, 4, 17},   {0, 5, 17},   {0, 6, 0},   {0, 21, 19},
        {0, 23, 19},  {0, 20, 2},   {0, 24, 3},   {0, 28, 20},  {0, 31, 20},  {0, 127, 15}, {15, 80, 10},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(FamigliaSfDaCanale(c.canale, c.programma), c.famiglia) << c.canale << "/" << c.programma;
    }
    // The flag counts per channel and only for the 80-87 block: program 88 on the same channel
    // stays 88 / 8 = 11, and channel 3 keeps family 10.
    RegistroGraveCanale[2] = true;
    EXPECT_EQ(FamigliaSfDaCanale(2, 81), 21);
    EXPECT_EQ(FamigliaSfDaCanale(2, 80), 21);
    EXPECT_EQ(FamigliaSfDaCanale(2, 88), 11) << "only synth leads have a low family";
    EXPECT_EQ(FamigliaSfDaCanale(3, 81), 10);
}

TEST_F(FamiglieBanchi, NomiNelleDueLingue) {
    SetLanguage(langIT);
    EXPECT_EQ(NomeFamigliaSf(0), "Pianoforte (0-3, 6-7)");
    EXPECT_EQ(NomeFamigliaSf(16), "Batteria (canale 10)");
    EXPECT_EQ(NomeFamigliaSf(22), "Chitarra elettrica pulita/jazz (26-27)");
    SetLanguage(langEN);
    EXPECT_EQ(NomeFamigliaSf(6), "Ensemble / string ensemble and choirs (48-55)");
    EXPECT_EQ(NomeFamigliaSf(21), "Low synth lead (80-87, below C3)");
    // Valid families run from 0 to 22; the values just outside both ends give an empty name rather
    // than an out-of-range read.
    EXPECT_EQ(NomeFamigliaSf(-1), "");
    EXPECT_EQ(NomeFamigliaSf(23), "");
}

// A missing file must reset all three arrays, not leave the caller's old contents: the banks
// become empty and each active column becomes 1.
TEST_F(FamiglieBanchi, CaricaSenzaFileDaIValoriIniziali) {
    sfz_[4] = "x.sfz";
    attivi_.fill(2);
    Carica(cartella_.file("manca.ini"));
    EXPECT_EQ(sfz_, TSoundFontFamiglieArray{});
    EXPECT_EQ(sf2_, TSoundFontFamiglieArray{});
    TFamAttivoArray uno;
    uno.fill(1);
    EXPECT_EQ(attivi_, uno);
}

TEST_F(FamiglieBanchi, CaricaFormaAColonnaSingolaEColonnaAttiva) {
    // The single-column value is sorted by its extension, ignoring case, so Archi.SF2 lands in the
    // SF2 column and makes it active. The active column name ignores case as well.
    Carica(Ini("[SoundFontFamiglie]\n"
               "FamSF_05=/b/Archi.SF2\n"
               "FamSF_06=/b/cori.sfz\n"
               "FamSFZ_07=/b/ottoni.sfz\nFamSF2_07=/b/ottoni.sf2\nFamAttivo_07=SF2\n"
               "FamSF2_08=/b/ance.sf2\n"
               "FamSFZ_09=/b/flauti.sfz\nFamSF2_09=/b/flauti.sf2\nFamAttivo_09=boh\n"
               "FamSFZ_01=/b/nuovo.sfz\nFamSF_01=/b/vecchio.sf2\n"));
    EXPECT_EQ(sf2_[5], "/b/Archi.SF2");
    EXPECT_EQ(sfz_[5], "");
    EXPECT_EQ(attivi_[5], 2);
    EXPECT_EQ(sfz_[6], "/b/cori.sfz");
    EXPECT_EQ(attivi_[6], 1);
    EXPECT_EQ(attivi_[7], 2);
    EXPECT_EQ(attivi_[8], 2) << "only an SF2 bank";
    EXPECT_EQ(attivi_[9], 1) << "an unknown column with both banks";
    EXPECT_EQ(sfz_[1], "/b/nuovo.sfz");
    EXPECT_EQ(sf2_[1], "") << "the single column is read only when both are empty";
}

TEST_F(FamiglieBanchi, FamiglieExtraSeguonoIGenitori) {
    Carica(Ini("[SoundFontFamiglie]\n"
               "FamSFZ_03=/b/acustica.sfz\nFamSF2_03=/b/acustica.sf2\n"
               "FamSFZ_10=/b/lead.sfz\nFamSF2_10=/b/lead.sf2\nFamAttivo_10=sf2\n"));
    // Family 20 takes only the SF2 bank of family 3, although family 3 also has an SFZ one, and so
    // becomes active on column 2. Family 21 copies both columns and the active one from family 10.
    EXPECT_EQ(sfz_[20], "");
    EXPECT_EQ(sf2_[20], "/b/acustica.sf2");
    EXPECT_EQ(attivi_[20], 2);
    EXPECT_EQ(sfz_[22], "");
    EXPECT_EQ(sf2_[22], "/b/acustica.sf2") << "22 follows 20 after 20's own fallback";
    EXPECT_EQ(attivi_[22], 2);
    EXPECT_EQ(sfz_[21], "/b/lead.sfz");
    EXPECT_EQ(sf2_[21], "/b/lead.sf2");
    EXPECT_EQ(attivi_[21], 2);

    // A stored single-column value of its own stops the fallback.
    Carica(Ini("[SoundFontFamiglie]\nFamSF2_03=/b/acustica.sf2\nFamSF_20=/b/elettrica.sfz\n"));
    EXPECT_EQ(sfz_[20], "/b/elettrica.sfz");
    EXPECT_EQ(sf2_[20], "");
    EXPECT_EQ(attivi_[20], 1);
    EXPECT_EQ(sfz_[22], "/b/elettrica.sfz");
}

TEST_F(FamiglieBanchi, SalvaERicarica) {
    const std::string p = Ini("[Opzioni]\nUsaRiverbero=1\n\n[SoundFontFamiglie]\nFamSFZ_00=/vecchio.sfz\nAltro=resta\n");
    // An emptied bank must delete its stored key, so the old FamSFZ_00 has to vanish.
    sfz_[0] = "";
    sf2_[0] = "/b/piano.sf2";
    attivi_.fill(1);
    sfz_[4] = "/b/basso.sfz";
    sf2_[4] = "/b/basso.sf2";
    attivi_[4] = 2;
    sfz_[10] = "/b/lead.sfz";
    attivi_[10] = 1;
    sfz_[21] = "/b/lead.sfz";  // equal to family 10: not stored
    // The active column differs from family 10 on purpose: only the banks decide whether family 21
    // is stored, so this 2 is lost and the reload gives 1.
    attivi_[21] = 2;
    sfz_[20] = "/b/el.sfz";
    sfz_[22] = "/b/jazz.sfz";  // differs from 20: stored
    SalvaFamiglieSfDoppie(p, sfz_, sf2_, attivi_);

    const platform::FileIni ini(p);
    EXPECT_EQ(ini.ReadString("Opzioni", "UsaRiverbero", ""), "1");
    EXPECT_EQ(ini.ReadString("SoundFontFamiglie", "Altro", ""), "resta");
    EXPECT_FALSE(ini.ValueExists("SoundFontFamiglie", "FamSFZ_00"));
    EXPECT_EQ(ini.ReadString("SoundFontFamiglie", "FamSF2_00", ""), "/b/piano.sf2");
    // Family 0 has only an SF2 bank but column 1 active. The choice is stored as it is, and
    // survives the reload, while the single-column key falls back to the bank that exists.
    EXPECT_EQ(ini.ReadString("SoundFontFamiglie", "FamAttivo_00", ""), "sfz");
    EXPECT_EQ(ini.ReadString("SoundFontFamiglie", "FamSF_00", ""), "/b/piano.sf2") << "the other column";
    EXPECT_EQ(ini.ReadString("SoundFontFamiglie", "FamAttivo_04", ""), "sf2");
    EXPECT_EQ(ini.ReadString("SoundFontFamiglie", "FamSF_04", ""), "/b/basso.sf2");
    // A family with no banks still records its active column, but gets no single-column key.
    EXPECT_EQ(ini.ReadString("SoundFontFamiglie", "FamAttivo_01", ""), "sfz");
    EXPECT_FALSE(ini.ValueExists("SoundFontFamiglie", "FamSF_01"));
    for (const char* chiave : {"FamSFZ_21", "FamSF2_21", "FamAttivo_21", "FamSF_21"}) {
        EXPECT_FALSE(ini.ValueExists("SoundFontFamiglie", chiave)) << chiave;
    }
    EXPECT_EQ(ini.ReadString("SoundFontFamiglie", "FamSFZ_22", ""), "/b/jazz.sfz");
    // The single-column keys come after every two-column key.
    const std::string testo = Testo(p);
    EXPECT_LT(testo.find("FamAttivo_22="), testo.find("FamSF_00="));

    TSoundFontFamiglieArray sfzPrima = sfz_, sf2Prima = sf2_;
    TFamAttivoArray attiviPrima = attivi_;
    Carica(p);
    attiviPrima[21] = attiviPrima[10];  // follows family 10 again, active column included
    for (size_t f = 0; f < sfzPrima.size(); ++f) {
        if (f == 20 || f == 22 || f == 0 || f == 4 || f == 10 || f == 21) continue;
        attiviPrima[f] = 1;
    }
    EXPECT_EQ(sfz_, sfzPrima);
    EXPECT_EQ(sf2_, sf2Prima);
    EXPECT_EQ(attivi_, attiviPrima);

    // Saving what was loaded writes the same file again.
    SalvaFamiglieSfDoppie(p, sfz_, sf2_, attivi_);
    EXPECT_EQ(Testo(p), testo);
}

TEST_F(FamiglieBanchi, PercorsoVuotoNonScriveNulla) {
    // An empty path must be harmless in both directions: the save returns and the load yields
    // empty banks.
    SalvaFamiglieSfDoppie("", sfz_, sf2_, attivi_);
    Carica("");
    EXPECT_EQ(sfz_, TSoundFontFamiglieArray{});
}

}  // namespace
