// Harmonic wrong-note correction on songs built byte by byte (with running status), so the
// copies can be compared with their input byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/stonature.h"
#include "analysis/stonature_lettura.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/traccia_grezza.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kQuarto = 480;  // at 120 bpm a quarter lasts 0.5 s
constexpr uint8_t kSol = 67, kFa = 65, kMi = 64;

// A melody channel of quarter notes of G (67), 400 ticks long, with F (65, a semitone
// against the chord's E) at the quarters in `fa` and a full-length E at those in `mi`.
struct TMelodia {
    // Channels count from 0 here, while the log prints them from 1, so channel 3 shows up as ch4.
    uint8_t Canale = 3;
    // Forty quarters fill the ten bars of four that TBranoArmonia has by default; a test that
    // changes one normally has to change the other.
    int Quarti = 40;
    // Fa and Mi hold quarter indexes, not ticks: 20 means tick 20 x 480 = 9600.
    std::vector<int> Fa;
    std::vector<int> Mi;
    std::vector<TEventoGrezzo> Altri;
};

// Channels 0 and 1 hold E (64 and 76) and channel 2 holds C (48), one whole bar per note.
struct TBranoArmonia {
    int Battute = 10;
    std::array<uint8_t, 3> Accordo = {0, 1, 2};
    std::vector<TMelodia> Melodie = {TMelodia()};
    // Only the low byte of the length is patched in Costruisci, so the value must stay within 6 to
    // 255.
    uint32_t LunghezzaIntestazione = 6;
};

bool Contiene(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// The extra events go in front of the notes whatever their ticks are, so putting everything in
// time order is left to CorpoTracciaGrezzo.
Bytes CorpoMelodia(const TMelodia& m) {
    std::vector<TEventoGrezzo> e = m.Altri;
    for (int q = 0; q < m.Quarti; ++q) {
        const int64_t t = q * kQuarto;
        const bool mi = Contiene(m.Mi, q);
        const uint8_t nota = Contiene(m.Fa, q) ? kFa : mi ? kMi : kSol;
        e.push_back(NotaOn(t, m.Canale, nota, 90));
        // An E runs the full 480 ticks and touches the next note, while the others stop at 400 and
        // leave a gap of 80. The repeated-note case depends on that contact.
        e.push_back(NotaOff(t + (mi ? kQuarto : 400), m.Canale, nota));
    }
    return CorpoTracciaGrezzo(e);
}

// Lays the file out as a tempo track, a chord track with all three held voices, then one track per
// melody. The declared track count is 2 plus the number of melodies.
Bytes Costruisci(const TBranoArmonia& b) {
    std::vector<TEventoGrezzo> accordo;
    const uint8_t note[3] = {64, 76, 48};
    for (int battuta = 0; battuta < b.Battute; ++battuta) {
        for (int i = 0; i < 3; ++i) {
            accordo.push_back(NotaOn(battuta * 4 * kQuarto, b.Accordo[static_cast<size_t>(i)], note[i], 80));
            accordo.push_back(NotaOff((battuta + 1) * 4 * kQuarto, b.Accordo[static_cast<size_t>(i)], note[i]));
        }
    }
    Bytes file = FileMidi(1, static_cast<uint16_t>(2 + b.Melodie.size()), 480,
                          {ChunkTraccia(CorpoTracciaGrezzo({Tempo(0, 500000)})), ChunkTraccia(CorpoTracciaGrezzo(accordo))});
    for (const TMelodia& m : b.Melodie) {
        const Bytes chunk = ChunkTraccia(CorpoMelodia(m));
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    if (b.LunghezzaIntestazione > 6) {
        // Offset 14 is the end of a standard header (8 bytes of chunk head and 6 of data), so the
        // zero padding lands between the header fields and the first track.
        file.insert(file.begin() + 14, b.LunghezzaIntestazione - 6, 0);
        file[7] = static_cast<uint8_t>(b.LunghezzaIntestazione);
    }
    return file;
}

// Captures the module's log for one test and puts the module back to its defaults after it.
class Stonature : public ::testing::Test {
protected:
    void SetUp() override {
        ImpostaStonatureMidiAttive(true);
        ImpostaStonatureLog([this](const std::string& s) { log_.push_back(s); });
    }
    void TearDown() override {
        // The log callback captures this fixture, so it must be unhooked before the fixture is
        // destroyed.
        ImpostaStonatureLog(nullptr);
        ImpostaStonatureMidiAttive(true);
        // The corrector picks the path of each copy itself, so the tests have to collect those
        // paths and delete the files here.
        for (const std::string& f : uscite_) fs::remove(f);
    }

    std::string Scrivi(const Bytes& contenuto, const std::string& nome = "canzone.mid") {
        const std::string percorso = cartella_.file(nome);
        ScriviFile(percorso, contenuto);
        return percorso;
    }

    // Runs the correction; on success returns the copy's bytes.
    bool Correggi(const std::string& ingresso, int32_t canale, Bytes& copia) {
        // Starts non-empty so that a refused call has to clear it; the check below requires an
        // empty path exactly when the call fails.
        std::string uscita = "da svuotare";
        const bool fatto = CorreggiStonatureMidi(ingresso, canale, uscita);
        EXPECT_EQ(fatto, !uscita.empty());
        if (!fatto) return false;
        uscite_.push_back(uscita);
        EXPECT_EQ(fs::path(uscita).filename().string().rfind("stonature_", 0), 0u) << uscita;
        EXPECT_EQ(fs::path(uscita).extension(), ".mid");
        return platform::LeggiFileBinario(uscita, copia);
    }

    // The log without the line that opens each analysis.
    std::vector<std::string> LogDopoAnalisi() const {
        std::vector<std::string> righe;
        for (const std::string& r : log_) {
            if (r.rfind("stonature: analisi armonica di ", 0) != 0) righe.push_back(r);
        }
        return righe;
    }

    // The number of opening lines in the log tells how many analyses really ran, which is how the
    // tests see that an earlier result was reused.
    int Analisi() const {
        int n = 0;
        for (const std::string& r : log_) n += r.rfind("stonature: analisi armonica di ", 0) == 0 ? 1 : 0;
        return n;
    }

    CartellaTest cartella_;
    std::vector<std::string> log_;
    std::vector<std::string> uscite_;
};

struct TDifferenza {
    size_t Posizione;
    uint8_t Prima;
    uint8_t Dopo;
};

// A size mismatch is reported, and the bytes both buffers have are still compared.
std::vector<TDifferenza> Differenze(const Bytes& a, const Bytes& b) {
    EXPECT_EQ(a.size(), b.size());
    std::vector<TDifferenza> d;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) d.push_back({i, a[i], b[i]});
    }
    return d;
}

