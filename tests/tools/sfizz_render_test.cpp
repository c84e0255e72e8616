// The renderer program itself, started as the system starts it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/sfz/render_sfz.h"
#include "audio/sfz/sfz_prova.h"
#include "platform/file_binario.h"
#include "platform/processo.h"
#include "support/canzone_prova.h"

namespace {

using namespace sfz_prova;

const std::string kProgramma = std::string(TOBRISA_BUILD_DIR) + "/bin/sfizz_render";

struct TBancoProva {
    CartellaTest dir;
    std::string sfz = dir.file("banco.sfz");
    std::string midi = dir.file("canzone.mid");
    std::string wav = dir.file("uscita.wav");

    explicit TBancoProva(const std::string& testo = "<region> sample=s440.wav lokey=60 hikey=90 pitch_keycenter=69\n",
                         double fine = 1.0) {
        ScriviCampione(dir, {"s440.wav", 440.0});
        std::ofstream(sfz, std::ios::binary) << testo;
        ScriviFile(midi, Canzone({NotaOn(0, 0, 69, 127), NotaOff(T(0.5), 0, 69), NotaOn(T(0.5), 0, 81, 127),
                                  NotaOff(T(0.9), 0, 81)},
                                 fine));
    }
    std::vector<std::string> Argomenti() const {
        return {"--sfz", sfz, "--midi", midi, "--wav", wav, "--samplerate", "48000", "--use-eot"};
    }
};

platform::RisultatoProgramma Esegui(const std::vector<std::string>& argomenti) {
    platform::OpzioniProcesso o;
    o.erroriUniti = false;
    platform::OpzioniAttesa attesa;
    attesa.limiteMs = 120000;
    return platform::EseguiProgramma(kProgramma, argomenti, o, attesa);
}

std::vector<uint8_t> Byte(const std::string& percorso) {
    std::vector<uint8_t> b;
    platform::LeggiFileBinario(percorso, b);
    return b;
}

TEST(ProgrammaSfizzRender, RendeIlWavComeIlMotoreEOgniVoltaUguale) {
    TBancoProva b;
    const platform::RisultatoProgramma r = Esegui(b.Argomenti());
    ASSERT_TRUE(r.avviato) << r.errore;
    ASSERT_EQ(r.codiceUscita, 0) << r.errori;
    EXPECT_EQ(r.errori, "");
    const std::vector<uint8_t> programma = Byte(b.wav);
    ASSERT_EQ(programma.size(), 44u + 48000u * 8u);
    EXPECT_EQ(std::string(programma.begin(), programma.begin() + 4), "RIFF");
    EXPECT_EQ(programma[20], 3) << "32-bit float";
    EXPECT_EQ(programma[22], 2) << "stereo";
    std::vector<float> sinistro, destro;
    LeggiStereo(b.wav, sinistro, destro);
    EXPECT_NEAR(FrequenzaStimata(sinistro, 0.1, 0.45), 440.0, 1.0);
    EXPECT_NEAR(FrequenzaStimata(destro, 0.6, 0.85), 880.0, 2.0);
    EXPECT_NEAR(Rms(sinistro, 0.1, 0.45) / kRmsPieno, 1.0, 0.05);
    EXPECT_LT(Rms(sinistro, 0.92, 1.0), 1e-3);

    ASSERT_EQ(Esegui(b.Argomenti()).codiceUscita, 0);
    EXPECT_TRUE(Byte(b.wav) == programma) << "a second run writes the same bytes";
    TOpzioniRenderSfz o{b.sfz, b.midi, b.wav, 48000, true, nullptr};
    TAvvisiSfz avvisi;
    ASSERT_EQ(RenderSfz(o, avvisi).Esito, TEsitoRenderSfz::Riuscito);
    EXPECT_TRUE(Byte(b.wav) == programma) << "the engine in-process writes the same bytes";
}

// A song of hundreds of tracks, more than fluidsynth reads: the renderer still plays the
// note that only the last track holds.
TEST(ProgrammaSfizzRender, SuonaLUltimaDiCentinaiaDiTracce) {
    TBancoProva b;
    std::vector<TArrayEventi> tracce{{canzone_prova::Tempo(0, 500000)}};
    tracce.resize(381);
    canzone_prova::AggiungiNota(tracce.back(), 0, 480, 0, 69, 127);
    ScriviFile(b.midi, canzone_prova::BytesCanzone(tracce));
    const platform::RisultatoProgramma r = Esegui(b.Argomenti());
    ASSERT_EQ(r.codiceUscita, 0) << r.errori;
    std::vector<float> sinistro, destro;
    LeggiStereo(b.wav, sinistro, destro);
    EXPECT_NEAR(FrequenzaStimata(sinistro, 0.1, 0.4), 440.0, 1.0);
}

TEST(ProgrammaSfizzRender, ArgomentiInQualsiasiOrdineEFrequenzaScelta) {
    TBancoProva b;
    const platform::RisultatoProgramma r =
        Esegui({"--use-eot", "--samplerate", "44100", "--wav", b.wav, "--midi", b.midi, "--sfz", b.sfz});
    ASSERT_EQ(r.codiceUscita, 0) << r.errori;
    const std::vector<uint8_t> wav = Byte(b.wav);
    ASSERT_EQ(wav.size(), 44u + 44100u * 8u);
    EXPECT_EQ(wav[24] | (wav[25] << 8) | (wav[26] << 16), 44100);
    // Without --use-eot the end of track still bounds the WAV from below.
    ASSERT_EQ(Esegui({"--sfz", b.sfz, "--midi", b.midi, "--wav", b.wav, "--samplerate", "48000"}).codiceUscita, 0);
    EXPECT_GE(Byte(b.wav).size(), 44u + 48000u * 8u);
}

TEST(ProgrammaSfizzRender, AvvisiSuStandardErrorSenzaFallire) {
    TBancoProva b("<region> sample=s440.wav key=69 effect1=30 eq1_gain=2\n<region> sample=s440.wav key=70 effect2=10\n"
                  "<region> sample=manca.wav key=71\n");
    const platform::RisultatoProgramma r = Esegui(b.Argomenti());
    ASSERT_EQ(r.codiceUscita, 0) << r.errori;
    EXPECT_EQ(r.errori,
              "sfizz_render: avviso: effect1/effect2 ignorati: il renderer non ha riverbero ne' chorus\n"
              "sfizz_render: avviso: opcode non supportato ignorato: eq1_gain\n"
              "sfizz_render: avviso: campione mancante, regione saltata: " +
                  b.dir.file("manca.wav") + "\n");
    EXPECT_TRUE(std::filesystem::exists(b.wav));
}

TEST(ProgrammaSfizzRender, Aiuto) {
    const platform::RisultatoProgramma r = Esegui({"--help"});
    EXPECT_EQ(r.codiceUscita, 0);
    EXPECT_NE(r.uscita.find("--sfz FILE --midi FILE --wav FILE --samplerate N [--use-eot]"), std::string::npos);
}

struct TCasoSbagliato {
    const char* Nome;
    std::vector<std::string> Argomenti;  // "<sfz>", "<midi>", "<wav>" stand for the fixture's files
    std::string Preparazione;            // what to write over the fixture before the run
    int Codice;
};

TEST(ProgrammaSfizzRender, InputSbagliatiDannoUscitaNonZeroENessunWav) {
    const std::vector<std::string> tutti = {"--sfz", "<sfz>", "--midi", "<midi>", "--wav", "<wav>", "--samplerate", "48000"};
    auto senza = [&](const std::string& opzione) {
        std::vector<std::string> a;
        for (size_t i = 0; i < tutti.size(); i += 2)
            if (tutti[i] != opzione) a.insert(a.end(), {tutti[i], tutti[i + 1]});
        return a;
    };
    auto con = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = tutti;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const std::vector<TCasoSbagliato> casi = {
        {"SFZ mancante", {"--sfz", "<dir>/nessuno.sfz", "--midi", "<midi>", "--wav", "<wav>", "--samplerate", "48000"}, "", 1},
        {"SFZ binario", tutti, "sfz-binario", 1},
        {"SFZ senza regioni", tutti, "sfz-vuoto", 1},
        {"tutti i campioni mancanti", tutti, "sfz-senza-campioni", 1},
        {"MIDI corrotto", tutti, "midi-corrotto", 1},
        {"MIDI mancante", {"--sfz", "<sfz>", "--midi", "<dir>/nessuno.mid", "--wav", "<wav>", "--samplerate", "48000"}, "", 1},
        {"cartella del WAV inesistente",
         {"--sfz", "<sfz>", "--midi", "<midi>", "--wav", "<dir>/no/uscita.wav", "--samplerate", "48000"}, "", 1},
        {"frequenza non numerica", {"--sfz", "<sfz>", "--midi", "<midi>", "--wav", "<wav>", "--samplerate", "48k"}, "", 2},
        {"frequenza fuori campo", {"--sfz", "<sfz>", "--midi", "<midi>", "--wav", "<wav>", "--samplerate", "100"}, "", 1},
        {"senza --wav", senza("--wav"), "", 2},
        {"senza --sfz", senza("--sfz"), "", 2},
        {"senza --samplerate", senza("--samplerate"), "", 2},
        {"opzione sconosciuta", con({"--gain", "2"}), "", 2},
        {"valore mancante", con({"--midi"}), "", 2},
    };
    for (const TCasoSbagliato& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TBancoProva b;
        if (caso.Preparazione == "sfz-binario") ScriviFile(b.sfz, Bytes{'<', 'r', 0, 1, 2, 0xFF});
        if (caso.Preparazione == "sfz-vuoto") std::ofstream(b.sfz, std::ios::trunc) << "<group> volume=1\n";
        if (caso.Preparazione == "sfz-senza-campioni") std::ofstream(b.sfz, std::ios::trunc) << "<region> sample=x.wav\n";
        if (caso.Preparazione == "midi-corrotto") ScriviFile(b.midi, Bytes{'M', 'T', 'h', 'x', 1, 2, 3, 4, 5});
        std::vector<std::string> argomenti;
        for (std::string a : caso.Argomenti) {
            if (a == "<sfz>") a = b.sfz;
            if (a == "<midi>") a = b.midi;
            if (a == "<wav>") a = b.wav;
            if (a.starts_with("<dir>")) a = b.dir.percorso().string() + a.substr(5);
            argomenti.push_back(a);
        }
        const platform::RisultatoProgramma r = Esegui(argomenti);
        EXPECT_EQ(r.codiceUscita, caso.Codice) << r.errori;
        EXPECT_EQ(r.segnale, 0);
        EXPECT_TRUE(r.errori.starts_with("sfizz_render: ")) << r.errori;
        EXPECT_FALSE(std::filesystem::exists(b.wav));
        EXPECT_FALSE(std::filesystem::exists(b.dir.file("no")));
    }
}

TEST(ProgrammaSfizzRender, SigtermFermaSenzaLasciareIlWav) {
    // Minutes of a dense chord: far longer than the test waits.
    CartellaTest dir;
    ScriviCampione(dir, {"s440.wav", 440.0, 2.0, 0.0, std::pair<uint32_t, uint32_t>{0, 88199}});
    std::ofstream(dir.file("banco.sfz")) << "<region> sample=s440.wav\n";
    std::vector<TEventoGrezzo> eventi;
    for (uint8_t k = 30; k < 94; ++k) eventi.push_back(NotaOn(0, 0, k, 100));
    ScriviFile(dir.file("canzone.mid"), Canzone(eventi, 600.0));
    const std::string wav = dir.file("uscita.wav");
    platform::Processo p;
    platform::OpzioniProcesso o;
    o.erroriUniti = false;
    ASSERT_TRUE(p.Avvia(kProgramma,
                        {"--sfz", dir.file("banco.sfz"), "--midi", dir.file("canzone.mid"), "--wav", wav, "--samplerate",
                         "48000", "--use-eot"},
                        o))
        << p.Errore();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(wav) && p.InEsecuzione() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(wav)) << "the render had begun";
    ASSERT_TRUE(p.InEsecuzione());
    p.Ferma(30000);
    EXPECT_EQ(p.Segnale(), 0) << "it ended by itself, not by the kill that follows the wait";
    EXPECT_EQ(p.CodiceUscita(), 128 + 15);
    EXPECT_NE(p.Errori().find("interrotto"), std::string::npos) << p.Errori();
    EXPECT_FALSE(std::filesystem::exists(wav));
}

}  // namespace
