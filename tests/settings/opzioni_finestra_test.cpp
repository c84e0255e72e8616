// What the options window loads for no song, a song with its own options and a song
// without them, and what each kind of save writes into the two settings files.
#include "settings/opzioni_finestra.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_ini.h"
#include "services/sidecar.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using TChiavi = std::vector<std::pair<std::string, std::string>>;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

void Scrivi(const std::string& percorso, const std::string& testo) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

TChiavi Sezione(const std::string& file, const char* sezione) {
    return platform::FileIni(file).ReadSectionValues(sezione);
}

// Every option key in the order the files hold them, ProteggiCanto written off whatever it
// held; the song's section starts with its Override.
TChiavi ChiaviOpzioni(const std::string& soglia, const std::string& stereo, const std::string& bassi,
                      const std::string& acuti, const std::string& famiglie, bool mastering, bool insiemeBrano) {
    const std::string on = insiemeBrano ? "1" : "0";
    const std::string off = insiemeBrano ? "0" : "1";
    return {{"UsaUmanizzazione", "1"},   {"UsaRiverbero", "1"},
            {"UsaMastering", mastering ? "1" : "0"},
            {"UsaAntiMollaPiano", "1"},  {"SogliaAntiMollaPiano", soglia},
            {"UsaChorus", "1"},          {"UsaStereoWiden", on},
            {"IntensitaStereoWiden", stereo}, {"UsaBassBoost", "0"},
            {"IntensitaBassBoost", bassi},    {"UsaTrebleBoost", "0"},
            {"IntensitaTrebleBoost", acuti},  {"CorrezioniFamiglia", famiglie},
            {"EcoFiati", "0"},           {"EcoSfasato", "0"},
            {"RaddoppiSimultanei", off}, {"LivelloPianoforti", off},
            {"ControlloIntonazione", "1"}, {"CorrezioneArmonica", "1"},
            {"CalibraLivelliSfz", "1"},  {"AttaccoSfzAccorcia", "1"},
            {"RespiroFiati", "1"},       {"RaddoppioStrumenti", "1"},
            {"TrasformaCoriInArchi", "1"}, {"BilanciaVolumi", off},
            {"LivellaStrumenti", "0"},   {"RegoleVolume", insiemeBrano ? "-" : "*"},
            {"ProteggiCanto", "0"},      {"UsaValvola", on},
            {"UsaBassiMulti", on}};
}

TChiavi ConOverride(TChiavi chiavi) {
    chiavi.insert(chiavi.begin(), {"Override", "1"});
    return chiavi;
}

class OpzioniFinestra : public ::testing::Test {
protected:
    void SetUp() override {
        Scrivi(midi_, "MThd");
        Scrivi(ini_,
               "[Impostazioni]\nVolume=70\nLingua=English\n\n"
               "[Opzioni]\nSogliaAntiMollaPiano=22\nIntensitaStereoWiden=2.25\nIntensitaBassBoost=7\n"
               "IntensitaTrebleBoost=3.5\nCorrezioniFamiglia=FAVY\nProteggiCanto=1\nUltimaDirSF2Griglia=/banchi\n");
    }
    std::string Sidecar() const { return PercorsoSidecar(midi_); }

    CartellaTest dir_;
    std::string ini_ = dir_.file("dati/tobrisa_lin.ini");
    std::string midi_ = dir_.file("brani/canzone.mid");
};

