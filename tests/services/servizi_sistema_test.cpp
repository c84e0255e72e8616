#include "services/apri_cartella.h"
#include "services/apri_indirizzo.h"
#include "services/cartella_musica.h"
#include "services/durata_mp3.h"
#include "services/riverberi_ir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "support/ambiente_prova.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"

namespace {

namespace fs = std::filesystem;

void ScriviTesto(const std::string& percorso, const std::string& testo) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

// A stand-in program in `cartella`: it appends its arguments, one a line, to $TOBRISA_REGISTRO
// and prints $TOBRISA_USCITA.
void ProgrammaFinto(const std::string& cartella, const std::string& nome) {
    const std::string percorso = cartella + "/" + nome;
    // The script names /bin/sh in full and uses nothing but the shell's own printf, because PATH
    // will hold no other programs. Quoting "$@" keeps an argument with spaces on one line, and
    // appending keeps the records of earlier calls.
    ScriviTesto(percorso,
                "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$TOBRISA_REGISTRO\"\nprintf '%s' \"$TOBRISA_USCITA\"\n");
    fs::permissions(percorso, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// The closing newline adds no empty line at the end, and an empty or still unwritten log gives no
// lines at all.
std::vector<std::string> Righe(const std::string& testo) {
    std::vector<std::string> righe;
    std::istringstream flusso(testo);
    for (std::string riga; std::getline(flusso, riga);) righe.push_back(riga);
    return righe;
}

// The opener is not waited for, so its record shows up a little later.
std::vector<std::string> AttendiRighe(const std::string& registro, size_t quante) {
    // The wait ends as soon as enough lines are there, or after 20 seconds with whatever has
    // arrived. Callers therefore check the size before they use the lines.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::string> righe = Righe(LeggiTesto(registro));
    while (righe.size() < quante && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        righe = Righe(LeggiTesto(registro));
    }
    return righe;
}

TEST(TrovaCartellaMusica, PrimaCartellaEsistenteTraINomiLocalizzati) {
    CartellaTest casa;
    AmbienteProva ambiente;
    const std::string home = casa.percorso().string();
    ambiente.Imposta("HOME", home);
    // Set along with HOME, so that the music folder configured by the user running the tests is
    // not read.
    ambiente.Imposta("XDG_CONFIG_HOME", home + "/.config");

    // With none of the known folders present, the home folder itself is the answer.
    EXPECT_EQ(TrovaCartellaMusica(), home + "/");
    fs::create_directories(home + "/Zene");
    fs::create_directories(home + "/Musique");
    // Musique wins although Zene was created first: the order of the known names decides, not the
    // age of the folder.
    EXPECT_EQ(TrovaCartellaMusica(), home + "/Musique/");
    fs::create_directories(home + "/Music");
    EXPECT_EQ(TrovaCartellaMusica(), home + "/Music/");

    // The XDG music folder comes first when it exists.
    ScriviTesto(home + "/.config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Brani\"\n");
    // The configured folder does not exist yet, so it is passed over and the search goes on with
    // the usual names.
    EXPECT_EQ(TrovaCartellaMusica(), home + "/Music/");
    fs::create_directories(home + "/Brani");
    EXPECT_EQ(TrovaCartellaMusica(), home + "/Brani/");
}

class ProgrammiFinti : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = cartella_.file("bin");
        fs::create_directories(bin_);
        registro_ = cartella_.file("registro.txt");
        // PATH holds this folder alone, so a program that the test did not write cannot be found.
        ambiente_.Imposta("PATH", bin_);
        ambiente_.Imposta("TOBRISA_REGISTRO", registro_);
        ambiente_.Imposta("TOBRISA_USCITA", "");
    }
    CartellaTest cartella_;
    AmbienteProva ambiente_;
    std::string bin_;
    std::string registro_;
};

TEST_F(ProgrammiFinti, ApriCartellaFileUnaVoltaPerCartella) {
    ProgrammaFinto(bin_, "xdg-open");
    // The last folder opened is remembered beyond a single test, so it is cleared at the start and
    // again at the end.
    AzzeraUltimaCartellaAperta();
    const std::string a = cartella_.file("brani/a.mp3");
    const std::string b = cartella_.file("brani/b.mp3");
    const std::string altra = cartella_.file("altra");
    ScriviTesto(a, "x");
    ScriviTesto(b, "x");
    fs::create_directories(altra);

    ApriCartellaFile(a, false);
    // Waiting for each record before going on fixes the order of the lines, which openers running
    // side by side would not guarantee.
    ASSERT_EQ(AttendiRighe(registro_, 1).size(), 1U);
    ApriCartellaFile(b, false);                           // same folder: nothing
    ApriCartellaFile(cartella_.file("manca.mp3"), false);  // missing: nothing
    ApriCartellaFile("", true);
    // This also replaces the remembered folder, so the next call for b opens "brani" again
    // although it had been opened before.
    ApriCartellaFile(altra, false);  // a folder: its parent is opened
    ASSERT_EQ(AttendiRighe(registro_, 2).size(), 2U);
    ApriCartellaFile(b, false);
    ASSERT_EQ(AttendiRighe(registro_, 3).size(), 3U);
    // With true the folder is opened even though it was the last one. The empty path above shows
    // that the flag does not force a call without a file.
    ApriCartellaFile(a, true);
    const std::vector<std::string> righe = AttendiRighe(registro_, 4);
    const std::string brani = cartella_.file("brani/");
    const std::string radice = cartella_.percorso().string() + "/";
    // Four openings out of seven calls: the repeated folder, the missing file and the empty path
    // left no line.
    EXPECT_EQ(righe, (std::vector<std::string>{brani, radice, brani, brani}));
    AzzeraUltimaCartellaAperta();
}

// The opener ends at once here; once it has, nothing of it may be left as a child of ours,
// not even a zombie waiting to be collected.
TEST_F(ProgrammiFinti, ApritoreFinitoNonRestaZombie) {
    // In the script $$ is its own process number, so the log tells the test which process to
    // watch.
    ScriviProgrammaFinto(bin_, "xdg-open", "echo $$ >> \"$TOBRISA_REGISTRO\"");
    AzzeraUltimaCartellaAperta();
    const std::string brano = cartella_.file("brani/a.mp3");
    ScriviTesto(brano, "x");
    const struct {
        const char* nome;
        std::function<void()> apri;
    } casi[] = {{"cartella", [&] { ApriCartellaFile(brano, true); }},
                {"pagina", [] { EXPECT_TRUE(ApriIndirizzo("https://example.org/")); }},
                {"posta", [] { EXPECT_TRUE(ApriIndirizzo("mailto:a@example.org")); }}};
    size_t avviati = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        c.apri();
        // The log keeps growing over the cases, so the expected length rises by one each time and
        // the last line belongs to the current case.
        const std::vector<std::string> pid = AttendiRighe(registro_, ++avviati);
        ASSERT_EQ(pid.size(), avviati);
        ASSERT_TRUE(SparitoEntro(std::stoi(pid.back()), 20000));
        EXPECT_EQ(ProcessiRimasti(cartella_.file("nessuno")), std::vector<std::string>{});
    }
    AzzeraUltimaCartellaAperta();
}

