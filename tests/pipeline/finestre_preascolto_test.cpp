// The 60-second preview windows of a long song, their quick preview and the reset of the
// song's own options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/midi_taglio.h"
#include "audio/stato_mixer.h"
#include "pipeline/finestre_preascolto.h"
#include "platform/file_ini.h"
#include "services/sidecar.h"
#include "support/canzone_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;

constexpr int64_t kTickSec = 960;  // 480 ticks a beat at the default 120 beats a minute

// One piano note a second for `secondi` seconds (the last one ends the song), and eight a
// second through the minute starting at `densoDa`.
std::string Brano(const std::string& percorso, int secondi, int densoDa = -1) {
    TArrayEventi t;
    for (int s = 0; s < secondi; ++s) {
        AggiungiNota(t, s * kTickSec, kTickSec, 0, 60, 90);
        if (densoDa >= 0 && s >= densoDa && s < densoDa + 60)
            for (int k = 0; k < 8; ++k) AggiungiNota(t, s * kTickSec + k * 120, 100, 1, 64 + k, 90);
    }
    fs::create_directories(fs::path(percorso).parent_path());
    return ScriviCanzone(percorso, {t});
}

TEST(FinestrePreascolto, ItemsFollowTheSongLength) {
    CartellaTest dir;
    struct Caso {
        int secondi;
        int densoDa;
        std::vector<std::string> voci;
        int32_t predefinita;
    } casi[] = {
        {89, -1, {"Brano completo"}, 0},
        {90, -1, {"0-60 s", "60-90 s", "Brano completo"}, 0},
        {130, 60, {"0-60 s", "60-130 s", "Brano completo"}, 1},
        {150, 60, {"0-60 s", "60-120 s", "120-150 s", "Brano completo"}, 1},
    };
    for (const Caso& c : casi) {
        const std::string midi = Brano(dir.file(std::to_string(c.secondi) + ".mid"), c.secondi, c.densoDa);
        const TFinestrePreascolto f = FinestrePreascolto(midi, false);
        EXPECT_EQ(f.Voci, c.voci) << c.secondi;
        EXPECT_EQ(f.NumeroFinestre, static_cast<int32_t>(c.voci.size()) - 1) << c.secondi;
        EXPECT_EQ(f.Predefinita, c.predefinita) << c.secondi;
    }
    EXPECT_EQ(FinestrePreascolto(dir.file("90.mid"), true).Voci.back(), "Whole song");
    std::ofstream(dir.file("rotto.mid")) << "not a song";
    for (const std::string& midi : {dir.file("rotto.mid"), dir.file("manca.mid"), std::string()}) {
        const TFinestrePreascolto f = FinestrePreascolto(midi, false);
        EXPECT_EQ(f.Voci, std::vector<std::string>{"Brano completo"}) << midi;
        EXPECT_EQ(f.NumeroFinestre, 0);
    }
}

TEST(FinestrePreascolto, ChosenWindowStartAndLength) {
    CartellaTest dir;
    const std::string midi = Brano(dir.file("brano.mid"), 130);
    struct Caso {
        int32_t indice;
        bool finestra;
        double inizio, durata;
    } casi[] = {{0, true, 0, 60}, {1, true, 60, 70}, {2, false, 0, 60}, {-1, false, 0, 60}};
    for (const Caso& c : casi) {
        double inizio = -1, durata = -1;
        EXPECT_EQ(FinestraPreascoltoScelta(midi, 2, c.indice, inizio, durata), c.finestra) << c.indice;
        EXPECT_DOUBLE_EQ(inizio, c.inizio) << c.indice;
        EXPECT_DOUBLE_EQ(durata, c.durata) << c.indice;
    }
    double inizio = 0, durata = 0;
    EXPECT_FALSE(FinestraPreascoltoScelta(dir.file("manca.mid"), 2, 1, inizio, durata));
}

