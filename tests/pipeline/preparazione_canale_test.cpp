/*
 * Checks the steps that ready one MIDI channel for rendering: whether it is muted, which bank
 * plays it, what its temporary MIDI must contain and how the random seed, kick boost and drum
 * choices are set. The tests build small MIDI files, SoundFont banks and grids, call one step and
 * compare the returned path, the rewritten events, the dialogs or the log. Much of the outcome
 * lands in state shared by the whole process, so the fixture resets it after each of its tests.
 * Channel numbering differs between helpers: grid rows and mute selectors count from 1, most
 * channel arguments from 0.
 */
#include "pipeline/preparazione_canale.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "analysis/midi_protetto.h"
#include "analysis/stato_proteggi_canto.h"
#include "midi/nome_temp.h"
#include "midi/stato_midi.h"
#include "midi/traccia_midi.h"
#include "platform/casuale.h"
#include "soundfonts/sf2_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

namespace fs = std::filesystem;
using sf2prova::Preset;
using sf2prova::Zona;

// Real bank that stands for the global SoundFont in the fallback test, which is skipped where the
// file is absent.
const char* const kTimGM = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The empty grid of the window: 6 columns, headings, "Globale" and channels 1-16.
TTestiGriglia Griglia(int32_t colonne = 6, int32_t righe = 18) {
    TTestiGriglia g;
    g.Colonne = colonne;
    // Two rows come before the channels, so 1-based channel n sits in row n + 1: channel 1 in row
    // 2, channel 16 in row 17, the last of 18.
    g.Righe.assign(static_cast<size_t>(righe), std::vector<std::string>(static_cast<size_t>(colonne)));
    return g;
}

// Takes the channel counted from 1, unlike CorpoNote: channel 10 fills row 11. The grid must
// already have that row and at least three columns.
void Canale(TTestiGriglia& g, int32_t canale1, const std::string& banco, const std::string& stato,
            const std::string& muto = "No") {
    auto& riga = g.Righe[static_cast<size_t>(canale1 + 1)];
    riga[1] = banco;
    riga[2] = stato;
    // The mute cell is the fifth column; grids of four columns are built on purpose and writing
    // here would run past their end.
    if (riga.size() > 4) riga[4] = muto;
}

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// One note 60 held for 0x60 = 96 ticks, then the end of track. The channel is ORed into the status
// byte, so it must be 0-15. There is no bank select or program change, so one found later was put
// in by the code under test.
Bytes CorpoNote(uint8_t canale) {
    return {0x00, static_cast<uint8_t>(0x90 | canale), 60, 100, 0x60, static_cast<uint8_t>(0x80 | canale), 60, 0,
            0x00, 0xFF, 0x2F, 0x00};
}

class PreparazioneCanaleTest : public ::testing::Test {
protected:
    // The log, the protected MIDI, the drum choices and the kick boost outlive the fixture object;
    // a value left here would change the result of a later test.
    void TearDown() override {
        ApriLogDiagnosi("");
        LiberaMidiProtetto();
        AzzeraStatoProteggiCanto();
        StatoMidiCorrector.RinforzoCassaSfz = 1.0;
    }
    // The log takes its place from a song, so a small MIDI is written first and the path is asked
    // for after opening.
    std::string ApriLog() {
        const std::string midi = dir_.file("brano.mid");
        ScriviFile(midi, FileMidi(0, 1, 480, {ChunkTraccia(CorpoNote(0))}));
        ApriLogDiagnosi(midi);
        return PercorsoLogDiagnosi();
    }
    std::string Sf2(const std::string& nome, const std::vector<Preset>& preset) {
        const std::string p = dir_.file(nome);
        ScriviFile(p, sf2prova::Sf2(preset, {{{Zona{{}, {}, true}}}}));
        return p;
    }
    // Name and zone are the same for each preset, so the tests tell presets apart by bank and
    // program alone.
    static Preset P(uint16_t banco, uint16_t programma) { return {"p", banco, programma, {Zona{{}, 0, false}}}; }

    CartellaTest dir_;
};