// No song: the global values, the scope box off and unusable; the save goes to the global
// file only, keeping its other settings and writing ProteggiCanto off.
TEST_F(OpzioniFinestra, SenzaBranoSoloIlFileGlobale) {
    const TOpzioniDaMostrare d = OpzioniDaMostrare(ini_, "");
    EXPECT_FALSE(d.SoloBranoAbilitato);
    EXPECT_FALSE(d.SoloBranoSpuntato);
    EXPECT_FALSE(d.Valori.ProteggiCanto);
    EXPECT_EQ(d.Valori.SogliaAntiMollaPiano, 22);
    EXPECT_EQ(d.Valori.RegoleVolume, "*");

    TImpostazioniGlobali v = d.Valori;
    v.ProteggiCanto = true;
    v.Volume = 10;  // not an option: the global file keeps its own
    SalvaOpzioniFinestra(ini_, "", true, v);
    TChiavi attese = {{"SogliaAntiMollaPiano", "22"}, {"IntensitaStereoWiden", "2.25"}, {"IntensitaBassBoost", "7"},
                      {"IntensitaTrebleBoost", "3.5"}, {"CorrezioniFamiglia", "FAVY"}, {"ProteggiCanto", "0"},
                      {"UltimaDirSF2Griglia", "/banchi"}};
    for (const auto& [chiave, valore] : ChiaviOpzioni("22", "2.25", "7", "3.5", "FAVY", true, false))
        if (chiave != "SogliaAntiMollaPiano" && chiave.rfind("Intensita", 0) != 0 && chiave != "CorrezioniFamiglia" &&
            chiave != "ProteggiCanto")
            attese.emplace_back(chiave, valore);
    EXPECT_EQ(Sezione(ini_, "Opzioni"), attese);
    EXPECT_EQ(platform::FileIni(ini_).ReadString("Impostazioni", "Volume", ""), "70");
    EXPECT_EQ(platform::FileIni(ini_).ReadString("Impostazioni", "Lingua", ""), "English");
    EXPECT_FALSE(fs::exists(Sidecar()));
}

// A song without options of its own opens on the start set with the global intensities and
// family letters, scope ticked; saving it so gives the song exactly that, the global file
// untouched.
TEST_F(OpzioniFinestra, BranoSenzaOverrideInsiemeIniziale) {
    const std::string globalePrima = Leggi(ini_);
    const TOpzioniDaMostrare d = OpzioniDaMostrare(ini_, midi_);
    EXPECT_TRUE(d.SoloBranoAbilitato);
    EXPECT_TRUE(d.SoloBranoSpuntato);
    SalvaOpzioniFinestra(ini_, midi_, d.SoloBranoSpuntato, d.Valori);
    EXPECT_EQ(Sezione(Sidecar(), "OpzioniBrano"), ConOverride(ChiaviOpzioni("22", "2.25", "7", "3.5", "FAVY", false, true)));
    EXPECT_EQ(Leggi(ini_), globalePrima);

    // Reopened, the song shows its own values.
    const TOpzioniDaMostrare riaperta = OpzioniDaMostrare(ini_, midi_);
    EXPECT_TRUE(riaperta.SoloBranoSpuntato);
    EXPECT_EQ(riaperta.Valori, d.Valori);
}

// A song with its own options shows them (the hidden ones included) and keeps them through a
// save of the song only.
TEST_F(OpzioniFinestra, BranoConOverrideMostraESalvaLeSue) {
    Scrivi(Sidecar(), "[Canali]\nGlobale=/banchi/a.sf2\n\n[OpzioniBrano]\nOverride=1\nUsaUmanizzazione=0\n"
                      "LivellaStrumenti=1\nBilanciaVolumi=0\nUsaMastering=0\nRegoleVolume=BRQ\nProteggiCanto=1\n");
    const std::string globalePrima = Leggi(ini_);
    const TOpzioniDaMostrare d = OpzioniDaMostrare(ini_, midi_);
    EXPECT_TRUE(d.SoloBranoSpuntato);
    EXPECT_FALSE(d.Valori.UsaUmanizzazione);
    EXPECT_TRUE(d.Valori.LivellaStrumenti);
    EXPECT_FALSE(d.Valori.BilanciaVolumi);
    EXPECT_FALSE(d.Valori.ProteggiCanto);
    EXPECT_EQ(d.Valori.RegoleVolume, "BRQ");
    EXPECT_EQ(d.Valori.SogliaAntiMollaPiano, 22);  // from the global file, the song has none

    SalvaOpzioniFinestra(ini_, midi_, true, d.Valori);
    EXPECT_EQ(Leggi(ini_), globalePrima);
    EXPECT_EQ(platform::FileIni(Sidecar()).ReadString("Canali", "Globale", ""), "/banchi/a.sf2");
    EXPECT_EQ(OpzioniDaMostrare(ini_, midi_).Valori, d.Valori);
    const platform::FileIni sidecar(Sidecar());
    EXPECT_EQ(sidecar.ReadString("OpzioniBrano", "UsaUmanizzazione", ""), "0");
    EXPECT_EQ(sidecar.ReadString("OpzioniBrano", "LivellaStrumenti", ""), "1");
    EXPECT_EQ(sidecar.ReadString("OpzioniBrano", "ProteggiCanto", ""), "0");
    EXPECT_EQ(Sezione(Sidecar(), "OpzioniBrano").back(), (std::pair<std::string, std::string>{"UsaBassiMulti", "0"}));
}

