#include "audio/somma_wav.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <cmath>
#include <string>
#include <vector>

#include "audio/esegui_ffmpeg.h"
#include "audio/wav.h"
#include "platform/file_semplici.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

// A stem of its own length and pitch, loud enough that sums of several round in float.
std::vector<double> Parte(size_t i, int64_t frame, uint16_t canali) {
    std::vector<double> campioni(static_cast<size_t>(frame) * canali);
    for (int64_t f = 0; f < frame; ++f) {
        const double t = static_cast<double>(f) / 44100.0;
        for (uint16_t c = 0; c < canali; ++c) {
            campioni[static_cast<size_t>(f) * canali + c] =
                (0.31 - 0.02 * static_cast<double>(i)) * std::sin(2 * M_PI * (97.0 + 41.0 * i + 13.0 * c) * t + 0.3 * c);
        }
    }
    return campioni;
}

// The sum that ffmpeg writes for these files, as engine 0 asks for it.
std::string SommaFFmpeg(const std::vector<std::string>& file, const std::string& uscita) {
    std::vector<std::string> argomenti = {"-nostdin", "-loglevel", "error", "-y"};
    for (const std::string& f : file) AggiungiIngressoFFmpeg(argomenti, f);
    if (file.size() > 1) {
        argomenti.insert(argomenti.end(), {"-filter_complex", "amix=inputs=" + std::to_string(file.size()) +
                                                                  ":normalize=0:duration=longest:dropout_transition=0"});
    }
    argomenti.insert(argomenti.end(), {"-c:a", "pcm_f32le", uscita});
    std::string testo;
    EXPECT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg", argomenti, testo), 0) << testo;
    return testo;
}

// The bytes of a WAV's samples, wherever its header puts them.
std::string Campioni(const std::string& file) {
    const TWav wav(file);
    return ContenutoFile(file).substr(static_cast<size_t>(wav.InizioDati()), static_cast<size_t>(wav.ByteDati()));
}

// The sum read as it is made, in pieces of 1000 frames (stretches of 32 000, which the workers
// take in turn), as bytes; every piece but the last is whole.
std::string LettaInPezzi(const std::vector<std::string>& stem, size_t lavoratori) {
    TSommaInLettura somma(stem, 1000, lavoratori);
    EXPECT_TRUE(somma.Aperta());
    std::string byte;
    std::vector<float> pezzo;
    size_t corti = 0;
    while (somma.Prossimo(pezzo)) {
        EXPECT_EQ(corti, 0u) << "a short piece before the end";
        if (pezzo.size() != 1000u * somma.Canali()) ++corti;
        byte.append(reinterpret_cast<const char*>(pezzo.data()), pezzo.size() * sizeof(float));
    }
    return byte;
}

// The sum is ffmpeg's to the bit, written or read as it is made: one stem and many, stems of different lengths in 16-bit and
// float, mono and stereo.
TEST(SommaWav, TheSumIsTheOneFFmpegWritesToTheBit) {
    CartellaTest dir;
    struct Caso {
        const char* nome;
        size_t stem;
        uint16_t canali;
        int64_t frame;  // of the shortest stem
    };
    // The long stems are summed in shares by the three workers, and end inside them.
    for (const Caso& caso : {Caso{"one stem", 1, 2, 20000}, Caso{"two stems", 2, 2, 20000},
                             Caso{"sixteen stems", 16, 2, 20000}, Caso{"mono stems", 3, 1, 20000},
                             Caso{"long stems", 3, 2, 100000}}) {
        SCOPED_TRACE(caso.nome);
        std::vector<std::string> stem;
        for (size_t i = 0; i < caso.stem; ++i) {
            const int64_t frame = caso.frame * (1 + static_cast<int64_t>(i % 3) / 2) +
                                  static_cast<int64_t>((i * 7919) % 13) * 1777;
            stem.push_back(dir.file(std::string(caso.nome) + std::to_string(i) + ".wav"));
            const TFormatoWavProva formato = i % 3 == 1 ? FormatoProva(1, 16, caso.canali, 44100)
                                                        : FormatoProva(3, 32, caso.canali, 44100);
            ScriviWavProva(stem.back(), formato, Parte(i, frame, caso.canali));
        }
        SommaFFmpeg(stem, dir.file("ffmpeg.wav"));
        const std::string loro = Campioni(dir.file("ffmpeg.wav"));
        for (const size_t lavoratori : {1, 3}) {
            SCOPED_TRACE(std::to_string(lavoratori) + " workers");
            ASSERT_TRUE(SommaWavFloat(stem, dir.file("somma.wav"), nullptr, lavoratori));
            const TWav somma(dir.file("somma.wav"));
            EXPECT_EQ(somma.Canali(), caso.canali);
            EXPECT_EQ(somma.Frequenza(), 44100u);
            const std::string nostri = Campioni(dir.file("somma.wav"));
            EXPECT_TRUE(nostri == loro) << nostri.size() << " bytes against " << loro.size();
            EXPECT_TRUE(LettaInPezzi(stem, lavoratori) == loro);
        }
    }
}

