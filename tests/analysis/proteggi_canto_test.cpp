#include "analysis/proteggi_canto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "analysis/brani_modifiche.h"
#include "analysis/brani_prova.h"
#include "midi/stato_midi.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace brani_modifiche;
using V = std::vector<int32_t>;

struct TCanto {
    CartellaTest cartella;
    std::string brano = cartella.file("brano.mid");
    std::string lavoro = cartella.file("lavoro.mid");

    // The song and its working copy, the same file to begin with.
    void Scrivi(const std::vector<TArrayEventi>& tracce) {
        ScriviBrano(brano, tracce);
        fs::copy_file(brano, lavoro, fs::copy_options::overwrite_existing);
    }

    // The core step on the working copy: the new file, or "" when it wrote none.
    std::string Nucleo(std::string& rapporto, bool batteria = false) {
        std::string nuovo;
        const bool scritto = ProteggiCantoNucleo(brano, lavoro, 3, batteria, nuovo, rapporto);
        EXPECT_EQ(scritto, !nuovo.empty());
        return nuovo;
    }
};

// The guide (channel 3) sings in slots 0-19; a strings part (program 48) plays note 55 on
// channel 1 in slots 4-11.
TArrayEventi ArchiSottoGuida(uint32_t tempo = 500000, uint8_t velocita = 100) {
    TArrayEventi t = TracciaTempo(tempo);
    Guida(t, 0, 20);
    t.push_back(EventoProgramma(0, 1, 48));
    Parte(t, 1, 55, velocita, 4, 11);
    return t;
}

void GuidaDi(TArrayEventi& t, int32_t note, std::vector<uint8_t> prime = {}) {
    for (int32_t i = 0; i < note; ++i) {
        const uint8_t altezza = static_cast<size_t>(i) < prime.size() ? prime[static_cast<size_t>(i)]
                                                                      : static_cast<uint8_t>(60 + i % 8);
        AggiungiNota(t, i * 480, 480, 3, altezza, 100);
    }
}

std::string g_DaCancellare;
void CancellaLavoro() { fs::remove(g_DaCancellare); }

}  // namespace

// The worked example: a strings part under the guide at 120 BPM is held to the gain floor
// 0.65 in the slots it plays, softened at its edges by the smoothing of neighbouring slots.
TEST(ProteggiCanto, ArchiSottoLaGuidaEsempio) {
    TCanto c;
    c.Scrivi({ArchiSottoGuida()});
    std::string rapporto;
    const std::string nuovo = c.Nucleo(rapporto);
    ASSERT_FALSE(nuovo.empty());
    EXPECT_EQ(rapporto, "Proteggi il canto (guida canale 4): abbassati canale 2 (-28%)");
    EXPECT_EQ(Velocita(nuovo, 1), (V{74, 65, 65, 65, 65, 65, 65, 74}));
    EXPECT_EQ(Velocita(nuovo, 3), Velocita(c.brano, 3)) << "the guide itself is never touched";
    ConfrontaAtteso("proteggi_canto_archi", nuovo);
    fs::remove(nuovo);
}

TEST(ProteggiCanto, PavimentiDelTempoEPianoforte) {
    struct Caso {
        uint32_t tempo;
        int32_t archi, piano;
    };
    // 80 BPM or slower: floors 0.45 / 0.4; 110 or faster: 0.65 / 0.6; none: 100 BPM (t = 2/3).
    const Caso casi[] = {{750000, 45, 40}, {1000000, 45, 40}, {0, 58, 53}, {500000, 65, 60}, {400000, 65, 60}};
    for (const Caso& k : casi) {
        TCanto c;
        TArrayEventi t = ArchiSottoGuida(k.tempo);
        Parte(t, 0, 64, 100, 4, 11);  // no program change: a piano
        c.Scrivi({t});
        std::string rapporto;
        const std::string nuovo = c.Nucleo(rapporto);
        ASSERT_FALSE(nuovo.empty()) << k.tempo;
        EXPECT_EQ(Velocita(nuovo, 1)[3], k.archi) << k.tempo;
        EXPECT_EQ(Velocita(nuovo, 0)[3], k.piano) << k.tempo;
        fs::remove(nuovo);
    }
}

