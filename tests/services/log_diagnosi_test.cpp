/*
 * Checks the diagnosis log kept beside a song: where it is opened, how lines are stamped and
 * appended, when the file rotates, and what the helpers for the grid, files, channels and run
 * header write. The open log is state of the whole process, so tests name it once through
 * ApriLogDiagnosi or the header function, and TearDown resets it. Most tests read the file back
 * through Messaggi, which checks and strips the time stamp, and compare the text that remains. The
 * header tests extend the same fixture with a home folder that holds the settings.
 */
#include "services/log_diagnosi.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "analysis/stonature.h"
#include "services/cartelle.h"
#include "pipeline/intestazione_log.h"
#include "support/cartelle_utente_prova.h"
#include "support/file_temp.h"
#include "services/stato_servizi.h"
#include "soundfonts/log_intonazione.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// The messages of the log, each line checked for the "  hh:nn:ss.zzz  " opening.
std::vector<std::string> Messaggi(const std::string& percorso) {
    // Two blanks, twelve characters of time and two more blanks make the 16 characters that are
    // cut off below.
    static const std::regex apertura("^  [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}  ");
    std::vector<std::string> messaggi;
    std::stringstream testo(Leggi(percorso));
    for (std::string riga; std::getline(testo, riga);) {
        EXPECT_TRUE(std::regex_search(riga, apertura)) << riga;
        // A line shorter than the stamp is kept whole, because substr would throw if it started
        // past the end; the check above has already reported it.
        messaggi.push_back(riga.size() >= 16 ? riga.substr(16) : riga);
    }
    return messaggi;
}

class LogDiagnosiTest : public ::testing::Test {
protected:
    void SetUp() override {
        midi_ = dir_.file("brani/Mia Canzone.mid");
        log_ = dir_.file("brani/Mia Canzone_Files/Mia Canzone_log_diagnosi.txt");
        // Only the song's own folder is made here; creating the _Files folder beside the song is
        // left to ApriLogDiagnosi.
        fs::create_directories(dir_.file("brani"));
    }
    void TearDown() override {
        ReimpostaStatoServizi();
    }
    CartellaTest dir_;
    std::string midi_;
    std::string log_;
};

TEST_F(LogDiagnosiTest, OpensTheLogInTheSongFolderAndAppendsLines) {
    ApriLogDiagnosi(midi_);
    EXPECT_EQ(PercorsoLogDiagnosi(), log_);
    EXPECT_TRUE(fs::is_directory(dir_.file("brani/Mia Canzone_Files")));
    LogDiagnosi("primo");
    LogDiagnosi("");
    // The byte 0xFF never occurs in valid UTF-8, so it shows that messages are not checked or
    // converted on their way to the file.
    LogDiagnosi("caffè \xff bytes");  // written unchanged
    const std::string testo = Leggi(log_);
    EXPECT_EQ(testo.find('\r'), std::string::npos);
    EXPECT_EQ(testo.back(), '\n');
    EXPECT_THAT(Messaggi(log_), ::testing::ElementsAre("primo", "", "caffè \xff bytes"));
    // The second line comes from the empty message, so it must hold the 16 characters of the stamp
    // and nothing else.
    const size_t secondaRiga = testo.find('\n') + 1;
    EXPECT_EQ(testo.find('\n', secondaRiga) - secondaRiga, 16u);  // blanks and time only
}

TEST_F(LogDiagnosiTest, ASongFolderThatCannotBeMadeLeavesNoLog) {
    std::ofstream(dir_.file("brani/Mia Canzone_Files")) << "un file, non una cartella";
    ApriLogDiagnosi(midi_);
    EXPECT_EQ(PercorsoLogDiagnosi(), "");
    LogDiagnosi("perso");
    // With no log open both calls must simply return.
    LogStatoFile("file creato", midi_);
}

