// What the letters C, X and Z and the SFZ wheel variant switch in the whole corrector, for
// the guitar wheel and the optional passes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "midi/contesto_bend.h"
#include "midi/correttore.h"
#include "midi/passo_midi.h"
#include "midi/stato_midi.h"
#include "midi/tempo_bend.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

using namespace canzone_prova;

TEventoMidi BendV(int64_t tick, int32_t valore, uint8_t canale) {
    TEventoMidi e = Messaggio(tick, 0xE0, canale, 0, 0);
    ScriviValoreBend(e, valore + kCentroBend);
    return e;
}

struct TUscita {
    std::vector<TArrayEventi> Tracce;
    std::string Rapporto;
};

class CorrettoreChitarra : public testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoMidiCorrector();
        ImpostaContestoBend("");
    }
    void TearDown() override { ReimpostaStatoMidiCorrector(); }

    TUscita Corretto(const std::string& gruppi, const std::vector<TArrayEventi>& tracce, bool sfz = false) {
        StatoMidiCorrector.GruppiCorrezione = gruppi;
        std::string uscita;
        EXPECT_TRUE(CorreggiEspressioneFiati(ScriviCanzone(cartella_.file("in.mid"), tracce), uscita, sfz));
        TFileMidiTracce file;
        EXPECT_TRUE(LeggiFileMidiTracce(uscita, file));
        std::filesystem::remove(uscita);
        return {file.Tracce, StatoMidiCorrector.ChiusureFiatiRapporto.Prendi()};
    }

    CartellaTest cartella_;
};

std::vector<int32_t> Bend(const TUscita& u, uint8_t canale) {
    std::vector<int32_t> v;
    for (const TArrayEventi& t : u.Tracce)
        for (const TEventoMidi& e : t)
            if (EBend(e) && e.Canale == canale) v.push_back(ValoreBend(e));
    return v;
}

std::vector<int> CC11(const TUscita& u, uint8_t canale) {
    std::vector<int> v;
    for (const TArrayEventi& t : u.Tracce)
        for (const TEventoMidi& e : t)
            if (e.Tipo == 0xB0 && e.Dato1 == 11 && e.Canale == canale) v.push_back(e.Dato2);
    return v;
}

// A guitar on channel 2 with a quick 73-cent flick of the wheel and a wide bend on range 12
// on channel 3 (another guitar).
std::vector<TArrayEventi> Chitarre() {
    return {{Programma(0, 2, 25), Nota(0, 2, 60, 100), BendV(100, 3000, 2), BendV(150, 0, 2), Spenta(960, 2, 60),
             Programma(0, 3, 27), Controllo(0, 3, 101, 0), Controllo(0, 3, 100, 0), Controllo(0, 3, 6, 12),
             Nota(0, 3, 64, 100), BendV(100, 7000, 3), BendV(110, 7000, 3), Spenta(960, 3, 64)}};
}

TEST_F(CorrettoreChitarra, LetterCSwitchesTheGuitarWheelPasses) {
    const TUscita con = Corretto("C", Chitarre());
    EXPECT_TRUE(Bend(con, 2).empty());                            // the flick is deleted
    EXPECT_EQ(Bend(con, 3), (std::vector<int32_t>{0, 0}));          // beyond 350 cents: centred
    EXPECT_NE(con.Rapporto.find("\n  wheel chitarra ingresso: "), std::string::npos);
    EXPECT_NE(con.Rapporto.find("canali attivi: ch3 ch4"), std::string::npos);
    EXPECT_NE(con.Rapporto.find("\n  wheel chitarra fine correzioni ch3: nessun bend fuori centro"),
              std::string::npos);

    const TUscita senza = Corretto("FAVMBPRG", Chitarre());
    EXPECT_EQ(Bend(senza, 2), (std::vector<int32_t>{3000, 0}));
    EXPECT_EQ(Bend(senza, 3), (std::vector<int32_t>{7000, 7000}));
    // The wheel correction still looks at the track, with no channel to correct.
    EXPECT_NE(senza.Rapporto.find("wheel chitarra ingresso: "), std::string::npos);
    EXPECT_EQ(senza.Rapporto.find("canali attivi: ch"), std::string::npos);
    EXPECT_EQ(senza.Rapporto.find("wheel chitarra fine"), std::string::npos);
}

TEST_F(CorrettoreChitarra, SfzVariantSkipsTheBendPasses) {
    // The channel that sets its own range is left alone by the SFZ wheel correction, and the
    // bend passes that would have centred its wide bend do not run.
    const TUscita sfz = Corretto("C", Chitarre(), true);
    EXPECT_EQ(Bend(sfz, 3), (std::vector<int32_t>{7000, 7000}));
    EXPECT_EQ(Bend(sfz, 2), (std::vector<int32_t>{0, 0}));  // removed by centring in the SFZ variant
    EXPECT_NE(sfz.Rapporto.find("\n  wheel chitarra fine correzioni ch4: 2 eventi bend fuori centro"),
              std::string::npos);
}

TEST_F(CorrettoreChitarra, LettersXAndZSwitchTheOptionalPasses) {
    // A piano with a CC11 tremolo on channel 0, a guitar with a long note on channel 1.
    TArrayEventi t = {Programma(0, 0, 0), Programma(0, 1, 24), Controllo(0, 1, 11, 100), Nota(1000, 1, 60, 100),
                      Spenta(2920, 1, 60)};
    const std::vector<uint8_t> tremolo = {90, 100, 92, 98, 91, 99};
    for (size_t i = 0; i < tremolo.size(); ++i) t.push_back(Controllo(static_cast<int64_t>(i) * 96, 0, 11, tremolo[i]));
    const std::vector<int> piatto(6, 100);
    const std::vector<int> grezzo(tremolo.begin(), tremolo.end());
    const std::vector<int> gonfio = {100, 102, 105, 108, 110, 113, 116, 119, 100};

    const TUscita nessuna = Corretto("", {t});
    EXPECT_EQ(CC11(nessuna, 0), grezzo);
    EXPECT_EQ(CC11(nessuna, 1), std::vector<int>{100});
    const TUscita x = Corretto("X", {t});
    EXPECT_EQ(CC11(x, 0), piatto);
    EXPECT_EQ(CC11(x, 1), std::vector<int>{100});
    const TUscita z = Corretto("Z", {t});
    EXPECT_EQ(CC11(z, 0), grezzo);
    EXPECT_EQ(CC11(z, 1), gonfio);
    const TUscita xz = Corretto("XZ", {t});
    EXPECT_EQ(CC11(xz, 0), piatto);
    EXPECT_EQ(CC11(xz, 1), gonfio);
}

}  // namespace
