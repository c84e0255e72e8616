/*
 * Checks how a song is cut into bars: the map of starts, lengths and signatures, the pickup found
 * from the bass, the first signature of a song, and the arithmetic beneath them. Songs are written
 * to a temporary file from event lists or raw chunks and read back by the function under test.
 * Signatures are held as numerator and power of two, so 6/8 appears as 6 and 3.
 */
#include "analysis/battute.h"

#include <gtest/gtest.h>

#include "analysis/brani_prova.h"
#include "support/file_temp.h"

namespace {

// Bass notes on the given tick of every bar (1920 ticks at division 480), changing pitch
// class each time, after one melody note at tick 0.
TArrayEventi BassoSfasato(int64_t scarto, int64_t battuta, int n = 20) {
    TArrayEventi t;
    AggiungiNota(t, 0, 240, 0, 72);
    for (int i = 0; i < n; ++i) AggiungiNota(t, scarto + i * battuta, 480, 1, i % 2 == 0 ? 40 : 43);
    return t;
}

// 6 bass notes on the downbeat, then 14 on the second beat: the whole song prefers the
// second beat, its first half does not.
TArrayEventi BassoCheCambia() {
    TArrayEventi t;
    AggiungiNota(t, 0, 240, 0, 72);
    // The bass starts split 6 on the downbeat to 14 on the second beat, yet among the first ten it
    // is 6 to 4 the other way.
    for (int i = 0; i < 20; ++i) AggiungiNota(t, (i < 6 ? 0 : 480) + i * 1920, 480, 1, i % 2 == 0 ? 40 : 43);
    return t;
}

struct TBattuta {
    int64_t Inizio, Durata;
    int32_t Numeratore, Esponente;
    bool operator==(const TBattuta&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TBattuta& b) {
    // Prints the exponent as stored: a 6/8 bar at tick 0 shows as 0+1440 6/3.
    return os << b.Inizio << "+" << b.Durata << " " << b.Numeratore << "/" << b.Esponente;
}

// Stops at the end of a map that is too short; the comparison then fails by size instead of
// reading past the vectors.
std::vector<TBattuta> Prime(const TMappaBattute& m, size_t n) {
    std::vector<TBattuta> battute;
    for (size_t i = 0; i < std::min(n, m.InizioBattuta.size()); ++i)
        battute.push_back({m.InizioBattuta[i], m.DurataBattuta[i], m.Numeratore[i], m.EsponenteDenominatore[i]});
    return battute;
}

}  // namespace

TEST(Battute, MappaDegliEsempi) {
    struct Caso {
        const char* nome;
        std::vector<TArrayEventi> tracce;
        // Tick that the map has to reach; with 0 the song's own end decides. A bar that ends
        // exactly there suffices: 1920 ticks of 4/4 make one bar.
        int64_t fineVoluta;
        // Length in ticks of the shortened first bar, 0 for none. With the bass on the second beat
        // it is 480, and bars start at 0, 480, 2400.
        int64_t anacrusi;
        bool regolare;
        std::vector<TBattuta> prime;
        // Follows from the end of the last note: at an offset of 480 that note runs from 36960 to
        // 37440, so the pickup needs 20 full bars after it, 21 in all.
        size_t numero;
    };
    // A signature that arrives inside a bar cuts it short: 3/4 at tick 960 leaves a first bar of
    // 960 ticks, stored as 2/4.
    const Caso casi[] = {
        {"4/4 senza firme, basso sul secondo tempo: anacrusi di un quarto",
         {BassoSfasato(480, 1920)}, 0, 480, false,
         {{0, 480, 1, 2}, {480, 1920, 4, 2}, {2400, 1920, 4, 2}}, 21},
        {"basso sul primo tempo: nessuna anacrusi", {BassoSfasato(0, 1920)}, 0, 0, true,
         {{0, 1920, 4, 2}, {1920, 1920, 4, 2}}, 20},
        {"basso sul terzo tempo (meta battuta): mai anacrusi", {BassoSfasato(960, 1920)}, 0, 0, true,
         {{0, 1920, 4, 2}}, 20},
        {"basso sul quarto tempo: anacrusi di tre quarti", {BassoSfasato(1440, 1920)}, 0, 1440, false,
         {{0, 1440, 3, 2}, {1440, 1920, 4, 2}}, 21},
        {"le due meta del basso non concordano: nessuna anacrusi", {BassoCheCambia()}, 0, 0, true,
         {{0, 1920, 4, 2}}, 20},
        {"solo 15 note di basso: nessuna ricerca", {BassoSfasato(480, 1920, 15)}, 0, 0, true, {{0, 1920, 4, 2}}, 15},
        {"3/4 poi 4/4 a 2880", {{EventoFirmaTempo(0, 3, 2), EventoFirmaTempo(2880, 4, 2), Nota(6000, 0, 60, 90)}},
         0, 0, false, {{0, 1440, 3, 2}, {1440, 1440, 3, 2}, {2880, 1920, 4, 2}, {4800, 1920, 4, 2}}, 4},
        {"cambio a meta battuta", {{EventoFirmaTempo(0, 4, 2), EventoFirmaTempo(960, 3, 2)}}, 4000, 0, false,
         {{0, 960, 2, 2}, {960, 1440, 3, 2}, {2400, 1440, 3, 2}, {3840, 1440, 3, 2}}, 4},
        {"6/8 con basso sul secondo tempo puntato: mai anacrusi",
         {{EventoFirmaTempo(0, 6, 3)}, BassoSfasato(720, 1440)}, 0, 0, true, {{0, 1440, 6, 3}}, 20},
        {"due firme allo stesso tick: vince l'ultima", {{EventoFirmaTempo(0, 3, 2)}, {EventoFirmaTempo(0, 2, 2)}},
         1000, 0, true, {{0, 960, 2, 2}, {960, 960, 2, 2}}, 2},
        {"numeratore 0 e potenza 7 ignorati",
         {{Meta(0, 0x58, {0, 2, 24, 8}), Meta(0, 0x58, {3, 7, 24, 8}), Meta(0, 0x58, {3})}}, 1920, 0, true,
         {{0, 1920, 4, 2}}, 1},
        {"firma troppo corta per una battuta: 4/4", {{EventoFirmaTempo(0, 1, 6)}}, 100, 0, true, {{0, 1920, 4, 2}}, 1},
        {"brano vuoto", {{}}, 0, 0, true, {{0, 1920, 4, 2}}, 1},
    };
    for (const Caso& c : casi) {
        CartellaTest cartella;
        const std::string brano = cartella.file("b.mid");
        ScriviBrano(brano, c.tracce);
        TMappaBattute m;
        ASSERT_TRUE(CostruisciMappaBattute(brano, m, c.fineVoluta)) << c.nome;
        EXPECT_EQ(m.Divisione, 480) << c.nome;
        EXPECT_EQ(m.Anacrusi, c.anacrusi) << c.nome;
        EXPECT_EQ(m.Regolare, c.regolare) << c.nome;
        EXPECT_EQ(Prime(m, c.prime.size()), c.prime) << c.nome;
        EXPECT_EQ(m.InizioBattuta.size(), c.numero) << c.nome;
        ASSERT_EQ(m.DurataBattuta.size(), m.InizioBattuta.size());
        // Bars have to join without gap or overlap, also after a pickup or a cut bar.
        for (size_t i = 1; i < m.InizioBattuta.size(); ++i)
            EXPECT_EQ(m.InizioBattuta[i], m.InizioBattuta[i - 1] + m.DurataBattuta[i - 1]) << c.nome;
    }
}

TEST(Battute, LimiteEFileIllegibili) {
    CartellaTest cartella;
    const std::string brano = cartella.file("b.mid");
    // A division with its top bit set counts parts of a frame, not ticks per quarter; the map
    // falls back to 480.
    ScriviBrano(brano, {{Nota(0, 0, 60, 90)}}, 0x8000 | 0x6428);
    TMappaBattute m;
    ASSERT_TRUE(CostruisciMappaBattute(brano, m, 100'000'000));
    EXPECT_EQ(m.Divisione, 480);
    // 100,000,000 ticks would need 52,084 bars of 1920, so here the limit ends the map and not the
    // requested tick.
    EXPECT_EQ(m.InizioBattuta.size(), 20'000u);
    EXPECT_EQ(m.InizioBattuta.back(), 19'999 * 1920);
    EXPECT_TRUE(m.Regolare);

    // The map still holds the bars from above, so a failed call has to empty it as well as return
    // false.
    EXPECT_FALSE(CostruisciMappaBattute(cartella.file("manca.mid"), m, 0));
    EXPECT_EQ(m.Divisione, 480);
    EXPECT_TRUE(m.InizioBattuta.empty() && m.DurataBattuta.empty() && m.Numeratore.empty() &&
                m.EsponenteDenominatore.empty());
    EXPECT_TRUE(m.Regolare);
    EXPECT_FALSE(CostruisciMappaBattute("", m, 0));
}

TEST(Battute, PrimaFirmaDelBrano) {
    struct Caso {
        const char* nome;
        std::vector<Bytes> chunk;
        bool trovata;
        int32_t numeratore, esponente;
    };
    // At equal ticks the first signature read wins here, whereas the bar map lets the last one
    // win.
    const Caso casi[] = {
        {"la piu presto vince tra le tracce",
         {ChunkEventi({EventoFirmaTempo(100, 3, 2)}), ChunkEventi({EventoFirmaTempo(0, 6, 3), EventoFirmaTempo(0, 2, 2)})},
         true, 6, 3},
        {"a parita di tick vince la prima letta",
         {ChunkEventi({EventoFirmaTempo(50, 5, 2)}), ChunkEventi({EventoFirmaTempo(50, 7, 3)})}, true, 5, 2},
        {"nessuna firma", {ChunkEventi({Nota(0, 0, 60, 90)})}, false, 4, 2},
        {"firme inutilizzabili", {ChunkEventi({Meta(0, 0x58, {0, 2}), Meta(0, 0x58, {3, 7})})}, false, 4, 2},
        {"un dato senza stato chiude la traccia",
         {ChunkTraccia({0x00, 0x3C, 0x40, 0x00, 0xFF, 0x58, 0x04, 3, 2, 24, 8})}, false, 4, 2},
    };
    for (const Caso& c : casi) {
        CartellaTest cartella;
        const std::string brano = cartella.file("f.mid");
        // The header alone, with the right track count. The chunks follow as raw bytes, since the
        // last case opens with a data byte that has no status, after which the valid 3/4 must not
        // be read.
        Bytes file = FileMidi(1, static_cast<uint16_t>(c.chunk.size()), 480, {});
        for (const Bytes& b : c.chunk) file.insert(file.end(), b.begin(), b.end());
        ScriviFile(brano, file);
        // Zeros, so the default of 4 and 2 has to be written by the call even when it finds
        // nothing.
        int32_t n = 0, p = 0;
        EXPECT_EQ(LeggiFirmaTempoMidi(brano, n, p), c.trovata) << c.nome;
        EXPECT_EQ(n, c.numeratore) << c.nome;
        EXPECT_EQ(p, c.esponente) << c.nome;
    }
    int32_t n = 0, p = 0;
    EXPECT_FALSE(LeggiFirmaTempoMidi("", n, p));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(p, 2);
}

TEST(Battute, IndiceDaTick) {
    const std::vector<int64_t> inizi = {0, 480, 2400, 4320, 6240, 8160};
    // A bar owns its start tick and ends before the next start: 479 is still in bar 0. Before the
    // first start the index is -1; past the last it stays on the last bar, since the starts alone
    // give no end.
    const std::pair<int64_t, int32_t> casi[] = {{-1, -1}, {0, 0}, {479, 0}, {8160, 5}, {8159, 4}, {99999, 5}};
    for (const auto& [tick, indice] : casi) EXPECT_EQ(IndiceBattutaDaTick(inizi, tick), indice) << tick;
    EXPECT_EQ(IndiceBattutaDaTick({}, 0), -1);
    const std::vector<int64_t> dopo = {100};
    EXPECT_EQ(IndiceBattutaDaTick(dopo, 99), -1);
}

TEST(Battute, FunzioniDellaFirma) {
    EXPECT_EQ(TickPerBattuta(480, 4, 2), 1920);
    EXPECT_EQ(TickPerBattuta(480, 6, 3), 1440);
    EXPECT_EQ(TickPerBattuta(480, 7, 6), 210);
    // An unusable division, numerator or exponent yields 0, while the exponent 6 above still
    // counts.
    for (auto [d, n, p] : {std::tuple{0, 4, 2}, {480, 0, 2}, {480, 4, -1}, {480, 4, 7}})
        EXPECT_EQ(TickPerBattuta(d, n, p), 0);

    struct Caso {
        int32_t divisione;
        int64_t lunghezza;
        int32_t n, p, attesoN, attesoP;
    };
    // A length that is no whole number of the given units is tried in finer ones: 720 is 1.5
    // quarters, so 3/8, and 300 becomes 5/32. Where none fits, the given unit stays and the count
    // is rounded, to at least 1: 1450 / 960 gives 2 halves, 7 / 480 gives 1 quarter.
    const Caso normalizza[] = {
        {480, 1920, 4, 2, 4, 2}, {480, 480, 4, 2, 1, 2}, {480, 960, 4, 2, 2, 2}, {480, 720, 4, 2, 3, 3},
        {480, 1440, 6, 3, 6, 3}, {480, 300, 4, 2, 5, 5}, {480, 7, 4, 2, 1, 2},  {96, 1000, 4, 2, 10, 2},
        {480, 1000, 4, 1, 1, 1}, {480, 1450, 4, 1, 2, 1},
    };
    for (const Caso& c : normalizza) {
        const TFirma f = NormalizzaFirma(c.divisione, c.lunghezza, c.n, c.p);
        EXPECT_EQ(f.Numeratore, c.attesoN) << c.divisione << " " << c.lunghezza;
        EXPECT_EQ(f.EsponenteDenominatore, c.attesoP) << c.divisione << " " << c.lunghezza;
    }

    struct CasoTempi {
        int64_t lunghezza;
        int32_t n, p, tempi;
    };
    // Eighths in groups of three count as dotted beats: 1440 / 720 = 2 for 6/8, while 5/8 keeps
    // five. The length decides, not the numerator: the last row says 6/4, but 1440 ticks hold
    // three quarters.
    const CasoTempi tempi[] = {{1440, 6, 3, 2}, {2160, 9, 3, 3}, {2880, 12, 3, 4}, {1920, 4, 2, 4},
                               {1440, 3, 2, 3}, {1200, 5, 3, 5}, {240, 1, 3, 1},  {1440, 6, 2, 3}};
    for (const CasoTempi& c : tempi) EXPECT_EQ(TempiPerBattuta(480, c.lunghezza, c.n, c.p), c.tempi) << c.lunghezza;
}