TEST_F(LogDiagnosiTest, ABlankPathClosesTheLogButThePreviewFlagStillAnswers) {
    ApriLogDiagnosi(midi_);
    ApriLogDiagnosi("   ");
    EXPECT_EQ(PercorsoLogDiagnosi(), "");
    LogDiagnosi("perso");
    // Opening a log does not create its file; the first line does. That is why the file is missing
    // here although the log was opened once.
    EXPECT_FALSE(fs::exists(log_));
    PreascoltoInPreparazione = true;
    // The answer tells the caller that a preview is being prepared, so it must not depend on a log
    // being open.
    EXPECT_TRUE(LogPreascoltoInCorso("clic Crea File"));
    EXPECT_FALSE(fs::exists(log_));
}

TEST_F(LogDiagnosiTest, RotatesOnlyAboveTwoMebibytes) {
    fs::create_directories(fs::path(log_).parent_path());
    const std::string vecchio = dir_.file("brani/Mia Canzone_Files/Mia Canzone_log_diagnosi.old.txt");

    // 2097152 bytes is exactly 2 MiB and still within the limit, so the next line is added to this
    // file.
    std::ofstream(log_, std::ios::binary) << std::string(2097152, 'a');
    ApriLogDiagnosi(midi_);
    LogDiagnosi("accodata");
    EXPECT_GT(fs::file_size(log_), 2097152u);
    EXPECT_FALSE(fs::exists(vecchio));

    // The old generation already exists, so the rotation has to replace it: one previous file is
    // kept, not a series.
    std::ofstream(vecchio) << "generazione precedente";
    // One byte over the limit is enough to rotate. The size is set exactly, so the moved file can
    // be recognized by it.
    fs::resize_file(log_, 2097153);
    ApriLogDiagnosi(midi_);
    EXPECT_EQ(fs::file_size(vecchio), 2097153u);
    EXPECT_FALSE(fs::exists(log_));
    LogDiagnosi("nuovo");
    EXPECT_THAT(Messaggi(log_), ::testing::ElementsAre("nuovo"));
}

TEST_F(LogDiagnosiTest, LinesFromManyThreadsStayWhole) {
    ApriLogDiagnosi(midi_);
    std::vector<std::thread> fili;
    for (int t = 0; t < 8; ++t) {
        fili.emplace_back([t] {
            // The 300 extra characters make each line long, so that writes from different threads
            // that got mixed would break the pattern below.
            for (int i = 0; i < 200; ++i) LogDiagnosi("filo " + std::to_string(t) + " riga " + std::to_string(i) +
                                                      std::string(300, 'x'));
        });
    }
    for (std::thread& f : fili) f.join();
    const std::vector<std::string> messaggi = Messaggi(log_);
    // 8 threads with 200 lines each give 1600. Their order is free; only the number and the
    // wholeness of the lines are checked.
    ASSERT_EQ(messaggi.size(), 1600u);
    const std::regex intera("filo [0-7] riga [0-9]+x{300}");
    for (const std::string& m : messaggi) EXPECT_TRUE(std::regex_match(m, intera)) << m;
}

TEST(TestoCellaGriglia, FileNameOrEmptyMark) {
    EXPECT_EQ(TestoCellaGriglia(""), "(vuoto)");
    EXPECT_EQ(TestoCellaGriglia("  \t "), "(vuoto)");
    EXPECT_EQ(TestoCellaGriglia("/banchi/Piano Grande.sf2"), "Piano Grande.sf2");
    // Blanks count only when deciding whether the cell is empty. The leading one goes away with
    // the folder part, while the trailing one stays as part of the file name.
    EXPECT_EQ(TestoCellaGriglia(" /banchi/archi.sfz "), "archi.sfz ");
    EXPECT_EQ(TestoCellaGriglia("solo.sf2"), "solo.sf2");
}

