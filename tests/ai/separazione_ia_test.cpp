#include "ai/separazione_ia.h"

#include <gtest/gtest.h>

#include "services/lingua.h"

TEST(SeparazioneIA, TheProgramsAnswer) {
    struct Caso {
        const char* uscita;
        bool centro;
        const char* perche;
    };
    const Caso casi[] = {
        {"SEPARAZIONE|htdemucs|\n", false, ""},
        {"SEPARAZIONE|centro|memoria disponibile 3.1 GB, sotto 8 GB\n", true, "memoria disponibile 3.1 GB, sotto 8 GB"},
        {"avviso\r\nSEPARAZIONE|centro|il modello htdemucs non è installato\r\n", true,
         "il modello htdemucs non è installato"},
        {"SEPARAZIONE|centro", true, ""},
        {"ERRORE: solo il modello htdemucs\n", false, ""},  // an older program: it names the model
        {"", false, ""},
        {"  SEPARAZIONE|centro|rientrata\n", false, ""},
    };
    for (const Caso& c : casi) {
        const TSceltaSeparazione s = SceltaSeparazioneDaUscita(c.uscita);
        EXPECT_EQ(s.Centro, c.centro) << c.uscita;
        EXPECT_EQ(s.Perche, c.perche) << c.uscita;
    }
    EXPECT_FALSE(SceltaSeparazione("/non/esiste/python").Centro);
    SetLanguage(langEN);
    EXPECT_EQ(NomeSeparazione(true), "centre cancel");
    SetLanguage(langIT);
    EXPECT_EQ(NomeSeparazione(true), "cancellazione del centro");
    EXPECT_EQ(NomeSeparazione(false), "Demucs");
}
