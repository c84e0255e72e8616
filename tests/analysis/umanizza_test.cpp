/*
 * Rewrites small generated songs with the humanising code and compares the resulting events,
 * velocities or raw bytes. Most tests call the rewrite alone through the fixture, which writes the
 * source into a temporary folder and fills in the parameters. Two others run the whole chain,
 * which picks its own output name, so they delete each result and then check that the set of
 * temporary files is unchanged. The random seed and StatoMidiCorrector are shared by the whole
 * process: a test that depends on random values sets the seed itself, and the fixture restores the
 * latter.
 */
#include "analysis/umanizza.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "analysis/file_canale.h"
#include "analysis/riscrittura_umanizzata.h"
#include "midi/stato_midi.h"
#include "platform/casuale.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

namespace fs = std::filesystem;
namespace me = midi_eventi;
using Tracce = std::vector<std::vector<std::string>>;

Bytes Leggi(const std::string& nome) {
    Bytes b;
    platform::LeggiFileBinario(nome, b);
    return b;
}

// n notes of one velocity on the channel, one per beat.
TArrayEventi Note(uint8_t canale, int n, uint8_t velocita, uint8_t nota = 60) {
    TArrayEventi t;
    // Each note sounds for half a beat, 240 of 480 ticks, so notes never overlap. With n = 20 the
    // last one starts at 9120 and the track ends at 9600.
    for (int i = 0; i < n; ++i) {
        t.push_back(Nota(i * 480, canale, nota, velocita));
        t.push_back(me::NotaOff(i * 480 + 240, canale, nota));
    }
    t.push_back(FineTraccia(n * 480));
    return t;
}

// Gives the velocities in the order the events are read. A note-on with velocity 0 is a note-off
// in MIDI and is left out, so the size of the result is the number of notes struck.
std::vector<int32_t> Velocita(const std::string& nome) {
    std::vector<int32_t> v;
    uint16_t divisione = 0;
    TArrayEventi eventi;
    LeggiTutteTracceMidi(nome, divisione, eventi);
    for (const TEventoMidi& e : eventi)
        if (e.Tipo == 0x90 && e.Dato2 > 0) v.push_back(e.Dato2);
    return v;
}

class Umanizza : public ::testing::Test {
protected:
    // A test may change GruppiCorrezione, and without this reset the change would decide which
    // corrections run in the tests after it.
    void TearDown() override { ReimpostaStatoMidiCorrector(); }

    std::string Scrivi(const std::string& nome, std::vector<TArrayEventi> tracce) {
        const std::string percorso = cartella.file(nome);
        ScriviFile(percorso, me::FileDiTracce(1, 480, std::move(tracce)));
        return percorso;
    }

    // The rewrite alone on the source.
    Tracce Riscrivi(const std::string& sorgente, const TRiscritturaUmanizzata& r) {
        const std::string uscita = cartella.file("riscritta.mid");
        // Every call uses the same output name, so the old file goes first; otherwise a rewrite
        // that wrote nothing would be judged by the previous result.
        fs::remove(uscita);
        EXPECT_TRUE(RiscriviUmanizzato(sorgente, uscita, r, TConfiniPedale{}));
        return me::DescriviTracce(uscita);
    }

    // A pan of -999 means that none is given. Real values run from -100 to 100, with 0 as the
    // centre.
    static TRiscritturaUmanizzata Parametri(int32_t canale, int32_t programma, int32_t pan = -999) {
        TRiscritturaUmanizzata r;
        r.Canale = canale;
        r.Programma = programma;
        r.Pan = pan;
        return r;
    }

    CartellaTest cartella;
};

