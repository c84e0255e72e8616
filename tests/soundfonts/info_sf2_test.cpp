/*
 * Exercises the SoundFont reader TInfoSF2 on banks assembled in memory and on real banks installed
 * on the system. A typical test builds bytes with Banco, may damage them with Rinomina, Dimensione
 * or DimensioneLista, writes them to a temporary folder and loads them with Carica, then looks at
 * preset choice, measured quality or the zone list. Two independent references back the checks:
 * ZoneDirette walks the loaded tables the slow way, and ElencoFluidsynth asks the fluidsynth
 * program for its own preset listing. A measure or a zone walk comes after a load, since both work
 * on what Carica left in the object.
 */
#include "soundfonts/info_sf2.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>

#include "soundfonts/sf2_prova.h"
#include "soundfonts/qualita_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

// POSIX leaves this declaration to the program; it hands the test's own environment to the spawned
// fluidsynth.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using sf2prova::Bytes;
using sf2prova::Campione;
using sf2prova::Campioni;
using sf2prova::Preset;
using sf2prova::StrumentoCampioni;
using sf2prova::Zona;
using sf2prova::ZonaCampione;

// Real banks at their system paths. The tests that use them report a missing bank as a failure,
// not as a skip, and go on with the next one.
const char* const kTim = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const kFluid = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* const kFull = "/usr/share/sounds/sf3/MuseScore_General_Full.sf3";
const char* const kLite = "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3";

// With the defaults the zone answers to the whole keyboard and to every velocity, so a test spells
// out only the ranges it is about.
ZonaCampione Suona(uint16_t campione, std::pair<uint8_t, uint8_t> tasti = {0, 127},
                   std::pair<uint8_t, uint8_t> vel = {0, 127}) {
    return {tasti, vel, campione};
}
// The preset gets a single zone without a key range of its own, so whatever the instrument's zones
// cover passes through unclipped. The instrument number is not checked here, which lets tests
// point at instruments that do not exist.
Preset Su(const std::string& nome, uint16_t banco, uint16_t programma, uint16_t strumento = 0) {
    return {nome, banco, programma, {Zona{{}, strumento, false}}};
}
// One sampled zone over the whole keyboard.
const StrumentoCampioni kSemplice{Suona(0)};

Bytes Banco(const std::vector<Preset>& preset, const std::vector<StrumentoCampioni>& strumenti, const Campioni& c = {}) {
    return sf2prova::Sf2(preset, strumenti, c);
}

// The four bytes of a chunk id renamed, so that the walk passes the chunk over.
Bytes Rinomina(Bytes b, const std::string& id, const std::string& nuovo) {
    // The search takes the first match anywhere in the bytes and leaves them unchanged when there
    // is none. The new id has to be as long as the old one, or the copy would run into the size
    // field behind it.
    const auto dove = std::search(b.begin(), b.end(), id.begin(), id.end());
    if (dove != b.end()) std::copy(nuovo.begin(), nuovo.end(), dove);
    return b;
}

// The 32-bit size of the chunk with that id replaced.
Bytes Dimensione(Bytes b, const std::string& id, uint32_t dimensione) {
    const auto dove = std::search(b.begin(), b.end(), id.begin(), id.end());
    // The size sits right after the four id bytes, low byte first: 94 becomes 5E 00 00 00.
    for (int i = 0; i < 4 && dove != b.end(); ++i) *(dove + 4 + i) = static_cast<uint8_t>(dimensione >> (8 * i));
    return b;
}

// The 32-bit size of the list of that type replaced.
Bytes DimensioneLista(Bytes b, const std::string& tipo, uint32_t dimensione) {
    const auto dove = std::search(b.begin(), b.end(), tipo.begin(), tipo.end());
    // In a RIFF list the type follows the size, so here the four size bytes lie before the match,
    // not after it as in Dimensione.
    for (int i = 0; i < 4 && dove != b.end(); ++i) *(dove - 4 + i) = static_cast<uint8_t>(dimensione >> (8 * i));
    return b;
}

