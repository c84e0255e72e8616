#include "analysis/respiro.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "analysis/brani_modifiche.h"
#include "analysis/brani_prova.h"
#include "analysis/tracce_proteggi.h"
#include "platform/casuale.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using Righe = std::vector<std::string>;

// At 120 BPM and division 480 a millisecond is 0.96 ticks.
int64_t Tick(double ms) { return static_cast<int64_t>(ms * 0.96 + 0.5); }

TEventoMidi Bend(int64_t tick, uint8_t canale, uint16_t valore) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = 0xE0;
    e.Canale = canale;
    e.Dato1 = valore & 0x7F;
    e.Dato2 = static_cast<uint8_t>(valore >> 7);
    return e;
}

// A trumpet line on channel 0: notes of the given lengths in ms, each after a rest of 500 ms.
TArrayEventi Tromba(const std::vector<double>& durate, uint8_t programma = 56) {
    TArrayEventi t = {Meta(0, 0x51, {7, 0xA1, 0x20}), EventoProgramma(0, 0, programma)};
    double inizio = 0;
    uint8_t altezza = 60;
    for (double d : durate) {
        AggiungiNota(t, Tick(inizio), Tick(inizio + d) - Tick(inizio), 0, altezza++, 90);
        inizio += d + 500;
    }
    return t;
}

struct TEffettiNota {
    bool Gonfiata = false;  // controller 11 added
    bool Scoop = false, Caduta = false, Vibrato = false;  // bends early, late, in the middle
};

// What the phrasing added to each note of channel 0 of the file's last track.
std::vector<TEffettiNota> Effetti(const std::string& percorso) {
    TFileMidiTracce file;
    EXPECT_TRUE(LeggiFileMidiTracce(percorso, file));
    const TArrayEventi& t = file.Tracce.back();
    std::vector<std::pair<int64_t, int64_t>> note;
    for (const TEventoMidi& e : t)
        if (e.Canale == 0 && e.Tipo == 0x90 && e.Dato2 > 0) note.emplace_back(e.Tick, -1);
    for (auto& n : note)
        for (const TEventoMidi& e : t)
            if (e.Canale == 0 && (e.Tipo == 0x80 || (e.Tipo == 0x90 && e.Dato2 == 0)) && e.Tick > n.first) {
                n.second = e.Tick;
                break;
            }
    std::vector<TEffettiNota> effetti(note.size());
    for (size_t i = 0; i < note.size(); ++i) {
        const auto [inizio, fine] = note[i];
        for (const TEventoMidi& e : t) {
            if (e.Canale != 0 || e.Tick < inizio || e.Tick >= fine) continue;
            if (e.Tipo == 0xB0 && e.Dato1 == 11) effetti[i].Gonfiata = true;
            if (e.Tipo != 0xE0 || (e.Dato1 == 0 && e.Dato2 == 64)) continue;
            const int64_t ms = static_cast<int64_t>((e.Tick - inizio) / 0.96);
            if (ms < 85) effetti[i].Scoop = true;
            else if (ms > (fine - inizio) / 0.96 - 110) effetti[i].Caduta = true;
            else effetti[i].Vibrato = true;
        }
    }
    return effetti;
}

std::string Fraseggia(const CartellaTest& cartella, const std::vector<TArrayEventi>& tracce,
                      const std::string& seme = "/canzoni/brano.mid0") {
    const std::string brano = cartella.file("brano.mid");
    ScriviBrano(brano, tracce);
    std::string nuovo;
    if (!GeneraRespiroMidi(brano, seme, nuovo)) return "";
    return nuovo;
}

}  // namespace

TEST(Respiro, ClassiDeiFiati) {
    const std::pair<int32_t, int32_t> casi[] = {{55, 0}, {56, 1}, {60, 1}, {61, 0}, {63, 0}, {64, 2}, {67, 2}, {68, 3},
                                                {70, 3}, {71, 4}, {72, 5}, {75, 5}, {76, 0}, {77, 5}, {79, 5}, {80, 0}};
    for (const auto& [programma, classe] : casi) EXPECT_EQ(ClasseFiato(programma), classe) << programma;
}

TEST(Respiro, SemeDalNomeDelFile) {
    // h = 17; "ab": 17 x 31 + 97 = 624, 624 x 31 + 98 = 19442; 31 x 7919 + 19442 = 264931.
    SemeRespiro("/una/cartella/ab", 31);
    const double dalNome = platform::CasualeReale();
    platform::ImpostaSeme(264931);
    EXPECT_EQ(dalNome, platform::CasualeReale());
    SemeRespiro("ab", 31);
    EXPECT_EQ(dalNome, platform::CasualeReale()) << "only the file-name part counts";
}