TEST_F(LogDiagnosiTest, GridDumpListsActiveRowsWithTheirMuteMark) {
    TTestiGriglia g;
    g.Colonne = 6;
    // The first row holds the titles, the second the global SoundFont, and the channels follow.
    // Channel 2 has a SoundFont but its track cell says "Non attivo", so it is left out of the
    // dump.
    g.Righe = {{"Canale", "SoundFont", "Traccia / Strumento", "Vol %", "Muto", "Ton"},
               {"Globale", "/sf/GM.sf2", "", "", "", ""},
               {"1", "", "Attivo (0) Piano", "100", "", "0"},
               {"2", "/sf/basso.sfz", "Non attivo", "80", "", "0"},
               {"3", "/sf/voce.sf2", "Attivo (52) Coro", "90", "Si", "-1"}};
    LogGrigliaCanali(&g);  // no log open yet
    ApriLogDiagnosi(midi_);
    // A null grid must add nothing, as the list below holds only the lines of g.
    LogGrigliaCanali(nullptr);
    LogGrigliaCanali(&g);
    EXPECT_THAT(Messaggi(log_), ::testing::ElementsAre("griglia: SF globale=GM.sf2",
                                                       "griglia ch1: SF=(vuoto)  Vol%=100  Ton=0  [Attivo (0) Piano]",
                                                       "griglia ch3: SF=voce.sf2  Vol%=90  Ton=-1  MUTO  [Attivo (52) Coro]"));
    // With only five columns nothing is muted and no octave shown; with three nothing is logged.
    fs::remove(log_);
    // The rows still have six cells, so Colonne alone decides what is read: Ton comes out blank
    // and channel 3 loses its MUTO mark, although its cell still says "Si".
    g.Colonne = 4;
    LogGrigliaCanali(&g);
    EXPECT_THAT(Messaggi(log_), ::testing::ElementsAre("griglia: SF globale=GM.sf2",
                                                       "griglia ch1: SF=(vuoto)  Vol%=100  Ton=  [Attivo (0) Piano]",
                                                       "griglia ch3: SF=voce.sf2  Vol%=90  Ton=  [Attivo (52) Coro]"));
    // Deleting the file does not close the log. The next line would create it again, so its
    // absence below proves that nothing was written.
    fs::remove(log_);
    g.Colonne = 3;
    LogGrigliaCanali(&g);
    EXPECT_FALSE(fs::exists(log_));
}

TEST_F(LogDiagnosiTest, FileStateVerdictsAndIgnoredClicks) {
    ApriLogDiagnosi(midi_);
    const std::string wav = dir_.file("brani/prova.wav");
    std::ofstream(wav, std::ios::binary) << std::string(1234, 'w');
    LogStatoFile("file creato", wav);
    LogStatoFile("ffplay riproduce", dir_.file("manca.mp3"));
    // Channels are counted from 0 in the call and from 1 in the text, so 0 becomes ch1 and 15
    // becomes ch16.
    LogFineCanale(0, 0, "WAV ok", true);
    LogFineCanale(15, -1, "WAV vuoto", false);
    PreascoltoInPreparazione = false;
    // With the flag off the call answers false and writes nothing, so the six calls of this test
    // leave five lines.
    EXPECT_FALSE(LogPreascoltoInCorso("clic Pre-Ascolta"));
    PreascoltoInPreparazione = true;
    EXPECT_TRUE(LogPreascoltoInCorso("Esporta MIDI"));
    const std::vector<std::string> m = Messaggi(log_);
    ASSERT_EQ(m.size(), 5u);
    EXPECT_TRUE(std::regex_match(m[0], std::regex("file creato: " + wav + "  \\(1234 byte, modificato "
                                                  "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\)")))
        << m[0];
    EXPECT_EQ(m[1], "ffplay riproduce: " + dir_.file("manca.mp3") + "  (FILE NON TROVATO)");
    EXPECT_EQ(m[2], "fine ch1: uscita motore=0  WAV ok  -> nel mix");
    EXPECT_EQ(m[3], "fine ch16: uscita motore=-1  WAV vuoto  -> ESCLUSO DAL MIX");
    EXPECT_EQ(m[4], "Esporta MIDI: IGNORATO, preparazione di un preascolto gia' in corso");
}