TEST(CanaleMutato, SelectorsAndTheGridMuteColumn) {
    TTestiGriglia g = Griglia();
    g.Righe[2][4] = "Si";   // channel 1
    g.Righe[5][4] = "si";   // channel 4: not exactly "Si"
    g.Righe[11][4] = "Si";  // channel 10
    TTestiGriglia quattro = Griglia(4);
    struct Caso {
        int32_t canale, muto1, muto2;
        const TTestiGriglia* griglia;
        bool atteso;
    };
    // Selectors count from 1 while the channel counts from 0, so channel 5 matches selector 6 and
    // not 5. Selector 0 means none: channel -1 would equal it after adding 1, yet must stay
    // unmuted. Channel 16 would need row 18, past the grid's last row 17, and the four-column grid
    // has no mute cell; both give false.
    for (const Caso& c : {Caso{0, 1, 0, nullptr, true}, Caso{5, 0, 6, nullptr, true}, Caso{5, 5, 7, nullptr, false},
                          Caso{-1, 0, 0, nullptr, false}, Caso{0, 0, 0, nullptr, false}, Caso{0, 0, 0, &g, true},
                          Caso{3, 0, 0, &g, false}, Caso{9, 0, 0, &g, true}, Caso{15, 0, 0, &g, false},
                          Caso{0, 0, 0, &quattro, false}, Caso{16, 0, 0, &g, false}})
        EXPECT_EQ(CanaleMutato(c.canale, c.muto1, c.muto2, c.griglia), c.atteso)
            << c.canale << " " << c.muto1 << " " << c.muto2 << " " << (c.griglia ? c.griglia->Colonne : 0);
}

TEST_F(PreparazioneCanaleTest, MutedDrumStemsLeaveTheMix) {
    const std::string log = ApriLog();
    std::vector<std::string> stem;
    for (const char* nome : {"s_ch1.wav", "s_ch10.wav", "s_ch100.wav", "S_CH10.WAV"}) {
        stem.push_back(dir_.file(nome));
        ScriviFile(stem.back(), Bytes{1, 2, 3});
    }
    // Never written to disk: a stem that does not exist must still leave the list and be counted.
    stem.push_back(dir_.file("manca_ch10.wav"));
    const std::vector<std::string> tutti = stem;

    EXPECT_EQ(EscludiBatteriaDalMix(stem, 0, 0, nullptr), 0);
    EXPECT_EQ(stem, tutti);

    // Selector 10 mutes the drums. The name must end in _ch10.wav whatever its case, so
    // s_ch10.wav, S_CH10.WAV and the absent manca_ch10.wav go, while s_ch1.wav and s_ch100.wav
    // stay.
    EXPECT_EQ(EscludiBatteriaDalMix(stem, 3, 10, nullptr), 3);
    EXPECT_EQ(stem, (std::vector<std::string>{tutti[0], tutti[2]}));
    EXPECT_FALSE(fs::exists(tutti[1]));
    EXPECT_FALSE(fs::exists(tutti[3]));
    EXPECT_TRUE(fs::exists(tutti[2]));
    const std::string riga =
        "batteria esclusa dal mix: resa solo come ancora di misura (100% per Q e regole di volume), tolta prima del "
        "mixaggio\n";
    const std::string testo = Leggi(log);
    size_t volte = 0;
    // The line is expected once per stem removed, three times here, the absent file included.
    for (size_t p = testo.find(riga); p != std::string::npos; p = testo.find(riga, p + 1)) ++volte;
    EXPECT_EQ(volte, 3U);

    // The grid's mute cell for channel 10 (row 11) is enough without selectors.
    TTestiGriglia g = Griglia();
    g.Righe[11][4] = "Si";
    std::vector<std::string> daGriglia = {dir_.file("g_ch10.wav")};
    EXPECT_EQ(EscludiBatteriaDalMix(daGriglia, 0, 0, &g), 1);
    EXPECT_TRUE(daGriglia.empty());
}

