// The in-process EBU R128 meter beside ffmpeg's ebur128 filter on real fluidsynth renders of
// songs and of single channels, on their mono, 16-bit and 48 kHz copies and on the edge
// cases: silence, a file shorter than one window, shorter than a momentary block and
// shorter than a short-term block.
#include "audio/misura_ebur128.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/isola_canale.h"
#include "audio/esegui_ffmpeg.h"
#include "audio/misure_loudness.h"
#include "audio/wav_scrittura.h"
#include "balance/cache_loudness.h"
#include "balance/misura_loudness_stem.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

const std::string kBanco = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const std::string kCanzoni = "/usr/share/games/dink/dink/Sound/";

struct TRiferimento {
    double Integrato = 0;
    double MassimoBreve = -120.7;
    double Range = 0;
    double PiccoVero = 0;
    std::vector<double> Momentanea;
};

// The number after the label on a meter line, up to the next blank.
bool NumeroDopo(const std::string& riga, const std::string& etichetta, double& valore) {
    size_t p = riga.find(etichetta);
    if (p == std::string::npos) return false;
    p += etichetta.size();
    while (p < riga.size() && riga[p] == ' ') ++p;
    return platform::LeggiReale(riga.substr(p, riga.find(' ', p) - p), valore);
}

// What ffmpeg's meter says of the file, read the way the balancing reads it.
TRiferimento MisuraFFmpeg(const std::string& file) {
    std::string uscita;
    EXPECT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg",
                           {"-nostats", "-nostdin", "-i", FileFFmpeg(file), "-af", "aresample=48000,ebur128=peak=true",
                            "-f", "null", "-"},
                           uscita),
              0);
    TRiferimento r;
    TProfiloLoudness profilo;
    LeggiMisuraEbur128(uscita, r.Integrato, profilo);
    r.Momentanea = profilo;
    std::string testoI, testoPicco;
    EXPECT_TRUE(LeggiRiepilogoEbur128(uscita, testoI, testoPicco));
    r.PiccoVero = NumeroOppure(testoPicco, -120.7);
    LeggiLRA(uscita, r.Range);
    for (size_t inizio = 0; inizio < uscita.size();) {
        const size_t fine = std::min(uscita.find('\n', inizio), uscita.size());
        const std::string riga = uscita.substr(inizio, fine - inizio);
        double breve = 0;
        if (riga.find("t:") != std::string::npos && NumeroDopo(riga, "S:", breve)) {
            r.MassimoBreve = std::max(r.MassimoBreve, breve);
        }
        inizio = fine + 1;
    }
    return r;
}

TMisuraEbur128 MisuraQui(const std::string& file) {
    TRichiestaEbur128 richiesta;
    richiesta.Finestre = richiesta.Breve = richiesta.Range = richiesta.PiccoVero = true;
    TMisuraEbur128 m;
    std::string errore;
    EXPECT_TRUE(MisuraEbur128(file, richiesta, m, errore)) << file << ": " << errore;
    return m;
}

bool Esegui(const std::string& programma, const std::vector<std::string>& argomenti) {
    const platform::RisultatoProgramma r = platform::EseguiProgramma(platform::CercaEseguibile(programma), argomenti);
    return r.avviato && r.codiceUscita == 0;
}

