#include "transcription/conversione_notarel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/sostituzione_sicura.h"
#include "support/processi_prova.h"
#include "transcription/notarel_prova.h"

using namespace notarel_prova;
namespace fs = std::filesystem;

namespace {

struct RicevitoreFinto : TRicevitoreConversioneNotarel {
    int Fini = 0;
    void ConversioneTerminata(TNotarelWorker&) override { ++Fini; }
};

// A short piece that the real notarel transcribes in about a second.
std::string WavBreve(const CasaProva& casa, const std::string& nome = "brano.wav") {
    std::vector<TArrayEventi> tracce(1);
    for (int i = 0; i < 4; ++i) canzone_prova::AggiungiNota(tracce[0], i * 300, 280, 0, static_cast<uint8_t>(60 + 4 * i), 100);
    const std::string midi = ScriviCanzoneProva(casa.file("sorgente.mid"), tracce);
    const std::string wav = casa.file(nome);
    EXPECT_TRUE(RenderizzaWav(midi, wav));
    return wav;
}

bool HaNote(const std::string& midi) {
    const std::string byte = LeggiTesto(midi);
    return byte.rfind("MThd", 0) == 0 && byte.find('\x90') != std::string::npos;
}

std::vector<std::string> Avanzi(const std::string& cartella) {
    std::vector<std::string> avanzi;
    for (const auto& e : fs::directory_iterator(cartella)) {
        const std::string nome = e.path().filename().string();
        if (nome.find(".zor-part") != std::string::npos || nome.find(".zor-backup-") != std::string::npos) {
            avanzi.push_back(nome);
        }
    }
    return avanzi;
}

// Which step of the replacement the test makes fail.
const char* gRinominaVietata = nullptr;
int RinominaConGuasto(const char* da, const char* a) {
    if (gRinominaVietata && std::string_view(da).ends_with(gRinominaVietata)) {
        errno = EIO;
        return -1;
    }
    return std::rename(da, a);
}

// The backup of the old destination is a hard link made from it.
int CollegaConGuasto(const char* da, const char* a) {
    if (gRinominaVietata && std::string_view(da).ends_with(gRinominaVietata)) {
        errno = EIO;
        return -1;
    }
    return ::link(da, a);
}

struct GuastoRinomina {
    explicit GuastoRinomina(const char* sorgente) {
        gRinominaVietata = sorgente;
        platform::ImpostaRinominaSostituzione(sorgente ? RinominaConGuasto : nullptr);
        platform::ImpostaCollegaSostituzione(sorgente ? CollegaConGuasto : nullptr);
    }
    ~GuastoRinomina() {
        platform::ImpostaRinominaSostituzione(nullptr);
        platform::ImpostaCollegaSostituzione(nullptr);
        gRinominaVietata = nullptr;
    }
};

}  // namespace

TEST(ConversioneNotarel, e2eRealAudioGivesMidiSummaryAndLog) {
    CasaProva casa;
    casa.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", casa.NotarelDiProgetto());
    const std::string wav = WavBreve(casa, "brano.prova.wav");
    const std::string midi = casa.file("uscita/brano.mid");
    RicevitoreFinto ricevitore;
    for (int giro = 0; giro < 2; ++giro) {
        AggiungiLogNotarel(midi, BloccoAvvioLogNotarel({"2026-01-02 03:04:05", wav, midi, 1.24, 2.5}));
        auto* worker = new TNotarelWorker(&ricevitore, wav, midi);
        const std::string temp = worker->FCartellaTemp;
        EXPECT_EQ(temp.rfind(platform::CartellaTemporanea() + "zor_notarel_", 0), 0u);
        worker->Execute();
        EXPECT_EQ(worker->FErrore, "");
        EXPECT_FALSE(worker->FAnnullato);
        EXPECT_TRUE(HaNote(midi));
        EXPECT_EQ(EsitoConversioneNotarel(*worker), "OK");
        EXPECT_NE(worker->FRiepilogo.find("Note: trascritte "), std::string::npos) << worker->FRiepilogo;
        EXPECT_NE(worker->FRiepilogo.find("- Pianoforte: GM 1, "), std::string::npos) << worker->FRiepilogo;
        AggiungiLogNotarel(midi, BloccoFineLogNotarel({"2026-01-02 03:04:09", EsitoConversioneNotarel(*worker), 4321,
                                                       2.5, worker->FErrore, worker->FRiepilogo}));
        EXPECT_FALSE(fs::exists(temp));
        delete worker;
    }
    EXPECT_EQ(ricevitore.Fini, 2);
    EXPECT_TRUE(Avanzi(casa.file("uscita")).empty());
    // The counts of the summary depend on the engine; everything else is fixed.
    std::string log = LeggiTesto(casa.file("uscita/LOG_NOTAREL.txt"));
    log = std::regex_replace(log, std::regex("(trascritte|raggruppate|inserite|scartate) [0-9]+"), "$1 #");
    log = std::regex_replace(log, std::regex("Pianoforte: GM 1, [0-9]+ note"), "Pianoforte: # note");
    log = std::regex_replace(log, std::regex("Durata analizzata \\(s\\): [0-9.]+"), "Durata analizzata #");
    const std::string blocco =
        "--- Avvio conversione Notarel ---\nOra avvio: 2026-01-02 03:04:05\nAudio: " + wav + "\nMIDI: " + midi +
        "\nDurata audio (s): 1.2\nTempo stimato (s): 2\n"
        "--- Fine conversione Notarel ---\nOra fine: 2026-01-02 03:04:09\nEsito: OK\nDurata effettiva (s): 4\n"
        "Tempo stimato iniziale (s): 2\n"
        "Analisi strumenti Notarel sull’audio originale (ipotesi da verificare):\nDurata analizzata #\n"
        "Note: trascritte #, raggruppate #, inserite #, scartate #\n- Pianoforte: # note\n";
    EXPECT_EQ(log, blocco + blocco);
}

