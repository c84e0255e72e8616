// The song analyses on real MIDI files, against mido's reading of the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "analysis/battute.h"
#include "analysis/canale_guida.h"
#include "analysis/muta_canali.h"
#include "analysis/note_midi_int.h"
#include "analysis/tracce_proteggi.h"
#include "platform/file_binario.h"
#include "platform/processo.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

// The path is fixed rather than looked up on PATH, so a mido installed for another interpreter
// doesn't count: CostruisciCorpus tests exactly this one before using it.
const char* const kPython = "/usr/bin/python3";
const char* const kScriptMido = TOBRISA_SOURCE_DIR "/tests/analysis/riferimento_canali_mido.py";

// The channels muted in every copy: the even ones.
constexpr std::array<int32_t, 8> kCanaliMuti = {0, 2, 4, 6, 8, 10, 12, 14};

// What the script printed about one file. Usati and Programmi stay as text because the tests
// compare them whole with the strings built by Usati() and Programmi() below, so both sides must
// agree on order and spacing. A default object, with Letto false, also stands for a file the
// script said nothing about.
struct TFattiMido {
    bool Letto = false;  // mido read the file without an error
    std::string Errore;
    std::string Usati;      // 16 digits
    std::string Programmi;  // 16 numbers
    std::array<int64_t, 16> Note{};
};

// One source file with our results, its two derived copies and mido's facts for the three of them.
// An empty Muto or Protetto means that copy was not made; the name is then kept out of the
// script's arguments and the tests pass over the copy.
struct TFileReale {
    std::string Percorso;
    TCanaliInfoArray Info{};
    bool InfoLette = false;
    std::string Muto;        // muted copy; empty when muting refused the file
    int32_t NoteMutate = 0;
    std::string Protetto;    // copy through the voice-protection reader and writer; empty when refused
    TFattiMido Mido, MidoMuto, MidoProtetto;
};

// Gives one digit per channel in channel order: a song using channels 0 and 9 gives
// 1000000001000000.
std::string Usati(const TCanaliInfoArray& info) {
    std::string s;
    for (const TCanaleInfo& c : info) s += c.Usato ? '1' : '0';
    return s;
}

std::string Programmi(const TCanaliInfoArray& info) {
    std::string s;
    // The string is empty only before the first number, so a space goes between numbers and none
    // at either end, which the whole-string comparison with mido needs.
    for (const TCanaleInfo& c : info) s += (s.empty() ? "" : " ") + std::to_string(c.Programma);
    return s;
}

