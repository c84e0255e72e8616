/*
 * Checks the temporary copies of a song that carry voice protection, a chosen drum kit and dry
 * drums, and the detection of a string intro before the voice enters. MidiProtettoPerCanali keeps
 * one copy for its current inputs: the same inputs give the same path without a message, while a
 * change of settings or file age builds a new copy and deletes the old one. Settings and the kept
 * copy are process-wide, so the tests around them start and end with TStatoPulito. Channel
 * arguments count from 0, messages from 1.
 */
#include "analysis/midi_protetto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "analysis/brani_modifiche.h"
#include "analysis/brani_prova.h"
#include "analysis/intro_archi.h"
#include "analysis/stato_proteggi_canto.h"
#include "platform/cartella_temp.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace brani_modifiche;
using Righe = std::vector<std::string>;

// The events of the file's first track without its end of track.
Righe PrimaTraccia(const std::string& percorso) { return canzone_prova::DescriviTracce(percorso).at(0); }

// Clears both the settings and the kept copy, on entry and on exit. Declared before the test
// folder, it is destroyed after it, also when an ASSERT leaves the test early.
struct TStatoPulito {
    TStatoPulito() {
        AzzeraStatoProteggiCanto();
        LiberaMidiProtetto();
    }
    ~TStatoPulito() {
        AzzeraStatoProteggiCanto();
        LiberaMidiProtetto();
    }
};

// Strings under the guide (voice protection lowers them) and a drum part with its own kit
// change at tick 0 and some reverb.
std::vector<TArrayEventi> BranoConBatteria() {
    TArrayEventi t = TracciaTempo(500000);
    Guida(t, 0, 20);
    t.push_back(EventoProgramma(0, 1, 48));
    Parte(t, 1, 55, 100, 4, 11);
    t.push_back(EventoProgramma(0, 9, 0));
    t.push_back(EventoControllo(0, 9, 91, 40));
    for (int32_t s = 0; s < 4; ++s) AggiungiNota(t, s * kSlot, 60, 9, 42, 30);
    return {t};
}

// Counts by name prefix in the common temporary folder, so a copy still kept from another test
// would spoil the checks for 0.
size_t CopieProtette() { return canzone_prova::FileTempCon(platform::CartellaTemporanea(), "zor_canto_src_"); }

}  // namespace

TEST(KitBatteria, RegoleDelKitEDellaBatteriaAsciutta) {
    struct Caso {
        const char* nome;
        int32_t kit;
        bool asciutta;
        TArrayEventi eventi;
        Righe attese;  // empty: the file is left as it was
    };
    // A kit from 0 to 127 replaces the program changes of channel 9 and is added at tick 0 if none
    // stands there: kit 25 gives 0x19 at 0 and at 7680. Dry drums set controller 91 (0x5B) to 0 on
    // channel 9 only and add one at tick 0 even when another 0 is already there, hence the two
    // equal lines. Kit 128 blocks both changes, kit -1 only the kit.
    const Caso casi[] = {
        {"kit 0 gia presente a tick 0", 0, false, {EventoProgramma(0, 9, 0), Nota(10, 9, 36, 90)}, {}},
        {"cambio solo alla battuta 5: preso e aggiunto a tick 0", 25, false,
         {Nota(0, 9, 36, 90), EventoProgramma(7680, 9, 0), Nota(7690, 9, 36, 90)},
         {"0:C0.9.19.00", "0:90.9.24.5A", "7680:C0.9.19.00", "7690:90.9.24.5A"}},
        {"asciutta: ogni 91 del 9 a 0, gli altri canali restano, 91 = 0 aggiunto", -1, true,
         {EventoControllo(0, 9, 91, 0), EventoControllo(5, 9, 91, 70), EventoControllo(5, 1, 91, 70)},
         {"0:B0.9.5B.00", "0:B0.9.5B.00", "5:B0.9.5B.00", "5:B0.1.5B.46"}},
        {"asciutta senza riverbero nel brano: si riscrive comunque", -1, true, {Nota(0, 9, 36, 90)},
         {"0:B0.9.5B.00", "0:90.9.24.5A"}},
        {"kit 128: nulla, anche asciutta", 128, true, {EventoControllo(5, 9, 91, 70)}, {}},
        {"kit -1 e non asciutta: nulla", -1, false, {EventoProgramma(0, 9, 16)}, {}},
    };
    for (const Caso& c : casi) {
        TStatoPulito pulito;
        StatoProteggiCanto().BatteriaSenzaRiverbero = c.asciutta;
        CartellaTest cartella;
        const std::string originale = cartella.file("kit.mid");
        ScriviBrano(originale, {c.eventi});
        std::string lavoro = originale;
        // The path is both input and output. On true it names a new file and the old one has been
        // deleted, so the function must be given a file it may consume; on false path and file
        // stay as they were.
        const bool cambiato = ApplicaKitBatteriaSuTemp(lavoro, c.kit);
        EXPECT_EQ(cambiato, !c.attese.empty()) << c.nome;
        if (!cambiato) {
            EXPECT_EQ(lavoro, originale) << c.nome;
            EXPECT_TRUE(fs::exists(originale)) << c.nome;
            continue;
        }
        EXPECT_FALSE(fs::exists(originale)) << c.nome;
        EXPECT_EQ(PrimaTraccia(lavoro), c.attese) << c.nome;
        fs::remove(lavoro);
    }
    std::string mancante = "/nonexistent/kit.mid";
    EXPECT_FALSE(ApplicaKitBatteriaSuTemp(mancante, 8));
}

