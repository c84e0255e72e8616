#include "midi/groove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "midi/stato_midi.h"
#include "platform/arrotonda.h"
#include "platform/cartella_temp.h"
#include "platform/casuale.h"
#include "platform/file_binario.h"
#include "platform/formato_numeri.h"
#include "support/canzone_densa.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;

// One note of a fixture and what the pass should make of it. Base is round(velocity x
// factor) before the random change; Ritardo the fixed part of the time shift in ms.
struct TColpo {
    int64_t Tick;
    uint8_t Canale;
    uint8_t Nota;
    uint8_t Velocita;
    int64_t Durata;
    bool Meccanico = false;
    int Base = 0;
    int Ritardo = 0;
    int SpostamentoCasuale = 7;  // R(n) of the random shift
    int VariazioneCasuale = 9;   // R(n) of the random velocity change
};

struct TAtteso {
    std::vector<std::string> Eventi;  // sorted
    int Rielaborate = 0, Cambiate = 0, Spostate = 0;
    int64_t ScartoVelocita = 0;
    double ScartoMs = 0.0;
};

// What the pass must produce when the generator is seeded with seme: the notes are visited in
// tick order and every mechanical one draws its shift, then its velocity change.
TAtteso Atteso(std::vector<TColpo> colpi, uint32_t seme, double tickPerMs) {
    std::stable_sort(colpi.begin(), colpi.end(), [](const TColpo& a, const TColpo& b) { return a.Tick < b.Tick; });
    platform::ImpostaSeme(seme);
    TAtteso a;
    for (const TColpo& c : colpi) {
        int64_t tick = c.Tick;
        uint8_t velocita = c.Velocita;
        if (c.Meccanico) {
            const int d = c.Ritardo + platform::Casuale(c.SpostamentoCasuale) - c.SpostamentoCasuale / 2;
            const int r = platform::Casuale(c.VariazioneCasuale) - c.VariazioneCasuale / 2;
            velocita = static_cast<uint8_t>(std::clamp(c.Base + r, 1, 127));
            int64_t m = platform::Arrotonda(d * tickPerMs);
            m = std::max(m, -tick);
            ++a.Rielaborate;
            if (velocita != c.Velocita) ++a.Cambiate, a.ScartoVelocita += std::abs(velocita - c.Velocita);
            if (m != 0) ++a.Spostate, a.ScartoMs += static_cast<double>(std::abs(m)) / tickPerMs;
            tick += m;
        }
        a.Eventi.push_back(Descrivi(Nota(tick, c.Canale, c.Nota, velocita)));
        a.Eventi.push_back(Descrivi(Spenta(tick + c.Durata, c.Canale, c.Nota)));
    }
    std::sort(a.Eventi.begin(), a.Eventi.end());
    return a;
}

std::string RigaRapporto(int canale, const TAtteso& a) {
    return "\n  groove ch" + std::to_string(canale) + ": " + std::to_string(a.Rielaborate) +
           " note rielaborate, velocity cambiata su " + std::to_string(a.Cambiate) + " (scarto medio " +
           std::to_string(a.ScartoVelocita / std::max(a.Cambiate, 1)) + "), spostate nel tempo " +
           std::to_string(a.Spostate) + " (scarto medio " +
           platform::FormatFloat("0.0", a.ScartoMs / std::max(a.Spostate, 1)) + " ms)";
}

TArrayEventi Traccia(const std::vector<TColpo>& colpi) {
    TArrayEventi t;
    for (const TColpo& c : colpi) AggiungiNota(t, c.Tick, c.Durata, c.Canale, c.Nota, c.Velocita);
    return t;
}

std::vector<std::string> Ordinate(std::vector<std::string> righe) {
    std::sort(righe.begin(), righe.end());
    return righe;
}

class Groove : public ::testing::Test {
protected:
    CartellaTest cartella;
    std::string ingresso = cartella.file("brano.mid");

    void SetUp() override { ReimpostaStatoMidiCorrector(); }

    // Runs the pass seeded with seme and returns the output's tracks.
    std::vector<std::vector<std::string>> Esegui(uint32_t seme) {
        platform::ImpostaSeme(seme);
        std::string uscita;
        EXPECT_TRUE(ApplicaGroove(ingresso, uscita));
        auto righe = DescriviTracce(uscita);
        fs::remove(uscita);
        return righe;
    }
};