class MisuraEbur128Reale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (platform::CercaEseguibile("fluidsynth").empty() || !fs::exists("/usr/bin/ffmpeg") || !fs::exists(kBanco) ||
            !fs::exists(kCanzoni + "love.mid")) {
            return;
        }
        cartella_ = new CartellaTest;
        file_ = new std::vector<std::string>;
        for (const std::string canzone : {"dance", "love"}) {
            Renderizza(kCanzoni + canzone + ".mid", canzone);
        }
        // Single channels of a song, as the renders per channel play them: drums and a part.
        for (const int32_t canale : {9, 1}) {
            std::string isolato;
            if (ScriviCanaleIsolato(kCanzoni + "love.mid", canale, isolato)) {
                Renderizza(isolato, "love_ch" + std::to_string(canale + 1));
                fs::remove(isolato);
            }
        }
        const std::string base = cartella_->file("love.wav");
        Converti(base, {"-ac", "1"}, "love_mono.wav");
        Converti(base, {"-c:a", "pcm_f32le"}, "love_float.wav");
        Converti(base, {"-ar", "48000", "-c:a", "pcm_f32le"}, "love_48k.wav");
        Converti(base, {"-ss", "10", "-t", "2.5", "-c:a", "pcm_f32le"}, "love_2s5.wav");
        Converti(base, {"-ss", "10", "-t", "0.35"}, "love_0s35.wav");
        Converti(base, {"-ss", "10", "-t", "0.05"}, "love_0s05.wav");
        const std::string silenzio = cartella_->file("silenzio.wav");
        TScrittoreWavFloat w(silenzio, 2, 44100, 5 * 44100);
        w.Scrivi(std::vector<float>(2 * 5 * 44100, 0.0f));
        w.Chiudi();
        file_->push_back(silenzio);
    }
    static void TearDownTestSuite() {
        delete file_;
        delete cartella_;
        file_ = nullptr;
        cartella_ = nullptr;
    }
    void SetUp() override {
        if (file_ == nullptr) GTEST_SKIP() << "fluidsynth, ffmpeg, the bank or the songs missing";
    }
    static void Renderizza(const std::string& midi, const std::string& nome) {
        const std::string wav = cartella_->file(nome + ".wav");
        if (Esegui("fluidsynth", {"-ni", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", "44100", "-F", wav, kBanco, midi})) {
            file_->push_back(wav);
        }
    }
    static void Converti(const std::string& da, const std::vector<std::string>& opzioni, const std::string& nome) {
        std::vector<std::string> argomenti = {"-nostdin", "-loglevel", "error", "-i", da};
        argomenti.insert(argomenti.end(), opzioni.begin(), opzioni.end());
        argomenti.push_back("-y");
        argomenti.push_back(cartella_->file(nome));
        if (Esegui("ffmpeg", argomenti)) file_->push_back(cartella_->file(nome));
    }

    static CartellaTest* cartella_;
    static std::vector<std::string>* file_;
};

CartellaTest* MisuraEbur128Reale::cartella_ = nullptr;
std::vector<std::string>* MisuraEbur128Reale::file_ = nullptr;

TEST_F(MisuraEbur128Reale, SummaryFiguresAgreeWithFFmpeg) {
    ASSERT_EQ(file_->size(), 11u);
    for (const std::string& file : *file_) {
        const std::string nome = fs::path(file).filename().string();
        const TRiferimento atteso = MisuraFFmpeg(file);
        const TMisuraEbur128 m = MisuraQui(file);
        EXPECT_NEAR(m.Integrato, atteso.Integrato, 0.1) << nome;
        EXPECT_NEAR(m.MassimoBreve, atteso.MassimoBreve, 0.1) << nome;
        EXPECT_NEAR(m.Range, atteso.Range, 0.1) << nome;
        EXPECT_NEAR(std::max(m.PiccoVero, -120.7), std::max(atteso.PiccoVero, -120.7), 0.1) << nome;
    }
}

// The balancing's stem measure takes the same loudness and, window by window, the same
// momentary series as its ffmpeg run; windows below the balancing's -65 LUFS floor count
// as silent on both sides.
TEST_F(MisuraEbur128Reale, StemLoudnessAndWindowsAgreeWithFFmpeg) {
    AzzeraCacheLoudness();
    std::vector<double> lufs;
    TProfiliLoudness profili;
    MisuraLoudnessParallela(*file_, lufs, profili);
    AzzeraCacheLoudness();
    ASSERT_EQ(lufs.size(), file_->size());
    for (size_t i = 0; i < file_->size(); ++i) {
        const std::string nome = fs::path((*file_)[i]).filename().string();
        const TRiferimento atteso = MisuraFFmpeg((*file_)[i]);
        EXPECT_NEAR(lufs[i], atteso.Integrato, 0.1 + 1e-9) << nome;
        // ffmpeg prints no number for a window of digital silence, so its series may end
        // earlier; a window that only one series has must be silent.
        const TProfiloLoudness& p = profili[i];
        const auto finestra = [](const TProfiloLoudness& serie, size_t k) { return k < serie.size() ? serie[k] : -120.7; };
        double scarto = 0;
        size_t dove = 0;
        for (size_t k = 0; k < std::max(p.size(), atteso.Momentanea.size()); ++k) {
            const double qui = finestra(p, k);
            const double ffmpeg = finestra(atteso.Momentanea, k);
            if (qui <= -65.0 && ffmpeg <= -65.0) continue;
            if (std::abs(qui - ffmpeg) > scarto) {
                scarto = std::abs(qui - ffmpeg);
                dove = k;
            }
        }
        EXPECT_LE(scarto, 0.1 + 1e-9) << nome << " window " << dove;  // one step of the tenth both keep
    }
}

// Files the meter leaves to ffmpeg: a rate no audio has (the read buffer is sized from the
// header), more than two channels, and a file that is no WAV.
TEST(MisuraEbur128, RefusesWhatItCannotMeasure) {
    CartellaTest dir;
    const auto scrivi = [&dir](const std::string& nome, uint32_t frequenza, uint16_t canali) {
        TFormatoWavProva formato;
        formato.Frequenza = frequenza;
        formato.Canali = canali;
        ScriviWavProva(dir.file(nome), formato, Sinusoide(440.0, 0.5, 48000, 4800, canali));
        return dir.file(nome);
    };
    const std::string testo = dir.file("testo.wav");
    std::ofstream(testo) << "not audio";
    for (const std::string& file : {scrivi("enorme.wav", 2000000000U, 2), scrivi("sei.wav", 48000, 6), testo}) {
        TMisuraEbur128 misura;
        std::string errore;
        EXPECT_FALSE(MisuraEbur128(file, TRichiestaEbur128{}, misura, errore)) << file;
        if (file != testo) {
            EXPECT_EQ(errore, "formato non misurabile") << file;
        }
        EXPECT_FALSE(errore.empty()) << file;
    }
    TMisuraEbur128 misura;
    std::string errore;
    EXPECT_TRUE(MisuraEbur128(scrivi("buono.wav", 48000, 2), TRichiestaEbur128{}, misura, errore)) << errore;
}

}  // namespace
