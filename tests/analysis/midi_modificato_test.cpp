#include "analysis/midi_modificato.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "analysis/bilancia_livelli.h"
#include "analysis/cori_minimi.h"
#include "analysis/file_canale.h"
#include "analysis/stato_midi_processor.h"
#include "midi/stato_midi.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"
#include "support/traccia_grezza.h"
#include "analysis/stato_analisi.h"

namespace {

namespace fs = std::filesystem;
namespace me = midi_eventi;
using Tracce = std::vector<std::vector<std::string>>;

class MidiModificato : public ::testing::Test {
protected:
    // Tests can end with settings still changed, such as GuidaMutata at 0 after the choir test;
    // without a reset the next test in the same process would start from them.
    void TearDown() override {
        ReimpostaStatoAnalisi();
        ReimpostaStatoMidiCorrector();
    }

    std::string Scrivi(const std::string& nome, std::vector<TArrayEventi> tracce) {
        const std::string percorso = cartella.file(nome);
        ScriviFile(percorso, me::FileDiTracce(1, 480, std::move(tracce)));
        return percorso;
    }

    // The modified copy's tracks, each in Descrivi form with its end of track.
    Tracce Modifica(const std::string& sorgente, std::vector<int32_t> muti, int32_t trasposizione,
                    bool umanizzazione = true) {
        std::string modificato;
        // EXPECT and not ASSERT, because the ASSERT macros need a function returning void. After a
        // failure the lines below still run.
        EXPECT_TRUE(CreaMidiModificato(sorgente, muti, trasposizione, modificato, umanizzazione));
        EXPECT_EQ(fs::path(modificato).filename().string().rfind("modificated_", 0), 0u);
        Tracce tracce = me::DescriviTracce(modificato);
        fs::remove(modificato);
        return tracce;
    }

