// The AI engine as the installer leaves it, with its real engines: the environment built in a
// temporary data folder through the installer job, then the separation, the generation, the
// lyrics aligner and the whole pipeline on a short song made here: espeak-ng words sung in
// the middle of a stereo mix over a fluidsynth accompaniment panned hard left and right.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ai/inventa_testi.h"
#include "ai/inventa_worker.h"
#include "ai/lavori_motore_ia.h"
#include "ai/motore_ia.h"
#include "ai/separazione_ia.h"
#include "platform/processo.h"
#include "services/lingua.h"
#include "support/ambiente_prova.h"
#include "support/canzone_parlata.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

// The build's resources folder, where the separation engine lies beside the scripts.
const std::string kHelper = std::string(TOBRISA_BUILD_DIR) + "/share/tobrisa/tools/inventa/";
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr uint32_t kFrequenza = 22050;

const std::string kTesto =
    "the quick brown fox jumps over the lazy dog\n"
    "seven small birds sing in the morning light\n"
    "and every river runs along the silver hills";

double Rms(const std::vector<double>& c) {
    double s = 0;
    for (double v : c) s += v * v;
    return c.empty() ? 0 : std::sqrt(s / static_cast<double>(c.size()));
}

double Db(double rapporto) { return 20 * std::log10(std::max(rapporto, 1e-12)); }

std::vector<double> TempiParlato(const std::string& cartella) {
    std::vector<double> tempi;
    std::ifstream in(cartella + "/tempi.txt");
    for (double t; in >> t;) tempi.push_back(t);
    return tempi;
}

// 16-bit PCM, as Python's wave module reads it.
bool Pcm16(const std::string& wav) {
    const platform::RisultatoProgramma r = platform::EseguiProgramma(
        "/usr/bin/python3", {"-c", "import sys, wave; w = wave.open(sys.argv[1]); sys.exit(w.getsampwidth() != 2)", wav});
    return r.avviato && r.codiceUscita == 0;
}

double Secondi(const std::string& wav) {
    const platform::RisultatoProgramma r = platform::EseguiProgramma(
        "/usr/bin/python3",
        {"-c", "import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() / w.getframerate())", wav});
    return r.codiceUscita == 0 ? std::stod(r.uscita) : -1;
}

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

double Trascorsi(std::chrono::steady_clock::time_point da) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - da).count();
}

class MotoreReale : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"/usr/bin/espeak-ng", "/usr/bin/fluidsynth", "/usr/bin/ffmpeg", kSoundFont,
                              "/usr/share/pocketsphinx/model/en-us/en-us"})
            if (!fs::exists(p)) GTEST_SKIP() << p << " missing";
        ambiente_.Imposta("XDG_DATA_HOME", dir_.file("dati"));
        ambiente_.Imposta("ZOR_CUDA_GUASTA", "");
        // The htdemucs model takes 5.5 GB and real time: only the separation's own test runs it.
        ambiente_.Imposta("ZOR_SEPARAZIONE", "centro");
        SetLanguage(langIT);
    }

    // The engine through the installer job, as the window starts it; the steps' percentages.
    std::vector<int32_t> Installa(bool fermaAlPrimoPasso = false) {
        std::vector<int32_t> percenti;
        TInstallaMotoreWorker* lavoro = nullptr;
        TInstallaMotoreWorker w({[&](int32_t p, const std::string&) {
                                     percenti.push_back(p);
                                     if (fermaAlPrimoPasso) lavoro->Termina();
                                 },
                                 [&](bool ok, bool annullato, const std::string& errore) {
                                     fine_ = {ok, annullato, errore};
                                 }},
                                kHelper + "installa_motore_macos.sh", PercorsoPythonSa3());
        lavoro = &w;
        w.Avvia();
        w.Attendi();
        return percenti;
    }
    void Motore() {
        Installa();
        ASSERT_TRUE(fine_.Ok) << fine_.Errore;
    }
    void Canzone() {
        const std::string errore = CreaCanzoneParlata(dir_.file("canzone"), kTesto, kSoundFont);
        ASSERT_TRUE(errore.empty()) << errore;
    }
    platform::RisultatoProgramma Python(const std::vector<std::string>& argomenti) {
        return platform::EseguiProgramma(PercorsoPythonSa3(), argomenti);
    }
    // Separates a song into <cartella>/htdemucs/<base>/; its output.
    std::string Separa(const std::string& canzone, const std::string& cartella) {
        const platform::RisultatoProgramma r =
            Python({"-m", "demucs.separate", "-n", "htdemucs", "--two-stems=vocals", "-d", "cpu", "-o", cartella, canzone});
        EXPECT_EQ(r.codiceUscita, 0) << r.uscita;
        return r.uscita;
    }

    struct TFine {
        bool Ok = false, Annullato = false;
        std::string Errore;
    } fine_;
    CartellaTest dir_;
    AmbienteProva ambiente_;
};