TEST_F(Groove, MechanicalChannelGetsBarAccentsSwellAndSmallShifts) {
    // 4/4 at 120 bpm (no metas at tick 0; the later tempo change is ignored): 0.96 ticks/ms.
    // Base velocities from 100: downbeat 1.06, beats 1.0, eighths 0.88, sixteenths 0.78, times
    // the swell 1, 1.05, 1, 0.95 of bars 0-3. Tick 1880 counts as bar 1's downbeat.
    const int basi[] = {106, 78, 78, 100, 88, 78, 78, 92, 105, 82, 82, 105, 92, 78, 78, 88, 100, 78, 78, 101};
    std::vector<TColpo> colpi;
    for (int k = 0; k < 20; ++k) colpi.push_back({300 * k, 0, static_cast<uint8_t>(40 + k), 100, 100, true, basi[k]});
    colpi.push_back({1880, 0, 70, 100, 50, true, 111});
    colpi.push_back({1000, 0, 71, 5, 50});  // too soft to touch; still counts as a note
    TArrayEventi traccia = Traccia(colpi);
    traccia.push_back(Tempo(960, 300000));
    ScriviCanzone(ingresso, {traccia});

    const TAtteso atteso = Atteso(colpi, 1234, 0.96);
    auto righe = Esegui(1234);
    ASSERT_EQ(righe.size(), 1u);
    std::erase(righe[0], Descrivi(Tempo(960, 300000)));
    EXPECT_EQ(Ordinate(righe[0]), atteso.Eventi);
    EXPECT_EQ(StatoMidiCorrector.ChiusureFiatiRapporto.Prendi(), RigaRapporto(1, atteso));
}

TEST_F(Groove, BassKeepsItsWeightOffTheBeatAndSoftensOctaveLeaps) {
    // Off-beat sixteenths of a bass: factor at least 1.0 (1.05 in bar 1); a leap up of an
    // octave or more from the channel's previous note takes 0.85.
    std::vector<TColpo> colpi;
    for (int j = 0; j < 8; ++j) {
        const bool barra1 = j >= 4;
        colpi.push_back({480 * j + 120, 1, 40, 100, 50, true, barra1 ? 105 : 100});
        colpi.push_back({480 * j + 300, 1, 52, 100, 50, true, barra1 ? 89 : 85});
    }
    TArrayEventi traccia = Traccia(colpi);
    traccia.insert(traccia.begin(), Programma(0, 1, 33));
    ScriviCanzone(ingresso, {traccia});

    const TAtteso atteso = Atteso(colpi, 99, 0.96);
    auto righe = Esegui(99);
    std::erase(righe.at(0), Descrivi(Programma(0, 1, 33)));
    EXPECT_EQ(Ordinate(righe[0]), atteso.Eventi);
}

