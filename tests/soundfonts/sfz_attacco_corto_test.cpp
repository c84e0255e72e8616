#include "soundfonts/sfz_attacco_corto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/ambiente_prova.h"
#include "services/cartelle.h"
#include "soundfonts/stato_config.h"
#include "audio/motore_sfizz.h"
#include "audio/sfz/sfz_prova.h"
#include "platform/byte_le.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/wav_builder.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kHz = 44100;
constexpr int64_t kFinestra = kHz / 20;

// A mono sample at `alto` from window `salita` on, at a tenth of it before.
std::vector<double> Gradino(int64_t salita, double secondi = 1.2, double alto = 0.8) {
    const auto frame = static_cast<int64_t>(secondi * kHz);
    std::vector<double> x(static_cast<size_t>(frame));
    for (int64_t i = 0; i < frame; ++i) x[static_cast<size_t>(i)] = i < salita * kFinestra ? alto / 10 : alto;
    return x;
}

std::vector<double> Rampa(double secondi) {
    const auto frame = static_cast<int64_t>(secondi * kHz);
    std::vector<double> x(static_cast<size_t>(frame));
    for (int64_t i = 0; i < frame; ++i) x[static_cast<size_t>(i)] = 0.9 * static_cast<double>(i) / static_cast<double>(frame);
    return x;
}

std::string Testo(const std::string& percorso) { return ContenutoFile(percorso); }

TEST(AttaccoCampione, MeasuresTheWindowThatReachesTheLevel) {
    struct TCaso {
        const char* Nome;
        TFormatoWavProva Formato;
        std::vector<double> Campioni;
        double Attacco;
        int64_t Offset;
    };
    const TFormatoWavProva mono16{1, 16, 1, kHz};
    const TCaso casi[] = {
        {"level in window 3", mono16, Gradino(3), 0.15, 6615},
        {"level in window 1", mono16, Gradino(1), 0.05, 2205},
        {"level in window 0", mono16, Gradino(0), 0.0, 0},
        {"still rising after 10 windows", mono16, Rampa(1.2), 0.3, 13230},
        {"shorter than 400 ms", mono16, Gradino(3, 0.39), 0.0, 0},
        {"quieter than 0.00001", mono16, Gradino(3, 1.2, 0.000005), 0.0, 0},
        {"24-bit", {1, 24, 1, kHz}, Gradino(3), 0.15, 6615},
        {"32-bit integer", {1, 32, 1, kHz}, Gradino(3), 0.15, 6615},
        {"32-bit float, extensible", {3, 32, 1, kHz, true}, Gradino(3), 0.15, 6615},
        {"8-bit is not read", {1, 8, 1, kHz}, Gradino(3), 0.0, 0},
    };
    for (const TCaso& caso : casi) {
        CartellaTest dir;
        ScriviWavProva(dir.file("c.wav"), caso.Formato, caso.Campioni);
        int64_t offset = -1;
        EXPECT_NEAR(MisuraAttaccoCampione(dir.file("c.wav"), offset), caso.Attacco, 1e-9) << caso.Nome;
        EXPECT_EQ(offset, caso.Offset) << caso.Nome;
    }
}

