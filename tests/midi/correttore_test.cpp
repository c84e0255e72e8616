/*
 * Runs CorreggiEspressioneFiati on small songs and checks the corrected tracks, the text report,
 * the output name and the pass order. The letters in StatoMidiCorrector.GruppiCorrezione choose
 * which passes act, so a test sets them before it corrects a song, or keeps the initial ones.
 * Songs go through ScriviCanzone to a file, through the corrector to a second file, and come back
 * as lines of text. The corrector's state and report are global: the fixture resets the state
 * around each test, and a test takes the report after the run it belongs to.
 */
#include "midi/correttore.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "midi/correttore_ordine.h"
#include "midi/correttore_profilo.h"
#include "midi/stato_midi.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;

// Shared fixture, also the base of the two parameterised suites below. It keeps the path of each
// output written through CorreggiFile, so a test can reopen the latest one and TearDown can delete
// them all.
class Correttore : public testing::Test {
protected:
    // The state outlives a test, so letters or a hook set by one test would otherwise reach the
    // next.
    void SetUp() override { ReimpostaStatoMidiCorrector(); }
    void TearDown() override {
        // Deletion waits until here because some tests read an output again after Corretto has
        // returned.
        for (const std::string& f : uscite_) fs::remove(f);
        ReimpostaStatoMidiCorrector();
    }

    // Corrects the song and hands back its tracks (without end of track) and the run's report.
    std::vector<std::vector<std::string>> Corretto(const std::vector<TArrayEventi>& tracce, std::string& rapporto,
                                                   bool wheelSfz = false, uint16_t divisione = 480) {
        const std::string uscita = CorreggiFile(ScriviCanzone(cartella_.file("in.mid"), tracce, divisione), wheelSfz);
        // Taking the report also empties it: MarcatoreFermaLaSecondaCorsa depends on the first
        // run's lines being gone when it takes the second report.
        rapporto = StatoMidiCorrector.ChiusureFiatiRapporto.Prendi();
        return DescriviTracce(uscita);
    }

    std::string CorreggiFile(const std::string& ingresso, bool wheelSfz = false) {
        std::string uscita = "x";
        // EXPECT and not ASSERT, because gtest's fatal assertions work only in functions that
        // return void.
        EXPECT_TRUE(CorreggiEspressioneFiati(ingresso, uscita, wheelSfz));
        // ingresso may refer to an element of uscite_, as when a test corrects its own last
        // output, so it must not be read after this push, which can move the elements.
        uscite_.push_back(uscita);
        return uscita;
    }

    CartellaTest cartella_;
    // The most recent output is at the back; tests that need its raw bytes or a second run take it
    // from there.
    std::vector<std::string> uscite_;
};