TEST_F(Umanizza, PanAndProgramAtTheStartOfEveryTrack) {
    struct TCaso {
        int32_t Canale, Programma, Pan, Sostituto;
        std::vector<std::string> Inizio;  // of the second track
    };
    // A given pan maps to 64 + pan * 63 / 100: -100 gives 1, 0 gives 40 hex, 50 gives 95 (5F hex)
    // and 100 gives 127. Without one, program 0 gets a pan that depends on the channel, while
    // program 33 gets none, so its list is empty. The substitute program 25 appears as 19 hex,
    // after the pan.
    const TCaso casi[] = {
        {0, 0, -999, -1, {"0:B0.0.0A.1C"}},     {6, 0, -999, -1, {"0:B0.6.0A.64"}},
        {7, 0, -999, -1, {"0:B0.7.0A.1C"}},     {3, 33, -999, -1, {}},
        {3, 33, -100, -1, {"0:B0.3.0A.01"}},    {3, 33, 0, -1, {"0:B0.3.0A.40"}},
        {3, 33, 100, 25, {"0:B0.3.0A.7F", "0:C0.3.19.00"}}, {3, 0, 50, -1, {"0:B0.3.0A.5F"}},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(std::to_string(caso.Canale) + "/" + std::to_string(caso.Programma) + "/" + std::to_string(caso.Pan));
        const auto c = static_cast<uint8_t>(caso.Canale);
        // The first track has only its end event, which shows that the reset goes there even when
        // the channel plays in another track.
        const std::string sorgente = Scrivi("pan.mid", {{FineTraccia(0)}, {Nota(0, c, 60, 5), me::NotaOff(10, c, 60), FineTraccia(10)}});
        TRiscritturaUmanizzata r = Parametri(caso.Canale, caso.Programma, caso.Pan);
        r.ProgrammaSostituto = caso.Sostituto;
        const Tracce tracce = Riscrivi(sorgente, r);
        ASSERT_EQ(tracce.size(), 2u);
        // One reset, at the start of the first track only.
        EXPECT_EQ(tracce[0][0], "0:B0." + std::to_string(caso.Canale) + ".79.00");
        // The note-on closes the expected list, so an extra event put in before the first note
        // makes the comparison fail, even in the case that expects none.
        std::vector<std::string> atteso = caso.Inizio;
        atteso.insert(atteso.end(), {"0:90." + std::to_string(caso.Canale) + ".3C.05"});
        EXPECT_EQ(std::vector<std::string>(tracce[1].begin(), tracce[1].begin() + static_cast<long>(atteso.size())), atteso);
    }
    // The drums get no pan.
    const std::string batteria = Scrivi("batteria.mid", {{Nota(0, 9, 36, 100), FineTraccia(0)}});
    TRiscritturaUmanizzata r = Parametri(9, 0, 30);
    r.Batteria = true;
    EXPECT_EQ(Riscrivi(batteria, r), (Tracce{{"0:B0.9.79.00", "0:90.9.24.64", "0:FF/2F[]"}}));
}

TEST_F(Umanizza, FlatPartsGetASmallSpreadOthersKeepTheirVelocities) {
    // The spread is random, and a fixed seed makes the velocities the same in every run.
    platform::ImpostaSeme(11);
    const std::string piatto = Scrivi("piatto.mid", {Note(0, 20, 100)});
    TRiscritturaUmanizzata organo = Parametri(0, 16, 64);
    const std::string uscita = cartella.file("u.mid");
    ASSERT_TRUE(RiscriviUmanizzato(piatto, uscita, organo, TConfiniPedale{}));
    const std::vector<int32_t> v = Velocita(uscita);
    ASSERT_EQ(v.size(), 20u);
    // The spread reaches at most 3 on either side of 100. The next check needs at least three
    // different values, since an untouched part would pass this one.
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](int32_t x) { return x >= 97 && x <= 103; }));
    EXPECT_GT(std::set<int32_t>(v.begin(), v.end()).size(), 2u);
    fs::remove(uscita);
    // Pads, fret noise and the drums keep the flat level; so does a varied part.
    for (const auto& [canale, programma] : {std::pair{0, 88}, std::pair{0, 120}, std::pair{9, 0}}) {
        TRiscritturaUmanizzata r = Parametri(canale, programma, 64);
        r.Batteria = canale == 9;
        const std::string sorgente = Scrivi("piatto.mid", {Note(static_cast<uint8_t>(canale), 20, 100)});
        ASSERT_TRUE(RiscriviUmanizzato(sorgente, uscita, r, TConfiniPedale{}));
        EXPECT_EQ(Velocita(uscita), std::vector<int32_t>(20, 100));
        fs::remove(uscita);
    }
    TArrayEventi vario = Note(0, 20, 100);
    // Note-ons and note-offs alternate, so a step of 4 reaches every other note: the first, third
    // and fifth get 60, 64 and 68 while those between stay at 100. The part is no longer flat and
    // must come out unchanged.
    for (size_t i = 0; i < vario.size(); i += 4) vario[i].Dato2 = static_cast<uint8_t>(60 + i);
    ASSERT_TRUE(RiscriviUmanizzato(Scrivi("vario.mid", {vario}), uscita, organo, TConfiniPedale{}));
    EXPECT_EQ(Velocita(uscita), Velocita(cartella.file("vario.mid")));
}

