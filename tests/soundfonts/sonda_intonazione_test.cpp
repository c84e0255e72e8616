// The probe's render and in-process decode against the way the probe ran before, on real
// TimGM6mb notes: fluidsynth with the whole bank loaded, then ffmpeg's decode to 16 kHz mono s16.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "platform/processo.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/sonda_intonazione.h"
#include "support/ambiente_prova.h"
#include "support/banchi_prova.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"

namespace {

namespace fs = std::filesystem;

const std::string kSf2 = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const std::string kSfizz = std::string(TOBRISA_BUILD_DIR) + "/bin/sfizz_render";

class SondaIntonazioneTest : public ::testing::Test {
protected:
    std::string Midi(int32_t programma, int32_t nota, int32_t velocita) {
        const std::string nome = cartella.file("p" + std::to_string(programma) + "_" + std::to_string(nota) + ".mid");
        TArrayEventi eventi = {EventoCanale(0, 0xC0, 0, static_cast<uint8_t>(programma), 0),
                               EventoCanale(0, 0x90, 0, static_cast<uint8_t>(nota), static_cast<uint8_t>(velocita)),
                               EventoCanale(1440, 0x80, 0, static_cast<uint8_t>(nota), 0)};
        for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
        ScriviMidiFormato0(nome, 480, eventi);
        return nome;
    }