class InfoSf2Test : public ::testing::Test {
protected:
    // With the default name each call in a test writes to the same path, so a bank stands on disk
    // only until the next one is written.
    std::string Scrivi(const Bytes& b, const std::string& nome = "banco.sf2") {
        const std::string p = dir_.file(nome);
        ScriviFile(p, b);
        return p;
    }
    // The expectation does not stop the test: on an unexpected result the object is still
    // returned, and the checks that follow run on it.
    TInfoSF2 Carica(const Bytes& b, bool atteso = true) {
        TInfoSF2 info;
        EXPECT_EQ(info.Carica(Scrivi(b)), atteso);
        return info;
    }
    CartellaTest dir_;
};

// The damaged banks all derive from one good bank, which is loaded at the end to show that the
// damage, not the bank, causes the refusals.
TEST_F(InfoSf2Test, FilesThatAreNoCompleteSoundFontDoNotLoad) {
    const Bytes buono = Banco({Su("A", 0, 0), Su("B", 0, 1)}, {kSemplice});
    std::vector<std::pair<std::string, Bytes>> casi = {
        {"WAVE", Rinomina(buono, "sfbk", "WAVE")},
        {"RIFX", Rinomina(buono, "RIFF", "RIFX")},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}},
        {"11 bytes", Bytes(buono.begin(), buono.begin() + 11)},
        {"empty", {}},
        {"only the terminal preset", Banco({}, {kSemplice})},
        {"no instrument", Banco({Su("A", 0, 0)}, {})},
        {"pdta list renamed", Rinomina(buono, "pdta", "xdta")},
    };
    // The seven tables a bank cannot do without. The modulator table is not among them: the next
    // test renames pmod and still expects the load to succeed.
    for (const char* tabella : {"phdr", "pbag", "pgen", "inst", "ibag", "igen", "shdr"})
        casi.emplace_back(std::string("without ") + tabella, Rinomina(buono, tabella, "xxxx"));
    for (const auto& [caso, byte] : casi) {
        TInfoSF2 info;
        EXPECT_FALSE(info.Carica(Scrivi(byte))) << caso;
        // After a failed load a measure must give the empty quality, without leftovers from tables
        // read before the failure.
        EXPECT_EQ(info.Misura({0}, false), QualitaVuota()) << caso;
    }
    TInfoSF2 info;
    EXPECT_FALSE(info.Carica(dir_.file("missing.sf2")));
    EXPECT_FALSE(info.Carica(dir_.percorso().string())) << "a folder";
    // The same object has just failed twice, so this also shows that a failed load does not spoil
    // a later one.
    EXPECT_TRUE(info.Carica(Scrivi(buono)));
}

// Every cut of a valid file loads nothing, and no chunk size that lies about the data behind
// it makes the reader look outside the file or outside its list.
TEST_F(InfoSf2Test, TruncatedFilesAndLyingSizes) {
    const Bytes intero = Banco({Su("A", 0, 0), Su("B", 0, 1)}, {kSemplice});
    // Starts at the empty file and stops one byte short of the full one, so even a single missing
    // byte must be refused.
    for (size_t n = 0; n < intero.size(); ++n) {
        TInfoSF2 info;
        EXPECT_FALSE(info.Carica(Scrivi(Bytes(intero.begin(), intero.begin() + static_cast<long>(n))))) << n;
    }
    // An outer size that is too large is tolerated when the chunks inside are intact, as for RIFF
    // and pdta. A table that claims more than its list holds is refused, and so is a huge INFO
    // list, which swallows the lists behind it. In the last case, 9 bytes plus the RIFF pad byte
    // make 10, the length of one modulator record, so a walk that forgot the padding would land
    // one byte off the next chunk.
    const struct {
        const char* caso;
        Bytes byte;
        bool carica;
    } casi[] = {
        {"INFO list of 4 GiB", DimensioneLista(intero, "INFO", 0xFFFFFFF0U), false},
        {"phdr past its list", Dimensione(intero, "phdr", 0x7FFFFFF0U), false},
        {"shdr one byte past its list", Dimensione(intero, "shdr", 47U * 2), false},
        {"pdta list past the file", DimensioneLista(intero, "pdta", 0xFFFFFFF0U), true},
        {"RIFF size past the file", Dimensione(intero, "RIFF", 0xFFFFFFF0U), true},
        {"odd-sized unknown chunk", Dimensione(Rinomina(intero, "pmod", "xmod"), "xmod", 9), true},
    };
    for (const auto& c : casi) {
        TInfoSF2 info;
        EXPECT_EQ(info.Carica(Scrivi(c.byte)), c.carica) << c.caso;
        // The result does not matter: the call must simply stay within bounds, whether or not the
        // load succeeded.
        info.Misura({0}, false);
    }
}

