#include "ai/inventa_worker.h"
#include "ai/testi_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/cartella_temp.h"
#include "services/lingua.h"
#include "support/ambiente_prova.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/programmi_finti.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

std::vector<std::string> Righe(const std::string& percorso) {
    std::vector<std::string> righe;
    std::ifstream in(percorso);
    for (std::string r; std::getline(in, r);) righe.push_back(r);
    return righe;
}

TEST(InventaProgresso, PercentageOfAChunk) {
    struct Caso {
        const char* blocco;
        int32_t p;
    } casi[] = {
        {"12%|## 47%|####", 47}, {"... 100%|", 100}, {"abc%|", -1}, {"47% |", -1}, {"5%|x 3 %|", -1},
        {"%|", -1},              {"7", -1},          {"", -1},      {"003%|", 3},
    };
    for (const Caso& c : casi) EXPECT_EQ(PercentualeDaRiga(c.blocco), c.p) << c.blocco;
}

TEST(InventaProgresso, PartLinesOfTheSplit) {
    const std::vector<TParteInventa> parti =
        PartiDaUscita("rumore\n  PART|p1.wav|0\nPART||30\nPART|p2.wav|x\nPART|p3.wav| 45 \nPART|p4.wav\nPARTE|no|3\n");
    ASSERT_EQ(parti.size(), 4u);
    EXPECT_EQ(parti[0].Nome, "p1.wav");
    EXPECT_EQ(parti[0].Secondi, 120);
    EXPECT_EQ(parti[1].Secondi, 120);
    EXPECT_EQ(parti[2].Secondi, 45);
    EXPECT_EQ(parti[3].Nome, "p4.wav");
    EXPECT_TRUE(PartiDaUscita("nessuna parte\n").empty());
}

// The stand-in of demucs.separate: answers "--scelta" with SCELTA; otherwise records its
// arguments, prints two progress chunks and copies the song into both stems; CUDA_ROTTA fails
// it on the GPU, LENTO=demucs makes it hang.
const char* const kDemucsFinto = R"(import os, shutil, sys, time
a = sys.argv[1:]
if a == ["--scelta"]: print(os.environ["SCELTA"]); sys.exit(0)
open(os.environ["REGISTRO"], "a").write("demucs " + " ".join(a) + "\n")
dev, out, song = a[a.index("-d") + 1], a[a.index("-o") + 1], a[-1]
if dev == "cuda" and os.environ.get("CUDA_ROTTA"):
    print("CUDA error: out of memory", flush=True); sys.exit(1)
print("37%|#", flush=True)
time.sleep(0.2)  # its own chunk
if os.environ.get("LENTO") == "demucs": time.sleep(30)
d = os.path.join(out, "htdemucs", os.path.splitext(os.path.basename(song))[0])
os.makedirs(d, exist_ok=True)
shutil.copy(song, os.path.join(d, "no_vocals.wav")); shutil.copy(song, os.path.join(d, "vocals.wav"))
print("100%|##########", flush=True)
)";

// The weights download: records its arguments and prints one progress chunk.
const char* const kPesiFinto = R"(import os, sys
open(os.environ["REGISTRO"], "a").write("pesi " + " ".join(sys.argv[1:]) + "\n")
print("50%|###", flush=True)
)";

// The transcription: records its arguments and writes one segment, or fails with TESTI_CODICE
// after a long message; LENTO=testi makes it hang.
const char* const kTrascriviFinto = R"(import json, os, sys, time
a = sys.argv[1:]
open(os.environ["REGISTRO"], "a").write("trascrivi " + " ".join(a) + "\n")
print("37%|", flush=True)
if os.environ.get("LENTO") == "testi": time.sleep(30)
if os.environ["TESTI_CODICE"] != "0": print("x" * 1000 + "modello mancante"); sys.exit(int(os.environ["TESTI_CODICE"]))
json.dump({"segments": [{"start": 1, "end": 2, "text": " ciao", "words": [[1, 2, " ciao"]]}]}, open(a[a.index("-o") + 1], "w"))
)";

