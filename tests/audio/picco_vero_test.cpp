#include "audio/picco_vero.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <future>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "audio/esegui_ffmpeg.h"
#include "audio/misure_loudness.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

// Quiet noise with one loud burst at a quarter of the rate, centred on the frame given: its
// samples fall between the waveform's crests, so the true peak lies between two samples, and
// its envelope makes that peak the only one.
std::vector<float> Segnale(int32_t canali, int64_t frame, int64_t centro) {
    std::vector<float> campioni(static_cast<size_t>(frame * canali));
    uint32_t stato = 12345;
    for (float& c : campioni) {
        stato = stato * 1664525u + 1013904223u;
        c = static_cast<float>((static_cast<double>(stato >> 8) / (1 << 24) - 0.5) * 0.02);
    }
    for (int64_t i = -40; i <= 40; ++i) {
        const int64_t f = centro + i;
        if (f < 0 || f >= frame) continue;
        const double inviluppo = 0.8 * std::pow(std::cos(M_PI * static_cast<double>(i) / 82.0), 2);
        for (int32_t c = 0; c < canali; ++c) {
            const double fase = 2.0 * M_PI * 0.25 * static_cast<double>(f) + M_PI / 4 + 0.3 * c;
            campioni[static_cast<size_t>(f * canali + c)] = static_cast<float>(inviluppo * std::sin(fase));
        }
    }
    return campioni;
}

double Misura(const std::vector<float>& campioni, int32_t canali, int32_t frequenza, int64_t pezzo, size_t blocco) {
    TPiccoVero misura(canali, frequenza, pezzo);
    const size_t frame = campioni.size() / static_cast<size_t>(canali);
    for (size_t inizio = 0; inizio < frame; inizio += blocco) {
        misura.Aggiungi(campioni.data() + inizio * static_cast<size_t>(canali), std::min(blocco, frame - inizio));
    }
    double picco = -1.0;
    EXPECT_TRUE(misura.Fine(picco));
    return picco;
}

double PiccoCampioni(const std::vector<float>& campioni) {
    double picco = 0.0;
    for (float c : campioni) picco = std::max(picco, static_cast<double>(std::fabs(c)));
    return picco;
}

// Cut into pieces of any size and fed in runs of any length, a stream gives the peak of one
// piece to the last bit, at every rate, with bursts on the pieces' edges and where their
// resamplers stop: the margins start each resampler in phase and drop what it gives before it
// has the samples before the piece.
TEST(PiccoVero, PiecesGiveTheSinglePassPeakToTheBit) {
    struct Caso {
        int32_t canali, frequenza;
        int64_t pezzo;
    };
    const Caso casi[] = {{2, 44100, 5000}, {2, 48000, 3333}, {1, 22050, 4410}, {2, 32000, 8000},
                         {1, 96000, 6000}, {2, 11025, 2000}, {1, 44101, 1}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::to_string(caso.frequenza) + " Hz, pieces of " + std::to_string(caso.pezzo));
        TPiccoVero prova(caso.canali, caso.frequenza, caso.pezzo);
        double nulla = 0.0;
        ASSERT_TRUE(prova.Fine(nulla));
        // Where the pieces of this size begin: a multiple of the phase step at or above it.
        const int64_t passo = caso.frequenza / std::gcd<int64_t>(caso.frequenza, 192000);
        const int64_t lunghezza = (caso.pezzo + passo - 1) / passo * passo;
        // A piece's resampler runs this far past the piece.
        const int64_t margine = (4096 + passo - 1) / passo * passo;
        // Also a stream that ends where a piece cut before its end does.
        for (const int64_t frame : {3 * lunghezza + 2 * margine + 123, 2 * lunghezza + margine}) {
        for (const int64_t centro : {lunghezza - 3, lunghezza, lunghezza + 2, lunghezza + margine - 30,
                                     lunghezza + margine, frame - 30, frame - 5}) {
            SCOPED_TRACE("burst at " + std::to_string(centro) + " of " + std::to_string(frame));
            const std::vector<float> campioni = Segnale(caso.canali, frame, centro);
            const double intero = Misura(campioni, caso.canali, caso.frequenza, int64_t{1} << 40, 1 << 20);
            // Never flushed, the resampler leaves the last few samples out, as ffmpeg's does.
            if (centro < frame - 100) {
                EXPECT_GT(intero, PiccoCampioni(campioni) * 1.05);
            }
            EXPECT_EQ(Misura(campioni, caso.canali, caso.frequenza, caso.pezzo, 777), intero);
            EXPECT_EQ(Misura(campioni, caso.canali, caso.frequenza, caso.pezzo, 1), intero);
        }
        }
    }
}