TEST_F(InfoSf2Test, PresetChoice) {
    const TInfoSF2 unico = Carica(Banco({Su("Solo", 5, 77)}, {kSemplice}));
    EXPECT_EQ(unico.NumPreset(), 1);
    // A bank with a single preset answers for every family, drums included, although its bank 5
    // and program 77 match none of the requests.
    for (int32_t f = 0; f < kFamiglieSF; ++f) EXPECT_EQ(unico.TrovaPreset(ProgrammiFamigliaSF(f), f == 16), 0) << f;

    const TInfoSF2 kit = Carica(Banco({Su("Piano", 0, 0), Su("Room", 128, 8), Su("Jazz", 128, 25)}, {kSemplice}));
    EXPECT_EQ(kit.TrovaPreset({0}, true), 1) << "the first preset of bank 128, whatever its program";
    // An exact program match in bank 128 wins over the first kit, which serves as the fallback in
    // the check above.
    EXPECT_EQ(kit.TrovaPreset({25}, true), 2);
    EXPECT_EQ(kit.TrovaPreset({0}, false), 0);
    EXPECT_EQ(kit.TrovaPreset({8}, false), -1) << "bank 128 does not play melodic programs";
    EXPECT_TRUE(kit.BancoBatteria);

    const TInfoSF2 ordine = Carica(Banco({Su("Honky", 0, 3), Su("Bright", 0, 1), Su("Bis", 0, 1)}, {kSemplice}));
    EXPECT_EQ(ordine.TrovaPreset(ProgrammiFamigliaSF(0), false), 1) << "program 1 comes before 3; lowest index wins";
    EXPECT_FALSE(ordine.BancoBatteria);
    // With no fitting preset the measure is invalid and also marked as absent, which sets it apart
    // from a preset that exists but has no usable zone.
    const TQualitaSF assente = ordine.Misura(ProgrammiFamigliaSF(4), false);
    EXPECT_FALSE(assente.Valida);
    EXPECT_TRUE(assente.StrumentoAssente);
}

TEST_F(InfoSf2Test, GeneralMidiNeedsAHundredProgramsOfBankZero) {
    // Both sides of the threshold. Of the three extra presets, one repeats program 5, one sits in
    // bank 1 and one has a program above 127. None may count: if they did, the bank with 99
    // programs would reach 102 and pass as General MIDI.
    for (const int32_t programmi : {99, 100}) {
        std::vector<Preset> preset;
        for (int32_t p = 0; p < programmi; ++p) preset.push_back(Su("P", 0, static_cast<uint16_t>(p)));
        preset.push_back(Su("doppio", 0, 5));
        preset.push_back(Su("altro banco", 1, 120));
        preset.push_back(Su("fuori", 0, 200));
        const TInfoSF2 info = Carica(Banco(preset, {kSemplice}));
        EXPECT_EQ(info.ProgrammiGM, programmi);
        EXPECT_EQ(info.EGM(), programmi == 100);
    }
}

