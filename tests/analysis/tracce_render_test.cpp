#include "analysis/tracce_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "audio/verifica_render.h"
#include "midi/passo_midi.h"
#include "platform/cartella_temp.h"
#include "platform/processo.h"
#include "support/canzone_tracce.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;

const std::string kBanco = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::set<std::string> Temporanei() {
    std::set<std::string> nomi;
    for (const auto& e : fs::directory_iterator(platform::CartellaTemporanea())) nomi.insert(e.path().string());
    return nomi;
}

// Every event of every track but the ends of track, in time order, ties in track order.
std::vector<std::string> EventiInOrdine(const std::string& midi) {
    TFileMidiTracce file;
    EXPECT_TRUE(LeggiFileMidiTracce(midi, file));
    TArrayEventi tutti;
    for (const TArrayEventi& t : file.Tracce)
        for (const TEventoMidi& e : t)
            if (!EFineTraccia(e)) tutti.push_back(e);
    std::stable_sort(tutti.begin(), tutti.end(),
                     [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    return Descrivi(tutti);
}

// The limit and the songs on either side of it: only a song above it is merged, and then
// into one format-0 track holding every event in time order.
TEST(UnisciTracce, SoloOltreIlLimite) {
    CartellaTest cartella;
    struct Caso {
        const char* nome;
        int32_t tracce;  // declared in the header, tempo track included
        uint8_t formato;
        bool unito;
    };
    for (const Caso& c : {Caso{"al limite", kTracceMassimeRender, 1, false},
                          Caso{"una oltre", kTracceMassimeRender + 1, 1, true},
                          Caso{"come il brano reale", 381, 1, true},
                          Caso{"formato 2", 381, 2, false}}) {
        SCOPED_TRACE(c.nome);
        const std::string midi = cartella.file(std::string(c.nome) + ".mid");
        Bytes bytes = BytesCanzone(CanzoneMolteTracce(c.tracce - 1));
        bytes[9] = c.formato;
        ScriviFile(midi, bytes);
        const auto prima = Temporanei();
        std::string unito;
        ASSERT_EQ(UnisciTracceOltreLimite(midi, unito), c.unito);
        if (!c.unito) {
            EXPECT_TRUE(unito.empty());
            EXPECT_EQ(Temporanei(), prima);
            continue;
        }
        TFileMidiTracce file;
        ASSERT_TRUE(LeggiFileMidiTracce(unito, file));
        EXPECT_EQ(file.Intestazione[9], 0);
        EXPECT_EQ(file.Intestazione[11], 1);
        EXPECT_EQ(file.Intestazione[13], 480 & 0xFF);
        ASSERT_EQ(file.Tracce.size(), 1u);
        EXPECT_TRUE(EFineTraccia(file.Tracce[0].back()));
        EXPECT_EQ(DescriviTracce(unito)[0], EventiInOrdine(midi));
        fs::remove(unito);
    }
    std::string unito;
    EXPECT_FALSE(UnisciTracceOltreLimite(cartella.file("manca.mid"), unito));
}

bool RenderConSegnale(const std::string& midi, const std::string& wav) {
    const auto r = platform::EseguiProgramma("fluidsynth", {"-n", "-i", "-F", wav, "-r", "48000", kBanco, midi});
    EXPECT_EQ(r.codiceUscita, 0) << r.uscita;
    return WavHaSegnale(wav);
}

// The limit is fluidsynth's own: one track more and the installed fluidsynth plays nothing
// (with exit code 0), while the merged copy of that song plays.
TEST(UnisciTracce, FluidsynthSuonaSoloEntroIlLimite) {
    if (platform::CercaEseguibile("fluidsynth").empty() || !fs::exists(kBanco))
        GTEST_SKIP() << "fluidsynth or SoundFont missing";
    CartellaTest cartella;
    const std::string entro = ScriviCanzone(cartella.file("entro.mid"), CanzoneMolteTracce(kTracceMassimeRender - 1));
    const std::string oltre = ScriviCanzone(cartella.file("oltre.mid"), CanzoneMolteTracce(kTracceMassimeRender));
    EXPECT_TRUE(RenderConSegnale(entro, cartella.file("entro.wav")));
    EXPECT_FALSE(RenderConSegnale(oltre, cartella.file("oltre.wav")));
    std::string unito;
    ASSERT_TRUE(UnisciTracceOltreLimite(oltre, unito));
    EXPECT_TRUE(RenderConSegnale(unito, cartella.file("unito.wav")));
    fs::remove(unito);
}

}  // namespace
