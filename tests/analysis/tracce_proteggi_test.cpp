/*
 * Reads songs into per-track event lists and writes edited lists back as a new MIDI file, checking
 * both ends against small files built byte by byte. Events are compared as text such as
 * "10:90.1.3C.5A", meaning tick, status, channel and two data bytes in hex. The reader has to run
 * first, because the writer takes the edited tracks together with the path of the song they came
 * from. The last test covers a separate piece of global state that outlives a test.
 */
#include "analysis/tracce_proteggi.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/brani_prova.h"
#include "analysis/stato_proteggi_canto.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"

TEST(TracceProteggi, LeggeOgniTracciaConChiaviPerTraccia) {
    CartellaTest cartella;
    const std::string brano = cartella.file("b.mid");
    ScriviBrano(brano, {{Meta(0, 0x51, {7, 0xA1, 0x20})}, {EventoProgramma(0, 1, 5), Nota(10, 1, 60, 90)}}, 96);
    TTracceMidi tracce;
    int32_t divisione = 0;
    ASSERT_TRUE(LeggiTracceProteggi(brano, tracce, divisione));
    EXPECT_EQ(divisione, 96);
    ASSERT_EQ(tracce.size(), 2u);
    EXPECT_EQ(Descrivi(tracce[1]), (std::vector<std::string>{"0:C0.1.05.00", "10:90.1.3C.5A", "10:FF/2F[]"}));
    // Ordine starts again in each track: the third event of the second track has 2, whatever the
    // tempo track before it holds.
    EXPECT_EQ(tracce[1][2].Ordine, 2);
}

TEST(TracceProteggi, TracceTroncateVuoteERifiuti) {
    CartellaTest cartella;
    const Bytes nota = ChunkTraccia({0x00, 0x90, 0x3C, 0x40});
    struct Caso {
        const char* nome;
        Bytes file;
        bool riuscita;
        size_t tracce;
        int32_t divisione;
    };
    // A failed read leaves no tracks, even when a good one came first, as in "traccia mancante".
    // The division is then 480 if the header could not be used, but keeps the 96 of a good header
    // if the tracks fail later.
    const Caso casi[] = {
        {"ultima oltre la fine", FileMidi(1, 2, 96, {nota, ChunkTracciaConLunghezza({0x00, 0x91, 0x3C, 0x40}, 99)}),
         true, 2, 96},
        {"nessuna traccia", FileMidi(1, 0, 96, {}), true, 0, 96},
        {"time code", FileMidi(1, 1, 0xE728, {nota}), false, 0, 480},
        {"divisione zero", FileMidi(1, 1, 0, {nota}), false, 0, 480},
        {"traccia mancante", FileMidi(1, 2, 96, {nota}), false, 0, 96},
        {"chunk estraneo", FileMidi(1, 1, 96, {Bytes{'X', 'T', 'r', 'k', 0, 0, 0, 0}}), false, 0, 96},
        {"intestazione corta", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, false, 0, 480},
    };
    for (const Caso& c : casi) {
        const std::string brano = cartella.file("c.mid");
        ScriviFile(brano, c.file);
        // The three tracks and the zero are stale values that the call must replace on success and
        // on failure alike.
        TTracceMidi tracce(3);
        int32_t divisione = 0;
        EXPECT_EQ(LeggiTracceProteggi(brano, tracce, divisione), c.riuscita) << c.nome;
        EXPECT_EQ(tracce.size(), c.tracce) << c.nome;
        EXPECT_EQ(divisione, c.divisione) << c.nome;
        // The second chunk claims 99 bytes but holds 4. Its one complete note is kept and no end
        // of track is added.
        if (c.tracce == 2) {
            EXPECT_EQ(Descrivi(tracce[1]), (std::vector<std::string>{"0:90.1.3C.40"}));
        }
    }
}

TEST(TracceProteggi, UscitaConIntestazioneOriginaleETracceRiscritte) {
    CartellaTest cartella;
    const std::string brano = cartella.file("b.mid");
    ScriviBrano(brano, {{Nota(0, 0, 60, 90), EventoNotaOff(100, 0, 60)}}, 120);
    std::vector<uint8_t> originale;
    ASSERT_TRUE(platform::LeggiFileBinario(brano, originale));
    originale[8] = 0;  // format 0 although written as 1: the header is copied, not rebuilt
    originale[9] = 0;
    ScriviFile(brano, originale);

    TTracceMidi tracce;
    int32_t divisione = 0;
    ASSERT_TRUE(LeggiTracceProteggi(brano, tracce, divisione));
    // The new event is appended last but has tick 0 and Ordine -1, so it must be written ahead of
    // the note at tick 0. This shows that ties in time are settled by Ordine and not by position
    // in the vector.
    TEventoMidi aggiunto = EventoProgramma(0, 0, 48);
    aggiunto.Ordine = -1;
    tracce[0].push_back(aggiunto);
    std::string uscita;
    ASSERT_TRUE(ScriviUscitaProteggi(brano, "prova_proteggi_", tracce, uscita));
    EXPECT_NE(std::filesystem::path(uscita).filename().string().rfind("prova_proteggi_", 0), std::string::npos);

    std::vector<uint8_t> scritto;
    ASSERT_TRUE(platform::LeggiFileBinario(uscita, scritto));
    std::filesystem::remove(uscita);
    // The header is 14 bytes long (4 of tag, 4 of length, 6 of data), and the comparison below
    // would read past the end of a shorter file.
    ASSERT_GE(scritto.size(), 14u);
    EXPECT_TRUE(std::equal(originale.begin(), originale.begin() + 14, scritto.begin()));
    const Bytes atteso_corpo = {0x00, 0xC0, 48, 0x00, 0x90, 60, 90, 0x64, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(Bytes(scritto.begin() + 14, scritto.end()), ChunkTraccia(atteso_corpo));

    // The header is taken from the source at writing time, so without the source the call fails
    // and also clears the path left in uscita by the earlier success.
    std::filesystem::remove(brano);
    EXPECT_FALSE(ScriviUscitaProteggi(brano, "prova_proteggi_", tracce, uscita));
    EXPECT_TRUE(uscita.empty());
}

TEST(TracceProteggi, InterruttoriBatteriaTornanoAiValoriPredefiniti) {
    // These first checks need the global state still at its defaults, so a test that changes it
    // must reset it before ending.
    EXPECT_EQ(StatoProteggiCanto().KitBatteriaGlobale, -1);
    EXPECT_FALSE(StatoProteggiCanto().BatteriaSenzaRiverbero);
    StatoProteggiCanto().KitBatteriaGlobale = 25;
    StatoProteggiCanto().BatteriaSenzaRiverbero = true;
    AzzeraStatoProteggiCanto();
    EXPECT_EQ(StatoProteggiCanto().KitBatteriaGlobale, -1);
    EXPECT_FALSE(StatoProteggiCanto().BatteriaSenzaRiverbero);
}