// One preset over one instrument: two velocity layers below key 60 and a stereo sample above.
TEST_F(InfoSf2Test, MeasureOfAPreset) {
    // The two velocity layers share keys 0-59, so they add one keyboard zone and two dynamic
    // levels; keys 60-127 add the second keyboard zone.
    const StrumentoCampioni strumento{Suona(0, {0, 59}, {0, 63}), Suona(1, {0, 59}, {64, 127}), Suona(2, {60, 127})};
    const std::vector<Campione> campioni = {{0, 1000, 44100, 1}, {1000, 3000, 22050, 1}, {3000, 6000, 48000, 4}};
    // The trailing spaces in the first name must be gone from the measured NomePreset.
    const TInfoSF2 info = Carica(Banco({Su("Piano  ", 0, 0), Su("Altro", 0, 1)}, {strumento}, {campioni, false}));
    TQualitaSF atteso = QualitaVuota();
    atteso.Valida = true;
    atteso.Punti = 2;
    atteso.ZoneTastiera = 2;
    atteso.LivelliDinamica = 2;
    // The lowest of the three sample rates, 44100, 22050 and 48000.
    atteso.FrequenzaCampioni = 22050;
    atteso.BitCampioni = 16;
    atteso.Stereo = true;
    // The samples span 1000, 2000 and 3000 frames: 6000 frames of 2 bytes make 12000 bytes, and a
    // megabyte is a million bytes. The division is done in float because the comparison of the
    // whole structure is exact.
    atteso.DimensioneMB = static_cast<float>(12000) / 1000000.0F;
    atteso.NomePreset = "Piano";
    EXPECT_EQ(info.Misura(ProgrammiFamigliaSF(0), false), atteso);

    const TInfoSF2 a24 = Carica(Banco({Su("Piano", 0, 0), Su("Altro", 0, 1)}, {strumento}, {campioni, true}));
    const TQualitaSF q24 = a24.Misura({0}, false);
    EXPECT_GT(a24.DimensioneSm24, 0);
    EXPECT_EQ(q24.BitCampioni, 24);
    EXPECT_DOUBLE_EQ(q24.DimensioneMB, static_cast<float>(18000) / 1000000.0F) << "3 bytes a frame";
    // One point more than the same zones and samples earned with 16-bit data.
    EXPECT_EQ(q24.Punti, 3);

    // Ogg samples give byte offsets into the compressed data, counted once.
    const std::vector<Campione> ogg = {{0, 1000000, 44100, 0x11}, {1000000, 1500000, 44100, 0x11}, {0, 0, 44100, 0x14}};
    // The first two samples take 1,000,000 and 500,000 bytes; the third has an empty range and
    // adds nothing, hence 1.5 MB. Counted as 16-bit frames, the same offsets would give twice
    // that.
    const TInfoSF2 sf3 = Carica(Banco({Su("Piano", 0, 0), Su("Altro", 0, 1)}, {strumento}, {ogg, false}));
    EXPECT_DOUBLE_EQ(sf3.Misura({0}, false).DimensioneMB, 1.5);
}

TEST_F(InfoSf2Test, ZonesAreClippedByThePresetAndBadIndexesDropped) {
    const StrumentoCampioni strumento{Suona(0, {20, 100}), Suona(0, {90, 127}), Suona(7, {0, 127})};
    // The first zone names no instrument, so its key range becomes the default for the zones after
    // it. Keys 20-100 shrink to 36-84, while 90-127 would become 90-84, an empty range.
    const Preset globale{"Glob", 0, 0, {Zona{{{36, 84}}, {}, false}, Zona{{}, 0, false}}};
    const TInfoSF2 info = Carica(Banco({globale, Su("Fuori", 0, 1, 9), Su("Nulla", 0, 2, 1)},
                                               {strumento, StrumentoCampioni{Suona(5)}}));
    // Keys 36-84 from the global zone; 90-127 falls outside it; sample 7 does not exist.
    const TQualitaSF q = info.Misura({0}, false);
    EXPECT_TRUE(q.Valida);
    EXPECT_EQ(q.ZoneTastiera, 1);
    EXPECT_EQ(q.LivelliDinamica, 1);
    EXPECT_FALSE(info.Misura({1}, false).Valida) << "instrument 9 does not exist";
    const TQualitaSF nulla = info.Misura({2}, false);
    EXPECT_FALSE(nulla.Valida) << "only zones of a missing sample";
    // The preset itself was found, so it is not absent and its name is still reported.
    EXPECT_FALSE(nulla.StrumentoAssente);
    EXPECT_EQ(nulla.NomePreset, "Nulla");
}

