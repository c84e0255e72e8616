#include "pipeline/stima_preascolto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_ini.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/stato_servizi.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/file_temp.h"

namespace {

class StimaPreascolto : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoServizi();
        ReimpostaStatoStimaPreascolto();
        SetLanguage(langIT);
    }
    void TearDown() override {
        ReimpostaStatoStimaPreascolto();
        ReimpostaStatoServizi();
        SetLanguage(langIT);
    }
    // One note as long as the song (120 beats a minute, 480 ticks a beat).
    std::string Canzone(const std::string& nome, int secondi) {
        TArrayEventi traccia;
        canzone_prova::AggiungiNota(traccia, 0, secondi * 960, 0, 60, 100);
        return canzone_prova::ScriviCanzone(dir_.file(nome), {traccia});
    }
    static std::string Ritmo(const std::string& percorso, int motore) {
        return platform::FileIni(percorso).ReadString("Preascolto", "MsPerSec_" + std::to_string(motore), "");
    }

    CartellaTest dir_;
    CartelleUtenteProva casa_{dir_.percorso()};
};

TEST_F(StimaPreascolto, ImparaIlRitmoPerMotore) {
    const std::string percorso = PercorsoStimaPreascolto();
    EXPECT_EQ(percorso, CartellaDatiZor() + "tobrisa_stima_preascolto.ini");
    const std::string brano = Canzone("brano.mid", 180);
    TStatoStimaPreascolto& s = StatoStimaPreascolto();

    // No file yet: no estimate; afterwards it holds the first measured rate.
    AvviaStimaPreascolto(percorso, 1, brano, 1000);
    EXPECT_DOUBLE_EQ(s.StimaDurataMidiSec, 180.0);
    EXPECT_EQ(s.StimaMsPrevisti, 0);
    EXPECT_EQ(TestoTempoResiduo(2000), "");
    SalvaStimaPreascolto(percorso, 1, 270000);
    EXPECT_EQ(Ritmo(percorso, 1), "1500.0");

    AvviaStimaPreascolto(percorso, 1, brano, 5000);
    EXPECT_EQ(s.StimaTickAvvio, 5000u);
    EXPECT_EQ(s.StimaMsPrevisti, 270000);
    SalvaStimaPreascolto(percorso, 1, 180000);  // 1000 ms per second this time
    EXPECT_EQ(Ritmo(percorso, 1), "1250.0");

    // Engine 2 learns on its own.
    AvviaStimaPreascolto(percorso, 2, brano, 5000);
    EXPECT_EQ(s.StimaMsPrevisti, 0);
    SalvaStimaPreascolto(percorso, 2, 90000);
    EXPECT_EQ(Ritmo(percorso, 2), "500.0");
    EXPECT_EQ(Ritmo(percorso, 1), "1250.0");
}

TEST_F(StimaPreascolto, CasiCheNonImparanoNienteONonStimano) {
    const std::string percorso = PercorsoStimaPreascolto();
    TStatoStimaPreascolto& s = StatoStimaPreascolto();
    // A song under 20 s, a non-positive time and an empty path store nothing.
    AvviaStimaPreascolto(percorso, 1, Canzone("corto.mid", 19), 1000);
    SalvaStimaPreascolto(percorso, 1, 50000);
    EXPECT_FALSE(std::filesystem::exists(percorso));
    AvviaStimaPreascolto(percorso, 1, Canzone("brano.mid", 60), 1000);
    SalvaStimaPreascolto(percorso, 1, 0);
    SalvaStimaPreascolto("", 1, 60000);
    EXPECT_FALSE(std::filesystem::exists(percorso));

    // A stored value that is not a number gives no estimate and is replaced by the measure.
    std::ofstream(percorso) << "[Preascolto]\nMsPerSec_1=molto\n";
    AvviaStimaPreascolto(percorso, 1, dir_.file("brano.mid"), 1000);
    EXPECT_EQ(s.StimaMsPrevisti, 0);
    SalvaStimaPreascolto(percorso, 1, 60000);
    EXPECT_EQ(Ritmo(percorso, 1), "1000.0");

    // An unreadable song: no length, no estimate, nothing learned.
    AvviaStimaPreascolto(percorso, 1, dir_.file("manca.mid"), 1000);
    EXPECT_EQ(s.StimaMsPrevisti, 0);
    SalvaStimaPreascolto(percorso, 1, 900000);
    EXPECT_EQ(Ritmo(percorso, 1), "1000.0");
}

