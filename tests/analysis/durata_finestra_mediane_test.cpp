// The one-read answers of DurataEFinestraAutoMidi (length, busiest window, medians) against
// the separate reads, on real songs, on songs whose tempo changes come after notes already
// met, and on damaged copies of all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/midi_taglio.h"
#include "platform/file_binario.h"
#include "support/canzone_densa.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

namespace fs = std::filesystem;
using namespace midi_eventi;

using Bytes = std::vector<uint8_t>;

// A tempo event stores the microseconds per quarter note as three bytes, highest first. Each cast
// keeps only the low eight bits of its shift, so 250000 (0x03D090) becomes 03 D0 90. A value that
// needs more than 24 bits would lose its top.
TEventoMidi Tempo(int64_t tick, int32_t microsecondi) {
    return Meta(tick, 0x51,
                {static_cast<uint8_t>(microsecondi >> 16), static_cast<uint8_t>(microsecondi >> 8),
                 static_cast<uint8_t>(microsecondi)});
}

// One note per beat on the channel from tick da up to tick a.
TArrayEventi Note(uint8_t canale, uint8_t nota, int64_t da, int64_t a) {
    TArrayEventi t;
    // The end tick is exclusive. With da = 240 and a = 115200 the last note starts at 114960 and
    // its note-off falls exactly on 115200, so an end of track placed at that tick still comes
    // after it.
    for (int64_t tick = da; tick < a; tick += 480) {
        t.push_back(Nota(tick, canale, nota, 90));
        t.push_back(NotaOff(tick + 240, canale, nota));
    }
    return t;
}

TArrayEventi Unite(std::vector<TArrayEventi> parti, int64_t fine) {
    TArrayEventi t;
    for (const TArrayEventi& p : parti) t.insert(t.end(), p.begin(), p.end());
    // The sort has to be stable: events at one tick keep the order of the parts, so a tempo listed
    // before the notes still precedes a note that starts on its tick. The end of track is appended
    // afterwards to stay last, which needs a fine no earlier than the last event.
    std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    t.push_back(FineTraccia(fine));
    return t;
}

struct TBrano {
    std::string Nome;
    Bytes Dati;
};

// Songs whose tempo map is complete only at the end of the walk, and a plain dense one.
std::vector<TBrano> BraniCostruiti() {
    constexpr int64_t kFine = 480 * 4 * 60;  // 60 bars, two minutes at 120
    std::vector<TBrano> brani;
    brani.push_back({"dense song", canzone_densa::CanzoneDensaBytes(1)});
    // The change sits at tick 19200 in the second track, so a reader that takes the tracks in turn
    // has met all of channel 0's notes before it learns of the tempo.
    brani.push_back({"tempo in a later track than the notes",
                     FileDiTracce(1, 480,
                                  {Unite({Note(0, 60, 0, kFine)}, kFine),
                                   Unite({{Tempo(480 * 40, 250000)}, Note(1, 40, 0, kFine / 2)}, kFine)})});
    brani.push_back({"tempo in a later track, after every note",
                     FileDiTracce(1, 480,
                                  {Unite({Note(0, 60, 0, kFine / 2)}, kFine),
                                   Unite({{Tempo(kFine - 480, 250000)}}, kFine)})});
    // The tempo of 0 microseconds holds from tick 43200 to 48000, so a stretch of the song has
    // beats without length. Channel 3 is shifted by 240 ticks and gives starts that fall between
    // those of the other two channels.
    brani.push_back({"format 0: tempo changes among the notes, one at a note's tick",
                     FileDiTracce(0, 480,
                                  {Unite({{Tempo(0, 600000), Tempo(480 * 30, 400000), Tempo(480 * 90, 0),
                                           Tempo(480 * 100, 300000)},
                                          Note(2, 50, 0, kFine), Note(9, 36, 0, kFine), Note(3, 70, 240, kFine)},
                                         kFine)})});
    // The file gives the change at tick 24000 before the one at 4800. At 96 ticks per beat the
    // same 115200 ticks are 1200 beats instead of 240.
    brani.push_back({"tempo changes out of order across tracks",
                     FileDiTracce(1, 96,
                                  {Unite({{Tempo(480 * 50, 350000)}}, kFine),
                                   Unite({{Tempo(480 * 10, 700000)}, Note(4, 30, 0, kFine)}, kFine)})});
    TArrayEventi molti;
    // This makes 960 changes. Since 120 % 7 is 1, neighbouring ones always differ: 400000, 401000
    // and so on to 406000, then 400000 again. The notes start at tick 60, halfway between two
    // changes.
    for (int64_t tick = 0; tick < kFine; tick += 120) molti.push_back(Tempo(tick, 400000 + static_cast<int32_t>(tick % 7) * 1000));
    brani.push_back({"a tempo change before nearly every note",
                     FileDiTracce(0, 480, {Unite({molti, Note(5, 45, 60, kFine)}, kFine)})});
    return brani;
}