// stable-audio: records its arguments and writes a WAV of the asked length from its init audio;
// CUDA_ROTTA fails it on the GPU, LENTO=stable makes it hang.
const char* const kStableAudioFinto = R"(#!/usr/bin/python3
import os, sys, time, wave
a = sys.argv[1:]
open(os.environ["REGISTRO"], "a").write("stable " + " ".join(a) + "\n")
if a[a.index("--device") + 1] == "cuda" and os.environ.get("CUDA_ROTTA"): sys.exit(3)
if os.environ.get("LENTO") == "stable": time.sleep(30)
w = wave.open(a[a.index("--init-audio") + 1])
fr = w.getframerate(); n = int(float(a[a.index("--duration") + 1]) * fr)
dati = w.readframes(w.getnframes()) or bytes(4)
blocco = 2 * w.getnchannels()
dati = (dati * (n * blocco // len(dati) + 1))[:n * blocco]
o = wave.open(a[a.index("-o") + 1], "wb"); o.setnchannels(w.getnchannels()); o.setsampwidth(2); o.setframerate(fr)
o.writeframes(dati); o.close()
print("50%|##", flush=True); time.sleep(0.2); print("100%|####", flush=True)
)";

// What one run of the job reported.
struct TCorsa {
    std::vector<int32_t> Percenti;
    std::vector<std::string> Passi;
    bool Finita = false, Ok = false, Annullato = false, TestiOk = false;
    std::string Errore, ErroreTesti, NotaGpu;
};

// The pipeline on stand-ins of the engine's programs: python is the system's python3, with a
// demucs.separate module of the test's on its path that copies the song into both stems; the
// helper scripts are the project's zor_audio.py and small ones of the test; stable-audio
// writes a WAV of the asked length from its init audio. Each stand-in records its arguments.
class InventaWorker : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { SetLanguage(langIT); }

    // The names in the private temporary folder.
    std::set<std::string> Temp() const;
    // A mono 16-bit song of the given seconds at 8 kHz.
    std::string Canzone(int secondi, const std::string& nome = "canzone.wav");
    TIngressiInventa Genera(const std::string& canzone, const std::string& modello);
    // Runs the job to its end; with fermaIn, it is stopped once that stand-in has started
    // (its line is in the record), however long the steps before it took.
    TCorsa Esegui(const TIngressiInventa& in, const char* fermaIn = nullptr);
    // The recorded argument lines of one stand-in, without its name.
    std::vector<std::string> Registro(const char* programma) const;
    static int32_t Secondi(const std::string& wav) {
        return static_cast<int32_t>(LeggiTuttiCampioni(wav).size() / 8000);
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    std::string registro_ = dir_.file("registro.txt"), helper_ = dir_.file("helper") + "/", python_, stable_;
    std::set<std::string> tempPrima_;
};

void InventaWorker::SetUp() {
    SetLanguage(langIT);
    const fs::path moduli = dir_.file("moduli/demucs");
    fs::create_directories(moduli);
    std::ofstream(moduli / "__init__.py") << "";
    std::ofstream(moduli / "separate.py") << kDemucsFinto;
    ambiente_.Imposta("PYTHONPATH", dir_.file("moduli"));
    ambiente_.Imposta("REGISTRO", registro_);
    ambiente_.Imposta("CUDA_ROTTA", "");
    ambiente_.Imposta("LENTO", "");
    ambiente_.Imposta("SCELTA", "SEPARAZIONE|htdemucs|");
    ambiente_.Imposta("GPU", "GPU|none|nessuna scheda|0");
    ambiente_.Imposta("TESTI_CODICE", "0");
    python_ = ScriviProgrammaFinto(dir_.file("bin"), "python", "exec /usr/bin/python3 \"$@\"");
    fs::create_directories(helper_);
    fs::copy_file(std::string(TOBRISA_SOURCE_DIR) + "/resources/share/tools/inventa/zor_audio.py",
                  helper_ + "zor_audio.py");
    std::ofstream(helper_ + "zor_gpu.py") << "import os\nprint('probe')\nprint(os.environ['GPU'])\n";
    std::ofstream(helper_ + "zor_pesi.py") << kPesiFinto;
    std::ofstream(helper_ + "zor_trascrivi.py") << kTrascriviFinto;
    stable_ = dir_.file("bin/stable-audio");
    std::ofstream(stable_) << kStableAudioFinto;
    fs::permissions(stable_, fs::perms::owner_all);
    tempPrima_ = Temp();
}

std::set<std::string> InventaWorker::Temp() const {
    std::set<std::string> nomi;
    for (const auto& v : fs::directory_iterator(platform::CartellaTemporanea()))
        nomi.insert(v.path().filename().string());
    return nomi;
}

std::string InventaWorker::Canzone(int secondi, const std::string& nome) {
    const std::string percorso = dir_.file("musica/" + nome);
    fs::create_directories(fs::path(percorso).parent_path());
    TFormatoWavProva f;
    f.Canali = 1;
    f.Frequenza = 8000;
    ScriviWavProva(percorso, f, Sinusoide(220, 0.3, 8000, int64_t{8000} * secondi));
    return percorso;
}

TIngressiInventa InventaWorker::Genera(const std::string& canzone, const std::string& modello) {
    TIngressiInventa in;
    in.Python = python_;
    in.StableAudio = stable_;
    in.Ingresso = canzone;
    in.Variazione = 0.2;
    in.Destinazione = dir_.file("uscita/nuova.wav");
    in.Modello = modello;
    in.CartellaHelper = helper_;
    in.CartellaDati = dir_.file("pesi");
    in.Lingua = "it";
    in.IndirizzoPesi = "https://esempio.invalid/zor_pesi";
    return in;
}

TCorsa InventaWorker::Esegui(const TIngressiInventa& in, const char* fermaIn) {
    TCorsa c;
    TInventaWorker w({[&](int32_t p, const std::string& passo, int32_t, int64_t) {
                          c.Percenti.push_back(p);
                          if (c.Passi.empty() || c.Passi.back() != passo) c.Passi.push_back(passo);
                      },
                      [&](bool ok, bool annullato, const std::string& dest, const std::string& errore, bool testiOk,
                          const std::string& erroreTesti) {
                          EXPECT_EQ(dest, in.Destinazione);
                          c.Finita = true;
                          c.Ok = ok;
                          c.Annullato = annullato;
                          c.Errore = errore;
                          c.TestiOk = testiOk;
                          c.ErroreTesti = erroreTesti;
                      }},
                     in);
    w.Avvia();
    if (fermaIn != nullptr) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Registro(fermaIn).empty() && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        w.Termina();
    }
    w.Attendi();
    c.NotaGpu = w.Log.NotaGpu;
    EXPECT_TRUE(c.Finita);
    EXPECT_EQ(Temp(), tempPrima_) << "no work folder left";
    EXPECT_FALSE(fs::exists(dir_.file("uscita/nuova.zor-part.wav")));
    EXPECT_TRUE(ProcessiRimasti(dir_.percorso().string()).empty());
    return c;
}