// The note events of the file that differ from the original's, as "tick:canale:nota" pairs.
std::vector<std::string> NoteCambiate(const Bytes& originale, const Bytes& copia) {
    CartellaTest c;
    ScriviFile(c.file("a.mid"), originale);
    ScriviFile(c.file("b.mid"), copia);
    uint16_t d = 0;
    TArrayEventi a, b;
    EXPECT_TRUE(LeggiTutteTracceMidi(c.file("a.mid"), d, a));
    EXPECT_TRUE(LeggiTutteTracceMidi(c.file("b.mid"), d, b));
    EXPECT_EQ(a.size(), b.size());
    std::vector<std::string> cambiate;
    // Events are paired by index, which works because a correction changes keys in place and
    // neither adds, removes nor reorders events.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (Descrivi(a[i]) != Descrivi(b[i])) cambiate.push_back(Descrivi(a[i]) + " -> " + Descrivi(b[i]));
    }
    return cambiate;
}

TEST_F(Stonature, MovesTheClashingNoteAndChangesOnlyItsKeyBytes) {
    TBranoArmonia b;
    b.Melodie[0].Fa = {20};  // tick 9600, 10 s in
    const Bytes originale = Costruisci(b);
    const std::string song = Scrivi(originale);
    Bytes copia;
    ASSERT_TRUE(Correggi(song, 3, copia));
    const std::vector<TDifferenza> d = Differenze(originale, copia);
    // One moved note means two changed bytes, the key in its note-on and the key in its note-off;
    // here 65 becomes 64 in both.
    ASSERT_EQ(d.size(), 2u);
    for (const TDifferenza& x : d) {
        EXPECT_EQ(x.Prima, kFa);
        EXPECT_EQ(x.Dopo, kMi);
    }
    EXPECT_EQ(NoteCambiate(originale, copia),
              (std::vector<std::string>{"9600:90.3.41.5A -> 9600:90.3.40.5A", "10000:80.3.41.00 -> 10000:80.3.40.00"}));
    EXPECT_EQ(log_, (std::vector<std::string>{"stonature: analisi armonica di canzone.mid",
                                              "stonature: ch4 a 10.00 s nota 65 -> 64",
                                              "stonature: 1 note spostate di un semitono (armonia)"}));
    Bytes ancora;
    ASSERT_TRUE(platform::LeggiFileBinario(song, ancora));
    EXPECT_EQ(ancora, originale);  // the song itself is never changed

    Bytes tutti;
    // Channel -1 asks for the moves of all channels, and only channel 3 has one, so the copy
    // equals the first.
    ASSERT_TRUE(Correggi(song, -1, tutti));
    EXPECT_EQ(tutti, copia);
    Bytes nessuno;
    EXPECT_FALSE(Correggi(song, 0, nessuno));  // channel 0 has no moves
    // Three calls on the same unchanged file share one analysis, including the call that found no
    // moves for its channel.
    EXPECT_EQ(Analisi(), 1);
}