// Scope unticked with a song: the values become the global default and the song's own set,
// so that the song's next load cannot put its first-load defaults over them.
TEST_F(OpzioniFinestra, ScopoToltoGlobaleEBranoUguali) {
    TImpostazioniGlobali v = OpzioniDaMostrare(ini_, midi_).Valori;
    v.UsaChorus = false;
    v.RegoleVolume = "BGIRQ";
    SalvaOpzioniFinestra(ini_, midi_, false, v);
    const platform::FileIni globale(ini_);
    const platform::FileIni brano(Sidecar());
    EXPECT_EQ(brano.ReadString("OpzioniBrano", "Override", ""), "1");
    for (const auto& [chiave, valore] : Sezione(Sidecar(), "OpzioniBrano")) {
        if (chiave == "Override") continue;
        EXPECT_EQ(globale.ReadString("Opzioni", chiave, "?"), valore) << chiave;
    }
    EXPECT_EQ(brano.ReadString("OpzioniBrano", "UsaChorus", ""), "0");
    const TOpzioniDaMostrare riaperta = OpzioniDaMostrare(ini_, midi_);
    EXPECT_TRUE(riaperta.SoloBranoSpuntato);
    EXPECT_EQ(riaperta.Valori.RegoleVolume, "BGIRQ");
    EXPECT_FALSE(riaperta.Valori.UsaChorus);
}

// A missing global file gives the defaults and is made by the save; files that cannot be
// written are reported, not passed over.
TEST_F(OpzioniFinestra, FileMancantiOImpossibiliDaScrivere) {
    const std::string nuovo = dir_.file("dati/nuovo.ini");
    const TOpzioniDaMostrare d = OpzioniDaMostrare(nuovo, "");
    EXPECT_EQ(d.Valori, ImpostazioniDiDefault());
    SalvaOpzioniFinestra(nuovo, "", false, d.Valori);
    EXPECT_EQ(Sezione(nuovo, "Opzioni"), ChiaviOpzioni("15", "1.5", "5", "5", "FAVMBCPRG", true, false));

    Scrivi(dir_.file("blocco"), "un file, non una cartella");
    EXPECT_THROW(SalvaOpzioniFinestra(dir_.file("blocco/tobrisa_lin.ini"), "", false, d.Valori), std::runtime_error);

    Scrivi(CartellaFilesDelMidi(midi_).substr(0, CartellaFilesDelMidi(midi_).size() - 1), "non una cartella");
    EXPECT_THROW(SalvaOpzioniFinestra(ini_, midi_, true, d.Valori), std::runtime_error);
    const std::string globalePrima = Leggi(ini_);
    EXPECT_THROW(SalvaOpzioniFinestra(ini_, midi_, false, d.Valori), std::runtime_error);
    EXPECT_NE(Leggi(ini_), globalePrima);  // the global part was written before the song's failed
}

}  // namespace