std::vector<std::string> Righe(const TArrayEventi& t) {
    TArrayEventi ordinata = t;
    // AggiungiNota adds a note's on and off together, so a song is built out of tick order. The
    // stable sort on the tick alone keeps events of the same tick in the order they were added.
    std::stable_sort(ordinata.begin(), ordinata.end(),
                     [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    return Descrivi(ordinata);
}

// Checks the correction profile for programs at the edges of the groups, such as 24 and 31 against
// 32, or 87 against 88, and for programs that get an empty profile, such as 45, 55 and 96.
TEST(ProfiloCorrezione, TabellaDeiGruppi) {
    struct TRiga {
        int32_t Programma;
        TProfiloCorrezione Atteso;
    };
    const std::vector<TRiga> righe{
        {21, {false, 0, 0, 0, 0, true, false, false}},  {24, {false, 0, 0, 30, 0, false, false, true}},
        {31, {false, 0, 0, 30, 0, false, false, true}}, {32, {false, 0, 0, 40, 0, false, false, false}},
        {40, {true, 60, 0, 0, 0, true, false, false}},  {51, {true, 60, 0, 0, 0, true, false, false}},
        {52, {true, 60, 0, 0, 0, true, false, false}},  {56, {true, 90, 80, 0, 0, true, true, false}},
        {87, {true, 90, 80, 0, 0, true, true, false}},  {88, {false, 0, 0, 0, 40, false, false, false}},
        {45, {}}, {47, {}}, {55, {}}, {20, {}}, {96, {}}, {0, {}}};
    for (const TRiga& r : righe) {
        TProfiloCorrezione p;
        ProfiloCorrezioneGM(p, r.Programma, kGruppiCorrezioneIniziali);
        // Packs the eight fields into a tuple so that one comparison covers them all.
        const auto campi = [](const TProfiloCorrezione& x) {
            return std::tuple(x.Legato, x.SogliaLegato, x.DurataMinimaLegato, x.DurataMinima, x.CodaRilascio,
                              x.VibratoBend, x.LimitaCaduteCC11, x.Chitarra);
        };
        EXPECT_EQ(campi(p), campi(r.Atteso)) << r.Programma;
        // p still holds the profile from the call above, so an empty result also shows that the
        // function clears old values when no letter in the list applies to the program.
        ProfiloCorrezioneGM(p, r.Programma, "XZRG");
        EXPECT_EQ(campi(p), campi(TProfiloCorrezione{})) << r.Programma;
    }
}

TEST_F(Correttore, IngressiNonValidi) {
    // Counted before the failing runs, so that outputs already lying in the folder do not matter.
    const size_t prima = FileTempCon(platform::CartellaTemporanea(), "fiati_");
    // Three tracks are declared and one is present.
    Bytes troppeTracce = FileMidi(1, 3, 480, {ChunkTraccia({0x00, 0xFF, 0x2F, 0x00})});
    Bytes nonMidi = {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0};
    ScriviFile(cartella_.file("tre.mid"), troppeTracce);
    ScriviFile(cartella_.file("riff.mid"), nonMidi);
    // Ten bytes, four short of a complete MIDI header.
    ScriviFile(cartella_.file("corto.mid"), Bytes(troppeTracce.begin(), troppeTracce.begin() + 10));
    for (const char* nome : {"tre.mid", "riff.mid", "corto.mid", "manca.mid"}) {
        // Preset to a non-empty text, so the empty name expected below proves that a failed run
        // clears it.
        std::string uscita = "x";
        EXPECT_FALSE(CorreggiEspressioneFiati(cartella_.file(nome), uscita, false)) << nome;
        EXPECT_EQ(uscita, "") << nome;
    }
    EXPECT_EQ(FileTempCon(platform::CartellaTemporanea(), "fiati_"), prima);
}

// The song has a 10-tick guitar note, which the initial letters lengthen. A corrector that wrote
// into its input would therefore show up in the byte comparison.
TEST_F(Correttore, NomeDiUscitaEIngressoIntatto) {
    TArrayEventi t{Programma(0, 0, 25)};
    AggiungiNota(t, 0, 10, 0, 60, 100);
    const std::string ingresso = ScriviCanzone(cartella_.file("in.mid"), {t});
    std::vector<uint8_t> primaBytes, dopoBytes;
    platform::LeggiFileBinario(ingresso, primaBytes);
    const std::string uscita = CorreggiFile(ingresso);
    platform::LeggiFileBinario(ingresso, dopoBytes);
    EXPECT_EQ(primaBytes, dopoBytes);
    const std::string nome = fs::path(uscita).filename().string();
    EXPECT_TRUE(std::regex_match(nome, std::regex("fiati_[0-9]+_[0-9]{1,5}\\.mid"))) << nome;
    EXPECT_EQ(uscita.rfind(platform::CartellaTemporanea(), 0), 0u);
}

// Short guitar, pad and wind notes, a repeated note, a bent pad, programs 45 on a melodic channel
// and on the drums: with no letter on, only the programs 45 change.
std::vector<TArrayEventi> CanzoneDiOgniGruppo() {
    // Each channel holds material for one correction: guitar on 0, pad on 1, flute on 2, program
    // 45 on 3, bass on 4, strings on 5 and drums on 9.
    TArrayEventi t{Programma(0, 0, 25), Programma(0, 1, 90), Programma(0, 2, 73), Programma(0, 3, 45),
                   Programma(0, 9, 45), Programma(0, 4, 33), Programma(0, 5, 48)};
    AggiungiNota(t, 0, 10, 0, 60, 100);
    AggiungiNota(t, 0, 100, 1, 60, 100);
    // The bend is 96 * 128 = 12288, which is 4096 above the centre of 8192.
    t.push_back(Messaggio(50, 0xE0, 1, 0, 96));
    AggiungiNota(t, 0, 40, 2, 60, 100);
    AggiungiNota(t, 40, 1000, 2, 61, 100);
    // Added one by one so that the two notes overlap: the second note-on comes at 10, before the
    // first note-off at 20. Letter R repairs such a repeat.
    t.push_back(Nota(0, 3, 60, 100));
    t.push_back(Nota(10, 3, 60, 100));
    t.push_back(Spenta(20, 3, 60));
    t.push_back(Spenta(30, 3, 60));
    AggiungiNota(t, 0, 10, 4, 40, 100);
    AggiungiNota(t, 0, 100, 5, 60, 100);
    // Starts 30 ticks after the previous note ends, a gap that the strings correction closes when
    // letter A is on.
    AggiungiNota(t, 130, 100, 5, 62, 100);
    AggiungiNota(t, 0, 10, 9, 36, 100);
    return {t};
}

TEST_F(Correttore, NessunaLetteraSoloProgramma45) {
    StatoMidiCorrector.GruppiCorrezione = "";
    std::string rapporto;
    const std::vector<TArrayEventi> canzone = CanzoneDiOgniGruppo();
    const auto uscita = Corretto(canzone, rapporto);
    TArrayEventi atteso = canzone[0];
    // The expected song is the input with one change, program 45 to 46 on channel 3. The 45 on
    // channel 9 must stay.
    for (TEventoMidi& e : atteso)
        if (e.Tipo == 0xC0 && e.Canale == 3) e.Dato1 = 46;
    ASSERT_EQ(uscita.size(), 1u);
    std::vector<std::string> righe = uscita[0];
    std::vector<std::string> attese = Righe(atteso);
    // Both sides are sorted as text, so the order of events within a tick does not count here.
    std::sort(righe.begin(), righe.end());
    std::sort(attese.begin(), attese.end());
    EXPECT_EQ(righe, attese);
    EXPECT_EQ(rapporto.find("correzioni MIDI"), std::string::npos);
    // The report numbers channels from 1, so ch4 is channel 3. It already shows program 46, while
    // ch10, the drums, still shows 45.
    EXPECT_NE(rapporto.find("\n  wheel chitarra stato: gruppi= wheelSfz=0 ch1:prog25/bend0/tgt1/rad0 "
                            "ch2:prog90/bend0/tgt1/rad0 ch3:prog73/bend0/tgt1/rad0 ch4:prog46/bend0/tgt1/rad0 "
                            "ch5:prog33/bend0/tgt1/rad0 ch6:prog48/bend0/tgt1/rad0 ch7:prog0/bend0/tgt1/rad0 "
                            "ch8:prog0/bend0/tgt1/rad0 ch9:prog0/bend0/tgt1/rad0 ch10:prog45/bend0/tgt0/rad0 "
                            "ch11:prog0/bend0/tgt1/rad0"),
              std::string::npos)
        << rapporto;
}

TEST_F(Correttore, RigaDelleCorrezioni) {
    StatoMidiCorrector.GruppiCorrezione = "C";
    TArrayEventi t{Programma(0, 0, 25)};
    AggiungiNota(t, 0, 10, 0, 60, 100);
    AggiungiNota(t, 0, 10, 9, 36, 100);
    std::string rapporto;
    const auto uscita = Corretto({t}, rapporto, true);
    // The guitar note grows from 10 to 30 ticks, the minimum length in the guitar profile, and the
    // other figures stay as they were.
    EXPECT_NE(rapporto.find("\n  correzioni MIDI ch1 (GM25): CC11 0->0, bend 0->0, CC1 0->0, note 1->1, velocity "
                            "media 100->100, valore CC11 medio 0->0, escursione CC11 totale 0->0, durata nota media "
                            "10->30 tick\n  wheel chitarra stato: gruppi=C wheelSfz=1 ch1:prog25/bend1/tgt1/rad1 "
                            "ch2:prog0/bend0/tgt1/rad0"),
              std::string::npos)
        << rapporto;
    // The drum channel has a note as well but gets no correction line.
    EXPECT_EQ(rapporto.find("ch10 (GM"), std::string::npos);
}

// In a MIDI header 0 gives no ticks per quarter, and 0xE728 has its top bit set, which marks SMPTE
// time. In both cases the 10-tick guitar note must end at tick 30, as it does with a division of
// 480.
TEST_F(Correttore, DivisioneNonValidaComeSe480) {
    for (uint16_t divisione : {uint16_t{0}, uint16_t{0xE728}}) {
        TArrayEventi t{Programma(0, 0, 25)};
        AggiungiNota(t, 0, 10, 0, 60, 100);
        std::string rapporto;
        const auto uscita = Corretto({t}, rapporto, false, divisione);
        EXPECT_NE(std::find(uscita[0].begin(), uscita[0].end(), "30:80.0.3C.00"), uscita[0].end()) << divisione;
        std::vector<uint8_t> bytes;
        platform::LeggiFileBinario(uscite_.back(), bytes);
        // Bytes 12 and 13 of the header hold the division, high byte first. It is written back
        // unchanged, although the passes worked with another value.
        EXPECT_EQ(bytes[12] * 256 + bytes[13], divisione);
    }
}

TEST_F(Correttore, PrimoProgrammaInOrdineDiTraccia) {
    // Track 1 sets strings at tick 1000, track 2 a piano at tick 0: the channel is strings.
    // Channel 1 starts as a piano and turns to strings: a piano throughout.
    TArrayEventi t1{Programma(1000, 0, 48), Programma(0, 1, 0), Programma(500, 1, 48)};
    // Tick 0 here is earlier than tick 1000 in the first track, yet the first track wins: the
    // program is looked up by track order, not by time across tracks.
    TArrayEventi t2{Programma(0, 0, 0)};
    for (uint8_t c : {0, 1}) {
        AggiungiNota(t2, 2000, 100, c, 60, 100);
        AggiungiNota(t2, 2130, 100, c, 62, 100);
    }
    std::string rapporto;
    const auto uscita = Corretto({t1, t2}, rapporto);
    // As strings, channel 0 has its note carried over the 30-tick gap, from 2100 to 2127, three
    // ticks before the next onset at 2130. On channel 1, a piano, the same note still ends at
    // 2100.
    EXPECT_NE(std::find(uscita[1].begin(), uscita[1].end(), "2127:80.0.3C.00"), uscita[1].end());
    EXPECT_NE(std::find(uscita[1].begin(), uscita[1].end(), "2100:80.1.3C.00"), uscita[1].end());
    EXPECT_NE(rapporto.find("ch1:prog48/"), std::string::npos);
    EXPECT_NE(rapporto.find("ch2:prog0/"), std::string::npos);
}

// A song of one track with the letters to switch on and the complete output expected from it.
struct TCasoRipetuta {
    const char* Nome;
    const char* Gruppi;
    std::vector<TEventoMidi> Note;
    std::vector<std::string> Attese;
};

class NoteRipetute : public Correttore, public testing::WithParamInterface<TCasoRipetuta> {};

TEST_P(NoteRipetute, Riparazione) {
    StatoMidiCorrector.GruppiCorrezione = GetParam().Gruppi;
    std::string rapporto;
    // The lines are compared in order, so at tick 100 the inserted note-off has to come before the
    // repeated note-on.
    EXPECT_EQ(Corretto({GetParam().Note}, rapporto)[0], GetParam().Attese);
}

// In Riparata the inserted note-off carries velocity 40 hex, which tells it from the written ones
// at 0. PocheNoteOff has one note-off for two note-ons and stays as it is. LetteraSpenta shows
// that the other letters leave the repeat alone, and Batteria that channel 9 is left out even with
// R on.
INSTANTIATE_TEST_SUITE_P(
    Casi, NoteRipetute,
    testing::Values(
        // The repeat gets a note-off just before it; the surplus note-off at 200 goes.
        TCasoRipetuta{"Riparata", "R",
                      {Nota(0, 0, 60, 90), Nota(100, 0, 60, 91), Spenta(200, 0, 60), Spenta(300, 0, 60)},
                      {"0:90.0.3C.5A", "100:80.0.3C.40", "100:90.0.3C.5B", "300:80.0.3C.00"}},
        TCasoRipetuta{"PocheNoteOff", "R",
                      {Nota(0, 0, 60, 90), Nota(100, 0, 60, 91), Spenta(300, 0, 60)},
                      {"0:90.0.3C.5A", "100:90.0.3C.5B", "300:80.0.3C.00"}},
        TCasoRipetuta{"LetteraSpenta", "FAVMBCPG",
                      {Nota(0, 0, 60, 90), Nota(100, 0, 60, 91), Spenta(200, 0, 60), Spenta(300, 0, 60)},
                      {"0:90.0.3C.5A", "100:90.0.3C.5B", "200:80.0.3C.00", "300:80.0.3C.00"}},
        TCasoRipetuta{"Batteria", "R",
                      {Nota(0, 9, 36, 90), Nota(100, 9, 36, 91), Spenta(200, 9, 36), Spenta(300, 9, 36)},
                      {"0:90.9.24.5A", "100:90.9.24.5B", "200:80.9.24.00", "300:80.9.24.00"}}),
    [](const testing::TestParamInfo<TCasoRipetuta>& p) { return std::string(p.param.Nome); });

// What each letter switches: a one-channel song changed by the letter's passes alone. With
// every other letter on, the song comes out as it went in; with the letter alone it carries
// the change.
struct TCasoLettera {
    char Lettera;
    std::vector<TEventoMidi> Eventi;
    const char* Cambiato;  // an event of the output with the letter on; empty: nothing changes
};

std::vector<TEventoMidi> Canale0(uint8_t programma, std::vector<TEventoMidi> eventi) {
    // The program goes in front of the tick-0 notes, so the channel has its instrument before it
    // plays.
    eventi.insert(eventi.begin(), Programma(0, 0, programma));
    return eventi;
}

// Builds notes on channel 0 at velocity 100 from triples of start tick, end tick and pitch. The
// second value is an end, not a length as in AggiungiNota.
std::vector<TEventoMidi> Suonate(std::initializer_list<std::array<int64_t, 3>> note) {
    std::vector<TEventoMidi> e;
    for (const auto& [inizio, fine, nota] : note) {
        e.push_back(Nota(inizio, 0, static_cast<uint8_t>(nota), 100));
        e.push_back(Spenta(fine, 0, static_cast<uint8_t>(nota)));
    }
    return e;
}

// Appends without sorting: in the case for Z the controller at tick 0 ends up behind notes that
// start at 1000.
std::vector<TEventoMidi> ConEventi(std::vector<TEventoMidi> a, const std::vector<TEventoMidi>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<TEventoMidi> Ondeggio() {
    std::vector<TEventoMidi> e = Suonate({{0, 960, 60}});
    // Six bends 70 ticks apart, from 130 to 480, swing around the centre of 8192: 0x43 with 0x10
    // is 8592, or +400, and 0x3C with 0x10 is 7696, or -496.
    for (int k = 0; k < 6; ++k) e.push_back(Messaggio(130 + 70 * k, 0xE0, 0, 0x10, k % 2 ? 0x3C : 0x43));
    return e;
}

std::vector<TEventoMidi> Tremolo() {
    std::vector<TEventoMidi> e = Suonate({{0, 1200, 60}});
    const uint8_t valori[] = {90, 100, 92, 98, 91, 99};
    // Six expression values 96 ticks apart that rise and fall in turn; the highest is 100.
    for (int k = 0; k < 6; ++k) e.push_back(Controllo(96 * k, 0, 11, valori[k]));
    return e;
}

// Runs one song under different letter sets. A run counts as leaving the song alone when its
// sorted lines equal those of the input file.
class Lettere : public Correttore, public testing::WithParamInterface<TCasoLettera> {
protected:
    std::vector<std::string> Uscita(const std::string& gruppi) {
        StatoMidiCorrector.GruppiCorrezione = gruppi;
        std::string rapporto;
        return Ordinate(Corretto({TArrayEventi(GetParam().Eventi.begin(), GetParam().Eventi.end())}, rapporto));
    }
    static std::vector<std::string> Ordinate(const std::vector<std::vector<std::string>>& tracce) {
        // at throws on an output without tracks, which fails the test instead of reading past the
        // end.
        std::vector<std::string> righe = tracce.at(0);
        std::sort(righe.begin(), righe.end());
        return righe;
    }
};

TEST_P(Lettere, SoloLaLetteraCambia) {
    const TCasoLettera& c = GetParam();
    const std::string ingresso = ScriviCanzone(cartella_.file("lettera.mid"), {TArrayEventi(c.Eventi.begin(), c.Eventi.end())});
    // The input is read back from its file, so both sides of the comparison have been through
    // writing and parsing.
    const std::vector<std::string> originale = Ordinate(DescriviTracce(ingresso));
    std::string altre = "FAVMBCPRGXZ";
    // What remains is the full set of letters without the one under test.
    altre.erase(altre.find(c.Lettera), 1);
    EXPECT_EQ(Uscita(altre), originale);
    const std::vector<std::string> conLettera = Uscita(std::string(1, c.Lettera));
    if (std::string(c.Cambiato).empty()) {
        EXPECT_EQ(conLettera, originale);
    } else {
        EXPECT_NE(std::find(conLettera.begin(), conLettera.end(), c.Cambiato), conLettera.end()) << c.Cambiato;
        // The expected line must also be missing from the input; otherwise finding it in the
        // output would prove nothing.
        EXPECT_EQ(std::find(originale.begin(), originale.end(), c.Cambiato), originale.end()) << c.Cambiato;
    }
}

// Most values follow from the profiles. F stretches 40 ticks to the minimum of 80, B 10 to 40 and
// C 10 to 30; P adds a tail of 40 to a note of 100. A and V end the first note at 127, three ticks
// before the next at 130. M centres the first bend (00.40 is 8192), X raises the first 90 to 100
// (64), and Z puts expression back to 100 three ticks before the note-off at 2920. For G the empty
// text means that nothing may change.
INSTANTIATE_TEST_SUITE_P(
    Casi, Lettere,
    testing::Values(TCasoLettera{'F', Canale0(73, Suonate({{0, 40, 60}})), "80:80.0.3C.00"},
                    TCasoLettera{'A', Canale0(48, Suonate({{0, 100, 60}, {130, 300, 62}})), "127:80.0.3C.00"},
                    TCasoLettera{'V', Canale0(52, Suonate({{0, 100, 60}, {130, 300, 62}})), "127:80.0.3C.00"},
                    TCasoLettera{'M', Canale0(21, Ondeggio()), "130:E0.0.00.40"},
                    TCasoLettera{'B', Canale0(33, Suonate({{0, 10, 40}})), "40:80.0.28.00"},
                    TCasoLettera{'C', Canale0(25, Suonate({{0, 10, 60}})), "30:80.0.3C.00"},
                    TCasoLettera{'P', Canale0(90, Suonate({{0, 100, 60}})), "140:80.0.3C.00"},
                    TCasoLettera{'R', Canale0(0, {Nota(0, 0, 60, 90), Nota(100, 0, 60, 91), Spenta(200, 0, 60),
                                                  Spenta(300, 0, 60)}),
                                 "100:80.0.3C.40"},
                    TCasoLettera{'G', Canale0(0, Suonate({{0, 10, 60}, {10, 20, 60}})), ""},
                    TCasoLettera{'X', Canale0(0, Tremolo()), "0:B0.0.0B.64"},
                    TCasoLettera{'Z', Canale0(46, ConEventi(Suonate({{1000, 2920, 60}}), {Controllo(0, 0, 11, 100)})),
                                 "2917:B0.0.0B.64"}),
    [](const testing::TestParamInfo<TCasoLettera>& p) { return std::string(1, p.param.Lettera); });

// Pins the names and order of the passes, since later passes work on what earlier ones leave. A
// pass that is added, renamed or moved has to be changed here too.
TEST(OrdinePassi, OrdineDellaCorsa) {
    std::vector<std::string> nomi;
    for (const TPassoCorrettore& p : OrdinePassiCorrettore()) nomi.push_back(p.Nome);
    EXPECT_EQ(nomi, (std::vector<std::string>{"CorreggiWheelChitarra (wheelSfz)",
                                              "AppiattisciTremoloCC11 (X)",
                                              "AggiungiCrescendoNoteLunghe (Z)",
                                              "RiparaNoteRipetute (R)",
                                              "CorreggiLunghezzeNote",
                                              "RegolaVibratoBend",
                                              "LimitaCaduteCC11",
                                              "RimuoviBendEccessiviChitarra",
                                              "RimuoviMicroBendChitarra",
                                              "AllineaBendSemitonoChitarra",
                                              "UnisciRibattutiChitarraDistorta",
                                              "CorreggiTerzeAccordiChitarra",
                                              "RiarticolaBendPad (P)",
                                              "CorreggiWheelChitarra",
                                              "RiordinaBendChitarra",
                                              "RilasciaBendResiduiChitarra",
                                              "DiradaFigureVelociChitarre",
                                              "ConvertiScivolate",
                                              "AssorbiAbbellimentiAccordo",
                                              "BendInNoteBasso (B)",
                                              "NeutralizzaBendAccordiFiati (F)",
                                              "BilanciaVelocityFiati (F)",
                                              "ChiusureFrasiFiati",
                                              "RapportoWheelChitarra"}));
    // Phases never go back.
    TFasePasso fase = TFasePasso::fpPrimaDelleTracce;
    for (const TPassoCorrettore& p : OrdinePassiCorrettore()) {
        // Compares the numeric values of the enum, so its declaration order has to follow the run
        // order. Neighbouring passes may share a phase.
        EXPECT_GE(static_cast<int>(p.Fase), static_cast<int>(fase)) << p.Nome;
        fase = p.Fase;
    }
}

// The note from 0 to 760 gets a tail of 40 and ends at 800. The bend at 400 then splits it: pitch
// 60 stops there, 62 (3E) starts and runs to 800, and the bend itself is written back as centre.
TEST_F(Correttore, CodaDelPadPrimaDeiGradini) {
    // The release tail (per-track step) lengthens the note before the pad pass splits it, so
    // the upper step ends 40 units after the written note-off (and stays too short for a vibrato).
    TArrayEventi t{Programma(0, 0, 89)};
    AggiungiNota(t, 0, 760, 0, 60, 100);
    // 127 and 127 give 16383, the top of the wheel, which the pad pass turns into a step of two
    // semitones.
    t.push_back(Messaggio(400, 0xE0, 0, 127, 127));
    std::string rapporto;
    EXPECT_EQ(Corretto({t}, rapporto)[0],
              (std::vector<std::string>{"0:C0.0.59.00", "0:90.0.3C.64", "400:E0.0.00.40", "400:80.0.3C.00",
                                        "400:90.0.3E.64", "800:80.0.3E.00"}));
}

// Hook that agrees to each request whatever its arguments, so the role of the channel cannot hold
// back a closure.
bool Sempre(int32_t, double) { return true; }

// A flute phrase whose last note gets a closure when the role map lets it.
std::vector<TArrayEventi> FraseDiFlauto() {
    TArrayEventi t{Programma(0, 0, 73), Controllo(0, 0, 11, 100)};
    AggiungiNota(t, 0, 200, 0, 60, 90);
    AggiungiNota(t, 240, 200, 0, 62, 85);
    AggiungiNota(t, 480, 200, 0, 64, 88);
    // Ends at 1296, which leaves 960 ticks of silence, two quarter notes at 480, before the last
    // note at 2256. The earlier gaps are 40 ticks.
    AggiungiNota(t, 720, 576, 0, 65, 80);
    AggiungiNota(t, 2256, 200, 0, 67, 90);
    return {t};
}

size_t ContaCC11(const std::vector<std::string>& righe) {
    return static_cast<size_t>(std::count_if(righe.begin(), righe.end(), [](const std::string& r) {
        // Matches controller 11 (0B) on channel 0 at any tick and with any value; the leading
        // colon ties the match to the start of the message.
        return r.find(":B0.0.0B.") != std::string::npos;
    }));
}

// The first run adds a closure and puts a marker event at the head of the track. A second run on
// that output must find the marker and add no further closure.
TEST_F(Correttore, MarcatoreFermaLaSecondaCorsa) {
    StatoMidiCorrector.HookIntenzioneFiati = Sempre;
    std::string rapporto;
    const auto prima = Corretto(FraseDiFlauto(), rapporto);
    EXPECT_NE(rapporto.find("chiusure fiati ch1: 1 applicate su 2 terminali"), std::string::npos) << rapporto;
    // The input has a single expression event; the others come from the closure.
    EXPECT_EQ(ContaCC11(prima[0]), 27u);
    EXPECT_EQ(prima[0][0], "0:FF/7F[5A4F525F57494E445F454E445F56335F52554F4C4F]");
    const std::string seconda = CorreggiFile(uscite_.back());
    rapporto = StatoMidiCorrector.ChiusureFiatiRapporto.Prendi();
    EXPECT_EQ(rapporto.find("chiusure fiati"), std::string::npos) << rapporto;
    // The same 27 as after the first run: nothing was added and nothing was lost.
    EXPECT_EQ(ContaCC11(DescriviTracce(seconda)[0]), 27u);
}

TEST_F(Correttore, RapportiDiCorseParalleleInteri) {
    // Two songs on several threads at once: each run's lines arrive together.
    std::vector<std::string> ingressi;
    // Two programs, so that lines from different runs can be told apart in the shared report.
    for (uint8_t programma : {25, 26}) {
        TArrayEventi t{Programma(0, 0, programma)};
        AggiungiNota(t, 0, 10, 0, 60, 100);
        ingressi.push_back(ScriviCanzone(cartella_.file("p" + std::to_string(programma) + ".mid"), {t}));
    }
    std::vector<std::thread> fili;
    for (int k = 0; k < 8; ++k)
        fili.emplace_back([&ingressi, k] {
            // Set inside each thread, before its first correction.
            CedeUIDisabilitata = true;
            for (int volta = 0; volta < 3; ++volta) {
                std::string uscita;
                // The threads delete their own outputs and leave uscite_ alone, which they would
                // otherwise change at the same time. A failed run is not reported here but leaves
                // the count below 24.
                if (CorreggiEspressioneFiati(ingressi[k % 2], uscita, false)) fs::remove(uscita);
            }
        });
    // The report is taken after all threads have ended, so it holds the lines of each run.
    for (std::thread& f : fili) f.join();
    const std::string rapporto = StatoMidiCorrector.ChiusureFiatiRapporto.Prendi();
    // Matches a correction line with the state line directly after it and captures the program
    // from both. A line from another run in between would break the match.
    const std::regex corsa("\n  correzioni MIDI ch1 \\(GM(2[56])\\)[^\n]*\n  wheel chitarra stato: [^\n]* ch1:prog(2[56])/");
    int corse = 0;
    for (auto it = std::sregex_iterator(rapporto.begin(), rapporto.end(), corsa); it != std::sregex_iterator(); ++it) {
        // Both lines must name the same program, so they come from a run on the same song.
        EXPECT_EQ((*it)[1], (*it)[2]);
        ++corse;
    }
    // Eight threads with three runs each.
    EXPECT_EQ(corse, 24);
}

}  // namespace
