#include "audio/mix_a_stadi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "audio/esegui_ffmpeg.h"
#include "platform/file_semplici.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

const std::string kGrafo = ",aresample=48000,alimiter=limit=0.97:level=disabled:attack=50:release=300:asc=0[wav]";

std::string Grafo(size_t stem) {
    return "amix=inputs=" + std::to_string(stem) + ":duration=longest:dropout_transition=0:normalize=0" + kGrafo;
}

// Stems of different lengths and levels, in 16-bit and float, whose sum needs every bit of a
// float.
std::vector<std::string> ScriviStem(const CartellaTest& dir, size_t quanti) {
    std::vector<std::string> stem;
    for (size_t i = 0; i < quanti; ++i) {
        const int64_t frame = 44100 + static_cast<int64_t>(i) * 3001;
        std::vector<double> campioni(static_cast<size_t>(frame * 2));
        for (int64_t f = 0; f < frame; ++f) {
            const double t = static_cast<double>(f) / 44100.0;
            campioni[static_cast<size_t>(2 * f)] = 0.11 * std::sin(2 * M_PI * (110.0 + 37.0 * i) * t);
            campioni[static_cast<size_t>(2 * f + 1)] = 0.07 * std::sin(2 * M_PI * (230.0 + 53.0 * i) * t + 0.4);
        }
        stem.push_back(dir.file("stem" + std::to_string(i) + ".wav"));
        ScriviWavProva(stem.back(), i % 2 == 0 ? FormatoProva(1, 16, 2, 44100) : FormatoProva(3, 32, 2, 44100), campioni);
    }
    return stem;
}

std::vector<std::string> Ingressi(const std::vector<std::string>& file) {
    std::vector<std::string> argomenti = {"-nostdin", "-loglevel", "error"};
    for (const std::string& f : file) AggiungiIngressoFFmpeg(argomenti, f);
    return argomenti;
}

std::vector<std::string> Uscita(const std::string& grafo, const std::string& file) {
    return {"-filter_complex", grafo, "-map", "[wav]", "-c:a", "pcm_f32le", "-y", FileFFmpeg(file)};
}

// The last process of a split mix, run with the stages ahead of it when there are any.
std::string UltimoProcesso(const CartellaTest& dir, const TMixAStadi& mix, const std::string& nome) {
    std::vector<std::string> ultimo = {"-nostdin", "-loglevel", "error"};
    ultimo.insert(ultimo.end(), mix.Ingressi.begin(), mix.Ingressi.end());
    const std::vector<std::string> coda = Uscita(mix.Grafo, dir.file(nome));
    ultimo.insert(ultimo.end(), coda.begin(), coda.end());
    std::vector<std::string> uscite(1);
    const int32_t codice = mix.Stadi.empty() ? EseguiFFmpeg("/usr/bin/ffmpeg", ultimo, uscite.front())
                                             : EseguiFFmpegInCatena("/usr/bin/ffmpeg", ultimo, mix.Stadi, uscite);
    EXPECT_EQ(codice, 0) << uscite.front();
    return ContenutoFile(dir.file(nome));
}

