/*
 * Writes small songs, isolates one channel of them and compares the result event by event or byte
 * by byte. The first group covers the plain isolated copy; the IsolaCanale fixture covers the full
 * operation, which may run further steps on that copy. For the latter the plain copy serves as the
 * expected result when no step has anything to do, and listing the temporary files before and
 * after shows that no intermediate file stays behind.
 */
#include "analysis/isola_canale.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/file_canale.h"
#include "analysis/stonature.h"
#include "analysis/stato_ruoli_musicali.h"
#include "platform/file_binario.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"
#include "support/traccia_grezza.h"

namespace {

namespace fs = std::filesystem;
namespace cp = canzone_prova;
using Tracce = std::vector<std::vector<std::string>>;

Bytes Leggi(const std::string& nome) {
    Bytes b;
    platform::LeggiFileBinario(nome, b);
    return b;
}

TEventoGrezzo Grezzo(int64_t tick, Bytes byte) { return {tick, std::move(byte)}; }

// Four tracks: a conductor with a note of another channel, channel 1 mixed with channel 0
// (running status, a note still sounding at the end), a track of channel 0 only and a chunk
// of channel 0 only without an end of track.
Bytes CanzoneQuattroTracce(uint16_t divisione) {
    // The conductor's own note belongs to channel 0, so isolating channel 1 must drop it while
    // keeping the tempo, the lyric and the SysEx around it.
    const Bytes direttore = CorpoTracciaGrezzo({Tempo(0, 500000), NotaOn(5, 0, 40, 90), Grezzo(10, {0xFF, 0x05, 2, 'l', 'a'}),
                                                Grezzo(20, {0xF0, 3, 0x7E, 0x7F, 0xF7})});
    const Bytes misto = CorpoTracciaGrezzo({NotaOn(0, 1, 60, 100), NotaOn(30, 0, 62, 90), Controllo(40, 1, 7, 100),
                                            NotaOn(45, 1, 61, 70), NotaOff(50, 1, 60), NotaOff(55, 1, 61), NotaOn(60, 1, 64, 80)});
    const Bytes altri = CorpoTracciaGrezzo({NotaOn(0, 0, 50, 90), NotaOff(70, 0, 50)});
    Bytes senzaFine = CorpoTracciaGrezzo({Controllo(0, 0, 7, 90), NotaOn(5, 0, 52, 90)});
    // Cuts the last four bytes, the end of track event: delta 0, FF, 2F and length 0.
    senzaFine.resize(senzaFine.size() - 4);
    return FileMidi(1, 4, divisione, {ChunkTraccia(direttore), ChunkTraccia(misto), ChunkTraccia(altri), ChunkTraccia(senzaFine)});
}

TEST(ScriviCanaleIsolato, KeepsTheChannelAndEveryMetaAndSysExWithTheResetAndTheClosing) {
    CartellaTest cartella;
    const std::string sorgente = cartella.file("brano.mid");
    ScriviFile(sorgente, CanzoneQuattroTracce(96));
    std::string isolato;
    ASSERT_TRUE(ScriviCanaleIsolato(sorgente, 1, isolato));
    EXPECT_EQ(fs::path(isolato).filename().string().rfind("isolated_ch1_", 0), 0u);
    // Controller 0x79 resets the controllers and appears once, at the start of the first track;
    // 0x7B, all notes off, closes a track at its last source tick. The end of track then moves
    // four beats on, at 96 ticks each: 20 + 384 = 404, 60 + 384 = 444. The third track keeps no
    // event of its own, yet still closes from tick 70. Note 0x40, never released in the source,
    // gets its release at tick 60. The chunk without an end of track gets neither closing nor
    // tail.
    EXPECT_EQ(midi_eventi::DescriviTracce(isolato),
              (Tracce{{"0:B0.1.79.00", "0:FF/51[07A120]", "10:FF/05[6C61]", "20:F0/00[7E7FF7]", "20:B0.1.7B.00", "404:FF/2F[]"},
                      {"0:90.1.3C.64", "40:B0.1.07.64", "45:90.1.3D.46", "50:80.1.3C.00", "55:80.1.3D.00", "60:90.1.40.50",
                       "60:80.1.40.00", "60:B0.1.7B.00", "444:FF/2F[]"},
                      {"70:B0.1.7B.00", "454:FF/2F[]"},
                      {"0:FF/2F[]"}}));
    const file_canale::TStruttura s = file_canale::Struttura(isolato);
    // The header must still declare four tracks and four chunks must follow, so tracks left
    // without notes are written and not dropped.
    EXPECT_EQ(s.Dichiarate, 4);
    EXPECT_EQ(s.Chunk, 4);
    EXPECT_TRUE(s.Completa);
    fs::remove(isolato);
}

TEST(ScriviCanaleIsolato, EndDelayCutPayloadsAndMissingChunks) {
    CartellaTest cartella;
    const std::string sorgente = cartella.file("brano.mid");
    std::string isolato;
    // Neither value gives ticks per beat: one is 0, the other has the top bit set, which marks
    // SMPTE time. Both lead to a tail of 1920 ticks, four beats of 480.
    for (const uint16_t divisione : {uint16_t{0}, uint16_t{0xE728}}) {
        ScriviFile(sorgente, FileMidi(0, 1, divisione, {ChunkTraccia(CorpoTracciaGrezzo({NotaOn(0, 2, 60, 100)}))}));
        ASSERT_TRUE(ScriviCanaleIsolato(sorgente, 2, isolato));
        EXPECT_EQ(midi_eventi::DescriviTracce(isolato),
                  (Tracce{{"0:B0.2.79.00", "0:90.2.3C.64", "0:80.2.3C.00", "0:B0.2.7B.00", "1920:FF/2F[]"}}));
        fs::remove(isolato);
    }
    // A lyric that claims 16 bytes where 2 are left keeps the 2.
    ScriviFile(sorgente, FileMidi(0, 1, 96, {ChunkTraccia({0x00, 0xFF, 0x05, 0x10, 'a', 'b'})}));
    ASSERT_TRUE(ScriviCanaleIsolato(sorgente, 2, isolato));
    // The track stops in the middle of the lyric, so neither the all notes off nor an end of track
    // follows.
    EXPECT_EQ(midi_eventi::DescriviTracce(isolato), (Tracce{{"0:B0.2.79.00", "0:FF/05[6162]"}}));
    fs::remove(isolato);
    // Two tracks declared, one present.
    ScriviFile(sorgente, FileMidi(1, 2, 96, {ChunkTraccia(CorpoTracciaGrezzo({NotaOn(0, 2, 60, 100)}))}));
    // A missing chunk refuses the whole song, and no partial file may remain.
    EXPECT_FALSE(ScriviCanaleIsolato(sorgente, 2, isolato));
    EXPECT_FALSE(fs::exists(isolato));
    // The header breaks off inside its length field.
    ScriviFile(sorgente, {'M', 'T', 'h', 'd', 0, 0});
    EXPECT_FALSE(ScriviCanaleIsolato(sorgente, 2, isolato));
    EXPECT_FALSE(ScriviCanaleIsolato(cartella.file("missing.mid"), 2, isolato));
}

TEST(ScriviCanaleIsolato, OneResetBeforeTheChannelsFirstEvent) {
    // Track 0 sets the volume at tick 0; a reset at the start of track 1 would wipe it.
    CartellaTest cartella;
    const std::string sorgente = cartella.file("brano.mid");
    ScriviFile(sorgente, FileMidi(1, 2, 96, {ChunkTraccia(CorpoTracciaGrezzo({Controllo(0, 3, 7, 50)})),
                                             ChunkTraccia(CorpoTracciaGrezzo({NotaOn(0, 3, 60, 100), NotaOff(10, 3, 60)}))}));
    std::string isolato;
    ASSERT_TRUE(ScriviCanaleIsolato(sorgente, 3, isolato));
    // The reset stands before the volume, so 0x32 (50) still holds when the note starts in the
    // second track. Each track gets its own tail: 0 + 384 and 10 + 384.
    EXPECT_EQ(midi_eventi::DescriviTracce(isolato),
              (Tracce{{"0:B0.3.79.00", "0:B0.3.07.32", "0:B0.3.7B.00", "384:FF/2F[]"},
                      {"0:90.3.3C.64", "10:80.3.3C.00", "10:B0.3.7B.00", "394:FF/2F[]"}}));
    fs::remove(isolato);
}

class IsolaCanale : public ::testing::Test {
protected:
    // The switches and the last report live in a global object; without the reset, steps turned
    // off by one test would stay off in the next.
    void TearDown() override { ReimpostaStatoRuoliMusicali(); }
    CartellaTest cartella;
};

// Neither the percussion channel nor a plain piano line gives the steps anything to change, so the
// full operation must return the same bytes as the isolated copy alone.
TEST_F(IsolaCanale, DrumsAreOnlyIsolatedAndQuietSongsGiveTheCopyOfTheSource) {
    TArrayEventi t = {cp::Programma(0, 9, 0), cp::Programma(0, 2, 0)};
    for (int i = 0; i < 12; ++i) {
        cp::AggiungiNota(t, i * 480, 100, 9, 36, 100);
        cp::AggiungiNota(t, i * 480, 100, 2, static_cast<uint8_t>(60 + i % 5), 80);
    }
    const std::string sorgente = cp::ScriviCanzone(cartella.file("brano.mid"), {{cp::Tempo(0, 500000)}, t});
    const Bytes originale = Leggi(sorgente);
    for (const int32_t canale : {9, 2}) {
        SCOPED_TRACE(canale);
        const std::set<std::string> prima = file_canale::FileTemporanei();
        std::string isolato, diretto;
        ASSERT_TRUE(IsolaCanaleMidi(sorgente, canale, isolato));
        std::set<std::string> dopo = file_canale::FileTemporanei();
        dopo.erase(isolato);
        // With the result taken out of the listing, the two sets must match: intermediate files
        // are gone and nothing that was there before has been deleted.
        EXPECT_EQ(dopo, prima);
        ASSERT_TRUE(ScriviCanaleIsolato(sorgente, canale, diretto));
        EXPECT_EQ(Leggi(isolato), Leggi(diretto));
        fs::remove(isolato);
        fs::remove(diretto);
    }
    EXPECT_EQ(Leggi(sorgente), originale);
    // Channels run from 0 to 15. The old text shows that a refused call clears the output name
    // instead of leaving the previous one.
    std::string isolato = "old";
    EXPECT_FALSE(IsolaCanaleMidi(sorgente, 16, isolato));
    EXPECT_EQ(isolato, "");
}

TEST_F(IsolaCanale, RunsTheChannelsStepsAndDeletesTheirFiles) {
    // A flute with modulation in phrases of three notes: the end vibrato replaces the
    // modulation, then the phrase endings lengthen the last notes.
    TArrayEventi t = {cp::Programma(0, 0, 73), cp::Controllo(0, 0, 1, 30)};
    for (int frase = 0; frase < 4; ++frase) {
        // Phrases start every 3840 ticks. At 480 ticks a beat and 120 beats a minute a second is
        // 960 ticks, so the last note ends at 1920 and a rest of 1920 ticks, 2 s, follows.
        const int64_t b = frase * 4 * 960;
        cp::AggiungiNota(t, b, 400, 0, 72, 90);
        cp::AggiungiNota(t, b + 480, 400, 0, 74, 90);
        cp::AggiungiNota(t, b + 960, 960, 0, 76, 90);
    }
    const std::string sorgente = cp::ScriviCanzone(cartella.file("flauto.mid"), {{cp::Tempo(0, 500000)}, t});
    const std::set<std::string> prima = file_canale::FileTemporanei();
    std::string isolato;
    // Takes out a report left by earlier work, so that the one compared below comes from this
    // call.
    StatoRuoliMusicali.UltimoFineFrase.Prendi();
    ASSERT_TRUE(IsolaCanaleMidi(sorgente, 0, isolato));
    std::set<std::string> dopo = file_canale::FileTemporanei();
    dopo.erase(isolato);
    EXPECT_EQ(dopo, prima);
    // The text counts channels from 1, so channel 0 appears as ch1, while the program number stays
    // zero-based. Four lengthened notes are one for each phrase.
    EXPECT_EQ(StatoRuoliMusicali.UltimoFineFrase.Prendi(),
              "fine frase ch1 (GM 73): 4 note allungate, 0 accenti, 0 vibrati, 4 gonfiate CC11");
    const std::vector<std::string> righe = canzone_prova::DescriviTracce(isolato).at(0);
    EXPECT_EQ(std::count(righe.begin(), righe.end(), "0:B0.0.01.1E"), 0);  // own modulation gone
    EXPECT_EQ(std::count(righe.begin(), righe.end(), "1920:B0.0.01.00"), 1);  // swell end of the first long note
    // 0.6 s is 576 ticks, and 1920 + 576 = 2496.
    EXPECT_EQ(std::count(righe.begin(), righe.end(), "2496:80.0.4C.00"), 1);  // lengthened by 0.6 s before a rest of 2 s
    EXPECT_EQ(righe.front(), "0:B0.0.79.00");
    fs::remove(isolato);

    // With the steps switched off only the isolated copy is made.
    StatoRuoliMusicali.VibratoFinaliAttivo = StatoRuoliMusicali.FineFraseAttivo = false;
    // The same flute that was altered above must now come out equal to the plain copy, which shows
    // that the switches, not the song, decide.
    ASSERT_TRUE(IsolaCanaleMidi(sorgente, 0, isolato));
    std::string diretto;
    ASSERT_TRUE(ScriviCanaleIsolato(sorgente, 0, diretto));
    EXPECT_EQ(Leggi(isolato), Leggi(diretto));
    fs::remove(isolato);
    fs::remove(diretto);
}

}  // namespace
