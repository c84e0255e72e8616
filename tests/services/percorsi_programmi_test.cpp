#include "services/percorsi_programmi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/ambiente_prova.h"
#include "platform/cartelle_sistema.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"

namespace fs = std::filesystem;

namespace {

bool Esiste(const std::string& percorso) { return fs::exists(percorso); }

// Runs the test inside a folder of its own and goes back afterwards.
class CartellaCorrente {
public:
    // The initialiser saves the old folder before the body changes it. The current folder belongs
    // to the whole process, so code running meanwhile on other threads sees the change too.
    explicit CartellaCorrente(const fs::path& cartella) : vecchia_(fs::current_path()) { fs::current_path(cartella); }
    // A local object of this class ends before the fixture's members do, so the process has
    // already left the test folder when dir is destroyed.
    ~CartellaCorrente() { fs::current_path(vecchia_); }

private:
    fs::path vecchia_;
};

class PercorsiProgrammi : public ::testing::Test {
protected:
    void SetUp() override { AzzeraPercorsiDipendenze(); }
    void TearDown() override { AzzeraPercorsiDipendenze(); }

    // Folders of the start-up search inside the test folder: E, R and B; B's parent is the
    // test folder itself.
    TCartelleDipendenze Cartelle() const {
        // Each value ends in a slash, and the messages checked further down quote these strings as
        // they stand. Nothing is created here: a folder holds a program once a test has written
        // one into it.
        return {dir.file("bundle/bin") + "/", dir.file("bundle/share/tobrisa") + "/", dir.file("bundle") + "/"};
    }