TEST(ConversioneNotarel, SafeReplacement) {
    struct Caso {
        const char* nome;
        const char* finto;        // ZOR_NOTAREL_FINTO
        bool vecchio;             // the destination exists before
        const char* guasto;       // the name whose move fails
        const char* errore;       // start of FErrore; "" for success
        const char* contenuto;    // "vecchio", "nuovo" or "nessuno"
    };
    const Caso casi[] = {
        {"new destination", "", false, nullptr, "", "nuovo"},
        {"replaced destination", "", true, nullptr, "", "nuovo"},
        {"failing run, no destination", "fallisci", false, nullptr, "Notarel exit code 3\nnotarel: simulated failure",
         "nessuno"},
        {"failing run keeps the old bytes", "fallisci", true, nullptr, "Notarel exit code 3", "vecchio"},
        {"no MIDI", "senza_midi", true, nullptr, "Notarel finished without creating a MIDI file.\n", "vecchio"},
        {"MIDI under another name", "altro_nome", true, nullptr, "Notarel finished without creating a MIDI file.",
         "vecchio"},
        {"old file cannot be moved aside", "", true, "destinazione.mid", "Could not preserve the existing MIDI "
         "destination.\n", "vecchio"},
        {"new file cannot be moved in", "", true, ".zor-part", "Could not move the completed MIDI to its destination.",
         "vecchio"},
        {"new file cannot be moved in, no old file", "", false, ".zor-part",
         "Could not move the completed MIDI to its destination.", "nessuno"},
    };
    CasaProva casa;
    casa.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", casa.NotarelDiProgetto());
    const std::string wav = WavBreve(casa);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string cartella = casa.file(std::string("caso_") + std::to_string(&c - casi));
        const std::string midi = cartella + "/destinazione.mid";
        fs::create_directories(cartella);
        if (c.vecchio) ScriviTesto(midi, "vecchio");
        casa.Variabili().Imposta("ZOR_NOTAREL_FINTO", c.finto);
        RicevitoreFinto ricevitore;
        TNotarelWorker worker(&ricevitore, wav, midi);
        {
            const GuastoRinomina guasto(c.guasto);
            worker.Execute();
        }
        EXPECT_EQ(worker.FErrore.rfind(c.errore, 0), 0u) << worker.FErrore;
        EXPECT_EQ(std::string(c.errore).empty(), worker.FErrore.empty()) << worker.FErrore;
        const std::string atteso = c.contenuto;
        if (atteso == "nessuno") {
            EXPECT_FALSE(fs::exists(midi));
        } else if (atteso == "vecchio") {
            EXPECT_EQ(LeggiTesto(midi), "vecchio");
        } else {
            EXPECT_TRUE(HaNote(midi));
        }
        EXPECT_EQ(Avanzi(cartella), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(worker.FCartellaTemp));
        EXPECT_EQ(ricevitore.Fini, 1);
    }
}

