/*
 * Drives the channel doubling on small songs written to a temporary folder and compares the
 * resulting MIDI events as text. The program table and the choice of channels are checked first on
 * plain values, then one channel is doubled inside its own file, and last a whole song is split
 * into a main file and a file of shadows. Whether a channel may be doubled comes from a hook in
 * the global StatoRaddoppio, so a test that expects a doubling installs one before the call. The
 * calls taking a working path replace it and delete the old file on success, and leave both alone
 * on failure.
 */
#include "analysis/raddoppio.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "analysis/brani_modifiche.h"
#include "analysis/brani_prova.h"
#include "analysis/stato_raddoppio.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using Righe = std::vector<std::string>;

bool SempreConsentito(int32_t) { return true; }
bool NonIlCanale5(int32_t canale) { return canale != 5; }

// Installs a role map that allows the channels it is given, for one test.
struct TRuoli {
    // The hook is global, so the destructor has to reset it. Because that runs on scope exit, a
    // failed ASSERT, which returns early from the test, does not leak the role map into the next
    // one.
    explicit TRuoli(TConsentiRaddoppio consenti = SempreConsentito) { StatoRaddoppio.HookConsentiRaddoppio = consenti; }
    ~TRuoli() { ReimpostaStatoRaddoppio(); }
};

// A part of two notes with a volume controller, on the channel with the program.
void Parte(TArrayEventi& t, uint8_t canale, uint8_t programma, int32_t pan = -1, uint8_t volume = 127) {
    t.push_back(EventoProgramma(0, canale, programma));
    if (pan >= 0) t.push_back(EventoControllo(0, canale, 10, static_cast<uint8_t>(pan)));
    t.push_back(EventoControllo(0, canale, 7, volume));
    AggiungiNota(t, 100, 200, canale, 60, 90);
    // The pan is repeated between the two notes so that a test can see later pan events being
    // rewritten as well as the first.
    if (pan >= 0) t.push_back(EventoControllo(300, canale, 10, static_cast<uint8_t>(pan)));
    AggiungiNota(t, 400, 200, canale, 64, 90);
}

// The events of one channel in the file, in order, end of track left out.
Righe EventiCanale(const std::string& percorso, uint8_t canale) {
    Righe righe;
    // The colon ties the match to the start of the message, after the tick, and the dot after the
    // channel keeps channel 1 from matching 10 to 15. Tracks are read one after another, so the
    // order is by track first and by time only within a track. Meta events and pitch bends are
    // dropped.
    for (const Righe& traccia : canzone_prova::DescriviTracce(percorso))
        for (const std::string& r : traccia)
            if (r.find(":B0." + std::to_string(canale) + ".") != std::string::npos ||
                r.find(":90." + std::to_string(canale) + ".") != std::string::npos ||
                r.find(":80." + std::to_string(canale) + ".") != std::string::npos ||
                r.find(":C0." + std::to_string(canale) + ".") != std::string::npos)
                righe.push_back(r);
    return righe;
}

}  // namespace

TEST(Raddoppio, TabellaDeiProgrammi) {
    struct Caso {
        int32_t programma;
        bool raddoppiato;
        int32_t stonatura, livello, gruppo;
    };
    const Caso casi[] = {
        {16, true, 6, 50, 1}, {20, true, 6, 50, 1}, {21, true, 11, 56, 2}, {24, true, 3, 50, 3}, {25, true, 3, 50, 3},
        {27, true, 3, 50, 4}, {29, true, 3, 50, 4}, {40, true, 4, 40, 5}, {64, true, 5, 50, 9}, {67, true, 5, 50, 9},
        {0, false, 0, 0, 0}, {22, false, 0, 0, 0}, {26, false, 0, 0, 0}, {28, false, 0, 0, 0}, {41, false, 0, 0, 0},
        {48, false, 0, 0, 0}, {61, false, 0, 0, 0}, {88, false, 0, 0, 0}, {68, false, 0, 0, 0}, {-1, false, 0, 0, 0},
    };
    for (const Caso& c : casi) {
        // Starting at -9 shows that the three outputs are written even for a refused program,
        // which must set them to 0.
        int32_t stonatura = -9, livello = -9, gruppo = -9;
        EXPECT_EQ(RaddoppioSpec(c.programma, stonatura, livello, gruppo), c.raddoppiato) << c.programma;
        EXPECT_EQ(stonatura, c.stonatura) << c.programma;
        EXPECT_EQ(livello, c.livello) << c.programma;
        EXPECT_EQ(gruppo, c.gruppo) << c.programma;
    }
}

