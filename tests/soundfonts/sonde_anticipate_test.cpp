// A check in turn on the calling thread has its probes measured ahead on threads of its own:
// with a stand-in renderer whose probes take a moment, they overlap, yet every probe is
// rendered once and the log reads channel by channel as a check that ran them in turn.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "platform/core_cpu.h"
#include "soundfonts/controllo_intonazione.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/sonda_intonazione.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/programmi_finti.h"

namespace {

TEST(SondeAnticipateTest, ProbesOverlapYetLogInTheCheckOrder) {
    if (NumeroCoreFisici() < 2) GTEST_SKIP() << "one processor: nothing runs ahead";
    CartellaTest cartella;
    NuovaAnalisiIntonazione();
    std::vector<std::string> log;
    TuneLog = [&log](const std::string& riga) { log.push_back(riga); };
    TuneContinua = nullptr;
    // Each probe notes its start and end; four channels on programs of their own.
    const std::string tracce = cartella.file("sonde.txt");
    const std::string renderer = ScriviProgrammaFinto(
        cartella.percorso(), "sfizz_render",
        "echo inizio >> '" + tracce + "'; sleep 0.3; echo fine >> '" + tracce + "'; echo 'error: sonda'; exit 3");
    const std::string ffmpeg = ScriviProgrammaFinto(cartella.percorso(), "ffmpeg", "exit 1");
    TArrayEventi eventi;
    for (uint8_t c = 0; c < 4; ++c) {
        eventi.push_back(EventoCanale(0, 0xC0, c, static_cast<uint8_t>(10 * c), 0));
        eventi.push_back(Nota(0, c, 60, 100));
        eventi.push_back(Nota(480, c, 60, 0));
    }
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
    const std::string midi = cartella.file("brano.mid");
    ScriviMidiFormato0(midi, 480, eventi);
    std::vector<std::string> argomenti = {"--sfz", cartella.file("banco.sfz"), "--midi", midi, "--wav",
                                          cartella.file("brano.wav"), "--samplerate", "48000", "--use-eot"};
    ControllaIntonazioneRender(renderer, argomenti, ffmpeg, 0);
    TuneLog = nullptr;
    NuovaAnalisiIntonazione();

    std::ifstream in(tracce);
    std::vector<std::string> righe;
    for (std::string r; std::getline(in, r);) righe.push_back(r);
    ASSERT_EQ(righe.size(), 16u) << "each of the 8 probes once";
    EXPECT_EQ(righe[1], "inizio") << "a second probe started before the first ended";

    std::vector<std::string> sonde;
    for (const std::string& r : log)
        if (r.find("velocity") != std::string::npos || r.find("prova motore") != std::string::npos) sonde.push_back(r);
    std::vector<std::string> attese;
    for (int c = 1; c <= 4; ++c) {
        attese.push_back("intonazione: ch" + std::to_string(c) +
                         ": controllo strumento banco.sfz, 1 altezze a velocity 64 e 100, centro su 13 finestre");
        for (const char* v : {"64", "100"}) {
            attese.push_back("intonazione: prova motore non valida: error: sonda\n");
            attese.push_back("intonazione: ch" + std::to_string(c) + " nota60 velocity" + v +
                             ": dato non affidabile, le altre altezze vengono comunque controllate");
        }
    }
    EXPECT_EQ(sonde, attese);
}

}  // namespace

namespace {

// The probes listed for a song when it is opened are the ones its check asks for: measured
// beforehand (as the song's threads do), they leave the check of the next run nothing to
// render, and its log is that of a check that rendered them itself.
TEST(SondeAnticipateTest, TheSongsProbesAreTheChecksOwn) {
    const std::string kSf2 = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(kSf2) || !std::filesystem::exists("/usr/bin/fluidsynth") ||
        !std::filesystem::exists("/usr/bin/ffmpeg"))
        GTEST_SKIP() << "no TimGM6mb, fluidsynth or ffmpeg";
    CartellaTest cartella;
    const std::string banco = cartella.file("banco.sf2");
    std::filesystem::copy_file(kSf2, banco);
    const std::string tracce = cartella.file("render.txt");
    const std::string renderer = ScriviProgrammaFinto(cartella.file("bin"), "fluidsynth",
                                                      "echo render >> '" + tracce + "'\nexec /usr/bin/fluidsynth \"$@\"");
    const auto renderizzati = [&tracce] {
        std::ifstream in(tracce);
        size_t n = 0;
        for (std::string r; std::getline(in, r);) ++n;
        return n;
    };
    // Piano and nylon guitar, a few pitches each.
    TArrayEventi eventi;
    const uint8_t programmi[] = {0, 24};
    for (uint8_t c = 0; c < 2; ++c) {
        eventi.push_back(EventoCanale(0, 0xC0, c, programmi[c], 0));
        for (int i = 0; i < 4; ++i) {
            eventi.push_back(Nota(960 * i, c, static_cast<uint8_t>(55 + 4 * i + c), 90));
            eventi.push_back(Nota(960 * i + 900, c, static_cast<uint8_t>(55 + 4 * i + c), 0));
        }
    }
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
    const std::string midi = cartella.file("brano.mid");
    ScriviMidiFormato0(midi, 480, eventi);
    const std::vector<std::string> argomenti = {"-ni", "-F", cartella.file("brano.wav"), banco, midi};
    std::vector<std::string> log;
    TuneLog = [&log](const std::string& riga) { log.push_back(riga); };
    TuneContinua = nullptr;

    NuovaAnalisiIntonazione();
    std::vector<std::string> comando = argomenti;
    ControllaIntonazioneRender(renderer, comando, "/usr/bin/ffmpeg", 0);
    const std::vector<std::string> logDaSolo = log;
    ASSERT_GT(renderizzati(), 0u);

    // Saved again, the bank's kept probes no longer count; the song's list measures them anew.
    std::filesystem::last_write_time(banco, std::filesystem::last_write_time(banco) + std::chrono::seconds(2));
    NuovaAnalisiIntonazione();
    const std::vector<TRichiestaSonda> sonde = SondeControlloSf2(renderer, banco, midi, "/usr/bin/ffmpeg");
    ASSERT_FALSE(sonde.empty());
    for (const TRichiestaSonda& r : sonde) {
        double scarto = 0;
        MisuraSonda(r.Sonda, r.Nota, r.Velocita, 0, scarto, 0);
    }

    NuovaAnalisiIntonazione();
    log.clear();
    const size_t prima = renderizzati();
    comando = argomenti;
    ControllaIntonazioneRender(renderer, comando, "/usr/bin/ffmpeg", 0);
    EXPECT_EQ(renderizzati(), prima) << "every probe of the check was measured ahead";
    EXPECT_EQ(log, logDaSolo);
    EXPECT_EQ(comando, argomenti);
    TuneLog = nullptr;
    NuovaAnalisiIntonazione();
}

}  // namespace