TEST_F(ProgrammiFinti, LeggiDurataMp3DallUscitaDiFfprobe) {
    ProgrammaFinto(bin_, "ffprobe");
    // The comma and the space in the name show that the path reaches the program as a single
    // argument, unsplit.
    const std::string mp3 = cartella_.file("-brano, prova.mp3");
    ScriviTesto(mp3, "x");
    // The seconds are cut towards zero and not rounded: 213.97 gives 213, 59.999 gives 59 and -3.5
    // gives -3. A comma works as the decimal sign, spaces around the number are ignored and the
    // second line has no effect. Text that is no number gives 0, the same as a missing file.
    const struct {
        const char* uscita;
        int32_t secondi;
    } casi[] = {{"213.97\n", 213}, {"213,97\n", 213}, {"  59.999 \r\nN/A\n", 59}, {"", 0}, {"N/A\n", 0},
                {"-3.5\n", -3}};
    for (const auto& c : casi) {
        ambiente_.Imposta("TOBRISA_USCITA", c.uscita);
        EXPECT_EQ(LeggiDurataMp3(mp3), c.secondi) << c.uscita;
    }
    const std::vector<std::string> argomenti = Righe(LeggiTesto(registro_));
    // The log holds the calls of all the cases one after the other, and the first seven lines are
    // the arguments of the first. The size is checked before iterators are formed past that point.
    ASSERT_GE(argomenti.size(), 7U);
    EXPECT_EQ(std::vector<std::string>(argomenti.begin(), argomenti.begin() + 7),
              (std::vector<std::string>{"-v", "error", "-show_entries", "format=duration", "-of",
                                        "default=noprint_wrappers=1:nokey=1", "file:" + mp3}));
    EXPECT_EQ(LeggiDurataMp3(cartella_.file("manca.mp3")), 0);
    fs::remove(bin_ + "/ffprobe");
    EXPECT_EQ(LeggiDurataMp3(mp3), 0) << "no ffprobe";
}