TEST_F(Stonature, HeaderLongerThanSixBytesIsSkippedByItsLength) {
    TBranoArmonia b;
    b.Melodie[0].Fa = {20};
    b.LunghezzaIntestazione = 10;
    const Bytes originale = Costruisci(b);
    Bytes copia;
    ASSERT_TRUE(Correggi(Scrivi(originale), 3, copia));
    // With 10 bytes of header data the first track starts at 18 instead of 14; the two changed
    // bytes show that the tracks were found there.
    EXPECT_EQ(Differenze(originale, copia).size(), 2u);
}

TEST_F(Stonature, CasesThatMoveNothing) {
    struct Caso {
        const char* nome;
        TBranoArmonia brano;
        std::vector<std::string> log;  // after the analysis line
    };
    auto conFa = [](TBranoArmonia b) {
        b.Melodie[0].Fa = {20};
        return b;
    };
    // Eight melody notes and 2 x 3 chord notes make 14, under the minimum of 20, so the analysis
    // opens but logs no verdict.
    TBranoArmonia corto = conFa({});
    corto.Battute = 2;
    corto.Melodie[0].Quarti = 8;
    corto.Melodie[0].Fa = {4};
    TBranoArmonia faBatteria = conFa({});
    faBatteria.Melodie[0].Canale = 9;
    // Both E voices move to the percussion channel, which takes no part in the harmony, so the F
    // has no E left to clash with.
    TBranoArmonia miBatteria = conFa({});
    miBatteria.Accordo = {9, 9, 2};
    TBranoArmonia bendTardi = conFa({});
    // At 120 bpm 192 ticks are 192 / 480 x 0.5 = 0.2 s, well inside the 400-tick F, and a bend
    // event there keeps the note where it is.
    bendTardi.Melodie[0].Altri = {Bend(20 * kQuarto + 192, 3, 0)};  // 0.2 s after the F starts
    TBranoArmonia bendMezzoTono = conFa({});
    // 4096 is a whole semitone, so 2048 is half of one. It is set 40 ticks before the F and
    // released 40 after its end, so the pitch is steady but lies between two keys.
    bendMezzoTono.Melodie[0].Altri = {Bend(20 * kQuarto - 40, 3, 2048), Bend(20 * kQuarto + 440, 3, 0)};
    TBranoArmonia ribattuta = conFa({});
    // The E lasts from 9120 to 9600. Moving the F down would strike the same key again at once, so
    // the move is found, logged and then cancelled.
    ribattuta.Melodie[0].Mi = {19};  // an E of its own ends right where the F starts
    const std::string nessuna = "stonature: nessuna nota fuori armonia";
    const Caso casi[] = {
        {"meno di 20 note", corto, {}},
        {"fa sul canale della batteria", faBatteria, {nessuna}},
        {"mi suonati dalla batteria", miBatteria, {nessuna}},
        {"bend che cambia dopo 0.2 s", bendTardi, {nessuna}},
        {"bend di mezzo semitono", bendMezzoTono, {nessuna}},
        {"ribattuta", ribattuta,
         {"stonature: ch4 a 10.00 s nota 65: spostamento annullato (ribattuta della nota vicina)", nessuna}},
    };
    int n = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        log_.clear();
        Bytes copia;
        // Each case gets its own file name, so it can't pick up the stored analysis of the case
        // before it.
        EXPECT_FALSE(Correggi(Scrivi(Costruisci(c.brano), "caso" + std::to_string(n++) + ".mid"), -1, copia));
        EXPECT_EQ(Analisi(), 1);
        EXPECT_EQ(LogDopoAnalisi(), c.log);
    }
}

