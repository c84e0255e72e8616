#include "settings/impostazioni_globali.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "analysis/interruttori_eco.h"
#include "soundfonts/stato_config.h"
#include "midi/stato_midi.h"
#include "support/file_temp.h"

namespace {

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

void Scrivi(const std::string& percorso, const std::string& testo) { std::ofstream(percorso, std::ios::binary) << testo; }

std::string Atteso(const std::string& nome) { return Leggi(std::string(TOBRISA_SOURCE_DIR) + "/tests/settings/dati/" + nome); }

class ImpostazioniGlobali : public ::testing::Test {
protected:
    void TearDown() override {
        ReimpostaStatoMidiCorrector();
        InterruttoriEco() = {};
        StatoConfigManager = {};
    }

    CartellaTest cartella_;
    std::string ini_ = cartella_.file("tobrisa_lin.ini");
};

TEST_F(ImpostazioniGlobali, DefaultsWrittenAsTheGoldenFileAndReadBack) {
    const TImpostazioniGlobali predefinite = ImpostazioniDiDefault();
    EXPECT_EQ(CaricaImpostazioniGlobali(ini_, false), predefinite);  // missing file

    SalvaImpostazioniGlobali(ini_, predefinite);
    EXPECT_EQ(Leggi(ini_), Atteso("impostazioni_default.ini"));
    EXPECT_EQ(CaricaImpostazioniGlobali(ini_, false), predefinite);
}

TEST_F(ImpostazioniGlobali, OneFieldOfEachKindChanged) {
    TImpostazioniGlobali s = ImpostazioniDiDefault();
    s.UltimoMidi = "/brani/Ballata d'autunno.mid";
    s.DrumKit = 25;
    s.UsaChorus = false;
    s.IntensitaStereoWiden = 0.1;
    SalvaImpostazioniGlobali(ini_, s);
    EXPECT_EQ(Leggi(ini_), Atteso("impostazioni_modificate.ini"));
    EXPECT_EQ(CaricaImpostazioniGlobali(ini_, false), s);

    // Saving over the file rewrites the values in place.
    SalvaImpostazioniGlobali(ini_, ImpostazioniDiDefault());
    EXPECT_EQ(Leggi(ini_), Atteso("impostazioni_default.ini"));
}

TEST_F(ImpostazioniGlobali, OtherSectionsAndKeysSurviveASave) {
    Scrivi(ini_,
           "; impostazioni\n"
           "[Impostazioni]\nLingua=EN\nVolume=70\n\n"
           "[GuidaLivelli]\n0123456789abcdef0123456789abcdef=3\n\n"
           "[Opzioni]\nUltimaDirRicercaSF2=/banchi\nUsaChorus=0\n\n"
           "[SoundFontFamiglie]\nFamSF2_00=/banchi/piano.sf2\n");
    TImpostazioniGlobali s = CaricaImpostazioniGlobali(ini_, false);
    EXPECT_EQ(s.Volume, 70);
    EXPECT_FALSE(s.UsaChorus);
    s.Volume = 80;
    SalvaImpostazioniGlobali(ini_, s);

    const std::string testo = Leggi(ini_);
    EXPECT_EQ(testo.rfind("; impostazioni\n[Impostazioni]\nLingua=EN\nVolume=80\nMotore=0\n", 0), 0u) << testo;
    for (const char* riga : {"\n[GuidaLivelli]\n0123456789abcdef0123456789abcdef=3\n\n[Opzioni]\n",
                             "\nUltimaDirRicercaSF2=/banchi\nUsaChorus=0\nUsaUmanizzazione=1\n",
                             "\n[SoundFontFamiglie]\nFamSF2_00=/banchi/piano.sf2\n\n[File]\nUltimoMidi=\n"}) {
        EXPECT_NE(testo.find(riga), std::string::npos) << riga << "\n---\n" << testo;
    }
    EXPECT_EQ(CaricaImpostazioniGlobali(ini_, false), s);
}

// A save that would write the bytes already there keeps the file; one edited by another
// program since is written as before.
TEST_F(ImpostazioniGlobali, SameBytesKeepTheFileAnEditOnDiskIsRewritten) {
    TImpostazioniGlobali s = ImpostazioniDiDefault();
    s.Volume = 70;
    SalvaImpostazioniGlobali(ini_, s);
    const std::string scritto = Leggi(ini_);
    const auto nodo = [this] {
        struct stat info {};
        return ::stat(ini_.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto primo = nodo();
    SalvaImpostazioniGlobali(ini_, s);
    EXPECT_EQ(nodo(), primo);  // not replaced
    EXPECT_EQ(Leggi(ini_), scritto);

    std::string modificato = scritto;
    modificato.replace(modificato.find("Volume=70"), 9, "Volume=55");
    Scrivi(ini_, modificato + "\n[Altro]\nk=1\n");
    SalvaImpostazioniGlobali(ini_, s);
    EXPECT_EQ(Leggi(ini_), scritto + "\n[Altro]\nk=1\n");
    EXPECT_EQ(CaricaImpostazioniGlobali(ini_, false), s);

    Scrivi(ini_, "\xEF\xBB\xBF" + scritto);  // same keys, a byte-order mark the writer drops
    SalvaImpostazioniGlobali(ini_, s);
    EXPECT_EQ(Leggi(ini_), scritto);
}

TEST_F(ImpostazioniGlobali, ValuesFixedOnLoad) {
    struct Caso {
        const char* testo;
        void (*verifica)(const TImpostazioniGlobali&);
    };
    const Caso casi[] = {
        {"[Impostazioni]\nDrumKit=200\n", [](const TImpostazioniGlobali& s) { EXPECT_EQ(s.DrumKit, -1); }},
        {"[Impostazioni]\nDrumKit=-2\n", [](const TImpostazioniGlobali& s) { EXPECT_EQ(s.DrumKit, -1); }},
        {"[Impostazioni]\nDrumKit=127\n", [](const TImpostazioniGlobali& s) { EXPECT_EQ(s.DrumKit, 127); }},
        {"[Impostazioni]\nDrumKit=0\n", [](const TImpostazioniGlobali& s) { EXPECT_EQ(s.DrumKit, 0); }},
        {"[Impostazioni]\nVolume=abc\nTonalita=\nChMute=7\n",
         [](const TImpostazioniGlobali& s) {
             EXPECT_EQ(s.Volume, 90);
             EXPECT_EQ(s.Tonalita, 0);
             EXPECT_EQ(s.ChMute, 7);
         }},
        {"[Opzioni]\nCorrezioniFamiglia=\nRegoleVolume=\n",
         [](const TImpostazioniGlobali& s) {
             EXPECT_EQ(s.CorrezioniFamiglia, "FAVMBCPRG");
             EXPECT_EQ(s.RegoleVolume, "");
         }},
        {"[Opzioni]\nCorrezioniFamiglia=-\n", [](const TImpostazioniGlobali& s) { EXPECT_EQ(s.CorrezioniFamiglia, "-"); }},
        {"[Opzioni]\nControlloIntonazione=0\n",
         [](const TImpostazioniGlobali& s) {
             EXPECT_FALSE(s.ControlloIntonazione);
             EXPECT_FALSE(s.CorrezioneArmonica);
         }},
        {"[Opzioni]\nControlloIntonazione=0\nCorrezioneArmonica=1\n",
         [](const TImpostazioniGlobali& s) {
             EXPECT_FALSE(s.ControlloIntonazione);
             EXPECT_TRUE(s.CorrezioneArmonica);
         }},
        {"[Opzioni]\nProteggiCanto=1\nUsaValvola=si\nUsaBassiMulti=0n\nIntensitaBassBoost=2,5\n",
         [](const TImpostazioniGlobali& s) {
             EXPECT_FALSE(s.ProteggiCanto);
             EXPECT_TRUE(s.UsaValvola);
             EXPECT_FALSE(s.UsaBassiMulti);
             EXPECT_EQ(s.IntensitaBassBoost, 5.0);
         }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.testo);
        Scrivi(ini_, caso.testo);
        caso.verifica(CaricaImpostazioniGlobali(ini_, false));
    }
}

TEST_F(ImpostazioniGlobali, ProteggiCantoIsSavedButNeverLoaded) {
    TImpostazioniGlobali s = ImpostazioniDiDefault();
    s.ProteggiCanto = true;
    SalvaImpostazioniGlobali(ini_, s);
    EXPECT_NE(Leggi(ini_).find("\nProteggiCanto=1\n"), std::string::npos);
    const TImpostazioniGlobali letta = CaricaImpostazioniGlobali(ini_, false);
    EXPECT_FALSE(letta.ProteggiCanto);
    SalvaImpostazioniGlobali(ini_, letta);
    EXPECT_NE(Leggi(ini_).find("\nProteggiCanto=0\n"), std::string::npos);
}

TEST_F(ImpostazioniGlobali, ApplyPublishesTheSwitches) {
    Scrivi(ini_, "[Opzioni]\nCorrezioniFamiglia=FAVX\nEcoFiati=2\nEcoSfasato=1\nRaddoppiSimultanei=0\n"
                 "LivelloPianoforti=0\nAttaccoSfzAccorcia=0\n");
    CaricaImpostazioniGlobali(ini_, false);
    EXPECT_EQ(StatoMidiCorrector.GruppiCorrezione, "FAVMBCPRG");
    EXPECT_EQ(InterruttoriEco().ModoEcoFiati, 0);

    CaricaImpostazioniGlobali(ini_, true);
    EXPECT_EQ(StatoMidiCorrector.GruppiCorrezione, "FAVX");
    EXPECT_EQ(InterruttoriEco().ModoEcoFiati, 2);
    EXPECT_EQ(InterruttoriEco().ModoEcoSfasato, 1);
    EXPECT_FALSE(InterruttoriEco().UsaRaddoppiSimultanei);
    EXPECT_FALSE(InterruttoriEco().UsaLivelloPianoforti);
    EXPECT_FALSE(StatoConfigManager.AttaccoSfzAttivoGlobale);

    // Without a file the defaults are published too: nothing of the last song stays.
    CaricaImpostazioniGlobali(cartella_.file("manca.ini"), true);
    EXPECT_EQ(StatoMidiCorrector.GruppiCorrezione, "FAVMBCPRG");
    EXPECT_EQ(InterruttoriEco().ModoEcoFiati, 0);
    EXPECT_EQ(InterruttoriEco().ModoEcoSfasato, 0);
    EXPECT_TRUE(InterruttoriEco().UsaRaddoppiSimultanei);
    EXPECT_TRUE(InterruttoriEco().UsaLivelloPianoforti);
    EXPECT_TRUE(StatoConfigManager.AttaccoSfzAttivoGlobale);
}

TEST_F(ImpostazioniGlobali, FileThatCannotBeReadOrWrittenThrows) {
    std::filesystem::create_directories(ini_);
    EXPECT_THROW(CaricaImpostazioniGlobali(ini_, false), std::runtime_error);
    EXPECT_THROW(SalvaImpostazioniGlobali(cartella_.file("manca/tobrisa_lin.ini"), ImpostazioniDiDefault()),
                 std::runtime_error);
}

TEST(PresetImpostazioni, GenrePresets) {
    struct Caso {
        int32_t preset;
        const char* lettere;
        int32_t ecoFiati;
        const char* riverbero;
    };
    const Caso casi[] = {{1, "FAVMBCPRGYK", 0, "ruby room"}, {2, "FAVMBCPR", 1, "hall"},
                         {3, "FAVMBCPRGYK", 0, "studio"},    {4, "FAVMBCPRY", 1, "ruby room"},
                         {5, "FAVMBCPRGYK", 0, "studio"}};
    TImpostazioniGlobali partenza = ImpostazioniDiDefault();
    partenza.UsaUmanizzazione = partenza.UsaRiverbero = partenza.UsaMastering = false;
    partenza.UsaChorus = partenza.UsaStereoWiden = partenza.UsaBassBoost = partenza.UsaTrebleBoost = true;
    partenza.ProteggiCanto = true;
    partenza.EcoSfasato = 2;
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.preset);
        TImpostazioniGlobali s = partenza;
        std::string riverbero = "vecchio";
        ASSERT_TRUE(ModificaImpostazioniPerPreset(caso.preset, s, riverbero));
        TImpostazioniGlobali attesa = partenza;
        attesa.CorrezioniFamiglia = caso.lettere;
        attesa.EcoFiati = caso.ecoFiati;
        attesa.UsaUmanizzazione = attesa.UsaRiverbero = attesa.UsaMastering = true;
        attesa.UsaChorus = attesa.UsaStereoWiden = attesa.UsaBassBoost = attesa.UsaTrebleBoost = false;
        attesa.ProteggiCanto = false;
        attesa.Motore = 1;
        EXPECT_EQ(s, attesa);
        EXPECT_EQ(riverbero, caso.riverbero);
    }
    for (const int32_t preset : {0, 6, -1}) {
        TImpostazioniGlobali s = partenza;
        std::string riverbero = "vecchio";
        EXPECT_FALSE(ModificaImpostazioniPerPreset(preset, s, riverbero));
        EXPECT_EQ(s, partenza);
        EXPECT_EQ(riverbero, "");
    }
}

TEST(PresetImpostazioni, OptionPresets) {
    TImpostazioniGlobali partenza = ImpostazioniDiDefault();
    partenza.LivellaStrumenti = true;
    partenza.EcoSfasato = 2;
    partenza.SogliaAntiMollaPiano = 20;
    partenza.CalibraLivelliSfz = false;

    TImpostazioniGlobali spento = partenza;
    ASSERT_TRUE(ModificaImpostazioniPerPresetOpzioni(1, spento));
    TImpostazioniGlobali attesa = partenza;
    for (bool* campo : {&attesa.UsaUmanizzazione, &attesa.UsaRiverbero, &attesa.UsaMastering, &attesa.UsaAntiMollaPiano,
                        &attesa.UsaChorus, &attesa.UsaStereoWiden, &attesa.UsaBassBoost, &attesa.UsaTrebleBoost,
                        &attesa.RespiroFiati, &attesa.RaddoppioStrumenti, &attesa.TrasformaCoriInArchi,
                        &attesa.LivellaStrumenti, &attesa.BilanciaVolumi, &attesa.ProteggiCanto, &attesa.UsaValvola,
                        &attesa.UsaBassiMulti, &attesa.RaddoppiSimultanei, &attesa.LivelloPianoforti}) {
        *campo = false;
    }
    attesa.CorrezioniFamiglia = "-";
    attesa.EcoFiati = 0;
    attesa.RegoleVolume = "-";
    EXPECT_EQ(spento, attesa);

    for (const int32_t preset : {2, 3}) {
        SCOPED_TRACE(preset);
        TImpostazioniGlobali s = spento;
        s.UsaChorus = s.UsaBassBoost = s.UsaTrebleBoost = s.ProteggiCanto = true;
        ASSERT_TRUE(ModificaImpostazioniPerPresetOpzioni(preset, s));
        TImpostazioniGlobali acceso = spento;
        for (bool* campo : {&acceso.UsaUmanizzazione, &acceso.UsaRiverbero, &acceso.UsaMastering,
                            &acceso.UsaAntiMollaPiano, &acceso.RespiroFiati, &acceso.RaddoppioStrumenti,
                            &acceso.TrasformaCoriInArchi, &acceso.BilanciaVolumi, &acceso.UsaValvola,
                            &acceso.UsaBassiMulti, &acceso.RaddoppiSimultanei, &acceso.LivelloPianoforti}) {
            *campo = true;
        }
        acceso.UsaStereoWiden = preset == 2;
        acceso.RegoleVolume = "BGIRQ";
        acceso.CorrezioniFamiglia = preset == 2 ? "FAVMBCPRX" : "FAVMBCPRGXYK";
        acceso.EcoFiati = preset == 2 ? 1 : 0;
        EXPECT_EQ(s, acceso);  // LivellaStrumenti stays off as it was
    }
    for (const int32_t preset : {0, 4}) {
        TImpostazioniGlobali s = partenza;
        EXPECT_FALSE(ModificaImpostazioniPerPresetOpzioni(preset, s));
        EXPECT_EQ(s, partenza);
    }
}

TEST(PresetImpostazioni, DrumKitPrograms) {
    EXPECT_EQ(DrumKitValori, (std::array<int32_t, 9>{-1, 0, 8, 16, 24, 25, 32, 40, 48}));
}

}  // namespace