// The installer builds the environment from the system's python without any network, with
// its steps at 0, 25 ... 100 %, and can run again over it; a stop ends it with nothing left.
TEST_F(MotoreReale, InstallerThroughTheJob) {
    EXPECT_FALSE(RuntimePronto());
    const std::vector<int32_t> percenti = Installa();
    ASSERT_TRUE(fine_.Ok) << fine_.Errore;
    EXPECT_EQ(percenti, (std::vector<int32_t>{0, 12, 25, 37, 50, 62, 75, 87, 100}));
    EXPECT_TRUE(RuntimePronto());
    EXPECT_EQ(fs::path(PercorsoPythonSa3()).parent_path().parent_path(), fs::path(dir_.file("dati/Tobrisa/sa3-venv")));
    const platform::RisultatoProgramma moduli = Python({"-c", "import demucs.separate, zor_stable_audio, pocketsphinx"});
    EXPECT_EQ(moduli.codiceUscita, 0) << moduli.uscita;
    EXPECT_TRUE(fs::is_regular_file(PercorsoSa3Exe()));
    EXPECT_TRUE(MotoreSenzaModello()) << "the stand-in says it has no model";
    EXPECT_EQ(StatoPesi("medium", PercorsoPythonSa3(), kHelper, dir_.file("dati/Tobrisa/pesi")), "default")
        << "and needs no weights";
    Installa();
    EXPECT_TRUE(fine_.Ok) << "again over the installed engine: " << fine_.Errore;

    ambiente_.Imposta("XDG_DATA_HOME", dir_.file("altri"));
    Installa(true);
    EXPECT_TRUE(fine_.Annullato);
    EXPECT_FALSE(fine_.Ok);
    EXPECT_TRUE(ProcessiRimasti(dir_.percorso().string()).empty());
}

// The generation stand-in: exactly the asked length at the init audio's rate, the same bytes
// for the same seed and others for another; "cuda" fails through the developer hook.
TEST_F(MotoreReale, GenerationStandIn) {
    Motore();
    TFormatoWavProva f;
    f.Frequenza = 32000;
    ScriviWavProva(dir_.file("init.wav"), f, Sinusoide(330, 0.4, 32000, 32000 * 3, 2));
    const auto genera = [&](const std::string& uscita, const std::string& seme, const std::string& secondi,
                            const std::string& dispositivo = "cpu") {
        return platform::EseguiProgramma(PercorsoSa3Exe(), {"--model", "small-music", "--device", dispositivo, "-p", "x",
                                                            "--init-audio", dir_.file("init.wav"), "--init-noise-level",
                                                            "0.35", "--duration", secondi, "--seed", seme, "-o", uscita});
    };
    for (const char* secondi : {"7.5", "1"}) {
        const platform::RisultatoProgramma r = genera(dir_.file("a.wav"), "42", secondi);
        ASSERT_EQ(r.codiceUscita, 0) << r.uscita;
        EXPECT_NE(r.uscita.find("100%|"), std::string::npos);
        EXPECT_TRUE(Pcm16(dir_.file("a.wav")));
        EXPECT_DOUBLE_EQ(Secondi(dir_.file("a.wav")), std::stod(secondi));
    }
    genera(dir_.file("b.wav"), "42", "1");
    genera(dir_.file("c.wav"), "7", "1");
    EXPECT_EQ(Leggi(dir_.file("a.wav")), Leggi(dir_.file("b.wav")));
    EXPECT_NE(Leggi(dir_.file("a.wav")), Leggi(dir_.file("c.wav")));
    EXPECT_EQ(genera(dir_.file("d.wav"), "1", "1", "cuda").codiceUscita, 0);
    ambiente_.Imposta("ZOR_CUDA_GUASTA", "1");
    EXPECT_NE(genera(dir_.file("d.wav"), "1", "1", "cuda").codiceUscita, 0);
    EXPECT_EQ(genera(dir_.file("d.wav"), "1", "1", "cpu").codiceUscita, 0);
}

