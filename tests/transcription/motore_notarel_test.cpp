// The project's notarel transcribes for real: basic-pitch on tfjs, run on the wasm backend.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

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
