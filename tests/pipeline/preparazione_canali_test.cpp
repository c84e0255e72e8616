/*
 * Tests the step that turns a song and its channel grid into a list of prepared channels, each
 * with its own MIDI, bank, gain and stem name. The first test calls the gain, volume and stem
 * helpers directly; the others share a fixture that fills a job record, writes a song and calls
 * PreparaCanaliMotore, with or without a preview mode object. Results are read from the job
 * record, the recorded status texts and dialogs, and the diagnostic log. Grid, mutes and engine
 * must be set before that call, and prepared MIDI files must be deleted before their list is
 * cleared.
 */
#include "pipeline/preparazione_canali.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "analysis/bilancia_livelli.h"
#include "analysis/gm_strumenti.h"
#include "analysis/stato_midi_processor.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_raddoppio.h"
#include "services/cartelle.h"
#include "settings/impostazioni_globali.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "soundfonts/opcode_sfz.h"
#include "audio/stato_mixer.h"
#include "midi/stato_midi.h"
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/modo_preascolto.h"
#include "platform/cartella_temp.h"
#include "soundfonts/note_senza_suono.h"
#include "soundfonts/registro_sfz.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/stati_moduli.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

// The path is joined by literal concatenation at compile time, so TOBRISA_TEST_HELPERS_DIR has to
// expand to a quoted string.
const std::string kFinto = TOBRISA_TEST_HELPERS_DIR "/tobrisa_finto_render";

std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

TEST(GuadagnoCanali, VolumePolifoniaBatteriaCompensazione) {
    const int32_t meta = 45;
    struct Caso {
        const char* nome;
        double volume, eco;
        int32_t programma;
        double polifonia;
        int32_t canale;
        const int32_t* batteria;
        double compensazione, atteso;
    };
    // The polyphony gain is taken from the function itself, so the table does not depend on its
    // exact curve. The assertion after it matters: with a gain of 1.0 the rows that apply it and
    // the rows that ignore it could not be told apart.
    const double p3 = GainDaPolifonia(3.0);
    ASSERT_LT(p3, 1.0);
    // The factors multiply: volume 0.5 times echo 0.8 gives 0.4. Polyphony 3 lowers program 0 and
    // a channel without program (-1), but not programs 20 and 60. The drum value 45 halves channel
    // 9 and leaves channel 3 at 1.0, although the pointer is passed for both.
    for (const Caso& c : {
             Caso{"piano, accordi", 1.0, 1.0, 0, 3.0, 0, nullptr, 1.0, p3},
             Caso{"senza programma", 1.0, 1.0, -1, 3.0, 0, nullptr, 1.0, p3},
             Caso{"organo", 1.0, 1.0, 20, 3.0, 0, nullptr, 1.0, 1.0},
             Caso{"ottone", 1.0, 1.0, 60, 3.0, 0, nullptr, 1.0, 1.0},
             Caso{"eco e volume", 0.5, 0.8, 0, 1.0, 0, nullptr, 1.0, 0.4},
             Caso{"batteria al 45", 1.0, 1.0, -1, 1.0, 9, &meta, 1.0, 0.5},
             Caso{"intensita' solo sulla batteria", 1.0, 1.0, 0, 1.0, 3, &meta, 1.0, 1.0},
             Caso{"compensazione SFZ", 1.0, 1.0, 20, 1.0, 0, nullptr, 2.0, 2.0},
         }) {
        EXPECT_NEAR(GuadagnoCanale(c.volume, c.eco, c.programma, c.polifonia, c.canale, c.batteria, c.compensazione),
                    c.atteso, 1e-12)
            << c.nome;
    }
    // Channel c sits in grid row c + 2, so rows 2, 3 and 4 are channels 0, 1 and 2. The cell is a
    // percentage: "150" gives 1.5, "0" is raised to the floor of 0.01, and text that is no number
    // counts as 100%.
    TTestiGriglia griglia;
    griglia.Colonne = 6;
    griglia.Righe.assign(18, std::vector<std::string>(6));
    griglia.Righe[2][3] = "0";
    griglia.Righe[3][3] = "150";
    griglia.Righe[4][3] = "tanto";
    EXPECT_DOUBLE_EQ(VolumeGrigliaCanale(griglia, 0), 0.01);
    EXPECT_DOUBLE_EQ(VolumeGrigliaCanale(griglia, 1), 1.5);
    EXPECT_DOUBLE_EQ(VolumeGrigliaCanale(griglia, 2), 1.0);
    // The row still holds "150" in column 3, but with Colonne at 3 that column is outside the
    // grid, so the volume falls back to 1.0.
    griglia.Colonne = 3;
    EXPECT_DOUBLE_EQ(VolumeGrigliaCanale(griglia, 1), 1.0);
    // Channels are zero-based in the code and one-based in file names: channel 9 becomes ch10. The
    // preview has a different stem name, so it does not overwrite the exported one.
    EXPECT_EQ(StemCanale("/m/brano_Files/", "/m/brano.mid", 9), "/m/brano_Files/brano_ch10.wav");
    EXPECT_EQ(StemCanalePreascolto("/m/brano_Files/", "/m/brano.mid", 2), "/m/brano_Files/brano_preview_mix_ch3.wav");
}

