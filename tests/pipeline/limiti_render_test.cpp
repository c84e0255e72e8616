#include "pipeline/limiti_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/wav.h"
#include "platform/processo.h"
#include "services/lingua.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;

// The interface language of one test, put back afterwards.
class Lingua {
public:
    explicit Lingua(TLanguage lingua) : prima_(GetLanguage()) { SetLanguage(lingua); }
    ~Lingua() { SetLanguage(prima_); }
    Lingua(const Lingua&) = delete;
    Lingua& operator=(const Lingua&) = delete;

private:
    TLanguage prima_;
};

// The hang limit follows the song: a third of its time, at least a minute, so that a hung
// renderer of a three-minute song is reported within a minute.
TEST(LimitiRender, LimiteDiTempoInProporzioneAlBrano) {
    struct Caso {
        double secondi;
        uint64_t ms;
    };
    for (const Caso& c : {Caso{0, 60000}, Caso{2.5, 60000}, Caso{180, 60000}, Caso{181.5, 60500},
                          Caso{600, 200000}, Caso{-1, 60000}}) {
        SCOPED_TRACE(c.secondi);
        EXPECT_EQ(LimiteRenderMs(c.secondi), c.ms);
    }
}

// The limits of a small song: its stems last to its last note and the tail, with the
// renderer's own release after the file's end.
TEST(LimitiRender, DelBrano) {
    CartellaTest cartella;
    TArrayEventi a;
    AggiungiNota(a, 0, 480, 0, 60, 100);
    TArrayEventi b{Controllo(4'800'000, 5, 7, 100)};  // a declared end at 5000 s
    AggiungiNota(b, 240, 240, 5, 64, 100);
    TLimitiRender limiti;
    ASSERT_TRUE(LimitiRenderBrano(ScriviCanzone(cartella.file("brano.mid"), {a, b}), limiti));
    EXPECT_DOUBLE_EQ(limiti.Secondi, 2.5);
    EXPECT_EQ(limiti.Canali, 2);
    EXPECT_EQ(limiti.Frame, 1560000u);  // 2.5 s + 30 s at 48000 Hz
    EXPECT_EQ(limiti.ByteStem(kByteFrameFluidsynth), 44u + 1560000u * 4u);
    EXPECT_EQ(limiti.ByteRichiesti, (44u + 1560000u * 8u) * 6u);
    EXPECT_EQ(limiti.LimiteMs, 60000u);
    EXPECT_FALSE(LimitiRenderBrano(cartella.file("manca.mid"), limiti));
    EXPECT_EQ(TLimitiRender{}.ByteStem(kByteFrameFloat), 0u);
}

// fluidsynth goes on after the file's end until every voice has released: the bound never
// cuts that, even for a pad whose release lasts seconds after a half-second song.
TEST(LimitiRender, LaCodaDiFluidsynthResta) {
    const std::string banco = "/usr/share/sounds/sf2/default-GM.sf2";
    if (!fs::exists(banco) || platform::CercaEseguibile("fluidsynth").empty()) GTEST_SKIP() << "fluidsynth missing";
    CartellaTest cartella;
    for (const uint8_t programma : {0, 48, 88, 94}) {
        SCOPED_TRACE(static_cast<int>(programma));
        TArrayEventi traccia{Programma(0, 0, programma)};
        AggiungiNota(traccia, 0, 480, 0, 60, 127);
        const std::string midi = ScriviCanzone(cartella.file("pad.mid"), {traccia});
        const std::string wav = cartella.file("pad.wav");
        platform::OpzioniProcesso opzioni;
        opzioni.catturaUscita = false;
        const auto r = platform::EseguiProgramma(
            "fluidsynth", {"-F", wav, "-n", "-i", "-r", "48000", "-o", "synth.reverb.active=yes", banco, midi}, opzioni);
        ASSERT_EQ(r.codiceUscita, 0);
        TLimitiRender limiti;
        ASSERT_TRUE(LimitiRenderBrano(midi, limiti));
        EXPECT_GT(fs::file_size(wav), 44u + 48000u * 4u * 3u) << "the release outlasts the song";
        EXPECT_FALSE(StemOltreLimite(wav, limiti, kByteFrameFluidsynth)) << fs::file_size(wav);
    }
}