std::vector<std::string> InventaWorker::Registro(const char* programma) const {
    const std::string prefisso = std::string(programma) + " ";
    std::vector<std::string> righe;
    for (const std::string& r : Righe(registro_))
        if (r.rfind(prefisso, 0) == 0) righe.push_back(r.substr(prefisso.size()));
    return righe;
}

// One generation run with the lyrics: the ranges 0-20, 20-30, 30-100, the result, its title
// file, the transcription and the run report; every program's command line.
TEST_F(InventaWorker, GenerationWithLyrics) {
    TIngressiInventa in = Genera(Canzone(30), "small-music");
    in.Trascrivi = true;
    in.Prompt = "  ";
    const TCorsa c = Esegui(in);
    ASSERT_TRUE(c.Ok) << c.Errore;
    EXPECT_TRUE(c.TestiOk) << c.ErroreTesti;
    EXPECT_TRUE(std::is_sorted(c.Percenti.begin(), c.Percenti.end()));
    for (int32_t p : {0, 7, 20, 23, 30, 65, 99, 100})
        EXPECT_NE(std::find(c.Percenti.begin(), c.Percenti.end(), p), c.Percenti.end()) << p;
    EXPECT_EQ(c.Passi.front(), "Separazione della voce (Demucs)");
    EXPECT_NE(std::find(c.Passi.begin(), c.Passi.end(),
                        "Nuovo arrangiamento (Stable Audio Small) - elaborazione in corso, pu\xC3\xB2 richiedere qualche minuto"),
              c.Passi.end());
    EXPECT_EQ(Secondi(in.Destinazione), 30);
    EXPECT_EQ(Righe(dir_.file("uscita/nuova.intro.txt")),
              (std::vector<std::string>{"canzone", "Base creata con Tobrisa (arrangiamento IA)"}));
    EXPECT_TRUE(fs::exists(dir_.file("musica/canzone_Files/canzone_voce.wav")));
    EXPECT_NE(Leggi(dir_.file("musica/canzone_Files/canzone_testo.json")).find("ciao"), std::string::npos);

    const std::vector<std::string> demucs = Registro("demucs");
    ASSERT_EQ(demucs.size(), 1u);
    EXPECT_EQ(demucs[0].substr(0, 44), "-n htdemucs --two-stems=vocals -d cpu -o " + platform::CartellaTemporanea().substr(0, 3));
    EXPECT_NE(demucs[0].find(" " + in.Ingresso), std::string::npos);
    EXPECT_EQ(Registro("trascrivi"),
              std::vector<std::string>{dir_.file("musica/canzone_Files/canzone_voce.wav") + " -o " +
                                       platform::CartellaTemporanea() + demucs[0].substr(demucs[0].find("zor_inventa_"), 18) +
                                       "/testo.json --lang it --models-dir " + dir_.file("pesi") + "/whisper --device cpu"});
    const std::vector<std::string> stable = Registro("stable");
    ASSERT_EQ(stable.size(), 1u);
    EXPECT_EQ(stable[0].substr(0, 60), "--model small-music --device cpu -p instrumental music --ini");
    EXPECT_NE(stable[0].find("/htdemucs/canzone/no_vocals.wav --init-noise-level 0.20 --duration 30 -o " +
                             dir_.file("uscita/nuova.zor-part.wav")),
              std::string::npos)
        << stable[0];
    EXPECT_TRUE(Registro("pesi").empty());

    const std::string log = Leggi(dir_.file("musica/canzone_Files/canzone.log"));
    for (const char* riga : {"Brano: canzone.wav (0:30)\n", "Operazione: Genera (nuovo arrangiamento), modello small-music, variazione 0.20\n",
                             "Trascrizione del testo: si (lingua it)\n", "Scheda grafica: nessuna GPU usata (nessuna scheda)\n",
                             "Dispositivi: Demucs cpu, Whisper cpu, Stable Audio cpu\n", "Esito: riuscito\n\n"})
        EXPECT_NE(log.find(riga), std::string::npos) << riga << log;
    EXPECT_EQ(log.find("Stile: "), std::string::npos);
}

