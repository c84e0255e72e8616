// The SFZ level calibration: the test phrase byte for byte, the gains as a table, and real
// calibrations of TimGM6mb banks exported by polyphone through the project's sfizz_render and
// ffmpeg, with the cache, a touched bank, a folder of five banks of which three are cached,
// a stop request, and the balancing's hook on a grid.
#include "pipeline/calibrazione_sfz.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/verifica_render.h"
#include "balance/regole_volume.h"
#include "balance/riferimento_sfz.h"
#include "balance/stato_bilanciamento.h"
#include "balance/stem_prova.h"
#include "platform/file_binario.h"
#include "platform/file_ini.h"
#include "platform/processo.h"
#include "services/cartelle.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace stem_prova;

TEST(CalibrazioneSfz, TestPhraseIs112Bytes) {
    const CartellaTest c;
    ASSERT_TRUE(ScriviMidiCalibrazioneSfz(c.file("m.mid"), 128 + 5));
    std::vector<uint8_t> b;
    ASSERT_TRUE(platform::LeggiFileBinario(c.file("m.mid"), b));
    ASSERT_EQ(b.size(), 112u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 26),
              (std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 90,
                                    0x00, 0xB0, 0x07, 0x64}));
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 5, b.end()), (std::vector<uint8_t>{0x97, 0x16, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 50, b.begin() + 62),
              (std::vector<uint8_t>{0x01, 0xC0, 0x05, 0x09, 0x90, 52, 90, 0x86, 0x60, 0x80, 52, 0x00}));
    EXPECT_FALSE(ScriviMidiCalibrazioneSfz(c.file("manca/m.mid"), 0));
}

TEST(CalibrazioneSfz, GainsAndStemChannels) {
    const struct {
        int32_t programma;
        double livello, riferimento, guadagno;
    } casi[] = {{48, -23.4, -20.0, 8.9}, {61, -23.4, -21.0, -21.0 + 23.4 + 0.8 + 2.5}, {0, -30, -20, -6},
                {33, -25, -20, 0}, {70, -60, -20, 18}, {10, -10, -50, -18}};
    for (const auto& k : casi)
        EXPECT_NEAR(GuadagnoCalibrazioneSfz(k.programma, k.livello, k.riferimento), k.guadagno, 1e-9) << k.programma;
    for (const auto& [nome, canale] : std::vector<std::pair<std::string, int32_t>>{
             {"/x/Song_ch3.wav", 2}, {"/x/SONG_CH3.WAV", 2}, {"Song_ch17.wav", -1}, {"Song_ch10.wav", 9},
             {"Song_ch11.wav", 10}, {"Song.wav", -1}})
        EXPECT_EQ(IndiceCanaleStemWav(nome), canale) << nome;
}

class CalibrazioneSfzReale : public ::testing::Test {
protected:
    void SetUp() override {
        if (CartellaSfzTim().empty()) GTEST_SKIP() << "no exported TimGM6mb banks";
        fs::create_directories(c.file("home/Music"));
        ambiente.Imposta("HOME", c.file("home"));
        AzzeraCartelleZor();
        PathFFmpeg = "/usr/bin/ffmpeg";
        StopCalibrazioneSfz = false;
        fs::create_directory_symlink(CartellaSfzTim() + "/samples", c.file("samples"));
        for (const char* nome : {"Piano 1", "Pan Flute", "SoloTrumpet", "Violin", "Acoustic Bass"}) {
            fs::copy_file(CartellaSfzTim() + "/" + nome + ".sfz", c.file(std::string(nome) + ".sfz"));
            banchi.push_back(c.file(std::string(nome) + ".sfz"));
        }
    }
    void TearDown() override {
        StopCalibrazioneSfz = false;
        CanaleRecuperatoSf2.fill(false);
        ApriLogDiagnosi("");
        AzzeraCartelleZor();
        PathFFmpeg.clear();
    }
    size_t Voci() const { return platform::FileIni(PercorsoCalibrazioneSfz()).ReadSection("Livelli").size(); }

    CartellaTest c;
    AmbienteProva ambiente;
    std::vector<std::string> banchi;
};

TEST_F(CalibrazioneSfzReale, OneBankCachedThenMeasuredAgainWhenTouched) {
    double livello = 0;
    bool daCache = true;
    ASSERT_TRUE(CalibraBancoSfz(banchi[0], 0, livello, daCache));
    EXPECT_FALSE(daCache);
    EXPECT_GT(livello, -60);
    EXPECT_LT(livello, 0);
    double secondo = 0;
    ASSERT_TRUE(CalibraBancoSfz(banchi[0], 0, secondo, daCache));
    EXPECT_TRUE(daCache);
    EXPECT_NEAR(secondo, livello, 0.006);
    EXPECT_EQ(platform::FileIni(PercorsoCalibrazioneSfz()).ReadString("Nomi", ChiaveCalibrazioneSfz(banchi[0]), ""),
              "Piano 1.sfz");
    fs::last_write_time(banchi[0], fs::last_write_time(banchi[0]) + std::chrono::seconds(5));
    ASSERT_TRUE(CalibraBancoSfz(banchi[0], 0, secondo, daCache));
    EXPECT_FALSE(daCache);
    EXPECT_EQ(Voci(), 2u);
    EXPECT_FALSE(CalibraBancoSfz(c.file("manca.sfz"), 0, secondo, daCache));
}