TEST(AvvisaSfzConMotoreSf2, WarnsOncePerSongEngineAndChannelList) {
    DialoghiFinti dialoghi;
    // Channels 3 and 7 should be named, the latter despite the spaces and capitals around its
    // extension. Channel 5 is muted, channel 6 is not active and channel 8 has a .sf2 bank, so
    // they stay out.
    TTestiGriglia g = Griglia();
    Canale(g, 3, "/banchi/archi.sfz", "Attivo: Archi (48)");
    Canale(g, 5, "/banchi/muto.sfz", "Attivo: Flauto (73)", "Si");
    Canale(g, 6, "/banchi/spento.sfz", "Non attivo");
    Canale(g, 7, "  /banchi/Fiati.SFZ ", "Attivo: Tromba (56)");
    Canale(g, 8, "/banchi/piano.sf2", "Attivo: Piano (0)");
    const std::string brano = "/brani/avviso_unico.mid";

    // What was already warned about is remembered between calls, so the second identical call
    // opens no dialog. The song name is particular to this test for the same reason.
    AvvisaSfzConMotoreSf2(&g, 1, brano);
    AvvisaSfzConMotoreSf2(&g, 1, brano);
    ASSERT_EQ(dialoghi.Chiamate.size(), 1U);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo,
              "Canali 3, 7: hanno un file .sfz nella griglia, ma il motore scelto legge solo SoundFont .sf2.\n"
              "Questi canali suoneranno con il SoundFont globale (.sf2).\n"
              "Per usare i file .sfz scegli il motore \"HigherQuality sfz\".");
    AvvisaSfzConMotoreSf2(&g, 0, brano);
    EXPECT_EQ(dialoghi.Chiamate.size(), 2U) << "another engine is another signature";
    // Each altered name makes a song not warned about before, so the silence comes from engine 2,
    // the absent grid or the three-column grid, and not from the memory of earlier warnings.
    AvvisaSfzConMotoreSf2(&g, 2, brano + "x");
    AvvisaSfzConMotoreSf2(nullptr, 1, brano + "y");
    TTestiGriglia tre = Griglia(3);
    AvvisaSfzConMotoreSf2(&tre, 1, brano + "z");
    EXPECT_EQ(dialoghi.Chiamate.size(), 2U);

    // Without a mute column a channel counts as unmuted; a short grid is read as far as it goes.
    TTestiGriglia corta = Griglia(4, 6);
    // Six rows reach channel 4. Song and engine were already warned about, but the channel list is
    // now "2" instead of "3, 7", so a third dialog opens.
    Canale(corta, 2, "a.sfz", "Attivo");
    AvvisaSfzConMotoreSf2(&corta, 1, brano);
    ASSERT_EQ(dialoghi.Chiamate.size(), 3U);
    EXPECT_EQ(dialoghi.Chiamate[2].Testo.rfind("Canali 2:", 0), 0U);
}

TEST_F(PreparazioneCanaleTest, SeedDependsOnFileNameAndChannel) {
    // Drawing advances the shared generator, so the seed has to be set again before each sequence
    // that is compared.
    const auto Estrai = [] {
        std::vector<int32_t> v;
        for (int i = 0; i < 4; ++i) v.push_back(platform::Casuale(1000000));
        return v;
    };
    platform::ImpostaSeme(577779351U);  // 3 x 7919 + the hash of "a.mid"
    const std::vector<int32_t> atteso = Estrai();
    ImpostaSemeCanale("/uno/a.mid", 3, nullptr);
    EXPECT_EQ(Estrai(), atteso);
    ImpostaSemeCanale("/due/altra/a.mid", 3, nullptr);
    EXPECT_EQ(Estrai(), atteso) << "the folder does not count";
    ImpostaSemeCanale("/uno/a.mid", 4, nullptr);
    EXPECT_NE(Estrai(), atteso);
    // The same formula holds for channel number 99, outside the 16 MIDI channels: 99 x 7919 plus
    // the hash of the name.
    platform::ImpostaSeme(99U * 7919U + 577755594U);
    const std::vector<int32_t> tutto = Estrai();
    ImpostaSemeCanale("a.mid", 99, nullptr);
    EXPECT_EQ(Estrai(), tutto);
}

TEST_F(PreparazioneCanaleTest, KickBoostOnlyForAnSfzDrumKitOnTheSfzEngine) {
    TTestiGriglia g = Griglia();
    Canale(g, 10, " /kit/Batteria.SFZ", "Attivo");
    // Eleven rows end at index 10, so the drum channel's row 11 is missing and the boost must fall
    // back to 1.0.
    TTestiGriglia corta = Griglia(6, 11);
    struct Caso {
        std::optional<int32_t> motore;
        const TTestiGriglia* griglia;
        int32_t canale;
        double atteso;
    };
    // Channel 9 gets 1.35 with engine 2 and an .sfz cell, otherwise 1.0. Channels 99 and 3 must
    // leave the value as they found it.
    for (const Caso& c : {Caso{1, &g, 9, 1.0}, Caso{2, &g, 9, 1.35}, Caso{2, &corta, 9, 1.0},
                          Caso{std::nullopt, &g, 9, 1.0}, Caso{2, nullptr, 9, 1.0}, Caso{2, &g, 99, 0.5},
                          Caso{2, &g, 3, 0.5}}) {
        // 0.5 is neither 1.0 nor 1.35, so a boost left alone can be told from one reset to
        // neutral.
        StatoMidiCorrector.RinforzoCassaSfz = 0.5;
        const TFinestraCanali finestra{c.motore, c.griglia, -1, false};
        ImpostaSemeCanale("brano.mid", c.canale, &finestra);
        EXPECT_DOUBLE_EQ(StatoMidiCorrector.RinforzoCassaSfz, c.atteso) << c.motore.value_or(-1) << " " << c.canale;
    }
    StatoMidiCorrector.RinforzoCassaSfz = 0.5;
    ImpostaSemeCanale("brano.mid", 9, nullptr);
    EXPECT_DOUBLE_EQ(StatoMidiCorrector.RinforzoCassaSfz, 1.0);
}

