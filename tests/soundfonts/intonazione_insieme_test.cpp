// The ensemble tuning diagnosis on generated tracks: sines written as WAVs beside the MIDI of
// their channel, decoded by the real ffmpeg, with the windows the diagnosis excludes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "midi/evento_midi.h"
#include "soundfonts/decodifiche_insieme.h"
#include "soundfonts/intonazione_insieme.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/registro_intonazione.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/programmi_finti.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

const std::string kFFmpeg = "/usr/bin/ffmpeg";
constexpr int64_t kTickSecondo = 960;  // 480 per quarter at 120 bpm

double Hz(double nota) { return 440.0 * std::pow(2.0, (nota - 69) / 12.0); }

TEventoMidi Evento(double secondi, uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2) {
    return EventoCanale(std::llround(secondi * kTickSecondo), tipo, canale, d1, d2);
}

class IntonazioneInsiemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kFFmpeg)) GTEST_SKIP() << "no ffmpeg";
        NuovaAnalisiIntonazione();
        TuneLog = [this](const std::string& riga) { log.push_back(riga); };
        TuneContinua = nullptr;
    }
    void TearDown() override {
        NuovaAnalisiIntonazione();
        TuneLog = nullptr;
    }

    // A mono 16 kHz track whose frequency in cents from note 60 the function gives at each
    // second, phase-continuous, registered with its MIDI.
    std::string Traccia(const std::string& nome, double secondi, const std::function<double(double)>& cent,
                        TArrayEventi eventi) {
        std::vector<double> x(static_cast<size_t>(secondi * 16000));
        double fase = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = 0.4 * std::sin(fase);
            fase += 2 * std::numbers::pi * Hz(60 + cent(static_cast<double>(i) / 16000) / 100) / 16000;
        }
        const std::string wav = cartella.file(nome + ".wav");
        TFormatoWavProva formato;
        formato.Canali = 1;
        formato.Frequenza = 16000;
        ScriviWavProva(wav, formato, x);
        const std::string midi = cartella.file(nome + ".mid");
        for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
        ScriviMidiFormato0(midi, 480, eventi);
        RegistraRenderIntonazione({"-F", wav, "bank.sf2", midi}, 0);
        return wav;
    }

    // One long note 60 on the channel from `da` seconds.
    static TArrayEventi Nota60(uint8_t canale, double da = 0, double a = 2.9) {
        return {Evento(da, 0x90, canale, 60, 100), Evento(a, 0x80, canale, 60, 0)};
    }

    std::vector<std::string> Righe(const std::string& rapporto) const {
        std::vector<std::string> righe;
        std::ifstream f(rapporto);
        for (std::string r; std::getline(f, r);) righe.push_back(r);
        return righe;
    }

    CartellaTest cartella;
    std::vector<std::string> log;
};

// 12 cents apart over windows 4, 5 and 6, together again at window 7: one interval.
TEST_F(IntonazioneInsiemeTest, TwoTracksApartOverThreeWindowsGiveRowsAndOneInterval) {
    const std::string a = Traccia("a_ch1", 3.0, [](double) { return 0.0; }, Nota60(0));
    const std::string b = Traccia("b_ch2", 3.0, [](double t) { return t >= 0.95 && t < 1.72 ? 12.0 : 0.0; }, Nota60(1));
    const std::string rapporto = cartella.file("sub/brano_intonazione_insieme.tsv");
    AnalizzaIntonazioneInsieme({a, b}, kFFmpeg, rapporto);
    const std::vector<std::string> righe = Righe(rapporto);
    ASSERT_GE(righe.size(), 7u);
    EXPECT_EQ(righe[0], "# ZOR intonazione insieme: finestre 180 ms ogni 250 ms; nessuna correzione dinamica");
    EXPECT_EQ(righe[3], "secondi\tcanale_A\tnota_A\tscarto_A_cent\tresiduo_A_cent\tcanale_B\tnota_B\tscarto_B_cent\t"
                        "residuo_B_cent\tdifferenza_cent");
    // Window 0 follows the note-on, window 11 holds the note-off.
    EXPECT_EQ(righe[4], "# a_ch1.wav: 10 finestre valide, 2 non valutabili");
    EXPECT_EQ(righe[6].rfind("0.25\t1\t60\t", 0), 0u) << righe[6];
    EXPECT_EQ(righe.back(), "# confronti=10; intervalli oltre 10 cent per almeno 750 ms=1");
    const std::string intervallo = "intonazione: insieme 1.00-1.75 s: ch1/ch2, scarto relativo fino a 12.";
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& r) { return r.rfind(intervallo, 0) == 0; }));
    EXPECT_EQ(log.back(), "intonazione: insieme: 10 confronti, 1 intervalli da riascoltare; nessuna modifica al mix");
}