// A missing folder is skipped, so either source of songs is enough. The extension is compared in
// lower case to accept .MID as well, and the list is sorted because directory iteration has no set
// order and the position of a file names its muted copy.
std::vector<std::string> FileMidiReali() {
    std::vector<std::string> file;
    for (const std::string& cartella : {std::string("/usr/share/games/dink"), std::string(TOBRISA_TESTDATA "/midifile/sounds")}) {
        if (!fs::is_directory(cartella)) continue;
        for (const fs::directory_entry& voce : fs::recursive_directory_iterator(cartella)) {
            std::string estensione = voce.path().extension().string();
            std::transform(estensione.begin(), estensione.end(), estensione.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (voce.is_regular_file() && estensione == ".mid") file.push_back(voce.path().string());
        }
    }
    std::sort(file.begin(), file.end());
    return file;
}

// Each FILE line opens a record and the lines after it fill that record until the next FILE;
// anything before the first one is ignored. The pointer stays valid while records are added
// because std::map never moves its elements.
std::map<std::string, TFattiMido> LeggiUscitaMido(const std::string& uscita) {
    std::map<std::string, TFattiMido> fatti;
    std::istringstream righe(uscita);
    std::string riga;
    TFattiMido* corrente = nullptr;
    while (std::getline(righe, riga)) {
        if (riga.rfind("FILE ", 0) == 0) {
            corrente = &fatti[riga.substr(5)];
            // A file counts as read as soon as it is named; an ERROR line later in the same record
            // takes that back and keeps the message.
            corrente->Letto = true;
        } else if (corrente == nullptr) {
            continue;
        } else if (riga.rfind("ERROR ", 0) == 0) {
            corrente->Letto = false;
            corrente->Errore = riga.substr(6);
        } else if (riga.rfind("USATI ", 0) == 0) {
            corrente->Usati = riga.substr(6);
        } else if (riga.rfind("PROGRAMMI ", 0) == 0) {
            corrente->Programmi = riga.substr(10);
        } else if (riga.rfind("NOTE ", 0) == 0) {
            std::istringstream campi(riga.substr(5));
            // Should the line hold fewer than 16 numbers, the remaining counts stay 0.
            for (int64_t& n : corrente->Note) campi >> n;
        }
    }
    return fatti;
}

// Reads the tracks and writes them straight back with no edit in between, so a difference mido
// finds against the source comes from the reader or the writer. The caller must delete the
// returned file.
std::string CopiaProtetta(const std::string& percorso) {
    TTracceMidi tracce;
    int32_t divisione = 0;
    std::string uscita;
    if (!LeggiTracceProteggi(percorso, tracce, divisione)) return "";
    return ScriviUscitaProteggi(percorso, "prova_reale_", tracce, uscita) ? uscita : "";
}

// Every real file with our facts and copies, and mido's reading of all of them, made once:
// one mido process reads them all.
struct TCorpus {
    // Why the corpus can't be used, shown as the skip message; empty when mido's facts were
    // collected.
    std::string Assente;
    // Holds the muted copies. It must live as long as the corpus, since a test reads their bytes
    // again long after mido has finished.
    CartellaTest Cartella;
    std::vector<TFileReale> File;
};

void PreparaFile(TCorpus& corpus, const std::string& percorso, size_t indice, std::vector<std::string>& argomenti) {
    TFileReale f;
    f.Percorso = percorso;
    f.InfoLette = AnalizzaMidiCanali(percorso, f.Info);
    const std::string muto = corpus.Cartella.file("muto_" + std::to_string(indice) + ".mid");
    if (SilenziaCanaliMidi(percorso, muto, kCanaliMuti, f.NoteMutate)) f.Muto = muto;
    f.Protetto = CopiaProtetta(percorso);
    // The source always goes in, a copy only if it was made. The pointers refer to the local f, so
    // this loop has to run before f is moved into the corpus.
    for (const std::string* nome : {&f.Percorso, &f.Muto, &f.Protetto})
        if (!nome->empty()) argomenti.push_back(*nome);
    corpus.File.push_back(std::move(f));
}

// Runs in a fixed order: probe mido, make the copies, run the script once on all the names, delete
// the protected copies, then attach the facts to each file by its path.
void CostruisciCorpus(TCorpus& corpus) {
    // Python ends with a non-zero code when the import fails, so one short run tells whether the
    // module is there.
    if (!fs::exists(kPython) || platform::EseguiProgramma(kPython, {"-c", "import mido"}).codiceUscita != 0) {
        corpus.Assente = std::string(kPython) + " with mido is not available";
        return;
    }
    std::vector<std::string> argomenti = {kScriptMido};
    for (const std::string& percorso : FileMidiReali()) PreparaFile(corpus, percorso, corpus.File.size(), argomenti);
    platform::OpzioniProcesso opzioni;
    // Standard error is kept apart so that warnings can't mix with the lines LeggiUscitaMido
    // parses, and so that it can be quoted in the failure message.
    opzioni.erroriUniti = false;
    platform::OpzioniAttesa attesa;
    // Five minutes for the whole corpus, not for each file.
    attesa.limiteMs = 300'000;
    const platform::RisultatoProgramma mido = platform::EseguiProgramma(kPython, argomenti, opzioni, attesa);
    // Done before the exit code is checked, so a failed script leaves no protected copies behind.
    // From here on Protetto is only a key for the lookup and a sign that the copy was made.
    for (TFileReale& f : corpus.File)
        if (!f.Protetto.empty()) fs::remove(f.Protetto);
    if (mido.codiceUscita != 0) {
        corpus.Assente = "the mido script failed: " + mido.errore + mido.errori;
        return;
    }
    const std::map<std::string, TFattiMido> fatti = LeggiUscitaMido(mido.uscita);
    // A path the script didn't report, or an empty one, gives default facts with Letto false
    // instead of an error.
    const auto cerca = [&](const std::string& nome) {
        const auto it = fatti.find(nome);
        return it == fatti.end() ? TFattiMido{} : it->second;
    };
    for (TFileReale& f : corpus.File) {
        f.Mido = cerca(f.Percorso);
        f.MidoMuto = cerca(f.Muto);
        f.MidoProtetto = cerca(f.Protetto);
    }
}

// Built on the first call and shared by the tests. The second static exists only for its
// initializer, which runs the construction once, after corpus itself exists.
const TCorpus& Corpus() {
    static TCorpus corpus;
    static const bool costruito = (CostruisciCorpus(corpus), true);
    (void)costruito;
    return corpus;
}

// A skip raised in SetUp keeps the test body from running, so the bodies can rely on a corpus that
// isn't empty and on mido's facts having been collected.
class FileRealiAnalisi : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Corpus().Assente.empty()) GTEST_SKIP() << Corpus().Assente;
        if (Corpus().File.empty()) GTEST_SKIP() << "no real MIDI files are installed";
    }
};

}  // namespace