TEST(AttaccoCampione, OnlyTheFirstChannelCountsAndBrokenFilesAreFast) {
    CartellaTest dir;
    // Left rises in window 4, right is loud from the start.
    std::vector<double> stereo;
    for (const double v : Gradino(4)) {
        stereo.push_back(v);
        stereo.push_back(0.8);
    }
    ScriviWavProva(dir.file("s.wav"), {1, 16, 2, kHz}, stereo);
    int64_t offset = 0;
    EXPECT_NEAR(MisuraAttaccoCampione(dir.file("s.wav"), offset), 0.2, 1e-9);
    EXPECT_EQ(offset, 8820);

    // Only three letters of a chunk's name are looked at, and a format chunk over 256 bytes is refused.
    const TFormatoWavProva mono16{1, 16, 1, kHz};
    const Bytes campioni = CodificaCampioni(mono16, Gradino(3));
    ScriviFile(dir.file("tre_lettere.wav"), FileRiff({ChunkFmt(mono16), ChunkWav("datX", campioni)}));
    EXPECT_NEAR(MisuraAttaccoCampione(dir.file("tre_lettere.wav"), offset), 0.15, 1e-9);
    Bytes fmtLungo = ChunkFmt(mono16);
    ScriviLeU32(fmtLungo.data() + 4, 258);
    fmtLungo.resize(8 + 258, 0);
    ScriviFile(dir.file("fmt_lungo.wav"), FileRiff({fmtLungo, ChunkWav("data", campioni)}));

    std::ofstream(dir.file("testo.wav"), std::ios::binary) << std::string(200, 'x');
    ScriviWavProva(dir.file("tronco.wav"), {1, 16, 1, kHz}, Gradino(3));
    fs::resize_file(dir.file("tronco.wav"), 44 + 2 * 3 * kFinestra);
    for (const char* nome : {"fmt_lungo.wav", "testo.wav", "tronco.wav", "manca.wav"}) {
        offset = -1;
        EXPECT_EQ(MisuraAttaccoCampione(dir.file(nome), offset), 0.0) << nome;
        EXPECT_EQ(offset, 0) << nome;
    }
}

TEST(AttaccoCampione, SamplesAreNormalised) {
    const std::vector<uint8_t> b = {0x00, 0x80, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0xBF};
    EXPECT_EQ(CampioneWavNormalizzato(b, 0, 16, 1), -1.0);
    EXPECT_EQ(CampioneWavNormalizzato(b, 2, 24, 1), -1.0);
    EXPECT_EQ(CampioneWavNormalizzato(b, 5, 24, 1), 8388607.0 / 8388608.0);
    EXPECT_EQ(CampioneWavNormalizzato(b, 8, 32, 3), -1.0);
    EXPECT_EQ(CampioneWavNormalizzato(b, 8, 32, 1), static_cast<int32_t>(0xBF800000u) / 2147483648.0);
    EXPECT_TRUE(PercorsoAssolutoSfz("/a") && PercorsoAssolutoSfz("C:\\a"));
    EXPECT_FALSE(PercorsoAssolutoSfz("a/b") || PercorsoAssolutoSfz(""));
}

// A data folder of its own for every test, and the switch back on at the end.
class AttaccoCorto : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.file("home"));
        ambiente.Imposta("HOME", dir.file("home"));
        AzzeraCartelleZor();
    }
    void TearDown() override {
        StatoConfigManager.AttaccoSfzAttivoGlobale = true;
        AzzeraCartelleZor();
    }
    std::string Banco(const std::string& testo) {
        std::ofstream(dir.file("banco/banco.sfz"), std::ios::binary) << testo;
        return dir.file("banco/banco.sfz");
    }
    void Campione(const std::string& nome, const std::vector<double>& x) {
        fs::create_directories(fs::path(dir.file("banco/" + nome)).parent_path());
        ScriviWavProva(dir.file("banco/" + nome), {1, 16, 1, kHz}, x);
    }
    std::string Cache() const { return CartellaDatiZor() + "sfz_attacco"; }
    size_t FileInCache() const {
        std::error_code ec;
        size_t n = 0;
        for (auto it = fs::directory_iterator(Cache(), ec); !ec && it != fs::directory_iterator(); ++it) ++n;
        return n;
    }

    CartellaTest dir;
    AmbienteProva ambiente;
};