// Bag and generator indexes pointing anywhere: the walk stays inside every table.
TEST_F(InfoSf2Test, IndexesOutOfRangeStayInsideTheTables) {
    const Bytes buono = Banco({Su("A", 0, 0), Su("B", 0, 1)}, {StrumentoCampioni{Suona(0), Suona(0, {10, 20})}});
    const std::string nomi[] = {"phdr", "pbag", "inst", "ibag"};
    // Offset, within a table's first record, of the 16-bit index into the next table: after 24
    // bytes in a preset header, after the 20-byte name in an instrument, at the start of a bag.
    const size_t campo[] = {24, 0, 20, 0};
    for (size_t t = 0; t < 4; ++t) {
        for (const uint16_t valore : {uint16_t{1}, uint16_t{3}, uint16_t{0xFFFF}}) {
            Bytes b = buono;
            // The 8 bytes skipped are the chunk's id and size, which puts the iterator on the
            // first record.
            const auto dove = std::search(b.begin(), b.end(), nomi[t].begin(), nomi[t].end()) + 8;
            *(dove + static_cast<long>(campo[t])) = static_cast<uint8_t>(valore);
            *(dove + static_cast<long>(campo[t]) + 1) = static_cast<uint8_t>(valore >> 8);
            TInfoSF2 info;
            // Wrong indexes are no reason to refuse a bank; it is the later walk that has to cope
            // with them.
            ASSERT_TRUE(info.Carica(Scrivi(b))) << nomi[t];
            for (const int32_t p : {0, 1}) info.Misura({p}, false);
        }
    }
    // 300 preset zones over an instrument of 128 zones: 38,400 zones, of which 30,000 are kept.
    StrumentoCampioni tastiera;
    for (uint8_t k = 0; k < 128; ++k) tastiera.push_back(Suona(0, {k, k}));
    const Preset grande{"Grande", 0, 0, std::vector<Zona>(300, Zona{{}, 0, false})};
    // The cap falls after 234 full passes over the 128 keys plus 48 zones (234 x 128 = 29,952), so
    // every key is still covered when the walk stops.
    const TQualitaSF molte = MisuraQualitaSF2(Scrivi(Banco({grande}, {tastiera})), 0);
    EXPECT_TRUE(molte.Valida);
    EXPECT_EQ(molte.ZoneTastiera, 128);
    EXPECT_EQ(molte.LivelliDinamica, 1) << "each probe key's text repeats the same sample per preset zone";

    const TQualitaSF q = MisuraQualitaSF2(Scrivi(sf2prova::Sf2Alternato(4000)), 3);
    EXPECT_TRUE(q.Valida) << "bags going back are read once per owner";
    EXPECT_EQ(q.ZoneTastiera, 1);
}