// A run state around a song whose channels each play note 60, with a 6-column grid.
class PreparaCanali : public ::testing::Test {
protected:
    void SetUp() override {
        // The module states are global to the process, so they are reset before the job is filled;
        // the program path is set after the reset for the same reason.
        ReimpostaStatiModuli();
        PathFluidsynth = kFinto;
        // The job record points to members of the fixture instead of owning them, so they have to
        // live as long as it is used.
        l_.Stato = &stato_;
        l_.Controlli = &controlli_;
        l_.Finestra = &finestra_;
        l_.Midi = casa_.file("brano.mid");
        l_.MidiLavoro = l_.Midi;
        l_.Sf2 = casa_.file("globale.sf2");
        // The bank holds just these four bytes. The tests check which bank path is chosen, not
        // what it sounds like.
        std::ofstream(l_.Sf2) << "RIFF";
        l_.PercorsoIni = casa_.file("tobrisa.ini");
        l_.Impostazioni = ImpostazioniDiDefault();
        l_.Griglia.Colonne = 6;
        l_.Griglia.Righe.assign(18, std::vector<std::string>(6));
        // Every status text is recorded, and the one equal to annullaA_ raises the cancel request
        // from inside the preparation. That is how a test cancels at an exact point without a
        // second thread.
        finestra_.Stato = [this](const std::string& t) {
            stati_.push_back(t);
            if (t == annullaA_) stato_.RichiestaAnnullo = true;
        };
        ApriLogDiagnosi(l_.Midi);
    }
    void TearDown() override {
        // The prepared MIDI files are in the system's temporary folder, not in casa_, so they have
        // to be deleted one by one. Only those still listed in the job are found here.
        for (const TCanalePreparato& p : l_.Canali) fs::remove(p.Midi);
        ReimpostaStatiModuli();
    }
    // The song: channel c plays program programmi[c] (-1: no channel).
    void Canzone(const std::vector<std::pair<uint8_t, uint8_t>>& canaliProgrammi) {
        // Each pair is a zero-based channel and its program; a channel is left out by not listing
        // it. All channels share one track, where each has a program change at tick 0 and then
        // note 60. A second call rewrites the same file.
        TArrayEventi traccia;
        for (const auto& [c, p] : canaliProgrammi) {
            traccia.push_back(Programma(0, c, p));
            AggiungiNota(traccia, 0, 400, c, 60, 100);
        }
        ScriviCanzone(l_.Midi, {traccia});
    }
    // Columns used by these tests are 1 for the bank, 3 for the volume percentage, 4 for the mute
    // and 5 for the octave shift. Access is unchecked: with 18 rows the channel has to be 0 to 15.
    void Cella(int32_t canale, int32_t colonna, const std::string& testo) {
        l_.Griglia.Righe[static_cast<size_t>(canale + 2)][static_cast<size_t>(colonna)] = testo;
    }
    // Writes an SFZ with one region over all 128 keys, plus the sample it names in the same
    // folder, since the sample path is relative. The opcode text goes on the region's last line;
    // an empty one leaves the region plain.
    std::string Sfz(const std::string& nome, const std::string& opcode) {
        const std::string percorso = casa_.file(nome);
        std::ofstream(casa_.file("a.wav")) << "RIFF";
        std::ofstream(percorso) << "<region>\nsample=a.wav\nlokey=0 hikey=127 " << opcode << "\n";
        return percorso;
    }
    const TCanalePreparato* Preparato(int32_t canale) const {
        for (const TCanalePreparato& p : l_.Canali)
            if (p.Canale == canale) return &p;
        return nullptr;
    }
    // The keys the channel's MIDI sounds.
    static std::vector<int32_t> Tasti(const std::string& midi, int32_t canale) {
        // Counts the strikes of each key and returns the struck keys in ascending order, each once
        // however often it is played. An unreadable file fails the test but still returns a list.
        TColpiNote colpi{};
        EXPECT_TRUE(ContaNoteCanale(midi, canale, colpi));
        std::vector<int32_t> tasti;
        for (int32_t k = 0; k < 128; ++k)
            if (colpi[static_cast<size_t>(k)] > 0) tasti.push_back(k);
        return tasti;
    }
    std::string Log() const { return LeggiTesto(PercorsoLogDiagnosi()); }

