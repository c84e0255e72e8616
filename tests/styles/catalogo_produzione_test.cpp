#include <gtest/gtest.h>

#include <fstream>

#include "audio/stato_mixer.h"
#include "platform/file_ini.h"
#include "platform/processo.h"
#include "services/lingua.h"
#include "styles/catalogo_stili.h"
#include "styles/produzione_stile.h"
#include "support/file_temp.h"

namespace {

class LinguaProva : public ::testing::Test {
protected:
    void TearDown() override {
        SetLanguage(langIT);
        ReimpostaStatoAudioMixer();
    }
};

using CatalogoStili_ = LinguaProva;

TEST_F(CatalogoStili_, NomiEDescrizioniNelleDueLingue) {
    EXPECT_EQ(NomeStileGenere(0), "Ballad morbida acustica");
    EXPECT_EQ(NomeStileGenere(14), "Elettronica");
    EXPECT_EQ(NomeStileGenere(-1), "");
    EXPECT_EQ(NomeStileGenere(16), "");
    EXPECT_EQ(DescrizioneStileGenere(16), "");
    const char* livelliIt[] = {"\n\nArrangiamento:", "\n\nInterpretazione:", "\n\nProduzione:"};
    const char* livelliEn[] = {"\n\nArrangement:", "\n\nInterpretation:", "\n\nProduction:"};
    for (int32_t s = 0; s < kNumeroStili; ++s) {
        const std::string it = DescrizioneStileGenere(s);
        size_t pos = 0;
        for (const char* l : livelliIt) {
            pos = it.find(l, pos);
            EXPECT_NE(pos, std::string::npos) << s << " " << l;
        }
        EXPECT_EQ(it.find('\n'), it.find("\n\n")) << "one summary line: " << s;
        if (s >= 5) {
            EXPECT_NE(it.find(" (applicata nel preascolto e nell'MP3)."), std::string::npos) << s;
        }
    }
    EXPECT_NE(DescrizioneStileGenere(7).find(" Cassa e rullante proporzionati al contesto con Bilancia i volumi."),
              std::string::npos);
    EXPECT_EQ(DescrizioneStileGenere(6).find("Cassa e rullante"), std::string::npos);
    SetLanguage(langEN);
    EXPECT_EQ(NomeStileGenere(0), "Soft Acoustic Ballad");
    for (int32_t s = 0; s < kNumeroStili; ++s) {
        const std::string en = DescrizioneStileGenere(s);
        for (const char* l : livelliEn) {
            EXPECT_NE(en.find(l), std::string::npos) << s << " " << l;
        }
    }
}

TEST_F(CatalogoStili_, LetturaDellaSezioneConLimiti) {
    CartellaTest c;
    const std::string ini = c.file("brano.ini");
    struct Caso {
        const char* nome;
        const char* testo;
        int32_t stile;
        bool arrangiamento, interpretazione, produzione;
        int32_t intensita;
        const char* origine;
    };
    const Caso casi[] = {
        {"stile 16", "[Stile]\nStile=16\nIntensita=150\n", -1, true, true, true, 100, ""},
        {"stile -5", "[Stile]\nStile=-5\nIntensita=-3\nOrigine=/m/a.mid\n", -1, true, true, true, 0, "/m/a.mid"},
        {"livelli", "[Stile]\nStile=3\nArrangiamento=yes\nInterpretazione=\nProduzione=0\n", 3, false, true, false, 70,
         ""},
        {"non un numero", "[Stile]\nStile=due\nArrangiamento=true\nProduzione=10\n", -1, false, true, true, 70, ""},
        {"senza sezione", "[Altro]\nStile=3\n", -1, true, true, true, 70, ""},
    };
    for (const Caso& x : casi) {
        std::ofstream(ini) << x.testo;
        TSceltaStile s;
        std::string origine = "vecchia";
        LeggiStileIni(ini, "Stile", s, origine);
        EXPECT_EQ(s.Stile, x.stile) << x.nome;
        EXPECT_EQ(s.Arrangiamento, x.arrangiamento) << x.nome;
        EXPECT_EQ(s.Interpretazione, x.interpretazione) << x.nome;
        EXPECT_EQ(s.Produzione, x.produzione) << x.nome;
        EXPECT_EQ(s.Intensita, x.intensita) << x.nome;
        EXPECT_EQ(origine, x.origine) << x.nome;
    }
    TSceltaStile s;
    std::string origine;
    LeggiStileIni(c.file("manca.ini"), "Stile", s, origine);
    EXPECT_EQ(s.Stile, -1);
    LeggiStileIni("", "Stile", s, origine);
    EXPECT_EQ(s.Stile, -1);
}

TEST_F(CatalogoStili_, ScritturaNellOrdineENellaLinguaDelMomento) {
    CartellaTest c;
    const std::string ini = c.file("nuova/brano.ini");
    TSceltaStile s = SceltaStileDefault();
    s.Intensita = 150;  // written as held
    s.Interpretazione = false;
    ScriviStileIni(ini, "Stile", s, "/m/a.mid");
    SetLanguage(langEN);
    ScriviStileIni(ini, "StileUltimo", s, "");
    s.Stile = -1;
    ScriviStileIni(c.file("vuoto.ini"), "Stile", s, "");
    EXPECT_EQ(platform::FileIni(ini).Text(),
              "[Stile]\nStile=0\nNome=Ballad morbida acustica\nArrangiamento=1\nInterpretazione=0\nProduzione=1\n"
              "Intensita=150\nOrigine=/m/a.mid\n\n[StileUltimo]\nStile=0\nNome=Soft Acoustic Ballad\n"
              "Arrangiamento=1\nInterpretazione=0\nProduzione=1\nIntensita=150\n");
    EXPECT_EQ(platform::FileIni(c.file("vuoto.ini")).Text(),
              "[Stile]\nStile=-1\nArrangiamento=1\nInterpretazione=0\nProduzione=1\nIntensita=150\n");
    ScriviStileIni("", "Stile", s, "");  // nothing to write
}

using ProduzioneStile = LinguaProva;

TSceltaStile Scelta(int32_t stile, int32_t intensita, bool produzione = true) {
    TSceltaStile s;
    s.Stile = stile;
    s.Intensita = intensita;
    s.Produzione = produzione;
    return s;
}

TEST_F(ProduzioneStile, EsempioDelPopVeloce) {
    ImpostaProduzioneStile(Scelta(1, 70));
    const TInterruttoriMixer& m = StatoAudioMixer.Interruttori;
    EXPECT_EQ(m.MixStileCompressore, "acompressor=threshold=0.13:ratio=3.30:attack=5:release=80:knee=2:makeup=1");
    EXPECT_EQ(m.MixStileSfumata, 0.0);
    EXPECT_NEAR(m.MixStileRiverbero, 0.6, 1e-12);
    EXPECT_NEAR(m.MixStileBandeMin[0], -6.65, 1e-12);
    EXPECT_NEAR(m.MixStileBandeMax[0], -3.45, 1e-12);
    EXPECT_NEAR(m.MixStileLatiMin, -13.05, 1e-12);
    EXPECT_NEAR(m.MixStileLatiMax, -8.65, 1e-12);
    EXPECT_DOUBLE_EQ(m.MixStileForza, 1.0);
    EXPECT_DOUBLE_EQ(m.MixStileLRA, 8.9);
    EXPECT_EQ(m.MixStileAttacco, 5);
    EXPECT_EQ(m.MixStileRilascio, 80);
    EXPECT_TRUE(m.MixStileProfilo);
}

TEST_F(ProduzioneStile, CasiDelleIntensita) {
    struct Caso {
        const char* nome;
        TSceltaStile scelta;
        const char* catena;
        double sfumata, riverbero, forza;
    };
    const Caso casi[] = {
        {"blues lento a 70", Scelta(2, 70),
         "acompressor=threshold=0.12:ratio=1.60:attack=15:release=200:knee=4:makeup=1,"
         "alimiter=limit=0.71:attack=2:release=80:level=disabled:asc=1",
         0.0, 1.1, 1.0},
        {"ballad a 100", Scelta(0, 100), "acompressor=threshold=0.1:ratio=2.43:attack=20:release=250:knee=6:makeup=1",
         6.0 * 100 / 70, 1.0 + 0.3 * 100 / 70, 1.3},
        {"ballad a 10: sfumata minima", Scelta(0, 10),
         "acompressor=threshold=0.1:ratio=1.14:attack=20:release=250:knee=6:makeup=1", 3.0, 1.0 + 0.3 / 7, 1.0 / 7},
        {"pop a 100: riverbero sopra il minimo", Scelta(1, 100),
         "acompressor=threshold=0.13:ratio=4.29:attack=5:release=80:knee=2:makeup=1", 0.0, 1.0 - 0.4 * 100 / 70, 1.3},
        {"jazz", Scelta(8, 70), "acompressor=threshold=0.1:ratio=1.50:attack=25:release=300:knee=6:makeup=1", 4.0, 1.2,
         1.0},
    };
    for (const Caso& x : casi) {
        ImpostaProduzioneStile(x.scelta);
        EXPECT_EQ(StatoAudioMixer.Interruttori.MixStileCompressore, x.catena) << x.nome;
        EXPECT_NEAR(StatoAudioMixer.Interruttori.MixStileSfumata, x.sfumata, 1e-12) << x.nome;
        EXPECT_NEAR(StatoAudioMixer.Interruttori.MixStileRiverbero, x.riverbero, 1e-12) << x.nome;
        EXPECT_NEAR(StatoAudioMixer.Interruttori.MixStileForza, x.forza, 1e-12) << x.nome;
    }
}

TEST_F(ProduzioneStile, SenzaStileNessunProfilo) {
    const TSceltaStile casi[] = {Scelta(0, 70, false), Scelta(-1, 70), Scelta(16, 70), Scelta(3, 0)};
    for (const TSceltaStile& s : casi) {
        ImpostaProduzioneStile(Scelta(3, 70));
        ImpostaProduzioneStile(s);
        EXPECT_EQ(StatoAudioMixer.Interruttori.MixStileCompressore, "");
        EXPECT_EQ(StatoAudioMixer.Interruttori.MixStileSfumata, 0.0);
        EXPECT_EQ(StatoAudioMixer.Interruttori.MixStileRiverbero, 1.0);
        EXPECT_FALSE(StatoAudioMixer.Interruttori.MixStileProfilo);
    }
}

// ffmpeg itself judges every chain the styles can produce.
TEST_F(ProduzioneStile, FfmpegAccettaOgniCatena) {
    const std::string ffmpeg = platform::CercaEseguibile("ffmpeg");
    ASSERT_FALSE(ffmpeg.empty());
    for (int32_t stile = 0; stile < kNumeroStili; ++stile)
        for (int32_t intensita : {10, 70, 100}) {
            ImpostaProduzioneStile(Scelta(stile, intensita));
            const platform::RisultatoProgramma r = platform::EseguiProgramma(
                ffmpeg, {"-hide_banner", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                         "sine=frequency=220:duration=1:sample_rate=44100", "-af",
                         StatoAudioMixer.Interruttori.MixStileCompressore, "-f", "null", "-"});
            EXPECT_EQ(r.codiceUscita, 0) << stile << " " << intensita << ": " << r.uscita;
        }
}

}  // namespace