// The run header, with the global settings file in a home folder of the test's own.
class IntestazioneLogTest : public LogDiagnosiTest {
protected:
    void TearDown() override {
        // This override hides the base version, so the reset of the open log has to be called by
        // hand. The tuning hooks and the switch are global too, and would otherwise stay in force
        // for the next test.
        LogDiagnosiTest::TearDown();
        ImpostaStonatureLog(nullptr);
        ImpostaStonatureMidiAttive(true);
        TuneLog = nullptr;
        TuneContinua = nullptr;
    }
    // Replaces the whole settings file, so a key not given falls back to its default. Call it
    // before the header is written, since that is when the switches are read.
    void Opzioni(const std::string& righe) {
        const std::string ini = PercorsoIniPrincipale();
        fs::create_directories(fs::path(ini).parent_path());
        std::ofstream(ini) << "[Opzioni]\n" << righe;
    }
    CartellaTest casa_;
    // Built from casa_, so it must stay declared after it.
    CartelleUtenteProva casaProva_{casa_.percorso(), TCartelleXdg::Predefinite};
};

TEST_F(IntestazioneLogTest, TuningCheckOffGivesThreeLines) {
    Opzioni("ControlloIntonazione=0\nCorrezioneArmonica=0\n");
    IntestazioneLogDiagnosi(midi_, "CREA FILE AUDIO", 2);
    const std::vector<std::string> m = Messaggi(log_);
    // The three lines are the switches, a blank one and the title. The pitch count, fourth in the
    // next test, is absent because the tuning check is off.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], "controlli intonazione: SoundFont=spento; correzione su armonia=spenta");
    EXPECT_EQ(m[1], "");
    EXPECT_TRUE(std::regex_match(m[2], std::regex("===== 20[0-9]{2}-[01][0-9]-[0-3][0-9]  CREA FILE AUDIO  motore 2  "
                                                  "MIDI: " + dir_.percorso().string() + "/brani/Mia Canzone\\.mid")))
        << m[2];
    // This follows from CorrezioneArmonica=0, while the empty TuneLog follows from
    // ControlloIntonazione=0.
    EXPECT_FALSE(StonatureMidiAttive());
    EXPECT_FALSE(TuneLog);
}

TEST_F(IntestazioneLogTest, DefaultsAndARelativeMidiPath) {
    const fs::path prima = fs::current_path();
    fs::current_path(dir_.percorso());
    IntestazioneLogDiagnosi("brani/./Mia Canzone.mid", "PREASCOLTO", 0);
    // The working folder belongs to the whole process, so it is put back before any check can end
    // the test early.
    fs::current_path(prima);
    const std::vector<std::string> m = Messaggi(log_);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0], "controlli intonazione: SoundFont=attivo; correzione su armonia=attiva");
    // The relative path with its "./" must appear in the title as the full, tidied path.
    EXPECT_NE(m[2].find("  PREASCOLTO  motore 0  MIDI: " + midi_), std::string::npos) << m[2];
    // With the tuning check on, its hooks are installed and the song's pitch content is counted.
    EXPECT_EQ(m[3].rfind("intonazione: MIDI", 0), 0u) << m[3];
    EXPECT_TRUE(TuneLog && TuneContinua);
    EXPECT_TRUE(StonatureMidiAttive());
}

TEST_F(IntestazioneLogTest, WithoutALogOnlyTheSwitchesArePublished) {
    Opzioni("CorrezioneArmonica=0\n");
    // An empty song path opens no log, yet the harmony switch from the settings must still take
    // effect.
    IntestazioneLogDiagnosi("", "PREASCOLTO CANALE", 1);
    EXPECT_EQ(PercorsoLogDiagnosi(), "");
    EXPECT_FALSE(StonatureMidiAttive());
}

}  // namespace