// What the mix's accompaniment stem holds beyond the accompaniment's own stem is the voice's
// leak, in dB against the voice; the real-time factor of the mix's separation.
struct TPerdita {
    double Db = 0, Rtf = 0;
    std::string Uscita;
};

// The voice in the middle of the mix is gone from the accompaniment stem, with the centre
// cancel and with the htdemucs model (which also gives the voice back: its SDR), or, when
// memory is short, the model's run says why it took the centre cancel.
TEST_F(MotoreReale, SeparationLeavesTheVoiceOut) {
    Motore();
    Canzone();
    const auto perdita = [&](const std::string& cartella) {
        TPerdita p;
        const auto inizio = std::chrono::steady_clock::now();
        p.Uscita = Separa(dir_.file("canzone/mix.wav"), dir_.file(cartella));
        p.Rtf = Trascorsi(inizio) / Secondi(dir_.file("canzone/mix.wav"));
        Separa(dir_.file("canzone/base.wav"), dir_.file(cartella));
        for (const char* stem : {"/htdemucs/mix/no_vocals.wav", "/htdemucs/mix/vocals.wav"})
            EXPECT_TRUE(Pcm16(dir_.file(cartella + stem))) << stem;
        const std::vector<double> senza = LeggiTuttiCampioni(dir_.file(cartella + "/htdemucs/mix/no_vocals.wav"));
        const std::vector<double> base = LeggiTuttiCampioni(dir_.file(cartella + "/htdemucs/base/no_vocals.wav"));
        EXPECT_EQ(senza.size(), base.size());
        std::vector<double> resto(std::min(senza.size(), base.size()));
        for (size_t i = 0; i < resto.size(); ++i) resto[i] = senza[i] - base[i];
        p.Db = Db(Rms(resto) / Rms(LeggiTuttiCampioni(dir_.file("canzone/voce.wav"))));
        return p;
    };
    const TPerdita centro = perdita("centro");
    std::printf("centre cancel: voice in the accompaniment stem %.1f dB; real-time factor %.3f\n", centro.Db, centro.Rtf);
    EXPECT_LE(centro.Db, -20.0);
    EXPECT_NE(centro.Uscita.find("cancellazione del centro"), std::string::npos);

    ambiente_.Togli("ZOR_SEPARAZIONE");
    const TPerdita modello = perdita("modello");
    if (modello.Uscita.find("htdemucs (onnxruntime)") == std::string::npos) {
        EXPECT_NE(modello.Uscita.find("memoria disponibile"), std::string::npos) << modello.Uscita;
        return;
    }
    // The voice the model gave back against the voice as it went in, both at the model's rate,
    // and the two stems against the song as the model took it: they add up to it, so no stretch
    // of either went missing.
    const auto a44 = [&](const std::string& nome) {
        const platform::RisultatoProgramma r = platform::EseguiProgramma(
            "/usr/bin/ffmpeg", {"-nostdin", "-loglevel", "error", "-i", "file:" + dir_.file("canzone/" + nome), "-af",
                                "aformat=channel_layouts=stereo,aresample=44100", "-c:a", "pcm_s16le",
                                "file:" + dir_.file("44_" + nome)});
        EXPECT_EQ(r.codiceUscita, 0) << r.uscita;
        return LeggiTuttiCampioni(dir_.file("44_" + nome));
    };
    const std::vector<double> voce = a44("voce.wav");
    const std::vector<double> resa = LeggiTuttiCampioni(dir_.file("modello/htdemucs/mix/vocals.wav"));
    std::vector<double> errore(std::min(voce.size(), resa.size()));
    for (size_t i = 0; i < errore.size(); ++i) errore[i] = resa[i] - voce[i];
    const double sdr = Db(Rms(voce) / Rms(errore));
    const std::vector<double> mix = a44("mix.wav");
    const std::vector<double> senza = LeggiTuttiCampioni(dir_.file("modello/htdemucs/mix/no_vocals.wav"));
    ASSERT_EQ(mix.size(), resa.size());
    ASSERT_EQ(mix.size(), senza.size());
    double scarto = 0;
    for (size_t i = 0; i < mix.size(); ++i) scarto = std::max(scarto, std::abs(resa[i] + senza[i] - mix[i]));
    EXPECT_LE(scarto * 32768, 2.0) << "largest gap between the stems' sum and the song, in 16-bit steps";
    std::printf("htdemucs: voice in the accompaniment stem %.1f dB; vocals SDR %.1f dB; real-time factor %.3f\n",
                modello.Db, sdr, modello.Rtf);
    EXPECT_LE(modello.Db, -18.5);
    EXPECT_GE(sdr, 17.0);
}

