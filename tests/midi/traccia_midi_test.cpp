/*
 * Checks the reading and writing of MIDI track data, from single variable-length quantities up to
 * whole files, along with sorting, tick rescaling and merging. Simple cases sit in two parameter
 * tables that pair raw bytes with events. Order keys tie the parts together: the reader numbers
 * events as it keeps them, a file read offsets the numbers by track, and sorting uses them to
 * settle equal ticks. A merged read followed by OrdinaEventi serves as the reference for the
 * sorted read.
 */
#include "midi/traccia_midi.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

using Righe = std::vector<std::string>;

TArrayEventi Leggi(const Bytes& corpo) {
    TArrayEventi lista{Nota(99, 0, 1, 1)};  // the reader must empty the list first
    // Reading succeeds even on a body that breaks off: the events before the break are kept and
    // the broken one is left out.
    EXPECT_TRUE(LeggiTraccia(corpo, lista));
    return lista;
}

// The list is taken by value because writing may sort it, and the table entries must stay as
// given.
Bytes Scrivi(TArrayEventi lista) {
    Bytes corpo;
    ScriviTraccia(corpo, lista);
    return corpo;
}

// The body has no chunk header. Expected lines read tick, status, channel and data; meta and
// system events show a type and the payload in brackets, as in 0:FF/01[41].
struct CasoLettura {
    const char* nome;
    Bytes corpo;
    Righe attesi;
};

class LetturaTraccia : public ::testing::TestWithParam<CasoLettura> {};

TEST_P(LetturaTraccia, GivesTheExpectedEvents) {
    EXPECT_EQ(Descrivi(Leggi(GetParam().corpo)), GetParam().attesi);
}