TEST_F(Umanizza, ReStruckNotesPansAndBendsAreTidied) {
    // Key 60 is struck again at tick 10 while still held, and the source has a single note-off at
    // 20. The rewrite must add one at 10 ahead of the new note-on, because after it the note-off
    // would silence the new note. Pans are drawn towards the centre of 64: 10 becomes 44 (2C hex)
    // and 120 becomes 84 (54 hex). The final note-off moves from 20 to 20 + 480 / 6 = 100 and
    // takes the end of track with it.
    const std::string sorgente =
        Scrivi("filtri.mid", {{Nota(0, 2, 60, 5), me::Controllo(5, 2, 10, 10), me::Bend(8, 2, 0, 70), Nota(10, 2, 60, 5),
                               me::Controllo(12, 2, 10, 120), me::Programma(14, 2, 90), me::NotaOff(20, 2, 60), FineTraccia(20)}});
    const std::vector<std::string> premuto = {"0:B0.2.79.00", "0:B0.2.0A.34", "0:90.2.3C.05", "5:B0.2.0A.2C",
                                              "8:E0.2.00.46", "10:80.2.3C.00", "10:90.2.3C.05", "12:B0.2.0A.54",
                                              "14:C0.2.5A.00", "100:80.2.3C.00", "100:FF/2F[]"};
    // The last note is held a sixth of a beat longer (the note-end extension).
    EXPECT_EQ(Riscrivi(sorgente, Parametri(2, 0)), Tracce{premuto});
    // A given pan drops the file's; a pad loses its bends with "P", a piano with anti-spring too.
    EXPECT_EQ(Riscrivi(sorgente, Parametri(2, 90, 0)),
              (Tracce{{"0:B0.2.79.00", "0:B0.2.0A.40", "0:90.2.3C.05", "10:80.2.3C.00", "10:90.2.3C.05",
                       "14:C0.2.5A.00", "100:80.2.3C.00", "100:FF/2F[]"}}));
    // Index 4 is where the bend at tick 8 stands when it is kept, as in the first list. Finding
    // the note-off of tick 10 there proves that the bend was dropped.
    TRiscritturaUmanizzata piano = Parametri(2, 1);
    piano.AntiMolla = true;
    EXPECT_EQ(Riscrivi(sorgente, piano)[0][4], "10:80.2.3C.00");
    // Without "P" among the groups, the same pad program that lost its bend above keeps it.
    StatoMidiCorrector.GruppiCorrezione = "FAV";
    EXPECT_EQ(Riscrivi(sorgente, Parametri(2, 90)).at(0).at(4), "8:E0.2.00.46");
}

TEST_F(Umanizza, PianoLevelStepsAreSmoothedWithTheAntiSpringSwitch) {
    TArrayEventi t;
    for (int i = 0; i < 32; ++i) {
        // Notes 16 to 23 drop from 90 to 60, a step of 30 against the 15 set in SogliaAntiMolla,
        // and note 24 returns to 90.
        t.push_back(Nota(i * 480, 0, 60, i >= 16 && i < 24 ? 60 : 90));
        t.push_back(me::NotaOff(i * 480 + 240, 0, 60));
    }
    t.push_back(FineTraccia(32 * 480));
    const std::string sorgente = Scrivi("piano.mid", {t});
    const std::string uscita = cartella.file("u.mid");
    TRiscritturaUmanizzata r = Parametri(0, 0, 0);
    r.AntiMolla = true;
    r.SogliaAntiMolla = 15;
    ASSERT_TRUE(RiscriviUmanizzato(sorgente, uscita, r, TConfiniPedale{}));
    const std::vector<int32_t> v = Velocita(uscita);
    // The slice runs from note 15, the last before the drop, to note 24, the first after it. The
    // eight low notes become a slope from 88 to 64 in steps of 3 or 4, while the jump back up to
    // 90 stays as it was.
    EXPECT_EQ(std::vector<int32_t>(v.begin() + 15, v.begin() + 25),
              (std::vector<int32_t>{90, 88, 84, 81, 78, 74, 70, 67, 64, 90}));
    fs::remove(uscita);
    // With the switch off the same source keeps every velocity, so the slope above comes from the
    // switch alone.
    r.AntiMolla = false;
    ASSERT_TRUE(RiscriviUmanizzato(sorgente, uscita, r, TConfiniPedale{}));
    EXPECT_EQ(Velocita(uscita), Velocita(sorgente));
}