TEST(Raddoppio, SceltaDeiCanali) {
    std::array<int32_t, 16> programmi{};
    programmi.fill(0);
    programmi[2] = programmi[5] = 16;  // two organs: group 1 once, by channel 2
    programmi[3] = 40;
    programmi[6] = 25;
    programmi[7] = 24;                  // group 3 again
    programmi[9] = 40;                  // the drums never
    programmi[10] = 52;                 // a choir never
    programmi[11] = 64;                 // a sax, not enabled
    std::array<bool, 16> abilitati{};
    abilitati.fill(true);
    abilitati[11] = false;
    std::array<bool, 16> scelti{};
    // Starting all true makes the function clear the channels it does not choose, here and in the
    // later calls that reuse the array.
    scelti.fill(true);
    using S = std::array<bool, 16>;
    auto canali = [](const S& s) {
        std::vector<int32_t> v;
        for (int32_t c = 0; c < 16; ++c)
            if (s[c]) v.push_back(c);
        return v;
    };
    RaddoppioScegliCanali(programmi, abilitati, scelti);
    EXPECT_TRUE(canali(scelti).empty()) << "no role map, nothing is doubled";
    {
        // Channel 2 takes group 1 before 5, and channel 6 takes group 3 before 7: within a group
        // the lowest channel wins, whatever its program number.
        TRuoli ruoli;
        RaddoppioScegliCanali(programmi, abilitati, scelti);
        EXPECT_EQ(canali(scelti), (std::vector<int32_t>{2, 3, 6}));
    }
    {
        TRuoli ruoli(NonIlCanale5);
        // With program 0 on channel 2, only channel 5 could still stand for group 1, and the hook
        // refuses it, so the group stays without a shadow.
        programmi[2] = 0;
        RaddoppioScegliCanali(programmi, abilitati, scelti);
        EXPECT_EQ(canali(scelti), (std::vector<int32_t>{3, 6})) << "the role map refuses the other organ";
        std::array<bool, 4> pochi{};
        RaddoppioScegliCanali(std::span<const int32_t>(programmi).first(4), abilitati, pochi);
        EXPECT_EQ(pochi, (std::array<bool, 4>{false, false, false, true})) << "the shortest array ends the walk";
    }
}

// A violin on odd channel 3 without a pan: detune -4 cents (fine tuning 7864), main right,
// shadow left on the lowest free channel (2), volumes 127 -> 107 (main) and 51 (40 % shadow).
TEST(Raddoppio, OmbraSulCanaleLiberoEsempio) {
    TRuoli ruoli;
    CartellaTest cartella;
    const std::string brano = cartella.file("violino.mid");
    TArrayEventi t;
    Parte(t, 3, 40);
    // These two notes occupy channels 0 and 1, which makes 2 the lowest free channel.
    AggiungiNota(t, 0, 100, 0, 48, 80);
    AggiungiNota(t, 0, 100, 1, 50, 80);
    ScriviBrano(brano, {t});
    std::string lavoro = brano;
    ASSERT_TRUE(ApplicaRaddoppioCanaleSuTemp(lavoro, 3));
    EXPECT_FALSE(fs::exists(brano));
    // Controllers 65 and 64 (hex) select fine tuning, 06 and 26 carry 7864 = 61 x 128 + 56 as 3D
    // and 38, and the closing 7F pair deselects the parameter so that later data entry cannot
    // alter the tuning. The opening volume 28 is 40, or 40 % of 100; the song's own 127 follows as
    // 33, which is 51.
    EXPECT_EQ(EventiCanale(lavoro, 2),
              (Righe{"0:B0.2.65.00", "0:B0.2.64.01", "0:B0.2.06.3D", "0:B0.2.26.38", "0:B0.2.65.7F", "0:B0.2.64.7F",
                     "0:B0.2.07.28", "0:B0.2.0A.24", "0:C0.2.28.00", "0:B0.2.07.33", "100:90.2.3C.5A",
                     "300:80.2.3C.00", "400:90.2.40.5A", "600:80.2.40.00"}));
    // The main part gets no tuning, only an opening volume and pan. Its volumes are scaled by
    // 0.84: 100 gives 84 (54 hex), and 127 gives 106.68, rounded to 107 (6B).
    EXPECT_EQ(EventiCanale(lavoro, 3),
              (Righe{"0:B0.3.07.54", "0:B0.3.0A.5C", "0:C0.3.28.00", "0:B0.3.07.6B", "100:90.3.3C.5A",
                     "300:80.3.3C.00", "400:90.3.40.5A", "600:80.3.40.00"}));
    brani_modifiche::ConfrontaAtteso("raddoppio_violino", lavoro);
    fs::remove(lavoro);
}

