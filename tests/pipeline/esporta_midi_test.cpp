// The corrected-MIDI export on a small song, read back by mido: the four choices, the grid's
// volumes with halves to even, the file layout, and an earlier output kept on every failure.
#include "pipeline/esporta_midi.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "midi/stato_midi.h"
#include "pipeline/griglia_canali.h"
#include "platform/cartella_temp.h"
#include "platform/processo.h"
#include "platform/sostituzione_sicura.h"
#include "services/stato_servizi.h"
#include "support/canzone_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/ritmica_chitarra.h"

namespace fs = std::filesystem;
namespace cp = canzone_prova;

namespace {

const std::string kRiassunto = TOBRISA_SOURCE_DIR "/tests/pipeline/riassunto_corretto.py";

// Four channels at division 240: a piano with volumes 101 and 103 and a grid volume of 50, a
// bass without a volume at grid 50 and one octave up, strings at grid 101 (within 1 %) and
// drums.
std::string Canzone(const std::string& percorso) {
    TArrayEventi guida{cp::Tempo(0, 500000)};
    TArrayEventi piano{cp::Programma(0, 0, 0), cp::Controllo(0, 0, 7, 101), cp::Controllo(960, 0, 7, 103)};
    TArrayEventi basso{cp::Programma(0, 1, 33)};
    TArrayEventi archi{cp::Programma(0, 2, 48), cp::Controllo(0, 2, 7, 100)};
    TArrayEventi batteria;
    for (int i = 0; i < 8; ++i) {
        cp::AggiungiNota(piano, i * 240, 200, 0, static_cast<uint8_t>(60 + i % 3), 90);
        cp::AggiungiNota(basso, i * 240, 200, 1, 40, 90);
        cp::AggiungiNota(archi, i * 240, 220, 2, 67, 70);
        cp::AggiungiNota(batteria, i * 240, 60, 9, 36, 100);
    }
    return cp::ScriviCanzone(percorso, {guida, piano, basso, archi, batteria}, 240);
}

std::string Riassunto(const std::string& file) {
    return platform::EseguiProgramma("/usr/bin/python3", {kRiassunto, file}).uscita;
}

bool Contiene(const std::string& testo, const std::string& pezzo) { return testo.find(pezzo) != std::string::npos; }

std::vector<std::string> FileTemporanei() {
    std::vector<std::string> nomi;
    std::error_code ec;
    for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea(), ec))
        nomi.push_back(voce.path().filename().string());
    return nomi;
}

int RinominaFallita(const char*, const char*) {
    errno = EIO;
    return -1;
}

class EsportaMidi : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatoServizi();
        midi_ = Canzone(dir_.file("brano.mid"));
        griglia_ = GrigliaCanaliIniziale();
        griglia_.Righe[2][3] = "50";
        griglia_.Righe[3][3] = "50";
        griglia_.Righe[3][5] = "1";
        griglia_.Righe[4][3] = "101";
        in_.Midi = midi_;
        in_.Uscita = NomeMidiCorretto(midi_);
        in_.Griglia = &griglia_;
        in_.Tonalita = 2;
        in_.Muto1 = 3;  // the strings
        ASSERT_TRUE(AnalizzaMidiCanali(midi_, in_.Canali));
    }
    void TearDown() override {
        platform::ImpostaRinominaSostituzione(nullptr);
        ReimpostaStatoMidiCorrector();
        ReimpostaStatoServizi();
    }

    CartellaTest dir_;
    DialoghiFinti dialoghi_;
    std::string midi_;
    TTestiGriglia griglia_;
    TIngressiEsportaMidi in_;
};

TEST_F(EsportaMidi, QuattroScelteLetteDaMido) {
    struct TCaso {
        const char* nome;
        TSceltaEsportaMidi scelta;
        std::vector<std::string> righe;     // lines mido must print
        std::vector<std::string> assenti;   // pieces it must not print
    };
    const std::vector<TCaso> casi = {
        {"predefinite", {}, {"FILE 0 1 240 1", "NOTES 1 8 62 64", "NOTES 2 8 54 54", "NOTES 3 8 69 69"},
         {}},
        {"senza impostazioni del form",
         {.ImpostazioniForm = false},
         {"FILE 0 1 240 1", "NOTES 1 8 60 62", "NOTES 2 8 40 40", "CC7 1 0:101 960:103", "CC7 3 0:100"},
         {"CC7 2"}},
        {"senza umanizzazione ne' correzioni",
         {.CorrezioniFamiglia = false, .Umanizzazione = false},
         {"NOTES 1 8 62 64", "NOTES 2 8 54 54", "NOTES 10 8 36 36", "CC7 1 0:50 960:52", "CC7 2 0:50",
          "CC7 3 0:100"},
         {}},
        {"muti esclusi", {.EscludiMuti = true}, {"NOTES 1 8 62 64", "NOTES 10 8 36 36"}, {"NOTES 3"}},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        in_.Scelta = caso.scelta;
        ASSERT_EQ(EsportaMidiCorretto(in_), TEsitoEsportaMidi::Scritto);
        const std::string mido = Riassunto(in_.Uscita);
        for (const std::string& riga : caso.righe) EXPECT_TRUE(Contiene(mido, riga + "\n")) << riga << "\n" << mido;
        for (const std::string& pezzo : caso.assenti) EXPECT_FALSE(Contiene(mido, pezzo)) << pezzo << "\n" << mido;
        ASSERT_FALSE(dialoghi_.Chiamate.empty());
        EXPECT_EQ(dialoghi_.Chiamate.back().Testo, "MIDI corretto salvato:\n" + in_.Uscita);
    }
}

