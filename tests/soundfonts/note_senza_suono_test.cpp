#include "soundfonts/note_senza_suono.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/log_diagnosi.h"
#include "soundfonts/sf2_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;
using sf2prova::Preset;
using sf2prova::Strumento;
using sf2prova::Zona;

const char* const kTimGM = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// A track body of note-ons (delta 0) on one channel, the same key n times.
Bytes NoteOn(uint8_t canale, uint8_t nota, int volte, uint8_t velocita = 100) {
    Bytes b;
    for (int i = 0; i < volte; ++i) b.insert(b.end(), {0x00, static_cast<uint8_t>(0x90 | canale), nota, velocita});
    return b;
}

Bytes ConFine(Bytes corpo) {
    corpo.insert(corpo.end(), {0x00, 0xFF, 0x2F, 0x00});
    return corpo;
}

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// Keys covered as "lo-hi" runs, to compare whole maps at a glance.
std::string Intervalli(const TTastiCoperti& tasti) {
    std::string testo;
    for (int k = 0; k < 128; ++k) {
        if (!tasti[static_cast<size_t>(k)] || (k > 0 && tasti[static_cast<size_t>(k - 1)])) continue;
        int fine = k;
        while (fine < 127 && tasti[static_cast<size_t>(fine + 1)]) ++fine;
        testo += (testo.empty() ? "" : ",") + std::to_string(k) + "-" + std::to_string(fine);
    }
    return testo;
}

class NoteSenzaSuonoTest : public ::testing::Test {
protected:
    void TearDown() override { ApriLogDiagnosi(""); }

    std::string Midi(const std::string& nome, const Bytes& contenuto) {
        const std::string p = dir_.file(nome);
        ScriviFile(p, contenuto);
        return p;
    }
    std::string Sf2(const std::string& nome, const std::vector<Preset>& preset, const std::vector<Strumento>& s) {
        const std::string p = dir_.file(nome);
        ScriviFile(p, sf2prova::Sf2(preset, s));
        return p;
    }
    // Instrument 0: one sampled zone over the given keys.
    static Strumento Campionato(uint8_t basso, uint8_t alto) { return {{Zona{{{basso, alto}}, {}, true}}}; }
    static Preset Su(const std::string& nome, uint16_t banco, uint16_t programma, uint16_t strumento = 0) {
        return {nome, banco, programma, {Zona{{}, strumento, false}}};
    }
    std::string LogAperto() {
        const std::string midi = dir_.file("brano.mid");
        ScriviFile(midi, FileMidi(0, 1, 480, {ChunkTraccia(ConFine({}))}));
        ApriLogDiagnosi(midi);
        return PercorsoLogDiagnosi();
    }

    CartellaTest dir_;
};

TEST_F(NoteSenzaSuonoTest, CountsNoteOnsOfOneChannelWithAndWithoutRunningStatus) {
    Bytes corpo = NoteOn(0, 60, 12);
    corpo.insert(corpo.end(), {0x00, 0x90, 60, 0x00});                  // velocity 0 is a note-off
    corpo.insert(corpo.end(), {0x00, 0x91, 60, 100});                   // channel 2
    corpo.insert(corpo.end(), {0x00, 0x90, 62, 90, 0x00, 64, 90});      // running status
    corpo.insert(corpo.end(), {0x00, 0xC0, 5, 0x00, 0xFF, 0x01, 0x02, 'x', 'y'});  // one-byte program, text
    corpo.insert(corpo.end(), {0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x90, 65, 1});
    TColpiNote colpi{};
    ASSERT_TRUE(ContaNoteCanale(Midi("a.mid", FileMidi(0, 1, 480, {ChunkTraccia(ConFine(corpo))})), 0, colpi));
    EXPECT_EQ(colpi[60], 12);
    EXPECT_EQ(colpi[62], 1);
    EXPECT_EQ(colpi[64], 1) << "running status";
    EXPECT_EQ(colpi[65], 1) << "after program change, meta and SysEx";
    EXPECT_EQ(colpi[5], 0);
    ASSERT_TRUE(ContaNoteCanale(dir_.file("a.mid"), 1, colpi));
    EXPECT_EQ(colpi[60], 1);
    // All channels in one reading: each as its own count gives it.
    std::array<TColpiNote, 16> tutti{};
    ASSERT_TRUE(ContaNoteCanali(dir_.file("a.mid"), tutti));
    for (int32_t c = 0; c < 16; ++c) {
        ASSERT_TRUE(ContaNoteCanale(dir_.file("a.mid"), c, colpi));
        EXPECT_EQ(tutti[c], colpi) << c;
    }
}

