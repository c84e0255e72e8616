// Real MIDI files read by our reader and by mido (the reference), and written back by our writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"
#include "platform/processo.h"

namespace {

namespace fs = std::filesystem;

// Checked with exists before anything is started, so a machine without this interpreter skips the
// tests instead of failing them.
const char* const kPython = "/usr/bin/python3";
const char* const kScriptMido = TOBRISA_SOURCE_DIR "/tests/midi/riferimento_mido.py";

using TNota = std::tuple<int64_t, int, int>;  // tick, note, velocity
using TNotePerCanale = std::array<std::vector<TNota>, 16>;

// What mido made of one file.
struct TLetturaMido {
    // Tells a file the script never reported from one it read and found empty; the tests assert it
    // before trusting the other fields.
    bool Trovato = false;        // the file has a block in the output
    std::string Errore;          // why mido rejected the file; empty when it read it
    std::vector<std::string> Tracce;  // "events sha1" per track
    // Sorted by tick, then note, then velocity once parsing ends, so the order in which
    // simultaneous notes are printed does not matter.
    TNotePerCanale Note;
};

struct TFileReale {
    std::string Percorso;
    std::string Riscritto;  // our write-back of the file; empty when our reader refused it
    TLetturaMido Mido;
    TLetturaMido MidoRiscritto;
};

// Nome is both the key into TCorpus::PerCartella and the suffix of the generated test names, so it
// must be unique and made only of characters that gtest accepts in a name.
struct TCartellaReale {
    std::string Nome;
    std::string Percorso;
};

// A function-local static is built on first use, so the list is ready for the suite instantiation
// at the bottom as well as for the corpus.
const std::vector<TCartellaReale>& CartelleReali() {
    static const std::vector<TCartellaReale> cartelle = {
        {"freedink", "/usr/share/games/dink"},
        {"midifile", TOBRISA_TESTDATA "/midifile/sounds"},
    };
    return cartelle;
}

// The iterator throws when the folder does not exist, so callers check is_directory first.
// Directory order is unspecified; sorting makes the order of the files, and so of the reports,
// repeatable.
std::vector<std::string> FileMidiSotto(const std::string& cartella) {
    std::vector<std::string> file;
    for (const fs::directory_entry& voce : fs::recursive_directory_iterator(cartella)) {
        std::string estensione = voce.path().extension().string();
        // tolower is undefined for negative values, hence the unsigned char parameter; "SONG.MID"
        // is picked up like "song.mid".
        std::transform(estensione.begin(), estensione.end(), estensione.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (voce.is_regular_file() && estensione == ".mid") file.push_back(voce.path().string());
    }
    std::sort(file.begin(), file.end());
    return file;
}

// An empty result stands for a refused read and for a failed write alike.
// WriteBackKeepsEventsAndIsIdempotent tells them apart by reading the original again.
std::string ScriviRitorno(const std::string& percorso) {
    TFileMidiTracce file;
    if (!LeggiFileMidiTracce(percorso, file)) return "";
    const std::string nome = NomeFileTempUnico("ritorno_", ".mid");
    if (!platform::ScriviFileBinario(nome, ScriviFileMidiTracce(file))) return "";
    return nome;
}

// A small state machine over the script's output. "FILE path" opens a block, and the lines up to
// "END" or the next "FILE" belong to it; lines outside a block are ignored. For example "NOTE 2
// 480 64 100" inside a block adds {480, 64, 100} to channel 2.
std::map<std::string, TLetturaMido> AnalizzaUscitaMido(const std::string& uscita) {
    std::map<std::string, TLetturaMido> letture;
    std::istringstream righe(uscita);
    std::string riga;
    TLetturaMido* corrente = nullptr;
    while (std::getline(righe, riga)) {
        if (riga.rfind("FILE ", 0) == 0) {
            // The path is the key exactly as printed, so it must come back unchanged from the
            // command line for the later lookup to find it. The pointer stays valid while blocks
            // are added, because map elements do not move.
            corrente = &letture[riga.substr(5)];
            corrente->Trovato = true;
        } else if (corrente == nullptr || riga == "END") {
            corrente = nullptr;
        } else if (riga.rfind("ERROR ", 0) == 0) {
            corrente->Errore = riga.substr(6);
        } else if (riga.rfind("TRACK ", 0) == 0) {
            std::istringstream campi(riga.substr(6));
            std::string indice, eventi, digest;
            campi >> indice >> eventi >> digest;
            // The printed index is dropped: tracks are kept in the order of their lines.
            corrente->Tracce.push_back(eventi + " " + digest);
        } else if (riga.rfind("NOTE ", 0) == 0) {
            std::istringstream campi(riga.substr(5));
            int canale = 0, nota = 0, velocita = 0;
            int64_t tick = 0;
            campi >> canale >> tick >> nota >> velocita;
            // The channel indexes a 16-element array, so a number outside it is ignored rather
            // than written out of bounds.
            if (canale >= 0 && canale < 16)
                corrente->Note[static_cast<size_t>(canale)].emplace_back(tick, nota, velocita);
        }
    }
    for (auto& [percorso, lettura] : letture)
        for (auto& note : lettura.Note) std::sort(note.begin(), note.end());
    return letture;
}

// Every real file with its write-back, and mido's reading of both, made once: one mido
// process reads them all.
struct TCorpus {
    std::string Assente;  // why the reference reader cannot run; empty when it ran
    std::map<std::string, std::vector<TFileReale>> PerCartella;
};

// Works in three steps: collect the paths and make the write-backs, run the script once over all
// of them, then hand each reading back to its file by path. Whatever stops the reference reader
// ends up in Assente, which the fixture turns into a skip.
TCorpus CostruisciCorpus() {
    TCorpus corpus;
    if (!fs::exists(kPython) ||
        platform::EseguiProgramma(kPython, {"-c", "import mido"}).codiceUscita != 0) {
        corpus.Assente = std::string(kPython) + " with mido is not available";
        return corpus;
    }
    std::vector<std::string> argomenti = {kScriptMido};
    for (const TCartellaReale& cartella : CartelleReali()) {
        // A missing folder gets no entry in PerCartella; SetUp skips such a folder before it looks
        // the entry up.
        if (!fs::is_directory(cartella.Percorso)) continue;
        std::vector<TFileReale>& file = corpus.PerCartella[cartella.Nome];
        for (const std::string& percorso : FileMidiSotto(cartella.Percorso)) {
            file.push_back({percorso, ScriviRitorno(percorso), {}, {}});
            argomenti.push_back(percorso);
            // A file without a write-back passes only its original path, so its MidoRiscritto
            // keeps Trovato false.
            if (!file.back().Riscritto.empty()) argomenti.push_back(file.back().Riscritto);
        }
    }
    platform::OpzioniProcesso opzioni;
    opzioni.erroriUniti = false;
    platform::OpzioniAttesa attesa;
    // Five minutes, since this single process has to read every original and every write-back.
    attesa.limiteMs = 300'000;
    const platform::RisultatoProgramma mido = platform::EseguiProgramma(kPython, argomenti, opzioni, attesa);
    if (mido.codiceUscita != 0) {
        corpus.Assente = "the mido script failed: " + mido.errore + mido.errori;
        return corpus;
    }
    const std::map<std::string, TLetturaMido> letture = AnalizzaUscitaMido(mido.uscita);
    for (auto& [nome, file] : corpus.PerCartella) {
        for (TFileReale& f : file) {
            // A path missing from the output keeps its default reading, with Trovato false, which
            // the tests then report.
            if (auto it = letture.find(f.Percorso); it != letture.end()) f.Mido = it->second;
            if (auto it = letture.find(f.Riscritto); it != letture.end()) f.MidoRiscritto = it->second;
        }
    }
    return corpus;
}

// Built on the first call and shared by all tests of the process, so the script is not run again
// for each test or folder.
const TCorpus& Corpus() {
    static const TCorpus corpus = CostruisciCorpus();
    return corpus;
}

// A note-on with velocity 0 is a note-off in MIDI, so it is not counted. The lists get the same
// sort as mido's, which makes them directly comparable.
TNotePerCanale NoteNostre(const TArrayEventi& eventi) {
    TNotePerCanale note;
    for (const TEventoMidi& e : eventi)
        if (e.Tipo == 0x90 && e.Dato2 > 0) note[e.Canale].emplace_back(e.Tick, e.Dato1, e.Dato2);
    for (auto& n : note) std::sort(n.begin(), n.end());
    return note;
}

// An index past the end is expected: it occurs when one list is the beginning of the other.
std::string DescriviNota(const std::vector<TNota>& note, size_t i) {
    if (i >= note.size()) return "none";
    const auto& [tick, nota, velocita] = note[i];
    return std::to_string(tick) + "/" + std::to_string(nota) + "/" + std::to_string(velocita);
}

// "" when both have the same notes on every channel; otherwise the first difference.
std::string DifferenzaNote(const TNotePerCanale& nostre, const TNotePerCanale& mido) {
    for (size_t canale = 0; canale < 16; ++canale) {
        const auto& a = nostre[canale];
        const auto& b = mido[canale];
        if (a == b) continue;
        // The four-iterator mismatch stops at the end of the shorter list. With 3 notes of ours
        // against 5 of mido's, the first three equal, i is 3 and the message shows "ours none".
        const size_t i = static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
        return "channel " + std::to_string(canale) + ": " + std::to_string(a.size()) + " notes against " +
               std::to_string(b.size()) + ", first difference at " + std::to_string(i) + " (ours " +
               DescriviNota(a, i) + ", mido " + DescriviNota(b, i) + ")";
    }
    return "";
}

// The tuple holds references into e, so it must not outlive the event. Ordine is left out: events
// are compared by their position in the track, not by their order key.
auto CampiEvento(const TEventoMidi& e) {
    return std::tie(e.Tick, e.Tipo, e.Canale, e.Dato1, e.Dato2, e.TipoMeta, e.Dati);
}

// "" when both files have the same events in the same order on every track.
std::string DifferenzaTracce(const TFileMidiTracce& a, const TFileMidiTracce& b) {
    if (a.Tracce.size() != b.Tracce.size())
        return std::to_string(a.Tracce.size()) + " tracks against " + std::to_string(b.Tracce.size());
    for (size_t t = 0; t < a.Tracce.size(); ++t) {
        const TArrayEventi& x = a.Tracce[t];
        const TArrayEventi& y = b.Tracce[t];
        const auto diversi = std::mismatch(x.begin(), x.end(), y.begin(), y.end(),
                                           [](const TEventoMidi& p, const TEventoMidi& q) {
                                               return CampiEvento(p) == CampiEvento(q);
                                           });
        // Both iterators must have reached their ends; if just one has, the tracks agree up to
        // there and the other has events left over.
        if (diversi.first != x.end() || diversi.second != y.end())
            return "track " + std::to_string(t) + " differs at event " + std::to_string(diversi.first - x.begin()) +
                   " (" + std::to_string(x.size()) + " events against " + std::to_string(y.size()) + ")";
    }
    return "";
}

class FileRealiTest : public ::testing::TestWithParam<TCartellaReale> {
protected:
    void SetUp() override {
        // Comes before the first use of Corpus, so a missing folder does not by itself start the
        // costly build.
        if (!fs::is_directory(GetParam().Percorso)) GTEST_SKIP() << GetParam().Percorso << " is missing";
        if (!Corpus().Assente.empty()) GTEST_SKIP() << Corpus().Assente;
        file_ = &Corpus().PerCartella.at(GetParam().Nome);
        ASSERT_FALSE(file_->empty()) << "no .mid file under " << GetParam().Percorso;
    }

    // Points into the static corpus, which outlives every test.
    const std::vector<TFileReale>* file_ = nullptr;
};

// mido rejects damaged files that our reader reads as far as it goes; those are listed, and
// our reader must still come back without crashing.
TEST_P(FileRealiTest, NotesMatchMidoPerChannel) {
    std::vector<std::string> rifiutati;
    for (const TFileReale& f : *file_) {
        SCOPED_TRACE(f.Percorso);
        ASSERT_TRUE(f.Mido.Trovato) << "mido printed nothing for the file";
        uint16_t divisione = 0;
        TArrayEventi eventi;
        // Read before looking at mido's verdict, so that damaged files go through our reader too;
        // for those the result is not checked.
        const bool letto = LeggiTutteTracceMidi(f.Percorso, divisione, eventi);
        if (!f.Mido.Errore.empty()) {
            rifiutati.push_back(fs::path(f.Percorso).filename().string() + " (" + f.Mido.Errore + ")");
            continue;
        }
        ASSERT_TRUE(letto);
        OrdinaEventi(eventi);
        EXPECT_EQ(DifferenzaNote(NoteNostre(eventi), f.Mido.Note), "");
    }
    std::string elenco;
    for (const std::string& r : rifiutati) elenco += "\n  " + r;
    std::cout << GetParam().Nome << ": " << file_->size() - rifiutati.size() << " of " << file_->size()
              << " files compared with mido; rejected by mido:" << (elenco.empty() ? " none" : elenco) << "\n";
}

TEST_P(FileRealiTest, WriteBackKeepsEventsAndIsIdempotent) {
    for (const TFileReale& f : *file_) {
        SCOPED_TRACE(f.Percorso);
        TFileMidiTracce originale;
        if (!LeggiFileMidiTracce(f.Percorso, originale)) {
            // A file our reader refuses must not have produced a write-back either.
            EXPECT_TRUE(f.Riscritto.empty());
            continue;
        }
        ASSERT_FALSE(f.Riscritto.empty()) << "the write-back could not be made";
        // The writer gets a copy, so originale stays as it was read for the comparisons below.
        TFileMidiTracce primoScritto = originale;
        const std::vector<uint8_t> byteScritti = ScriviFileMidiTracce(primoScritto);
        std::vector<uint8_t> suDisco;
        ASSERT_TRUE(platform::LeggiFileBinario(f.Riscritto, suDisco));
        EXPECT_EQ(suDisco, byteScritti);

        TFileMidiTracce riletto;
        ASSERT_TRUE(LeggiFileMidiTracce(f.Riscritto, riletto, TChunkOltreFine::cfErrore));
        EXPECT_EQ(riletto.Intestazione, originale.Intestazione);
        EXPECT_EQ(DifferenzaTracce(originale, riletto), "");
        // Writing what was read back must give the same bytes again: one pass through our writer
        // already reaches the final form.
        EXPECT_EQ(ScriviFileMidiTracce(riletto), byteScritti);
    }
}

TEST_P(FileRealiTest, MidoReadsTheWriteBackAsTheOriginal) {
    for (const TFileReale& f : *file_) {
        // Without a write-back, or without a reading of the original by mido, there is nothing to
        // compare.
        if (f.Riscritto.empty() || !f.Mido.Errore.empty()) continue;
        SCOPED_TRACE(f.Percorso);
        ASSERT_TRUE(f.MidoRiscritto.Trovato);
        EXPECT_EQ(f.MidoRiscritto.Errore, "");
        // Compares the event count and digest of each track in order, so a change in an event that
        // is not a note can show up here too.
        EXPECT_EQ(f.MidoRiscritto.Tracce, f.Mido.Tracce);
    }
}

// The merged-list chain (read every track, sort, write one track) with the sorted read in
// place of read-then-sort; the bytes the pass writes and the order keys it sorted by.
struct TCatena {
    std::vector<uint8_t> Byte;
    std::vector<int32_t> Ordini;
};

TCatena Catena(const std::string& percorso, bool lettoOrdinato) {
    TCatena catena;
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (lettoOrdinato) {
        EXPECT_TRUE(LeggiTutteTracceMidiOrdinate(percorso, divisione, eventi));
    } else {
        // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions
        // returning void.
        EXPECT_TRUE(LeggiTutteTracceMidi(percorso, divisione, eventi));
        OrdinaEventi(eventi);
    }
    for (const TEventoMidi& e : eventi) catena.Ordini.push_back(e.Ordine);
    ScriviChunkTraccia(catena.Byte, eventi);
    return catena;
}

// Every track repeated `volte` times back to back, as the dense file of the MIDI benchmark.
std::string FileDenso(const std::string& percorso, int volte) {
    TFileMidiTracce base;
    if (!LeggiFileMidiTracce(percorso, base)) return "";
    TFileMidiTracce denso;
    denso.Intestazione = base.Intestazione;
    for (const TArrayEventi& t : base.Tracce) {
        // The last tick is the length of one copy, at least 1 so that a track whose events are all
        // at tick 0 still moves forward. With a last tick of 1920, the copy with r = 3 starts at
        // 5760.
        const int64_t periodo = std::max<int64_t>(1, t.empty() ? 0 : t.back().Tick);
        TArrayEventi& nuova = denso.Tracce.emplace_back();
        for (int r = 0; r < volte; ++r) {
            for (TEventoMidi e : t) {
                // Left in, each copy's end-of-track event would stand in the middle of the
                // repeated track.
                if (EFineTraccia(e)) continue;
                e.Tick += r * periodo;
                // The numbering runs on across copies. The last event of one copy and the first of
                // the next can share a tick, and the order key then keeps them in sequence.
                e.Ordine = static_cast<int32_t>(nuova.size());
                nuova.push_back(std::move(e));
            }
        }
    }
    const std::string nome = NomeFileTempUnico("denso_", ".mid");
    return platform::ScriviFileBinario(nome, ScriviFileMidiTracce(denso)) ? nome : "";
}

// Compares the order keys as well as the bytes, since two lists could write the same bytes while
// ordering identical events differently. After the real files, the largest one is repeated 20
// times to try both reads on a much longer input.
TEST_P(FileRealiTest, SortedReadWritesTheSameMergedTrack) {
    std::string grande;
    for (const TFileReale& f : *file_) {
        if (!f.Mido.Errore.empty()) continue;
        SCOPED_TRACE(f.Percorso);
        const TCatena prima = Catena(f.Percorso, false);
        const TCatena dopo = Catena(f.Percorso, true);
        EXPECT_EQ(dopo.Byte, prima.Byte);
        EXPECT_EQ(dopo.Ordini, prima.Ordini);
        // Only files mido accepted compete; on equal sizes the first in path order stays.
        if (grande.empty() || fs::file_size(f.Percorso) > fs::file_size(grande)) grande = f.Percorso;
    }
    if (grande.empty()) return;
    const std::string denso = FileDenso(grande, 20);
    ASSERT_FALSE(denso.empty());
    SCOPED_TRACE(denso);
    const TCatena prima = Catena(denso, false);
    const TCatena dopo = Catena(denso, true);
    EXPECT_EQ(dopo.Byte, prima.Byte);
    EXPECT_EQ(dopo.Ordini, prima.Ordini);
    fs::remove(denso);
}

INSTANTIATE_TEST_SUITE_P(Cartelle, FileRealiTest, ::testing::ValuesIn(CartelleReali()),
                         [](const ::testing::TestParamInfo<TCartellaReale>& p) { return p.param.Nome; });

}  // namespace