    CartellaTest dir;
    AmbienteProva ambiente;
};

TEST_F(PercorsiProgrammi, FfmpegOnPathPrefersTheFirstCopyThatDrawsText) {
    struct Caso {
        bool primoDisegna;
        bool secondoDisegna;
        const char* atteso;
    };
    // Read each case as first copy, second copy, expected folder. With (false, true) the search
    // passes over a and returns b; with (false, false) nobody draws text and the first copy is
    // still returned, not an empty path.
    for (const Caso& caso : {Caso{false, true, "b"}, Caso{false, false, "a"}, Caso{true, true, "a"}}) {
        // A new folder for each case keeps the copies of the previous one out of PATH.
        CartellaTest prova;
        ScriviFFmpegFinto(prova.file("a"), caso.primoDisegna);
        ScriviFFmpegFinto(prova.file("b"), caso.secondoDisegna);
        ambiente.Imposta("PATH", prova.file("a") + ":" + prova.file("b"));
        EXPECT_EQ(CercaInPath("ffmpeg"), prova.file(caso.atteso) + "/ffmpeg")
            << caso.primoDisegna << caso.secondoDisegna;
    }
}

TEST_F(PercorsiProgrammi, OtherProgramsTakeTheFirstCopyOnPathWithoutProbing) {
    // In the script $0 is its own path, so running it would leave a/fluidsynth.sondato behind. The
    // missing file at the end proves that this program was chosen without being started.
    ScriviProgrammaFinto(dir.file("a"), "fluidsynth", "touch \"$0.sondato\"");
    ScriviProgrammaFinto(dir.file("b"), "fluidsynth", "exit 0");
    ambiente.Imposta("PATH", dir.file("a") + ":" + dir.file("b"));
    EXPECT_EQ(CercaInPath("fluidsynth"), dir.file("a/fluidsynth"));
    EXPECT_FALSE(Esiste(dir.file("a/fluidsynth.sondato")));
}

TEST_F(PercorsiProgrammi, EmptyAndRelativePathEntriesAreSkippedAndTheWorkingFolderNeverSearched) {
    // A planted program in the working folder, reachable through an empty entry, "." or a
    // relative one; the only real copy sits in the last absolute entry.
    ScriviProgrammaFinto(dir.file("lavoro"), "ffprobe", "exit 0");
    ScriviProgrammaFinto(dir.file("lavoro/rel"), "ffprobe", "exit 0");
    ScriviProgrammaFinto(dir.file("vero"), "ffprobe", "exit 0");
    // From here on "." and "rel" lead to the planted copies, so a search that honoured either
    // entry would return one of them.
    CartellaCorrente corrente(dir.file("lavoro"));
    // The text splits into two empty entries, ".", "rel", the real folder and a last empty entry
    // from the closing colon. Shells by convention read an empty entry as the working folder,
    // which is why it is tested along with ".".
    ambiente.Imposta("PATH", "::.:rel:" + dir.file("vero") + ":");
    EXPECT_EQ(CercaInPath("ffprobe"), dir.file("vero/ffprobe"));
    ambiente.Imposta("PATH", "::.:rel:");
    EXPECT_EQ(CercaInPath("ffprobe"), "");
    // The start-up search ends with PATH, so it has to refuse the same entries; its own folders
    // hold no ffprobe here.
    EXPECT_EQ(CercaEseguibileDipendenza("ffprobe", Cartelle()), "");
    ambiente.Imposta("PATH", "");
    EXPECT_EQ(CercaInPath("ffprobe"), "");
}

TEST_F(PercorsiProgrammi, StartSearchOrderIsExecutableResourcesBundleThenItsParentThenPath) {
    const TCartelleDipendenze cartelle = Cartelle();
    // Copies are added from the lowest priority to the highest, and each new one must beat all
    // those already present. Writing them in the opposite order would leave the first answer
    // unchanged and prove nothing about the later places.
    ambiente.Imposta("PATH", dir.file("path"));
    ScriviProgrammaFinto(dir.file("path"), "ffplay", "exit 0");
    EXPECT_EQ(CercaEseguibileDipendenza("ffplay", cartelle), dir.file("path/ffplay"));
    ScriviProgrammaFinto(dir.percorso(), "ffplay", "exit 0");
    EXPECT_EQ(CercaEseguibileDipendenza("ffplay", cartelle), dir.file("ffplay"));
    ScriviProgrammaFinto(dir.file("bundle"), "ffplay", "exit 0");
    EXPECT_EQ(CercaEseguibileDipendenza("ffplay", cartelle), dir.file("bundle/ffplay"));
    ScriviProgrammaFinto(dir.file("bundle/share/tobrisa"), "ffplay", "exit 0");
    EXPECT_EQ(CercaEseguibileDipendenza("ffplay", cartelle), dir.file("bundle/share/tobrisa/ffplay"));
    ScriviProgrammaFinto(dir.file("bundle/bin"), "ffplay", "exit 0");
    EXPECT_EQ(CercaEseguibileDipendenza("ffplay", cartelle), dir.file("bundle/bin/ffplay"));
}

TEST_F(PercorsiProgrammi, ShippedFfmpegWinsAndIsNotProbed) {
    // The shipped copy cannot draw text while the one on PATH can, so the place of the program
    // outweighs the ability that decides between copies on PATH.
    ScriviFFmpegFinto(dir.file("bundle/bin"), false);
    ScriviFFmpegFinto(dir.file("path"), true);
    ambiente.Imposta("PATH", dir.file("path"));
    EXPECT_EQ(CercaEseguibileDipendenza("ffmpeg", Cartelle()), dir.file("bundle/bin/ffmpeg"));
    EXPECT_FALSE(Esiste(dir.file("bundle/bin/ffmpeg.sondato")));
    EXPECT_FALSE(Esiste(dir.file("path/ffmpeg.sondato")));
}

TEST_F(PercorsiProgrammi, DrawtextProbe) {
    // An empty path and a missing file both answer false, so a caller need not check for them
    // first.
    EXPECT_FALSE(SupportaDrawtext(""));
    EXPECT_FALSE(SupportaDrawtext(dir.file("manca/ffmpeg")));
    EXPECT_TRUE(SupportaDrawtext(ScriviFFmpegFinto(dir.file("con"), true)));
    EXPECT_FALSE(SupportaDrawtext(ScriviFFmpegFinto(dir.file("senza"), false)));
    // A filter list far longer than a pipe holds, drawtext at its very end, on standard error.
    const std::string lungo = ScriviProgrammaFinto(
        dir.file("lungo"), "ffmpeg", "i=0\nwhile [ $i -lt 4000 ]; do echo ' ... filtro_lungo_$i V->V Filter'; i=$((i+1)); done\n"
                                     "echo ' T.. drawtext V->V Draw text' >&2");
    // The script prints 4000 lines of over 30 characters, more than 120 KB, while a Linux pipe
    // holds 64 KB by default. It can finish only if its output is drained as it runs, and drawtext
    // is found only if standard error is read as well.
    EXPECT_TRUE(SupportaDrawtext(lungo));
    // Present but not runnable.
    const std::string muto = ScriviFFmpegFinto(dir.file("muto"), true);
    // Mode 0644 takes away the execute bits and leaves the script's text, which would have
    // answered yes, as it was.
    chmod(muto.c_str(), 0644);
    EXPECT_FALSE(SupportaDrawtext(muto));
}

TEST_F(PercorsiProgrammi, MissingProgramsAreReportedInTheirOrderThenTheFoldersSearched) {
    DialoghiFinti dialoghi;
    ScriviFFmpegFinto(dir.file("path"), true);
    ScriviProgrammaFinto(dir.file("path"), "ffprobe", "exit 0");
    ambiente.Imposta("PATH", dir.file("path"));
    const TCartelleDipendenze cartelle = Cartelle();

    // A false result does not undo the rest: the two programs found are still set and the two
    // missing ones stay empty.
    EXPECT_FALSE(ConfiguraPercorsiDipendenze(cartelle));
    EXPECT_EQ(PathFFmpeg, dir.file("path/ffmpeg"));
    EXPECT_EQ(PathFFprobe, dir.file("path/ffprobe"));
    EXPECT_EQ(PathFFplay, "");
    EXPECT_EQ(PathFluidsynth, "");
    const std::string e = cartelle.Eseguibile;
    // Two missing programs give a message each, and a last one lists the folders searched: 2 + 1 =
    // 3.
    ASSERT_EQ(dialoghi.Chiamate.size(), 3u);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo,
              "ERRORE PACCHETTO: Impossibile trovare il motore audio FluidSynth in:\r\n" + e +
                  "\r\nVerifica che sia stato incluso nel setup di installazione.");
    EXPECT_EQ(dialoghi.Chiamate[1].Testo, "ERRORE PACCHETTO: Impossibile trovare il motore FFplay in:\r\n" + e);
    EXPECT_EQ(dialoghi.Chiamate[2].Testo, "Percorso dell'eseguibile controllato:\r\n" + e +
                                               "\r\nRisorse del bundle controllate:\r\n" + cartelle.Risorse +
                                               "\r\nCartella del bundle controllata:\r\n" + cartelle.Bundle);