TEST_F(IntonazioneInsiemeTest, NothingWithOneTrackAnEmptyRegistryOrTracksThatNeverMeet) {
    const std::string a = Traccia("a_ch1", 2.0, [](double) { return 0.0; }, Nota60(0, 0, 0.9));
    const std::string rapporto = cartella.file("r.tsv");
    AnalizzaIntonazioneInsieme({a}, kFFmpeg, rapporto);
    EXPECT_FALSE(fs::exists(rapporto));
    EXPECT_TRUE(log.empty());
    // A track outside the registry is left out; two that never sound together compare nothing.
    const std::string b = Traccia("b_ch2", 2.0, [](double) { return 0.0; }, Nota60(1, 1.0, 1.9));
    AnalizzaIntonazioneInsieme({a, cartella.file("altro.wav"), b}, kFFmpeg, rapporto);
    const std::vector<std::string> righe = Righe(rapporto);
    ASSERT_EQ(righe.size(), 8u);
    EXPECT_EQ(righe[6], "# coppia senza sovrapposizioni misurabili: a_ch1.wav / b_ch2.wav");
    RenderRegistrati.clear();
    log.clear();
    fs::remove(rapporto);
    AnalizzaIntonazioneInsieme({a, b}, kFFmpeg, rapporto);
    EXPECT_FALSE(fs::exists(rapporto));
    EXPECT_TRUE(log.empty());
}

// The tracks decode ahead of their analysis, yet each one's lines come in the order of the
// list: a track ffmpeg cannot read, and one without a note to measure, between two good ones.
TEST_F(IntonazioneInsiemeTest, TracksDecodedAheadLogInTheirOrder) {
    const std::string a = Traccia("a_ch1", 2.0, [](double) { return 0.0; }, Nota60(0, 0, 1.9));
    const std::string rotto = Traccia("rotto_ch3", 2.0, [](double) { return 0.0; }, Nota60(2, 0, 1.9));
    std::ofstream(rotto, std::ios::trunc) << "non un WAV";
    const std::string batteria = Traccia("batt_ch10", 2.0, [](double) { return 0.0; }, Nota60(9, 0, 1.9));
    const std::string b = Traccia("b_ch2", 2.0, [](double) { return 0.0; }, Nota60(1, 0, 1.9));
    AnalizzaIntonazioneInsieme({a, rotto, batteria, b}, kFFmpeg, "");
    std::vector<std::string> insieme;
    for (const std::string& r : log)
        if (r.rfind("intonazione: insieme", 0) == 0 && r.find("prova motore") == std::string::npos)
            insieme.push_back(r);
    const std::vector<std::string> attese = {
        "intonazione: insieme a_ch1.wav: 6 finestre valide, 2 non valutabili",
        "intonazione: insieme: conversione traccia non riuscita: rotto_ch3.wav",
        "intonazione: insieme rotto_ch3.wav: 0 finestre valide, 0 non valutabili",
        "intonazione: insieme batt_ch10.wav: 0 finestre valide, 0 non valutabili",
        "intonazione: insieme b_ch2.wav: 6 finestre valide, 2 non valutabili",
        "intonazione: insieme: 6 confronti, 0 intervalli da riascoltare; nessuna modifica al mix"};
    EXPECT_EQ(insieme, attese);
}