TEST_F(Groove, DrumFillsIsolatedHitsAndHatsMechanicalByTiming) {
    // 3/4 at 240 bpm: 1.92 ticks/ms. Drums in the second track.
    std::vector<TColpo> colpi;
    auto tom = [&](int64_t tick, uint8_t nota, int base) {
        TColpo c{tick, 9, nota, 100, 20, true, base};
        c.SpostamentoCasuale = 9;
        c.VariazioneCasuale = 15;
        colpi.push_back(c);
    };
    // Four tom hits within half a beat form a fill: 0.95 rising through the bar by
    // (beat x 4 + sixteenth) / 12 x 0.25, no swell.
    for (int g = 1; g <= 4; ++g) {
        const bool terzoBattito = g % 2 == 0;
        const int64_t inizio = terzoBattito ? 1440 * g + 900 : 1440 * g - 60;
        const int basi[2][4] = {{95, 95, 97, 97}, {112, 112, 114, 114}};
        for (int h = 0; h < 4; ++h) tom(inizio + 60 * h, 45, basi[terzoBattito][h]);
    }
    // Lone toms get 1.15; the first two have a kick close by, so they follow bar position
    // and swell (bar 5: 1.06 x 1.05 on the downbeat, 1.0 x 1.05 on beat 2).
    for (int k = 0; k < 16; ++k) tom(7200 + 480 * k, 47, k == 0 ? 111 : k == 1 ? 105 : 115);
    colpi.push_back({7300, 9, 36, 90, 20});
    colpi.push_back({7780, 9, 36, 90, 20});
    colpi.push_back({25000, 9, 45, 8, 20});  // too soft to touch
    // Closed hats of varying velocity, all 7 ticks into the thirty-second cell: mechanical by
    // timing only, factor 1.0 (0.7 under a ride within 30 ticks) and a change of -3..3.
    for (int k = 0; k < 16; ++k) {
        const auto velocita = static_cast<uint8_t>(60 + k);
        TColpo c{16320 + 240 * k + 7, 9, 42, velocita, 20, true, velocita, k % 2 == 1 ? 4 : 0, 9, 7};
        if (k == 3 || k == 8) c.Base = static_cast<int>(platform::Arrotonda(velocita * 0.7));
        colpi.push_back(c);
    }
    colpi.push_back({16320 + 240 * 3 + 7 + 20, 9, 51, 80, 10});
    colpi.push_back({16320 + 240 * 8 + 7 - 20, 9, 51, 80, 10});
    colpi.push_back({16320 + 240 * 5 + 7 + 31, 9, 51, 80, 10});  // just too far
    // Pedal hats of one velocity on bar downbeats: 1.06 times the swell, times 0.7 under a ride.
    for (int n = 15; n <= 30; ++n) {
        const int basi[2][4] = {{106, 111, 106, 101}, {74, 78, 74, 70}};
        colpi.push_back({1440 * n - 60, 9, 44, 100, 20, true, basi[n == 17][n % 4], 0, 9, 15});
    }
    colpi.push_back({1440 * 17 - 50, 9, 51, 80, 10});
    ScriviCanzone(ingresso, {{Meta(0, 0x58, {3, 2, 24, 8}), Tempo(0, 250000)}, Traccia(colpi)});

    const TAtteso atteso = Atteso(colpi, 4321, 1.92);
    const auto righe = Esegui(4321);
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(Ordinate(righe[1]), atteso.Eventi);
    EXPECT_EQ(StatoMidiCorrector.ChiusureFiatiRapporto.Prendi(), RigaRapporto(10, atteso));
}

TEST_F(Groove, EachDrumSoundHasItsWeightAndDelay) {
    // Even bars only, where the swell is 1. Kicks and snares off the beat keep 0.94 and 0.9;
    // snares come 7 ms late; open hats on the eighth take 1.0 and come 3 ms late; crashes
    // are weighted 1.3.
    struct TSuono {
        uint8_t Nota;
        int64_t Scarto;  // from the beat
        uint8_t Velocita;
        int Base, Ritardo, Spostamento, Variazione;
    };
    const TSuono suoni[] = {{36, 60, 100, 94, 0, 5, 9}, {38, 60, 100, 90, 7, 7, 15}, {36, 300, 100, 94, 0, 5, 9},
                            {38, 300, 100, 90, 7, 7, 15}, {46, 180, 100, 100, 3, 9, 15}, {49, -60, 80, 104, 0, 9, 15}};
    std::vector<TColpo> colpi;
    for (int n = 2; n <= 8; n += 2) {
        for (int j = 0; j < 4; ++j) {
            for (const TSuono& s : suoni) {
                colpi.push_back({1920 * n + 480 * j + s.Scarto, 9, s.Nota, s.Velocita, 20, true, s.Base, s.Ritardo,
                                 s.Spostamento, s.Variazione});
            }
        }
    }
    std::erase_if(colpi, [](const TColpo& c) { return (c.Nota == 36 || c.Nota == 38) && c.Tick >= 1920 * 6; });
    ScriviCanzone(ingresso, {Traccia(colpi)});

    const TAtteso atteso = Atteso(colpi, 77, 0.96);
    EXPECT_EQ(Ordinate(Esegui(77).at(0)), atteso.Eventi);
}

