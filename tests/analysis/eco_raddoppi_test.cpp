// Echo and doubling detection on songs written to files: groups, positions, gains,
// replacement programs and the shared delayed-echo state.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "analysis/eco_raddoppi.h"
#include "analysis/interruttori_eco.h"
#include "analysis/rilevamento_eco.h"
#include "analysis/stato_eco.h"
#include "analysis/brani_prova.h"
#include "support/file_temp.h"

namespace {

// One part becomes one track of the written song. Channels count from 0, while the report text
// counts them from 1.
struct TParte {
    uint8_t Canale = 0;
    int32_t Programma = -1;  // -1: no program change
    std::vector<TNotaEco> Note;
};

// n quarter notes from `inizio` on a pattern that repeats a pitch only every twelve notes.
std::vector<TNotaEco> Linea(int n, int64_t inizio, int64_t passo = 480, uint8_t velocita = 100, int base = 60) {
    std::vector<TNotaEco> note;
    for (int i = 0; i < n; ++i) {
        // 7 and 12 share no factor, so the steps visit all twelve pitches before returning: 60,
        // 67, 62, 69, 64, 71, 66, 61, 68, 63, 70, 65. With the default step a pitch comes back
        // only after 5760 ticks, which keeps a short delay from matching the wrong note.
        note.push_back({inizio + i * passo, static_cast<uint8_t>(base + (i * 7) % 12), velocita});
    }
    return note;
}

// The notes are taken by value, so the caller's line stays as it was and can serve as the main
// part beside its copy.
std::vector<TNotaEco> Spostata(std::vector<TNotaEco> note, int64_t ritardo, int semitoni = 0) {
    for (TNotaEco& n : note) {
        n.Inizio += ritardo;
        n.Altezza = static_cast<uint8_t>(n.Altezza + semitoni);
    }
    return note;
}

void ScriviParti(const std::string& percorso, const std::vector<TParte>& parti, uint16_t divisione = 480) {
    std::vector<TArrayEventi> tracce;
    for (const TParte& p : parti) {
        TArrayEventi t;
        // The program change goes in at tick 0 ahead of the notes, so it is in force for a first
        // note that also starts at 0.
        if (p.Programma >= 0) t.push_back(EventoProgramma(0, p.Canale, static_cast<uint8_t>(p.Programma)));
        for (const TNotaEco& n : p.Note) AggiungiNota(t, n.Inizio, 200, p.Canale, n.Altezza, n.Velocita);
        tracce.push_back(t);
    }
    ScriviBrano(percorso, tracce, divisione);
}

// All that one detection leaves behind: its result, the three arrays per channel, the shared
// delayed-echo state and the report.
struct TEsito {
    bool Fatto = false;
    std::array<int32_t, 16> Pan{};
    std::array<double, 16> Gain{};
    std::array<int32_t, 16> Programma{};
    TStatoEcoSfasato Stato;
    std::string Rapporto;
};

// The switches, the delayed-echo state and the report outlive a single call, so the fixture resets
// them around each test. Within one test a switch keeps its value from run to run until it is set
// again.
class EcoRaddoppi : public ::testing::Test {
protected:
    void SetUp() override { InterruttoriEco() = TInterruttoriEco(); }
    void TearDown() override {
        InterruttoriEco() = TInterruttoriEco();
        // The reset leaves the report in place, so the report has to be taken separately or the
        // next test would find it.
        AzzeraEcoSfasato();
        PrendiUltimoEcoSfasato();
    }

    TEsito Rileva(const std::vector<TParte>& parti, uint16_t divisione = 480) {
        // The counter gives each run of a test its own file in the test folder.
        const std::string percorso = cartella_.file("brano" + std::to_string(n_++) + ".mid");
        ScriviParti(percorso, parti, divisione);
        return RilevaFile(percorso);
    }

    static TEsito RilevaFile(const std::string& percorso) {
        TCanaliInfoArray info;
        AnalizzaMidiCanali(percorso, info);
        TEsito e;
        e.Fatto = RilevaEcoStrumentiRaddoppiati(percorso, info, e.Pan, e.Gain, e.Programma, 480);
        // The state is copied before the report is taken, because taking it empties the shared
        // one.
        e.Stato = StatoEcoSfasato();
        e.Rapporto = PrendiUltimoEcoSfasato();
        return e;
    }