// The separation tells beforehand which way it takes: the hook's centre cancel, and without
// the hook the model, or the centre cancel with its own reason.
TEST_F(MotoreReale, SeparationSaysWhichWayItTakes) {
    Motore();
    const TSceltaSeparazione centro = SceltaSeparazione(PercorsoPythonSa3());
    EXPECT_TRUE(centro.Centro);
    EXPECT_EQ(centro.Perche, "scelta con ZOR_SEPARAZIONE");
    ambiente_.Togli("ZOR_SEPARAZIONE");
    const TSceltaSeparazione libera = SceltaSeparazione(PercorsoPythonSa3());
    EXPECT_EQ(libera.Centro, !libera.Perche.empty());
    EXPECT_NE(libera.Perche, centro.Perche);
}

// A run on "cuda" works unless the developer hook breaks it.
TEST_F(MotoreReale, SeparationOnABrokenGpu) {
    Motore();
    TFormatoWavProva f;
    ScriviWavProva(dir_.file("breve.wav"), f, Sinusoide(330, 0.4, 48000, 48000, 2));
    const std::vector<std::string> argomenti = {"-m", "demucs.separate", "-n", "htdemucs", "--two-stems=vocals", "-d",
                                                "cuda", "-o", dir_.file("sep"), dir_.file("breve.wav")};
    EXPECT_EQ(Python(argomenti).codiceUscita, 0);
    ambiente_.Imposta("ZOR_CUDA_GUASTA", "1");
    EXPECT_NE(Python(argomenti).codiceUscita, 0);
}

// The model's input spectrogram of a chunk against a plain DFT of the chunk reflected about
// its end samples, frame by frame, as the model was trained: the edges are where a padding
// fault shows.
TEST_F(MotoreReale, ModelSpectrogramReflectsTheChunkEdges) {
    if (!fs::exists("/usr/bin/node")) GTEST_SKIP() << "node missing";
    std::ofstream(dir_.file("spettro.mjs")) << "import { spettroIngresso } from '" << kHelper << R"(separazione/htdemucs.js';
const T = 5000, C = 2, HOP = 1024, N = 4096, BORDO = 1536, F = N / 2, le = Math.ceil(T / HOP);
const x = new Float32Array(C * T);
for (let i = 0, s = 1; i < x.length; i++) { s = (s * 16807) % 2147483647; x[i] = s / 2147483647 - 0.5; }
const z = spettroIngresso({ data: x, shape: [1, C, T] });
const campione = (c, j) => x[c * T + (j < 0 ? -j : j >= T ? 2 * (T - 1) - j : j)];
let errore = 0;
for (let c = 0; c < C; c++) for (let t = 0; t < le; t++) for (const f of [0, 1, 7, 300, 2047]) {
  const da = (t + 2) * HOP - BORDO - N / 2;
  let re = 0, im = 0;
  for (let m = 0; m < N; m++) {
    const v = campione(c, da + m) * (0.5 - 0.5 * Math.cos((2 * Math.PI * m) / N)) / Math.sqrt(N);
    re += v * Math.cos((2 * Math.PI * f * m) / N);
    im -= v * Math.sin((2 * Math.PI * f * m) / N);
  }
  const k = (c * F + f) * le + t;
  errore = Math.max(errore, Math.hypot(z.real.data[k] - re, z.imag.data[k] - im));
}
console.log(z.real.shape.join('x') + ' ' + errore);
)";
    const platform::RisultatoProgramma r = platform::EseguiProgramma("/usr/bin/node", {dir_.file("spettro.mjs")});
    ASSERT_EQ(r.codiceUscita, 0) << r.uscita << r.errori;
    std::istringstream uscita(r.uscita);
    std::string forma;
    double errore = 1;
    uscita >> forma >> errore;
    EXPECT_EQ(forma, "1x2x2048x5");
    EXPECT_LT(errore, 1e-4) << "largest gap to the plain transform";
}