// Pieces whose peaks come close to each other, or to the peak, where the estimate of a piece
// cannot tell them apart and the pieces put off pile up: a steady tone, a square wave whose
// every piece has the same peak, a crescendo, a fade, one sample out of range and one that is
// not a number. Cut or whole, the stream gives the same peak.
TEST(PiccoVero, PiecesOfNearlyEqualPeaksGiveTheSinglePassPeak) {
    constexpr int64_t kPezzo = 5000;
    constexpr int64_t kFrame = 40 * kPezzo;
    struct Forma {
        const char* nome;
        double (*valore)(int64_t frame, int32_t canale);
    };
    const Forma forme[] = {
        {"steady tone", [](int64_t f, int32_t c) { return 0.5 * std::sin(0.1309 * static_cast<double>(f) + c); }},
        {"square", [](int64_t f, int32_t c) { return (f + c) / 7 % 2 == 0 ? 0.5 : -0.5; }},
        {"crescendo",
         [](int64_t f, int32_t) { return static_cast<double>(f) / kFrame * std::sin(0.77 * static_cast<double>(f)); }},
        {"fade",
         [](int64_t f, int32_t) { return (1.0 - static_cast<double>(f) / kFrame) * std::sin(0.77 * static_cast<double>(f)); }},
        {"one sample out of range",
         [](int64_t f, int32_t c) { return f == 17 * kPezzo + 3 && c == 0 ? 1e39 : 0.3 * std::sin(0.5 * static_cast<double>(f)); }},
        {"one sample not a number",
         [](int64_t f, int32_t) { return f == 9 * kPezzo ? std::nan("") : 0.3 * std::sin(0.5 * static_cast<double>(f)); }},
    };
    for (const int32_t canali : {1, 2}) {
        for (const int32_t frequenza : {48000, 96000}) {
            for (const Forma& forma : forme) {
                SCOPED_TRACE(std::string(forma.nome) + ", " + std::to_string(frequenza) + " Hz, " +
                             std::to_string(canali) + " channels");
                std::vector<float> campioni(static_cast<size_t>(kFrame * canali));
                for (int64_t f = 0; f < kFrame; ++f)
                    for (int32_t c = 0; c < canali; ++c)
                        campioni[static_cast<size_t>(f * canali + c)] = static_cast<float>(forma.valore(f, c));
                const double intero = Misura(campioni, canali, frequenza, int64_t{1} << 40, 1 << 20);
                EXPECT_EQ(Misura(campioni, canali, frequenza, kPezzo, 777), intero);
            }
        }
    }
}

TEST(PiccoVero, SilenceAndNoSamplesReadAsMinusInfinity) {
    TPiccoVero vuoto(2, 48000);
    double picco = -1.0;
    ASSERT_TRUE(vuoto.Fine(picco));
    EXPECT_EQ(picco, 0.0);
    EXPECT_EQ(TestoPiccoVero(picco), "-inf");
    EXPECT_EQ(Misura(std::vector<float>(96000, 0.0f), 2, 48000, 1000, 4096), 0.0);
    EXPECT_EQ(TestoPiccoVero(0.5), "-6.0");
}

std::string CreaFifo(const CartellaTest& dir, const std::string& nome) {
    const std::string percorso = dir.file(nome);
    EXPECT_EQ(::mkfifo(percorso.c_str(), 0600), 0);
    return percorso;
}

// ffmpeg writes the file into the FIFO as float WAV, as the mixer does, while it is read.
bool PiccoDaFFmpeg(const CartellaTest& dir, const std::string& wav, double& picco, std::string& errore) {
    const std::string fifo = CreaFifo(dir, "picco.wav");
    std::atomic<bool> finito{false};
    platform::TFifoLettura lettura(fifo);
    auto scrittore = std::async(std::launch::async, [&] {
        std::string uscita;
        const int32_t codice = EseguiFFmpeg("/usr/bin/ffmpeg",
                                            {"-nostdin", "-v", "error", "-i", FileFFmpeg(wav), "-c:a", "pcm_f32le",
                                             "-f", "wav", "-y", FileFFmpeg(fifo)},
                                            uscita);
        finito = true;
        return codice;
    });
    const bool riuscito = MisuraPiccoVeroFifo(lettura, finito, picco, errore);
    EXPECT_EQ(scrittore.get(), 0);
    ::unlink(fifo.c_str());
    return riuscito;
}

std::string PiccoStampatoDaFFmpeg(const std::string& wav) {
    std::string uscita, integrato, picco;
    EXPECT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg",
                           {"-nostdin", "-nostats", "-i", FileFFmpeg(wav), "-af", "ebur128=peak=true", "-f", "null", "-"},
                           uscita),
              0);
    EXPECT_TRUE(LeggiRiepilogoEbur128(uscita, integrato, picco)) << uscita;
    return picco;
}