TEST_F(CalibrazioneSfzReale, FiveBanksThreeCachedAndAStop) {
    double livello = 0;
    bool daCache = false;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(CalibraBancoSfz(banchi[static_cast<size_t>(i)], 0, livello, daCache));
    std::vector<std::pair<int32_t, int32_t>> chiamate;
    EXPECT_EQ(CalibraBanchiSfz(banchi, 4, [&](int32_t f, int32_t t) { chiamate.emplace_back(f, t); }), 2);
    EXPECT_EQ(chiamate.back(), (std::pair<int32_t, int32_t>{2, 2}));
    EXPECT_EQ(Voci(), 5u);
    EXPECT_EQ(CalibraBanchiSfz(banchi, 4, nullptr), 0);
    // A stop at the first progress call: nothing more is launched, the running renders end.
    for (const std::string& b : banchi) fs::last_write_time(b, fs::last_write_time(b) + std::chrono::seconds(5));
    const int32_t misurati = CalibraBanchiSfz(banchi, 2, [](int32_t, int32_t) { StopCalibrazioneSfz = true; });
    EXPECT_GE(misurati, 1);
    EXPECT_LE(misurati, 2);
    EXPECT_EQ(Voci(), 5u + static_cast<size_t>(misurati));
}

TEST_F(CalibrazioneSfzReale, GridGainsForTheBalancing) {
    ApriLogDiagnosi(c.file("brano.mid"));
    TTestiGriglia griglia;
    griglia.Colonne = 6;
    griglia.Righe.assign(18, std::vector<std::string>(6));
    const auto riga = [&](int32_t canale, const std::string& banco, int32_t programma) {
        griglia.Righe[static_cast<size_t>(canale + 2)][1] = " " + banco + " ";
        griglia.Righe[static_cast<size_t>(canale + 2)][2] = "Parte (" + std::to_string(programma) + ")";
    };
    riga(0, banchi[0], 0);
    riga(1, banchi[1], 73);
    riga(2, banchi[2], 56);
    riga(9, banchi[3], 0);
    riga(3, c.file("altro.sf2"), 33);
    CanaleRecuperatoSf2[2] = true;
    const std::vector<std::string> stem = {c.file("b_ch1.wav"), c.file("b_ch2.wav"), c.file("b_ch3.wav"),
                                           c.file("b_ch10.wav"), c.file("b_ch4.wav"), c.file("b.wav")};
    const std::vector<double> g = CalibrazioneSfzDeiCanali(stem, &griglia);
    ASSERT_EQ(g.size(), stem.size());
    EXPECT_NE(g[0], 0);
    EXPECT_NE(g[1], 0);
    EXPECT_EQ(g[2], 0) << "recovered with a SoundFont";
    EXPECT_EQ(g[3], 0);
    EXPECT_EQ(g[4], 0);
    EXPECT_EQ(g[5], 0);
    const std::string log = ContenutoFile(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("calibrazione SFZ ch1 prog 0 (Piano 1.sfz): banco "), std::string::npos) << log;
    EXPECT_NE(log.find(" dB (cache)"), std::string::npos) << "the first pass measured every bank";
    EXPECT_NE(log.find("calibrazione SFZ ch3: stem rifatto con un SoundFont .sf2 (recupero), nessuna calibrazione"),
              std::string::npos);
    EXPECT_NE(log.find("calibrazione SFZ in parallelo: 2 banchi misurati su 2 da calibrare in "), std::string::npos);
    EXPECT_EQ(CalibrazioneSfzDeiCanali(stem, nullptr), std::vector<double>(stem.size(), 0.0));
}

// The hook inside the balancing's SFZ level reference: the real banks are calibrated and their
// gains reach the stems.
TEST_F(CalibrazioneSfzReale, TheBalancingAppliesTheBankGains) {
    ReimpostaStatoBilanciamento();
    CalibrazioneSfzCanali = CalibrazioneSfzDeiCanali;
    StatoRegoleVolume.CalibraLivelliSfzAttivo = true;
    const std::string midi = c.file("brano.mid");
    TArrayEventi e;
    for (uint8_t canale : {0, 3, 9}) e.push_back(Evento(0, 0xB0, canale, 7, 127));
    AggiungiNote(e, 0, 8, 60, 127);
    AggiungiNote(e, 3, 8, 64, 127);
    AggiungiNote(e, 9, 8, 36, 127);
    ScriviMidi(midi, e);
    std::vector<std::string> stem;
    for (const char* nome : {"brano_ch10.wav", "brano_ch1.wav", "brano_ch4.wav"}) {
        stem.push_back(c.file(nome));
        ScriviStem(stem.back(), 440.0, 0.1, 6.0);
    }
    TTestiGriglia griglia = Griglia({{0, {0, banchi[0]}}, {3, {40, banchi[3]}}, {9, {0, c.file("kit.sfz")}}});
    TControlliBilanciamento controlli;
    controlli.Motore = 2;
    controlli.Griglia = &griglia;
    controlli.CursoreBatteria = 90;
    controlli.Midi = midi;
    ApriLogDiagnosi(midi);
    RiferimentoLivelliSfz(stem, midi, controlli);
    EXPECT_TRUE(CalibrazioneSfzApplicata);
    const std::string log = ContenutoFile(PercorsoLogDiagnosi());
    EXPECT_NE(log.find("calibrazione SFZ ch1 prog 0 (Piano 1.sfz): banco "), std::string::npos) << log;
    EXPECT_NE(log.find("calibrazione SFZ ch4 prog 40 (Violin.sfz): banco "), std::string::npos) << log;
    EXPECT_NE(log.find("calibrazione SFZ applicata prima di R: "), std::string::npos) << log;
    ReimpostaStatoBilanciamento();
}

}  // namespace