TEST_F(Stonature, NoteEndedByASecondNoteOnIsNeverMoved) {
    TBranoArmonia b;
    b.Melodie[0].Fa = {20};
    // An F at 9600 without note-off, ended by another F at 10000 that the builder closes at 10400.
    b.Melodie[0].Quarti = 20;
    b.Melodie[0].Altri = {NotaOn(20 * kQuarto, 3, kFa, 90), NotaOn(20 * kQuarto + 400, 3, kFa, 90),
                          NotaOff(20 * kQuarto + 800, 3, kFa)};
    // The G notes resume at quarter 22 (10560), because quarter 21 starts at 10080, inside the
    // second F, which lasts until 10400.
    for (int q = 22; q < 40; ++q) {
        b.Melodie[0].Altri.push_back(NotaOn(q * kQuarto, 3, kSol, 90));
        b.Melodie[0].Altri.push_back(NotaOff(q * kQuarto + 400, 3, kSol));
    }
    const Bytes originale = Costruisci(b);
    Bytes copia;
    ASSERT_TRUE(Correggi(Scrivi(originale), 3, copia));
    // The first F has no note-off of its own, so it keeps its key; only the second, with both ends
    // present, moves.
    EXPECT_EQ(NoteCambiate(originale, copia), (std::vector<std::string>{"10000:90.3.41.5A -> 10000:90.3.40.5A",
                                                                        "10400:80.3.41.00 -> 10400:80.3.40.00"}));
}

TEST_F(Stonature, SteadyBendOfASemitoneIsAnalysedAtTheBentPitch) {
    TBranoArmonia b;
    b.Melodie[0].Mi = {};
    // An E bent up a whole semitone sounds F: it moves down to the key that sounds E.
    b.Melodie[0].Altri = {Bend(20 * kQuarto - 40, 3, 4096), Bend(20 * kQuarto + 440, 3, 0)};
    TMelodia& m = b.Melodie[0];
    // The builder stops after quarter 19, because it would put a G at quarter 20, where the bent E
    // belongs.
    m.Quarti = 20;
    m.Altri.push_back(NotaOn(20 * kQuarto, 3, kMi, 90));
    m.Altri.push_back(NotaOff(20 * kQuarto + 400, 3, kMi));
    for (int q = 21; q < 40; ++q) {
        m.Altri.push_back(NotaOn(q * kQuarto, 3, kSol, 90));
        m.Altri.push_back(NotaOff(q * kQuarto + 400, 3, kSol));
    }
    const Bytes originale = Costruisci(b);
    Bytes copia;
    ASSERT_TRUE(Correggi(Scrivi(originale), 3, copia));
    EXPECT_EQ(NoteCambiate(originale, copia),
              (std::vector<std::string>{"9600:90.3.40.5A -> 9600:90.3.3F.5A", "10000:80.3.40.00 -> 10000:80.3.3F.00"}));
    // The log and the copy speak of written keys: 64 sounds as 65 under the bend, and 63 sounds as
    // the wanted 64.
    EXPECT_EQ(LogDopoAnalisi()[0], "stonature: ch4 a 10.00 s nota 64 -> 63");
}

TEST_F(Stonature, AChannelWithTooManyMovesIsLeftAlone) {
    struct Caso {
        std::vector<int> fa;
        bool spostate;
        std::string log;
    };
    // 30 candidates: 3 moves are above 8 %, 2 are not.
    const Caso casi[] = {
        {{4, 12, 20}, false, "stonature: canale 4: 3 note su 30 da spostare, troppe: canale non toccato"},
        {{4, 12}, true, "stonature: 2 note spostate di un semitono (armonia)"},
    };
    int n = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.fa.size());
        log_.clear();
        TBranoArmonia b;
        b.Battute = 8;
        b.Melodie[0].Quarti = 30;
        b.Melodie[0].Fa = c.fa;
        const Bytes originale = Costruisci(b);
        Bytes copia;
        EXPECT_EQ(Correggi(Scrivi(originale, "c" + std::to_string(n++) + ".mid"), 3, copia), c.spostate);
        if (c.spostate) {
            // Two moved notes change two key bytes each.
            EXPECT_EQ(Differenze(originale, copia).size(), 4u);
        }
        EXPECT_NE(std::find(log_.begin(), log_.end(), c.log), log_.end());
    }
}