// Deltas hold seven bits per byte: 81 00 is 1 x 128 + 0, so the first tick is 128, and 16 more
// give 144. A status stays in force across meta and system events, so 3E 50 is again a note on
// channel 3. The length 8F FF FF FF 7F is 4294967295 with one byte behind it, hence a cut. The
// six-byte delta comes to 2 to the 35th, whose low 32 bits are 0.
INSTANTIATE_TEST_SUITE_P(
    CraftedBodies, LetturaTraccia,
    ::testing::Values(
        CasoLettura{"Empty", {}, {}},
        CasoLettura{"DeltasAccumulate", {0x81, 0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x00},
                    {"128:90.0.3C.40", "144:80.0.3C.00"}},
        CasoLettura{"RunningStatusAcrossMetaAndSysEx",
                    {0x00, 0x93, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3E, 0x50},
                    {"0:90.3.3C.40", "0:FF/01[41]", "0:F0/00[F7]", "0:90.3.3E.50"}},
        CasoLettura{"NoteOnVelocityZeroKept", {0x00, 0x90, 0x3C, 0x00}, {"0:90.0.3C.00"}},
        CasoLettura{"OneDataByteMessages", {0x00, 0xC5, 0x10, 0x00, 0x11, 0x00, 0xD5, 0x20},
                    {"0:C0.5.10.00", "0:C0.5.11.00", "0:D0.5.20.00"}},
        CasoLettura{"EmptyPayloads", {0x00, 0xF0, 0x00, 0x00, 0xFF, 0x2F, 0x00}, {"0:F0/00[]", "0:FF/2F[]"}},
        CasoLettura{"OtherSystemStatusHasLengthAndPayload", {0x00, 0xF1, 0x01, 0x05, 0x00, 0x90, 0x3C, 0x40},
                    {"0:F1/00[05]", "0:90.0.3C.40"}},
        CasoLettura{"CutInDelta", {0x00, 0x90, 0x3C, 0x40, 0x81}, {"0:90.0.3C.40"}},
        CasoLettura{"CutAfterDelta", {0x00, 0x90, 0x3C, 0x40, 0x00}, {"0:90.0.3C.40"}},
        CasoLettura{"CutInDataByte", {0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3C}, {"0:90.0.3C.40"}},
        CasoLettura{"CutInMetaType", {0x00, 0xFF}, {}},
        CasoLettura{"CutInLength", {0x00, 0xFF, 0x01, 0x81}, {}},
        CasoLettura{"CutInPayload", {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x05, 0x41, 0x42}, {"0:90.0.3C.40"}},
        CasoLettura{"HugeDeclaredLengthIsACut", {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x41}, {}},
        CasoLettura{"DataByteBeforeAnyStatusDropped", {0x00, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x40}, {"0:90.0.3C.40"}},
        CasoLettura{"LongQuantityKeepsLow32Bits", {0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40},
                    {"0:90.0.3C.40"}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(LetturaTraccia, OrderKeyIsTheIndexOfKeptEvents) {
    // The two stray data bytes are dropped and use up no number, so the note is still event 0.
    const TArrayEventi lista = Leggi({0x00, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].Ordine, 0);
    EXPECT_EQ(lista[1].Ordine, 1);
}

struct CasoScrittura {
    const char* nome;
    TArrayEventi lista;
    Bytes attesi;
};

class ScritturaTraccia : public ::testing::TestWithParam<CasoScrittura> {};

TEST_P(ScritturaTraccia, GivesTheExpectedBytes) { EXPECT_EQ(Scrivi(GetParam().lista), GetParam().attesi); }

TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2, int32_t ordine = 0) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = canale;
    e.Dato1 = d1;
    e.Dato2 = d2;
    e.Ordine = ordine;
    return e;
}

// Meta supplies an event with a payload, and then just the type is replaced. The leftover meta
// type 0 does not reach the output, because for these types the status is followed at once by the
// length, as in F0 02 7E F7.
TEventoMidi Sistema(int64_t tick, uint8_t tipo, Bytes dati, int32_t ordine = 0) {
    TEventoMidi e = Meta(tick, 0, std::move(dati), ordine);
    e.Tipo = tipo;
    return e;
}

// Equal ticks go by order key, so at tick 10 the note with key 0 precedes the one with key 1, and
// the status byte is repeated each time. An end of track at 5 before a note at 20 is moved behind
// it: delta 20 (0x14) for the note, 0 for the end. Of two ends the first stays where it is. A
// delta of 2 to the 40th is cut to the four-byte maximum, FF FF FF 7F.
INSTANTIATE_TEST_SUITE_P(
    CraftedLists, ScritturaTraccia,
    ::testing::Values(
        CasoScrittura{"SortsAndWritesEveryStatus",
                      {Nota(10, 1, 0x3C, 0x40, 1), Nota(0, 1, 0x3E, 0x41, 0), Nota(10, 1, 0x40, 0x42, 0)},
                      {0x00, 0x91, 0x3E, 0x41, 0x0A, 0x91, 0x40, 0x42, 0x00, 0x91, 0x3C, 0x40}},
        CasoScrittura{"EndOfTrackBeforeLaterEventsGoesLastWithDeltaZero",
                      {FineTraccia(5), Nota(20, 0, 0x3C, 0x40)},
                      {0x14, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
        CasoScrittura{"OnlyTheLaterOfTwoEndsMoves",
                      {FineTraccia(0, 0), FineTraccia(0, 1), Nota(3, 0, 0x3C, 0x40)},
                      {0x00, 0xFF, 0x2F, 0x00, 0x03, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}},
        CasoScrittura{"NoEndWrittenWhenNoneGiven", {Nota(0, 0, 0x3C, 0x40)}, {0x00, 0x90, 0x3C, 0x40}},
        CasoScrittura{"HugeDeltaClampedToFourBytes",
                      {Nota(0, 0, 1, 1), Nota(int64_t{1} << 40, 0, 2, 2)},
                      {0x00, 0x90, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x02, 0x02}},
        CasoScrittura{"OneDataByteMessages", {Evento(0, 0xC0, 2, 5, 0), Evento(0, 0xD0, 2, 9, 0, 1)},
                      {0x00, 0xC2, 0x05, 0x00, 0xD2, 0x09}},
        CasoScrittura{"SystemEventsWithLengthAndPayload",
                      {Sistema(0, 0xF0, {0x7E, 0xF7}), Sistema(0, 0xF1, {0x05}), Sistema(0, 0xFE, {})},
                      {0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0xF1, 0x01, 0x05, 0x00, 0xFE, 0x00}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(ScritturaTraccia, QuantityBoundaries) {
    // The size grows at powers of 128: 0x7F fits one byte, 0x80 needs two. Values above 0x0FFFFFFF
    // are written as that maximum, so they read back smaller than they went in.
    const std::vector<std::pair<uint32_t, Bytes>> casi = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [valore, attesi] : casi) {
        Bytes uscita;
        ScriviVLQ(uscita, valore);
        EXPECT_EQ(uscita, attesi) << valore;
        size_t pos = 0;
        uint32_t riletto = 0;
        EXPECT_TRUE(LeggiVLQ(uscita, pos, riletto));
        EXPECT_EQ(riletto, std::min<uint32_t>(valore, 0x0FFFFFFF));
    }
}

// A list is written as it comes while it is in order; one found out of order only near its
// end must still come out sorted, after what the output held before, and be left sorted.
TEST(ScritturaTraccia, ListOutOfOrderNearItsEndIsWrittenSorted) {
    TArrayEventi lista{Nota(0, 0, 1, 1), Nota(5, 0, 2, 2), Nota(7, 0, 3, 3), Nota(3, 0, 4, 4), FineTraccia(9)};
    Bytes uscita{0xAA};
    ScriviChunkTraccia(uscita, lista);
    // The length 0x14 counts four notes and the end, 5 x 4 = 20 bytes, and not the AA already
    // there. Sorted ticks 0, 3, 5, 7, 9 give deltas 0, 3, 2, 2, 2.
    EXPECT_EQ(uscita, (Bytes{0xAA, 'M',  'T',  'r',  'k',  0,    0,    0,    0x14, 0x00, 0x90, 0x01, 0x01, 0x03, 0x90,
                             0x04, 0x04, 0x02, 0x90, 0x02, 0x02, 0x02, 0x90, 0x03, 0x03, 0x02, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(Descrivi(lista), Descrivi(TArrayEventi{Nota(0, 0, 1, 1), Nota(3, 0, 4, 4), Nota(5, 0, 2, 2),
                                                     Nota(7, 0, 3, 3), FineTraccia(9)}));
}

TEST(ScritturaTraccia, WhatIsWrittenReadsBackTheSame) {
    TArrayEventi lista{Meta(0, 0x51, {0x07, 0xA1, 0x20}), Evento(0, 0xB0, 3, 7, 100, 1), Nota(0, 3, 60, 90, 2),
                       Evento(96, 0x80, 3, 60, 0, 3), Evento(96, 0xE0, 3, 0x00, 0x40, 4),
                       Evento(100, 0xA0, 3, 60, 5, 5), Sistema(100, 0xF0, {0x43, 0x10, 0xF7}, 6),
                       Sistema(101, 0xF2, {0x01, 0x02}, 7), FineTraccia(200, 9)};
    // Order keys are not part of the text: the end of track goes in with 9 and comes back with its
    // index, 8.
    const TArrayEventi riletta = Leggi(Scrivi(lista));
    EXPECT_EQ(Descrivi(riletta), Descrivi(lista));
}

class LetturaFile : public ::testing::Test {
protected:
    CartellaTest cartella;
    // cartella must stay declared before nome, whose initializer uses it, since members are built
    // in order of declaration.
    std::string nome = cartella.file("song.mid");
    uint16_t divisione = 0;
    TArrayEventi lista;

    // Within the fixture this hides the free Leggi: it takes a whole file, header included, and
    // leaves its results in divisione and lista.
    bool Leggi(const Bytes& contenuto) {
        ScriviFile(nome, contenuto);
        return LeggiTutteTracceMidi(nome, divisione, lista);
    }
};

const Bytes kCorpoNota{0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};

TEST_F(LetturaFile, MergesTracksWithTrackOrderKeys) {
    ASSERT_TRUE(Leggi(FileMidi(1, 2, 96, {ChunkTraccia(kCorpoNota), ChunkTraccia(kCorpoNota)})));
    EXPECT_EQ(divisione, 96);
    ASSERT_EQ(lista.size(), 4u);
    EXPECT_EQ(lista[0].Ordine, 0);
    EXPECT_EQ(lista[1].Ordine, 1);
    // Keys are track index x 1,000,000 plus position in the track, so ties between tracks fall in
    // track order.
    EXPECT_EQ(lista[2].Ordine, 1'000'000);
    EXPECT_EQ(lista[3].Ordine, 1'000'001);
}

TEST_F(LetturaFile, DivisionFallsBackTo480) {
    // 0 gives no ticks per quarter note, and a value with the top bit set counts in time-code
    // frames; both are read as 480.
    for (uint16_t letta : {uint16_t{0}, uint16_t{0xE728}}) {
        ASSERT_TRUE(Leggi(FileMidi(0, 0, letta, {})));
        EXPECT_EQ(divisione, 480) << letta;
        EXPECT_TRUE(lista.empty());
    }
}

TEST_F(LetturaFile, ForeignChunkEndsReadingWithTheTracksBefore) {
    Bytes estraneo{'X', 'F', 'I', 'H', 0, 0, 0, 1, 0};
    // Reading stops at the XFIH chunk and still succeeds, so the track after it adds nothing to
    // the list.
    ASSERT_TRUE(Leggi(FileMidi(1, 3, 96, {ChunkTraccia(kCorpoNota), estraneo, ChunkTraccia(kCorpoNota)})));
    EXPECT_EQ(lista.size(), 2u);
}

TEST_F(LetturaFile, ChunkLongerThanTheFileReadsTheRest) {
    ASSERT_TRUE(Leggi(FileMidi(0, 1, 96, {ChunkTracciaConLunghezza(kCorpoNota, 0x7FFFFFFF)})));
    EXPECT_EQ(lista.size(), 2u);
}

TEST_F(LetturaFile, StopsBeforeATrackWhoseKeysWouldOverflow) {
    // Track 2147 still fits in 32 bits (2,147,000,000 + index); track 2148 would not.
    Bytes contenuto = FileMidi(1, 2150, 96, {});
    for (int i = 0; i < 2150; ++i) {
        const Bytes chunk = ChunkTraccia(kCorpoNota);
        contenuto.insert(contenuto.end(), chunk.begin(), chunk.end());
    }
    ASSERT_TRUE(Leggi(contenuto));
    // Tracks 0 to 2147 are kept, 2148 of two events each, and the last key is 2147 x 1,000,000 +
    // 1, still under 2,147,483,647.
    ASSERT_EQ(lista.size(), 2148u * 2);
    EXPECT_EQ(lista.back().Ordine, 2'147'000'001);
}

TEST_F(LetturaFile, Failures) {
    EXPECT_FALSE(LeggiTutteTracceMidi("", divisione, lista));
    // A failed read leaves 480 in divisione, also at the end of the test, where the header with
    // the wrong tag says 96.
    EXPECT_EQ(divisione, 480);
    EXPECT_FALSE(LeggiTutteTracceMidi(cartella.file("missing.mid"), divisione, lista));
    EXPECT_FALSE(Leggi({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0}));
    Bytes sbagliato = FileMidi(0, 0, 96, {});
    sbagliato[3] = 'x';
    EXPECT_FALSE(Leggi(sbagliato));
    EXPECT_EQ(divisione, 480);
}

// The sorted read must give exactly the merged read sorted afterwards: same events, same
// order keys, ties between tracks in track order.
using TChiaveEvento = std::tuple<int64_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, Bytes, int32_t>;
std::vector<TChiaveEvento> Chiavi(const TArrayEventi& lista) {
    std::vector<TChiaveEvento> chiavi;
    for (const TEventoMidi& e : lista)
        chiavi.emplace_back(e.Tick, e.Tipo, e.Canale, e.Dato1, e.Dato2, e.TipoMeta, e.Dati, e.Ordine);
    return chiavi;
}

Bytes NoteStessoTick(size_t n) {
    Bytes corpo{0x00, 0x90, 0x3C, 0x40};
    for (size_t i = 1; i < n; ++i) corpo.insert(corpo.end(), {0x00, 0x3C, 0x40});  // running status
    return corpo;
}

TEST_F(LetturaFile, SortedReadEqualsTheMergedReadSorted) {
    const Bytes lenta{0x00, 0x90, 0x30, 0x40, 0x60, 0x80, 0x30, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    // fitta has a note at tick 96, the very tick where lenta closes its note and ends, so the
    // first case has ties across tracks.
    const Bytes fitta{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x30, 0xC1, 0x05, 0x30, 0x91, 0x40, 0x50,
                      0x30, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes tagliata{0x00, 0x92, 0x45, 0x40, 0x60, 0x92};
    Bytes moltiTracce = FileMidi(1, 2150, 96, {});
    for (int i = 0; i < 2150; ++i) {
        const Bytes chunk = ChunkTraccia(kCorpoNota);
        moltiTracce.insert(moltiTracce.end(), chunk.begin(), chunk.end());
    }
    const struct {
        const char* nome;
        Bytes file;
    } casi[] = {
        {"interleaved tracks and ties", FileMidi(1, 3, 96, {ChunkTraccia(lenta), ChunkTraccia(fitta), ChunkTraccia(lenta)})},
        {"cut last track", FileMidi(1, 2, 96, {ChunkTraccia(fitta), ChunkTraccia(tagliata)})},
        {"tracks past the order keys", moltiTracce},
        // A track of more than 1,000,000 events shares order keys with the next track.
        {"shared order keys", FileMidi(1, 2, 96, {ChunkTraccia(NoteStessoTick(1'000'002)), ChunkTraccia(kCorpoNota)})},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        ASSERT_TRUE(Leggi(caso.file));
        // The sort keeps list order for equal keys. In the shared keys case both tracks own
        // 1,000,000 and 1,000,001 at tick 0, and for the same key the first track's event must
        // come ahead of the second's.
        OrdinaEventi(lista);
        TArrayEventi ordinati{Nota(99, 0, 1, 1)};  // the reader must empty the list first
        uint16_t divisioneOrdinata = 0;
        ASSERT_TRUE(LeggiTutteTracceMidiOrdinate(nome, divisioneOrdinata, ordinati));
        EXPECT_EQ(divisioneOrdinata, divisione);
        EXPECT_EQ(Chiavi(ordinati), Chiavi(lista));
    }
    EXPECT_FALSE(LeggiTutteTracceMidiOrdinate(cartella.file("missing.mid"), divisione, lista));
}

TEST(OrdinaEventi, ByTickThenOrderKeepingEqualKeysInListOrder) {
    // The first data byte labels the notes. Tick -3 leads, tick 0 follows despite the greatest
    // key, then at tick 5 comes key -1, and last notes 1 and 4, which share key 2 and keep their
    // list order.
    TArrayEventi lista{Nota(5, 0, 1, 1, 2), Nota(5, 0, 2, 1, -1), Nota(-3, 0, 3, 1, 7), Nota(5, 0, 4, 1, 2),
                       Nota(0, 0, 5, 1, std::numeric_limits<int32_t>::max())};
    OrdinaEventi(lista);
    std::vector<int> note;
    for (const auto& e : lista) note.push_back(e.Dato1);
    EXPECT_EQ(note, (std::vector<int>{3, 5, 2, 1, 4}));
}

TEST(OrdinaEventi, LargeSortedReversedAndEqualInputs) {
    constexpr int kN = 300'000;
    TArrayEventi uguali(kN, Nota(7, 0, 0, 1, 3));
    // Tick and key are the same throughout, so the changing velocity alone reveals a swap.
    for (int i = 0; i < kN; ++i) uguali[static_cast<size_t>(i)].Dato2 = static_cast<uint8_t>(i % 128);
    TArrayEventi copia = uguali;
    OrdinaEventi(copia);
    EXPECT_EQ(Descrivi(copia), Descrivi(uguali));

    TArrayEventi inversa;
    // Up to three neighbours share a tick through i / 3 while the key still falls, so both parts
    // of the comparison are put to work.
    for (int i = kN; i > 0; --i) inversa.push_back(Nota(i / 3, 0, 0, 1, i));
    OrdinaEventi(inversa);
    EXPECT_TRUE(std::is_sorted(inversa.begin(), inversa.end(), [](const auto& a, const auto& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Ordine < b.Ordine;
    }));
}

TEST(RiscalaTickEventi, FactorsAndTiesToEven) {
    TArrayEventi lista{Nota(0, 0, 1, 1), Nota(3, 0, 1, 1), Nota(5, 0, 1, 1), Nota(97, 0, 1, 1)};
    TArrayEventi invariata = lista;
    RiscalaTickEventi(invariata, 480, 480);
    // A source division of 0 leaves the ticks alone, as equal divisions do.
    RiscalaTickEventi(invariata, 0, 480);
    EXPECT_EQ(Descrivi(invariata), Descrivi(lista));

    TArrayEventi per5 = lista;
    RiscalaTickEventi(per5, 96, 480);
    EXPECT_EQ(per5[3].Tick, 485);

    TArrayEventi meta = lista;
    // Halving odd ticks leaves halves, which go to the even neighbour: 1.5 and 2.5 both give 2.
    RiscalaTickEventi(meta, 480, 240);
    EXPECT_EQ(meta[1].Tick, 2);   // 1.5
    EXPECT_EQ(meta[2].Tick, 2);   // 2.5
    EXPECT_EQ(meta[3].Tick, 48);  // 48.5
}

TEST(FondiEventiMidi, KeepsFirstListEndsAndDropsTheSecond) {
    // The second list is appended after the first with its end of track left out, so the result is
    // not sorted: tick 10 stands before tick 5.
    const TArrayEventi fusa = FondiEventiMidi({Nota(0, 0, 1, 1), FineTraccia(10)}, {FineTraccia(0), Nota(5, 1, 2, 2)});
    EXPECT_EQ(Descrivi(fusa), (Righe{"0:90.0.01.01", "10:FF/2F[]", "5:90.1.02.02"}));
}

}  // namespace
