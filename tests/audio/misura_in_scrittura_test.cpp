#include "audio/misura_in_scrittura.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

TRichiestaEbur128 ConFinestre() {
    TRichiestaEbur128 r;
    r.Finestre = true;
    return r;
}

// A 16-bit PCM WAV as the renderers lay it out: 44 bytes of header, then the samples.
Bytes Wav16(const std::vector<double>& campioni, uint16_t canali, uint32_t frequenza) {
    Bytes wav = WavProva(FormatoProva(1, 16, canali, frequenza), campioni);
    EXPECT_EQ(wav.size(), 44 + campioni.size() * 2);
    return wav;
}

TMisuraEbur128 MisuraFile(const std::string& percorso) {
    TMisuraEbur128 m;
    std::string errore;
    EXPECT_TRUE(MisuraEbur128(percorso, ConFinestre(), m, errore)) << errore;
    return m;
}

void Uguali(const TMisuraEbur128& a, const TMisuraEbur128& b) {
    EXPECT_EQ(a.Integrato, b.Integrato);
    EXPECT_EQ(a.Momentanea, b.Momentanea);
}

// Followed as it is written, in stereo and in mono, the file measures to the bit what the
// finished file measures; so does a file replaced by a new one (a render started again). A
// file cut short in place and written again may outgrow what was read before the reading
// looks again: it then gives no figures, never another file's.
TEST(MisuraInScrittura, TheFileAsWrittenMeasuresAsTheFinishedFile) {
    CartellaTest dir;
    const Bytes forte = Wav16(Sinusoide(997, 0.3, 48000, 48000 * 3 + 777, 2), 2, 48000);
    const Bytes piano = Wav16(Sinusoide(440, 0.05, 48000, 48000 * 2 + 123, 2), 2, 48000);
    const Bytes mono = Wav16(Sinusoide(220, 0.2, 44100, 44100 * 2 + 55), 1, 44100);
    struct Caso {
        const char* nome;
        Bytes prima;  // what the first render wrote, empty for none
        Bytes wav;
        bool sostituisci;
        bool sempre;  // the figures come back whatever the timing
    };
    const Caso casi[] = {
        {"stereo", {}, forte, false, true},
        {"mono", {}, mono, false, true},
        {"a render replaced by a new file", forte, piano, true, true},
        {"a render cut short in place", forte, piano, false, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string percorso = dir.file("canzone_ch1.wav");
        fs::remove(percorso);
        TMisuraInScrittura seguita(percorso, ConFinestre());
        if (!c.prima.empty()) ScriviComeRenderer(percorso, c.prima);
        ScriviComeRenderer(percorso, c.wav, c.sostituisci);
        const std::optional<TMisuraEbur128> misura = seguita.Concludi();
        if (c.sempre) {
            ASSERT_TRUE(misura.has_value());
        }
        if (misura) Uguali(*misura, MisuraFile(percorso));
    }
}

// Nothing comes back where the figures could be another file's: a layout the renderers do
// not write (float samples), samples changed behind the reading, bytes after the samples, and
// a file gone.
TEST(MisuraInScrittura, AFileThatIsNotTheOneReadGivesNothing) {
    CartellaTest dir;
    const std::vector<double> suono = Sinusoide(997, 0.3, 48000, 48000 * 2, 2);
    const Bytes wav = Wav16(suono, 2, 48000);
    const std::string percorso = dir.file("canzone_ch2.wav");
    {
        ScriviWavProva(percorso, FormatoProva(3, 32, 2, 48000), suono);
        TMisuraInScrittura seguita(percorso, ConFinestre());
        EXPECT_FALSE(seguita.Concludi().has_value());
    }
    {
        fs::remove(percorso);
        TMisuraInScrittura seguita(percorso, ConFinestre());
        ScriviComeRenderer(percorso, wav);
        // Let the reading catch up, then change one sample in place.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::fstream f(percorso, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(1000);
        f.put(static_cast<char>(0x55));
        f.close();
        EXPECT_FALSE(seguita.Concludi().has_value());
    }
    {
        fs::remove(percorso);
        TMisuraInScrittura seguita(percorso, ConFinestre());
        ScriviComeRenderer(percorso, wav);
        std::ofstream(percorso, std::ios::app | std::ios::binary) << "LIST";
        EXPECT_FALSE(seguita.Concludi().has_value());
    }
    {
        fs::remove(percorso);
        TMisuraInScrittura seguita(percorso, ConFinestre());
        EXPECT_FALSE(seguita.Concludi().has_value());
    }
}

}  // namespace