// The zones of a preset by the plain walk: every instrument bag read again under every preset
// bag that names it. The indexed walk must give exactly these zones, in this order.
TZoneSF ZoneDirette(const TInfoSF2& info, uint32_t p) {
    // What one bag sets. A negative Riferimento means that the bag names no instrument or sample.
    // Rilascio is optional because an unset release and a release of 0 lead to different sums
    // below.
    struct Intervalli {
        int32_t TastoMin = 0, TastoMax = 127, VelMin = 0, VelMax = 127;
        std::optional<int32_t> Rilascio;
        uint16_t Modi = 0;
        int32_t Riferimento = -1;
    };
    const TIniziSF2 inizi = IniziSF2(info);
    // The ranges r arrive by value, already filled with the global zone's settings, and the bag's
    // generators overwrite them, the last one winning. A range packs its minimum in the low byte
    // and its maximum in the high byte, and a release is signed: 0xF830 reads as -2000.
    const auto bag = [](const std::vector<TGenSF2>& gen, std::pair<uint32_t, uint32_t> run, Intervalli r, uint16_t op) {
        for (uint32_t g = run.first; g < run.second; ++g) {
            const TGenSF2& x = gen[g];
            if (x.Operatore == kOpTasti) r.TastoMin = x.Valore & 0xFF, r.TastoMax = x.Valore >> 8;
            if (x.Operatore == kOpVelocita) r.VelMin = x.Valore & 0xFF, r.VelMax = x.Valore >> 8;
            if (x.Operatore == kOpRilascio) r.Rilascio = static_cast<int16_t>(x.Valore);
            if (x.Operatore == kOpModiCampione) r.Modi = x.Valore;
            if (x.Operatore == op) r.Riferimento = x.Valore;
        }
        return r;
    };
    TZoneSF zone;
    Intervalli globaliP;
    const auto [pDa, pA] = RunSF2(inizi.BagPreset, p);
    // The last record of the bag table only closes the one before it, so it is never read as a
    // zone. The cap is tested in both loops, because a single instrument can reach it.
    for (uint32_t b = pDa; b < pA && b + 1 < info.PBag.size() && zone.size() < kMassimoZoneSF; ++b) {
        Intervalli c = bag(info.PGen, RunSF2(inizi.GenPreset, b), globaliP, kOpStrumento);
        if (c.Riferimento < 0) {
            // Only the first bag can be global; a later bag without an instrument is ignored. The
            // copied state keeps its negative reference, so no later zone can inherit an
            // instrument from it.
            if (b == pDa) globaliP = c;
            continue;
        }
        const auto i = static_cast<uint32_t>(c.Riferimento);
        if (i + 1 >= info.Inst.size()) continue;
        // Starts afresh on each visit, so one instrument's global settings never leak into the
        // next.
        Intervalli globaliI;
        const auto [iDa, iA] = RunSF2(inizi.BagStrumento, i);
        for (uint32_t j = iDa; j < iA && j + 1 < info.IBag.size() && zone.size() < kMassimoZoneSF; ++j) {
            const Intervalli a = bag(info.IGen, RunSF2(inizi.GenStrumento, j), globaliI, kOpCampione);
            if (a.Riferimento < 0) {
                if (j == iDa) globaliI = a;
                continue;
            }
            // Ranges intersect while releases add up: an instrument at -2000 under a preset at
            // +500 gives -1500, and with no release in the instrument the sum starts at -12000,
            // giving -11500. The sample modes come from the instrument alone.
            const TZonaSF z{std::max(a.TastoMin, c.TastoMin), std::min(a.TastoMax, c.TastoMax),
                            std::max(a.VelMin, c.VelMin), std::min(a.VelMax, c.VelMax), a.Riferimento,
                            a.Rilascio.value_or(-12000) + c.Rilascio.value_or(0), a.Modi};
            if (z.NotaMin > z.NotaMax || z.VelMin > z.VelMax || static_cast<size_t>(z.Campione) >= info.Campioni.size())
                continue;
            zone.push_back(z);
        }
    }
    return zone;
}

// The sizes are compared first, since the loop indexes both lists with the same counter. A failed
// assertion leaves this helper only, so the calling test goes on to its next bank.
void ConfrontaZone(const TInfoSF2& info, const std::string& nome) {
    for (int32_t p = 0; p < info.NumPreset(); ++p) {
        const TZoneSF attese = ZoneDirette(info, static_cast<uint32_t>(p));
        const TZoneSF zone = info.ZonePreset(p);
        ASSERT_EQ(zone.size(), attese.size()) << nome << " preset " << p;
        for (size_t z = 0; z < zone.size(); ++z) {
            const TZonaSF& a = zone[z];
            const TZonaSF& b = attese[z];
            ASSERT_EQ(std::tie(a.NotaMin, a.NotaMax, a.VelMin, a.VelMax, a.Campione, a.RilascioTc, a.ModiCampione),
                      std::tie(b.NotaMin, b.NotaMax, b.VelMin, b.VelMax, b.Campione, b.RilascioTc, b.ModiCampione))
                << nome << " preset " << p << " zone " << z;
        }
    }
}