TEST_F(Stonature, LogNamesTheFirst80MovesAndCountsTheRest) {
    TBranoArmonia b;
    b.Battute = 325;
    b.Melodie[0].Quarti = 1300;
    // 100 moves among 1300 notes are 7.7 %, just under the 8 % limit; fewer quarters would leave
    // the channel untouched. The last F is at quarter 6 + 12 x 99 = 1194, within the song.
    for (int k = 0; k < 100; ++k) b.Melodie[0].Fa.push_back(6 + 12 * k);
    const Bytes originale = Costruisci(b);
    Bytes copia;
    ASSERT_TRUE(Correggi(Scrivi(originale), 3, copia));
    EXPECT_EQ(Differenze(originale, copia).size(), 200u);
    const std::vector<std::string> righe = LogDopoAnalisi();
    // 80 single moves, one line for the other 20 and the closing total make 82.
    ASSERT_EQ(righe.size(), 82u);
    EXPECT_EQ(righe[0], "stonature: ch4 a 3.00 s nota 65 -> 64");
    // The 80th move is at quarter 6 + 12 x 79 = 954, and 954 x 0.5 s = 477 s.
    EXPECT_EQ(righe[79], "stonature: ch4 a 477.00 s nota 65 -> 64");
    EXPECT_EQ(righe[80], "stonature: ... e altre 20 note");
    EXPECT_EQ(righe[81], "stonature: 100 note spostate di un semitono (armonia)");
}

TEST_F(Stonature, AnalysesOncePerFileAndAppliesOnlyTheChannelsMoves) {
    TBranoArmonia b;
    b.Melodie[0].Fa = {20};
    TMelodia seconda;
    seconda.Canale = 5;
    seconda.Fa = {28};
    b.Melodie.push_back(seconda);
    const Bytes originale = Costruisci(b);
    const std::string song = Scrivi(originale);
    Bytes solo3, solo5, tutti;
    ASSERT_TRUE(Correggi(song, 3, solo3));
    ASSERT_TRUE(Correggi(song, 5, solo5));
    ASSERT_TRUE(Correggi(song, -1, tutti));
    // The stored analysis covers all channels and each call picks its own moves from it, so asking
    // for 3, 5 and -1 costs one analysis.
    EXPECT_EQ(Analisi(), 1);
    EXPECT_EQ(NoteCambiate(originale, solo3),
              (std::vector<std::string>{"9600:90.3.41.5A -> 9600:90.3.40.5A", "10000:80.3.41.00 -> 10000:80.3.40.00"}));
    EXPECT_EQ(NoteCambiate(originale, solo5), (std::vector<std::string>{"13440:90.5.41.5A -> 13440:90.5.40.5A",
                                                                        "13840:80.5.41.00 -> 13840:80.5.40.00"}));
    EXPECT_EQ(Differenze(originale, tutti).size(), 4u);

    // The same path with other content of the same size and a new time is analysed again.
    b.Melodie[1].Fa = {24};
    const Bytes altro = Costruisci(b);
    // Equal sizes make sure that a change of size can't be what triggers the new analysis.
    ASSERT_EQ(altro.size(), originale.size());
    ScriviFile(song, altro);
    // The time is pushed forward by hand, since a rewrite this soon could leave the same timestamp
    // on a file system with coarse times.
    fs::last_write_time(song, fs::last_write_time(song) + std::chrono::seconds(2));
    Bytes nuovo5;
    ASSERT_TRUE(Correggi(song, 5, nuovo5));
    EXPECT_EQ(Analisi(), 2);
    EXPECT_EQ(NoteCambiate(altro, nuovo5), (std::vector<std::string>{"11520:90.5.41.5A -> 11520:90.5.40.5A",
                                                                      "11920:80.5.41.00 -> 11920:80.5.40.00"}));
}

