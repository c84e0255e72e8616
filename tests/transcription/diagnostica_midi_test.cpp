#include "transcription/diagnostica_midi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "services/lingua.h"
#include "support/dialoghi_finti.h"
#include "transcription/notarel_prova.h"

using namespace notarel_prova;
using canzone_prova::AggiungiNota;
using canzone_prova::Programma;

namespace {

// A check run against the window's stand-in: the MIDI field, the status line, the report
// window (which answers `secondo`) and the preview.
struct AnalisiProva {
    CasaProva casa;
    DialoghiFinti dialoghi;
    std::string midi;
    std::vector<std::string> stati;
    std::vector<std::pair<std::string, std::string>> report;  // title, text
    std::vector<int32_t> preascolti;
    int32_t secondo = -1;
    TLavoroAnalisiMidi lavoro;

    AnalisiProva() {
        casa.PythonDiSistema();
        lavoro.PercorsoMidi = [this] { return " " + midi + " "; };
        lavoro.ImpostaStato = [this](const std::string& s) { stati.push_back(s); };
        lavoro.MostraReport = [this](const std::string& t, const std::string& x) {
            report.emplace_back(t, x);
            return secondo;
        };
        lavoro.PreascoltaDa = [this](int32_t s) { preascolti.push_back(s); };
    }
    std::string Errori() const {
        std::string testo;
        for (const auto& c : dialoghi.Chiamate) testo += c.Testo + "\n";
        return testo;
    }
};

// One track per part: the winds on channel 3 (alto sax), the guitar on channel 5, the drums
// on channel 10; one tick is one millisecond.
std::string CanzoneDubbia(const std::string& percorso) {
    TArrayEventi fiati{Programma(0, 2, 65)};
    for (int i = 0; i < 3; ++i) AggiungiNota(fiati, 1000 + i * 300, 40, 2, static_cast<uint8_t>(70 + i), 90);
    for (int i = 0; i < 5; ++i) AggiungiNota(fiati, 12500 + i * 70, 65, 2, static_cast<uint8_t>(60 + i), 90);
    AggiungiNota(fiati, 20000, 500, 2, 72, 90);
    TArrayEventi chitarra{Programma(0, 4, 25)};
    AggiungiNota(chitarra, 3000, 20, 4, 52, 90);
    AggiungiNota(chitarra, 4000, 100, 4, 55, 90);
    AggiungiNota(chitarra, 4050, 100, 4, 55, 90);
    AggiungiNota(chitarra, 8000, 300, 4, 57, 90);
    TArrayEventi batteria;
    for (int i = 0; i < 3; ++i) AggiungiNota(batteria, 5000 + i * 40, 10, 9, 38, 100);
    for (int i = 0; i < 2; ++i) AggiungiNota(batteria, 65300 + i * 80, 10, 9, 42, 100);
    AggiungiNota(batteria, 70000, 10, 9, 42, 100);
    return ScriviCanzoneProva(percorso, {fiati, chitarra, batteria});
}

}  // namespace

TEST(DiagnosticaMidi, e2eScriptFindsEachKindAndTheReportIsSaved) {
    SetLanguage(langIT);
    AnalisiProva a;
    a.midi = CanzoneDubbia(a.casa.file("brano.mid"));
    const std::string prima = LeggiTesto(a.midi);
    EXPECT_EQ(AnalizzaMidi(a.lavoro), -1);
    ASSERT_EQ(a.report.size(), 1u) << a.Errori();
    EXPECT_EQ(a.report[0].first, "Analisi preliminare del MIDI");
    const std::string atteso =
        "Fiati — note sotto 60 ms: 3 — Alto Sax (canale 3) — 0:01.0–0:01.6\n"
        "  Esempi: 0:01.0 (pitch 70, 40 ms), 0:01.3 (pitch 71, 40 ms), 0:01.6 (pitch 72, 40 ms)\n"
        "Fiati — sequenza rapida: 5 attacchi — Alto Sax (canale 3) — 0:12.5–0:12.8\n"
        "  Esempi: 0:12.6 (pitch 61, 70 ms), 0:12.6 (pitch 62, 70 ms), 0:12.7 (pitch 63, 70 ms), 0:12.8 (pitch 64, 70 ms)\n"
        "Chitarra — note sotto 35 ms: 1 — Steel Guitar (canale 5) — 0:03.0–0:03.0\n"
        "  Esempi: 0:03.0 (pitch 52, 20 ms)\n"
        "Chitarra — stessa altezza ribattuta entro 70 ms: 1 — Steel Guitar (canale 5) — 0:04.0–0:04.0\n"
        "  Esempi: 0:04.0 (pitch 55, 50 ms)\n"
        "Batteria — stessa nota ribattuta sotto 55 ms: 2 — Drums (canale 10) — 0:05.0–0:05.1\n"
        "  Esempi: 0:05.0 (pitch 38, 40 ms), 0:05.1 (pitch 38, 40 ms)\n"
        "Batteria — stessa nota ribattuta tra 55 e 100 ms: 1 — Drums (canale 10) — 1:05.4–1:05.4\n"
        "  Esempi: 1:05.4 (pitch 42, 80 ms)\n"
        "\nSono punti da verificare ascoltando l’audio originale: passaggi veloci, pennate, tremoli e charleston "
        "possono essere intenzionali. Nessuna nota è stata modificata.";
    EXPECT_EQ(a.report[0].second,
              atteso + "\n\nReport salvato accanto al MIDI: brano_ANALISI_CRITICITA_MIDI.txt\n"
                       "Doppio clic su un timestamp per raggiungere quel punto nel preascolto.");
    const std::string salvato = LeggiTesto(a.casa.file("brano_ANALISI_CRITICITA_MIDI.txt"));
    EXPECT_EQ(salvato.substr(0, 38), "Report analisi preliminare MIDI\nData: ");
    EXPECT_EQ(salvato.substr(57), "\nFile MIDI: " + a.midi + "\n\n" + atteso + "\n");
    EXPECT_EQ(a.stati, std::vector<std::string>{"Analisi completata. Report salvato accanto al MIDI; il MIDI è invariato."});
    EXPECT_EQ(LeggiTesto(a.midi), prima);
    EXPECT_TRUE(RimastiInTemp("zor_midi_diagnostics_").empty());
}