TEST_F(PreparazioneCanaleTest, CellSoundFontWithoutThePresetFallsBackToTheGlobalOne) {
    if (!fs::exists(kTimGM)) GTEST_SKIP() << kTimGM;
    const std::string povero = Sf2("Povero.SF2", {P(0, 5), P(0, 7)});
    const std::string conZero = Sf2("zero.sf2", {P(0, 0), P(0, 7)});
    const std::string rotto = dir_.file("rotto.sf2");
    ScriviFile(rotto, Bytes(64, 'x'));
    const std::string sfz = dir_.file("archi.sfz");
    ScriviFile(sfz, Bytes{'<', '>'});
    // A second path to the same bank: falling back to it would gain nothing, so the cell's own
    // path is expected back.
    fs::create_symlink(povero, dir_.file("collegato.sf2"));
    struct Caso {
        std::string cella, globale;
        int32_t canale, programma;
        std::string atteso;
    };
    // The global bank replaces the cell's in the first case alone: program 40 is missing from a
    // readable bank holding 5 and 7. The cell is kept for the drum channel 9, for programs outside
    // 0-127, for a bank that has program 0, for an unreadable or missing cell file, for an .sfz or
    // empty cell, and when the global bank is missing or is the same file.
    for (const Caso& c : std::vector<Caso>{{povero, kTimGM, 2, 40, kTimGM},
                                           {povero, kTimGM, 2, 5, povero},
                                           {povero, kTimGM, 9, 40, povero},
                                           {povero, kTimGM, 2, -1, povero},
                                           {povero, kTimGM, 2, 128, povero},
                                           {conZero, kTimGM, 2, 40, conZero},
                                           {rotto, kTimGM, 2, 40, rotto},
                                           {povero, dir_.file("manca.sf2"), 2, 40, povero},
                                           {dir_.file("manca.sf2"), kTimGM, 2, 40, dir_.file("manca.sf2")},
                                           {sfz, kTimGM, 2, 40, sfz},
                                           {"", kTimGM, 2, 40, ""},
                                           {povero, dir_.file("collegato.sf2"), 2, 40, povero}})
        EXPECT_EQ(Sf2CanaleSuonabile(c.cella, c.globale, c.canale, c.programma), c.atteso)
            << c.cella << " " << c.canale << ":" << c.programma;
}

TEST_F(PreparazioneCanaleTest, SinglePresetBankIsForcedIntoTheTemporaryMidi) {
    const std::string unico = Sf2("unico.sf2", {P(8, 17)});
    const std::string doppio = Sf2("doppio.sf2", {P(0, 0), P(0, 1)});
    const Bytes brano = FileMidi(0, 1, 480, {ChunkTraccia(CorpoNote(2))});
    const auto Temp = [&] {
        const std::string p = NomeFileTempUnico("prova_forza_", ".mid");
        ScriviFile(p, brano);
        return p;
    };

    std::string temp = Temp();
    const std::string originale = temp;
    // The path is passed by reference and changes: the events go to a new file and the old one is
    // deleted, so a caller must go on with the updated variable.
    ForzaPresetSf2Canale(temp, unico, 2);
    ASSERT_NE(temp, originale);
    EXPECT_FALSE(fs::exists(originale));
    uint16_t divisione = 0;
    TArrayEventi eventi;
    ASSERT_TRUE(LeggiTutteTracceMidi(temp, divisione, eventi));
    std::vector<std::string> canale2;
    for (const TEventoMidi& e : eventi)
        if (e.Tipo != 0xFF && e.Canale == 2 && e.Tipo != 0x90 && e.Tipo != 0x80) canale2.push_back(Descrivi(e));
    // Both events stand at tick 0 on channel 2: controller 0 with value 8 is the bank, and program
    // 0x11 is 17, as in the preset (8, 17).
    EXPECT_THAT(canale2, ::testing::IsSupersetOf({"0:B0.2.00.08", "0:C0.2.11.00"}))
        << "bank select and program before the first note";
    fs::remove(temp);

    // Path and bytes must stay as they were for the drum channel, for a bank with two presets, for
    // an .sfz name and for a missing bank.
    for (const auto& [banco, canale] : std::vector<std::pair<std::string, int32_t>>{
             {unico, 9}, {doppio, 2}, {dir_.file("unico.sfz"), 2}, {dir_.file("manca.sf2"), 2}}) {
        // The copy holds a valid one-preset SoundFont, so it is the extension that makes it be
        // passed over.
        if (banco.ends_with(".sfz")) fs::copy_file(unico, banco);
        std::string invariato = Temp();
        const std::string prima = invariato;
        ForzaPresetSf2Canale(invariato, banco, canale);
        EXPECT_EQ(invariato, prima) << banco << " " << canale;
        EXPECT_EQ(Leggi(invariato), std::string(brano.begin(), brano.end())) << banco;
        fs::remove(invariato);
    }
    std::string manca = dir_.file("nessuno.mid");
    ForzaPresetSf2Canale(manca, unico, 2);
    EXPECT_EQ(manca, dir_.file("nessuno.mid"));
}