TEST(MidiProtetto, CopiaTenutaFinoAQuandoGliIngressiCambiano) {
    TStatoPulito pulito;
    CartellaTest cartella;
    const std::string brano = cartella.file("brano.mid");
    ScriviBrano(brano, BranoConBatteria());
    // Starts non-empty to show that a call with nothing to report clears the text.
    std::string messaggio = "x";

    EXPECT_EQ(MidiProtettoPerCanali(brano, false, 3, messaggio), brano) << "nothing asked";
    EXPECT_TRUE(messaggio.empty());
    EXPECT_EQ(CopieProtette(), 0u);

    StatoProteggiCanto().KitBatteriaGlobale = 25;
    const std::string prima = MidiProtettoPerCanali(brano, true, 3, messaggio);
    EXPECT_NE(prima, brano);
    // Guide index 3 is reported as canale 4 and the strings on index 1 as canale 2.
    EXPECT_EQ(messaggio,
              "Proteggi il canto (guida canale 4): abbassati canale 2 (-28%); batteria: kit 25 (scelto dall'utente)");
    EXPECT_EQ(Velocita(prima, 1)[3], 65);
    ConfrontaAtteso("midi_protetto", prima);

    EXPECT_EQ(MidiProtettoPerCanali(brano, true, 3, messaggio), prima);
    EXPECT_TRUE(messaggio.empty()) << "only the call that builds the copy speaks";

    // The copy vanishes behind the cache's back. The same inputs must then build it again, message
    // included, and not return a path to nothing.
    fs::remove(prima);
    const std::string ricostruita = MidiProtettoPerCanali(brano, true, 3, messaggio);
    EXPECT_TRUE(fs::exists(ricostruita));
    EXPECT_FALSE(messaggio.empty());

    StatoProteggiCanto().BatteriaSenzaRiverbero = true;
    // Two inputs change at once: dry drums on, protection off. The message therefore no longer
    // mentions the singing.
    const std::string asciutta = MidiProtettoPerCanali(brano, false, 3, messaggio);
    EXPECT_EQ(messaggio, "batteria: kit 25 (scelto dall'utente), batteria senza riverbero");
    EXPECT_FALSE(fs::exists(ricostruita)) << "the replaced copy is deleted";

    // A touched song file changes its age.
    fs::last_write_time(brano, fs::last_write_time(brano) + std::chrono::seconds(5));
    const std::string toccata = MidiProtettoPerCanali(brano, false, 3, messaggio);
    EXPECT_NE(toccata, asciutta);
    EXPECT_FALSE(messaggio.empty());
    EXPECT_FALSE(fs::exists(asciutta));

    StatoProteggiCanto().KitBatteriaGlobale = -1;
    // Kit -1 selects no kit, but dry drums alone are still reason enough for a copy.
    const std::string senzaKit = MidiProtettoPerCanali(brano, false, 3, messaggio);
    EXPECT_EQ(messaggio, "batteria: kit -1 (scelto dall'utente), batteria senza riverbero");
    EXPECT_FALSE(fs::exists(toccata));

    // Releasing deletes the copy that was kept, never the song it was made from.
    LiberaMidiProtetto();
    EXPECT_FALSE(fs::exists(senzaKit));
    EXPECT_TRUE(fs::exists(brano));
}

