// The corrected-copy chain and the copy command, on small songs built in the test.
#include "transcription/variante_midi.h"

#include <gtest/gtest.h>

#include "analysis/analisi_canali.h"
#include "services/lingua.h"
#include "transcription/copia_midi.h"
#include "transcription/notarel_prova.h"

using namespace notarel_prova;
namespace fs = std::filesystem;

namespace {

// A choir on channel 1, a piano on channel 2 and, when asked, drums.
std::string Brano(const std::string& percorso, bool batteria) {
    std::vector<TArrayEventi> tracce(1);
    tracce[0].push_back(canzone_densa::Canale(0, 0xC0, 0, 52, 0));
    tracce[0].push_back(canzone_densa::Canale(0, 0xC0, 1, 0, 0));
    for (int i = 0; i < 4; ++i) {
        canzone_prova::AggiungiNota(tracce[0], i * 500, 450, 0, 60, 90);
        canzone_prova::AggiungiNota(tracce[0], i * 500, 450, 1, 124, 90);
        if (batteria) canzone_prova::AggiungiNota(tracce[0], i * 500, 100, 9, 36, 100);
    }
    return ScriviCanzoneProva(percorso, tracce);
}

TOpzioniVariante Opzioni(bool batteria) {
    TOpzioniVariante o;
    o.CanaliUsati = batteria ? std::vector<int32_t>{0, 1, 9} : std::vector<int32_t>{0, 1};
    o.Partecipa.assign(o.CanaliUsati.size(), true);
    o.ProgrammaCanale[0] = o.ProgrammaOriginale[0] = 52;
    o.VolumeCanale.fill(100);
    o.NomeBrano = "brano";
    return o;
}

int32_t PrimoProgramma(const std::string& midi, int32_t canale) {
    TCanaliInfoArray info;
    EXPECT_TRUE(AnalizzaMidiCanali(midi, info));
    return info[canale].Programma;
}

class VarianteMidi : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage(langIT); }
    void TearDown() override { EXPECT_TRUE(RimastiDellaCatena().empty()); }
    static std::vector<std::string> RimastiDellaCatena() {
        std::vector<std::string> tutti;
        for (const char* p : {"zor_midi_variant_", "zor_style_text_", "zor_ensemble_merged_", "griglia_", "styled_"}) {
            for (const std::string& n : RimastiInTemp(p)) tutti.push_back(n);
        }
        return tutti;
    }
    CartellaTest dir_;
};