// The stages, and the sum made in this process, give the intermediate of one ffmpeg byte for
// byte, with one summing process and with several, for stems of both formats and of
// different lengths; what they made on the way goes with them.
TEST(MixAStadi, TheStagedMixIsTheOneProcessMixToTheBit) {
    CartellaTest dir;
    for (const size_t quanti : {2, 6, 7, 13}) {
        SCOPED_TRACE(std::to_string(quanti) + " stems");
        const std::vector<std::string> stem = ScriviStem(dir, quanti);
        std::vector<std::string> uno = Ingressi(stem);
        const std::vector<std::string> fine = Uscita(Grafo(quanti), dir.file("uno.wav"));
        uno.insert(uno.end(), fine.begin(), fine.end());
        std::string testo;
        ASSERT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg", uno, testo), 0) << testo;
        const std::string unoSolo = ContenutoFile(dir.file("uno.wav"));

        std::vector<std::string> fatti;
        {
            TMixAStadi mix;
            ASSERT_TRUE(DividiMix(stem, Grafo(quanti), mix));
            EXPECT_EQ(mix.Stadi.size(), (quanti + 5) / 6);
            const std::string stadi = UltimoProcesso(dir, mix, "stadi.wav");
            EXPECT_TRUE(stadi == unoSolo) << stadi.size() << " bytes against " << unoSolo.size();
            fatti = mix.Fifo;
        }
        {
            TMixAStadi mix;
            ASSERT_TRUE(SommaMixQui(stem, Grafo(quanti), mix, nullptr));
            EXPECT_TRUE(mix.Stadi.empty());
            const std::string qui = UltimoProcesso(dir, mix, "qui.wav");
            EXPECT_TRUE(qui == unoSolo) << qui.size() << " bytes against " << unoSolo.size();
            fatti.push_back(mix.Somma);
        }
        for (const std::string& f : fatti) EXPECT_FALSE(platform::Esiste(f)) << f;
    }
}

// Only the plain mix of stereo stems that amix sums in float splits or is summed here:
// anything else would not give the same sum, or the graph's inputs would be another
// process's.
TEST(MixAStadi, OnlyThePlainMixOfStereoStemsInFloatSplits) {
    CartellaTest dir;
    const std::vector<std::string> stem = ScriviStem(dir, 3);
    const std::vector<double> breve = Sinusoide(440, 0.1, 44100, 4410, 2);
    const auto conFile = [&](const std::string& nome, const TFormatoWavProva& f) {
        std::vector<std::string> elenco = stem;
        elenco.push_back(dir.file(nome));
        ScriviWavProva(elenco.back(), f, f.Canali == 1 ? Sinusoide(440, 0.1, f.Frequenza, 4410) : breve);
        return elenco;
    };
    struct Caso {
        const char* nome;
        std::vector<std::string> stem;
        std::string grafo;
    };
    const Caso casi[] = {
        {"one stem", {stem[0]}, Grafo(1)},
        {"a mono stem", conFile("mono.wav", FormatoProva(1, 16, 1, 44100)), Grafo(4)},
        {"another rate", conFile("48k.wav", FormatoProva(1, 16, 2, 48000)), Grafo(4)},
        {"24-bit samples", conFile("24.wav", FormatoProva(1, 24, 2, 44100)), Grafo(4)},
        {"a missing stem", {stem[0], stem[1], dir.file("manca.wav")}, Grafo(3)},
        {"a count that is not the inputs'", stem, Grafo(4)},
        {"a graph with branches", stem, "[2:a]volume=2[x];" + Grafo(3)},
        {"a chain that reads an input", stem, Grafo(3).substr(0, Grafo(3).size() - 5) + "[m];[m][1:a]amix[wav]"},
        {"a chain after the sum without the resampler first", stem,
         "amix=inputs=3:duration=longest:dropout_transition=0:normalize=0,alimiter=limit=0.97[wav]"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        TMixAStadi mix;
        EXPECT_FALSE(DividiMix(caso.stem, caso.grafo, mix));
        EXPECT_FALSE(SommaMixQui(caso.stem, caso.grafo, mix, nullptr));
        EXPECT_TRUE(mix.Somma.empty());
    }
    TMixAStadi mix;
    EXPECT_TRUE(DividiMix(stem, Grafo(3), mix));
    // A stopped sum leaves the mix to the stages, and nothing of its own behind.
    const std::atomic<bool> fermo{true};
    TMixAStadi fermato;
    EXPECT_FALSE(SommaMixQui(stem, Grafo(3), fermato, &fermo));
    EXPECT_TRUE(fermato.Somma.empty() && fermato.Ingressi.empty());
    EXPECT_TRUE(SommaMixQui(stem, Grafo(3), fermato, nullptr));
}

}  // namespace