TEST(ConversioneNotarel, CancelLeavesTheDestinationAndNoChild) {
    struct Caso {
        const char* nome;
        bool installato;  // false: the run installs first, through slow scripts
        int attesaMs;     // before the terminate request; -1: before the run starts
    };
    const Caso casi[] = {
        {"before the run", true, -1},
        {"while notarel runs", true, 600},
        {"while the scripts install", false, 600},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CasaProva casa;
        const std::string notarel = casa.file("bin/notarel");
        ScriviProgrammaFinto(casa.file("bin"), "notarel", "sleep 60 & echo $! > \"$HOME/nipote\"; wait");
        casa.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", c.installato ? notarel : casa.file("manca"));
        const std::string midi = casa.file("destinazione.mid");
        ScriviTesto(midi, "vecchio");
        RicevitoreFinto ricevitore;
        TNotarelWorker worker(&ricevitore, casa.file("brano.wav"), midi);
        worker.FScriptInstallazione = {ScriviProgrammaFinto(casa.file("tools"), "bootstrap_macos.sh",
                                                            "sleep 60 & echo $! > \"$HOME/nipote\"; wait"),
                                       ScriviProgrammaFinto(casa.file("tools"), "install_runtime.py", "")};
        if (c.attesaMs < 0) worker.Terminate();
        std::thread filo([&] { worker.Execute(); });
        if (c.attesaMs >= 0) {
            for (int i = 0; i < 500 && LeggiTesto(casa.file("nipote")).empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            worker.Terminate();
        }
        filo.join();
        EXPECT_TRUE(worker.FAnnullato);
        EXPECT_EQ(worker.FErrore, "");
        EXPECT_EQ(worker.FRiepilogo, "");
        EXPECT_EQ(EsitoConversioneNotarel(worker), "ANNULLATA");
        EXPECT_EQ(LeggiTesto(midi), "vecchio");
        EXPECT_EQ(ricevitore.Fini, 1);
        EXPECT_FALSE(fs::exists(worker.FCartellaTemp));
        if (const std::string nipote = LeggiTesto(casa.file("nipote")); !nipote.empty()) {
            EXPECT_TRUE(SparitoEntro(static_cast<pid_t>(std::stol(nipote)), 2000));
        }
    }
}

TEST(ConversioneNotarel, InstallFailuresInsideARun) {
    CasaProva casa;
    casa.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", casa.file("manca"));
    const std::string midi = casa.file("destinazione.mid");
    {
        SCOPED_TRACE("scripts missing");
        TNotarelWorker worker(nullptr, casa.file("brano.wav"), midi);
        worker.FScriptInstallazione = {casa.file("nessuno.sh"), casa.file("nessuno.py")};
        worker.Execute();
        EXPECT_EQ(worker.FErrore, "Il pacchetto di installazione automatica Notarel non è presente nell’app.");
    }
    {
        SCOPED_TRACE("scripts end without notarel");
        TNotarelWorker worker(nullptr, casa.file("brano.wav"), midi);
        worker.FScriptInstallazione = {ScriviProgrammaFinto(casa.file("tools"), "b.sh", "echo \"arg $1\""),
                                       casa.file("tools/b.sh")};
        worker.Execute();
        EXPECT_EQ(worker.FErrore, "Installazione automatica Notarel non riuscita.\narg " + casa.file("tools/b.sh") + "\n");
        EXPECT_FALSE(worker.FAnnullato);
    }
}

TEST(ConversioneNotarel, FloodedOutputKeepsItsLast8192Bytes) {
    CasaProva casa;
    casa.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE",
                             ScriviProgrammaFinto(casa.file("bin"), "notarel",
                                                  "i=0; while [ $i -lt 3000 ]; do echo \"riga $i\"; i=$((i+1)); done; exit 5"));
    TNotarelWorker worker(nullptr, casa.file("brano.wav"), casa.file("d.mid"));
    worker.Execute();
    const std::string prefisso = "Notarel exit code 5\n";
    ASSERT_EQ(worker.FErrore.rfind(prefisso, 0), 0u);
    EXPECT_EQ(worker.FErrore.size(), prefisso.size() + TNotarelWorker::kMaxCoda);
    EXPECT_TRUE(worker.FErrore.ends_with("riga 2999\n"));
}

// The share of its work Notarel last printed, which the window's time left follows; a number
// split between two writes is read whole.
TEST(ConversioneNotarel, ProgressIsTheLastPercentagePrinted) {
    struct Caso {
        const char* nome;
        const char* corpo;
        int32_t percento;
    };
    const Caso casi[] = {
        {"no progress", "echo 'Loading model...'", -1},
        {"one line redrawn", "printf 'Transcribing: 7%%\\rTranscribing: 42%%\\r\\n'; echo 'Done: 3 notes'", 42},
        {"split number", "printf 'Transcribing: 6'; sleep 0.2; printf '3%%\\r'", 63},
        {"not a share", "printf 'Transcribing: 9%%\\r'; echo 'gain 250%'", 9},
        {"done", "printf 'Transcribing: 99%%\\rTranscribing: 100%%\\r\\n'", 100},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CasaProva casa;
        casa.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", ScriviProgrammaFinto(casa.file("bin"), "notarel", c.corpo));
        TNotarelWorker worker(nullptr, casa.file("brano.wav"), casa.file("d.mid"));
        EXPECT_EQ(worker.FPercento, -1);
        worker.Execute();
        EXPECT_EQ(worker.FPercento, c.percento) << worker.FErrore;
    }
}