// The effects by length of a trumpet note (and the rest around it): 250 ms a swell only,
// 400 ms the scoop, 650 ms the fall too, 1500 ms the vibrato as well.
TEST(Respiro, EffettiSecondoLaDurata) {
    CartellaTest cartella;
    const std::string nuovo = Fraseggia(cartella, {Tromba({150, 250, 400, 650, 1500})});
    ASSERT_FALSE(nuovo.empty());
    const std::vector<TEffettiNota> e = Effetti(nuovo);
    ASSERT_EQ(e.size(), 5u);
    const bool attesi[5][4] = {{false, false, false, false},
                               {true, false, false, false},
                               {true, true, false, false},
                               {true, true, true, false},
                               {true, true, true, true}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(e[i].Gonfiata, attesi[i][0]) << i;
        EXPECT_EQ(e[i].Scoop, attesi[i][1]) << i;
        EXPECT_EQ(e[i].Caduta, attesi[i][2]) << i;
        EXPECT_EQ(e[i].Vibrato, attesi[i][3]) << i;
    }
    brani_modifiche::ConfrontaAtteso("respiro_tromba", nuovo);
    fs::remove(nuovo);
}

// The swell of a 250 ms trumpet note: floor 1 - 250/600 x 0.22, a 100 ms ramp along a
// quarter sine, points at k x 19.2 ticks.
TEST(Respiro, GonfiaturaEsempio) {
    CartellaTest cartella;
    const std::string nuovo = Fraseggia(cartella, {Tromba({250})});
    ASSERT_FALSE(nuovo.empty());
    TFileMidiTracce file;
    ASSERT_TRUE(LeggiFileMidiTracce(nuovo, file));
    Righe cc11;
    for (const TEventoMidi& e : file.Tracce[0])
        if (e.Tipo == 0xB0 && e.Dato1 == 11) cc11.push_back(Descrivi(e));
    EXPECT_EQ(cc11, (Righe{"0:B0.0.0B.73", "19:B0.0.0B.77", "38:B0.0.0B.7A", "58:B0.0.0B.7D", "77:B0.0.0B.7E",
                           "96:B0.0.0B.7F"}));
    fs::remove(nuovo);
}

TEST(Respiro, LegatoDiDiciottoMillisecondi) {
    // A 48-tick gap (50 ms) before a longer note of another pitch: the note-off moves to 18 ms
    // (round(17.28) = 17 ticks) after the next note's start.
    CartellaTest cartella;
    TArrayEventi t = {Meta(0, 0x51, {7, 0xA1, 0x20}), EventoProgramma(0, 0, 71)};
    AggiungiNota(t, 0, 480, 0, 60, 90);
    AggiungiNota(t, 528, 480, 0, 62, 90);
    AggiungiNota(t, 1100, 480, 0, 62, 90);  // same pitch after a short gap: no legato
    AggiungiNota(t, 1628, 40, 0, 64, 90);   // too short to join to (40 <= 3 x 17)
    const std::string nuovo = Fraseggia(cartella, {t});
    ASSERT_FALSE(nuovo.empty());
    TFileMidiTracce file;
    ASSERT_TRUE(LeggiFileMidiTracce(nuovo, file));
    Righe spente;
    for (const TEventoMidi& e : file.Tracce[0])
        if (e.Tipo == 0x80) spente.push_back(Descrivi(e));
    EXPECT_EQ(spente, (Righe{"545:80.0.3C.00", "1008:80.0.3E.00", "1580:80.0.3E.00", "1668:80.0.40.00"}));
    fs::remove(nuovo);
}

TEST(Respiro, LineeNonPuliteEBendEsistenti) {
    CartellaTest cartella;
    // Overlapping notes (a chord, and a note that starts before the previous one ends):
    // every one unclean, nothing to add.
    TArrayEventi accordi = {EventoProgramma(0, 0, 56)};
    AggiungiNota(accordi, 0, 960, 0, 60, 90);
    AggiungiNota(accordi, 0, 960, 0, 64, 90);
    AggiungiNota(accordi, 900, 960, 0, 67, 90);
    EXPECT_TRUE(Fraseggia(cartella, {accordi}).empty());

    // A pitch-bend event anywhere in the track: the swell stays, the curves go.
    TArrayEventi bend = Tromba({1500});
    bend.push_back(Bend(5000, 0, 8192));
    const std::string conBend = Fraseggia(cartella, {bend});
    ASSERT_FALSE(conBend.empty());
    const std::vector<TEffettiNota> e = Effetti(conBend);
    EXPECT_TRUE(e[0].Gonfiata);
    EXPECT_FALSE(e[0].Scoop || e[0].Caduta || e[0].Vibrato);
    fs::remove(conBend);

    // Modulation on the channel switches the vibrato off.
    TArrayEventi modulazione = Tromba({1500});
    modulazione.push_back(EventoControllo(3000, 0, 1, 20));
    const std::string conModulazione = Fraseggia(cartella, {modulazione});
    const std::vector<TEffettiNota> m = Effetti(conModulazione);
    EXPECT_TRUE(m[0].Scoop && m[0].Caduta);
    EXPECT_FALSE(m[0].Vibrato);
    fs::remove(conModulazione);

    // No wind: nothing at all.
    EXPECT_TRUE(Fraseggia(cartella, {Tromba({1500}, 61)}).empty()) << "brass section";
    EXPECT_TRUE(Fraseggia(cartella, {Tromba({1500}, 0)}).empty());
    std::string nuovo;
    EXPECT_FALSE(GeneraRespiroMidi(cartella.file("manca.mid"), "x", nuovo));
}