// Each given value lands in its switch; an absent one keeps what an earlier choice set.
TEST_F(PreparazioneCanaleTest, DrumChoiceWritesOnlyTheGivenSwitches) {
    struct Caso {
        const char* Nome;
        std::optional<int32_t> Kit;
        std::optional<bool> Secca;
        int32_t KitAtteso;
        bool SeccaAttesa;
    };
    // In "kit only" -1 is a given value and overwrites the 8; an empty optional is what leaves a
    // switch alone.
    const Caso casi[] = {
        {"both", 25, false, 25, false},
        {"kit only", -1, std::nullopt, -1, true},
        {"dry only", std::nullopt, false, 8, false},
        {"neither", std::nullopt, std::nullopt, 8, true},
    };
    for (const Caso& c : casi) {
        // Starting values are set again for each case and differ from the given ones, so a kept
        // switch and a written one cannot look alike.
        StatoProteggiCanto().KitBatteriaGlobale = 8;
        StatoProteggiCanto().BatteriaSenzaRiverbero = true;
        ApplicaSceltaBatteria(c.Kit, c.Secca);
        EXPECT_EQ(StatoProteggiCanto().KitBatteriaGlobale, c.KitAtteso) << c.Nome;
        EXPECT_EQ(StatoProteggiCanto().BatteriaSenzaRiverbero, c.SeccaAttesa) << c.Nome;
    }
}

TEST_F(PreparazioneCanaleTest, ProtectedSourceTakesTheWindowDrumChoices) {
    const std::string log = ApriLog();
    const std::string midi = dir_.file("batteria.mid");
    ScriviFile(midi, FileMidi(0, 1, 480, {ChunkTraccia(CorpoNote(9))}));

    EXPECT_EQ(PreparaProteggiCantoCanale(midi, false, -1, nullptr), midi) << "nothing to protect";

    // Kit 25 and the dry drums come from the window, and they alone give this song something to
    // change: the same call without a window returned the original path.
    const TFinestraCanali finestra{1, nullptr, 25, true};
    const std::string sorgente = PreparaProteggiCantoCanale(midi, false, -1, &finestra);
    EXPECT_EQ(StatoProteggiCanto().KitBatteriaGlobale, 25);
    EXPECT_TRUE(StatoProteggiCanto().BatteriaSenzaRiverbero);
    ASSERT_NE(sorgente, midi);
    uint16_t divisione = 0;
    TArrayEventi eventi;
    ASSERT_TRUE(LeggiTutteTracceMidi(sorgente, divisione, eventi));
    bool kit = false;
    // The song carries no program change of its own, so program 25 on channel 9 can only come from
    // the preparation.
    for (const TEventoMidi& e : eventi) kit = kit || (e.Tipo == 0xC0 && e.Canale == 9 && e.Dato1 == 25);
    EXPECT_TRUE(kit);
    EXPECT_NE(Leggi(log).find("proteggi il canto (canali separati): batteria: kit 25"), std::string::npos);

    // A window with no choices must also undo the earlier ones: the kit goes from 25 back to -1
    // and the original path is returned again.
    const TFinestraCanali senzaScelte{1, nullptr, -1, false};
    EXPECT_EQ(PreparaProteggiCantoCanale(midi, false, -1, &senzaScelte), midi);
    EXPECT_EQ(StatoProteggiCanto().KitBatteriaGlobale, -1);
}

}  // namespace