TEST(ProteggiCanto, ClassiDeiCanaliERegistro) {
    struct Caso {
        const char* nome;
        uint8_t canale;
        int32_t programma;  // -1 none
        uint8_t nota;
        int32_t guidaMutata2;
        int32_t velocitaCentrale;  // of the note in slot 7; 100 = untouched
    };
    const Caso casi[] = {
        {"basso: 85 x 0.85 / livello", 2, 33, 36, -1, 92},
        {"basso fuori dal registro della guida", 2, 38, 20, -1, 92},
        {"accompagnamento al limite basso del registro (48)", 1, 48, 48, -1, 65},
        {"accompagnamento sotto il registro", 1, 48, 47, -1, 100},
        {"accompagnamento sopra il registro (80)", 1, 48, 80, -1, 100},
        {"seconda guida muta: nessuna classe", 1, 48, 55, 1, 100},
        {"batteria senza interruttore", 9, -1, 38, -1, 100},
        {"canale della guida", 3, -1, 55, -1, 100},
    };
    for (const Caso& k : casi) {
        StatoMidiCorrector.GuidaMutata2 = k.guidaMutata2;
        TCanto c;
        TArrayEventi t = TracciaTempo(500000);
        Guida(t, 0, 20);
        if (k.programma >= 0) t.push_back(EventoProgramma(0, k.canale, static_cast<uint8_t>(k.programma)));
        Parte(t, k.canale, k.nota, 100, 4, 11);
        c.Scrivi({t});
        std::string rapporto;
        const std::string nuovo = c.Nucleo(rapporto);
        const std::vector<int32_t> v = Velocita(nuovo.empty() ? c.lavoro : nuovo, k.canale);
        const size_t centrale = k.canale == 3 ? v.size() / 2 : 3;  // slot 7 of the part
        ASSERT_GT(v.size(), centrale) << k.nome;
        EXPECT_EQ(v[centrale], k.velocitaCentrale) << k.nome;
        if (k.velocitaCentrale == 100) {
            EXPECT_EQ(rapporto, "Proteggi il canto (guida canale 4): nessun intervento necessario") << k.nome;
        }
        if (!nuovo.empty()) fs::remove(nuovo);
    }
    ReimpostaStatoMidiCorrector();
}

TEST(ProteggiCanto, NoteDellaGuidaEPercentili) {
    struct Caso {
        const char* nome;
        int32_t note;
        std::vector<uint8_t> prime;
        uint8_t notaArchi;
        bool abbassa;
        const char* rapporto;  // "" when it lowers
    };
    const Caso casi[] = {
        {"31 note: la guida non suona", 31, {}, 55, false,
         "Proteggi il canto: la guida (canale 4) non suona in questo brano"},
        {"32 note: l'analisi parte", 32, {}, 55, true, ""},
        {"39 note, k = 1: la seconda piu bassa (41) - 12", 39, {40, 41}, 40, true, ""},
        {"40 note, k = 2: la terza piu bassa (60) - 12", 40, {40, 41}, 40, false,
         "Proteggi il canto (guida canale 4): nessun intervento necessario"},
    };
    for (const Caso& k : casi) {
        TCanto c;
        TArrayEventi t = TracciaTempo(500000);
        GuidaDi(t, k.note, k.prime);
        t.push_back(EventoProgramma(0, 1, 48));
        Parte(t, 1, k.notaArchi, 100, 4, 11);
        c.Scrivi({t});
        std::string rapporto;
        const std::string nuovo = c.Nucleo(rapporto);
        EXPECT_EQ(!nuovo.empty(), k.abbassa) << k.nome;
        if (*k.rapporto != '\0') {
            EXPECT_EQ(rapporto, k.rapporto) << k.nome;
        }
        if (!nuovo.empty()) fs::remove(nuovo);
    }
}