// Groups are ffmpeg's amix of amixes each scaled by a volume filter, to the bit: the cymbal
// check's difference of the class renders at a gain in dB and the stem at -1, for several gains.
TEST(SommaWav, GroupsAreTheAmixOfScaledAmixes) {
    CartellaTest dir;
    std::vector<std::string> classi;
    for (size_t i = 0; i < 3; ++i) {
        classi.push_back(dir.file("classe" + std::to_string(i) + ".wav"));
        ScriviWavProva(classi.back(), FormatoProva(1, 16, 2, 44100), Parte(i, 30000 + static_cast<int64_t>(i) * 999, 2));
    }
    const std::string stem = dir.file("stem.wav");
    ScriviWavProva(stem, FormatoProva(3, 32, 2, 44100), Parte(5, 31500, 2));
    for (const char* db : {"-4.0443", "0.0000", "3.1000", "-17.2519"}) {
        SCOPED_TRACE(db);
        std::vector<std::string> argomenti = {"-nostdin", "-loglevel", "error", "-y"};
        for (const std::string& f : classi) AggiungiIngressoFFmpeg(argomenti, f);
        AggiungiIngressoFFmpeg(argomenti, stem);
        argomenti.insert(argomenti.end(),
                         {"-filter_complex",
                          std::string("[0:a][1:a][2:a]amix=inputs=3:normalize=0:duration=longest:dropout_transition=0,"
                                      "volume=") + db + "dB[sum];[3:a]volume=-1[neg];[sum][neg]amix=inputs=2:"
                                      "normalize=0:duration=longest:dropout_transition=0",
                          "-c:a", "pcm_f32le", dir.file("ffmpeg.wav")});
        std::string testo;
        ASSERT_EQ(EseguiFFmpeg("/usr/bin/ffmpeg", argomenti, testo), 0) << testo;
        ASSERT_TRUE(SommaGruppiWavFloat({{classi, FattoreVolumeDb(db)}, {{stem}, -1.0f}}, dir.file("somma.wav"), nullptr, 2));
        const std::string nostri = Campioni(dir.file("somma.wav"));
        const std::string loro = Campioni(dir.file("ffmpeg.wav"));
        EXPECT_TRUE(nostri == loro) << nostri.size() << " bytes against " << loro.size();
    }
}

// Inputs that amix would not sum as they are, or would sum in another format, are left to it;
// so is a sum stopped on the way. Nothing is written.
TEST(SommaWav, InputsItCannotSumAsAmixDoesWriteNothing) {
    CartellaTest dir;
    const auto scrivi = [&](const std::string& nome, const TFormatoWavProva& f) {
        ScriviWavProva(dir.file(nome), f, Parte(0, 4410, f.Canali));
        return dir.file(nome);
    };
    const std::string stereo = scrivi("stereo.wav", FormatoProva(1, 16, 2, 44100));
    const std::string testo = dir.file("testo.wav");
    ScriviContenuto(testo, "not a wave file");
    struct Caso {
        const char* nome;
        std::vector<std::string> stem;
    };
    const Caso casi[] = {
        {"no stem", {}},
        {"a mono stem among stereo ones", {stereo, scrivi("mono.wav", FormatoProva(1, 16, 1, 44100))}},
        {"another rate", {stereo, scrivi("48k.wav", FormatoProva(1, 16, 2, 48000))}},
        {"24-bit samples", {stereo, scrivi("24.wav", FormatoProva(1, 24, 2, 44100))}},
        {"32-bit integers", {scrivi("i32.wav", FormatoProva(1, 32, 2, 44100)), stereo}},
        {"a missing stem", {stereo, dir.file("manca.wav")}},
        {"no WAV", {stereo, testo}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        EXPECT_FALSE(SommaWavFloat(caso.stem, dir.file("somma.wav")));
        EXPECT_FALSE(platform::Esiste(dir.file("somma.wav")));
        EXPECT_FALSE(TSommaInLettura(caso.stem, 1000, 2).Aperta());
    }
    const std::atomic<bool> ferma{true};
    EXPECT_FALSE(SommaWavFloat({stereo, stereo}, dir.file("somma.wav"), &ferma));
    EXPECT_FALSE(platform::Esiste(dir.file("somma.wav")));
}

// A sum read as it is made tells a stem that shrank under it, and one that was stopped, by
// throwing instead of ending early.
TEST(SommaWav, AReadSumThrowsWhatStoppedIt) {
    CartellaTest dir;
    const std::string lungo = dir.file("lungo.wav");
    ScriviWavProva(lungo, FormatoProva(1, 16, 2, 44100), Parte(0, 200000, 2));
    std::vector<float> pezzo;
    {
        TSommaInLettura somma({lungo, lungo}, 100, 1);
        ASSERT_TRUE(somma.Aperta());
        std::filesystem::resize_file(lungo, 44 + 4 * 20000);
        EXPECT_THROW(while (somma.Prossimo(pezzo)) {}, std::exception);
    }
    ScriviWavProva(lungo, FormatoProva(1, 16, 2, 44100), Parte(0, 200000, 2));
    std::atomic<bool> ferma{false};
    TSommaInLettura somma({lungo}, 100, 2, &ferma);
    ASSERT_TRUE(somma.Prossimo(pezzo));
    ferma = true;
    EXPECT_THROW(while (somma.Prossimo(pezzo)) {}, std::exception);
}

}  // namespace
