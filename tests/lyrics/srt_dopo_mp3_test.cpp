/*
 * Checks the step that turns the lyrics of a MIDI song into subtitle files named after an MP3
 * path: the message it returns, the question it asks before overwriting, and the files it leaves.
 * Each test starts from the same small MIDI, written by the fixture into a test folder, and
 * scripted dialog answers take the place of the user. Lyric state and language live outside the
 * fixture, so SetUp and TearDown reset them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "services/lingua.h"
#include "lyrics/srt_dopo_mp3.h"
#include "lyrics/stato_testi_srt.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "testi_prova.h"

namespace {

using platform::RispostaMessaggio;
using testi_prova::LeggiTesto;
using testi_prova::Lyric;

class SrtDopoMp3 : public ::testing::Test {
protected:
    void SetUp() override {
        AzzeraStatoLyricsSrt();
        // With division 500 and the MIDI default tempo of 500,000 microseconds per quarter, one
        // tick lasts one millisecond: tick 3000 is second 3.000.
        testi_prova::ScriviMidi(midi_, 500, {{Lyric(0, "/\"MY SONG\""), Lyric(10, "/(The Band)"), Lyric(3000, "/Hello "),
                                              Lyric(3300, "world")},
                                             {Nota(3600, 4, 60, 90)}});
    }
    void TearDown() override {
        SetLanguage(langIT);
        AzzeraStatoLyricsSrt();
    }
    void Scrivi(const std::string& nome, const std::string& testo) const { ScriviFile(cartella_.file(nome), testi_prova::ByteDi(testo)); }

    CartellaTest cartella_;
    // Must stay below cartella_: members are initialised in order of declaration, and both paths
    // are built from it.
    std::string midi_ = cartella_.file("song.mid");
    std::string mp3_ = cartella_.file("song_0.mp3");
    DialoghiFinti dialoghi_;
};

TEST_F(SrtDopoMp3, CreaSrtParoleETitolo) {
    EXPECT_EQ(SrtAutomaticoDopoMp3(midi_, mp3_, -1), "Sottotitoli creati dai testi del MIDI (1 righe): song_0.srt");
    EXPECT_TRUE(dialoghi_.Chiamate.empty());
    // The cue opens one second before the first word (3.000 to 2.000) and closes four seconds
    // after the last word starts (3.300 to 7.300). The title lines at ticks 0 and 10 give no cue.
    EXPECT_EQ(LeggiTesto(cartella_.file("song_0.srt")), "1\n00:00:02,000 --> 00:00:07,300\nHello world\n\n");
    EXPECT_EQ(LeggiTesto(cartella_.file("song_0.parole")), "R\t3000\tHello \t3300\tworld\n");
    EXPECT_EQ(LeggiTesto(cartella_.file("song_0.intro.txt")), "My Song\nThe Band\n");
    EXPECT_TRUE(std::filesystem::exists(cartella_.file("song_0.sync_melodia.txt")));
}

TEST_F(SrtDopoMp3, ConGuidaLaRigaDiAllineamento) {
    EXPECT_EQ(SrtAutomaticoDopoMp3(midi_, mp3_, 4),
              "Sottotitoli creati dai testi del MIDI (1 righe): song_0.srt\nAllineamento frasi: guida MIDI canale 5");
    SetLanguage(langEN);
    // The first run left song_0.srt behind, so this one asks and needs a Yes. Channel index 4 is
    // shown as 5.
    dialoghi_.Risposte = {RispostaMessaggio::rmSi};
    EXPECT_EQ(SrtAutomaticoDopoMp3(midi_, mp3_, 4),
              "Sottotitoli creati dai testi del MIDI (1 righe): song_0.srt\nPhrase alignment: MIDI guide channel 5");
}

TEST_F(SrtDopoMp3, SrtEsistenteSenzaSiRestaIntatto) {
    Scrivi("song_0.srt", "mio\n");
    Scrivi("song_0.parole", "mie parole\n");
    Scrivi("song_0.intro.txt", "mio titolo\n");
    for (const RispostaMessaggio risposta : {RispostaMessaggio::rmNo, RispostaMessaggio::rmAnnulla}) {
        dialoghi_.Risposte = {risposta};
        EXPECT_EQ(SrtAutomaticoDopoMp3(midi_, mp3_, -1), "Sottotitoli: song_0.srt esistente, non sovrascritto.");
    }
    ASSERT_EQ(dialoghi_.Chiamate.size(), 2u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Titolo, "Sottotitoli");
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo,
              "Il file song_0.srt esiste gia'.\nVuoi sovrascriverlo con i testi del MIDI?");
    EXPECT_EQ(LeggiTesto(cartella_.file("song_0.srt")), "mio\n");
    EXPECT_EQ(LeggiTesto(cartella_.file("song_0.parole")), "mie parole\n");
    EXPECT_EQ(LeggiTesto(cartella_.file("song_0.intro.txt")), "mio titolo\n");
    // A refusal covers the companion files too: none is changed and none is added.
    EXPECT_FALSE(std::filesystem::exists(cartella_.file("song_0.sync_melodia.txt")));

    dialoghi_.Risposte = {RispostaMessaggio::rmSi};
    EXPECT_EQ(SrtAutomaticoDopoMp3(midi_, mp3_, -1), "Sottotitoli creati dai testi del MIDI (1 righe): song_0.srt");
    EXPECT_EQ(LeggiTesto(cartella_.file("song_0.intro.txt")), "My Song\nThe Band\n");
}

TEST_F(SrtDopoMp3, FallimentoConIlMotivo) {
    // Replaces the fixture's song with one that has a note but no lyrics.
    testi_prova::ScriviMidi(midi_, 500, {{Nota(0, 0, 60, 90)}});
    EXPECT_EQ(SrtAutomaticoDopoMp3(midi_, mp3_, -1),
              "SRT non creato: Il MIDI non contiene testi cantati utilizzabili. Per il video karaoke crea "
              "l\xE2\x80\x99SRT con Sincronizza testo.");
    SetLanguage(langEN);
    EXPECT_EQ(SrtAutomaticoDopoMp3(cartella_.file("manca.mid"), mp3_, -1), "SRT not created: Cannot read the MIDI file.");
    EXPECT_FALSE(std::filesystem::exists(cartella_.file("song_0.srt")));
    EXPECT_FALSE(std::filesystem::exists(cartella_.file("song_0.intro.txt")));
}

}  // namespace