// Each instrument is read once and each distinct preset range compared with it once: the
// zones stay those of the plain walk, on real banks and on banks where one instrument is
// named by many preset zones that share, or do not share, their ranges and releases.
TEST_F(InfoSf2Test, IndexedZoneWalkGivesThePlainWalksZones) {
    using G = sf2prova::Generatori;
    // Generator numbers follow the SoundFont format: 43 key range, 44 velocity range, 38 release,
    // 54 sample modes, 53 sample, 41 instrument. The sample or instrument comes last in its bag.
    const G pianoforte{{43, 0 | (60 << 8)}, {44, 0 | (90 << 8)}, {53, 0}};
    const G acuto{{43, 61 | (127 << 8)}, {38, static_cast<uint16_t>(-2000)}, {54, 1}, {53, 1}};
    // Its minimum key, 200, lies above its maximum, 10, so it must never produce a zone.
    const G vuota{{43, 200 | (10 << 8)}, {53, 0}};
    // The first instrument opens with a global bag limiting velocity to 10-100 and ends with a
    // sample that does not exist; the second has no global bag at all.
    const std::vector<std::vector<G>> strumenti{{G{{44, 10 | (100 << 8)}}, pianoforte, acuto, vuota, G{{53, 9}}},
                                                {acuto, pianoforte}};
    const std::vector<G> zonePreset{G{{43, 20 | (100 << 8)}},
                                    G{{41, 0}},
                                    G{{43, 0 | (64 << 8)}, {41, 0}},
                                    G{{43, 0 | (64 << 8)}, {38, 500}, {41, 0}},
                                    G{{44, 95 | (127 << 8)}, {41, 0}},
                                    G{{43, 0 | (64 << 8)}, {41, 1}},
                                    G{{41, 7}},
                                    G{{43, 0 | (64 << 8)}, {41, 0}}};
    const Campioni due{{Campione{}, Campione{}}, false};
    // The reversed preset puts the bag with keys 20-100 last, where it is no longer global and
    // must have no effect.
    const TInfoSF2 piccolo = Carica(sf2prova::Sf2Generatori(
        {{"Molti", 0, 0, zonePreset}, {"Rovesciato", 0, 1, {zonePreset.rbegin(), zonePreset.rend()}}}, strumenti, due));
    ConfrontaZone(piccolo, "crafted");
    ConfrontaZone(Carica(sf2prova::Sf2Incrociato(300, false)), "crossed");
    ConfrontaZone(Carica(sf2prova::Sf2Incrociato(300, true)), "disjoint");
    for (const char* banco : {kTim, kFluid, kLite}) {
        TInfoSF2 info;
        if (!info.Carica(banco)) {
            ADD_FAILURE() << banco << " is missing: run scripts/setup.sh";
            continue;
        }
        ConfrontaZone(info, banco);
    }
}

// fluidsynth's own listing of a bank's presets: "bbb-ppp name" lines.
std::vector<std::string> ElencoFluidsynth(const std::string& banco, const CartellaTest& dir) {
    const std::string comandi = dir.file("comandi.txt");
    const std::string uscita = dir.file("uscita.txt");
    // The temporary stream closes at the end of the statement, so the commands are on disk before
    // fluidsynth opens them. The final quit lets the process end; without it the wait below could
    // hang.
    std::ofstream(comandi) << "inst 1\nquit\n";
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 0, comandi.c_str(), O_RDONLY, 0);
    // The same folder serves several banks in turn, so the listing of the previous one has to be
    // truncated.
    posix_spawn_file_actions_addopen(&azioni, 1, uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
    // Audio goes to a file, so the listing works on a machine without a sound device.
    const std::string wav = "audio.file.name=" + dir.file("muto.wav");
    std::vector<std::string> argomenti = {"fluidsynth", "-n", "-a", "file", "-o", wav, banco};
    std::vector<char*> argv;
    // The pointers refer to the strings inside argomenti, which must stay unchanged until the
    // process has been spawned.
    for (std::string& a : argomenti) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int errore = posix_spawnp(&pid, "fluidsynth", &azioni, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&azioni);
    std::vector<std::string> righe;
    // When fluidsynth cannot be started the list is empty, and the caller's comparison with a real
    // bank's presets fails.
    if (errore != 0) return righe;
    int stato = 0;
    // Waiting for the exit ensures that the listing is complete before it is read.
    waitpid(pid, &stato, 0);
    std::ifstream file(uscita);
    for (std::string riga; std::getline(file, riga);) {
        // Keeps lines such as "000-005 Name" and drops the prompt and messages that share the
        // output.
        if (riga.size() > 8 && riga[3] == '-' && std::isdigit(static_cast<unsigned char>(riga[0])) != 0) {
            while (!riga.empty() && riga.back() == ' ') riga.pop_back();
            righe.push_back(riga);
        }
    }
    return righe;
}