TEST(DiagnosticaMidi, ChosenSecondStartsThePreview) {
    SetLanguage(langEN);
    AnalisiProva a;
    a.midi = ScriviCanzoneProva(a.casa.file("quieto.mid"), {TArrayEventi{Programma(0, 0, 0)}});
    a.secondo = 65;
    EXPECT_EQ(AnalizzaMidi(a.lavoro), 65);
    ASSERT_EQ(a.report.size(), 1u) << a.Errori();
    EXPECT_EQ(a.report[0].first, "Preliminary MIDI review");
    EXPECT_EQ(a.report[0].second.rfind("No review candidates were found with the current thresholds. This does not guarantee an error-free MIDI.\n\n", 0), 0u);
    EXPECT_EQ(a.preascolti, std::vector<int32_t>{65});
    EXPECT_EQ(a.stati, std::vector<std::string>{"Previewing the point selected in the report (65 s)."});
    SetLanguage(langIT);
}

TEST(DiagnosticaMidi, FailuresReachTheUserAndLeaveNoJson) {
    struct Caso {
        const char* nome;
        const char* script;  // Python body of an overriding script; nullptr: the shipped one
        const char* midi;    // nullptr: a valid song
        const char* messaggio;
        uint64_t limiteMs;
    };
    const Caso casi[] = {
        {"script fails with output", "print('rotto'); raise SystemExit(2)", nullptr, "Analisi MIDI non riuscita: rotto",
         120000},
        {"script fails silently", "raise SystemExit(1)", nullptr,
         "Analisi MIDI non riuscita: Controlla che il runtime Notarel sia installato e includa mido.", 120000},
        {"no JSON", "pass", nullptr,
         "Analisi MIDI non riuscita: Controlla che il runtime Notarel sia installato e includa mido.", 120000},
        {"unreadable JSON", "import sys; open(sys.argv[3], 'w').write('{rotto')", nullptr,
         "Il report di analisi non è leggibile: ", 120000},
        {"script too slow", "import time; time.sleep(30)", nullptr,
         "Analisi MIDI non riuscita: lo script non ha risposto entro 1 s.", 1500},
        {"damaged MIDI", nullptr, "MThd rotto", "Analisi MIDI non riuscita: Cannot read ", 120000},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        AnalisiProva a;
        a.midi = a.casa.file("brano.mid");
        if (c.midi) {
            ScriviTesto(a.midi, c.midi);
        } else {
            CanzoneDubbia(a.midi);
        }
        if (c.script) {
            ScriviTesto(a.casa.file("finto.py"), c.script);
            a.casa.Variabili().Imposta("ZOR_NOTAREL_DIAGNOSTICS_SCRIPT", a.casa.file("finto.py"));
        }
        a.lavoro.LimiteScriptMs = c.limiteMs;
        EXPECT_EQ(AnalizzaMidi(a.lavoro), -1);
        ASSERT_EQ(a.dialoghi.Chiamate.size(), 1u);
        EXPECT_EQ(a.dialoghi.Chiamate[0].Testo.rfind(c.messaggio, 0), 0u) << a.dialoghi.Chiamate[0].Testo;
        EXPECT_TRUE(a.report.empty());
        EXPECT_FALSE(std::filesystem::exists(a.casa.file("brano_ANALISI_CRITICITA_MIDI.txt")));
        EXPECT_TRUE(RimastiInTemp("zor_midi_diagnostics_").empty());
    }
}

TEST(DiagnosticaMidi, NothingRunsWithoutMidiOrScript) {
    SetLanguage(langEN);
    AnalisiProva a;
    a.midi = a.casa.file("manca.mid");
    AnalizzaMidi(a.lavoro);
    EXPECT_EQ(a.stati, std::vector<std::string>{"Convert first or select an available MIDI file."});
    EXPECT_TRUE(a.dialoghi.Chiamate.empty());
    SetLanguage(langIT);
}

