/*
 * Checks the walk over the raw bytes of a track, which gives one event at a time and then says why
 * and at which tick it ended. Each crafted body is walked under a set of rules, its events are
 * turned into short text lines, and these are compared together with the end reason and the final
 * tick. The rules decide what happens with overlong quantities, data without a status, payloads
 * past the end and unusual system statuses. Two further tests check the raw body of each event and
 * the agreement between the default rules and the reader that builds event lists.
 */
#include "midi/cammino_traccia.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "midi/traccia_midi.h"
#include "support/midi_builder.h"

namespace {

using Righe = std::vector<std::string>;

// "tick:status[data]" per event, "tick:FF/type[payload]" for a meta event.
std::string Riga(const TPassoTraccia& p) {
    // Room enough for the longest tick, 20 characters with its sign, plus the status or meta
    // prefix and the terminator.
    char testa[48];
    if (p.EMeta()) {
        std::snprintf(testa, sizeof testa, "%lld:FF/%02X[", static_cast<long long>(p.Tick), p.TipoMeta);
    } else {
        std::snprintf(testa, sizeof testa, "%lld:%02X[", static_cast<long long>(p.Tick), p.Stato);
    }
    std::string riga = testa;
    for (size_t i = 0; i < p.Dati.size(); ++i) {
        // Exactly a space, two hex digits and the terminator; a data byte never needs more than
        // two digits.
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", p.Dati[i]);
        riga += byte;
    }
    return riga + "]";
}

struct TEsito {
    Righe Eventi;
    TFineCammino Fine = TFineCammino::fcIntera;
    int64_t Tick = 0;
};

// Walks the body to its end, then asks once more. The end reason and tick are read after that
// extra call, so they also show that asking again does not move a finished walk.
TEsito Cammina(const Bytes& corpo, const TRegoleCammino& regole) {
    TEsito esito;
    TCamminoTraccia cammino(corpo, regole);
    TPassoTraccia passo;
    while (cammino.Prossimo(passo)) esito.Eventi.push_back(Riga(passo));
    EXPECT_FALSE(cammino.Prossimo(passo)) << "an ended walk stays ended";
    esito.Fine = cammino.Fine();
    esito.Tick = cammino.Tick();
    return esito;
}

// A null pointer leaves the default rules, and each function below changes just what its case
// needs. Plain function pointers also accept the lambda without captures used in the table.
TRegoleCammino Regole(void (*cambia)(TRegoleCammino&)) {
    TRegoleCammino r;
    if (cambia) cambia(r);
    return r;
}

// The default for long quantities stays in force: reading stops after four bytes and the next byte
// is taken as the start of the event.
void QuattroByteFinisce(TRegoleCammino& r) { r.MassimoByteVLQ = 4; }
void QuattroByteTermina(TRegoleCammino& r) {
    r.MassimoByteVLQ = 4;
    // Here the overlong quantity ends the walk with its own reason, and the final tick stays where
    // the last complete event left it.
    r.QuantitaLunga = TQuantitaLunga::qlTermina;
}
// Five groups of 7 bits make 35, more than 32 bits can hold, so the wider limit is paired with
// 64-bit arithmetic. The bytes 90 80 80 80 00 then give 2^32 instead of 0.
void CinqueByte64(TRegoleCammino& r) {
    r.MassimoByteVLQ = 5;
    r.Quantita64Bit = true;
}
void SenzaStatoTermina(TRegoleCammino& r) { r.DatoSenzaStato = TDatoSenzaStatoTraccia::dtTermina; }
// By default a payload longer than what is left is a cut and gives no event. With this rule the
// remaining bytes are delivered first, and the walk still ends as cut.
void CaricoTagliato(TRegoleCammino& r) { r.CaricoOltre = TCaricoOltre::coTaglia; }
// By default F1 is followed by a length and a payload. Here it takes two data bytes and also
// becomes the running status, so a later pair without a status is again an F1.
void SistemaComeCanale(TRegoleCammino& r) { r.AltroSistema = TAltroSistema::asComeCanale; }

struct CasoCammino {
    const char* nome;
    void (*regole)(TRegoleCammino&);
    Bytes corpo;
    Righe attesi;
    TFineCammino fine;
    int64_t tick;  // where the walk ends
};

class Cammino : public ::testing::TestWithParam<CasoCammino> {};

TEST_P(Cammino, GivesTheEventsAndTheEnd) {
    const CasoCammino& c = GetParam();
    const TEsito esito = Cammina(c.corpo, Regole(c.regole));
    EXPECT_EQ(esito.Eventi, c.attesi);
    EXPECT_EQ(esito.Fine, c.fine);
    EXPECT_EQ(esito.Tick, c.tick);
}

constexpr auto kIntera = TFineCammino::fcIntera;
constexpr auto kTaglio = TFineCammino::fcTaglio;

// Worked values: 81 80 80 80 is 1 << 21, or 2097152, the tick of the long quantity stopped at four
// bytes. With all six bytes read it is 1 << 35, whose low 32 bits are 0, so the tick does not
// move. The SysEx length 8F FF FF FF 7F is 0xFFFFFFFF, which must be limited to the one byte left
// without overflowing. Dropped pairs still add their delta: 2 and then 3 put the first note at 5.
INSTANTIATE_TEST_SUITE_P(
    CraftedBodies, Cammino,
    ::testing::Values(
        CasoCammino{"Empty", nullptr, {}, {}, kIntera, 0},
        CasoCammino{"RunningStatusAcrossMetaAndSysEx", nullptr,
                    {0x00, 0x93, 0x3C, 0x40, 0x01, 0xFF, 0x01, 0x01, 0x41, 0x00, 0xF0, 0x01, 0xF7, 0x02, 0x3E, 0x50,
                     0x00, 0xC1, 0x05, 0x00, 0x06},
                    {"0:93[3C 40]", "1:FF/01[41]", "1:F0[F7]", "3:93[3E 50]", "3:C1[05]", "3:C1[06]"}, kIntera, 3},
        CasoCammino{"SysExF7Packet", nullptr, {0x00, 0xF7, 0x02, 0x43, 0xF7}, {"0:F7[43 F7]"}, kIntera, 0},
        CasoCammino{"FourByteQuantity", QuattroByteFinisce, {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40},
                    {"268435455:90[3C 40]"}, kIntera, 0x0FFFFFFF},
        // Four groups are read; the fifth byte is then taken as a status.
        CasoCammino{"LongQuantityStoppedAtFourBytes", QuattroByteFinisce,
                    {0x00, 0x90, 0x3C, 0x40, 0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0x3E, 0x00},
                    {"0:90[3C 40]", "2097152:80[00 3E]"}, kTaglio, 0x200000},
        CasoCammino{"LongQuantityEndsTheTrack", QuattroByteTermina,
                    {0x00, 0x90, 0x3C, 0x40, 0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0x3E, 0x00}, {"0:90[3C 40]"},
                    TFineCammino::fcQuantitaLunga, 0},
        CasoCammino{"SixByteQuantityReadWholeKeepsLow32Bits", nullptr,
                    {0x00, 0x90, 0x3C, 0x40, 0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0x3E, 0x00},
                    {"0:90[3C 40]", "0:90[3E 00]"}, kIntera, 0},
        CasoCammino{"FiveByteQuantityIn32Bits", [](TRegoleCammino& r) { r.MassimoByteVLQ = 5; },
                    {0x90, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40}, {"0:90[3C 40]"}, kIntera, 0},
        CasoCammino{"FiveByteQuantityIn64Bits", CinqueByte64, {0x90, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40},
                    {"4294967296:90[3C 40]"}, kIntera, int64_t{1} << 32},
        CasoCammino{"CutInDelta", nullptr, {0x00, 0x90, 0x3C, 0x40, 0x81}, {"0:90[3C 40]"}, kTaglio, 0},
        CasoCammino{"CutAfterDeltaKeepsItsTicks", nullptr, {0x00, 0x90, 0x3C, 0x40, 0x05}, {"0:90[3C 40]"}, kTaglio,
                    5},
        CasoCammino{"CutInData", nullptr, {0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3C}, {"0:90[3C 40]"}, kTaglio, 0},
        CasoCammino{"CutInMetaType", nullptr, {0x00, 0xFF}, {}, kTaglio, 0},
        CasoCammino{"CutInMetaLength", nullptr, {0x00, 0xFF, 0x01, 0x81}, {}, kTaglio, 0},
        CasoCammino{"MetaPastEndIsACut", nullptr, {0x00, 0xFF, 0x01, 0x05, 0x41, 0x42}, {}, kTaglio, 0},
        CasoCammino{"MetaPastEndCutToWhatIsLeft", CaricoTagliato, {0x00, 0xFF, 0x01, 0x05, 0x41, 0x42},
                    {"0:FF/01[41 42]"}, kTaglio, 0},
        CasoCammino{"SysExPastEndCutToWhatIsLeft", CaricoTagliato, {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x41},
                    {"0:F0[41]"}, kTaglio, 0},
        CasoCammino{"DataBeforeAnyStatusDroppedInPairs", nullptr, {0x02, 0x3C, 0x40, 0x03, 0x90, 0x3C, 0x40},
                    {"5:90[3C 40]"}, kIntera, 5},
        CasoCammino{"DataBeforeAnyStatusWithoutItsPairIsACut", nullptr, {0x00, 0x3C}, {}, kTaglio, 0},
        CasoCammino{"DataBeforeAnyStatusEndsTheTrack", SenzaStatoTermina, {0x02, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x40},
                    {}, TFineCammino::fcSenzaStato, 2},
        CasoCammino{"OtherSystemStatusWithPayload", nullptr, {0x00, 0xF1, 0x01, 0x05, 0x00, 0x3C, 0x40},
                    {"0:F1[05]"}, kIntera, 0},
        CasoCammino{"OtherSystemStatusAsMessage", SistemaComeCanale, {0x00, 0xF1, 0x01, 0x05, 0x00, 0x3C, 0x40},
                    {"0:F1[01 05]", "0:F1[3C 40]"}, kIntera, 0},
        CasoCammino{"SysExUnderMessageRulesKeepsItsPayload", SistemaComeCanale,
                    {0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3E, 0x50},
                    {"0:90[3C 40]", "0:F0[F7]", "0:90[3E 50]"}, kIntera, 0}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(Cammino, BodyIsWhatFollowsTheStatusByte) {
    // The body of the tempo event keeps its type and length bytes, which the payload alone does
    // not have. The last note has no status byte of its own, so its body starts directly at the
    // first data byte.
    const Bytes corpo{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x40, 0x00, 0x3E, 0x41};
    TCamminoTraccia cammino(corpo);
    TPassoTraccia passo;
    std::vector<Bytes> corpi;
    while (cammino.Prossimo(passo)) corpi.emplace_back(passo.Corpo.begin(), passo.Corpo.end());
    EXPECT_EQ(corpi, (std::vector<Bytes>{{0x51, 0x03, 0x07, 0xA1, 0x20}, {0x3C, 0x40}, {0x3E, 0x41}}));
}

// The default rules are those of the event-list reader: both see the same events.
TEST(Cammino, DefaultRulesMatchTheTrackReader) {
    const std::vector<Bytes> corpi = {
        {0x00, 0x93, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3E, 0x50},
        {0x00, 0xF1, 0x01, 0x05, 0x00, 0x90, 0x3C, 0x40},
        {0x00, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xC2, 0x07},
        {0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40},
        {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x05, 0x41, 0x42},
        {0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3C},
    };
    for (const Bytes& corpo : corpi) {
        TArrayEventi lista;
        // The reader must accept even the bodies that end in the middle of an event, and return
        // those that came before the cut.
        ASSERT_TRUE(LeggiTraccia(corpo, lista));
        TCamminoTraccia cammino(corpo);
        TPassoTraccia passo;
        size_t i = 0;
        for (; cammino.Prossimo(passo); ++i) {
            // Fatal, since the next line indexes the list: a walk giving more events than the
            // reader stops here.
            ASSERT_LT(i, lista.size());
            const TEventoMidi& e = lista[i];
            EXPECT_EQ(passo.Tick, e.Tick);
            // In the list a system event keeps its whole status as type, with its payload beside
            // it, while a channel event has type and channel split apart. The walk gives the
            // undivided status, so it is split before comparing.
            if (passo.Stato >= 0xF0) {
                EXPECT_EQ(passo.Stato, e.Tipo);
                EXPECT_EQ(passo.TipoMeta, e.TipoMeta);
                EXPECT_EQ(Bytes(passo.Dati.begin(), passo.Dati.end()), e.Dati);
            } else {
                EXPECT_EQ(TipoStato(passo.Stato), e.Tipo);
                EXPECT_EQ(CanaleStato(passo.Stato), e.Canale);
                EXPECT_EQ(passo.Dato1(), e.Dato1);
                EXPECT_EQ(passo.Dato2(), e.Dato2);
            }
        }
        // Catches the opposite case, a walk that ends before the reader's list does.
        EXPECT_EQ(i, lista.size());
    }
}

}  // namespace
