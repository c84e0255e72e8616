// Real songs through the styles, compared byte for byte with the kept results; each kept
// result is also read by mido, which must see the programs the style reports, the notes and
// tempo events our reader sees and one end of track closing every track.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/file_binario.h"
#include "platform/processo.h"
#include "styles/crea_midi_stile.h"
#include "styles/midi_stile.h"
#include "support/file_temp.h"

namespace fs = std::filesystem;

namespace {

const std::string kDati = TOBRISA_SOURCE_DIR "/tests/styles/dati/";
const std::string kDink = "/usr/share/games/dink/dink/Sound/";
const char* const kPython = "/usr/bin/python3";
const std::string kRiassunto = TOBRISA_SOURCE_DIR "/tests/styles/riassunto_mido.py";

struct TCaso {
    std::string Sorgente;
    std::string Base;
    int32_t Stile;
};

std::vector<TCaso> Casi() {
    std::vector<TCaso> casi;
    for (const char* base : {"104", "7"})
        for (int32_t stile : {0, 2, 3, 4, 7}) casi.push_back({kDink + base + ".mid", base, stile});
    // abc2midi's rendering of demo.abc tune 12: melody, a chord channel without program, a bass, drums.
    casi.push_back({kDati + "cuckoos_nest.mid", "cuckoos_nest", 0});
    return casi;
}

// What mido should print for the file, from our own reader.
std::string RiassuntoAtteso(const std::string& percorso) {
    TMidiStile m;
    std::string msg;
    if (!LeggiMidiStile(percorso, false, m, msg)) return "ERROR " + percorso + "\n";
    std::ostringstream r;
    r << "FILE " << percorso << "\n";
    int32_t tempi = 0;
    std::map<int32_t, int32_t> note, programmi;
    for (size_t t = 0; t < m.Tracce.size(); ++t) {
        r << "TRACK " << t << " " << m.Tracce[t].size() << " 1 1\n";
        for (const TEvStile& e : m.Tracce[t]) {
            if (e.EMeta() && e.Dato1 == 0x51) ++tempi;
            if (e.ENotaOn()) ++note[e.Canale() + 1];
            if (e.ETipo(0xC0) && !programmi.count(e.Canale() + 1)) programmi[e.Canale() + 1] = e.Dato1;
        }
    }
    r << "TEMPO " << tempi << "\n";
    for (const auto& [c, n] : note) r << "NOTES " << c << " " << n << "\n";
    for (const auto& [c, p] : programmi) r << "PROGRAM " << c << " " << p << "\n";
    return r.str();
}

TEST(StiliBraniReali, RisultatiConservatiELettiDaMido) {
    const bool rigenera = std::getenv("TOBRISA_RIGENERA_STILI") != nullptr;
    CartellaTest c;
    for (const TCaso& x : Casi()) {
        if (!fs::exists(x.Sorgente)) GTEST_SKIP() << x.Sorgente << " missing";
        const std::string nome = x.Base + "_" + CatalogoStili[x.Stile].Tag + ".mid";
        TSceltaStile scelta = SceltaStileDefault();
        scelta.Stile = x.Stile;
        TProgrammiCanali programmi;
        std::string rapporto;
        ASSERT_TRUE(CreaMidiStile(x.Sorgente, c.file(nome), scelta, programmi, rapporto)) << nome << rapporto;
        std::vector<uint8_t> fatto, conservato;
        ASSERT_TRUE(platform::LeggiFileBinario(c.file(nome), fatto));
        if (rigenera) platform::ScriviFileBinario(kDati + nome, fatto);
        ASSERT_TRUE(platform::LeggiFileBinario(kDati + nome, conservato)) << nome;
        EXPECT_EQ(fatto, conservato) << nome << "\n" << rapporto;

        const platform::RisultatoProgramma mido = platform::EseguiProgramma(kPython, {kRiassunto, kDati + nome});
        EXPECT_EQ(mido.uscita, RiassuntoAtteso(kDati + nome)) << nome;
        for (int32_t canale = 0; canale < 16; ++canale)
            if (programmi[canale] >= 0) {
                const std::string riga =
                    "PROGRAM " + std::to_string(canale + 1) + " " + std::to_string(programmi[canale]) + "\n";
                EXPECT_NE(mido.uscita.find(riga), std::string::npos) << nome << " " << riga;
            }
        if (x.Base == "cuckoos_nest") {
            EXPECT_EQ(programmi[2], 25) << rapporto;  // the chord channel is the strummed steel guitar
            EXPECT_NE(rapporto.find("- Canale 3: pianoforte -> chitarra acustica steel"), std::string::npos)
                << rapporto;
        }
    }
}

}  // namespace