// Read from ffmpeg's own float WAV stream, the peak prints as ffmpeg's meter prints it for the
// same file, with the peak a thousandth of a dB either side of where the printed tenth turns.
TEST(PiccoVero, ReadFromFFmpegItPrintsAsFFmpegsMeterAtTheRoundingEdge) {
    CartellaTest dir;
    for (const int32_t frequenza : {44100, 48000}) {
        const std::vector<float> base = Segnale(2, frequenza * 3, 50000);
        const double piccoBase = Misura(base, 2, frequenza, 1 << 17, 4096);
        for (const double scarto : {-0.001, 0.001}) {
            SCOPED_TRACE(std::to_string(frequenza) + " Hz, " + std::to_string(scarto) + " dB from -3.05");
            const double guadagno = std::pow(10.0, (-3.05 + scarto) / 20.0) / piccoBase;
            std::vector<double> campioni(base.begin(), base.end());
            for (double& c : campioni) c = static_cast<double>(static_cast<float>(c * guadagno));
            const std::string wav = dir.file("bordo.wav");
            ScriviWavFloat(wav, 2, static_cast<uint32_t>(frequenza), campioni);
            double picco = 0.0;
            std::string errore;
            ASSERT_TRUE(PiccoDaFFmpeg(dir, wav, picco, errore)) << errore;
            EXPECT_NEAR(20.0 * std::log10(picco), -3.05 + scarto, 0.0002);
            EXPECT_EQ(TestoPiccoVero(picco), PiccoStampatoDaFFmpeg(wav));
        }
    }
}

// Writes the bytes into the FIFO from a thread, as a writer would, and says when it ended.
struct TScrittoreFifo {
    std::atomic<bool> finito{false};
    std::thread filo;
    TScrittoreFifo(const std::string& fifo, const std::string& byte) {
        filo = std::thread([this, fifo, byte] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            for (size_t scritti = 0; fd >= 0 && scritti < byte.size();) {
                const ssize_t n = ::write(fd, byte.data() + scritti, byte.size() - scritti);
                if (n <= 0) break;
                scritti += static_cast<size_t>(n);
            }
            if (fd >= 0) ::close(fd);
            finito = true;
        });
    }
    ~TScrittoreFifo() { filo.join(); }
};

std::string Testo(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Whatever the stream holds, every byte is read, so a writer never waits on a refused
// stream; only a float WAV is measured, and a writer that never comes cannot hold the reader.
TEST(PiccoVero, AStreamThatIsNoFloatWavIsReadToItsEndAndRefused) {
    CartellaTest dir;
    TFormatoWavProva intero;
    intero.Bit = 16;
    TFormatoWavProva reale;
    reale.Formato = 3;
    reale.Bit = 32;
    const std::vector<double> lungo = Sinusoide(440, 0.5, 48000, 480000, 2);
    const Bytes wavFloat = WavProva(reale, Sinusoide(440, 0.5, 48000, 48000, 2));
    struct Caso {
        const char* nome;
        std::string byte;
        bool riuscito;
        const char* errore;
    };
    const Caso casi[] = {
        {"16-bit samples", Testo(WavProva(intero, lungo)), false, "flusso non in WAV float a 32 bit"},
        {"cut before its data", Testo(wavFloat).substr(0, 30), false, "flusso WAV senza dati"},
        {"no WAV at all", std::string(3000000, 'x'), false, "flusso non in WAV float a 32 bit"},
        {"float, read whole", Testo(wavFloat), true, ""},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const std::string fifo = CreaFifo(dir, "flusso.wav");
        double picco = 0.0;
        std::string errore;
        bool riuscito = false;
        {
            platform::TFifoLettura lettura(fifo);
            TScrittoreFifo scrittore(fifo, caso.byte);
            std::thread attesa([&] {
                while (!scrittore.finito) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            riuscito = MisuraPiccoVeroFifo(lettura, scrittore.finito, picco, errore);
            attesa.join();
        }
        EXPECT_EQ(riuscito, caso.riuscito);
        EXPECT_EQ(errore, caso.errore);
        if (caso.riuscito) {
            EXPECT_GT(picco, 0.49);
        }
        ::unlink(fifo.c_str());
    }
    const std::string fifo = CreaFifo(dir, "nessuno.wav");
    platform::TFifoLettura lettura(fifo);
    std::atomic<bool> finito{false};
    std::thread fine([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        finito = true;
    });
    double picco = 0.0;
    std::string errore;
    EXPECT_FALSE(MisuraPiccoVeroFifo(lettura, finito, picco, errore));
    fine.join();
    EXPECT_EQ(errore, "FIFO senza scrittore");
    platform::TFifoLettura assente(dir.file("assente.wav"));
    EXPECT_FALSE(assente.Aperta());
    EXPECT_TRUE(assente.Errore().starts_with("FIFO non aperta: ")) << assente.Errore();
}

}  // namespace