    CartellaTest cartella_;
    int n_ = 0;
};

// A guitar line on channel 0 (program 25) and its copy on channel 1 (program 27), copied so
// that a given test of the pair finds it.
enum class TTrovata { tSequenza, tIntero, tSezioni };

std::vector<TParte> ChitarraCopiata(TTrovata come) {
    // The delay is a whole step and no note is added or missing, so note i of the copy matches
    // note i of the main line, with the same distance throughout.
    if (come == TTrovata::tSequenza) return {{0, 25, Linea(30, 0)}, {1, 27, Spostata(Linea(30, 0), 480)}};
    if (come == TTrovata::tIntero) {
        // Three notes of its own in the middle break the index-by-index comparison.
        std::vector<TNotaEco> copia = Spostata(Linea(30, 0), 240);
        // Note 14 of the copy starts at 6960 and note 15 at 7440, so the three extra notes at
        // 7300, 7350 and 7400 keep the list in time order. From there on, each copied note sits
        // three places further along than its original. Their pitches, 40 to 42, do not occur in
        // the line.
        copia.insert(copia.begin() + 15, {{15 * 480 + 100, 40, 90}, {15 * 480 + 150, 41, 90}, {15 * 480 + 200, 42, 90}});
        return {{0, 25, Linea(30, 0)}, {1, 27, copia}};
    }
    // 48 bars; the copy follows 120 ticks late only in bars 9-16 and 33-40.
    std::vector<TNotaEco> copia;
    for (const TNotaEco& n : Spostata(Linea(192, 0), 120)) {
        // A bar is four beats of 480 ticks, counted from 1. The first note of bar 9 is copied to
        // 15360 + 120 = 15480, and 15480 / 1920 + 1 is still 9, so the delay moves no note into
        // another bar.
        const int64_t battuta = n.Inizio / 1920 + 1;
        // 16 bars of four notes pass, 64 of the 192, so over the whole song two thirds of the main
        // notes have no partner.
        if ((battuta >= 9 && battuta <= 16) || (battuta >= 33 && battuta <= 40)) copia.push_back(n);
    }
    return {{0, 25, Linea(192, 0)}, {1, 27, copia}};
}

TEST_F(EcoRaddoppi, GuitarCopyByHowItWasFoundAndTheDelayedCopyMode) {
    // In the outputs -999 for pan, 1.0 for gain and -1 for program mean that the channel was left
    // alone; a main of -1 in the state means no delayed copy.
    struct Caso {
        const char* nome;
        TTrovata come;
        int32_t modo;  // ModoEcoSfasato
        int32_t pan0, pan1;
        double gain1;
        int32_t programma1;
        int32_t statoMain1;
        int64_t statoOff1;
        int32_t statoModo1;
        size_t sezioni1;
        bool rapporto;
    };
    // The mode makes no difference to a copy found by sequence. One found over the whole song is
    // only reported in mode 0, lowered to 0.35 in mode 1 and entered in the state at full gain in
    // mode 2. One found by sections never touches pan, gain or program. The offsets are the
    // detector's own figures, not the delays written: 240 ticks give 225 and 120 give 105.
    const Caso casi[] = {
        {"sequenza, modo 0", TTrovata::tSequenza, 0, 75, -75, 1.0, 24, -1, 0, 0, 0, false},
        {"sequenza, modo 2", TTrovata::tSequenza, 2, 75, -75, 1.0, 24, -1, 0, 0, 0, false},
        {"intero, modo 0", TTrovata::tIntero, 0, -999, -999, 1.0, -1, -1, 0, 0, 0, true},
        {"intero, modo 1", TTrovata::tIntero, 1, 0, 0, 0.35, 24, -1, 0, 0, 0, true},
        {"intero, modo 2", TTrovata::tIntero, 2, 0, 0, 1.0, 24, 0, 225, 2, 0, true},
        {"sezioni, modo 0", TTrovata::tSezioni, 0, -999, -999, 1.0, -1, -1, 0, 0, 0, true},
        {"sezioni, modo 1", TTrovata::tSezioni, 1, -999, -999, 1.0, -1, 0, 105, 1, 2, true},
        {"sezioni, modo 2", TTrovata::tSezioni, 2, -999, -999, 1.0, -1, 0, 105, 2, 2, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        InterruttoriEco().ModoEcoSfasato = c.modo;
        const TEsito e = Rileva(ChitarraCopiata(c.come));
        ASSERT_TRUE(e.Fatto);
        EXPECT_EQ(e.Pan[0], c.pan0);
        EXPECT_EQ(e.Pan[1], c.pan1);
        EXPECT_EQ(e.Gain[0], 1.0);
        EXPECT_DOUBLE_EQ(e.Gain[1], c.gain1);
        EXPECT_EQ(e.Programma[0], -1);
        EXPECT_EQ(e.Programma[1], c.programma1);
        EXPECT_EQ(e.Stato.EcoSfasatoMain[0], -1);
        EXPECT_EQ(e.Stato.EcoSfasatoMain[1], c.statoMain1);
        EXPECT_EQ(e.Stato.EcoSfasatoOff[1], c.statoOff1);
        EXPECT_EQ(e.Stato.EcoSfasatoModo[1], c.statoModo1);
        EXPECT_EQ(e.Stato.EcoSfasatoSez[1].size(), c.sezioni1);
        // The division is filled in only together with a recorded copy; otherwise it stays 0.
        EXPECT_EQ(e.Stato.EcoSfasatoPPQ, c.statoMain1 >= 0 ? 480 : 0);
        EXPECT_EQ(!e.Rapporto.empty(), c.rapporto);
        // The channels outside the pair must keep their neutral values in every case.
        for (size_t k = 2; k < 16; ++k) {
            EXPECT_EQ(e.Pan[k], -999);
            EXPECT_EQ(e.Gain[k], 1.0);
            EXPECT_EQ(e.Programma[k], -1);
        }
    }
}

TEST_F(EcoRaddoppi, SectionStateCarriesTheSectionsAndTheReport) {
    InterruttoriEco().ModoEcoSfasato = 1;
    const TEsito e = Rileva(ChitarraCopiata(TTrovata::tSezioni));
    ASSERT_EQ(e.Stato.EcoSfasatoSez[1].size(), 2u);
    // Sections run from the start of their first bar to the start of the bar after their last:
    // bars 9-16 are ticks 15360 to 30720.
    EXPECT_EQ(e.Stato.EcoSfasatoSez[1][0].Inizio, 8 * 1920);
    EXPECT_EQ(e.Stato.EcoSfasatoSez[1][0].Fine, 16 * 1920);
    EXPECT_EQ(e.Stato.EcoSfasatoSez[1][1].Inizio, 32 * 1920);
    EXPECT_EQ(e.Stato.EcoSfasatoSez[1][1].Fine, 40 * 1920);
    EXPECT_EQ(e.Stato.EcoSfasatoSez[1][1].Ritardo, 105);
    EXPECT_EQ(e.Rapporto,
              "  eco sfasato per sezioni: ch2 e' la copia di ch1 solo in alcune parti del brano (2): battute 9-16 "
              "(ritardo 105 tick); battute 33-40 (ritardo 105 tick).\n");
    EXPECT_EQ(PrendiUltimoEcoSfasato(), "");  // taken once
}

TEST_F(EcoRaddoppi, ThreeMemberGroupSpreadsFromLeftToRight) {
    // With both switches off, the simultaneous doubling and piano level rules cannot change the
    // gains, so the values below come from the group alone.
    InterruttoriEco().UsaRaddoppiSimultanei = false;
    InterruttoriEco().UsaLivelloPianoforti = false;
    // Channels 2 and 5 start together, channel 7 one beat later; 7 is a sequence echo of both.
    const TEsito e = Rileva({{2, 0, Linea(30, 0)}, {5, 0, Linea(30, 0)}, {7, 0, Linea(30, 480)}});
    // The pan follows the order of the starts, and the member between the two sides stays in the
    // middle.
    EXPECT_EQ(e.Pan[2], -85);
    EXPECT_EQ(e.Pan[5], 0);
    EXPECT_EQ(e.Pan[7], 85);
    EXPECT_EQ(e.Gain[2], 1.0);
    EXPECT_EQ(e.Gain[5], 0.45);  // starts less than 60 ticks after the member before it
    EXPECT_EQ(e.Gain[7], 1.0);
    EXPECT_EQ(e.Programma[5], -1);
    EXPECT_EQ(e.Programma[7], -1);
}

TEST_F(EcoRaddoppi, WindCopiesByWindEchoMode) {
    struct Caso {
        int32_t modo;  // ModoEcoFiati
        int32_t panGuida;
        double gainCopie;
    };
    // The leader is placed a little left only while its copies are kept; with the copies
    // attenuated or silenced it stays in the middle.
    const Caso casi[] = {{0, -20, 1.0}, {1, 0, 0.35}, {2, 0, 0.0}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.modo);
        InterruttoriEco().ModoEcoFiati = c.modo;
        // The leader is the part that starts first; its copies follow half a beat and a whole beat
        // later.
        const TEsito e = Rileva({{0, 56, Linea(30, 0)}, {1, 56, Linea(30, 240)}, {2, 56, Linea(30, 480)}});
        EXPECT_EQ(e.Pan[0], c.panGuida);
        // The copies go to the two sides in every mode, even when their gain is 0.
        EXPECT_EQ(e.Pan[1], 85);
        EXPECT_EQ(e.Pan[2], -85);
        EXPECT_EQ(e.Gain[0], 1.0);
        EXPECT_EQ(e.Gain[1], c.gainCopie);
        EXPECT_EQ(e.Gain[2], c.gainCopie);
    }
}

TEST_F(EcoRaddoppi, PianoDoubledInOctaves) {
    struct Caso {
        const char* nome;
        int inOttava;  // of the 180 notes of channel 1, how many double channel 0
        double gain1;
    };
    // The limit itself counts as doubled: 144 of 180 is exactly 80 per cent and lowers the gain,
    // 143 of 180 is 79.4 and does not.
    const Caso casi[] = {{"tutte in ottava", 180, 0.45}, {"80 per cento", 144, 0.45}, {"meno di 80", 143, 1.0}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::vector<TNotaEco> principale = Linea(200, 0);
        std::vector<TNotaEco> seconda = Spostata(std::vector<TNotaEco>(principale.begin(), principale.begin() + 180), 0, 12);
        // The notes beyond the wanted count move by half a step. They keep their pitch an octave
        // above but no longer start with a note of the main piano.
        for (size_t i = static_cast<size_t>(c.inOttava); i < seconda.size(); ++i) seconda[i].Inizio += 240;
        const TEsito e = Rileva({{0, 0, principale}, {1, 1, seconda}});
        EXPECT_EQ(e.Gain[0], 1.0);  // channel 1 has fewer notes: it never dominates
        EXPECT_EQ(e.Gain[1], c.gain1);
        EXPECT_EQ(e.Pan[0], -999);
        EXPECT_EQ(e.Pan[1], -999);
    }
    // Switched off, nothing is lowered.
    InterruttoriEco().UsaRaddoppiSimultanei = false;
    // Here every note is doubled at the octave, so only the switch can keep the gain at 1.0.
    const std::vector<TNotaEco> principale = Linea(200, 0);
    const TEsito e = Rileva({{0, 0, principale}, {1, 1, Spostata(principale, 0, 12)}});
    EXPECT_EQ(e.Gain[1], 1.0);
}

TEST_F(EcoRaddoppi, SecondaryPianoMuchLouderThanTheMainOne) {
    struct Caso {
        std::vector<uint8_t> velocitaPrincipale;  // repeated over 40 notes
        uint8_t velocitaSeconda;
        double gain;
    };
    // The gain is the square of the main part's median velocity over the secondary's, applied only
    // when the secondary is more than 10 louder: (60 / 90)^2 = 0.444. In the last case the lower
    // middle value 50 gives 50 + 10 < 61 and a gain of 0.672, whereas a median of 60 or 70 would
    // leave it at 1.0.
    const Caso casi[] = {
        {{60}, 90, (60.0 / 90) * (60.0 / 90)},
        {{60}, 127, 0.3},  // (60/127)^2 = 0.223 is held at 0.3
        {{60}, 70, 1.0},   // 60 + 10 is not below 70
        {{50, 70}, 61, (50.0 / 61) * (50.0 / 61)},  // the median is the lower middle value
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(static_cast<int>(c.velocitaSeconda));
        std::vector<TNotaEco> principale = Linea(40, 0);
        for (size_t i = 0; i < principale.size(); ++i) {
            // The velocities alternate through the list, so {50, 70} gives twenty notes of each
            // and an even count with two middle values.
            principale[i].Velocita = c.velocitaPrincipale[i % c.velocitaPrincipale.size()];
        }
        // A quieter part of its own, away from the main piano's notes and pitches.
        const std::vector<TNotaEco> seconda = Linea(20, 120, 480, c.velocitaSeconda, 40);
        const TEsito e = Rileva({{0, 0, principale}, {3, 2, seconda}});
        EXPECT_DOUBLE_EQ(e.Gain[3], c.gain);
        EXPECT_EQ(e.Gain[0], 1.0);
    }
}

TEST_F(EcoRaddoppi, DrumsAndUnusedChannelsNeverTakePart) {
    InterruttoriEco().ModoEcoSfasato = 2;
    const std::vector<TNotaEco> linea = Linea(30, 0);
    // Channel 9, the percussion channel of General MIDI, holds an exact copy 20 ticks late, so
    // only its exclusion keeps it out of a pair. Channel 4 is a semitone higher and used, but its
    // pitches do not follow the line.
    const TEsito e = Rileva({{0, 25, linea}, {9, 25, Spostata(linea, 20)}, {4, 25, Spostata(linea, 20, 1)}});
    for (size_t c = 0; c < 16; ++c) {
        EXPECT_EQ(e.Pan[c], -999);
        EXPECT_EQ(e.Gain[c], 1.0);
        EXPECT_EQ(e.Stato.EcoSfasatoMain[c], -1);
    }
    EXPECT_EQ(e.Rapporto, "");

    // A channel the job leaves out (Usato cleared) is not examined either.
    const std::string percorso = cartella_.file("lasciato.mid");
    ScriviParti(percorso, {{0, 25, linea}, {1, 27, Spostata(linea, 20)}});
    TCanaliInfoArray info;
    ASSERT_TRUE(AnalizzaMidiCanali(percorso, info));
    // The flag is cleared after the analysis has set it, and the file still holds a true copy on
    // this channel. What keeps the pair from being found is the flag.
    info[1].Usato = false;
    // The arrays start at 0, so the -999 checked below shows that the detection wrote the neutral
    // value itself.
    std::array<int32_t, 16> pan{};
    std::array<double, 16> gain{};
    std::array<int32_t, 16> programma{};
    ASSERT_TRUE(RilevaEcoStrumentiRaddoppiati(percorso, info, pan, gain, programma, 480));
    EXPECT_EQ(StatoEcoSfasato().EcoSfasatoMain[1], -1);
    EXPECT_EQ(pan[1], -999);
}

TEST_F(EcoRaddoppi, TimecodeDivisionUsesTheGivenDivision) {
    InterruttoriEco().ModoEcoSfasato = 2;
    const std::vector<TNotaEco> linea = Linea(30, 0);
    // 0xE728: 25 frames of 40 ticks. With 480 assumed, a copy 20 ticks late is found at 30.
    const TEsito e = Rileva({{0, 25, linea}, {1, 27, Spostata(linea, 20)}}, 0xE728);
    ASSERT_TRUE(e.Fatto);
    EXPECT_EQ(e.Stato.EcoSfasatoMain[1], 0);
    EXPECT_EQ(e.Stato.EcoSfasatoOff[1], 30);
    // The recorded division is the one passed in, since the header's timecode value gives no ticks
    // per beat.
    EXPECT_EQ(e.Stato.EcoSfasatoPPQ, 480);
    EXPECT_EQ(e.Rapporto,
              "  eco sfasato: ch2 e' la copia di ch1 con ritardo di 30 tick, note con partner 100% (copia) e 100% "
              "(principale)\n");
}

TEST_F(EcoRaddoppi, FailureLeavesNeutralOutputsAndAnEmptyState) {
    // The state and the arrays are loaded with values that differ from the neutral ones, so the
    // checks below can tell overwritten from merely untouched.
    TStatoEcoSfasato vecchio;
    vecchio.EcoSfasatoMain[3] = 1;
    vecchio.EcoSfasatoPPQ = 96;
    vecchio.UltimoEcoSfasato = "vecchio\n";
    ImpostaStatoEcoSfasato(vecchio);
    TCanaliInfoArray info;
    info[0].Usato = true;
    std::array<int32_t, 16> pan;
    std::array<double, 16> gain;
    std::array<int32_t, 16> programma;
    pan.fill(5);
    gain.fill(0.5);
    programma.fill(7);
    // No file of this name was written to the folder, so the song cannot be read.
    EXPECT_FALSE(RilevaEcoStrumentiRaddoppiati(cartella_.file("manca.mid"), info, pan, gain, programma, 480));
    for (size_t c = 0; c < 16; ++c) {
        EXPECT_EQ(pan[c], -999);
        EXPECT_EQ(gain[c], 1.0);
        EXPECT_EQ(programma[c], -1);
    }
    const TStatoEcoSfasato s = StatoEcoSfasato();
    EXPECT_EQ(s.EcoSfasatoMain[3], -1);
    EXPECT_EQ(s.EcoSfasatoPPQ, 0);
    // A failed detection clears the report too, unlike AzzeraEcoSfasato, which keeps it.
    EXPECT_EQ(s.UltimoEcoSfasato, "");
}

TEST_F(EcoRaddoppi, ShortOutputArraysAreFilledUpToTheirEnd) {
    InterruttoriEco().ModoEcoSfasato = 1;
    const std::string percorso = cartella_.file("corto.mid");
    ScriviParti(percorso, ChitarraCopiata(TTrovata::tIntero));
    TCanaliInfoArray info;
    ASSERT_TRUE(AnalizzaMidiCanali(percorso, info));
    // There is room for channel 0 only in pan and program, and for channels 0 and 1 in gain. The
    // replacement program 24 for channel 1 therefore has no place and must be dropped, while its
    // gain of 0.35 still arrives.
    std::array<int32_t, 1> pan{};
    std::array<double, 2> gain{};
    std::array<int32_t, 1> programma{};
    ASSERT_TRUE(RilevaEcoStrumentiRaddoppiati(percorso, info, pan, gain, programma, 480));
    EXPECT_EQ(pan[0], 0);
    EXPECT_EQ(gain[1], 0.35);
    EXPECT_EQ(programma[0], -1);
}

TEST_F(EcoRaddoppi, ResetKeepsTheReport) {
    TStatoEcoSfasato s;
    // Every field is given a value other than its neutral one, so each check after the reset can
    // fail on its own.
    s.EcoSfasatoMain[2] = 0;
    s.EcoSfasatoOff[2] = 30;
    s.EcoSfasatoModo[2] = 2;
    s.EcoSfasatoSez[2] = {{0, 100, 30}};
    s.EcoSfasatoPPQ = 480;
    s.UltimoEcoSfasato = "riga\n";
    ImpostaStatoEcoSfasato(s);
    AzzeraEcoSfasato();
    const TStatoEcoSfasato dopo = StatoEcoSfasato();
    EXPECT_EQ(dopo.EcoSfasatoMain[2], -1);
    EXPECT_EQ(dopo.EcoSfasatoOff[2], 0);
    EXPECT_EQ(dopo.EcoSfasatoModo[2], 0);
    EXPECT_TRUE(dopo.EcoSfasatoSez[2].empty());
    EXPECT_EQ(dopo.EcoSfasatoPPQ, 0);
    EXPECT_EQ(dopo.UltimoEcoSfasato, "riga\n");
}

}  // namespace
