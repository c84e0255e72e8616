// The whole preparation of every used channel of the real songs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "analysis/analisi_canali.h"
#include "analysis/eco_raddoppi.h"
#include "analysis/file_canale.h"
#include "analysis/interruttori_eco.h"
#include "analysis/stato_eco.h"
#include "analysis/mappa_eco.h"

namespace {

namespace fs = std::filesystem;

// A missing data folder gives an empty list rather than a failure, and the test then skips itself.
// Sorting is needed because directory iteration has no fixed order.
std::vector<std::string> BraniReali() {
    std::vector<std::string> brani;
    const fs::path radice = fs::path(TOBRISA_TESTDATA) / "midifile" / "sounds";
    std::error_code errore;
    for (auto it = fs::recursive_directory_iterator(radice, errore); !errore && it != fs::recursive_directory_iterator(); ++it)
        if (it->path().extension() == ".mid") brani.push_back(it->path().string());
    std::sort(brani.begin(), brani.end());
    return brani;
}

// For each song the order matters: detection fills the shared echo state, and the preparation of
// the channels then depends on it. Note counts of the source are the reference for the isolated
// files.
TEST(PreparazioneCanaliReali, EveryUsedChannelOfEverySong) {
    const std::vector<std::string> brani = BraniReali();
    if (brani.empty()) GTEST_SKIP() << "no test data in " << TOBRISA_TESTDATA;
    int canaliPreparati = 0, conCopie = 0;
    for (const std::string& brano : brani) {
        SCOPED_TRACE(brano);
        TCanaliInfoArray info;
        if (!AnalizzaMidiCanali(brano, info)) continue;
        // The render jobs detect echoes and doublings first; delayed copies are then removed.
        std::array<int32_t, 16> pan;
        // Detection needs these arrays as arguments; nothing below reads them.
        std::array<double, 16> gain;
        std::array<int32_t, 16> programma;
        InterruttoriEco().ModoEcoSfasato = 2;
        RilevaEcoStrumentiRaddoppiati(brano, info, pan, gain, programma, 480);
        // A copy of what detection found for this song, used below to tell delayed copies from
        // ordinary channels.
        const TStatoEcoSfasato stato = StatoEcoSfasato();
        const std::array<int64_t, 16> noteBrano = file_canale::NoteAccese(brano);
        // A header that counts more tracks than the file holds cannot be isolated.
        const file_canale::TStruttura struttura = file_canale::Struttura(brano);
        // For example, 9 chunks under a header declaring 10: the isolated file must then not be
        // written, and the channel is not counted as prepared.
        const bool mancanti = struttura.Chunk < struttura.Dichiarate;
        int64_t totaleBrano = 0, totaleIsolate = 0;
        for (int32_t c = 0; c < 16; ++c) {
            const auto k = static_cast<size_t>(c);
            if (!info[k].Usato) continue;
            SCOPED_TRACE(c);
            file_canale::TFileCanale f;
            file_canale::PreparaCanale(brano, c, info[k].Programma, 0, f);
            if (mancanti) {
                EXPECT_FALSE(f.IsolatoScritto);
                continue;
            }
            ASSERT_TRUE(f.Riuscita());
            ++canaliPreparati;
            const int64_t isolate = file_canale::NoteAccese(f.Isolato)[k];
            double ritardo = 0.0;
            // An echo copy may lose clashing echoes, a delayed copy its repeated notes.
            const bool copia = CanaleEco(brano, c, ritardo) != c || stato.EcoSfasatoMain[k] >= 0;
            // CanaleEco gives back the channel itself when it echoes no other, and a main channel
            // of 0 or more marks a delayed copy. The bool adds 1 or 0.
            conCopie += copia;
            if (copia) {
                // A copy may lose notes but must never gain any. It also stays out of the totals,
                // which would otherwise differ.
                EXPECT_LE(isolate, noteBrano[k]);
                continue;
            }
            EXPECT_EQ(isolate, noteBrano[k]);
            totaleBrano += noteBrano[k];
            totaleIsolate += isolate;
            // Each stage rewrites the file, so the track count in the header is checked against
            // the chunks after all three.
            for (const std::string* nome : {&f.Isolato, &f.Modificato, &f.Umanizzato}) {
                const file_canale::TStruttura s = file_canale::Struttura(*nome);
                EXPECT_EQ(s.Chunk, s.Dichiarate);
            }
        }
        EXPECT_EQ(totaleIsolate, totaleBrano);
    }
    // Both the switches and the echo state outlive this test, so they are cleared for the tests
    // that follow in the same process.
    InterruttoriEco() = {};
    AzzeraEcoSfasato();
    // Guards against a pass that proves little because most songs were skipped as unreadable or
    // incomplete.
    EXPECT_GT(canaliPreparati, 200);
    RecordProperty("canali", canaliPreparati);
    RecordProperty("copie", conCopie);
}

}  // namespace