TEST_F(FileRealiAnalisi, CanaliUsatiEPrimiProgrammiComeMido) {
    size_t confrontati = 0;
    for (const TFileReale& f : Corpus().File) {
        if (!f.Mido.Letto) continue;
        SCOPED_TRACE(f.Percorso);
        ASSERT_TRUE(f.InfoLette);
        EXPECT_EQ(Usati(f.Info), f.Mido.Usati);
        EXPECT_EQ(Programmi(f.Info), f.Mido.Programmi);
        ++confrontati;
    }
    // Guards against passing with hardly anything compared: with 10 files, at least 6 must have
    // been read by mido.
    EXPECT_GT(confrontati, Corpus().File.size() / 2);
}

TEST_F(FileRealiAnalisi, NoteLetteComeMido) {
    for (const TFileReale& f : Corpus().File) {
        SCOPED_TRACE(f.Percorso);
        TNoteMidiIntArray note;
        uint16_t divisione = 0;
        const bool lette = CaricaNoteMidiInt(f.Percorso, note, divisione);
        EXPECT_EQ(lette, f.InfoLette);
        // Checked even for a file whose notes could not be loaded, so the loader must replace the
        // initial 0 in that case too.
        EXPECT_GT(divisione, 0);
        std::array<int64_t, 16> perCanale{};
        for (const TNotaMidiInt& n : note) {
            ++perCanale[n.Canale];
            // An end of -1 is the one value accepted below the start; a note of zero length is
            // allowed.
            EXPECT_TRUE(n.Fine == -1 || n.Fine >= n.Inizio);
        }
        if (f.Mido.Letto) {
            EXPECT_EQ(perCanale, f.Mido.Note);
        }
    }
}