// Without the memory for the model the separation is the centre cancel, which takes out more
// than the voice: the step and the run report name it instead of Demucs.
TEST_F(InventaWorker, TheCentreCancelIsNamedInsteadOfTheModel) {
    ambiente_.Imposta("SCELTA", "SEPARAZIONE|centro|memoria disponibile 3.1 GB, sotto 8 GB");
    TIngressiInventa in = Genera(Canzone(10), "");
    in.Genera = false;
    in.StableAudio.clear();
    TCorsa c = Esegui(in);
    ASSERT_TRUE(c.Ok) << c.Errore;
    EXPECT_EQ(c.Passi.front(), "Separazione della voce (cancellazione del centro)");
    const std::string log = Leggi(dir_.file("musica/canzone_Files/canzone.log"));
    for (const char* riga : {"Separazione della voce: cancellazione del centro al posto di Demucs (memoria disponibile 3.1 GB, "
                             "sotto 8 GB): la base perde anche gli strumenti al centro del mix\n",
                             "Dispositivi: cancellazione del centro, Whisper cpu, Stable Audio cpu\n",
                             "  Separazione della voce (cancellazione del centro): "})
        EXPECT_NE(log.find(riga), std::string::npos) << riga << log;
    EXPECT_EQ(log.find("Demucs cpu"), std::string::npos) << log;

    SetLanguage(langEN);
    c = Esegui(in);
    ASSERT_TRUE(c.Ok) << c.Errore;
    EXPECT_EQ(c.Passi.front(), "Separating the vocals (centre cancel)");
}