TEST(LeggiDurataMp3, Mp3VeroMisuratoDaFfprobe) {
    const std::string ffmpeg = platform::CercaEseguibile("ffmpeg");
    if (ffmpeg.empty() || platform::CercaEseguibile("ffprobe").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    CartellaTest cartella;
    const std::string mp3 = cartella.file("sinusoide.mp3");
    const platform::RisultatoProgramma r = platform::EseguiProgramma(
        ffmpeg, {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=3.7", "-y", "file:" + mp3});
    ASSERT_EQ(r.codiceUscita, 0) << r.uscita;
    // A tone of 3.7 seconds must give 3, so a real measurement is cut in the same way as the
    // invented ones.
    EXPECT_EQ(LeggiDurataMp3(mp3), 3);
    EXPECT_EQ(LeggiDurataMp3(cartella.file("vuoto.mp3")), 0);
}

TEST(PopolaComboBoxIR, RiverberiDallaCartellaIR) {
    CartellaTest cartella;
    for (const char* nome : {"ruby room.wav", "hall.wav", "note.txt"}) ScriviTesto(cartella.file(nome), "x");
    fs::create_directories(cartella.file("cartella.wav"));
    const TVociRiverbero voci = PopolaComboBoxIR(cartella.percorso().string());
    // A label is the file name without its extension and with a capital first letter, so "ruby
    // room.wav" becomes "Ruby room". The text file and the folder named like a WAV are left out.
    EXPECT_EQ(voci.Voci, (std::vector<std::string>{"Nessun Riverbero", "Reverbero Algoritmico", "Reverbero IR Hall",
                                                   "Reverbero IR Ruby room"}));
    // The two lists run in parallel: item 3 is "Reverbero IR Ruby room" and its file is "ruby
    // room.wav". The fixed items have empty names to keep the positions aligned.
    EXPECT_EQ(voci.NomiFile, (std::vector<std::string>{"", "", "hall.wav", "ruby room.wav"}));

    const TVociRiverbero senza = PopolaComboBoxIR(cartella.file("manca"));
    // A missing folder is no error and leaves the two fixed items.
    EXPECT_EQ(senza.Voci, (std::vector<std::string>{"Nessun Riverbero", "Reverbero Algoritmico"}));
    EXPECT_EQ(senza.NomiFile, (std::vector<std::string>{"", ""}));
}

// The rooms the build ships come first after the two fixed items (a test may add a file
// of its own to the folder meanwhile, which sorts after them).
TEST(PopolaComboBoxIR, StanzeDistribuiteColProgramma) {
    const TVociRiverbero voci = PopolaComboBoxIR();
    // The ranges below take five elements from the start, so a shorter list has to end the test
    // here; reading past the end would be undefined.
    ASSERT_GE(voci.Voci.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(voci.Voci.begin(), voci.Voci.begin() + 5),
              (std::vector<std::string>{"Nessun Riverbero", "Reverbero Algoritmico", "Reverbero IR Hall",
                                        "Reverbero IR Ruby room", "Reverbero IR Studio"}));
    EXPECT_EQ(std::vector<std::string>(voci.NomiFile.begin(), voci.NomiFile.begin() + 5),
              (std::vector<std::string>{"", "", "hall.wav", "ruby room.wav", "studio.wav"}));
}

}  // namespace
