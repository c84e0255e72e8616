// The impulse responses that ship in the resources' "ir" folder, as the build made them,
// and their generator program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/wav.h"
#include "platform/cartelle_sistema.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgramma = std::string(TOBRISA_BUILD_DIR) + "/bin/genera_ir";

struct TStanzaAttesa {
    const char* nome;
    double rt60;  // seconds
};
// The names the genre presets look for; a small room, a concert hall, a dry studio.
constexpr TStanzaAttesa kStanze[] = {{"ruby room", 0.7}, {"hall", 2.2}, {"studio", 0.25}};

std::string FileStanza(const std::string& cartella, const char* nome) { return cartella + "/" + nome + ".wav"; }

// The reverberation time read from the backward-integrated energy of both channels: the
// time it takes to fall from -5 to -25 dB, times three.
double Rt60Misurato(const std::vector<double>& campioni, uint32_t frequenza) {
    std::vector<double> coda(campioni.size() / 2 + 1, 0.0);
    for (size_t j = campioni.size() / 2; j-- > 0;) {
        coda[j] = coda[j + 1] + campioni[2 * j] * campioni[2 * j] + campioni[2 * j + 1] * campioni[2 * j + 1];
    }
    const auto primoSotto = [&](double db) {
        size_t j = 0;
        while (j < coda.size() && 10 * std::log10(coda[j] / coda[0]) > db) ++j;
        return static_cast<double>(j) / frequenza;
    };
    return 3 * (primoSotto(-25) - primoSotto(-5));
}

// How alike the two channels are, from -1 to 1.
double CorrelazioneLati(const std::vector<double>& c) {
    double ss = 0, dd = 0, sd = 0;
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
        ss += c[i] * c[i];
        dd += c[i + 1] * c[i + 1];
        sd += c[i] * c[i + 1];
    }
    return sd / std::sqrt(ss * dd);
}

TEST(RisposteImpulso, OgniStanzaNelBuildDecadeComeLaSuaSala) {
    const std::string cartella = platform::CartellaRisorse() + "/ir";
    for (const TStanzaAttesa& s : kStanze) {
        SCOPED_TRACE(s.nome);
        const std::string file = FileStanza(cartella, s.nome);
        ASSERT_TRUE(fs::is_regular_file(file));
        {
            TWav wav(file);  // what ffmpeg reads without a question: plain float stereo at 48 kHz
            EXPECT_EQ(wav.Formato(), 3);
            EXPECT_EQ(wav.Canali(), 2);
            EXPECT_EQ(wav.Frequenza(), 48000u);
        }
        const std::vector<double> campioni = LeggiTuttiCampioni(file);
        EXPECT_NEAR(Rt60Misurato(campioni, 48000), s.rt60, 0.2 * s.rt60);
        EXPECT_LT(CorrelazioneLati(campioni), 0.5) << "the two sides must differ";
    }
}

TEST(RisposteImpulso, IlGeneratoreRifaGliStessiFile) {
    CartellaTest dir;
    const std::string cartella = dir.file("nuova/ir");
    const platform::RisultatoProgramma r = platform::EseguiProgramma(kProgramma, {cartella});
    ASSERT_EQ(r.codiceUscita, 0) << r.uscita;
    for (const TStanzaAttesa& s : kStanze) {
        EXPECT_EQ(ContenutoFile(FileStanza(cartella, s.nome)),
                  ContenutoFile(FileStanza(platform::CartellaRisorse() + "/ir", s.nome)))
            << s.nome;
    }

    const platform::RisultatoProgramma senza = platform::EseguiProgramma(kProgramma, {});
    EXPECT_EQ(senza.codiceUscita, 1);
    EXPECT_EQ(senza.uscita, "uso: genera_ir CARTELLA\n");
}

}  // namespace