TEST(MidiProtetto, NienteDaCambiareDaIlBrano) {
    TStatoPulito pulito;
    CartellaTest cartella;
    const std::string brano = cartella.file("brano.mid");
    TArrayEventi t = TracciaTempo(500000);
    Guida(t, 0, 20);
    t.push_back(EventoProgramma(0, 9, 8));
    ScriviBrano(brano, {t});
    // The drums already have program 8 at tick 0 and no other part plays under the guide, so
    // neither request changes anything. The song's own path comes back and no temporary file
    // remains.
    StatoProteggiCanto().KitBatteriaGlobale = 8;
    std::string messaggio;
    EXPECT_EQ(MidiProtettoPerCanali(brano, true, 3, messaggio), brano);
    EXPECT_EQ(messaggio, "Proteggi il canto (guida canale 4): nessun intervento necessario");
    EXPECT_EQ(CopieProtette(), 0u);
    EXPECT_EQ(MidiProtettoPerCanali(brano, true, 3, messaggio), brano);
    EXPECT_TRUE(messaggio.empty()) << "the entry without a file is kept";
    // A missing song and an empty path come back as given.
    EXPECT_EQ(MidiProtettoPerCanali(cartella.file("manca.mid"), true, 3, messaggio), cartella.file("manca.mid"));
    EXPECT_EQ(MidiProtettoPerCanali("", true, 3, messaggio), "");
}

// A copy that could not be made is tried again by the next call with the same inputs instead
// of leaving the renders without protection and kit for the rest of the run.
TEST(MidiProtetto, CopiaFallitaRiprovata) {
    TStatoPulito pulito;
    CartellaTest cartella;
    const std::string brano = cartella.file("brano.mid");
    fs::create_directory(brano);  // exists, but cannot be copied as a file
    const auto eta = fs::last_write_time(brano);
    StatoProteggiCanto().KitBatteriaGlobale = 25;
    std::string messaggio;
    EXPECT_EQ(MidiProtettoPerCanali(brano, false, 3, messaggio), brano);
    EXPECT_TRUE(messaggio.empty());
    EXPECT_EQ(CopieProtette(), 0u);

    // The song now exists with the age the directory had, so path, age and settings all equal
    // those of the failed call. Had the failure been kept as a result, this call would return the
    // song itself.
    fs::remove(brano);
    ScriviBrano(brano, BranoConBatteria());
    fs::last_write_time(brano, eta);  // the same inputs as before
    const std::string copia = MidiProtettoPerCanali(brano, false, 3, messaggio);
    EXPECT_NE(copia, brano);
    EXPECT_EQ(messaggio, "batteria: kit 25 (scelto dall'utente)");
}

TEST(IntroArchi, LaVoceCheEntraDopoOttoBattiti) {
    struct Caso {
        const char* nome;
        int64_t primaNota;
        int32_t guida;  // 1-based
        int64_t fine, rampa;
    };
    // At 96 ticks per beat the limit is 768. A first note at 768 gives no intro (end 0, ramp 1);
    // at 769 the intro ends at 769 with a ramp of four beats, 384 ticks. Guide 0 asks for a
    // search, which finds the notes on index 3.
    const Caso casi[] = {
        {"esattamente otto battiti: nessuna intro", 8 * 96, 4, 0, 1},
        {"un tick dopo", 8 * 96 + 1, 4, 8 * 96 + 1, 4 * 96},
        {"canale 10 non e una guida", 8 * 96 + 1, 10, 0, 1},
        {"guida da trovare: il canale 4 dei karaoke", 2000, 0, 2000, 4 * 96},
    };
    for (const Caso& c : casi) {
        CartellaTest cartella;
        const std::string brano = cartella.file("intro.mid");
        TArrayEventi t;
        for (int32_t i = 0; i < 40; ++i) AggiungiNota(t, c.primaNota + i * 96, 96, 3, 72, 90);
        // A drum hit at tick 0 must not count as the voice entering.
        AggiungiNota(t, 0, 96, 9, 36, 90);
        // Values no case expects, so that the reset by the next call, made before the file exists,
        // can be seen.
        ImpostaIntroArchiTick(123, 456);
        ImpostaIntroArchi(brano, c.guida);
        EXPECT_EQ(IntroArchiFineTick(), 0) << "missing file: reset only";
        EXPECT_EQ(IntroArchiRampaTick(), 1);
        ScriviBrano(brano, {t}, 96);
        ImpostaIntroArchi(brano, c.guida);
        EXPECT_EQ(IntroArchiFineTick(), c.fine) << c.nome;
        EXPECT_EQ(IntroArchiRampaTick(), c.rampa) << c.nome;
    }
    // The last case leaves an end of 2000 and a ramp of 384 in process-wide state, which later
    // tests must not inherit.
    AzzeraBilanciaLivelli();
}
