/*
 * Checks how a GPU probe's answer turns into a choice of device for each tool, and how a finished
 * or stopped run is put into words for the log. The probe answers with a line of fields split by a
 * pipe sign; it is parsed into a TRispostaGpu, from which ScegliDispositivi picks cuda or cpu by
 * free memory. The same parsing is then driven through a real child process. The log tests fill a
 * TDatiLogInventa, compare its text whole or by single lines, and finally append entries to a file
 * in a temporary folder.
 */
#include "ai/dispositivi_ia.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/file_temp.h"
#include "support/programmi_finti.h"

namespace {

namespace fs = std::filesystem;

// Fields count from 0. An index past the last field gives an empty string, just as a field that is
// present but empty does, so a caller cannot tell the two apart by the result.
TEST(DispositiviIA, PipeFieldsAndProbeAnswers) {
    EXPECT_EQ(CampoPipe("GPU|a|b|1.5", 0), "GPU");
    EXPECT_EQ(CampoPipe("GPU|a|b|1.5", 3), "1.5");
    EXPECT_EQ(CampoPipe("GPU|a|b|1.5", 4), "");
    EXPECT_EQ(CampoPipe("GPU||b", 1), "");

    // Lines before the answer are skipped and blanks around it are trimmed. The first GPU line
    // decides: the later "none" does not undo the card already found.
    const TRispostaGpu trovata = RispostaGpuDaUscita("loading\n  GPU|RTX 4070|x|11.9  \nGPU|none|later|0\n");
    EXPECT_TRUE(trovata.Trovata);
    EXPECT_EQ(trovata.Nome, "RTX 4070");
    EXPECT_DOUBLE_EQ(trovata.LiberaGB, 11.9);
    // Free memory that is not a number reads as 0.0 instead of raising an error.
    EXPECT_DOUBLE_EQ(RispostaGpuDaUscita("GPU|card|x|molta").LiberaGB, 0.0);
    // The same rule the other way round: "none" comes first, so the card with 20 GB after it is
    // ignored, and the third field becomes the reason.
    const TRispostaGpu nessuna = RispostaGpuDaUscita("GPU|none|torch senza CUDA|0\nGPU|card|x|20\n");
    EXPECT_FALSE(nessuna.Trovata);
    EXPECT_EQ(nessuna.Motivo, "torch senza CUDA");
    EXPECT_EQ(RispostaGpuDaUscita("nothing\n").Motivo, "risposta non riconosciuta");
}

// Each tool has its own memory limit. With 3.5 GB only Whisper gets the GPU, while 5.9 GB is
// enough for Demucs too. The limit of Stable Audio depends on the model: "medium" is refused at
// 11.9 and accepted at 12, "small-music" is accepted at 6.
TEST(DispositiviIA, DevicesByFreeMemory) {
    struct Caso {
        double libera;
        const char* modello;
        const char *demucs, *whisper, *stable;
    } casi[] = {
        {11.9, "medium", "cuda", "cuda", "cpu"},
        {12, "medium", "cuda", "cuda", "cuda"},
        {3.5, "medium", "cpu", "cuda", "cpu"},
        {6, "small-music", "cuda", "cuda", "cuda"},
        {5.9, "", "cuda", "cuda", "cpu"},
    };
    for (const Caso& c : casi) {
        const TDispositiviIA d = ScegliDispositivi({true, "Scheda", c.libera, ""}, c.modello);
        EXPECT_EQ(d.Demucs, c.demucs) << c.libera;
        EXPECT_EQ(d.Whisper, c.whisper) << c.libera;
        EXPECT_EQ(d.StableAudio, c.stable) << c.libera << " " << c.modello;
    }
    // The choice uses the exact value, but the description shows one decimal: 11.94 is printed as
    // 11.9.
    EXPECT_EQ(ScegliDispositivi({true, "Scheda", 11.94, ""}, "medium").DescrizioneGpu, "Scheda, memoria libera 11.9 GB");
    const TDispositiviIA senza = ScegliDispositivi({false, "", 0, "manca zor_gpu.py"}, "medium");
    // Joining the three names checks them in one comparison: without a GPU each must be "cpu".
    EXPECT_EQ(senza.Demucs + senza.Whisper + senza.StableAudio, "cpucpucpu");
    EXPECT_EQ(senza.DescrizioneGpu, "nessuna GPU usata (manca zor_gpu.py)");
}

// The probe run for real, through a python stand-in that runs the script with sh.
TEST(DispositiviIA, ProbeProgram) {
    CartellaTest dir;
    const std::string python = ScriviProgrammaFinto(dir.percorso(), "python", "exec sh \"$1\"");
    // The closing slash matters, since the script's path is made by plain joining of folder and
    // file name.
    const std::string helper = dir.file("helper") + "/";
    // Must run before the folder is created, because it needs the script to be absent.
    EXPECT_EQ(RilevaGpuHelper(python, helper).Motivo, "manca zor_gpu.py");
    fs::create_directories(helper);
    struct Caso {
        const char* script;
        bool trovata;
        const char* motivo;
    } casi[] = {
        {"echo avvio; echo 'GPU|Scheda|x|8.5'; echo 'GPU|altra|x|1' >&2", true, ""},
        {"echo 'GPU|none|nessun driver|0'", false, "nessun driver"},
        {"echo 'GPU|Scheda|x|8.5'; exit 3", false, "rilevamento non riuscito"},
        {"echo 'GPU|Scheda|x|8.5' >&2", false, "risposta non riconosciuta"},
    };
    // Only standard output counts, so an answer on standard error is not recognised. A non-zero
    // exit code discards even a well-formed answer, as in the case with exit 3.
    for (const Caso& c : casi) {
        // The unnamed stream is closed at the end of this statement, so the script is complete on
        // disk before the probe starts it.
        std::ofstream(helper + "zor_gpu.py") << c.script << "\n";
        const TRispostaGpu r = RilevaGpuHelper(python, helper);
        EXPECT_EQ(r.Trovata, c.trovata) << c.script;
        EXPECT_EQ(r.Motivo, c.motivo) << c.script;
    }
    // The script from the last case is still there, so here it is the interpreter that is missing;
    // the reason is the same as for a failed exit code.
    EXPECT_EQ(RilevaGpuHelper(dir.file("manca/python"), helper).Motivo, "rilevamento non riuscito");
}

// Milliseconds are rounded to the nearest second before being split: 61500 is 61.5 s, so 62 s,
// shown as 1 min 02 s, while 3599499 stays just below the hour. Hours appear only from 3600 s on.
TEST(DispositiviIA, DurationsAndShortenedTexts) {
    EXPECT_EQ(FormattaDurata(499), "0 min 00 s");
    EXPECT_EQ(FormattaDurata(61500), "1 min 02 s");
    EXPECT_EQ(FormattaDurata(3599499), "59 min 59 s");
    EXPECT_EQ(FormattaDurata(3600000), "1 h 00 min 00 s");
    EXPECT_EQ(FormattaDurata(7384000), "2 h 03 min 04 s");
    EXPECT_EQ(AccorciaTesto("  riga uno\nriga due \n"), "riga uno riga due");
    // The line break becomes a blank, giving 302 characters. The first 300 are kept, the 299 x and
    // that blank, and three dots follow.
    const std::string lunga = AccorciaTesto(std::string(299, 'x') + "\nyy");
    EXPECT_EQ(lunga, std::string(299, 'x') + " ...");
}

// A record with the optional parts filled in, shared by the log tests, which change single fields.
// The blanks around Prompt and at the end of NotaGpu are there on purpose: the expected text has
// them trimmed.
TDatiLogInventa DatiCompleti() {
    TDatiLogInventa d;
    d.Inizio = "05-03-2026 09:07:01";
    d.Ingresso = "/m/Canzone.mp3";
    // Shown as 3:05: the fraction of a second is dropped here, whereas the step times are rounded.
    d.DurataBaseSec = 185.7;
    d.Modello = "medium";
    d.Variazione = 0.5;
    d.Anteprima = true;
    d.Prompt = "  jazz lento ";
    d.Testi = true;
    d.Lingua = "it";
    d.Processore = "Ryzen";
    d.Thread = 16;
    d.MemoriaTotaleGB = 31.25;
    d.Dispositivi = {"cuda", "cuda", "cpu", "Scheda, memoria libera 11.9 GB"};
    d.NotaGpu = "Separazione: la GPU non ha funzionato (out of memory), ripetuto su CPU. ";
    d.MsDownload = 61500;
    d.MsSeparazione = 30000;
    d.MsTesti = 12000;
    d.MsGenerazione = 240000;
    // Divides the generation time in the log: 240 s of work for 120 s of audio gives 2.0 min per
    // minute.
    d.SecIngressoGenerazione = 120;
    d.MsTotale = 400000;
    return d;
}

TEST(LogInventa, EntryText) {
    EXPECT_EQ(TestoLogInventa(DatiCompleti()),
              "=== 05-03-2026 09:07:01 ===\n"
              "Brano: Canzone.mp3 (3:05)\n"
              "Operazione: Genera (nuovo arrangiamento), modello medium, variazione 0.50, anteprima 120 s\n"
              "Stile: jazz lento\n"
              "Trascrizione del testo: si (lingua it)\n"
              "Computer: Ryzen, 16 thread, RAM 31.2 GB\n"
              "Scheda grafica: Scheda, memoria libera 11.9 GB\n"
              "Dispositivi: Demucs cuda, Whisper cuda, Stable Audio cpu\n"
              "Nota GPU: Separazione: la GPU non ha funzionato (out of memory), ripetuto su CPU.\n"
              "Tempi:\n"
              "  Scaricamento del modello IA: 1 min 02 s\n"
              "  Separazione della voce (Demucs): 0 min 30 s\n"
              "  Trascrizione del testo (Whisper): 0 min 12 s\n"
              "  Nuovo arrangiamento (Stable Audio): 4 min 00 s (2.0 min per ogni minuto di audio)\n"
              "  Totale: 6 min 40 s\n"
              "Esito: riuscito\n"
              "\n");

    // A backing only, stopped before the devices were chosen, with an error as well.
    TDatiLogInventa d;
    d.Inizio = "01-01-2027 00:00:00";
    d.Ingresso = "/m/b.wav";
    d.Genera = false;
    d.Prompt = "ignored";
    d.Processore = "?";
    d.Thread = 4;
    // No input length is set for this run, so the time is printed without the ratio per minute of
    // audio.
    d.MsGenerazione = 1000;
    d.ErroreTesti = "exit 2";
    // Being cancelled takes precedence over the error: "boom" does not appear in the expected
    // text.
    d.Annullato = true;
    d.Errore = "boom";
    d.Fase = "Separazione della voce...";
    d.MsFase = 2500;
    EXPECT_EQ(TestoLogInventa(d),
              "=== 01-01-2027 00:00:00 ===\n"
              "Brano: b.wav\n"
              "Operazione: Solo base senza voce\n"
              "Trascrizione del testo: no\n"
              "Computer: ?, 4 thread, RAM ? GB\n"
              "Tempi:\n"
              "  Nuovo arrangiamento (Stable Audio): 0 min 01 s\n"
              "  Totale: 0 min 00 s\n"
              "Testo non trascritto: exit 2\n"
              "Esito: annullato\n"
              "Fase in corso: Separazione della voce... (da 0 min 03 s)\n"
              "\n");
    d.Annullato = false;
    // A long error is cut to its first 300 characters plus three dots, and the line with the
    // current step still follows.
    d.Errore = std::string(400, 'e');
    const std::string testo = TestoLogInventa(d);
    EXPECT_NE(testo.find("Esito: errore: " + std::string(300, 'e') + "...\nFase in corso: "), std::string::npos);
}

// A run of the engine that has no model names no model: the input was re-shaped.
TEST(LogInventa, AnEngineWithoutModelIsNamedSo) {
    // Modello is still "medium" here, so the test also shows that SenzaModello prevails over it.
    TDatiLogInventa d = DatiCompleti();
    d.SenzaModello = true;
    const std::string testo = TestoLogInventa(d);
    EXPECT_NE(testo.find("Operazione: Genera (nessun modello di generazione installato: la base è l'ingresso "
                         "rimodellato), variazione 0.50, anteprima 120 s\n"),
              std::string::npos)
        << testo;
    EXPECT_NE(testo.find("  Rimodellamento dell'ingresso: 4 min 00 s (2.0 min per ogni minuto di audio)\n"),
              std::string::npos)
        << testo;
    EXPECT_EQ(testo.find("Stable Audio"), testo.find("Stable Audio cpu")) << "only the device line names it";
}

TEST(LogInventa, EntriesAppendedBesideTheSong) {
    CartellaTest dir;
    TDatiLogInventa d = DatiCompleti();
    d.Ingresso = dir.file("Canzone.mp3");
    ScriviLogInventa(d);
    d.Inizio = "06-03-2026 10:00:00";
    ScriviLogInventa(d);
    std::ifstream in(dir.file("Canzone_Files/Canzone.log"));
    std::stringstream s;
    s << in.rdbuf();
    // The first entry was written with another folder in Ingresso, yet the text is equal, because
    // only the file name of the song goes into the log.
    const std::string una = TestoLogInventa(DatiCompleti());
    EXPECT_EQ(s.str(), una + TestoLogInventa(d));

    // A folder that cannot be made: nothing written, nothing thrown.
    std::ofstream(dir.file("File_Files")) << "x";
    // The log folder for this song would be File_Files, a name already taken by a plain file, so
    // creating it fails.
    d.Ingresso = dir.file("File.mp3");
    ScriviLogInventa(d);
    EXPECT_FALSE(fs::is_directory(dir.file("File_Files")));
}

}  // namespace