// A centred pan is replaced wherever it occurs, and an extra one is placed at the start: 70 is 6
// from the centre, so both its events become 36 and 92. At a distance of exactly 12 the pan counts
// as off centre: the main keeps it, the shadow gets 127 - pan (76 gives 51, 52 gives 75), and no
// opening pan is added.
TEST(Raddoppio, PanCentratiESpecchiati) {
    TRuoli ruoli;
    struct Caso {
        int32_t pan;
        Righe principale, ombra;  // the pan events of each, in order
    };
    // Channel 4 (even): main left (36), shadow right (92) when centred (|pan - 64| < 12).
    const Caso casi[] = {
        {70, {"0:B0.4.0A.24", "0:B0.4.0A.24", "300:B0.4.0A.24"}, {"0:B0.0.0A.5C", "0:B0.0.0A.5C", "300:B0.0.0A.5C"}},
        {76, {"0:B0.4.0A.4C", "300:B0.4.0A.4C"}, {"0:B0.0.0A.33", "300:B0.0.0A.33"}},
        {52, {"0:B0.4.0A.34", "300:B0.4.0A.34"}, {"0:B0.0.0A.4B", "300:B0.0.0A.4B"}},
    };
    for (const Caso& c : casi) {
        CartellaTest cartella;
        const std::string brano = cartella.file("chitarra.mid");
        TArrayEventi t;
        Parte(t, 4, 25, c.pan);
        ScriviBrano(brano, {t});
        std::string nuovo;
        ASSERT_TRUE(RaddoppioCanaleMidi(brano, 4, nuovo)) << c.pan;
        auto pan = [](const Righe& righe) {
            Righe p;
            for (const std::string& r : righe)
                if (r.find(".0A.") != std::string::npos) p.push_back(r);
            return p;
        };
        EXPECT_EQ(pan(EventiCanale(nuovo, 4)), c.principale) << c.pan;
        EXPECT_EQ(pan(EventiCanale(nuovo, 0)), c.ombra) << c.pan;
        fs::remove(nuovo);
    }
}

TEST(Raddoppio, VolumiEOrganoSullOmbra) {
    TRuoli ruoli;
    CartellaTest cartella;
    const std::string brano = cartella.file("organo.mid");
    TArrayEventi t;
    // The part starts at volume 0 to show that silence stays silence on both channels, while the
    // event at tick 500 shows that later volumes are scaled too.
    Parte(t, 2, 16, -1, 0);
    t.push_back(EventoControllo(500, 2, 7, 127));
    ScriviBrano(brano, {t});
    std::string nuovo;
    ASSERT_TRUE(RaddoppioCanaleMidi(brano, 2, nuovo));
    const Righe ombra = EventiCanale(nuovo, 0), principale = EventiCanale(nuovo, 2);
    // Detune +6 cents on an even channel: 8192 + 492 = 8684 (controller 6 = 67, 38 = 108).
    EXPECT_EQ(Righe(ombra.begin(), ombra.begin() + 4), (Righe{"0:B0.0.65.00", "0:B0.0.64.01", "0:B0.0.06.43", "0:B0.0.26.6C"}));
    auto volumi = [](const Righe& righe) {
        Righe v;
        for (const std::string& r : righe)
            if (r.find(".07.") != std::string::npos) v.push_back(r);
        return v;
    };
    // The first value is the opening volume, 50 % of 100; 127 x 0.5 = 63.5 rounds up to 64.
    EXPECT_EQ(volumi(ombra), (Righe{"0:B0.0.07.32", "0:B0.0.07.00", "500:B0.0.07.40"})) << "0 stays 0, 127 -> 64";
    EXPECT_EQ(volumi(principale), (Righe{"0:B0.2.07.54", "0:B0.2.07.00", "500:B0.2.07.6B"})) << "127 -> 107";
    fs::remove(nuovo);
}