    CartellaTest casa_;
    // Built from casa_, so it has to be declared after it: members are constructed in declaration
    // order and destroyed in reverse.
    CartelleUtenteProva casaProva_{casa_.percorso(), TCartelleXdg::Predefinite};
    DialoghiFinti dialoghi_;
    TStatoJobBrevinto stato_;
    TControlliCreaFile controlli_;
    TFinestraCreaFile finestra_;
    TLavoroCreaFile l_;
    std::vector<std::string> stati_;
    std::string annullaA_;
};

// Engine 1: an .sfz cell falls back to the global SoundFont, a muted channel is not
// prepared but a muted drum channel is, with all its notes; grid volume 0 is not silence.
TEST_F(PreparaCanali, Motore1BanchiMutiEVolumi) {
    Canzone({{0, 0}, {1, 0}, {2, 0}, {9, 0}});
    l_.Motore = 1;
    Cella(0, 1, Sfz("piano.sfz", ""));
    Cella(1, 4, "Si");
    Cella(2, 3, "0");
    // Channels 9 and 1 are both muted, but only channel 1 disappears from the list: the result is
    // channels 0, 2 and 9 in that order.
    l_.Muto1 = 10;
    l_.Muti = {9, 1};
    ASSERT_EQ(PreparaCanaliMotore(l_), TEsitoCreaFile::Completato);
    ASSERT_EQ(l_.Canali.size(), 3u);
    EXPECT_EQ(l_.Canali[0].Canale, 0);
    EXPECT_EQ(l_.Canali[0].Banco, l_.Sf2);
    EXPECT_EQ(l_.Canali[1].Canale, 2);
    EXPECT_DOUBLE_EQ(l_.Canali[1].Guadagno, 0.01);
    EXPECT_EQ(l_.Canali[2].Canale, 9);
    EXPECT_EQ(Tasti(l_.Canali[2].Midi, 9), std::vector<int32_t>{60});
    for (const TCanalePreparato& p : l_.Canali) {
        EXPECT_EQ(p.Stem, StemCanale(CartellaFilesDelMidi(l_.Midi), l_.Midi, p.Canale));
        EXPECT_EQ(fs::path(p.Midi).parent_path().string() + "/", platform::CartellaTemporanea());
    }
    // Status texts count channels from one, so this is the muted channel 1, which must be skipped
    // before its status is shown.
    EXPECT_EQ(std::find(stati_.begin(), stati_.end(), "Preparazione MIDI canale 2..."), stati_.end());
    // The gain written to the log is 0.0040 while the channel's Guadagno is 0.01, so the two
    // numbers must not be expected to match.
    EXPECT_NE(Log().find("crea file ch3: SF usato=globale.sf2 (cella griglia=(vuoto))  Vol%=0  guadagno=0.0040"),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("crea file ch1: SF usato=globale.sf2 (cella griglia=piano.sfz)"), std::string::npos);
    EXPECT_TRUE(l_.CanaliMancanti.empty());
}