// Notes link only within their track: the note of the second track has no note before it, so
// it gets its scoop although the first track's note ended just before it.
TEST(Respiro, TracceFraseggiateSeparatamente) {
    CartellaTest cartella;
    TArrayEventi prima = {Meta(0, 0x51, {7, 0xA1, 0x20}), EventoProgramma(0, 0, 56)};
    AggiungiNota(prima, 0, 480, 0, 60, 90);
    TArrayEventi seconda;
    AggiungiNota(seconda, 490, 480, 0, 62, 90);
    const std::string nuovo = Fraseggia(cartella, {prima, seconda});
    ASSERT_FALSE(nuovo.empty());
    const std::vector<TEffettiNota> e = Effetti(nuovo);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_TRUE(e[0].Scoop);

    TArrayEventi insieme = prima;
    AggiungiNota(insieme, 490, 480, 0, 62, 90);
    const std::string unaTraccia = Fraseggia(cartella, {insieme});
    const std::vector<TEffettiNota> u = Effetti(unaTraccia);
    ASSERT_EQ(u.size(), 2u);
    EXPECT_FALSE(u[1].Scoop) << "10 ms after the previous note";
    fs::remove(nuovo);
    fs::remove(unaTraccia);
}

// The same song and seed name give the same bytes on every run; another channel number in
// the seed name gives another curve.
TEST(Respiro, StessoSemeStessiByte) {
    CartellaTest cartella;
    const std::vector<TArrayEventi> brano = {Tromba({1500, 2000, 900})};
    std::vector<uint8_t> a, b, c;
    const std::string primo = Fraseggia(cartella, brano, "/canzoni/brano.mid3");
    platform::ImpostaSeme(999);  // whatever the generator did before, the pass seeds it itself
    const std::string secondo = Fraseggia(cartella, brano, "/altrove/brano.mid3");
    const std::string altro = Fraseggia(cartella, brano, "/canzoni/brano.mid4");
    ASSERT_TRUE(platform::LeggiFileBinario(primo, a));
    ASSERT_TRUE(platform::LeggiFileBinario(secondo, b));
    ASSERT_TRUE(platform::LeggiFileBinario(altro, c));
    EXPECT_NE(primo, secondo);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (const std::string& f : {primo, secondo, altro}) fs::remove(f);
}

TEST(Respiro, LimitatoreDopoIlFraseggio) {
    CartellaTest cartella;
    // 30 quiet notes and one loud one: the wind limiter caps the loud note, so the result is
    // its file and the phrased one is gone.
    std::vector<double> durate(30, 300);
    TArrayEventi t = Tromba(durate);
    AggiungiNota(t, 30000, 300, 0, 72, 127);
    for (TEventoMidi& e : t)
        if (e.Tipo == 0x90 && e.Dato2 == 90) e.Dato2 = 50;
    const std::string brano = cartella.file("forte.mid");
    ScriviBrano(brano, {t});
    std::string lavoro = brano;
    ASSERT_TRUE(ApplicaRespiroSuTemp(lavoro, brano + "0"));
    EXPECT_FALSE(fs::exists(brano));
    EXPECT_EQ(fs::path(lavoro).filename().string().rfind("zor_breathcap_", 0), 0u) << lavoro;
    EXPECT_LT(brani_modifiche::Velocita(lavoro, 0).back(), 127);
    fs::remove(lavoro);

    // Nothing to cap: the phrased file is the result.
    const std::string quieto = cartella.file("quieto.mid");
    ScriviBrano(quieto, {Tromba({400})});
    std::string nuovo;
    ASSERT_TRUE(RespiroFiatiMidi(quieto, "quieto.mid0", nuovo));
    EXPECT_EQ(fs::path(nuovo).filename().string().rfind("zor_breath_", 0), 0u) << nuovo;
    EXPECT_TRUE(fs::exists(quieto));
    fs::remove(nuovo);
}
