// Echo detection, wrong-note correction, chords, section intensity and level balance on
// real multi-track songs: every file is analysed without a crash and with results in range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/accordi.h"
#include "analysis/analisi_canali.h"
#include "analysis/battute.h"
#include "analysis/bilancia_livelli.h"
#include "analysis/eco_raddoppi.h"
#include "analysis/interruttori_eco.h"
#include "analysis/stato_eco.h"
#include "analysis/stonature.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"
#include "analysis/stato_analisi.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> BraniReali() {
    std::vector<std::string> file;
    for (const char* cartella : {"/usr/share/games/dink/dink/Sound", TOBRISA_TESTDATA "/midifile/sounds"}) {
        if (!fs::is_directory(cartella)) continue;
        for (const fs::directory_entry& voce : fs::recursive_directory_iterator(cartella)) {
            std::string estensione = voce.path().extension().string();
            std::transform(estensione.begin(), estensione.end(), estensione.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (voce.is_regular_file() && estensione == ".mid") file.push_back(voce.path().string());
        }
    }
    std::sort(file.begin(), file.end());
    return file;
}

class AnalisiBraniReali : public ::testing::Test {
protected:
    void SetUp() override {
        brani_ = BraniReali();
        if (brani_.size() < 20) GTEST_SKIP() << "real songs not found (fetch them with scripts/fetch-testdata.sh)";
    }
    void TearDown() override {
        ReimpostaStatoAnalisi();
        PrendiUltimoEcoSfasato();
        ImpostaStonatureLog(nullptr);
    }
    std::vector<std::string> brani_;
};

TEST_F(AnalisiBraniReali, EchoDetectionGivesValuesInRange) {
    int conCopie = 0;
    for (int modo = 0; modo <= 2; ++modo) {
        InterruttoriEco().ModoEcoSfasato = modo;
        InterruttoriEco().ModoEcoFiati = modo;
        for (const std::string& brano : brani_) {
            SCOPED_TRACE(brano);
            TCanaliInfoArray info;
            const bool letto = AnalizzaMidiCanali(brano, info);
            std::array<int32_t, 16> pan;
            std::array<double, 16> gain;
            std::array<int32_t, 16> programma;
            const bool fatto = RilevaEcoStrumentiRaddoppiati(brano, info, pan, gain, programma, 480);
            EXPECT_EQ(fatto, letto);
            const TStatoEcoSfasato stato = StatoEcoSfasato();
            const std::string rapporto = PrendiUltimoEcoSfasato();
            if (!rapporto.empty()) ++conCopie;
            EXPECT_TRUE(rapporto.empty() || rapporto.back() == '\n');
            for (size_t c = 0; c < 16; ++c) {
                EXPECT_TRUE(pan[c] == -999 || (pan[c] >= -100 && pan[c] <= 100)) << pan[c];
                EXPECT_GE(gain[c], 0.0);
                EXPECT_LE(gain[c], 1.0);
                EXPECT_GE(programma[c], -1);
                EXPECT_LE(programma[c], 127);
                const int32_t principale = stato.EcoSfasatoMain[c];
                EXPECT_EQ(principale >= 0, stato.EcoSfasatoModo[c] > 0);
                if (principale < 0) continue;
                EXPECT_NE(principale, static_cast<int32_t>(c));
                EXPECT_NE(c, 9u);
                EXPECT_EQ(stato.EcoSfasatoModo[c], modo);
                EXPECT_GT(stato.EcoSfasatoOff[c], 0);
                EXPECT_GT(stato.EcoSfasatoPPQ, 0);
                for (const TSezEco& s : stato.EcoSfasatoSez[c]) {
                    EXPECT_LT(s.Inizio, s.Fine);
                    EXPECT_GT(s.Ritardo, 0);
                }
            }
        }
    }
    std::cout << "[ info ] " << brani_.size() << " brani, rapporti di copie ritardate: " << conCopie << "\n";
}