// Starts within 100 ms of the spoken ones, in order.
double QuotaEntro100Ms(const std::vector<double>& attesi, const TParoleT& parole) {
    if (parole.size() != attesi.size()) return 0;
    size_t buone = 0;
    for (size_t i = 0; i < attesi.size(); ++i) buone += std::abs(parole[i].Inizio - attesi[i]) <= 0.1;
    return static_cast<double>(buone) / static_cast<double>(attesi.size());
}

struct TRiconosciute {
    size_t Parole = 0;  // recognised words that are the words spoken there
    double Quota = 0;   // the share of them that start within 100 ms of their spoken start
};

// A recognised word is right when it is the word spoken where its middle lies: each spoken
// word holds the time from its start to the next word's start (the last one a second).
TRiconosciute RiconosciuteEntro100Ms(const std::string& testo, const std::vector<double>& attesi,
                                     const TParoleT& parole) {
    std::vector<std::string> dette;
    std::istringstream in(testo);
    for (std::string p; in >> p;) dette.push_back(NormalizzaParola(p));
    if (dette.size() != attesi.size()) return {};
    TRiconosciute r;
    size_t buone = 0;
    for (const TParolaT& p : parole) {
        const double centro = (p.Inizio + p.Fine) / 2;
        for (size_t i = 0; i < attesi.size(); ++i) {
            const double fine = i + 1 < attesi.size() ? attesi[i + 1] : attesi[i] + 1;
            if (centro >= attesi[i] && centro < fine && dette[i] == p.Parola) {
                ++r.Parole;
                buone += std::abs(p.Inizio - attesi[i]) <= 0.1;
            }
        }
    }
    r.Quota = r.Parole == 0 ? 0 : static_cast<double>(buone) / static_cast<double>(r.Parole);
    return r;
}

// The known lyrics beside the voice are aligned to it word by word: the speech alone within
// 100 ms of its own times, and still most words on the vocal stem of the separation, which
// holds what sounds alike in both channels of the accompaniment too. Without lyrics the open
// decoding still writes timed words in the transcription format, at their times in the song.
TEST_F(MotoreReale, LyricsAlignToTheSungWords) {
    Motore();
    Canzone();
    Separa(dir_.file("canzone/mix.wav"), dir_.file("sep"));
    fs::create_directories(dir_.file("canto_Files"));
    const std::string voce = dir_.file("canto_Files/canto_voce.wav"), json = dir_.file("canto_Files/canto_testo.json");
    std::ofstream(dir_.file("canto_Files/canto.txt")) << "[Verse]\n" << kTesto << "\n";
    const std::vector<double> attesi = TempiParlato(dir_.file("canzone"));
    struct Caso {
        const char* voce;
        double minima;
    } casi[] = {{"canzone/voce.wav", 0.9}, {"sep/htdemucs/mix/vocals.wav", 0.8}};
    for (const Caso& c : casi) {
        fs::copy_file(dir_.file(c.voce), voce, fs::copy_options::overwrite_existing);
        const auto inizio = std::chrono::steady_clock::now();
        const platform::RisultatoProgramma r =
            Python({kHelper + "zor_trascrivi.py", voce, "-o", json, "--lang", "en", "--models-dir", dir_.file("whisper")});
        const double rtf = Trascorsi(inizio) / Secondi(voce);
        ASSERT_EQ(r.codiceUscita, 0) << r.uscita;
        EXPECT_GE(PercentualeDaRiga(r.uscita), 100);
        TParoleT parole;
        CaricaParoleJson(json, parole);
        const double quota = QuotaEntro100Ms(attesi, parole);
        std::printf("%s: word starts within 100 ms: %.0f %% of %zu; real-time factor %.3f\n", c.voce, 100 * quota,
                    attesi.size(), rtf);
        EXPECT_GE(quota, c.minima) << c.voce;
    }
    const nlohmann::json j = nlohmann::json::parse(Leggi(json));
    ASSERT_EQ(j["segments"].size(), 3u) << "one segment per line";
    EXPECT_EQ(j["segments"][1]["text"], " seven small birds sing in the morning light");

    fs::remove(dir_.file("canto_Files/canto.txt"));
    fs::remove(json);
    const platform::RisultatoProgramma aperta =
        Python({kHelper + "zor_trascrivi.py", voce, "-o", json, "--lang", "auto", "--models-dir", dir_.file("whisper"),
                "--device", "cpu"});
    ASSERT_EQ(aperta.codiceUscita, 0) << aperta.uscita;
    TParoleT libere;
    EXPECT_GT(CaricaParoleJson(json, libere), 5);

    // The open decoding gives times in the song, not in the speech it kept: the voice with 10 s
    // more of silence before it (an 11 s lead-in).
    fs::remove(json);
    const platform::RisultatoProgramma ritardo = platform::EseguiProgramma(
        "/usr/bin/ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", "file:" + dir_.file("canzone/voce.wav"), "-af",
                            "adelay=10000:all=1", "file:" + voce});
    ASSERT_EQ(ritardo.codiceUscita, 0) << ritardo.uscita;
    const platform::RisultatoProgramma tarda =
        Python({kHelper + "zor_trascrivi.py", voce, "-o", json, "--lang", "auto", "--models-dir", dir_.file("whisper")});
    ASSERT_EQ(tarda.codiceUscita, 0) << tarda.uscita;
    TParoleT dopoSilenzio;
    CaricaParoleJson(json, dopoSilenzio);
    std::vector<double> spostati = attesi;
    for (double& t : spostati) t += 10;
    const TRiconosciute riconosciute = RiconosciuteEntro100Ms(kTesto, spostati, dopoSilenzio);
    std::printf("open decoding after an 11 s lead-in: %zu words of the text recognised, %.0f %% within 100 ms\n",
                riconosciute.Parole, 100 * riconosciute.Quota);
    EXPECT_GT(riconosciute.Parole, 5u);
    EXPECT_GE(riconosciute.Quota, 0.9);

    EXPECT_NE(Python({kHelper + "zor_trascrivi.py", dir_.file("manca.wav"), "-o", json, "--lang", "en", "--models-dir",
                      dir_.file("whisper")})
                  .uscita.find("ERRORE"),
              std::string::npos);
}

