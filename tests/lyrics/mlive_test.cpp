#include <gtest/gtest.h>

#include <algorithm>

#include "lyrics/mlive.h"
#include "lyrics/ripristina_mlive.h"
#include "midi/traccia_midi.h"
#include "support/file_temp.h"
#include "testi_prova.h"

namespace {

using testi_prova::BloccoMLive;
using testi_prova::Cc;

std::vector<std::string> DescriviSillabe(const TSillabeMLive& sillabe) {
    std::vector<std::string> r;
    for (const TSillabaMLive& s : sillabe) r.push_back(std::to_string(s.Tick) + ":" + (s.Testo == "\n" ? "LF" : s.Testo));
    return r;
}

TArrayEventi Ordinati(TArrayEventi eventi) {
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
    OrdinaEventi(eventi);
    return eventi;
}

TEST(MLive, SillabeDaiContatoriEFineRiga) {
    const TArrayEventi eventi = Ordinati({
        BloccoMLive(0, 4, "Hello world"), BloccoMLive(0, 5, "Second line"),
        Cc(100, 98, 8), BloccoMLive(120, 8),  // the controller comes 20 ticks before the command
        Cc(200, 31, 3), Cc(300, 31, 5), Cc(400, 31, 10),
        BloccoMLive(480, 8), Cc(490, 98, 8),  // here the command waits for its controller
        Cc(500, 31, 6), Cc(600, 31, 127), Cc(610, 31, 10),
    });
    TSillabeMLive sillabe;
    std::string titolo = "x", artista = "y";
    ASSERT_TRUE(EstraiTestiMLive(eventi, sillabe, titolo, artista));
    EXPECT_EQ(DescriviSillabe(sillabe), (std::vector<std::string>{"200:Hel", "300:lo ", "400:world", "480:LF", "500:Second ",
                                                           "610:line"}));
    EXPECT_EQ(titolo, "");
    EXPECT_EQ(artista, "");
}

TEST(MLive, ComandoSenzaControllerVicinoNonCambiaRiga) {
    for (const TArrayEventi& eventi :
         {Ordinati({BloccoMLive(0, 4, "Hello world"), Cc(100, 98, 8), BloccoMLive(140, 8), Cc(200, 31, 3), Cc(300, 31, 5)}),
          Ordinati({BloccoMLive(0, 4, "Hello world"), BloccoMLive(100, 8), Cc(140, 98, 8), Cc(200, 31, 3), Cc(300, 31, 5)}),
          Ordinati({BloccoMLive(0, 4, "Hello world"), Cc(100, 98, 9), BloccoMLive(110, 8), Cc(200, 31, 3), Cc(300, 31, 5)}),
          Ordinati({BloccoMLive(0, 4, "Hello world"), Cc(100, 98, 8, 1), BloccoMLive(110, 8), Cc(200, 31, 3),
                    Cc(300, 31, 5)})}) {
        TSillabeMLive sillabe{{1, "x"}};
        std::string titolo, artista;
        EXPECT_FALSE(EstraiTestiMLive(eventi, sillabe, titolo, artista));
        EXPECT_TRUE(sillabe.empty());
    }
}

TEST(MLive, TitoloArtistaSlotCancellazioneERigaAbbandonata) {
    const TArrayEventi eventi = Ordinati({
        BloccoMLive(0, 8), Cc(0, 98, 8),  // a command before any text block is ignored
        BloccoMLive(1, 4, " \"My Song\"\r"), BloccoMLive(1, 5, "(Instrumental)"), BloccoMLive(1, 6, "(The Band)"),
        BloccoMLive(1, 7, "Hello world"),
        Cc(10, 98, 8), BloccoMLive(10, 8), Cc(20, 98, 8), BloccoMLive(20, 8), Cc(30, 98, 8), BloccoMLive(30, 8),
        Cc(40, 98, 8), BloccoMLive(40, 8),  // slot 7 shown
        Cc(50, 31, 3), Cc(60, 31, 2), Cc(70, 31, 10),  // backwards: the rest of the line is given up
        Cc(80, 98, 9), BloccoMLive(80, 9),  // clear: the next line shown is slot 4 again
        Cc(90, 98, 8), BloccoMLive(90, 8), Cc(95, 31, 2), Cc(96, 31, 99),
        Cc(100, 98, 8), BloccoMLive(100, 8), Cc(110, 31, 8),
    });
    TSillabeMLive sillabe;
    std::string titolo, artista;
    ASSERT_TRUE(EstraiTestiMLive(eventi, sillabe, titolo, artista));
    EXPECT_EQ(DescriviSillabe(sillabe), (std::vector<std::string>{"50:Hel", "95: \"M", "110:(Instrum"}));
    EXPECT_EQ(titolo, "My Song");
    EXPECT_EQ(artista, "The Band");
}

TEST(MLive, UnaSolaSillabaNonBasta) {
    TSillabeMLive sillabe;
    std::string titolo, artista;
    EXPECT_FALSE(EstraiTestiMLive(
        Ordinati({BloccoMLive(0, 4, "\"T\"x"), BloccoMLive(0, 5, "Hi"), Cc(5, 98, 8), BloccoMLive(5, 8), Cc(9, 31, 2)}),
        sillabe, titolo, artista));
    TEventoMidi corto = BloccoMLive(0, 4, "abc");
    corto.Dati.back() = 0x00;  // not closed by F7: not a block
    EXPECT_FALSE(EstraiTestiMLive(Ordinati({corto, Cc(5, 98, 8), BloccoMLive(5, 8), Cc(9, 31, 1), Cc(10, 31, 2)}),
                                  sillabe, titolo, artista));
}

TArrayEventi BranoMLive() {
    return {BloccoMLive(0, 4, "Hello world"), Cc(0, 99, 1), Cc(0, 100, 2), Cc(10, 98, 8), BloccoMLive(10, 8),
            Nota(12, 0, 60, 90), Cc(20, 31, 5), Cc(30, 31, 10), midi_eventi::NotaOff(40, 0, 60), Cc(40, 7, 100)};
}

std::vector<std::string> SoloSync(const TArrayEventi& eventi) {
    TArrayEventi sync;
    std::copy_if(eventi.begin(), eventi.end(), std::back_inserter(sync), EControllerSyncMLive);
    return Descrivi(sync);
}

TEST(RipristinaClockMLive, ReinserisceAllaNuovaDivisioneSenzaDoppioni) {
    CartellaTest cartella;
    const std::string midi = cartella.file("mlive.mid");
    testi_prova::ScriviMidi(midi, 96, {BranoMLive()});

    uint16_t divisione = 0;
    TArrayEventi riscritto;
    ASSERT_TRUE(LeggiTutteTracceMidi(midi, divisione, riscritto));
    RiscalaTickEventi(riscritto, 96, 480);
    riscritto.erase(std::remove_if(riscritto.begin(), riscritto.end(),
                                   [](const TEventoMidi& e) { return EControllerSyncMLive(e) && e.Dato1 != 99; }),
                    riscritto.end());
    OrdinaEventi(riscritto);

    EXPECT_EQ(RipristinaClockMLive(midi, 480, riscritto), 4);
    EXPECT_EQ(SoloSync(riscritto), (std::vector<std::string>{"0:B0.0.63.01", "0:B0.0.64.02", "50:B0.0.62.08",
                                                             "100:B0.0.1F.05", "150:B0.0.1F.0A"}));
    EXPECT_TRUE(std::is_sorted(riscritto.begin(), riscritto.end(), [](const TEventoMidi& a, const TEventoMidi& b) {
        return a.Tick < b.Tick;
    }));
    const size_t prima = riscritto.size();
    EXPECT_EQ(RipristinaClockMLive(midi, 480, riscritto), 0);
    EXPECT_EQ(riscritto.size(), prima);
}

TEST(RipristinaClockMLive, NienteDaFileNonMLiveOIlleggibili) {
    CartellaTest cartella;
    const std::string semplice = cartella.file("semplice.mid");
    testi_prova::ScriviMidi(semplice, 480, {{Nota(0, 0, 60, 90), Cc(10, 31, 5), Cc(20, 31, 6)}});
    TArrayEventi lista = {Nota(0, 1, 50, 80)};
    EXPECT_EQ(RipristinaClockMLive(semplice, 480, lista), 0);
    EXPECT_EQ(RipristinaClockMLive(cartella.file("manca.mid"), 480, lista), 0);
    EXPECT_EQ(lista.size(), 1u);
}

}  // namespace