TEST(Raddoppio, CanaliRifiutati) {
    TRuoli ruoli(NonIlCanale5);
    CartellaTest cartella;
    const std::string brano = cartella.file("rifiuti.mid");
    TArrayEventi t;
    Parte(t, 1, 16);
    Parte(t, 5, 16);
    Parte(t, 6, 48);
    t.push_back(EventoProgramma(0, 7, 40));  // a violin without notes
    AggiungiNota(t, 0, 100, 9, 36, 90);
    ScriviBrano(brano, {t});
    // In turn: two numbers outside 0-15, the drums, a channel the role map refuses, a program not
    // in the table, a doubled program without notes, and a channel with no events. The output path
    // starts as "x" because a refusal must also empty it.
    for (int32_t canale : {-1, 16, 9, 5, 6, 7, 0}) {
        std::string nuovo = "x";
        EXPECT_FALSE(RaddoppioCanaleMidi(brano, canale, nuovo)) << canale;
        EXPECT_TRUE(nuovo.empty()) << canale;
    }
    std::string nuovo;
    // Channel 1 holds a permitted organ with notes in the song above, so here it is the absent
    // file that causes the refusal.
    EXPECT_FALSE(RaddoppioCanaleMidi(cartella.file("manca.mid"), 1, nuovo));
    std::string lavoro = cartella.file("manca.mid");
    EXPECT_FALSE(ApplicaRaddoppioCanaleSuTemp(lavoro, 1));
    EXPECT_EQ(lavoro, cartella.file("manca.mid"));
}

// Every channel but the drums already in use: nowhere to put the shadow, the file stays.
TEST(Raddoppio, NessunCanaleLibero) {
    TRuoli ruoli;
    CartellaTest cartella;
    const std::string brano = cartella.file("pieno.mid");
    TArrayEventi t;
    Parte(t, 3, 40);
    // A single volume controller is enough to mark a channel as used, even without notes. Channel
    // 9 is left empty, yet it must not be taken for the shadow.
    for (uint8_t c = 0; c < 16; ++c)
        if (c != 3 && c != 9) t.push_back(EventoControllo(0, c, 7, 100));
    ScriviBrano(brano, {t});
    std::string lavoro = brano;
    EXPECT_FALSE(ApplicaRaddoppioCanaleSuTemp(lavoro, 3));
    EXPECT_EQ(lavoro, brano);
    EXPECT_TRUE(fs::exists(brano));
}

// The whole song: the chosen parts turned down in the main file, their shadows with the
// song's tempo in the other, nothing of the channels that are not doubled.
TEST(Raddoppio, BranoInteroPrincipaleEOmbre) {
    TRuoli ruoli;
    CartellaTest cartella;
    const std::string brano = cartella.file("intero.mid");
    TArrayEventi tempo = {Meta(0, 0x51, {7, 0xA1, 0x20}), Meta(0, 0x03, {'x'})};
    TArrayEventi a, b;
    Parte(a, 2, 16);
    Parte(a, 5, 17);
    Parte(b, 3, 40);
    Parte(b, 6, 52);
    AggiungiNota(b, 0, 100, 9, 36, 90);
    ScriviBrano(brano, {tempo, a, b});
    // Read before the call, which deletes the song on success.
    const Righe organoNonScelto = EventiCanale(brano, 5);
    std::string lavoro = brano, ombre;
    ASSERT_TRUE(ApplicaRaddoppioMidiIntero(lavoro, ombre));
    EXPECT_FALSE(fs::exists(brano));
    EXPECT_EQ(EventiCanale(lavoro, 5), organoNonScelto) << "group 1 is taken by channel 2";
    EXPECT_TRUE(EventiCanale(ombre, 5).empty());
    EXPECT_TRUE(EventiCanale(ombre, 6).empty());
    EXPECT_TRUE(EventiCanale(ombre, 9).empty());
    EXPECT_EQ(EventiCanale(lavoro, 2).front(), "0:B0.2.07.54");
    const auto tracceOmbre = canzone_prova::DescriviTracce(ombre);
    // The shadow file keeps one track for each of the song's three, the first with its tempo and
    // name intact.
    ASSERT_EQ(tracceOmbre.size(), 3u);
    EXPECT_EQ(tracceOmbre[0], (Righe{"0:FF/51[07A120]", "0:FF/03[78]"}));
    // In a file of their own the shadows cannot collide with the main parts, so no free channel
    // has to be found.
    EXPECT_EQ(EventiCanale(ombre, 3).front(), "0:B0.3.65.00") << "the shadow keeps its channel";
    brani_modifiche::ConfrontaAtteso("raddoppio_intero_principale", lavoro);
    brani_modifiche::ConfrontaAtteso("raddoppio_intero_ombre", ombre);
    fs::remove(lavoro);
    fs::remove(ombre);

    // With nothing to double no file is written and the working file stays.
    ScriviBrano(brano, {tempo, b});
    // Track b still holds the violin on channel 3, so it is the removed hook that leaves nothing
    // to double. ombre still carries the path from the first call and must come back empty.
    StatoRaddoppio.HookConsentiRaddoppio = nullptr;
    lavoro = brano;
    EXPECT_FALSE(ApplicaRaddoppioMidiIntero(lavoro, ombre));
    EXPECT_EQ(lavoro, brano);
    EXPECT_TRUE(ombre.empty());
}
