// A styled song's production in the real "Crea File Audio" of engine 0, and the arrangement
// check that a version's jobs write into its log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/stato_proteggi_canto.h"
#include "audio/stato_mixer.h"
#include "balance/regole_volume.h"
#include "midi/stato_midi.h"
#include "pipeline/controllo_stile_log.h"
#include "pipeline/crea_file_audio.h"
#include "platform/processo.h"
#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "styles/catalogo_stili.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/stati_moduli.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

std::string Leggi(const std::string& p) { return ContenutoFile(p); }

size_t Conta(const std::string& testo, const std::string& parte) {
    size_t n = 0;
    for (size_t p = testo.find(parte); p != std::string::npos; p = testo.find(parte, p + 1)) ++n;
    return n;
}

void ScriviStile(const std::string& midi, int32_t stile, const std::string& origine, int32_t intensita = 70) {
    TSceltaStile s = SceltaStileDefault();
    s.Stile = stile;
    s.Intensita = intensita;
    ScriviStileIni(PercorsoSidecar(midi), "Stile", s, origine);
}

class StileBrano : public ::testing::Test {
protected:
    void SetUp() override {
        ReimpostaStatiModuli();
        ImpostaPercorsoArchivio(PercorsoIniPrincipale());
        fs::create_directories(fs::path(PercorsoIniPrincipale()).parent_path());
        std::ofstream(PercorsoIniPrincipale()) << "[Opzioni]\nBilanciaVolumi=0\nLivellaStrumenti=0\n";
    }
    void TearDown() override { ReimpostaStatiModuli(); }
    // Engine 0 of "Crea File Audio" on a copy of a real song; the mixer's chain.
    std::string CreaFile(const std::string& nome, bool conStile) {
        const std::string midi = casa_.file(nome);
        // Forty seconds of an even organ chord: a fade shows plainly at its end.
        TArrayEventi organo{Programma(0, 0, 19)};
        for (int64_t b = 0; b < 80; ++b)
            for (uint8_t a : {60, 64, 67}) AggiungiNota(organo, b * 480, 470, 0, a, 100);
        ScriviCanzone(midi, {organo});
        if (conStile) ScriviStile(midi, 0, midi, 100);  // a fade of 8.57 s
        TStatoJobBrevinto stato;
        TControlliCreaFile controlli;
        TFinestraCreaFile finestra;
        controlli.TestoMidi = midi;
        controlli.TestoSf2 = "/usr/share/sounds/sf2/TimGM6mb.sf2";
        controlli.Motore = 0;
        finestra.PercorsoIni = PercorsoIniPrincipale();
        EXPECT_EQ(CreaFileAudio(stato, controlli, finestra), TEsitoCreaFile::Completato);
        mp3_ = CartellaFilesDelMidi(midi) + fs::path(nome).stem().string() + "_0.mp3";
        return StatoAudioMixer.UltimaCorsa.MixerUltimaCatena;
    }
    // The level in dB of the second ending 4 s before the MP3's end (its last 2 s are the
    // renderer's silent tail) against one well before any fade.
    double CadutaFinale() const {
        const std::string ffmpeg = platform::CercaEseguibile("ffmpeg");
        auto media = [&](std::vector<std::string> prima) {
            prima.insert(prima.end(), {"-i", "file:" + mp3_, "-af", "volumedetect", "-f", "null", "-"});
            const std::string e = platform::EseguiProgramma(ffmpeg, prima).uscita;
            const size_t p = e.find("mean_volume: ");
            return p == std::string::npos ? 0.0 : std::stod(e.substr(p + 13));
        };
        return media({"-hide_banner", "-sseof", "-5", "-t", "1"}) - media({"-hide_banner", "-sseof", "-12", "-t", "1"});
    }

    CartellaTest casa_;
    CartelleUtenteProva casaProva_{casa_.percorso(), TCartelleXdg::Predefinite};
    DialoghiFinti dialoghi_;
    std::string mp3_;
};

TEST_F(StileBrano, e2eProduzioneDelloStileNelMix) {
    const std::string conStile = CreaFile("stile.mid", true);
    // The profile's measured correction brings its own compressor with the style's times.
    EXPECT_NE(conStile.find(":attack=20:release=250:knee=6:makeup=1"), std::string::npos) << conStile;
    EXPECT_LT(CadutaFinale(), -3.5);  // 4.5 s before the end of an 8.57 s fade: -5.6 dB
    const std::string senza = CreaFile("semplice.mid", false);
    EXPECT_EQ(senza.find(":attack=20:release=250:knee=6:makeup=1"), std::string::npos) << senza;
    EXPECT_GT(CadutaFinale(), -1.5);
    EXPECT_FALSE(StatoAudioMixer.Interruttori.MixStileProfilo);
}

TEST_F(StileBrano, ControlloArrangiamentoUnaVoltaPerCombinazione) {
    const std::string origine = casa_.file("orig.mid");
    TArrayEventi basso{Programma(0, 1, 33)};
    for (int i = 0; i < 4; ++i) AggiungiNota(basso, i * 480, 400, 1, 20, 90);
    ScriviCanzone(origine, {basso});
    const std::string versione = casa_.file("orig_ballad_morbida.mid");
    ScriviCanzone(versione, {basso});
    TTestiGriglia griglia;
    std::string firma;
    ApriLogDiagnosi(versione);
    ControllaStileNelLog(versione, griglia, 0, firma);  // no [Stile]: nothing
    EXPECT_TRUE(firma.empty());
    ScriviStile(versione, 0, origine);
    ControllaStileNelLog(versione, griglia, 0, firma);
    ControllaStileNelLog(versione, griglia, 0, firma);
    ControllaStileNelLog(versione, griglia, -2, firma);
    const std::string log = Leggi(PercorsoLogDiagnosi());
    EXPECT_EQ(Conta(log,
                    "===== CONTROLLO ARRANGIAMENTO (stile \"Ballad morbida acustica\", tonalita 0): 5 punti "
                    "sospetti"),
              1u)
        << log;
    EXPECT_EQ(Conta(log, "===== CONTROLLO ARRANGIAMENTO (stile \"Ballad morbida acustica\", tonalita -2): 1 punti"),
              1u);
    EXPECT_NE(log.find("ch2  basso: 4 note su 4 sotto il Do2 (troppo grave)"), std::string::npos);
}

}  // namespace