// "medium" above 120 s is split into parts generated one by one and joined; the excerpt makes
// a 120-second input of one run; 380 s is taken and 381 s refused.
TEST_F(InventaWorker, PartsExcerptAndLimits) {
    TIngressiInventa in = Genera(Canzone(130), "medium");
    in.PesiMancanti = true;
    in.AmbientePesi = true;
    TCorsa c = Esegui(in);
    ASSERT_TRUE(c.Ok) << c.Errore;
    EXPECT_EQ(Registro("pesi"), std::vector<std::string>{"download medium --home " + dir_.file("pesi") +
                                                          " --url https://esempio.invalid/zor_pesi"});
    const std::vector<std::string> stable = Registro("stable");
    ASSERT_EQ(stable.size(), 2u);
    EXPECT_NE(stable[0].find("parte01.wav --init-noise-level 0.20 --duration 100 --seed 42 -o "), std::string::npos) << stable[0];
    EXPECT_NE(stable[1].find("parte02.gen.wav"), std::string::npos) << stable[1];
    EXPECT_NE(std::find(c.Passi.begin(), c.Passi.end(), "Nuovo arrangiamento (Stable Audio Medium, parte 2/2)"), c.Passi.end());
    EXPECT_EQ(c.Passi.back().rfind("Unione delle parti - elaborazione in corso", 0), 0u) << c.Passi.back();
    EXPECT_EQ(Secondi(in.Destinazione), 130);
    for (int32_t p : {25, 40, 69, 98, 100})  // download 0-25, separation 25-40, parts 40-98, join 98-100
        EXPECT_NE(std::find(c.Percenti.begin(), c.Percenti.end(), p), c.Percenti.end()) << p;

    fs::remove(registro_);
    in = Genera(Canzone(200), "medium");
    in.Anteprima = true;
    c = Esegui(in);
    ASSERT_TRUE(c.Ok) << c.Errore;
    ASSERT_EQ(Registro("stable").size(), 1u);
    EXPECT_NE(Registro("stable")[0].find("anteprima.wav --init-noise-level 0.20 --duration 120 -o"), std::string::npos);

    for (const auto& [secondi, ok] : {std::pair{380, true}, std::pair{381, false}}) {
        c = Esegui(Genera(Canzone(secondi), "small-music"));
        EXPECT_EQ(c.Ok, ok) << secondi;
        const std::string atteso = ok ? "" : "Il brano dura pi\xC3\xB9 di 6 minuti e 20 secondi: \xC3\xA8 il limite del modello IA.";
        EXPECT_EQ(c.Errore, atteso);
    }
}