TEST_F(Groove, ShiftsThatWouldCrowdTheSamePitchAreDropped) {
    // Sixteen legato notes of one pitch, 5 ticks (about 5 ms) apart: no note may move
    // earlier (it would start within 10 ms of the previous end) or later (its end would come
    // within 10 ms of the next start), except the first moving earlier, cut at tick 0, and
    // the last moving later. Find a seed that tries both.
    uint32_t seme = 0;
    for (uint32_t s = 1;; ++s) {
        platform::ImpostaSeme(s);
        std::vector<int> d;
        for (int i = 0; i < 32; ++i) d.push_back(platform::Casuale(i % 2 == 0 ? 7 : 9));
        if (d[0] - 3 <= -2 && d[30] - 3 >= 1) {
            seme = s;
            break;
        }
    }
    std::vector<TColpo> colpi;
    for (int k = 0; k < 16; ++k) colpi.push_back({1 + 100 * k, 2, 60, 90, 95, true});
    ScriviCanzone(ingresso, {Traccia(colpi)});

    platform::ImpostaSeme(seme);
    const int primo = platform::Casuale(7) - 3;
    for (int i = 1; i < 30; ++i) platform::Casuale(i % 2 == 0 ? 7 : 9);
    const int ultimo = platform::Casuale(7) - 3;
    std::vector<int64_t> attesi;
    for (int k = 0; k < 16; ++k) attesi.push_back(1 + 100 * k);
    attesi.front() = 0;  // -2 or -3 ms, cut to tick 0
    attesi.back() += platform::Arrotonda(ultimo * 0.96);
    ASSERT_LE(primo, -2);

    std::vector<int64_t> ottenuti;
    const auto righe = Esegui(seme);
    for (const std::string& r : righe.at(0)) {
        if (r.find(":90.") != std::string::npos) ottenuti.push_back(std::stoll(r));
    }
    EXPECT_EQ(ottenuti, attesi);
}

TEST_F(Groove, PlayedPartsPassThroughUnchanged) {
    // Varied velocities, a channel of only 15 identical notes and a drum sound with 15 hits:
    // nothing is mechanical. The output is written all the same.
    TArrayEventi traccia;
    for (int k = 0; k < 40; ++k) AggiungiNota(traccia, 240 * k, 100, 0, 60, static_cast<uint8_t>(40 + (k * 37) % 80));
    for (int k = 0; k < 15; ++k) AggiungiNota(traccia, 240 * k, 100, 1, 60, 100);
    for (int k = 0; k < 15; ++k) AggiungiNota(traccia, 240 * k, 20, 9, 38, 100);
    ScriviCanzone(ingresso, {traccia});
    const auto righe = Esegui(5);
    EXPECT_EQ(righe, DescriviTracce(ingresso));
    EXPECT_EQ(StatoMidiCorrector.ChiusureFiatiRapporto.Prendi(), "");
}

TEST_F(Groove, SameSeedSameFileGivesTheSameBytes) {
    ScriviFile(ingresso, canzone_densa::CanzoneDensaBytes());
    auto esegui = [&](uint32_t seme) {
        platform::ImpostaSeme(seme);
        std::string uscita;
        EXPECT_TRUE(ApplicaGroove(ingresso, uscita));
        EXPECT_EQ(uscita.rfind(platform::CartellaTemporanea() + "groove_", 0), 0u);
        std::vector<uint8_t> byte;
        EXPECT_TRUE(platform::LeggiFileBinario(uscita, byte));
        fs::remove(uscita);
        return byte;
    };
    const std::vector<uint8_t> primo = esegui(17);
    EXPECT_EQ(esegui(17), primo);
    EXPECT_NE(esegui(18), primo);
    const std::string rapporto = StatoMidiCorrector.ChiusureFiatiRapporto.Prendi();
    EXPECT_NE(rapporto.find("  groove ch10: "), std::string::npos);

    TFileMidiTracce uscita;
    ScriviFile(cartella.file("uscita.mid"), primo);
    ASSERT_TRUE(LeggiFileMidiTracce(cartella.file("uscita.mid"), uscita));
    EXPECT_EQ(canzone_densa::ContaEventi(uscita), canzone_densa::ContaEventi(canzone_densa::CanzoneDensa()));
}

TEST_F(Groove, UnreadableInputGivesFalseAndNoFile) {
    const size_t prima = FileTempCon(platform::CartellaTemporanea(), "groove_");
    std::string uscita = "invariato";
    EXPECT_FALSE(ApplicaGroove(cartella.file("manca.mid"), uscita));
    ScriviFile(ingresso, FileMidi(1, 2, 480, {ChunkTraccia({0x00, 0xFF, 0x2F, 0x00})}));
    EXPECT_FALSE(ApplicaGroove(ingresso, uscita));
    ScriviFile(ingresso, {'M', 'T', 'h', 'd', 0, 0});
    EXPECT_FALSE(ApplicaGroove(ingresso, uscita));
    EXPECT_EQ(uscita, "invariato");
    EXPECT_EQ(FileTempCon(platform::CartellaTemporanea(), "groove_"), prima);
}

}  // namespace