TEST(ProteggiCanto, PauseBreviDellaGuidaColmate) {
    TCanto c;
    TArrayEventi t = TracciaTempo(500000);
    Guida(t, 0, 10);   // gap of one slot (10)
    Guida(t, 11, 4);   // gap of two slots (15-16)
    Guida(t, 17, 3);   // gap of three slots (20-22)
    Guida(t, 23, 4);
    t.push_back(EventoProgramma(0, 1, 48));
    for (int32_t slot : {10, 15, 16, 21}) Parte(t, 1, 55, 80, slot, slot);
    c.Scrivi({t});
    std::string rapporto;
    const std::string nuovo = c.Nucleo(rapporto);
    ASSERT_FALSE(nuovo.empty());
    // Bridged slots take gain 0.65 between neighbours at 1; the three-slot gap stays silent.
    EXPECT_EQ(Velocita(nuovo, 1), (V{66, 59, 59, 80}));
    fs::remove(nuovo);
}

TEST(ProteggiCanto, NotaGuidaSenzaFineDuraUnBattito) {
    // Guide notes without note-off (and one whose note-off comes at its own tick) last one
    // beat: they cover slot 0 only, so the part's note in slot 1 is lowered only through the
    // smoothing with slot 0.
    TCanto c;
    TArrayEventi t = TracciaTempo(500000);
    for (int32_t i = 0; i < 32; ++i) t.push_back(Nota(0, 3, static_cast<uint8_t>(60 + i % 8), 100));
    t.push_back(EventoNotaOff(0, 3, 60));
    t.push_back(EventoProgramma(0, 1, 48));
    Parte(t, 1, 55, 100, 0, 1);
    c.Scrivi({t});
    std::string rapporto;
    const std::string nuovo = c.Nucleo(rapporto);
    ASSERT_FALSE(nuovo.empty()) << rapporto;
    EXPECT_EQ(Velocita(nuovo, 1), (V{74, 91}));
    fs::remove(nuovo);
}

// Loud kicks under the guide: the drums are held to 0.68, the standard kit gives way to the
// Room kit, and the toms after the guide are tamed by the percussion limiter first.
TEST(ProteggiCanto, BatteriaKitRoomELimitatore) {
    TCanto c;
    TArrayEventi t = TracciaTempo(500000);
    Guida(t, 0, 20);
    for (int32_t s = 2; s <= 17; ++s)
        for (int32_t k = 0; k < 8; ++k) AggiungiNota(t, s * kSlot + k * 120, 60, 9, 36, 127);
    for (int32_t k = 0; k < 3; ++k) AggiungiNota(t, 20 * kSlot + k * 240, 60, 9, 45, 127);
    c.Scrivi({t});
    std::string lavoro = c.lavoro, rapporto;
    ASSERT_TRUE(ApplicaProteggiCantoSuTemp(lavoro, c.brano, 3, true, rapporto));
    EXPECT_EQ(rapporto,
              "Proteggi il canto (guida canale 4): abbassati canale 10 (-28%); batteria: kit Room; "
              "percussioni: 3 colpi di tom/conga/splash limitati a circa 108");
    EXPECT_FALSE(fs::exists(c.lavoro));
    const std::vector<int32_t> v = Velocita(lavoro, 9);
    ASSERT_EQ(v.size(), 131u);
    EXPECT_EQ(v[8 * 5], 86) << "127 x 0.68";
    EXPECT_EQ(v.back(), 114) << "108 + 19 / 3";
    const std::string testo = DescriviFile(lavoro);
    EXPECT_NE(testo.find("0:C0.9.08.00"), std::string::npos) << testo;
    ConfrontaAtteso("proteggi_canto_batteria", lavoro);
    fs::remove(lavoro);
    EXPECT_EQ(canzone_prova::FileTempCon(platform::CartellaTemporanea(), "olw_perc_"), 0u) << "the limiter's file was replaced and deleted";
}