std::vector<std::string> ElencoInfo(const TInfoSF2& info) {
    std::vector<std::pair<std::pair<int, int>, std::string>> preset;
    for (int32_t i = 0; i < info.NumPreset(); ++i) {
        const TPresetSF2& p = info.Preset[static_cast<size_t>(i)];
        preset.push_back({{p.Banco, p.Programma}, p.Nome});
    }
    // Sorted by bank, then program, to match fluidsynth's listing; the stable sort keeps presets
    // with equal numbers in file order.
    std::stable_sort(preset.begin(), preset.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> righe;
    for (const auto& [bp, nome] : preset) {
        char testa[16];
        std::snprintf(testa, sizeof testa, "%03d-%03d ", bp.first, bp.second);
        righe.push_back(testa + nome);
    }
    return righe;
}

// The bytes this thread has read through system calls so far.
uint64_t ByteLetti() {
    // The rchar counter covers bytes returned by read calls even when they come from the page
    // cache, so a bank already in memory still counts in full.
    std::ifstream io("/proc/thread-self/io");
    for (std::string riga; std::getline(io, riga);)
        if (riga.rfind("rchar: ", 0) == 0) return std::stoull(riga.substr(7));
    return 0;
}

TEST_F(InfoSf2Test, RealBanksReadAsFluidsynthListsThem) {
    for (const char* banco : {kTim, kFluid, kFull, kLite}) {
        if (!fs::exists(banco)) {
            ADD_FAILURE() << banco << " is missing: run scripts/setup.sh";
            continue;
        }
        TInfoSF2 info;
        const uint64_t prima = ByteLetti();
        ASSERT_TRUE(info.Carica(banco)) << banco;
        const uint64_t letti = ByteLetti() - prima;
        // Record sizes in the file: 38 bytes for a preset, 4 for a bag or a generator, 22 for an
        // instrument, 46 for a sample.
        const uint64_t tabelle = info.Preset.size() * 38 + (info.PBag.size() + info.PGen.size() + info.IBag.size() +
                                 info.IGen.size()) * 4 + info.Inst.size() * 22 + info.Campioni.size() * 46;
        EXPECT_GE(letti, tabelle) << banco;
        // The margin also absorbs the first read of the counter file, which is itself counted in
        // the difference. Loading the sample data would go far beyond it.
        EXPECT_LT(letti, tabelle + 4096) << banco << ": only the chunk headers besides the tables";

        EXPECT_EQ(ElencoInfo(info), ElencoFluidsynth(banco, dir_)) << banco;
        EXPECT_TRUE(info.EGM()) << banco;
        EXPECT_TRUE(info.BancoBatteria) << banco;
        // A General MIDI bank must give a usable measure for every family, with the drum family
        // looked up among the kits.
        for (int32_t f = 0; f < kFamiglieSF; ++f) {
            const TQualitaSF q = info.Misura(ProgrammiFamigliaSF(f), f == kFamigliaBatteria);
            EXPECT_TRUE(q.Valida) << banco << " family " << f;
            EXPECT_GE(q.ZoneTastiera, 1) << banco << " family " << f;
            EXPECT_GT(q.FrequenzaCampioni, 0) << banco << " family " << f;
            EXPECT_GT(q.DimensioneMB, 0.0) << banco << " family " << f;
            EXPECT_FALSE(q.NomePreset.empty()) << banco << " family " << f;
        }
    }
}

}  // namespace