// Compares the two files byte by byte first, then through mido. Equal sizes and changed bytes that
// are all 0 show that muting works in place, one byte for each note counted in NoteMutate.
TEST_F(FileRealiAnalisi, CopiaMutaCambiaSoloLeVelocitaDeiCanaliMuti) {
    size_t mutati = 0;
    for (const TFileReale& f : Corpus().File) {
        if (f.Muto.empty()) continue;
        SCOPED_TRACE(f.Percorso);
        std::vector<uint8_t> prima, dopo;
        ASSERT_TRUE(platform::LeggiFileBinario(f.Percorso, prima));
        ASSERT_TRUE(platform::LeggiFileBinario(f.Muto, dopo));
        ASSERT_EQ(prima.size(), dopo.size());
        int32_t cambiati = 0;
        for (size_t i = 0; i < prima.size(); ++i) {
            if (prima[i] == dopo[i]) continue;
            EXPECT_EQ(dopo[i], 0) << "byte " << i;
            ++cambiati;
        }
        EXPECT_EQ(cambiati, f.NoteMutate);
        if (!f.Mido.Letto) continue;
        ASSERT_TRUE(f.MidoMuto.Letto) << f.MidoMuto.Errore;
        std::string attesi = f.Mido.Usati;
        // A channel whose notes all have velocity 0 counts as unused, so the even digits are
        // cleared: 1110000000000000 becomes 0100000000000000. The programs must stay as they were.
        for (int32_t c : kCanaliMuti) attesi[static_cast<size_t>(c)] = '0';
        EXPECT_EQ(f.MidoMuto.Usati, attesi);
        EXPECT_EQ(f.MidoMuto.Programmi, f.Mido.Programmi);
        ++mutati;
    }
    EXPECT_GT(mutati, 0u);
}

TEST_F(FileRealiAnalisi, CopiaProtettaLettaDaMidoComeLOriginale) {
    size_t copie = 0;
    for (const TFileReale& f : Corpus().File) {
        if (f.Protetto.empty() || !f.Mido.Letto) continue;
        SCOPED_TRACE(f.Percorso);
        // Once mido has read the source, failing to read the copy is an error rather than a reason
        // to skip.
        ASSERT_TRUE(f.MidoProtetto.Letto) << f.MidoProtetto.Errore;
        EXPECT_EQ(f.MidoProtetto.Usati, f.Mido.Usati);
        EXPECT_EQ(f.MidoProtetto.Programmi, f.Mido.Programmi);
        EXPECT_EQ(f.MidoProtetto.Note, f.Mido.Note);
        ++copie;
    }
    EXPECT_GT(copie, 0u);
}

TEST_F(FileRealiAnalisi, AltreAnalisiSenzaErrori) {
    for (const TFileReale& f : Corpus().File) {
        SCOPED_TRACE(f.Percorso);
        TPolifoniaCanaliArray polifonia{};
        EXPECT_EQ(CalcolaPolifoniaMediaCanali(f.Percorso, polifonia), f.InfoLette);
        // The array starts at zero, so the calculation must fill all 16 entries with at least 1,
        // for channels without notes and unreadable files too.
        for (double p : polifonia) EXPECT_GE(p, 1.0);
        for (double g : CalcolaGainNormalizzazioneCanali(f.Percorso, f.Info)) EXPECT_TRUE(g >= 0.7 && g <= 1.5);
        const int32_t guida = TrovaCanaleGuida(f.Percorso);
        // -1 is the answer for no guide channel; channel 9, the General MIDI percussion channel,
        // must never be chosen.
        EXPECT_TRUE(guida >= -1 && guida < 16 && guida != 9) << guida;
        int32_t n = 0, p = 0;
        LeggiFirmaTempoMidi(f.Percorso, n, p);
        // n starts at 0, outside the accepted range, so the reader must supply a signature even
        // when it finds none.
        EXPECT_TRUE(n >= 1 && n <= 255 && p >= 0 && p <= 6);
        TMappaBattute m;
        EXPECT_EQ(CostruisciMappaBattute(f.Percorso, m, 0), f.InfoLette);
        if (!f.InfoLette) continue;
        ASSERT_FALSE(m.InizioBattuta.empty());
        EXPECT_EQ(m.InizioBattuta[0], 0);
        for (size_t i = 0; i < m.InizioBattuta.size(); ++i) {
            EXPECT_GT(m.DurataBattuta[i], 0);
            if (i > 0) {
                // Bars leave no gap and no overlap: with bars of 1920 ticks the starts are 0,
                // 1920, 3840.
                EXPECT_EQ(m.InizioBattuta[i], m.InizioBattuta[i - 1] + m.DurataBattuta[i - 1]);
            }
        }
    }
}