// Engine 2 and the banks' own transpositions: an SFZ laid out an octave up plays a MIDI
// written an octave down; an octave shift on an SFZ whose register copy can be made leaves
// the MIDI alone and plays the copy; a missing bank finds an SFZ of the instrument.
TEST_F(PreparaCanali, Motore2TrasposizioniERegistro) {
    Canzone({{0, 0}, {1, 0}, {2, 40}});
    l_.Motore = 2;
    // The bank sounds 12 semitones above the key it receives, so note 60 has to be written as 48.
    // The 12 is also kept in TrasposizioneBanco.
    Cella(0, 1, Sfz("alto.sfz", "transpose=12"));
    Cella(1, 1, Sfz("registro.sfz", ""));
    // One octave in the grid is 12 semitones. Here the MIDI keeps note 60 and the bank changes, so
    // applying the shift to both would move the sound two octaves.
    Cella(1, 5, "1");
    Cella(2, 1, casa_.file("sparito.sfz"));
    const std::string cartellaSfz = casa_.file("banchi");
    // Channel 2 plays program 40, which is the violin in General MIDI counted from zero. Its bank
    // file does not exist, so the search folder named in the ini has to supply Violin.sfz.
    fs::create_directories(cartellaSfz);
    std::ofstream(cartellaSfz + "/a.wav") << "RIFF";
    std::ofstream(cartellaSfz + "/Violin.sfz") << "<region>\nsample=a.wav\n";
    std::ofstream(l_.PercorsoIni) << "[Opzioni]\nUltimaDirRicercaSFZ=" << cartellaSfz << "\n";

    ASSERT_EQ(PreparaCanaliMotore(l_), TEsitoCreaFile::Completato) << Log();
    ASSERT_EQ(l_.Canali.size(), 3u);
    EXPECT_EQ(Tasti(l_.Canali[0].Midi, 0), std::vector<int32_t>{48});
    EXPECT_EQ(l_.StatoCanali[0].TrasposizioneBanco, 12);

    EXPECT_EQ(Tasti(l_.Canali[1].Midi, 1), std::vector<int32_t>{60});
    EXPECT_EQ(l_.StatoCanali[1].TrasposizioneBanco, 12);
    std::string sorgente;
    int32_t offset = 0;
    // The chosen bank is the shifted copy, and the registry leads from it back to its source and
    // offset. The log names the source, registro.sfz, which is the name the grid shows.
    EXPECT_TRUE(SorgenteRegistroSfz(l_.Canali[1].Banco, sorgente, offset)) << l_.Canali[1].Banco;
    EXPECT_EQ(offset, 12);
    EXPECT_NE(Log().find("SFZ: registro audio 12 semitoni"), std::string::npos) << Log();
    EXPECT_NE(Log().find("crea file ch2: SF usato=registro.sfz"), std::string::npos) << Log();

    EXPECT_EQ(l_.Canali[2].Banco, cartellaSfz + "/Violin.sfz");
    EXPECT_EQ(l_.StatoCanali[2].StatoAlternativo, 1);
    EXPECT_NE(Log().find("recupero SFZ ch3: banco trovato Violin.sfz"), std::string::npos) << Log();
    // TearDown deletes only the prepared MIDI files, so the shifted copy is deleted here.
    fs::remove(l_.Canali[1].Banco);
}