// A GPU that fails is replaced by the CPU once, with the note naming the step; the devices
// follow the probe.
TEST_F(InventaWorker, GpuFailureRepeatedOnTheCpu) {
    ambiente_.Imposta("GPU", "GPU|Scheda|x|16");
    ambiente_.Imposta("CUDA_ROTTA", "1");
    const TCorsa c = Esegui(Genera(Canzone(10), "small-music"));
    ASSERT_TRUE(c.Ok) << c.Errore;
    const std::vector<std::string> demucs = Registro("demucs");
    ASSERT_EQ(demucs.size(), 2u);
    EXPECT_NE(demucs[0].find("-d cuda"), std::string::npos);
    EXPECT_NE(demucs[1].find("-d cpu"), std::string::npos);
    EXPECT_EQ(c.NotaGpu,
              "Separazione della voce (Demucs): la GPU non ha funzionato (Operazione non riuscita (codice 1)), ripetuto su CPU. "
              "Nuovo arrangiamento (Stable Audio Small): la GPU non ha funzionato (Operazione non riuscita (codice 3)), "
              "ripetuto su CPU. ");
    const std::string log = Leggi(dir_.file("musica/canzone_Files/canzone.log"));
    EXPECT_NE(log.find("Dispositivi: Demucs cuda, Whisper cuda, Stable Audio cuda\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Scheda grafica: Scheda, memoria libera 16.0 GB\n"), std::string::npos) << log;
}

// A backing only moves the vocal-free stem into place over the old file; a failing
// transcription leaves the earlier one and the pipeline goes on.
TEST_F(InventaWorker, BackingOnlyAndFailedLyrics) {
    TIngressiInventa in = Genera(Canzone(12), "");
    in.Genera = false;
    in.StableAudio.clear();
    in.Trascrivi = true;
    fs::create_directories(dir_.file("uscita"));
    std::ofstream(in.Destinazione) << "vecchia";
    fs::create_directories(dir_.file("musica/canzone_Files"));
    std::ofstream(dir_.file("musica/canzone_Files/canzone_testo.json")) << "precedente";
    ambiente_.Imposta("TESTI_CODICE", "2");
    SetLanguage(langEN);
    const TCorsa c = Esegui(in);
    ASSERT_TRUE(c.Ok) << c.Errore;
    EXPECT_FALSE(c.TestiOk);
    EXPECT_EQ(c.ErroreTesti.substr(0, 24), "Operation failed (code 2");
    EXPECT_NE(c.ErroreTesti.find("modello mancante"), std::string::npos);
    EXPECT_EQ(Leggi(dir_.file("musica/canzone_Files/canzone_testo.json")), "precedente");
    EXPECT_EQ(Secondi(in.Destinazione), 12);
    EXPECT_EQ(Righe(dir_.file("uscita/nuova.intro.txt")), (std::vector<std::string>{"canzone", "Backing track made with Tobrisa"}));
    EXPECT_EQ(c.Percenti.front(), 0);
    EXPECT_NE(std::find(c.Percenti.begin(), c.Percenti.end(), 70), c.Percenti.end()) << "separation 0-70";
    EXPECT_TRUE(Registro("stable").empty());
}