TEST_F(EsportaMidi, IntestazioneDiVentidueByteEUnaTraccia) {
    in_.Scelta = {.CorrezioniFamiglia = false, .Umanizzazione = false};
    ASSERT_EQ(EsportaMidiCorretto(in_), TEsitoEsportaMidi::Scritto);
    EXPECT_EQ(in_.Uscita, dir_.file("brano_corretto.mid"));
    const std::string byte = ContenutoFile(in_.Uscita);
    ASSERT_GT(byte.size(), 22u);
    EXPECT_EQ(byte.substr(0, 14), std::string("MThd\0\0\0\6\0\0\0\1\0\xF0", 14));
    EXPECT_EQ(byte.substr(14, 4), "MTrk");
    const auto b = [&byte](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(byte[i])); };
    EXPECT_EQ((b(18) << 24) | (b(19) << 16) | (b(20) << 8) | b(21), byte.size() - 22);
    EXPECT_EQ(byte.substr(byte.size() - 3), std::string("\xFF\x2F\0", 3));
}

// Nothing left to export, or a write that fails: the earlier output and the temporary
// folder stay as they were.
TEST_F(EsportaMidi, FallimentiLascianoIlFilePrecedente) {
    ScriviContenuto(in_.Uscita, "vecchio");
    const std::vector<std::string> prima = FileTemporanei();

    TIngressiEsportaMidi muti = in_;
    muti.Scelta.EscludiMuti = true;
    griglia_.Righe[2][4] = "Si";
    griglia_.Righe[3][4] = "Si";
    griglia_.Righe[11][4] = "Si";
    EXPECT_EQ(EsportaMidiCorretto(muti), TEsitoEsportaMidi::NessunCanale);
    EXPECT_EQ(dialoghi_.Chiamate.back().Testo, "Nessun canale da esportare.");
    EXPECT_EQ(ContenutoFile(in_.Uscita), "vecchio");

    platform::ImpostaRinominaSostituzione(&RinominaFallita);
    EXPECT_THROW(EsportaMidiCorretto(in_), std::runtime_error);
    EXPECT_EQ(ContenutoFile(in_.Uscita), "vecchio");
    EXPECT_EQ(FileTemporanei(), prima);
    for (const auto& voce : fs::directory_iterator(dir_.percorso()))
        EXPECT_EQ(voce.path().filename().string().find(".zor-"), std::string::npos) << voce.path();
}

// A distorted rhythm guitar of sixteenths under the sustain pedal, struck again while each
// note still sounds, or staccato with an echo on another channel: the exported part keeps
// its attacks, and no note outlasts a bar.
TEST_F(EsportaMidi, UnaChitarraRitmicaTieneIPropriAttacchi) {
    namespace rc = ritmica_chitarra;
    struct TCaso {
        const char* nome;
        int64_t durata;
        int64_t eco;
    };
    const TCaso casi[] = {{"ribattuta mentre suona", 200, 0}, {"staccata con eco", 60, 120}};
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        in_ = TIngressiEsportaMidi{};
        in_.Midi = rc::Scrivi(dir_.file("ritmica.mid"), 30, caso.durata, caso.eco);
        in_.Uscita = NomeMidiCorretto(in_.Midi);
        griglia_ = GrigliaCanaliIniziale();
        in_.Griglia = &griglia_;
        ASSERT_TRUE(AnalizzaMidiCanali(in_.Midi, in_.Canali));
        ASSERT_EQ(EsportaMidiCorretto(in_), TEsitoEsportaMidi::Scritto);
        const auto sorgente = rc::Note(in_.Midi);
        const auto esportate = rc::Note(in_.Uscita);
        EXPECT_GE(rc::AttacchiRimasti(sorgente, esportate) * 100, sorgente.size() * 97);
        EXPECT_GE(esportate.size() * 100, sorgente.size() * 97);
        EXPECT_LE(esportate.size() * 100, sorgente.size() * 103);
        EXPECT_LE(rc::NotaPiuLunga(esportate), 16 * rc::kSedicesimo);
    }
}

TEST(NomeMidiCorretto, EstensioneSostituita) {
    EXPECT_EQ(NomeMidiCorretto("/a/b/brano.kar"), "/a/b/brano_corretto.mid");
    EXPECT_EQ(NomeMidiCorretto("/a/b.c/brano"), "/a/b.c/brano_corretto.mid");
}

}  // namespace