class AnteprimaRapida : public ::testing::Test {
protected:
    void SetUp() override {
        midi_ = Brano(dir_.file("Music/brano.mid"), 130);
        fs::create_directories(CartellaFilesDelMidi(midi_));
        platform::FileIni sidecar(PercorsoSidecar(midi_));
        sidecar.WriteString("Canali", "Globale", "/banchi/gm.sf2");
        ASSERT_TRUE(sidecar.UpdateFile());
    }
    void TearDown() override { ReimpostaStatoAudioMixer(); }

    // The preview as the window runs it; what the field showed and what the click saw.
    struct Visto {
        std::vector<std::string> campo;
        bool attiva = false;
        double offset = -1;
        std::string originale, midiPreascoltato;
    };
    Visto Esegui(int32_t indice, double inizio, double durata, TStatoJobBrevinto& stato, bool suona,
                 bool lancia = false) {
        Visto v;
        TFinestraAnteprimaRapida f;
        campo_.clear();
        f.MostraMidi = [&](const std::string& m) { v.campo.push_back(m), campo_.push_back(m); };
        f.Preascolta = [&] {
            v.attiva = StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva;
            v.offset = StatoAudioMixer.Anteprima.AnteprimaOffsetSec;
            v.originale = StatoAudioMixer.Anteprima.AnteprimaMidiOriginale;
            v.midiPreascoltato = v.campo.back();
            stato.InRiproduzione = suona;
            if (lancia) throw std::runtime_error("render");
        };
        AnteprimaRapidaFinestra(midi_, indice, inizio, durata, stato, f);
        return v;
    }

    CartellaTest dir_;
    DialoghiFinti dialoghi_;
    std::string midi_;
    std::vector<std::string> campo_;  // what the field showed, also when the preview throws
};

// The last window of a 130 s song: its own MIDI of 70 s beside the song with a copy of the
// song's settings, previewed in song time; the field shows the song again afterwards.
TEST_F(AnteprimaRapida, CutsTheWindowBesideTheSongAndPreviewsIt) {
    TStatoJobBrevinto stato;
    const Visto v = Esegui(1, 60, 70, stato, true);
    const std::string finestra = CartellaFilesDelMidi(midi_) + "brano_rapida2.mid";
    EXPECT_EQ(v.campo, (std::vector<std::string>{finestra, midi_}));
    EXPECT_TRUE(v.attiva);
    EXPECT_DOUBLE_EQ(v.offset, 60);
    EXPECT_EQ(v.originale, midi_);
    EXPECT_NEAR(DurataMidiSecondi(finestra), 70, 0.01);
    EXPECT_EQ(CartellaFilesDelMidi(finestra), CartellaFilesDelMidi(midi_)) << "its song folder is the song's";
    EXPECT_EQ(platform::FileIni(PercorsoSidecar(finestra)).ReadString("Canali", "Globale", ""), "/banchi/gm.sf2");
    // The window plays: its clock stays in song time, the quick state is over.
    EXPECT_FALSE(StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva);
    EXPECT_TRUE(StatoAudioMixer.Anteprima.AnteprimaMidiOriginale.empty());
    EXPECT_DOUBLE_EQ(StatoAudioMixer.Anteprima.AnteprimaOffsetSec, 60);
    EXPECT_TRUE(dialoghi_.Chiamate.empty());
}

// A preview that does not play, or fails, leaves no song-time offset and the song in the field.
TEST_F(AnteprimaRapida, StateRestoredWhenNothingPlaysOrThePreviewFails) {
    for (const bool lancia : {false, true}) {
        TStatoJobBrevinto stato;
        if (lancia) {
            EXPECT_THROW(Esegui(0, 0, 60, stato, false, true), std::runtime_error);
        } else {
            Esegui(0, 0, 60, stato, false);
        }
        EXPECT_FALSE(StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva) << lancia;
        EXPECT_TRUE(StatoAudioMixer.Anteprima.AnteprimaMidiOriginale.empty()) << lancia;
        EXPECT_DOUBLE_EQ(StatoAudioMixer.Anteprima.AnteprimaOffsetSec, 0) << lancia;
        ASSERT_FALSE(campo_.empty());
        EXPECT_EQ(campo_.back(), midi_) << lancia;
    }
}