// The whole job on the installed engine: the song's vocals separated, its saved lyrics
// aligned into the transcription, a new backing of the song's length moved into place.
TEST_F(MotoreReale, PipelineEndToEnd) {
    Motore();
    Canzone();
    fs::create_directories(dir_.file("musica/canto_Files"));
    fs::copy_file(dir_.file("canzone/mix.wav"), dir_.file("musica/canto.wav"));
    std::ofstream(dir_.file("musica/canto_Files/canto.txt")) << kTesto << "\n";
    TIngressiInventa in;
    in.Python = PercorsoPythonSa3();
    in.StableAudio = PercorsoSa3Exe();
    in.Ingresso = dir_.file("musica/canto.wav");
    in.Variazione = 0.35;
    in.Destinazione = dir_.file("musica/canto_IA.wav");
    in.Modello = "small-music";
    in.CartellaHelper = kHelper;
    in.CartellaDati = dir_.file("dati/Tobrisa/pesi");
    in.Trascrivi = true;
    in.Lingua = "en";
    ambiente_.Imposta("ZOR_GPU_RISPOSTA", "GPU|none|nessuna scheda|0");
    bool ok = false, testiOk = false;
    std::string errore, erroreTesti;
    TInventaWorker w({nullptr, [&](bool o, bool, const std::string&, const std::string& e, bool t, const std::string& et) {
                          ok = o;
                          errore = e;
                          testiOk = t;
                          erroreTesti = et;
                      }},
                     in);
    const auto inizio = std::chrono::steady_clock::now();
    w.Avvia();
    w.Attendi();
    const double durata = Secondi(in.Ingresso);
    std::printf("pipeline real-time factor %.3f on %.1f s\n", Trascorsi(inizio) / durata, durata);
    ASSERT_TRUE(ok) << errore;
    EXPECT_TRUE(testiOk) << erroreTesti;
    EXPECT_TRUE(Pcm16(in.Destinazione));
    EXPECT_NEAR(Secondi(in.Destinazione), durata, 1.0);
    TParoleT parole;
    CaricaParoleJson(dir_.file("musica/canto_Files/canto_testo.json"), parole);
    EXPECT_GE(QuotaEntro100Ms(TempiParlato(dir_.file("canzone")), parole), 0.8) << "on the separated vocals";
    EXPECT_TRUE(fs::exists(dir_.file("musica/canto_Files/canto_voce.wav")));
    EXPECT_TRUE(fs::exists(dir_.file("musica/canto_IA.intro.txt")));
    EXPECT_NE(Leggi(dir_.file("musica/canto_Files/canto.log")).find("Esito: riuscito"), std::string::npos);
}

}  // namespace