// Decodes started while the channels still render. The diagnosis takes over the decode of a
// track left as it was, and decodes afresh one the balancing rewrote in place since (same
// size, a later time), so its report is the one a run without them writes. A track the
// diagnosis would not measure (drums only, outside the registry) starts none, and a decode
// nobody took is stopped with its file when the run ends.
TEST_F(IntonazioneInsiemeTest, DecodesStartedAheadServeOnlyTracksUnchangedSince) {
    const std::string a = Traccia("a_ch1", 3.0, [](double) { return 0.0; }, Nota60(0));
    const auto scostata = [](double t) { return t >= 0.95 && t < 1.72 ? 12.0 : 0.0; };
    const std::string b = Traccia("b_ch2", 3.0, scostata, Nota60(1));
    const std::string batteria = Traccia("batt_ch10", 2.0, [](double) { return 0.0; }, Nota60(9));
    const std::string fuori = cartella.file("fuori.wav");
    fs::copy_file(a, fuori);
    const std::string rapporto = cartella.file("rapporto.tsv");
    AnalizzaIntonazioneInsieme({a, b}, kFFmpeg, rapporto);
    const std::string atteso = ContenutoFile(rapporto);
    const std::vector<std::string> logAtteso = log;
    fs::remove(rapporto);

    const std::string prima = cartella.file("b_prima.wav");
    Traccia("b_prima", 3.0, [](double) { return 0.0; }, Nota60(1));
    const std::string nuovo = cartella.file("b_nuovo.wav");
    fs::rename(b, nuovo);
    fs::copy_file(prima, b);
    // Its render ended well before the balancing came to it.
    fs::last_write_time(b, fs::file_time_type::clock::now() - std::chrono::seconds(10));
    const std::string corse = cartella.file("corse.txt");
    const std::string ffmpeg = ScriviProgrammaFinto(cartella.file("bin"), "ffmpeg",
                                                    "echo \"${10} ${17}\" >> '" + corse + "'\nexec " + kFFmpeg + " \"$@\"");
    // The decodes started so far, as input and output paths.
    const auto corseAvviate = [&corse] {
        std::vector<std::pair<std::string, std::string>> elenco;
        std::ifstream f(corse);
        for (std::string ingresso, uscita; f >> ingresso >> uscita;) elenco.emplace_back(ingresso, uscita.substr(5));
        return elenco;
    };
    // Until the n-th decode has written at least that many bytes.
    const auto attendi = [&corseAvviate](size_t n, uintmax_t byte) {
        for (int i = 0; i < 1000; ++i) {
            const auto elenco = corseAvviate();
            std::error_code ec;
            if (elenco.size() >= n && fs::file_size(elenco[n - 1].second, ec) >= byte && !ec) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "decode " << n << " never wrote " << byte << " bytes";
    };
    {
        const TFineDecodificheAnticipate fine;
        // One at a time, so that the decodes log their start in the order they were asked.
        AnticipaDecodificaInsieme(a, ffmpeg);
        attendi(1, 0);
        for (const std::string& w : {b, batteria, fuori}) AnticipaDecodificaInsieme(w, ffmpeg);
        // Once b is decoded, the balancing rewrites it in place.
        attendi(2, 3 * 16000 * 2);
        std::ofstream(b, std::ios::binary | std::ios::trunc) << ContenutoFile(nuovo);
        log.clear();
        AnalizzaIntonazioneInsieme({a, b}, ffmpeg, rapporto);
        EXPECT_EQ(ContenutoFile(rapporto), atteso);
        EXPECT_EQ(log, logAtteso);
        AnticipaDecodificaInsieme(a, ffmpeg);  // left to the end of the run, once it writes
        attendi(4, 1);
    }
    std::vector<std::string> ingressi;
    for (const auto& [ingresso, uscita] : corseAvviate()) {
        ingressi.push_back(ingresso);
        EXPECT_FALSE(fs::exists(uscita)) << uscita;
    }
    const std::vector<std::string> attesi = {"file:" + a, "file:" + b, "file:" + b, "file:" + a};
    EXPECT_EQ(ingressi, attesi);
}

// Beside other work the diagnosis writes the report and logs the lines of the direct run, but
// only once concluded. Stopped, or dropped unconcluded, it ends at once with a decode that
// would not, and leaves no report; dropped, it logs nothing.
TEST_F(IntonazioneInsiemeTest, BesideOtherWorkTheSameReportAndLinesComeWhenConcluded) {
    const std::string a = Traccia("a_ch1", 3.0, [](double) { return 0.0; }, Nota60(0));
    const std::string b = Traccia("b_ch2", 3.0, [](double t) { return t >= 0.95 && t < 1.72 ? 12.0 : 0.0; }, Nota60(1));
    const std::string rapporto = cartella.file("rapporto.tsv");
    AnalizzaIntonazioneInsieme({a, b}, kFFmpeg, rapporto);
    const std::string atteso = ContenutoFile(rapporto);
    const std::vector<std::string> logAtteso = log;
    ASSERT_FALSE(logAtteso.empty());
    fs::remove(rapporto);
    log.clear();
    {
        const TFineDecodificheAnticipate fine;
        AnticipaDecodificaInsieme(a, kFFmpeg);
        TIntonazioneInsiemeAccanto accanto({a, b}, kFFmpeg, rapporto);
        for (int i = 0; i < 1000 && !fs::exists(rapporto); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(accanto.Concludi(false), "");
    }
    EXPECT_EQ(ContenutoFile(rapporto), atteso);
    EXPECT_EQ(log, logAtteso);

    fs::remove(rapporto);
    const std::string lento = ScriviProgrammaFinto(cartella.file("bin"), "ffmpeg", "exec sleep 30");
    for (const bool concludi : {true, false}) {
        SCOPED_TRACE(concludi ? "stopped" : "dropped");
        log.clear();
        const auto inizio = std::chrono::steady_clock::now();
        {
            TIntonazioneInsiemeAccanto accanto({a, b}, lento, rapporto);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (concludi) {
                EXPECT_EQ(accanto.Concludi(true), "");
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(10));
        EXPECT_FALSE(fs::exists(rapporto));
        EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                                 [](const std::string& r) { return r.find("nessuna modifica al mix") != std::string::npos; }));
        if (!concludi) {
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST_F(IntonazioneInsiemeTest, WindowCountsOfShortTracks) {
    struct TCaso {
        double Secondi;
        size_t Finestre;
    };
    for (const TCaso c : {TCaso{1.0, 4}, TCaso{0.19, 1}}) {
        RenderRegistrati.clear();
        Traccia("t", c.Secondi, [](double) { return 0.0; }, Nota60(0, 0, c.Secondi));
        TTracciaInsieme t;
        AnalizzaTracciaInsieme(RenderRegistrati[0], kFFmpeg, t);
        EXPECT_EQ(t.Finestre.size(), c.Finestre) << c.Secondi;
    }
    RenderRegistrati.clear();
    Traccia("corta", 0.18, [](double) { return 0.0; }, Nota60(0, 0, 0.18));
    TTracciaInsieme t;
    AnalizzaTracciaInsieme(RenderRegistrati[0], kFFmpeg, t);
    EXPECT_TRUE(t.Finestre.empty());
    EXPECT_EQ(log.back(), "intonazione: insieme: durata/dimensione traccia non supportata");
}

// Window 4 (1.00-1.18 s) of a note 60 that sounds from 0.5 s, with one more event.
TEST_F(IntonazioneInsiemeTest, WhatMakesAWindowNotEvaluable) {
    struct TCaso {
        const char* Nome;
        TArrayEventi Eventi;
        double Cent;  // of the audio
        bool Valida;
    };
    const auto con = [](double inizio, std::vector<TEventoMidi> altri) {
        TArrayEventi e = Nota60(0, inizio);
        e.insert(e.end(), altri.begin(), altri.end());
        return e;
    };
    const TCaso casi[] = {
        {"a clean note", con(0.5, {}), 0, true},
        {"a note started 0.1 s before", con(0.9, {}), 0, false},
        {"a note started 0.2 s before", con(0.8, {}), 0, true},
        {"a second note 0.17 s into the window", con(0.5, {Evento(1.17, 0x90, 1, 64, 90)}), 0, false},
        {"a pitch bend inside it", con(0.5, {Evento(1.1, 0xE0, 0, 0, 64)}), 0, false},
        {"the sustain pedal down", con(0.5, {Evento(0.2, 0xB0, 0, 64, 127)}), 0, false},
        {"a volume change inside it", con(0.5, {Evento(1.1, 0xB0, 0, 7, 90), Evento(1.1, 0xB0, 0, 11, 90)}), 0, true},
        {"a semitone away from the MIDI", con(0.5, {}), 100, false},
        {"a fine tuning the audio follows", con(0.5, {Evento(0.1, 0xB0, 0, 101, 0), Evento(0.1, 0xB0, 0, 100, 1),
                                                       Evento(0.1, 0xB0, 0, 6, 96), Evento(0.1, 0xB0, 0, 38, 0)}),
         50, true},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        RenderRegistrati.clear();
        Traccia("t", 2.0, [&c](double) { return c.Cent; }, c.Eventi);
        TTracciaInsieme t;
        AnalizzaTracciaInsieme(RenderRegistrati[0], kFFmpeg, t);
        ASSERT_GT(t.Finestre.size(), 4u);
        EXPECT_EQ(t.Finestre[4].Valida, c.Valida);
        if (c.Valida) {
            EXPECT_NEAR(t.Finestre[4].Scarto, c.Cent, 1.0);
        }
    }
}

}  // namespace