// A stop in each program ends the run as cancelled: the destination stays as it was, and so
// does the earlier transcription until a new one is complete; nothing of the run is left.
TEST_F(InventaWorker, StopAtEveryStep) {
    for (const char* lento : {"demucs", "testi", "stable"}) {
        SCOPED_TRACE(lento);
        ambiente_.Imposta("LENTO", lento);
        TIngressiInventa in = Genera(Canzone(5), "small-music");
        in.Trascrivi = true;
        fs::create_directories(dir_.file("uscita"));
        std::ofstream(in.Destinazione) << "vecchia";
        fs::create_directories(dir_.file("musica/canzone_Files"));
        std::ofstream(dir_.file("musica/canzone_Files/canzone_testo.json")) << "precedente";
        const TCorsa c = Esegui(in, lento == std::string("testi") ? "trascrivi" : lento);
        EXPECT_TRUE(c.Annullato);
        EXPECT_FALSE(c.Ok);
        EXPECT_EQ(Leggi(in.Destinazione), "vecchia");
        const std::string testi = Leggi(dir_.file("musica/canzone_Files/canzone_testo.json"));
        EXPECT_EQ(testi == "precedente", std::string(lento) != "stable") << testi;
        const std::string log = Leggi(dir_.file("musica/canzone_Files/canzone.log"));
        EXPECT_NE(log.rfind("Esito: annullato\nFase in corso: "), std::string::npos) << log;
    }
}

// The editor's transcription job: the separation only when the vocals file is missing (37
// in its output is 18 %, in the script's after it 68 %), a failing script with its code and
// the last 600 bytes, and a stop during the transcription that keeps the earlier result.
TEST_F(InventaWorker, LyricsJob) {
    const std::string canzone = Canzone(4);
    const std::string voce = dir_.file("musica/canzone_Files/canzone_voce.wav");
    const std::string json = dir_.file("musica/canzone_Files/canzone_testo.json");
    struct TEsito {
        std::vector<int32_t> Percenti;
        bool Ok = false, Annullato = false;
        std::string Errore;
    };
    const auto corsa = [&](int fermaDopoMs = 0) {
        TEsito e;
        TTestiWorker w({[&](int32_t p, const std::string&) { e.Percenti.push_back(p); },
                        [&](bool ok, bool annullato, const std::string& errore) {
                            e.Ok = ok;
                            e.Annullato = annullato;
                            e.Errore = errore;
                        }},
                       python_, helper_, canzone, voce, json, "auto", dir_.file("pesi") + "/whisper");
        w.Avvia();
        if (fermaDopoMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fermaDopoMs));
            w.Termina();
        }
        w.Attendi();
        EXPECT_EQ(Temp(), tempPrima_);
        EXPECT_TRUE(ProcessiRimasti(dir_.percorso().string()).empty());
        return e;
    };
    TEsito e = corsa();
    ASSERT_TRUE(e.Ok) << e.Errore;
    EXPECT_EQ(e.Percenti, (std::vector<int32_t>{0, 18, 50, 50, 50, 68, 100}));  // 100 %| pins, the end, the next start
    EXPECT_TRUE(fs::exists(voce));
    EXPECT_NE(Leggi(json).find("ciao"), std::string::npos);
    ASSERT_EQ(Registro("trascrivi").size(), 1u);
    EXPECT_EQ(Registro("trascrivi")[0].substr(0, voce.size() + 4), voce + " -o ");
    EXPECT_NE(Registro("trascrivi")[0].find("testo.json --lang auto --models-dir " + dir_.file("pesi") + "/whisper"),
              std::string::npos);

    e = corsa();  // the vocals are there now
    EXPECT_EQ(e.Percenti, (std::vector<int32_t>{0, 37, 100}));
    EXPECT_EQ(Registro("demucs").size(), 1u);

    std::ofstream(json) << "precedente";
    ambiente_.Imposta("TESTI_CODICE", "2");
    e = corsa();
    EXPECT_FALSE(e.Ok);
    EXPECT_EQ(e.Errore, "Operazione non riuscita (codice 2)\n" + std::string(600 - 17, 'x') + "modello mancante\n");
    EXPECT_EQ(Leggi(json), "precedente");

    ambiente_.Imposta("TESTI_CODICE", "0");
    ambiente_.Imposta("LENTO", "testi");
    e = corsa(1000);
    EXPECT_TRUE(e.Annullato);
    EXPECT_EQ(e.Errore, "");
    EXPECT_EQ(Leggi(json), "precedente");
    EXPECT_TRUE(fs::exists(voce));
}

}  // namespace