    CartellaTest cartella;
};

TEST_F(MidiModificato, WithoutTranspositionOnlyMutesChoirsAndKeySignaturesChange) {
    // Running status throughout; the output writes every status byte.
    const Bytes corpo = CorpoTracciaGrezzo({{0, {0xFF, 0x59, 3, 0xFE, 1, 9}}, Programma(0, 3, 53), NotaOn(0, 3, 60, 90),
                                            NotaOn(10, 3, 64, 90), NotaOff(20, 3, 60), NotaOff(20, 3, 64),
                                            NotaOn(30, 2, 50, 80), NotaOff(40, 2, 50), Programma(50, 9, 53),
                                            NotaOn(60, 9, 36, 100), NotaOff(70, 9, 36)});
    const std::string sorgente = cartella.file("brano.mid");
    ScriviFile(sorgente, FileMidi(0, 1, 480, {ChunkTraccia(corpo)}));
    StatoMidiProcessor.CoriInArchi = true;
    std::string modificato;
    ASSERT_TRUE(CreaMidiModificato(sorgente, std::vector<int32_t>{2, 17, -1}, 0, modificato, true));
    // With CoriInArchi on, choir program 53 (0x35) on channel 3 becomes 48 (0x30), but the same
    // program on drum channel 9 stays. Muting channel 2 turns velocity 80 into 0 and keeps both
    // events in place; the list entries 17 and -1 change nothing. The key signature, declared with
    // 3 data bytes, keeps its first two, FE01.
    const Tracce attese = {{"0:FF/59[FE01]", "0:C0.3.30.00", "0:90.3.3C.5A", "10:90.3.40.5A", "20:80.3.3C.00",
                            "20:80.3.40.00", "30:90.2.32.00", "40:80.2.32.00", "50:C0.9.35.00", "60:90.9.24.64",
                            "70:80.9.24.00", "70:FF/2F[]"}};
    EXPECT_EQ(me::DescriviTracce(modificato), attese);
    // Every event with its status byte, the key signature with 2 bytes: header and chunk
    // header, key signature 6, two program changes 3 each, eight notes 4 each, end 4.
    std::vector<uint8_t> file;
    ASSERT_TRUE(platform::LeggiFileBinario(modificato, file));
    // 70 bytes in all. The sum holds only without running status and with deltas of one byte,
    // which ticks up to 70 guarantee.
    EXPECT_EQ(file.size(), 14u + 8u + 6u + 2u * 3u + 8u * 4u + 4u);
    fs::remove(modificato);

    StatoMidiProcessor.CoriInArchi = false;
    EXPECT_EQ(Modifica(sorgente, {}, 0)[0][1], "0:C0.3.35.00");
}

TEST_F(MidiModificato, TranspositionKeepsChordsAboveTheLowestString) {
    using me::MessaggioCanale;
    TArrayEventi t = {me::Programma(0, 1, 33), me::Programma(0, 2, 25), me::Programma(0, 9, 0)};
    // A bass line that would fall mostly below C2.
    for (int i = 0; i < 4; ++i) {
        // Pitches 40, 42, 44 and 46 would become 28 to 34, below C2 (36). The expected line is an
        // octave higher throughout, so it sounds at 40 to 46 (0x28 to 0x2E) again.
        t.push_back(Nota(i * 480, 1, static_cast<uint8_t>(40 + 2 * i), 90));
        t.push_back(me::NotaOff(i * 480 + 400, 1, static_cast<uint8_t>(40 + 2 * i)));
    }
    // A held guitar note, then a chord whose lowest note would fall below E2: raised as a
    // block, and its upper note lands on the held pitch.
    t.push_back(Nota(0, 2, 64, 90));
    // Transposed, 40 and 52 give 28 and 40; raised by an octave they are 40 and 52 again, while
    // the held 64 has become 52 too.
    t.push_back(Nota(480, 2, 40, 90));
    t.push_back(Nota(481, 2, 52, 90));
    t.push_back(me::NotaOff(900, 2, 40));
    t.push_back(me::NotaOff(901, 2, 52));
    t.push_back(me::NotaOff(960, 2, 64));
    t.push_back(Nota(0, 9, 36, 100));
    t.push_back(me::NotaOff(10, 9, 36));
    t.push_back(FineTraccia(1500));
    std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    const std::string sorgente = Scrivi("trasposta.mid", {t});
    const Tracce uscita = Modifica(sorgente, {}, -12);
    // Pitch 52 (0x34) on channel 2 starts once at tick 0 and ends once at 960. The chord's own
    // start at 481 and note-off at 901 are both absent, since that note-off would cut the held
    // note short. Drum pitch 36 (0x24) is not transposed.
    EXPECT_EQ(uscita, (Tracce{{"0:C0.1.21.00", "0:C0.2.19.00", "0:C0.9.00.00", "0:90.1.28.5A", "0:90.2.34.5A",
                               "0:90.9.24.64", "10:80.9.24.00", "400:80.1.28.00", "480:90.1.2A.5A", "480:90.2.28.5A",
                               "880:80.1.2A.00", "900:80.2.28.00", "960:90.1.2C.5A", "960:80.2.34.00", "1360:80.1.2C.00",
                               "1440:90.1.2E.5A", "1840:80.1.2E.00", "1840:FF/2F[]"}}));
}

TEST_F(MidiModificato, NotesPushedOutOfRangeVanishWithTheirNoteOffs) {
    const std::string sorgente =
        Scrivi("alta.mid", {{Nota(0, 0, 120, 90), Nota(0, 0, 100, 90), me::NotaOff(10, 0, 120), me::NotaOff(10, 0, 100),
                             FineTraccia(10)}});
    // 120 + 12 = 132 is above 127, so both of its events disappear; 100 + 12 = 112 (0x70) remains.
    EXPECT_EQ(Modifica(sorgente, {}, 12), (Tracce{{"0:90.0.70.5A", "10:80.0.70.00", "10:FF/2F[]"}}));
}

TEST_F(MidiModificato, VelocityOneChorusGetsTheContextLevel) {
    TArrayEventi coro = {me::Programma(0, 4, 52)};
    for (int i = 0; i < 4; ++i) {
        coro.push_back(Nota(i * 100, 4, 60, 1));
        coro.push_back(me::NotaOff(i * 100 + 50, 4, 60));
    }
    TArrayEventi altri;
    for (int i = 0; i < 10; ++i) {
        altri.push_back(Nota(i * 100, 0, 50, static_cast<uint8_t>(90 + i)));
        altri.push_back(me::NotaOff(i * 100 + 50, 0, 50));
    }
    const std::string brano = Scrivi("coro.mid", {coro, altri});
    // The median of 90..99 is 94 (the first velocity where half is reached): 0.55 x 94 = 51.7.
    ImpostaSorgenteCoriMinimi(brano);
    EXPECT_EQ(VelocitaCoroRecuperato(), 52);
    // Takes what the report already holds, so that the exact comparison below sees only the text
    // of the next conversion.
    StatoMidiProcessor.RecuperoCoriRapporto.Prendi();
    Tracce uscita = Modifica(brano, {}, 0);
    EXPECT_EQ(uscita[0][1], "0:90.4.3C.34");
    EXPECT_EQ(StatoMidiProcessor.RecuperoCoriRapporto.Prendi(),
              "recupero coro ch5: 4 note da velocity1 a52, livello iniziale discreto dal contesto; ");
    // A muted channel keeps its velocity-1 notes silent.
    EXPECT_EQ(Modifica(brano, {4}, 0)[0][1], "0:90.4.3C.00");

    // With channel 0 as the muted guide no context is left: 48.
    StatoMidiCorrector.GuidaMutata = 0;
    // Repeated after the guide changed, because the recovered level depends on which channels
    // count as context.
    ImpostaSorgenteCoriMinimi(brano);
    EXPECT_EQ(VelocitaCoroRecuperato(), 48);
    EXPECT_EQ(Modifica(brano, {}, 0)[0][1], "0:90.4.3C.30");
    // A choir that also plays another program is not recovered.
    coro.push_back(me::Programma(500, 4, 0));
    // Program 0 at tick 500 makes channel 4 a mixed one: Recupero is false for it and velocity 1
    // stays as written.
    coro.push_back(Nota(500, 4, 60, 1));
    const std::string misto = Scrivi("misto.mid", {coro, altri});
    ImpostaSorgenteCoriMinimi(misto);
    EXPECT_FALSE(CoriMinimi().Recupero[4]);
    EXPECT_EQ(Modifica(misto, {}, 0)[0][1], "0:90.4.3C.01");
}

TEST_F(MidiModificato, LevelBalanceLowersStringsAndLeavesNeutralFactorsAlone) {
    const std::string sorgente =
        Scrivi("archi.mid", {{me::Programma(0, 0, 48), me::Controllo(0, 0, 7, 100), Nota(0, 0, 60, 100),
                              Nota(0, 9, 36, 100), me::NotaOff(10, 0, 60), me::NotaOff(10, 9, 36), FineTraccia(10)}});
    ImpostaBilanciaAttiva(true);
    // Only the string note changes, from velocity 100 to 77 (0x4D). Its volume controller 7 and
    // the drum note both keep 100 (0x64).
    EXPECT_EQ(Modifica(sorgente, {}, 0),
              (Tracce{{"0:C0.0.30.00", "0:B0.0.07.64", "0:90.0.3C.4D", "0:90.9.24.64", "10:80.0.3C.00", "10:80.9.24.00",
                       "10:FF/2F[]"}}));
    ImpostaBilanciaAttiva(false);
    EXPECT_EQ(Modifica(sorgente, {}, 0)[0][2], "0:90.0.3C.64");
}

TEST_F(MidiModificato, EveryChunkIsWrittenAndBrokenFilesFail) {
    const std::string sorgente = cartella.file("vuote.mid");
    // Three chunks that each lack something: one has no data, one a note-on without its velocity
    // byte, one neither note-off nor end of track.
    ScriviFile(sorgente, FileMidi(1, 3, 480, {ChunkTraccia({}), ChunkTraccia({0x00, 0x90, 0x3C}),
                                              ChunkTraccia(CorpoTracciaGrezzo({NotaOn(0, 0, 60, 90)}))}));
    std::string modificato;
    ASSERT_TRUE(CreaMidiModificato(sorgente, {}, 0, modificato, true));
    const file_canale::TStruttura s = file_canale::Struttura(modificato);
    EXPECT_EQ(s.Dichiarate, 3);
    EXPECT_EQ(s.Chunk, 3);
    EXPECT_TRUE(s.Completa);
    // Removed before the failing calls, so that the existence check below cannot find this copy.
    fs::remove(modificato);
    ScriviFile(sorgente, FileMidi(1, 2, 480, {ChunkTraccia({})}));
    EXPECT_FALSE(CreaMidiModificato(sorgente, {}, 0, modificato, true));
    EXPECT_FALSE(fs::exists(modificato));
    EXPECT_FALSE(CreaMidiModificato(cartella.file("missing.mid"), {}, 0, modificato, true));
}

}  // namespace
