#include "styles/arrangiamento_rock.h"

#include <gtest/gtest.h>

#include "analysis/analisi_canali.h"
#include "midi/traccia_midi.h"
#include "platform/cartella_temp.h"
#include "styles/brani_stile.h"
#include "support/file_temp.h"

namespace {

using namespace brani_stile;

std::vector<TArrayEventi> BranoRock() {
    TArrayEventi piano, batteria;
    piano.push_back(Programma(0, 0, 0));
    piano.push_back(Controllo(0, 0, 91, 64));
    AggiungiNota(piano, 0, 400, 0, 60, 100);
    batteria.push_back(Controllo(0, 9, 91, 64));
    AggiungiNota(batteria, 0, 100, 9, 41, 100);    // low floor tom
    AggiungiNota(batteria, 480, 100, 9, 50, 1);    // high tom
    AggiungiNota(batteria, 960, 100, 9, 38, 100);  // snare
    return {piano, batteria};
}

TArrayEventi Eventi(const std::string& f) {
    uint16_t d = 0;
    TArrayEventi e;
    LeggiTutteTracceMidi(f, d, e);
    OrdinaEventi(e);
    return e;
}

TEST(BatteriaAsciutta, TomPiuDiscretiESenzaRiverbero) {
    CartellaTest c;
    const std::string s = ScriviCanzone(c.file("s.mid"), BranoRock());
    ASSERT_TRUE(ApplicaBatteriaAsciutta(s, c.file("d.mid")));
    std::vector<std::string> fatti;
    for (const TEventoMidi& e : Eventi(c.file("d.mid"))) {
        if (e.ENotaOn() && e.Canale == 9)
            fatti.push_back("nota " + std::to_string(e.Dato1) + "=" + std::to_string(e.Dato2));
        if (e.EControllo(91)) fatti.push_back("cc91 ch" + std::to_string(e.Canale + 1) + "=" + std::to_string(e.Dato2));
    }
    EXPECT_EQ(fatti,
              (std::vector<std::string>{"cc91 ch1=64", "cc91 ch10=0", "nota 41=80", "nota 50=1", "nota 38=100"}));
    ScriviFile(c.file("rotto.mid"), FileMidi(1, 2, 96, {ChunkTraccia({0x00, 0xFF, 0x2F, 0x00})}));
    EXPECT_FALSE(ApplicaBatteriaAsciutta(c.file("rotto.mid"), c.file("e.mid")));
}

TEST(ArrangiamentoRock, ProgrammiConfermatiEBatteriaAsciutta) {
    CartellaTest c;
    const std::string s = ScriviCanzone(c.file("s.mid"), BranoRock());
    const size_t prima = FileTempCon(platform::CartellaTemporanea(), "zor_rock_");
    TProgrammiRock p;
    p.fill(-1);
    p[0] = 1;
    p[9] = 0;
    ASSERT_TRUE(CreaArrangiamentoRock(s, c.file("r.mid"), p, true));
    TCanaliInfoArray info;
    AnalizzaMidiCanali(c.file("r.mid"), info);
    EXPECT_EQ(info[0].Programma, 1);
    EXPECT_EQ(info[9].Programma, 0);
    for (const TEventoMidi& e : Eventi(c.file("r.mid"))) {
        if (e.DelCanale(9) && e.EControllo(91)) {
            EXPECT_EQ(e.Dato2, 0);
        }
    }
    EXPECT_EQ(FileTempCon(platform::CartellaTemporanea(), "zor_rock_"), prima);
    EXPECT_TRUE(ProgrammaGiaPresente(c.file("r.mid"), 0, 1));
    EXPECT_FALSE(ProgrammaGiaPresente(c.file("r.mid"), 0, 2));
    EXPECT_FALSE(ProgrammaGiaPresente(s, 1, 0));  // never selected
}

TEST(ArrangiamentoRock, RifiutiSenzaFileLasciati) {
    CartellaTest c;
    const std::string s = ScriviCanzone(c.file("s.mid"), BranoRock());
    TProgrammiRock p;
    p.fill(-1);
    EXPECT_FALSE(CreaArrangiamentoRock(s, s, p, false));
    EXPECT_FALSE(CreaArrangiamentoRock(c.file("manca.mid"), c.file("r.mid"), p, false));
    p[0] = 128;
    EXPECT_FALSE(CreaArrangiamentoRock(s, c.file("r.mid"), p, false));
    EXPECT_FALSE(std::filesystem::exists(c.file("r.mid")));
    ScriviFile(c.file("c'e'.mid"), {1});
    p[0] = 1;
    EXPECT_FALSE(CreaArrangiamentoRock(s, c.file("c'e'.mid"), p, false));
}

}  // namespace