TEST_F(AnalisiBraniReali, WrongNoteCopiesChangeOnlyKeyBytesBySemitones) {
    std::vector<std::string> log;
    ImpostaStonatureLog([&](const std::string& s) { log.push_back(s); });
    int corretti = 0;
    for (const std::string& brano : brani_) {
        SCOPED_TRACE(brano);
        std::string uscita;
        if (!CorreggiStonatureMidi(brano, -1, uscita)) {
            EXPECT_TRUE(uscita.empty());
            continue;
        }
        ++corretti;
        std::vector<uint8_t> prima, dopo;
        ASSERT_TRUE(platform::LeggiFileBinario(brano, prima));
        ASSERT_TRUE(platform::LeggiFileBinario(uscita, dopo));
        ASSERT_EQ(prima.size(), dopo.size());
        size_t cambiati = 0;
        for (size_t i = 0; i < prima.size(); ++i) {
            if (prima[i] == dopo[i]) continue;
            ++cambiati;
            EXPECT_EQ(std::abs(int{prima[i]} - int{dopo[i]}), 1) << "byte " << i;
        }
        EXPECT_GT(cambiati, 0u);
        EXPECT_EQ(cambiati % 2, 0u);  // a note-on and its note-off
        // Read as MIDI, only note numbers differ.
        uint16_t d1 = 0, d2 = 0;
        TArrayEventi a, b;
        ASSERT_TRUE(LeggiTutteTracceMidi(brano, d1, a));
        ASSERT_TRUE(LeggiTutteTracceMidi(uscita, d2, b));
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].Tick, b[i].Tick);
            EXPECT_EQ(a[i].Tipo, b[i].Tipo);
            EXPECT_EQ(a[i].Dato2, b[i].Dato2);
            if (a[i].Dato1 != b[i].Dato1) {
                EXPECT_TRUE(a[i].Tipo == 0x80 || a[i].Tipo == 0x90);
                EXPECT_NE(a[i].Canale, 9);
            }
        }
        fs::remove(uscita);
    }
    for (const std::string& riga : log) EXPECT_EQ(riga.rfind("stonature: ", 0), 0u) << riga;
    std::cout << "[ info ] brani con note spostate: " << corretti << " su " << brani_.size() << "\n";
}

TEST_F(AnalisiBraniReali, ChordsAndSectionsGiveValuesInRange) {
    std::vector<int32_t> canali;
    for (int32_t c = 0; c < 16; ++c) {
        if (c != 9) canali.push_back(c);
    }
    const std::vector<int32_t> batteria = {9};
    for (const std::string& brano : brani_) {
        SCOPED_TRACE(brano);
        TAccordiRilevatiArray accordi;
        TMappaBattute mappa;
        if (RilevaAccordiDaCanali(brano, canali, accordi, mappa)) {
            for (size_t b = 0; b < accordi.size(); ++b) {
                const TAccordoRilevato& a = accordi[b];
                if (b > 0) {
                    EXPECT_GT(a.Tick, accordi[b - 1].Tick);
                }
                EXPECT_LT(a.Fondamentale, 12);
                EXPECT_LT(a.Fondamentale2, 12);
                EXPECT_GE(a.Confidenza, 0.0);
                EXPECT_LE(a.Confidenza, 1.0);
                EXPECT_GE(a.Confidenza2, 0.0);
                EXPECT_LE(a.Confidenza2, 1.0);
                EXPECT_TRUE(a.DueAccordi || (a.Fondamentale == a.Fondamentale2 && a.Modo == a.Modo2));
            }
        }
        TMappaBattute battute;
        if (!CostruisciMappaBattute(brano, battute, 0)) continue;
        TIntensitaSezioniArray livelli;
        EXPECT_TRUE(CalcolaIntensitaSezioni(brano, batteria, battute.InizioBattuta, livelli));
        ASSERT_EQ(livelli.size(), battute.InizioBattuta.size());
        for (int32_t l : livelli) EXPECT_TRUE(l >= 0 && l <= 2);
    }
}

TEST_F(AnalisiBraniReali, BalanceFactorsOnlyCutAndStayWithinTheirLimits) {
    ImpostaBilanciaAttiva(true);
    for (const std::string& brano : brani_) {
        SCOPED_TRACE(brano);
        BilanciaPreparaBrano(brano);
        EXPECT_LE(BilanciaDrumFattore(), 1.0);
        EXPECT_GE(BilanciaDrumFattore(), std::pow(10.0, -8.0 / 40) - 1e-9);
        for (int32_t c = 0; c < 16; ++c) {
            EXPECT_LE(BilanciaTappetoFattore(c), 1.0);
            EXPECT_GE(BilanciaTappetoFattore(c), std::pow(10.0, -12.0 / 40) - 1e-9);
            for (int64_t tick = 0; tick < 200000; tick += 3840) {
                const double f = BilanciaFattore(c, tick);
                EXPECT_LE(f, 1.0);
                EXPECT_GE(f, std::pow(10.0, -18.0 / 40) - 1e-6);
            }
        }
    }
}

}  // namespace