TEST_F(VarianteMidi, ChainCasesOnAProgramOrAByte) {
    struct Caso {
        const char* nome;
        bool batteria;
        std::function<void(TOpzioniVariante&)> imposta;
        std::function<void(const std::string& sorgente, const std::string& risultato, int32_t scartate)> verifica;
    };
    const std::vector<Caso> casi = {
        {"NothingAskedKeepsTheSource", true, [](TOpzioniVariante&) {},
         [](const std::string& s, const std::string& r, int32_t) { EXPECT_EQ(r, s); }},
        {"ChoirToStringsGives48", false, [](TOpzioniVariante& o) { o.Correzioni[8] = true; },
         [](const std::string&, const std::string& r, int32_t) { EXPECT_EQ(PrimoProgramma(r, 0), 48); }},
        {"ChosenProgramComesAfterChoirToStrings", false,
         [](TOpzioniVariante& o) {
             o.Correzioni[8] = true;
             o.ProgrammaGM = true;
             o.ProgrammaCanale[0] = 73;
         },
         [](const std::string&, const std::string& r, int32_t) { EXPECT_EQ(PrimoProgramma(r, 0), 73); }},
        {"AnExcludedRowKeepsItsProgram", false,
         [](TOpzioniVariante& o) {
             o.Correzioni[8] = true;
             o.Partecipa[0] = false;
         },
         [](const std::string& s, const std::string& r, int32_t) { EXPECT_EQ(r, s); }},
        {"KitWithoutDrumsWritesNothing", false, [](TOpzioniVariante& o) { o.Kit = 4; },
         [](const std::string& s, const std::string& r, int32_t) { EXPECT_EQ(r, s); }},
        {"KitOnTheDrums", true, [](TOpzioniVariante& o) { o.Kit = 5; },
         [](const std::string&, const std::string& r, int32_t) { EXPECT_EQ(PrimoProgramma(r, 9), 25); }},
        {"StrongestReverbWrites127", false, [](TOpzioniVariante& o) { o.Riverbero = 9; },
         [](const std::string&, const std::string& r, int32_t) {
             EXPECT_NE(LeggiTesto(r).find("\x5B\x7F"), std::string::npos);
         }},
        {"UnchangedVolumesSkipTheGrid", false,
         [](TOpzioniVariante& o) {
             o.VolumeMidi = o.TonalitaMidi = true;
             o.VolumeCanale[1] = 100;
         },
         [](const std::string& s, const std::string& r, int32_t scartate) {
             EXPECT_EQ(r, s);
             EXPECT_EQ(scartate, 0);
         }},
        {"TranspositionDropsNotesOutOfRange", false,
         [](TOpzioniVariante& o) {
             o.TonalitaMidi = true;
             o.TrasposizioneCanale[1] = 40;  // clamped to +12: 124 + 12 leaves the range
         },
         [](const std::string& s, const std::string& r, int32_t scartate) {
             EXPECT_NE(r, s);
             EXPECT_EQ(scartate, 4);
         }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string sorgente = Brano(dir_.file(std::string(c.nome) + ".mid"), c.batteria);
        const std::string prima = LeggiTesto(sorgente);
        TOpzioniVariante o = Opzioni(c.batteria);
        c.imposta(o);
        std::string risultato;
        int32_t scartate = -1;
        ASSERT_TRUE(CreaMidiVariante(sorgente, o, risultato, scartate));
        c.verifica(sorgente, risultato, scartate);
        EXPECT_EQ(LeggiTesto(sorgente), prima);
        if (risultato != sorgente) fs::remove(risultato);
    }
}

TEST_F(VarianteMidi, EveryCorrectionAndTheDoublingLeaveOneFile) {
    const std::string sorgente = Brano(dir_.file("tutto.mid"), true);
    TOpzioniVariante o = Opzioni(true);
    o.Correzioni.fill(true);
    o.Stile = 8;
    o.Riverbero = 2;
    o.Kit = 1;
    o.VolumeMidi = true;
    o.VolumeCanale[1] = 150;
    std::string risultato;
    int32_t scartate = 0;
    ASSERT_TRUE(CreaMidiVariante(sorgente, o, risultato, scartate));
    EXPECT_NE(risultato, sorgente);
    EXPECT_EQ(LeggiTesto(risultato).rfind("MThd", 0), 0u);
    fs::remove(risultato);
}

TEST_F(VarianteMidi, MergingAFormat0FileGivesFormat1) {
    std::string a = dir_.file("a.mid");
    const std::string b = dir_.file("b.mid");
    const std::string traccia = std::string("MTrk\0\0\0\4\0\xFF\x2F\0", 12);
    ScriviTesto(a, std::string("MThd\0\0\0\6\0\0\0\1\1\xE0", 14) + traccia);
    ScriviTesto(b, std::string("MThd\0\0\0\6\0\0\0\1\1\xE0", 14) + traccia);
    const std::string vecchio = a;
    ASSERT_TRUE(UnisciMidi(a, b));
    EXPECT_EQ(LeggiTesto(a), std::string("MThd\0\0\0\6\0\1\0\2\1\xE0", 14) + traccia + traccia);
    EXPECT_FALSE(fs::exists(vecchio));
    fs::remove(a);

    std::string c = dir_.file("c.mid");
    ScriviTesto(c, std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + traccia);  // another division
    EXPECT_FALSE(UnisciMidi(c, b));
    EXPECT_EQ(c, dir_.file("c.mid"));
}

TEST_F(VarianteMidi, StyleTextOpensTheFirstTrack) {
    const std::string sorgente = Brano(dir_.file("song.mid"), false);
    const std::string prima = LeggiTesto(sorgente);
    std::string risultato;
    ASSERT_TRUE(AggiungiTestoStileMidi(sorgente, "Disco / Dance", risultato));
    const std::string dopo = LeggiTesto(risultato);
    const std::string testo = "Stile MIDI: Disco / Dance";
    EXPECT_EQ(dopo.substr(22, 4 + testo.size()), std::string("\0\xFF\x01", 3) + char(testo.size()) + testo);
    EXPECT_EQ(dopo.size(), prima.size() + 4 + testo.size());
    const auto lunghezza = [](const std::string& b) {
        return uint32_t(uint8_t(b[18])) << 24 | uint32_t(uint8_t(b[19])) << 16 | uint32_t(uint8_t(b[20])) << 8 |
               uint8_t(b[21]);
    };
    EXPECT_EQ(lunghezza(dopo), lunghezza(prima) + 4 + testo.size());
    fs::remove(risultato);
    EXPECT_FALSE(AggiungiTestoStileMidi(sorgente, "  ", risultato));
    EXPECT_TRUE(risultato.empty());
    ScriviTesto(dir_.file("corto.mid"), "MThd\0\0\0\6");
    EXPECT_FALSE(AggiungiTestoStileMidi(dir_.file("corto.mid"), "Rock", risultato));
}

TEST_F(VarianteMidi, SavedCopies) {
    const std::string sorgente = Brano(dir_.file("song.mid"), true);
    const std::string prima = LeggiTesto(sorgente);
    EXPECT_EQ(NomeCopiaSuggerito(sorgente, "Disco / Dance", true), "song_Disco-Dance.mid");
    EXPECT_EQ(NomeCopiaSuggerito(sorgente, "Hip Hop", true), "song_Hip_Hop.mid");
    EXPECT_EQ(NomeCopiaSuggerito(sorgente, "", true), "song_variante.mid");
    EXPECT_EQ(NomeCopiaSuggerito(sorgente, "", false), "song_copia.mid");
    EXPECT_TRUE(StessoPercorsoSenzaMaiuscole(dir_.file("SONG.MID"), sorgente));
    EXPECT_FALSE(StessoPercorsoSenzaMaiuscole(dir_.file("song2.mid"), sorgente));

    TRichiestaCopiaMidi r;
    r.Sorgente = sorgente;
    r.Opzioni = Opzioni(true);
    EXPECT_EQ(SalvaCopiaMidi(r, dir_.file("copia.mid")),
              "Nessuna modifica selezionata: salvata una copia identica del MIDI. Bilanciamento archi 100/110 non "
              "calcolato: la copia include solo le regolazioni MIDI selezionate.");
    EXPECT_EQ(LeggiTesto(dir_.file("copia.mid")), prima);

    r.Esclusi = {1};
    r.Modifiche = true;
    r.NomeStile = "Disco / Dance";
    r.Opzioni.Stile = 8;
    EXPECT_EQ(SalvaCopiaMidi(r, dir_.file("song_Disco-Dance.mid")).rfind(
                  "Variante MIDI salvata. Note silenziate: 4. Originale conservato. ", 0),
              0u);
    EXPECT_NE(LeggiTesto(dir_.file("song_Disco-Dance.mid")).find("Stile MIDI: Disco / Dance"), std::string::npos);
    EXPECT_EQ(LeggiTesto(sorgente), prima);

    r.Esclusi = {};
    r.Opzioni.TonalitaMidi = true;
    r.Opzioni.TrasposizioneCanale[1] = 12;
    SetLanguage(langEN);
    EXPECT_NE(SalvaCopiaMidi(r, dir_.file("alto.mid"))
                  .find(" Warning: removed 4 notes outside the MIDI range after transposition."),
              std::string::npos);
    TRichiestaCopiaMidi manca;
    manca.Sorgente = dir_.file("manca.mid");
    manca.Esclusi = {3};
    EXPECT_EQ(SalvaCopiaMidi(manca, dir_.file("x.mid")),
              "Could not exclude the selected channels.");
    EXPECT_FALSE(fs::exists(dir_.file("x.mid")));
}

}  // namespace