TEST_F(Umanizza, ATruncatedSourceGivesTheTracksItHas) {
    const std::string sorgente = cartella.file("tronco.mid");
    Bytes file = me::FileDiTracce(1, 480, {Note(0, 2, 5), Note(0, 2, 5)});
    // Bytes 10 and 11 of the header hold the number of tracks, so the file now promises three but
    // has two. The output must declare the two it really contains; a copied count would leave it
    // incomplete.
    file[11] = 3;
    ScriviFile(sorgente, file);
    const std::string uscita = cartella.file("u.mid");
    ASSERT_TRUE(RiscriviUmanizzato(sorgente, uscita, Parametri(0, 40), TConfiniPedale{}));
    const file_canale::TStruttura s = file_canale::Struttura(uscita);
    EXPECT_EQ(s.Dichiarate, 2);
    EXPECT_EQ(s.Chunk, 2);
    EXPECT_TRUE(s.Completa);
}

TEST_F(Umanizza, ChainOffCopiesAndDrumsStillGetTheirPasses) {
    const std::string melodia = Scrivi("melodia.mid", {Note(2, 20, 100)});
    // Taken before the first call and compared at the end, after both results are deleted, so a
    // file left behind by either call shows up as a difference.
    const std::set<std::string> prima = file_canale::FileTemporanei();
    std::string umanizzato;
    ASSERT_TRUE(ApplicaUmanizzazioneMidi(melodia, umanizzato, 2, false, 0, -999, -1, false, true, 15, false));
    EXPECT_EQ(fs::path(umanizzato).filename().string().rfind("humanized_ch2_", 0), 0u);
    // The part is flat at 100, which the rewrite would spread for many programs, so equal bytes
    // show that a plain copy was made.
    EXPECT_EQ(Leggi(umanizzato), Leggi(melodia));
    fs::remove(umanizzato);
    // The drums' balance controller goes in the drum pass.
    TArrayEventi kit = Note(9, 8, 100, 36);
    kit.insert(kit.begin(), me::Controllo(0, 9, 8, 30));
    const std::string batteria = Scrivi("batteria.mid", {kit});
    ASSERT_TRUE(ApplicaUmanizzazioneMidi(batteria, umanizzato, 9, true, 0, -999, -1, false, true, 15, false));
    const std::vector<std::string> righe = me::DescriviTracce(umanizzato).at(0);
    EXPECT_EQ(std::count(righe.begin(), righe.end(), "0:B0.9.08.1E"), 0);
    fs::remove(umanizzato);
    EXPECT_EQ(file_canale::FileTemporanei(), prima);
}

TEST_F(Umanizza, ChainOnIsReproducibleAndLeavesNoIntermediates) {
    TArrayEventi fiato = Note(4, 40, 100);
    fiato.insert(fiato.begin(), me::Programma(0, 4, 65));
    fiato.push_back(Nota(40 * 480, 4, 62, 127));
    fiato.push_back(me::NotaOff(40 * 480 + 400, 4, 62));
    const std::string sorgente = Scrivi("fiato.mid", {{Meta(0, 0x51, {7, 0xA1, 0x20})}, fiato});
    const std::set<std::string> prima = file_canale::FileTemporanei();
    std::vector<Bytes> uscite;
    // Seeds 5 and 5 must give identical bytes and 6 different ones. The seed is set again before
    // each call because the previous run has already moved the generator on.
    for (const uint32_t seme : {5u, 5u, 6u}) {
        platform::ImpostaSeme(seme);
        std::string umanizzato;
        ASSERT_TRUE(ApplicaUmanizzazioneMidi(sorgente, umanizzato, 4, false, 65, 20, -1, true, true, 15, false));
        uscite.push_back(Leggi(umanizzato));
        fs::remove(umanizzato);
    }
    EXPECT_EQ(uscite[0], uscite[1]);
    EXPECT_NE(uscite[0], uscite[2]);
    EXPECT_EQ(file_canale::FileTemporanei(), prima);
}

TEST(SemeUmanizzazione, ChannelTimes7919PlusTheNameHash) {
    uint32_t h = 17;
    // The mask keeps the low 31 bits, so the wrap of h * 31 at 32 bits does not alter the result.
    // The cast keeps bytes above 127 positive. Only the file name is hashed, which is why the full
    // path below gives the same h.
    for (const char b : std::string("Canzone.mid")) h = (h * 31 + static_cast<uint8_t>(b)) & 0x7FFFFFFF;
    EXPECT_EQ(SemeUmanizzazione("/musica/brani/Canzone.mid", 3), 3 * 7919 + h);
    EXPECT_EQ(SemeUmanizzazione("Canzone.mid", 0), h);
    // An empty name leaves the hash at its starting value, so channel 2 gives 15838 + 17 = 15855.
    EXPECT_EQ(SemeUmanizzazione("", 2), 2u * 7919u + 17u);
}

}  // namespace