TEST(ProteggiCanto, LimitatorePercussioni) {
    struct Caso {
        const char* nome;
        int32_t rullanti, velocitaRullanti, casse;
        std::vector<uint8_t> tom;  // velocities of hits on note 45
        std::vector<int32_t> attesi;  // the tom velocities afterwards; empty = no file
        const char* rapporto;
    };
    const Caso casi[] = {
        {"rullanti a 60: limite 51 alzato a 60", 8, 60, 0, {120, 62, 90}, {80, 60, 70},
         "percussioni: 3 colpi di tom/conga/splash limitati a circa 60"},
        {"7 rullanti: si usano le casse a 100, limite 85", 7, 60, 8, {120, 120, 100}, {96, 96, 90},
         "percussioni: 3 colpi di tom/conga/splash limitati a circa 85"},
        {"7 rullanti e 7 casse: nessun riferimento", 7, 60, 7, {120, 120, 120}, {}, ""},
        {"solo 2 colpi sopra il limite", 8, 60, 0, {120, 120, 60}, {}, ""},
    };
    for (const Caso& k : casi) {
        TCanto c;
        TArrayEventi t;
        for (int32_t i = 0; i < k.rullanti; ++i) AggiungiNota(t, i * 240, 60, 9, i % 2 ? 38 : 40, static_cast<uint8_t>(k.velocitaRullanti));
        for (int32_t i = 0; i < k.casse; ++i) AggiungiNota(t, i * 240 + 120, 60, 9, 36, 100);
        for (size_t i = 0; i < k.tom.size(); ++i) AggiungiNota(t, 4000 + static_cast<int64_t>(i) * 240, 60, 9, 45, k.tom[i]);
        AggiungiNota(t, 5000, 60, 9, 49, 127);  // a crash is never limited
        c.Scrivi({t});
        std::string nuovo, rapporto;
        const bool scritto = LimitaPercussioniTom(c.lavoro, nuovo, rapporto);
        EXPECT_EQ(scritto, !k.attesi.empty()) << k.nome;
        EXPECT_EQ(rapporto, k.rapporto) << k.nome;
        if (!scritto) {
            EXPECT_TRUE(nuovo.empty()) << k.nome;
            continue;
        }
        std::vector<int32_t> v = Velocita(nuovo, 9);
        EXPECT_EQ(std::vector<int32_t>(v.end() - 4, v.end() - 1), k.attesi) << k.nome;
        EXPECT_EQ(v.back(), 127) << k.nome;
        fs::remove(nuovo);
    }
}

TEST(ProteggiCanto, GuidaDaTrovareEAssente) {
    TCanto c;
    TArrayEventi t;
    for (int32_t i = 0; i < 8; ++i) AggiungiNota(t, i * 240, 60, 9, 40, 60);
    for (int32_t i = 0; i < 3; ++i) AggiungiNota(t, 4000 + i * 240, 60, 9, 45, 120);
    c.Scrivi({t});
    std::string lavoro = c.lavoro, rapporto;
    EXPECT_TRUE(ApplicaProteggiCantoSuTemp(lavoro, c.brano, -1, true, rapporto));
    EXPECT_EQ(rapporto,
              "Proteggi il canto: guida non riconosciuta (imposta il cursore mute guida); "
              "percussioni: 3 colpi di tom/conga/splash limitati a circa 60");
    EXPECT_NE(lavoro, c.lavoro);
    fs::remove(lavoro);

    // Without the limiter nothing changes, and the working file stays.
    TCanto d;
    d.Scrivi({t});
    lavoro = d.lavoro;
    EXPECT_FALSE(ApplicaProteggiCantoSuTemp(lavoro, d.brano, -1, false, rapporto));
    EXPECT_EQ(rapporto, "Proteggi il canto: guida non riconosciuta (imposta il cursore mute guida)");
    EXPECT_EQ(lavoro, d.lavoro);
    std::string vuoto;
    EXPECT_FALSE(ApplicaProteggiCantoSuTemp(vuoto, d.brano, 3, true, rapporto));
    EXPECT_TRUE(rapporto.empty());
}