TEST(ConversioneNotarel, RiassuntoJsonNotarel) {
    const std::string testa = "Analisi strumenti Notarel sull’audio originale (ipotesi da verificare):";
    struct Caso {
        const char* nome;
        const char* json;  // nullptr: no file
        std::string atteso;
    };
    const Caso casi[] = {
        {"no file", nullptr, ""},
        {"not JSON", "{\"seconds\":", ""},
        {"root not an object", "[1,2]", ""},
        {"empty object", "{}", testa},
        {"integer and fractional seconds", "{\"seconds\": 12}", testa + "\nDurata analizzata (s): 12"},
        {"fractional seconds", "{\"seconds\": 7.05}", testa + "\nDurata analizzata (s): 7.05"},
        {"missing counts are 0", "{\"notes\": {\"transcribed\": 9, \"dropped\": 2}}",
         testa + "\nNote: trascritte 9, raggruppate 0, inserite 0, scartate 2"},
        {"notes not an object", "{\"notes\": 3}", testa},
        {"tracks",
         "{\"tracks\": [{\"name\": \"Basso\", \"program\": 33, \"notes\": 40},"
         " {\"name\": \"Piano\", \"program\": 0, \"notes\": 5},"
         " {\"name\": \"Kit\", \"program\": 0, \"notes\": 7, \"is_drum\": true},"
         " {\"notes\": 2}, 5, \"testo\"]}",
         testa + "\n- Basso: GM 34, 40 note\n- Piano: GM 1, 5 note\n- Kit: batteria, 7 note\n"
                 "- strumento non specificato: programma non indicato, 2 note"},
        {"tracks not an array", "{\"seconds\": 1, \"tracks\": {}}", testa + "\nDurata analizzata (s): 1"},
    };
    CartellaTest cartella;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string json = cartella.file("r.json");
        fs::remove(json);
        if (c.json) ScriviTesto(json, c.json);
        EXPECT_EQ(RiassuntoJsonNotarel(json), c.atteso);
    }
}

TEST(ConversioneNotarel, FormattaTempoResiduo) {
    const std::pair<int64_t, const char*> casi[] = {
        {3725, "1 h 2 min"}, {3600, "1 h 0 min"}, {125, "2 min 5 s"}, {60, "1 min 0 s"},
        {59, "59 s"},        {0, "0 s"},          {-3, "0 s"},
    };
    for (const auto& [secondi, testo] : casi) EXPECT_EQ(FormattaTempoResiduo(secondi), testo) << secondi;
}

TEST(ConversioneNotarel, LeggiDurataAudio) {
    struct Caso {
        const char* nome;
        const char* corpo;  // the fake ffprobe
        double atteso;
    };
    const Caso casi[] = {
        {"number", "echo 12.500000", 12.5},
        {"first line only", "echo ' 3.25 '; echo 9", 3.25},
        {"N/A", "echo N/A", 0},
        {"nothing", "exit 0", 0},
        {"failure", "echo 4.0; exit 1", 0},
        {"comma", "echo 4,5", 0},
    };
    CasaProva casa;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        casa.Variabili().Imposta("ZOR_FFPROBE_EXECUTABLE", ScriviProgrammaFinto(casa.file("bin"), "ffprobe", c.corpo));
        EXPECT_DOUBLE_EQ(LeggiDurataAudio(casa.file("x.wav")), c.atteso);
    }
    casa.Variabili().Togli("ZOR_FFPROBE_EXECUTABLE");
    const std::string wav = WavBreve(casa);
    EXPECT_GT(LeggiDurataAudio(wav), 1.0);
}

TEST(ConversioneNotarel, LogBlocks) {
    EXPECT_EQ(BloccoAvvioLogNotarel({"2026-05-06 07:08:09", "/a/b.wav", "/a/b.mid", 61.24, 30.5}),
              "--- Avvio conversione Notarel ---\nOra avvio: 2026-05-06 07:08:09\nAudio: /a/b.wav\nMIDI: /a/b.mid\n"
              "Durata audio (s): 61.2\nTempo stimato (s): 30");
    EXPECT_EQ(BloccoFineLogNotarel({"2026-05-06 07:09:09", "ERRORE", 59999, 31.5, "Notarel exit code 2\ncoda\n", ""}),
              "--- Fine conversione Notarel ---\nOra fine: 2026-05-06 07:09:09\nEsito: ERRORE\n"
              "Durata effettiva (s): 59\nTempo stimato iniziale (s): 32\nDettaglio errore:\nNotarel exit code 2\ncoda");
    CartellaTest cartella;
    AggiungiLogNotarel("  ", "niente");
    AggiungiLogNotarel(cartella.file("nuova/sotto/x.mid"), "uno");
    AggiungiLogNotarel(cartella.file("nuova/sotto/y.mid"), "due");
    EXPECT_EQ(LeggiTesto(cartella.file("nuova/sotto/LOG_NOTAREL.txt")), "uno\ndue\n");
}