TEST(DiagnosticaMidi, ReportTextInBothLanguages) {
    const nlohmann::json otto = nlohmann::json::array(
        {"a", "b", "c", "d", "e", "f", "g", "h"});
    const std::string json =
        nlohmann::json{{"findings",
                        {{{"kind", "wind_fast_run"}, {"count", 4}, {"channel", 3}, {"instrument", "Sax"},
                          {"start", "0:12.5"}, {"end", "0:14.0"}, {"examples", otto}},
                         {{"kind", "qualcosa"}, {"count", 2}, {"channel", 0}, {"start", "0:01.0"},
                          {"examples", {{{"at", "0:01.0"}, {"pitch", 60}, {"gap_ms", -1}, {"duration_ms", 42}}, 7}}},
                         {{"kind", "drum_quick_repeats"}},
                         "non un oggetto"}}}
            .dump();
    SetLanguage(langIT);
    EXPECT_EQ(TestoReportDiagnostica(json),
              "Fiati — sequenza rapida: 4 attacchi — Sax (canale 3) — 0:12.5–0:14.0\n"
              "  Esempi: a, b, c, d, e, f\n"
              "Candidato da riascoltare: 2\n"
              "  Esempi: 0:01.0 (pitch 60, 42 ms)\n"
              "Batteria — stessa nota ribattuta tra 55 e 100 ms: 0\n"
              "\nSono punti da verificare ascoltando l’audio originale: passaggi veloci, pennate, tremoli e charleston "
              "possono essere intenzionali. Nessuna nota è stata modificata.");
    SetLanguage(langEN);
    EXPECT_EQ(TestoReportDiagnostica(json),
              "Winds — fast run: 4 attacks — Sax (channel 3) — 0:12.5–0:14.0\n"
              "  Examples: a, b, c, d, e, f\n"
              "Review candidate: 2\n"
              "  Examples: 0:01.0 (pitch 60, 42 ms)\n"
              "Drums — same hit repeated in 55–100 ms: 0\n"
              "\nThese are passages to check against the original audio: fast runs, strums, tremolos and hi-hat "
              "patterns may be intentional. No MIDI notes were changed.");
    const std::pair<const char*, const char*> tipi[] = {
        {"wind_short_notes", "Winds — notes under 60 ms: 1"},
        {"guitar_very_short_notes", "Guitar — notes under 35 ms: 1"},
        {"guitar_same_pitch_repeats", "Guitar — same pitch retriggered within 70 ms: 1"},
        {"drum_very_fast_repeats", "Drums — same hit repeated under 55 ms: 1"},
    };
    for (const auto& [tipo, riga] : tipi) {
        const std::string testo = TestoReportDiagnostica(
            nlohmann::json{{"findings", {{{"kind", tipo}, {"count", 1}}}}}.dump());
        EXPECT_EQ(testo.substr(0, testo.find('\n')), riga);
    }
    EXPECT_EQ(TestoReportDiagnostica("{\"findings\": []}"),
              "No review candidates were found with the current thresholds. This does not guarantee an error-free MIDI.");
    SetLanguage(langIT);
    EXPECT_EQ(TestoReportDiagnostica("[]"), "");
    EXPECT_EQ(TestoReportDiagnostica("{\"findings\": {}}"), "");
    EXPECT_EQ(TestoReportDiagnostica("{}"), "");
    EXPECT_THROW(TestoReportDiagnostica("{rotto"), std::exception);
    EXPECT_EQ(PercorsoReportDiagnostica("/a/b/song.mid"), "/a/b/song_ANALISI_CRITICITA_MIDI.txt");
}

TEST(DiagnosticaMidi, TimestampUnderOrNearestTheCaret) {
    struct Caso {
        const char* riga;
        int32_t colonna;
        std::optional<int32_t> secondo;
    };
    const std::string fiati = "Fiati — sequenza rapida: 4 attacchi — Sax (canale 3) — 0:12.5–0:14.0";
    // Each dash is one character of three bytes: "0:12.5" is characters 56-61, "0:14.0" 63-68.
    const int32_t su014 = 65;
    const Caso casi[] = {
        {"x 1:05.3 y", 5, 65},         // in the middle
        {"x 1:05.3 y", 3, 65},         // on its first character
        {"x 1:05.3 y", 8, 65},         // on its tenths
        {"3:7.1", 1, 187},
        {"12:345.6", 3, std::nullopt},  // three seconds digits
        {"1: 05.3 7:.5 8:05 9:05.", 2, std::nullopt},
        {"nessun tempo qui", 4, std::nullopt},
        {"0:01.0 abc 0:02.0", 9, 1},   // equal distance: the earlier
        {"0:01.0 abc 0:02.0", 10, 2},  // nearer to the second
        {"0:01.05 x", 8, 1},           // extra digits after the tenths are not part of it
        {fiati.c_str(), su014, 14},
        {fiati.c_str(), 62, 12},  // on the dash between them: a tie in characters
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(SecondoTimestampVicino(c.riga, c.colonna), c.secondo) << c.riga << " @" << c.colonna;
    }
}