TEST_F(Stonature, ConcurrentCallsAreSerialisedAndAgree) {
    TBranoArmonia b;
    b.Melodie[0].Fa = {20};
    TMelodia seconda;
    seconda.Canale = 5;
    seconda.Fa = {28};
    b.Melodie.push_back(seconda);
    const std::string song = Scrivi(Costruisci(b));
    Bytes atteso3, atteso5;
    std::vector<std::thread> fili;
    std::mutex blocco;
    std::vector<std::pair<int, Bytes>> risultati;
    for (int i = 0; i < 8; ++i) {
        fili.emplace_back([&, i] {
            const int canale = i % 2 == 0 ? 3 : 5;
            std::string uscita;
            Bytes copia;
            // Calls the corrector directly instead of through Correggi, which appends to uscite_
            // without a lock.
            const bool fatto = CorreggiStonatureMidi(song, canale, uscita) && platform::LeggiFileBinario(uscita, copia);
            // The mutex guards uscite_ and risultati only. The log callback appends to log_
            // without it, so the test needs the module to make its log calls one at a time.
            std::lock_guard<std::mutex> g(blocco);
            EXPECT_TRUE(fatto);
            uscite_.push_back(uscita);
            risultati.emplace_back(canale, copia);
        });
    }
    // All threads must have finished before risultati and log_ are read without a lock.
    for (std::thread& f : fili) f.join();
    ASSERT_TRUE(Correggi(song, 3, atteso3));
    ASSERT_TRUE(Correggi(song, 5, atteso5));
    for (const auto& [canale, copia] : risultati) EXPECT_EQ(copia, canale == 3 ? atteso3 : atteso5);
    // Eight threaded calls and two later ones share a single analysis.
    EXPECT_EQ(Analisi(), 1);
}

TEST_F(Stonature, RefusedInputs) {
    TBranoArmonia b;
    b.Melodie[0].Fa = {20};
    const Bytes buono = Costruisci(b);
    Bytes timecode = buono;
    // Bytes 12 and 13 are the division; 0xE7 has the top bit set, which marks SMPTE time with no
    // beats.
    timecode[12] = 0xE7;
    timecode[13] = 0x28;
    Bytes troncato(buono.begin(), buono.begin() + static_cast<std::ptrdiff_t>(buono.size() / 2));
    Bytes copia;
    EXPECT_FALSE(Correggi("", 3, copia));
    EXPECT_FALSE(Correggi(cartella_.file("manca.mid"), 3, copia));
    // An empty path and a missing file are turned down before the line that opens an analysis is
    // logged.
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(Correggi(Scrivi(timecode, "smpte.mid"), 3, copia));
    EXPECT_FALSE(Correggi(Scrivi(Bytes{'M', 'T', 'h', 'd', 0, 0}, "corto.mid"), 3, copia));
    // Half a file still reads the notes before the cut; the copy keeps the cut length.
    if (Correggi(Scrivi(troncato, "mezzo.mid"), 3, copia)) {
        // Either outcome is accepted for the half file; if a copy is made, it must not grow or
        // shrink.
        EXPECT_EQ(copia.size(), troncato.size());
    }
    // The files tried above may have logged something, and the next check needs an empty log to
    // show that the switched-off module stays silent.
    log_.clear();
    ImpostaStonatureMidiAttive(false);
    EXPECT_FALSE(Correggi(Scrivi(buono, "spento.mid"), 3, copia));
    EXPECT_TRUE(log_.empty());
}

}  // namespace

// The reader takes a delta of up to five bytes, one more than the file format allows, and
// a fifth byte that still has its top bit set ends the quantity as well.
TEST(LetturaStonature, DeltaTimesOfUpToFiveBytes) {
    const Bytes lunga = {0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00};
    const Bytes troppoLunga = {0x80, 0x80, 0x80, 0x80, 0x81, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00};
    // The second body's fifth byte, 0x81, adds its low seven bits and ends the delta, so the note
    // starts at tick 1. Reading on would swallow the 0x90 status byte.
    for (const auto& [corpo, inizio] : {std::pair{lunga, int64_t{1} << 28}, std::pair{troppoLunga, int64_t{1}}}) {
        TBranoSt brano;
        ASSERT_TRUE(LeggiNoteStonature(FileMidi(0, 1, 480, {ChunkTraccia(corpo)}), brano));
        ASSERT_EQ(brano.Note.size(), 1u);
        EXPECT_EQ(brano.Note[0].InizioTick, inizio);
        EXPECT_EQ(brano.Note[0].FineTick, inizio + 0x60);
    }
}