// What refuses a run, with its figures, in both languages; nothing refuses a song the disk
// holds.
TEST(LimitiRender, RifiutiConLeCifre) {
    struct Caso {
        std::string nome;
        double secondi;
        uint64_t richiesti, liberi;
        TLanguage lingua;
        std::string messaggio;
    };
    const uint64_t mb = 1024 * 1024;
    const std::vector<Caso> casi{
        {"troppo lungo", 3 * 3600 + 61, 10 * mb, 100 * mb, langIT,
         "Il brano suonerebbe per 3:01:01 (al massimo 3:00:00): le sue note durano troppo a lungo, quindi non "
         "viene reso in audio."},
        {"too long", 279620.5, 10 * mb, 100 * mb, langEN,
         "The song would play for 77:40:21 (longest allowed 3:00:00): its notes last implausibly long, so it is "
         "not rendered."},
        {"disco pieno", 200, 3 * 1024 * mb, 512 * mb, langIT,
         "Spazio su disco insufficiente per rendere il brano: servono circa 3.0 GB, liberi 512 MB in /musica."},
        {"disk full", 200, 700 * mb + 1, 0, langEN,
         "Not enough disk space to render the song: about 701 MB are needed, 0 MB are free in /musica."},
        {"ci sta", 3 * 3600, 100 * mb, 100 * mb, langIT, ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const Lingua lingua(c.lingua);
        TLimitiRender limiti;
        limiti.Secondi = c.secondi;
        limiti.ByteRichiesti = c.richiesti;
        EXPECT_EQ(RifiutoLimitiRender(limiti, c.liberi, "/musica"), c.messaggio);
    }
}

// The 37-byte song of one note held for 2^28 ticks (77 hours) is refused before anything
// renders; its folder's disk is asked for real.
TEST(LimitiRender, NotaDiSettantasetteOre) {
    CartellaTest cartella;
    const std::string midi = cartella.file("lunga.mid");
    ScriviFile(midi, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 15,
                      0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    const Lingua lingua(langIT);
    TLimitiRender limiti;
    EXPECT_EQ(ControllaLimitiRender(midi, cartella.percorso().string(), limiti),
              "Il brano suonerebbe per 77:40:22 (al massimo 3:00:00): le sue note durano troppo a lungo, quindi "
              "non viene reso in audio.");
}

// A WAV whose writer was stopped: a header that still declares no data, then the samples.
void WavInterrotto(const std::string& percorso, uint32_t byteDati, uint16_t bit) {
    std::FILE* f = std::fopen(percorso.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const auto scrivi32 = [f](uint32_t v) {
        for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
    };
    const auto scrivi16 = [f](uint16_t v) {
        std::fputc(v & 0xFF, f);
        std::fputc(v >> 8, f);
    };
    const uint16_t byteFrame = static_cast<uint16_t>(2 * bit / 8);
    std::fwrite("RIFF", 1, 4, f);
    scrivi32(8);
    std::fwrite("WAVEfmt ", 1, 8, f);
    scrivi32(16);
    scrivi16(bit == 32 ? 3 : 1);
    scrivi16(2);
    scrivi32(48000);
    scrivi32(48000u * byteFrame);
    scrivi16(byteFrame);
    scrivi16(bit);
    std::fwrite("data", 1, 4, f);
    scrivi32(0);
    for (uint32_t i = 0; i < byteDati; ++i) std::fputc(i % 2 == 0 ? 0x10 : 0x00, f);
    std::fclose(f);
}

// Closed at the song's length, or at what it holds when that is less, in whole frames; it
// then reads as a WAV of that many frames.
TEST(LimitiRender, WavInterrottoChiuso) {
    struct Caso {
        std::string nome;
        uint16_t bit;
        uint32_t byteDati;
        uint64_t massimo;
        int64_t frame;
    };
    const std::vector<Caso> casi{
        {"oltre il brano, 16 bit", 16, 40000, 44 + 4000 * 4, 4000},
        {"oltre il brano, float", 32, 80000, 44 + 1000 * 8, 1000},
        {"entro il brano, mezzo frame in coda", 16, 4003, 1'000'000, 1000},
    };
    CartellaTest cartella;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string wav = cartella.file("stem.wav");
        WavInterrotto(wav, c.byteDati, c.bit);
        ASSERT_TRUE(ChiudiWavInterrotto(wav, c.massimo));
        const uint64_t byte = 44 + static_cast<uint64_t>(c.frame) * c.bit / 4;
        EXPECT_EQ(fs::file_size(wav), byte);
        TWav letto(wav);
        EXPECT_EQ(letto.NumFrame(), c.frame);
        EXPECT_EQ(letto.Canali(), 2);
    }
    ScriviContenuto(cartella.file("testo.wav"), "non un WAV");
    EXPECT_FALSE(ChiudiWavInterrotto(cartella.file("testo.wav"), 1000));
    EXPECT_FALSE(ChiudiWavInterrotto(cartella.file("manca.wav"), 1000));
}

}  // namespace