    dialoghi.Chiamate.clear();
    ambiente.Imposta("PATH", dir.file("vuota"));
    EXPECT_FALSE(ConfiguraPercorsiDipendenze(cartelle));
    // With all four missing there are 4 + 1 = 5 messages, in the fixed order FFmpeg, FluidSynth,
    // FFprobe, FFplay and then the folders.
    ASSERT_EQ(dialoghi.Chiamate.size(), 5u);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo, "ERRORE PACCHETTO: Impossibile trovare il motore video FFmpeg in:\r\n" + e);
    EXPECT_NE(dialoghi.Chiamate[1].Testo.find("FluidSynth"), std::string::npos);
    EXPECT_NE(dialoghi.Chiamate[2].Testo.find("FFprobe"), std::string::npos);
    EXPECT_NE(dialoghi.Chiamate[3].Testo.find("FFplay"), std::string::npos);

    dialoghi.Chiamate.clear();
    ScriviProgrammiAvvio(dir.file("tutti"));
    ambiente.Imposta("PATH", dir.file("tutti"));
    EXPECT_TRUE(ConfiguraPercorsiDipendenze(cartelle));
    // On success not even the list of folders is shown.
    EXPECT_TRUE(dialoghi.Chiamate.empty());
    EXPECT_EQ(PathFluidsynth, dir.file("tutti/fluidsynth"));
}

