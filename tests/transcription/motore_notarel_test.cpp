// The project's notarel transcribes for real: basic-pitch on tfjs, run on the wasm backend.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "transcription/notarel_prova.h"

using namespace notarel_prova;

TEST(MotoreNotarel, e2eMixOfChordsBassAndMelodyIsTranscribed) {
    CasaProva casa;
    std::vector<brano_prova::TNotaProva> attese;
    const std::string midi = casa.file("misto.mid");
    brano_prova::ScriviBrano(midi, brano_prova::BranoMisto(30, attese));
    const std::string wav = casa.file("misto.wav");
    ASSERT_TRUE(RenderizzaWav(midi, wav));

    const platform::RisultatoProgramma r =
        platform::EseguiProgramma(casa.NotarelDiProgetto(), {wav, "-o", casa.file("uscita")});
    ASSERT_EQ(r.codiceUscita, 0) << r.uscita;
    const std::vector<brano_prova::TNotaProva> trovate = brano_prova::NoteDelMidi(casa.file("uscita/misto.mid"));
    const brano_prova::TPunteggio p = brano_prova::Punteggio(attese, trovate);
    RecordProperty("precisione", std::to_string(p.Precisione));
    RecordProperty("richiamo", std::to_string(p.Richiamo));
    EXPECT_GE(p.Precisione, 0.5) << trovate.size() << " notes found of " << attese.size();
    EXPECT_GE(p.Richiamo, 0.5) << trovate.size() << " notes found of " << attese.size();
    std::cout << "precision " << p.Precisione << ", recall " << p.Richiamo << " (" << trovate.size() << " of "
              << attese.size() << ")\n";

    // The progress redraws one line with carriage returns, and the report has every field.
    EXPECT_NE(r.uscita.find("%\r"), std::string::npos);
    const std::string json = LeggiTesto(casa.file("uscita/misto.json"));
    for (const char* campo : {"\"seconds\"", "\"transcribed\"", "\"grouped\"", "\"inserted\"", "\"dropped\"",
                              "\"tracks\"", "\"name\"", "\"program\"", "\"notes\"", "\"is_drum\""}) {
        EXPECT_NE(json.find(campo), std::string::npos) << campo;
    }
}

TEST(MotoreNotarel, DeveloperHooks) {
    CasaProva casa;
    const std::string notarel = casa.NotarelDiProgetto();
    struct Caso {
        const char* modo;
        int codice;
        const char* uscita;
    };
    const Caso casi[] = {
        {"fallisci", 3, "notarel: simulated failure\n"},
        {"inonda", 2, nullptr},  // floods, then finds no audio
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.modo);
        platform::OpzioniProcesso opzioni;
        opzioni.imposta["ZOR_NOTAREL_FINTO"] = c.modo;
        const platform::RisultatoProgramma r =
            platform::EseguiProgramma(notarel, {casa.file("manca.wav"), "-o", casa.file("o")}, opzioni);
        EXPECT_EQ(r.codiceUscita, c.codice) << r.uscita.substr(0, 200);
        if (c.uscita) {
            EXPECT_EQ(r.uscita, c.uscita);
        } else {
            EXPECT_GT(r.uscita.size(), 2u * 1024 * 1024);
        }
    }
    const platform::RisultatoProgramma senza = platform::EseguiProgramma(notarel, {casa.file("x.wav")});
    EXPECT_EQ(senza.codiceUscita, 2);
}

// The clean-up after the engine, on crafted note lists: what it keeps, as (pitch, start in ms).
TEST(MotoreNotarel, CleanUpKeepsRepeatedNotesAndDropsScraps) {
    struct TNota {
        int altezza;
        double inizio, durata;
    };
    struct Caso {
        const char* nome;
        std::vector<TNota> grezze;
        std::vector<std::pair<int, int>> tenute;
        int scartate;
    };
    // The engine ends a note on the frame where a re-strike of its pitch begins (gap 0), or one
    // frame of 256 samples at 22050 Hz before it.
    const Caso casi[] = {
        {"re-strike where the note ends", {{60, 1.0, 0.5}, {60, 1.5, 0.4}}, {{60, 1000}, {60, 1500}}, 0},
        {"re-strike one frame later", {{60, 1.0, 0.5}, {60, 1.5 + 256.0 / 22050, 0.4}}, {{60, 1000}, {60, 1512}}, 0},
        {"quick repeated notes", {{64, 0.0, 0.1}, {64, 0.1, 0.1}, {64, 0.205, 0.1}, {64, 0.31, 0.1}},
         {{64, 0}, {64, 100}, {64, 205}, {64, 310}}, 0},
        {"scraps shorter than 30 ms", {{62, 0.5, 0.02}, {62, 0.52, 0.3}, {67, 0.6, 0.029}}, {{62, 520}}, 2},
        {"out of order", {{72, 2.0, 0.2}, {48, 0.5, 0.5}, {60, 1.0, 0.2}}, {{48, 500}, {60, 1000}, {72, 2000}}, 0},
    };
    const std::string modulo = std::string(TOBRISA_SOURCE_DIR) + "/resources/notarel/ripulisci.js";
    const std::string script =
        "const { ripulisci } = require(process.argv[1]);"
        "const r = ripulisci(JSON.parse(process.argv[2]));"
        "process.stdout.write(JSON.stringify({ tenute: r.tenute.map((n) => [n.pitchMidi, "
        "Math.round(n.startTimeSeconds * 1000)]), scartate: r.scartate }));";
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        nlohmann::json grezze = nlohmann::json::array();
        for (const TNota& n : c.grezze) {
            grezze.push_back(
                {{"pitchMidi", n.altezza}, {"startTimeSeconds", n.inizio}, {"durationSeconds", n.durata}, {"amplitude", 0.5}});
        }
        platform::OpzioniProcesso soloUscita;
        soloUscita.erroriUniti = false;
        const platform::RisultatoProgramma r =
            platform::EseguiProgramma("node", {"-e", script, modulo, grezze.dump()}, soloUscita);
        ASSERT_EQ(r.codiceUscita, 0) << r.uscita << r.errori;
        const nlohmann::json j = nlohmann::json::parse(r.uscita);
        const auto tenute = j["tenute"].get<std::vector<std::pair<int, int>>>();
        EXPECT_EQ(tenute, c.tenute);
        EXPECT_EQ(j["scartate"].get<int>(), c.scartate);
    }
}