    static std::vector<char> Byte(const std::string& file) {
        std::ifstream f(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    // ffmpeg's decode of the probe, as the probe ran it.
    std::vector<double> DaFFmpeg(const std::string& wav) {
        const std::string pcm = wav + ".pcm";
        EXPECT_EQ(platform::EseguiProgramma("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", "file:" + wav, "-t", "1.4",
                                                       "-ac", "1", "-ar", "16000", "-f", "s16le", "file:" + pcm})
                      .codiceUscita,
                  0);
        const std::vector<char> byte = Byte(pcm);
        std::vector<double> x(byte.size() / 2);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<int16_t>(static_cast<uint8_t>(byte[2 * i]) |
                                        (static_cast<uint8_t>(byte[2 * i + 1]) << 8)) /
                   32768.0;
        return x;
    }

    // The in-process decode is sample for sample ffmpeg's.
    void Confronta(const std::string& wav) {
        std::vector<double> proprio;
        ASSERT_TRUE(LeggiWavSonda(wav, proprio));
        const std::vector<double> ffmpeg = DaFFmpeg(wav);
        ASSERT_EQ(proprio.size(), ffmpeg.size());
        size_t diversi = 0;
        for (size_t i = 0; i < proprio.size(); ++i) diversi += proprio[i] != ffmpeg[i];
        EXPECT_EQ(diversi, 0u);
    }

    CartellaTest cartella;
};

// The probe's fluidsynth render loads only the samples it plays: the same WAV as with the whole
// bank loaded, and read in-process as ffmpeg reads it.
TEST_F(SondaIntonazioneTest, FluidsynthProbesRenderAndDecodeAsBefore) {
    if (!fs::exists(kSf2)) GTEST_SKIP() << "no TimGM6mb";
    // Piano, nylon guitar, strings, trumpet, flute, electric bass: stereo pans and a low note.
    const int32_t kSonde[][3] = {{0, 60, 64}, {24, 41, 100}, {48, 72, 64}, {56, 56, 100}, {73, 80, 64}, {33, 30, 100}};
    for (const auto& s : kSonde) {
        SCOPED_TRACE("programma " + std::to_string(s[0]) + " nota " + std::to_string(s[1]));
        const std::string midi = Midi(s[0], s[1], s[2]);
        const std::string intero = cartella.file("intero.wav");
        ASSERT_EQ(platform::EseguiProgramma("fluidsynth", {"-ni", "-F", intero, "-r", "16000", "-g", "0.4", "-R", "0",
                                                           "-C", "0", "-o", "synth.cpu-cores=1", kSf2, midi})
                      .codiceUscita,
                  0);
        TSondaTune sonda;
        sonda.Banco = kSf2;
        const std::string wav = cartella.file("sonda.wav");
        ASSERT_EQ(platform::EseguiProgramma("fluidsynth", ArgomentiRenderSonda(sonda, midi, wav)).codiceUscita, 0);
        EXPECT_EQ(Byte(wav), Byte(intero));
        Confronta(wav);
    }
}

// sfizz_render writes 32-bit float: such probes, like missing, broken or other-rate files, keep
// the ffmpeg decode.
TEST_F(SondaIntonazioneTest, OtherWavsAreLeftToFFmpeg) {
    std::vector<double> campioni;
    EXPECT_FALSE(LeggiWavSonda(cartella.file("manca.wav"), campioni));
    std::ofstream(cartella.file("rotto.wav")) << "RIFF";
    EXPECT_FALSE(LeggiWavSonda(cartella.file("rotto.wav"), campioni));
    if (CartellaSfzTim().empty() || !fs::exists(kSfizz)) return;
    EXPECT_FALSE(LeggiWavSonda(CartellaSfzTim() + "/samples/Square Wave C1.wav", campioni));
    const std::string wav = cartella.file("sfz.wav");
    ASSERT_EQ(platform::EseguiProgramma(kSfizz, {"--sfz", CartellaSfzTim() + "/Piano 1.sfz", "--midi", Midi(0, 60, 100),
                                                 "--wav", wav, "--samplerate", "16000", "--use-eot"})
                  .codiceUscita,
              0);
    EXPECT_FALSE(LeggiWavSonda(wav, campioni));
    EXPECT_TRUE(campioni.empty());
}

// A probe's renderer starts with SDL's dummy audio and a one-thread OpenMP team whatever the
// parent's environment says, and fluidsynth writes the same WAV as with the parent's.
TEST_F(SondaIntonazioneTest, ProbesStartWithoutLiveAudioOrSpinningThreadsAndRenderTheSame) {
    AmbienteProva ambienteGenitore;
    ambienteGenitore.Imposta("OMP_NUM_THREADS", "4");
    ambienteGenitore.Imposta("SDL_AUDIODRIVER", "pulse");
    const std::string finto = ScriviProgrammaFinto(cartella.percorso(), "renderer",
                                                   "echo \"$SDL_AUDIODRIVER $OMP_NUM_THREADS\" > \"$1\"");
    const std::string ambiente = cartella.file("ambiente.txt");
    ASSERT_TRUE(EseguiProcessoIntonazione(finto, {ambiente}, kLimiteProcessoTuneMs));
    std::ifstream letto(ambiente);
    std::string riga;
    std::getline(letto, riga);
    EXPECT_EQ(riga, "dummy 1");

    if (!fs::exists(kSf2)) GTEST_SKIP() << "no TimGM6mb";
    TSondaTune sonda;
    sonda.Banco = kSf2;
    const std::string midi = Midi(48, 72, 100);
    const std::string proprio = cartella.file("proprio.wav");
    ASSERT_TRUE(EseguiProcessoIntonazione("fluidsynth", ArgomentiRenderSonda(sonda, midi, proprio), kLimiteProcessoTuneMs));
    platform::OpzioniProcesso genitore;
    genitore.rimuovi = {"SDL_AUDIODRIVER", "OMP_NUM_THREADS"};
    const std::string wav = cartella.file("genitore.wav");
    ASSERT_EQ(platform::EseguiProgramma("fluidsynth", ArgomentiRenderSonda(sonda, midi, wav), genitore).codiceUscita, 0);
    EXPECT_EQ(Byte(proprio), Byte(wav));
}

}  // namespace

namespace {

// A probe of an SF2 bank is a fact about the bank file: a later run takes it, value and log
// lines, without rendering again, until the file changes; a probe whose program failed is
// measured again.
TEST_F(SondaIntonazioneTest, LaterRunsTakeTheProbesOfAnUnchangedSf2Bank) {
    if (!fs::exists(kSf2) || !fs::exists("/usr/bin/fluidsynth")) GTEST_SKIP() << "no TimGM6mb or fluidsynth";
    const std::string banco = cartella.file("banco.sf2");
    fs::copy_file(kSf2, banco);
    const std::string tracce = cartella.file("render.txt");
    const std::string guasto = cartella.file("guasto");
    TSondaTune sonda;
    sonda.Banco = banco;
    sonda.FFmpeg = "/usr/bin/ffmpeg";
    sonda.Renderer = ScriviProgrammaFinto(cartella.file("bin"), "fluidsynth",
                                          "echo render >> '" + tracce + "'\nif [ -f '" + guasto + "' ]; then rm '" +
                                              guasto + "'; exit 1; fi\nexec /usr/bin/fluidsynth \"$@\"");
    std::vector<std::string> log;
    TuneLog = [&log](const std::string& riga) { log.push_back(riga); };
    const auto renderizzati = [&tracce] { return Byte(tracce).size() / std::string("render\n").size(); };

    const struct {
        const char* nome;
        bool riscritto;  // the bank is saved again before the run
        bool guasto;     // the renderer fails once
        bool rende;      // the probe is rendered
        bool valida;
    } corse[] = {
        {"first run", false, false, true, true},       {"second run", false, false, false, true},
        {"bank saved again", true, false, true, true}, {"failed program", true, true, true, false},
        {"after the failure", false, false, true, true}, {"and then", false, false, false, true},
    };
    double primo = 0;
    std::vector<std::string> righePrime;
    bool misurata = false;
    for (const auto& corsa : corse) {
        SCOPED_TRACE(corsa.nome);
        if (corsa.riscritto) fs::last_write_time(banco, fs::last_write_time(banco) + std::chrono::seconds(2));
        if (corsa.guasto) std::ofstream(guasto) << "";
        NuovaAnalisiIntonazione();
        log.clear();
        const size_t prima = renderizzati();
        double scarto = 0;
        EXPECT_EQ(MisuraSonda(sonda, 60, 100, 0, scarto, 0), corsa.valida);
        EXPECT_EQ(renderizzati() > prima, corsa.rende);
        if (!corsa.valida) continue;
        if (!misurata) {
            misurata = true;
            primo = scarto;
            righePrime = log;
        }
        EXPECT_EQ(scarto, primo);
        EXPECT_EQ(log, righePrime);
    }
    TuneLog = nullptr;
    NuovaAnalisiIntonazione();
}

}  // namespace