std::vector<TBrano> BraniReali() {
    std::vector<TBrano> brani;
    for (const char* cartella : {"/usr/share/games/dink", TOBRISA_TESTDATA "/midifile/sounds"}) {
        std::error_code ec;
        // A folder that is not there is skipped without an exception; the count of real songs is
        // checked by the test itself.
        if (!fs::is_directory(cartella, ec)) continue;
        for (const fs::directory_entry& voce : fs::recursive_directory_iterator(cartella)) {
            std::string estensione = voce.path().extension().string();
            // Lower case lets files ending in .MID count as well.
            std::transform(estensione.begin(), estensione.end(), estensione.begin(), ::tolower);
            Bytes dati;
            if (voce.is_regular_file() && estensione == ".mid" && platform::LeggiFileBinario(voce.path().string(), dati))
                brani.push_back({voce.path().string(), std::move(dati)});
        }
    }
    // Directory iteration has no guaranteed order, so sorting by path keeps the order of the songs
    // the same from run to run.
    std::sort(brani.begin(), brani.end(), [](const TBrano& a, const TBrano& b) { return a.Nome < b.Nome; });
    return brani;
}

// The song as it is, cut short at three points and with a few bytes overwritten.
std::vector<TBrano> Danneggiati(const TBrano& brano) {
    std::vector<TBrano> copie = {brano};
    const size_t n = brano.Dati.size();
    // For 1000 bytes the cuts are at 500, 900 and 23. The last leaves the 14-byte header, the 8
    // bytes that open the first track and a single byte of its data.
    for (size_t taglio : {n / 2, n - n / 10, std::min<size_t>(n, 23)})
        copie.push_back({brano.Nome + " cut at " + std::to_string(taglio),
                         Bytes(brano.Dati.begin(), brano.Dati.begin() + static_cast<std::ptrdiff_t>(taglio))});
    Bytes alterati = brano.Dati;
    // Seeding with the length damages a given song the same way in every run, so a failure can be
    // repeated.
    uint32_t stato = static_cast<uint32_t>(n);
    for (int i = 0; i < 12 && n > 14; ++i) {
        stato = stato * 1664525u + 1013904223u;
        // Offsets start at 14 to spare the header. The loop condition n > 14 also keeps the modulo
        // from dividing by zero.
        alterati[14 + (stato >> 8) % (n - 14)] = static_cast<uint8_t>(stato >> 24);
    }
    copie.push_back({brano.Nome + " with bytes overwritten", alterati});
    return copie;
}

// NaN never equals itself, so two NaN lengths need their own test to count as the same answer.
bool Uguali(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void ConfrontaConLettureSeparate(const std::string& f, const std::string& nome) {
    SCOPED_TRACE(nome);
    for (const auto& [finestra, passo] : {std::pair{60.0, 60}, std::pair{60.0, 1}, std::pair{30.0, 1}}) {
        // Declared inside the loop so that medians from the previous window and step cannot pass
        // for new ones.
        TMedianeMidi mediane;
        const TDurataEFinestraMidi insieme = DurataEFinestraAutoMidi(f, finestra, passo, &mediane);
        EXPECT_TRUE(Uguali(insieme.Durata, DurataMidiSecondi(f))) << insieme.Durata << " " << DurataMidiSecondi(f);
        EXPECT_EQ(insieme.InizioFinestra, InizioAutoFinestraMidi(f, finestra, passo)) << finestra << " " << passo;
        TMedianeNote separate{};
        const bool lette = MedianeNoteCanaliMidi(f, separate);
        // Medians are handed on exactly when the song had a length to give.
        EXPECT_EQ(!mediane.Midi.empty(), insieme.Durata >= 0 || std::isnan(insieme.Durata));
        if (!mediane.Midi.empty()) {
            EXPECT_EQ(mediane.Midi, f);
            EXPECT_TRUE(lette);
            EXPECT_EQ(mediane.Mediane, separate);
        }
    }
}

TEST(DurataEFinestraAutoMidi, OneReadGivesWhatTheSeparateReadsGive) {
    CartellaTest cartella;
    const std::string f = cartella.file("brano.mid");
    std::vector<TBrano> brani = BraniCostruiti();
    const std::vector<TBrano> reali = BraniReali();
    brani.insert(brani.end(), reali.begin(), reali.end());
    // The built songs alone are not enough: where the folders of real songs are missing, the test
    // fails here instead of passing on less.
    ASSERT_GT(reali.size(), 20u);
    for (const TBrano& brano : brani) {
        // Each song is compared in five forms, one intact and four damaged, and all of them are
        // written to the same path in turn.
        for (const TBrano& copia : Danneggiati(brano)) {
            ScriviFile(f, copia.Dati);
            ConfrontaConLettureSeparate(f, copia.Nome);
        }
    }
}

}  // namespace