TEST_F(AttaccoCorto, ASlowBankGetsACopyThatRendersFromTheCache) {
    Campione("campioni/Pianos/C4.wav", Gradino(3, 2.0));
    const std::string banco = Banco("<control> default_path=campioni\\ note_offset=0\n"
                                    "<region> sample=Pianos\\C4.wav lokey=0 hikey=127 pitch_keycenter=60\n");
    const std::string copia = PreparaSfzAttaccoCorto(banco);
    ASSERT_NE(copia, banco);
    EXPECT_EQ(fs::path(copia).parent_path(), fs::path(Cache()));
    const std::string cartella = dir.percorso().string() + "/banco/campioni/";
    EXPECT_EQ(Testo(copia), "<control> default_path=" + cartella + " note_offset=0\n"
                            "<region> sample=Pianos\\C4.wav offset=6615 ampeg_attack=0.003 lokey=0 hikey=127 pitch_keycenter=60\n");
    EXPECT_EQ(PreparaSfzAttaccoCorto(banco), copia);

    CartellaTest canzone;
    ScriviFile(canzone.file("c.mid"), sfz_prova::Canzone({NotaOn(0, 0, 60, 127), NotaOff(sfz_prova::T(0.5), 0, 60)}, 0.6));
    ASSERT_TRUE(SfizzRenderMidiToWavEx(copia, canzone.file("c.mid"), canzone.file("u.wav"), 48000, 1.0, nullptr,
                                       nullptr, 0, nullptr))
        << SfizzUltimoErrore();
    std::vector<float> sinistro, destro;
    sfz_prova::LeggiStereo(canzone.file("u.wav"), sinistro, destro);
    EXPECT_GT(sfz_prova::Rms(sinistro, 0.01, 0.05), 0.2) << "the loud part plays from the start";
}

TEST_F(AttaccoCorto, BanksLeftAsTheyAreAreRememberedByAMarker) {
    Campione("lento.wav", Gradino(3));
    Campione("netto.wav", Gradino(0));
    const struct {
        const char* Nome;
        std::string Testo;
    } casi[] = {
        {"fast samples", "<region> sample=netto.wav\n"},
        {"variables", "#define $X 1\n<region> sample=lento.wav\n"},
        {"dollar", "<region> sample=lento.wav key=$K\n"},
        {"include", "#include \"x.sfz\"\n<region> sample=lento.wav\n"},
        {"no wav regions", "<region> sample=lento.flac\n<region> xsample=lento.wav\n"},
    };
    for (const auto& caso : casi) {
        const std::string banco = Banco(caso.Testo);
        EXPECT_EQ(PreparaSfzAttaccoCorto(banco), banco) << caso.Nome;
        ASSERT_EQ(FileInCache(), 1u) << caso.Nome;
        EXPECT_EQ(fs::directory_iterator(Cache())->path().extension(), ".nulla") << caso.Nome;
        EXPECT_EQ(PreparaSfzAttaccoCorto(banco), banco) << caso.Nome;
        fs::remove_all(Cache());
    }
    StatoConfigManager.AttaccoSfzAttivoGlobale = false;
    EXPECT_EQ(PreparaSfzAttaccoCorto(Banco("<region> sample=lento.wav\n")), dir.file("banco/banco.sfz"));
    StatoConfigManager.AttaccoSfzAttivoGlobale = true;
    std::ofstream(dir.file("banco/banco.txt")) << "<region> sample=lento.wav\n";
    EXPECT_EQ(PreparaSfzAttaccoCorto(dir.file("banco/banco.txt")), dir.file("banco/banco.txt"));
    EXPECT_EQ(FileInCache(), 0u);
}

TEST_F(AttaccoCorto, HalfOfTheProbesMustBeSlow) {
    Campione("lento.wav", Gradino(3));
    Campione("netto.wav", Gradino(0));
    // 100 regions are probed at 0, 4, ..., 96.
    for (const int lente : {13, 12}) {
        std::string testo = "<control>\n";
        for (int i = 0; i < 100; ++i)
            testo += std::string("<region> sample=") + (i % 4 == 0 && i / 4 < lente ? "lento" : "netto") + ".wav\n";
        const std::string banco = Banco(testo);
        const std::string copia = PreparaSfzAttaccoCorto(banco);
        EXPECT_EQ(copia != banco, lente == 13) << lente;
        if (copia != banco) {
            const std::string riscritto = Testo(copia);
            EXPECT_TRUE(riscritto.starts_with("<control>\ndefault_path=" + dir.percorso().string() + "/banco/\n"));
            size_t n = 0;
            for (size_t p = riscritto.find("offset=6615"); p != std::string::npos; p = riscritto.find("offset=6615", p + 1)) ++n;
            EXPECT_EQ(n, 13u);
        }
        fs::remove_all(Cache());
    }
}

}  // namespace