// A muted drum channel without any bank is no channel the mix misses; with nothing else to
// render, engine 2 says that no bank is assigned.
TEST_F(PreparaCanali, Motore2SenzaBanchi) {
    Canzone({{9, 0}});
    l_.Motore = 2;
    l_.Sf2.clear();
    Cella(9, 4, "Si");
    l_.Muti = {9};
    EXPECT_EQ(PreparaCanaliMotore(l_), TEsitoCreaFile::Errore);
    EXPECT_TRUE(l_.Canali.empty());
    EXPECT_TRUE(l_.CanaliMancanti.empty());
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check and the rest of the message is left open.
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo.rfind("Nessun canale ha un file .sf2/.sfz assegnato ne' esiste un SF2 "
                                                "globale di default.\n",
                                                0),
              0u)
        << dialoghi_.Chiamate[0].Testo;
    EXPECT_NE(Log().find("crea file ch10: non preparato (nessun banco), escluso dal mix"), std::string::npos);
}

// The preview prepares the export's channel list (grid "Si" rows muted, volume 0 at the
// floor), with its own stems, the drums first, no status per channel and the missing grid
// banks named; such a channel plays the global SoundFont.
TEST_F(PreparaCanali, PreascoltoStessaListaDellExport) {
    Canzone({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {9, 0}});
    l_.Motore = 1;
    Cella(1, 4, "Si");
    Cella(2, 3, "0");
    const std::string perso = casa_.file("perso.sf2");
    Cella(3, 1, perso);
    l_.Muti = ElencoCanaliMuti(0, 0, &l_.Griglia);
    ASSERT_EQ(PreparaCanaliMotore(l_), TEsitoCreaFile::Completato);
    // Sorts by channel because the preview puts the drums first, and keeps only channel, bank and
    // gain. Stem and MIDI paths are left out since they differ between the two runs.
    const auto riassunto = [](std::vector<TCanalePreparato> canali) {
        std::sort(canali.begin(), canali.end(),
                  [](const TCanalePreparato& a, const TCanalePreparato& b) { return a.Canale < b.Canale; });
        std::vector<std::tuple<int32_t, std::string, double>> r;
        for (const TCanalePreparato& p : canali) r.emplace_back(p.Canale, p.Banco, p.Guadagno);
        return r;
    };
    const auto export_ = riassunto(l_.Canali);
    // The files go before the list is cleared, because TearDown finds them only through it.
    // Clearing also keeps the export's channels out of the second run's count.
    for (const TCanalePreparato& p : l_.Canali) fs::remove(p.Midi);
    l_.Canali.clear();
    stati_.clear();

    std::string mancanti;
    TModoPreascoltoCanali modo;
    modo.SoundFontMancanti = &mancanti;
    ASSERT_EQ(PreparaCanaliMotore(l_, &modo), TEsitoCreaFile::Completato);
    EXPECT_EQ(riassunto(l_.Canali), export_);
    ASSERT_EQ(l_.Canali.size(), 4u);
    EXPECT_EQ(l_.Canali[0].Canale, 9);
    // After sorting, the channels are 0, 2, 3 and 9, so index 1 is channel 2, the one with volume
    // 0.
    EXPECT_EQ(std::get<0>(export_[1]), 2);
    EXPECT_DOUBLE_EQ(std::get<2>(export_[1]), 0.01);
    for (const TCanalePreparato& p : l_.Canali)
        EXPECT_EQ(p.Stem, StemCanalePreascolto(CartellaFilesDelMidi(l_.Midi), l_.Midi, p.Canale));
    // The list for the user has the file name alone, while the log line below has the full path.
    EXPECT_EQ(mancanti, "ch4 (perso.sf2)");
    EXPECT_TRUE(stati_.empty()) << ::testing::PrintToString(stati_);
    const std::string log = Log();
    EXPECT_NE(log.find("ATTENZIONE: SoundFont/sfz di ch4 non trovato: " + perso), std::string::npos) << log;
    EXPECT_NE(log.find("preascolto ch4: SF usato=globale.sf2 (cella griglia=perso.sf2)"), std::string::npos) << log;
    EXPECT_NE(log.find("preascolto ch3: SF usato=globale.sf2 (cella griglia=(vuoto))  Vol%=0  guadagno=0.0040"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("TEMPI preascolto Studio - analisi canali MIDI: "), std::string::npos) << log;
}

// Engine 2 without the SFZ engine: the .sfz channels are left out with one message and the
// others play like engine 1; with the SFZ engine and no bank at all the preview says so.
TEST_F(PreparaCanali, PreascoltoMotore2SenzaESenzaBanchi) {
    Canzone({{0, 0}, {1, 0}});
    l_.Motore = 2;
    Cella(0, 1, Sfz("piano.sfz", ""));
    // MotoreSfz is left as constructed, which here means no SFZ engine: channel 0 is dropped and
    // reported through SfzEsclusi, not through CanaliMancanti.
    TModoPreascoltoCanali modo;
    ASSERT_EQ(PreparaCanaliMotore(l_, &modo), TEsitoCreaFile::Completato);
    ASSERT_EQ(l_.Canali.size(), 1u);
    EXPECT_EQ(l_.Canali[0].Canale, 1);
    EXPECT_EQ(l_.Canali[0].Banco, l_.Sf2);
    EXPECT_TRUE(modo.SfzEsclusi);
    EXPECT_TRUE(l_.CanaliMancanti.empty());
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo,
              "Il motore sfizz non e' disponibile su questo sistema\n(manca l'eseguibile sfizz_render o la libreria "
              "libsfizz):\nuno o piu' canali con un file .sfz assegnato sono stati esclusi dal preascolto.");
    for (const TCanalePreparato& p : l_.Canali) fs::remove(p.Midi);
    l_.Canali.clear();
    // Cleared so that the single dialog expected below can only come from the second run.
    dialoghi_.Chiamate.clear();

    // Only a muted drum channel, the balancing's reference, which the global check spares.
    Canzone({{9, 0}});
    l_.Sf2.clear();
    Cella(9, 4, "Si");
    l_.Muti = {9};
    modo.MotoreSfz = true;
    EXPECT_EQ(PreparaCanaliMotore(l_, &modo), TEsitoCreaFile::Errore);
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    const std::string& testo = dialoghi_.Chiamate[0].Testo;
    EXPECT_NE(testo.find("\ne assegna un file (.sf2 o .sfz) ai canali da riprodurre (puoi anche mischiarli)."),
              std::string::npos)
        << testo;
    EXPECT_NE(Log().find("ATTENZIONE: canale ch10 saltato, nessun SoundFont/sfz utilizzabile (cella vuota e SoundFont "
                         "globale non trovato)"),
              std::string::npos)
        << Log();
}

// Cancel between two channels: what was prepared is deleted, the status says so.
TEST_F(PreparaCanali, AnnulloTraDueCanali) {
    Canzone({{0, 0}, {1, 0}, {2, 0}});
    l_.Motore = 1;
    annullaA_ = "Preparazione MIDI canale 2...";
    // Regular files in the temporary folder are counted before and after the run, which shows that
    // nothing prepared is left behind. The comparison holds as long as nothing else adds or
    // removes files there in between.
    const auto prima = fs::directory_iterator(platform::CartellaTemporanea());
    size_t file = 0;
    for (const auto& e : prima) file += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(PreparaCanaliMotore(l_), TEsitoCreaFile::Annullato);
    EXPECT_EQ(stati_.back(), "Conversione annullata.");
    EXPECT_TRUE(l_.Canali.empty());
    size_t dopo = 0;
    for (const auto& e : fs::directory_iterator(platform::CartellaTemporanea())) dopo += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(dopo, file);
    // Cancelling is the user's own choice, so it is told by the status alone and opens no dialog.
    EXPECT_TRUE(dialoghi_.Chiamate.empty());
}

}  // namespace