TEST_F(PercorsiProgrammi, ResolveAtTheMomentOfUse) {
    // One copy goes into the real folder of the test executable, which other runs may share, so
    // the process number keeps the names apart.
    const std::string nome = "tobrisa-prova-risolvi-" + std::to_string(getpid());
    const std::string configurato = ScriviProgrammaFinto(dir.file("conf"), nome, "exit 0");
    const std::string inE = platform::CartellaEseguibile() + "/" + nome;
    ScriviProgrammaFinto(platform::CartellaEseguibile(), nome, "exit 0");
    ambiente.Imposta("PATH", dir.file("path"));

    // The configured file exists and therefore wins, although the executable's folder holds a
    // program of the same name.
    EXPECT_EQ(RisolviPercorsoEseguibile(configurato, nome), configurato);
    EXPECT_EQ(RisolviPercorsoEseguibile(dir.file("conf/manca"), nome), inE);
    // Removed before the next check so that the search finds nothing there, and because this
    // folder is not cleared with the test's own.
    fs::remove(inE);
    // When nothing is found the configured path comes back unchanged, even though no such file
    // exists; a non-empty result is thus no proof that the program is there.
    EXPECT_EQ(RisolviPercorsoEseguibile(dir.file("conf/manca"), nome), dir.file("conf/manca"));
    EXPECT_EQ(RisolviPercorsoEseguibile("", nome), "");
    ScriviProgrammaFinto(dir.file("path"), nome, "exit 0");
    EXPECT_EQ(RisolviPercorsoEseguibile("", nome), dir.file("path") + "/" + nome);
    // /usr/bin comes before PATH.
    ScriviProgrammaFinto(dir.file("path"), "sh", "exit 0");
    // This relies on the machine having /usr/bin/sh.
    EXPECT_EQ(RisolviPercorsoEseguibile("", "sh"), "/usr/bin/sh");
}

TEST_F(PercorsiProgrammi, ResolveNeverTakesTheWorkingFolder) {
    const std::string nome = "tobrisa-prova-piantato-" + std::to_string(getpid());
    ScriviProgrammaFinto(dir.file("lavoro"), nome, "exit 0");
    CartellaCorrente corrente(dir.file("lavoro"));
    ambiente.Imposta("PATH", ":.");
    EXPECT_EQ(RisolviPercorsoEseguibile("", nome), "");
    EXPECT_EQ(RisolviPercorsoEseguibile(nome, nome), nome);  // a relative configured path is not taken either
}

TEST_F(PercorsiProgrammi, OnlyShippedProgramsAreMadeRunnable) {
    EXPECT_FALSE(AssicuraEseguibile(""));
    EXPECT_FALSE(AssicuraEseguibile(dir.file("manca")));

    const std::string sistema = ScriviProgrammaFinto(dir.file("sistema"), "ffplay", "exit 0");
    chmod(sistema.c_str(), 0644);
    // True here means that the file exists, not that it can run: a program outside our own folder
    // keeps its 0644 mode and still passes.
    EXPECT_TRUE(AssicuraEseguibile(sistema));
    // The mask keeps the nine read, write and execute bits and drops the special ones before
    // comparing.
    EXPECT_EQ(fs::status(sistema).permissions() & fs::perms::all, fs::perms(0644));

    const std::string nostro =
        ScriviProgrammaFinto(platform::CartellaEseguibile(), "tobrisa-prova-assicura-" + std::to_string(getpid()), "");
    // Starting from 0600 shows that the whole mode is set to 0755, with reading for group and
    // others, and not just the owner's execute bit.
    chmod(nostro.c_str(), 0600);
    EXPECT_TRUE(AssicuraEseguibile(nostro));
    EXPECT_EQ(fs::status(nostro).permissions() & fs::perms::all, fs::perms(0755));
    fs::remove(nostro);
}

}  // namespace