TEST_F(AnteprimaRapida, AWindowThatCannotBeCutIsNotPreviewed) {
    TStatoJobBrevinto stato;
    const Visto v = Esegui(5, 300, 60, stato, true);
    EXPECT_TRUE(v.campo.empty());
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo, "Anteprima: ritaglio del MIDI non riuscito.");
    EXPECT_FALSE(stato.InRiproduzione);
    EXPECT_FALSE(StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva);
}

// A song that would play for 77 hours (one note held for 2^28 ticks) is refused with the
// job's words before a window is cut: nothing renders, nothing is written beside it.
TEST_F(AnteprimaRapida, ASongTheJobRefusesIsNotPreviewed) {
    ScriviFile(midi_, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 15,
                       0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    TStatoJobBrevinto stato;
    const Visto v = Esegui(0, 0, 60, stato, true);
    EXPECT_TRUE(v.campo.empty());
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo, "Il brano suonerebbe per 77:40:22 (al massimo 3:00:00): le sue note durano "
                                           "troppo a lungo, quindi non viene reso in audio.");
    EXPECT_FALSE(fs::exists(PercorsoMidiFinestra(midi_, 0)));
    EXPECT_FALSE(StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva);
}

// The reset clears the song's options and proposals, keeps the rest of its settings, writes
// the defaults again with the two SFZ switches on; without a settings file it only writes.
TEST(AzzeraOpzioniSidecar, ClearsOptionsAndProposalsAndWritesTheDefaults) {
    CartellaTest dir;
    const std::string midi = Brano(dir.file("brano.mid"), 10);
    const std::string percorso = PercorsoSidecar(midi);
    fs::create_directories(CartellaFilesDelMidi(midi));
    {
        platform::FileIni ini(percorso);
        ini.WriteInteger("OpzioniBrano", "Override", 1);
        ini.WriteInteger("OpzioniBrano", "UsaMastering", 1);
        ini.WriteInteger("OpzioniBrano", "CalibraLivelliSfz", 0);
        ini.WriteString("Proposte", "Regole", "BG");
        ini.WriteString("Proposte2", "Rifiutate", "Q");
        ini.WriteString("Canali", "Globale", "/banchi/gm.sf2");
        ASSERT_TRUE(ini.UpdateFile());
    }
    AzzeraOpzioniSidecar(midi);
    platform::FileIni ini(percorso);
    EXPECT_FALSE(ini.SectionExists("Proposte"));
    EXPECT_FALSE(ini.SectionExists("Proposte2"));
    EXPECT_EQ(ini.ReadString("Canali", "Globale", ""), "/banchi/gm.sf2");
    EXPECT_EQ(ini.ReadInteger("OpzioniBrano", "Override", 0), 1);
    EXPECT_EQ(ini.ReadInteger("OpzioniBrano", "UsaMastering", -1), 0) << "the per-song default";
    EXPECT_EQ(ini.ReadInteger("OpzioniBrano", "CalibraLivelliSfz", 0), 1);
    EXPECT_EQ(ini.ReadInteger("OpzioniBrano", "AttaccoSfzAccorcia", 0), 1);

    const std::string nuovo = Brano(dir.file("nuovo.mid"), 10);
    AzzeraOpzioniSidecar(nuovo);
    platform::FileIni creato(PercorsoSidecar(nuovo));
    EXPECT_EQ(creato.ReadInteger("OpzioniBrano", "Override", 0), 1);
    EXPECT_EQ(creato.ReadInteger("OpzioniBrano", "CalibraLivelliSfz", 0), 1);
    EXPECT_EQ(creato.ReadInteger("OpzioniBrano", "AttaccoSfzAccorcia", 0), 1);
}

}  // namespace