// 270 s expected (1500 ms per second of a 180 s song), started at tick 10000.
TEST_F(StimaPreascolto, TempoResiduo) {
    TStatoStimaPreascolto& s = StatoStimaPreascolto();
    s.StimaMsPrevisti = 270000;
    s.StimaTickAvvio = 10000;
    struct TCaso {
        int64_t RimastiMs;
        const char* Italiano;
    };
    const TCaso casi[] = {
        {170000, " - ancora circa 170 s"},  // after 100 s
        {21600, " - ancora circa 20 s"},    {22000, " - ancora circa 20 s"}, {23000, " - ancora circa 25 s"},
        {19000, " - ancora circa 19 s"},    {3500, " - ancora circa 4 s"},   {3400, " - quasi pronto"},
        {-60000, " - quasi pronto"},  // the estimate was exceeded
    };
    for (const TCaso& c : casi)
        EXPECT_EQ(TestoTempoResiduo(static_cast<uint64_t>(10000 + 270000 - c.RimastiMs)), c.Italiano) << c.RimastiMs;
    SetLanguage(langEN);
    EXPECT_EQ(TestoTempoResiduo(10000 + 100000), " - about 170 s left");
    EXPECT_EQ(TestoTempoResiduo(10000 + 268000), " - almost ready");
    s.StimaTickAvvio = 0;
    EXPECT_EQ(TestoTempoResiduo(20000), "");
    s.StimaTickAvvio = 10000;
    s.StimaMsPrevisti = 0;
    EXPECT_EQ(TestoTempoResiduo(20000), "");
}

// Missing banks turn the status line red and add the warning; the next clean update restores
// the line's own colour.
TEST_F(StimaPreascolto, AvvisoBanchiMancantiInRosso) {
    uint32_t colore = 0x1F2A28;
    int letture = 0;
    TColoreStato etichetta;
    etichetta.Leggi = [&] {
        ++letture;
        return colore;
    };
    etichetta.Imposta = [&](uint32_t c) { colore = c; };
    TStatoStimaPreascolto& s = StatoStimaPreascolto();
    s.StimaMsPrevisti = 60000;
    s.StimaTickAvvio = 1000;

    EXPECT_EQ(TestoAvanzamentoPreascolto(&etichetta, 1000), " - ancora circa 60 s");
    EXPECT_EQ(colore, 0x1F2A28u);
    s.SoundFontMancantiPreascolto = "ch3 (piano.sf2), ch5 (archi.sfz)";
    EXPECT_EQ(TestoAvanzamentoPreascolto(&etichetta, 1000),
              " - ancora circa 60 s - ATTENZIONE: SoundFont non trovato: ch3 (piano.sf2), ch5 (archi.sfz)");
    EXPECT_EQ(colore, 0xFF0000u);
    SetLanguage(langEN);
    EXPECT_EQ(TestoAvanzamentoPreascolto(&etichetta, 1000),
              " - about 60 s left - WARNING: SoundFont not found: ch3 (piano.sf2), ch5 (archi.sfz)");
    EXPECT_EQ(letture, 1);
    // Without a window there is no warning.
    EXPECT_EQ(TestoAvanzamentoPreascolto(nullptr, 1000), " - about 60 s left");
    EXPECT_EQ(colore, 0xFF0000u);

    s.SoundFontMancantiPreascolto.clear();
    EXPECT_EQ(TestoAvanzamentoPreascolto(&etichetta, 1000), " - about 60 s left");
    EXPECT_EQ(colore, 0x1F2A28u);
    EXPECT_TRUE(s.ColoreStatoSalvato);
}

}  // namespace