TEST_F(NoteSenzaSuonoTest, ForeignChunksCountAsTracksAndShortFilesAreRefused) {
    Bytes estraneo{'J', 'U', 'N', 'K', 0, 0, 0, 2, 1, 2};
    const std::string tre = Midi("tre.mid", FileMidi(1, 3, 480, {ChunkTraccia(ConFine(NoteOn(0, 40, 1))), estraneo,
                                                                ChunkTraccia(ConFine(NoteOn(0, 41, 1))),
                                                                ChunkTraccia(ConFine(NoteOn(0, 42, 1)))}));
    TColpiNote colpi{};
    ASSERT_TRUE(ContaNoteCanale(tre, 0, colpi));
    EXPECT_EQ(colpi[40], 1);
    EXPECT_EQ(colpi[41], 1);
    EXPECT_EQ(colpi[42], 0) << "the header's third track was the foreign chunk's place";

    // A track whose length runs past the end is read as far as it goes.
    const std::string tronco = Midi("tronco.mid", FileMidi(0, 1, 480, {ChunkTracciaConLunghezza(NoteOn(0, 50, 3), 9999)}));
    ASSERT_TRUE(ContaNoteCanale(tronco, 0, colpi));
    EXPECT_EQ(colpi[50], 3);

    // A note-on that starts inside its track is read whole, its velocity from the next chunk.
    const std::string oltre = Midi("oltre.mid", FileMidi(1, 2, 480, {ChunkTraccia({0x00, 0x90, 0x3C}),
                                                                     ChunkTraccia(ConFine(NoteOn(0, 41, 1)))}));
    ASSERT_TRUE(ContaNoteCanale(oltre, 0, colpi));
    EXPECT_EQ(colpi[0x3C], 1);
    EXPECT_EQ(colpi[41], 1);

    for (const std::string& p : {Midi("corto.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}),
                                 Midi("riff.mid", Bytes(20, 'R')), dir_.file("manca.mid")}) {
        colpi.fill(7);
        EXPECT_FALSE(ContaNoteCanale(p, 0, colpi)) << p;
        EXPECT_EQ(colpi[0], 0) << p;
    }
}

TEST_F(NoteSenzaSuonoTest, DeltaTimesStopAfterFourBytesAndAtTheEndOfTheFile) {
    TColpiNote colpi{};
    const Bytes lungo = {0x81, 0x81, 0x81, 0x81, 0x90, 0x33, 0x40};  // the status is not a fifth delta byte
    ASSERT_TRUE(ContaNoteCanale(Midi("lungo.mid", FileMidi(0, 1, 480, {ChunkTraccia(lungo)})), 0, colpi));
    EXPECT_EQ(colpi[0x33], 1);
    const Bytes tagliato = {0x00, 0x90, 0x34, 0x40, 0x81};  // the file ends inside a delta
    ASSERT_TRUE(ContaNoteCanale(Midi("tagliato.mid", FileMidi(0, 1, 480, {ChunkTraccia(tagliato)})), 0, colpi));
    EXPECT_EQ(colpi[0x34], 1);
}

TEST_F(NoteSenzaSuonoTest, PresetAndInstrumentKeyRangesIntersect) {
    struct Caso {
        const char* nome;
        std::vector<Zona> zonePreset;
        std::vector<Zona> zoneStrumento;
        const char* coperti;
    };
    const std::vector<Caso> casi = {
        {"global preset zone sets the default range", {Zona{{{36, 96}}, {}, false}, Zona{{}, 0, false}},
         {Zona{{{0, 127}}, {}, true}}, "36-96"},
        {"preset zone range narrows the instrument", {Zona{{{60, 100}}, 0, false}}, {Zona{{{40, 80}}, {}, true}},
         "60-80"},
        {"global instrument zone sets the instrument default", {Zona{{}, 0, false}},
         {Zona{{{10, 20}}, {}, false}, Zona{{}, {}, true}, Zona{{{30, 31}}, {}, true}}, "10-20,30-31"},
        {"low key above the high key covers nothing", {Zona{{}, 0, false}}, {Zona{{{80, 40}}, {}, true}}, ""},
        {"an instrument index beyond the table is ignored", {Zona{{}, 5, false}, Zona{{{0, 1}}, 0, false}},
         {Zona{{{0, 127}}, {}, true}}, "0-1"},
    };
    for (const Caso& c : casi) {
        // A second preset, so that the wanted one is chosen by bank and program.
        const std::string p = Sf2(std::string("z") + std::to_string(&c - casi.data()) + ".sf2",
                                  {Preset{"Voluto", 0, 7, c.zonePreset}, Su("Altro", 0, 0, 1)},
                                  {Strumento{c.zoneStrumento}, Campionato(0, 127)});
        TTastiCoperti tasti{};
        std::string nome;
        ASSERT_TRUE(ZoneSuonantiSF2(p, 0, 7, tasti, nome)) << c.nome;
        EXPECT_EQ(Intervalli(tasti), c.coperti) << c.nome;
        EXPECT_EQ(nome, "Voluto") << c.nome;
    }
}

TEST_F(NoteSenzaSuonoTest, PresetChoiceFallsBackByBank) {
    const std::vector<Strumento> s = {Campionato(10, 20), Campionato(30, 40), Campionato(50, 60)};
    const std::string kit = Sf2("kit.sf2", {Su("Standard", 128, 0, 0), Su("Piano", 0, 0, 1), Su("Pad", 0, 90, 2)}, s);
    struct Caso {
        int32_t banco, programma;
        const char* nome;
    };
    for (const Caso& c : {Caso{128, 25, "Standard"}, Caso{0, 90, "Pad"}, Caso{0, 40, "Piano"}, Caso{3, 90, "Pad"}}) {
        TTastiCoperti tasti{};
        std::string nome;
        ASSERT_TRUE(ZoneSuonantiSF2(kit, c.banco, c.programma, tasti, nome)) << c.banco << ":" << c.programma;
        EXPECT_EQ(nome, c.nome) << c.banco << ":" << c.programma;
    }
    const std::string senzaKit = Sf2("melodico.sf2", {Su("Piano", 0, 0, 0), Su("Pad", 0, 90, 1)}, s);
    TTastiCoperti tasti{};
    std::string nome = "x";
    EXPECT_FALSE(ZoneSuonantiSF2(senzaKit, 128, 25, tasti, nome)) << "drums never fall back to bank 0";
    EXPECT_EQ(nome, "");
    const std::string unico = Sf2("unico.sf2", {Su("Solo", 5, 77, 2)}, s);
    ASSERT_TRUE(ZoneSuonantiSF2(unico, 128, 25, tasti, nome));
    EXPECT_EQ(nome, "Solo");
    EXPECT_EQ(Intervalli(tasti), "50-60");
}

TEST_F(NoteSenzaSuonoTest, NonSoundFontsAndCorruptTablesGiveNothing) {
    Bytes tronco = sf2prova::Sf2({Su("A", 0, 0), Su("B", 0, 1)}, {Campionato(0, 127)});
    tronco.resize(tronco.size() - 104);  // the sample headers and the end of igen
    Bytes senzaStrumenti = sf2prova::Sf2({Su("A", 0, 0), Su("B", 0, 1)}, {});
    for (const auto& [nome, contenuto] : std::vector<std::pair<std::string, Bytes>>{
             {"tronco.sf2", tronco}, {"vuoto.sf2", senzaStrumenti}, {"wav.sf2", Bytes(64, 'W')}}) {
        const std::string p = dir_.file(nome);
        ScriviFile(p, contenuto);
        TTastiCoperti tasti{};
        std::string preset;
        EXPECT_FALSE(ZoneSuonantiSF2(p, 0, 0, tasti, preset)) << nome;
    }
    TTastiCoperti tasti{};
    std::string preset;
    EXPECT_FALSE(ZoneSuonantiSF2(dir_.file("manca.sf2"), 0, 0, tasti, preset));
}

// Bags whose generator indices go back would share their records: walked per bag, the
// crafted 1 MB bank's 65,535 instrument generators would be read for each of the preset's
// 32,768 zones, about 10^14 steps. Read once per owner, the bank gives what its first
// zones say and the test ends at once.
TEST_F(NoteSenzaSuonoTest, OverlappingBagsAreReadOncePerOwner) {
    const std::string p = dir_.file("alternato.sf2");
    ScriviFile(p, sf2prova::Sf2Alternato(65535));
    TTastiCoperti tasti{};
    std::string nome;
    ASSERT_TRUE(ZoneSuonantiSF2(p, 0, 0, tasti, nome));
    EXPECT_EQ(Intervalli(tasti), "60-90");
    EXPECT_EQ(nome, "alternato");
}

TEST_F(NoteSenzaSuonoTest, AnswerIsKeptPerFileVersion) {
    const std::string p = Sf2("cambia.sf2", {Su("A", 0, 0), Su("B", 0, 1)}, {Campionato(20, 30)});
    TTastiCoperti tasti{};
    std::string nome;
    ASSERT_TRUE(ZoneSuonantiSF2(p, 0, 0, tasti, nome));
    EXPECT_EQ(Intervalli(tasti), "20-30");
    const auto tempo = fs::last_write_time(p);
    ScriviFile(p, sf2prova::Sf2({Su("A", 0, 0), Su("B", 0, 1)}, {Campionato(70, 80)}));
    fs::last_write_time(p, tempo);
    ASSERT_TRUE(ZoneSuonantiSF2(p, 0, 0, tasti, nome));
    EXPECT_EQ(Intervalli(tasti), "20-30") << "same file version: the cached answer";
    fs::last_write_time(p, tempo + std::chrono::seconds(5));
    ASSERT_TRUE(ZoneSuonantiSF2(p, 0, 0, tasti, nome));
    EXPECT_EQ(Intervalli(tasti), "70-80");
}

TEST_F(NoteSenzaSuonoTest, RealSoundFontPianoCoversTheKeyboard) {
    // The Lite bank's sample list has an odd size and no pad byte before its preset data.
    for (const char* banco : {kTimGM, "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/MuseScore_General_Full.sf3",
                              "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3"}) {
        if (!fs::exists(banco)) continue;
        TTastiCoperti tasti{};
        std::string nome;
        ASSERT_TRUE(ZoneSuonantiSF2(banco, 0, 0, tasti, nome)) << banco;
        EXPECT_FALSE(nome.empty()) << banco;
        for (int k = 21; k <= 108; ++k) EXPECT_TRUE(tasti[static_cast<size_t>(k)]) << banco << " " << k;
        ASSERT_TRUE(ZoneSuonantiSF2(banco, 128, 0, tasti, nome)) << banco;
        EXPECT_TRUE(tasti[36] && tasti[38] && tasti[42]) << banco;
    }
}

TEST(NomeNotaCanale, NotesAndDrumNames) {
    struct Caso {
        int32_t nota, canale;
        const char* atteso;
    };
    for (const Caso& c : {Caso{60, 0, "60 Do4"}, Caso{21, 3, "21 La0"}, Caso{0, 0, "0 Do-1"}, Caso{127, 0, "127 Sol9"},
                          Caso{38, 9, "38 rullante"}, Caso{35, 9, "35 cassa acustica"},
                          Caso{81, 9, "81 triangolo aperto"}, Caso{82, 9, "82 La#5"}, Caso{34, 9, "34 La#1"},
                          Caso{38, 0, "38 Re2"}})
        EXPECT_EQ(NomeNotaCanale(c.nota, c.canale), c.atteso);
}

TEST_F(NoteSenzaSuonoTest, SilentNotesAreLoggedAndWarnedWhenTheyMatter) {
    const std::string log = LogAperto();
    const std::string banco = Sf2("Stretto.SF2", {Su("Corto", 0, 0), Su("Altro", 0, 1)}, {Campionato(40, 90)});
    struct Caso {
        int mute;
        bool avviso;
    };
    // 200 note-ons, some on key 20 which the preset lacks: 9 are logged only, 10 warn.
    for (const Caso& c : {Caso{9, false}, Caso{10, true}}) {
        const std::string midi = Midi("m" + std::to_string(c.mute) + ".mid",
                                      FileMidi(0, 1, 480, {ChunkTraccia(ConFine([&] {
                                                   Bytes b = NoteOn(2, 60, 200 - c.mute);
                                                   const Bytes muti = NoteOn(2, 20, c.mute);
                                                   b.insert(b.end(), muti.begin(), muti.end());
                                                   return b;
                                               }()))}));
        std::string avvisi = "prima";
        ControllaNoteSenzaSuono(midi, banco, 2, -1, avvisi);
        const std::string lista = "20 Sol#0 (" + std::to_string(c.mute) + ")";
        EXPECT_NE(Leggi(log).find("note senza suono ch3 in Stretto.SF2 [Corto]: " + std::to_string(c.mute) +
                                  " su 200 colpi -> " + lista + "\n"),
                  std::string::npos)
            << c.mute;
        EXPECT_EQ(avvisi, c.avviso ? "prima\nch3  Stretto.SF2: " + lista : "prima") << c.mute;
    }
}

TEST_F(NoteSenzaSuonoTest, FivePercentSilentWarnsAndNothingHappensWithoutAnSf2OrSilence) {
    const std::string log = LogAperto();
    const std::string banco = Sf2("b.sf2", {Su("Corto", 0, 0), Su("Altro", 0, 1)}, {Campionato(40, 90)});
    Bytes corpo = NoteOn(0, 60, 57);
    for (uint8_t k : {10, 11, 12}) {
        const Bytes n = NoteOn(0, k, 1);
        corpo.insert(corpo.end(), n.begin(), n.end());
    }
    const std::string midi = Midi("cinque.mid", FileMidi(0, 1, 480, {ChunkTraccia(ConFine(corpo))}));
    std::string avvisi;
    ControllaNoteSenzaSuono(midi, banco, 0, 0, avvisi);
    EXPECT_EQ(avvisi, "\nch1  b.sf2: 10 La#-1 (1), 11 Si-1 (1), 12 Do0 (1)") << "3 of 60 is 5 %";

    const size_t prima = Leggi(log).size();
    std::string nulla;
    ControllaNoteSenzaSuono(midi, dir_.file("b.sfz"), 0, 0, nulla);
    ControllaNoteSenzaSuono(midi, dir_.file("manca.sf2"), 0, 0, nulla);
    ControllaNoteSenzaSuono(midi, banco, 5, 0, nulla);  // a channel without notes
    ControllaNoteSenzaSuono(Midi("tutte.mid", FileMidi(0, 1, 480, {ChunkTraccia(ConFine(NoteOn(0, 60, 5)))})), banco, 0,
                            0, nulla);
    EXPECT_EQ(nulla, "");
    EXPECT_EQ(Leggi(log).size(), prima);
}

TEST_F(NoteSenzaSuonoTest, RealSoundFontDrumKitPlaysTheSnare) {
    if (!fs::exists(kTimGM)) GTEST_SKIP() << kTimGM;
    LogAperto();
    const std::string midi = Midi("batteria.mid", FileMidi(0, 1, 480, {ChunkTraccia(ConFine(NoteOn(9, 38, 4)))}));
    std::string avvisi;
    ControllaNoteSenzaSuono(midi, kTimGM, 9, 0, avvisi);
    EXPECT_EQ(avvisi, "") << "the snare of the standard kit sounds";
}

TEST(AvvisaNoteSenzaSuono, ShowsEachDifferentWarningOnce) {
    DialoghiFinti dialoghi;
    AvvisaNoteSenzaSuono("");
    AvvisaNoteSenzaSuono("\nch1  uno.sf2: 20 Sol#0 (12)");
    AvvisaNoteSenzaSuono("\nch1  uno.sf2: 20 Sol#0 (12)");
    AvvisaNoteSenzaSuono("\nch2  due.sf2: 21 La0 (30)");
    ASSERT_EQ(dialoghi.Chiamate.size(), 2U);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo,
              "Attenzione: alcuni SoundFont non contengono tutte le note usate dal brano.\n"
              "Queste note resteranno in silenzio (tra parentesi quante volte vengono suonate):\n"
              "\nch1  uno.sf2: 20 Sol#0 (12)\n\n"
              "Scegli un altro SoundFont per quel canale o lascia la cella vuota per usare quello generale.");
    EXPECT_NE(dialoghi.Chiamate[1].Testo.find("ch2  due.sf2"), std::string::npos);
}

}  // namespace