// The guide is read from the song, not from the working copy, where a karaoke backing may
// have muted it already.
TEST(ProteggiCanto, GuidaLettaDalBrano) {
    TCanto c;
    c.Scrivi({ArchiSottoGuida()});
    TArrayEventi senzaGuida = TracciaTempo(500000);
    senzaGuida.push_back(EventoProgramma(0, 1, 48));
    Parte(senzaGuida, 1, 55, 100, 4, 11);
    AggiungiNota(senzaGuida, 20 * kSlot, 10, 0, 20, 1);  // keeps the song's length
    ScriviBrano(c.lavoro, {senzaGuida});
    std::string lavoro = c.lavoro, rapporto;
    ASSERT_TRUE(ApplicaProteggiCantoSuTemp(lavoro, c.brano, 3, false, rapporto));
    EXPECT_EQ(Velocita(lavoro, 1), (V{74, 65, 65, 65, 65, 65, 65, 74}));
    EXPECT_FALSE(fs::exists(c.lavoro));
    fs::remove(lavoro);
}

TEST(ProteggiCanto, FileNonValidi) {
    TCanto c;
    c.Scrivi({ArchiSottoGuida()});
    std::string nuovo, rapporto = "x";
    EXPECT_FALSE(ProteggiCantoNucleo(c.brano, c.lavoro, 16, false, nuovo, rapporto));
    EXPECT_TRUE(rapporto.empty());
    EXPECT_FALSE(ProteggiCantoNucleo(c.brano, c.cartella.file("manca.mid"), 3, false, nuovo, rapporto));
    ScriviBrano(c.lavoro, {ArchiSottoGuida()}, 960);
    EXPECT_FALSE(ProteggiCantoNucleo(c.brano, c.lavoro, 3, false, nuovo, rapporto)) << "division mismatch";
    EXPECT_TRUE(rapporto.empty());
    EXPECT_TRUE(nuovo.empty());
    // Ticks far beyond any song would need a grid of millions of slots: refused.
    TArrayEventi lungo = ArchiSottoGuida();
    lungo.push_back(Meta(int64_t{1} << 30, 0x01, {'x'}));
    c.Scrivi({lungo});
    EXPECT_FALSE(ProteggiCantoNucleo(c.brano, c.lavoro, 3, false, nuovo, rapporto));
}

// When the new file cannot be written, the report does not claim the lowering.
TEST(ProteggiCanto, ScritturaFallitaNonDichiaraAbbassamenti) {
    TCanto c;
    c.Scrivi({ArchiSottoGuida()});
    g_DaCancellare = c.lavoro;
    HookCedeUI = CancellaLavoro;  // the first yield, after reading, takes the working file away
    AzzeraStatoCedeUI();
    std::string nuovo, rapporto;
    const bool scritto = ProteggiCantoNucleo(c.brano, c.lavoro, 3, false, nuovo, rapporto);
    HookCedeUI = nullptr;
    EXPECT_FALSE(scritto);
    EXPECT_TRUE(nuovo.empty());
    EXPECT_TRUE(rapporto.empty()) << rapporto;

    TArrayEventi t;
    for (int32_t i = 0; i < 8; ++i) AggiungiNota(t, i * 240, 60, 9, 40, 60);
    for (int32_t i = 0; i < 3; ++i) AggiungiNota(t, 4000 + i * 240, 60, 9, 45, 120);
    c.Scrivi({t});
    HookCedeUI = CancellaLavoro;
    AzzeraStatoCedeUI();
    const bool limitato = LimitaPercussioniTom(c.lavoro, nuovo, rapporto);
    HookCedeUI = nullptr;
    EXPECT_FALSE(limitato);
    EXPECT_TRUE(rapporto.empty()) << rapporto;
}
