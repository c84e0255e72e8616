#include "audio/verifica_render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "soundfonts/opcode_sfz.h"
#include "services/log_diagnosi.h"
#include "audio/wav.h"
#include "midi/traccia_midi.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/traccia_grezza.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

const std::string kSfizzFinto = std::string(TOBRISA_TEST_HELPERS_DIR) + "/tobrisa_finto_sfizz";
const std::string kFluidsynthFinto = std::string(TOBRISA_TEST_HELPERS_DIR) + "/tobrisa_finto_fluidsynth";
// A SoundFont installed on the machine, not built by the tests; the one test that uses it skips
// itself when the file is absent.
const std::string kTimGM = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// One registry line is one renderer call, so the size of the result counts the renders. The final
// newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Righe(const std::string& testo) {
    std::vector<std::string> righe;
    std::stringstream s(testo);
    for (std::string r; std::getline(s, r);) righe.push_back(r);
    return righe;
}

// With conNote false the file holds a program change and no notes at all, the one case where a
// silent stem can be right. The channel is zero-based here and in the slot.
void ScriviMidiCanale(const std::string& percorso, uint8_t canale, bool conNote = true) {
    std::vector<TEventoGrezzo> eventi = {Programma(0, canale, 40)};
    if (conNote) {
        eventi.push_back(NotaOn(0, canale, 60, 100));
        eventi.push_back(NotaOff(480, canale, 60));
        eventi.push_back(NotaOn(480, 3, 50, 100));  // another channel stays where it is
        eventi.push_back(NotaOff(960, 3, 50));
    }
    ScriviFile(percorso, FileMidi(0, 1, 480, {ChunkTraccia(CorpoTracciaGrezzo(eventi))}));
}

// The notes of the file, "channel:note" for every note-on, in file order.
std::vector<std::string> Note(const std::string& midi) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    EXPECT_TRUE(LeggiTutteTracceMidi(midi, divisione, eventi));
    std::vector<std::string> note;
    for (const TEventoMidi& e : eventi) {
        // In MIDI a note-on with velocity 0 is a note-off, so it is not counted as a note.
        if (e.Tipo == 0x90 && e.Dato2 > 0) note.push_back(std::to_string(e.Canale) + ":" + std::to_string(e.Dato1));
    }
    return note;
}

// A song folder, a bank search folder named in the settings file, a global SoundFont for the
// stand-in fluidsynth, and one channel's MIDI, rendered by the stand-in renderers, which
// append their arguments to a registry file.
class VerificaRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These flags and the SFZ cache outlive a test, so both are cleared before each one; a
        // flag left set would falsify the later checks on recovered channels.
        CanaleRecuperatoSf2.fill(false);
        AzzeraCacheSfz();
        fs::create_directories(dir_.file("banchi"));
        fs::create_directories(dir_.file("Brano_Files"));
        contesto_.FileImpostazioni = dir_.file("tobrisa_lin.ini");
        // The temporary stream closes at the end of the statement, so the settings are on disk
        // before a search reads them.
        std::ofstream(contesto_.FileImpostazioni) << "[Opzioni]\nUltimaDirRicercaSFZ=" << dir_.file("banchi") << "\n";
        contesto_.SoundFontGlobale = dir_.file("Gm.sf2");
        contesto_.Fluidsynth = kFluidsynthFinto;
        contesto_.OpzioneChorus = "synth.chorus.active=no";
        ApriLogDiagnosi(dir_.file("Brano.mid"));
    }
    void TearDown() override {
        ApriLogDiagnosi("");
        CanaleRecuperatoSf2.fill(false);
    }

    std::string Banco(const std::string& nome, const std::string& testo) {
        const std::string p = dir_.file("banchi/" + nome);
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p) << testo << "\n";
        return p;
    }

    // Program 40 is the violin in zero-based General MIDI, which is why the replacement banks in
    // these tests are called Violin.sfz. The rate is kept as text because it goes straight into
    // the argument list, where the SoundFont fallback must find it again.
    TRenderCanale RenderSfz(const std::string& banco, int32_t canale, const std::string& frequenza = "48000") {
        TRenderCanale r;
        r.Canale = canale;
        r.ProgrammaGM = 40;
        r.Midi = dir_.file("canale.mid");
        ScriviMidiCanale(r.Midi, static_cast<uint8_t>(canale));
        r.Stem = dir_.file("Brano_Files/Brano_ch" + std::to_string(canale + 1) + ".wav");
        r.Banco = banco;
        r.Sfz = true;
        r.TestoGuadagno = "0.4";
        r.Eseguibile = kSfizzFinto;
        r.Argomenti = {"--sfz", banco, "--midi", r.Midi, "--wav", r.Stem, "--samplerate", frequenza, "--use-eot"};
        r.Opzioni.catturaUscita = false;
        r.Opzioni.imposta["TOBRISA_FINTO_REGISTRO"] = registro_;
        return r;
    }

    // Starts the slot and applies the verdict after every end until the channel is settled:
    // the banks played in turn, then "mix" or "escluso".
    std::string Percorri(TRenderCanale& r, bool annullato = false) {
        std::string errore;
        EXPECT_TRUE(AvviaRenderCanale(r, errore)) << errore;
        std::string traccia = fs::path(r.Banco).filename().string();
        // The longest expected path has three renders, so six rounds are enough; a ladder that
        // kept retrying would end in "> ..." and fail the comparison instead of looping forever.
        for (int giro = 0; giro < 6; ++giro) {
            EXPECT_TRUE(r.Processo->AttendiFine(20000));
            // When Attendi is true the next render is already running and r.Banco names its bank.
            // The name is therefore read after the verdict, and the next round waits on the new
            // process.
            const TVerdettoRender v = VerdettoRenderCanale(r, contesto_, annullato);
            if (!v.Attendi) return traccia + (v.Valido ? " > mix" : " > escluso");
            traccia += " > " + fs::path(r.Banco).filename().string();
        }
        return traccia + " > ...";
    }

    // dir_ must stay the first member: registro_ is initialised from it, and members are built in
    // order of declaration.
    CartellaTest dir_;
    std::string registro_ = dir_.file("registro.txt");
    TContestoRecupero contesto_;
};

TEST_F(VerificaRenderTest, EveryChannelEndsInTheMixOrExcludedAfterAtMostTheLadder) {
    struct Caso {
        const char* nome;
        int32_t canale;
        const char* banco;  // its text
        bool sfz;
        // 0 means no other bank has been tried, so another SFZ may still be chosen; 1 means that
        // step is used up and the SoundFont comes next. The SoundFont fallback sets 2.
        int32_t statoAlternativo;
        std::vector<std::pair<std::string, std::string>> altri;  // other banks of the folder
        const char* soundFont;                                    // the global SoundFont's text
        bool annullato;
        std::string atteso;
        // Tells that the SoundFont was tried, not that it sounded: it is also true for the channel
        // that stays silent and is left out.
        bool recuperatoSf2;
    };
    const std::string suona = "// picco 0.5";
    // The full ladder is bank, another SFZ, SoundFont: with "picco 0" in Banco.sfz and Violin.sfz
    // and "picco 0.5" in the SoundFont, the path is "Banco.sfz > Violin.sfz > Gm.sf2 > mix". With
    // sfz false there is no ladder: exit code 3 runs the same bank once more, and a second failure
    // excludes the channel.
    const std::vector<Caso> casi = {
        {"a sounding SFZ stem", 0, "// picco 0.5", true, 0, {}, "picco 0.5", false, "Banco.sfz > mix", false},
        {"silent: another SFZ of the instrument", 0, "// picco 0", true, 0, {{"Violin.sfz", suona}}, "picco 0.5",
         false, "Banco.sfz > Violin.sfz > mix", false},
        {"silent twice: the SoundFont", 0, "// picco 0", true, 0, {{"Violin.sfz", "// picco 0"}}, "picco 0.5", false,
         "Banco.sfz > Violin.sfz > Gm.sf2 > mix", true},
        {"silent everywhere: left out, no retry", 0, "// picco 0", true, 0, {}, "nulla", false,
         "Banco.sfz > Gm.sf2 > escluso", true},
        {"drums go straight to the SoundFont", 9, "// picco 0", true, 0, {{"Violin.sfz", suona}}, "picco 0.5", false,
         "Banco.sfz > Gm.sf2 > mix", true},
        {"a bank already replaced at preparation", 0, "// picco 0", true, 1, {{"Violin.sfz", suona}}, "picco 0.5",
         false, "Banco.sfz > Gm.sf2 > mix", true},
        {"an SFZ render that fails climbs the ladder", 0, "// picco 0.5\n// uscita 3", true, 0,
         {{"Violin.sfz", suona}}, "picco 0.5", false, "Banco.sfz > Violin.sfz > mix", false},
        {"an SFZ render that writes nothing", 0, "// nulla", true, 0, {{"Violin.sfz", suona}}, "picco 0.5", false,
         "Banco.sfz > Violin.sfz > mix", false},
        {"any other failed render is retried once", 0, "// picco 0.5\n// uscita 3", false, 0,
         {{"Violin.sfz", suona}}, "picco 0.5", false, "Banco.sfz > Banco.sfz > escluso", false},
        {"a silent render of another engine is not judged by its signal", 0, "// picco 0", false, 0, {},
         "picco 0.5", false, "Banco.sfz > mix", false},
        {"cancelled: nothing more is started", 0, "// picco 0", true, 0, {{"Violin.sfz", suona}}, "picco 0.5", true,
         "Banco.sfz > escluso", false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Banks of the previous case must go, or the search for an alternative would find them.
        // Banco creates the folder again when it writes.
        fs::remove_all(dir_.file("banchi"));
        fs::remove(registro_);
        CanaleRecuperatoSf2.fill(false);
        std::ofstream(contesto_.SoundFontGlobale) << caso.soundFont << "\n";
        for (const auto& [nome, testo] : caso.altri) Banco(nome, testo);
        TRenderCanale r = RenderSfz(Banco("Banco.sfz", caso.banco), caso.canale);
        r.Sfz = caso.sfz;
        r.StatoAlternativo = caso.statoAlternativo;
        EXPECT_EQ(Percorri(r, caso.annullato), caso.atteso);
        EXPECT_EQ(CanaleRecuperatoSf2[static_cast<size_t>(caso.canale)], caso.recuperatoSf2);
    }
}

TEST_F(VerificaRenderTest, TheSoundFontFallbackRunsFluidsynthWithTheBaseGainAndTheFailedRunsRate) {
    std::ofstream(contesto_.SoundFontGlobale) << "picco 0.5\n";
    TRenderCanale r = RenderSfz(Banco("Muto.sfz", "// picco 0"), 9, "44100");
    // 0.6 is the base gain 0.4 times the compensation 1.5 of the SFZ bank. That compensation does
    // not apply to the SoundFont, so the call below must carry "-g|0.4".
    r.TestoGuadagno = "0.6";
    r.GuadagnoCompensazione = 1.5;
    r.Riverbero = false;
    EXPECT_EQ(Percorri(r), "Muto.sfz > Gm.sf2 > mix");
    EXPECT_FALSE(r.Sfz);
    EXPECT_EQ(r.StatoAlternativo, 2);
    const std::vector<std::string> chiamate = Righe(Leggi(registro_));
    ASSERT_EQ(chiamate.size(), 2u);
    // Index 0 is the silent SFZ run, index 1 the fallback. The rate 44100 was given only to the
    // first run, so it must have been carried over. The text after the last separator is cut off
    // before comparing.
    EXPECT_EQ(chiamate[1].substr(0, chiamate[1].rfind('|') + 1),
              "-F|" + r.Stem + "|-n|-i|-r|44100|-z|1024|-c|2|-g|0.4|-o|synth.dynamic-sample-loading=no|-o|"
              "synth.cpu-cores=1|-o|synth.polyphony=512|-o|synth.reverb.active=no|-o|synth.chorus.active=no|" +
                  contesto_.SoundFontGlobale + "|" + r.Midi + "|");
    // Channel 9 of the slot is ch10 in the log, whose numbers start at 1.
    EXPECT_NE(Leggi(PercorsoLogDiagnosi()).find("recupero SFZ ch10: nuovo render con Gm.sf2"), std::string::npos);
}

TEST_F(VerificaRenderTest, AnAlternativeBankLaidOutAnOctaveUpGetsAShiftedCopyAndItsOwnGain) {
    TRenderCanale r = RenderSfz(Banco("Muto.sfz", "// picco 0"), 2);
    const std::string originale = r.Midi;
    // The bank plays everything 12 semitones higher, so key 60 must be sent as 48 to sound as
    // written. Its volume of -6 dB must be made up by a gain above 1.
    Banco("Violin.sfz", "// picco 0.5\n<region> transpose=12 volume=-6 sample=*sine");
    EXPECT_EQ(Percorri(r), "Muto.sfz > Violin.sfz > mix");
    EXPECT_EQ(r.Midi, originale + "_recupero.mid");
    // The slot now owns the shifted copy, and the MIDI file it replaces is removed. In the copy
    // the note of channel 3 keeps its key, 50.
    EXPECT_FALSE(fs::exists(originale));
    EXPECT_EQ(Note(r.Midi), (std::vector<std::string>{"2:48", "3:50"}));
    EXPECT_EQ(r.TrasposizioneBanco, 12);
    EXPECT_NEAR(r.GuadagnoCompensazione, GuadagnoCompensazioneSfz(dir_.file("banchi/Violin.sfz")), 1e-12);
    EXPECT_GT(r.GuadagnoCompensazione, 1.0);
    // The new gain starts again from the base 0.4, not from a gain already compensated for the
    // bank that failed. The pattern writes one to four decimals.
    EXPECT_EQ(r.TestoGuadagno, platform::FormatFloat("0.0###", 0.4 * r.GuadagnoCompensazione));
    const std::vector<std::string> chiamate = Righe(Leggi(registro_));
    ASSERT_EQ(chiamate.size(), 2u);
    // Bank and MIDI file are replaced in the argument list; stem, rate and the remaining options
    // are those of the first run.
    EXPECT_EQ(chiamate[1], "--sfz|" + dir_.file("banchi/Violin.sfz") + "|--midi|" + r.Midi + "|--wav|" + r.Stem +
                               "|--samplerate|48000|--use-eot|");
}

TEST_F(VerificaRenderTest, ASilentStemFromTheDrumCacheLosesItsCacheFile) {
    std::ofstream(contesto_.SoundFontGlobale) << "picco 0.5\n";
    TRenderCanale r = RenderSfz(Banco("Kit.sfz", "// picco 0.5"), 9);
    r.DaCache = true;
    r.FileCacheBatteria = dir_.file("cache.wav");
    // Stands for a cache hit: one second of silence, copied to the stem without running a
    // renderer. The verdict thus has no process to ask and reports exit code 0.
    ScriviWavFloat(r.FileCacheBatteria, 1, 48000, Costante(0.0, 48000));
    fs::copy_file(r.FileCacheBatteria, r.Stem);
    const TVerdettoRender v = VerdettoRenderCanale(r, contesto_, false);
    EXPECT_TRUE(v.Attendi);
    EXPECT_EQ(v.CodiceUscita, 0);
    EXPECT_FALSE(r.DaCache);
    // The cached file must go too, or the next render of these drums would take the same silence
    // from it.
    EXPECT_FALSE(fs::exists(dir_.file("cache.wav")));
    EXPECT_TRUE(r.Processo->AttendiFine(20000));
    EXPECT_TRUE(VerdettoRenderCanale(r, contesto_, false).Valido);
}

TEST_F(VerificaRenderTest, ACutOfTheSongAcceptsASilentStemOfAChannelWithoutNotesInIt) {
    TRenderCanale r = RenderSfz(Banco("Muto.sfz", "// picco 0"), 5);
    // Overwrites the MIDI file that RenderSfz wrote with notes. The last argument of the verdict
    // marks a cut of the song, where a channel may have nothing to play and silence is then the
    // right result.
    ScriviMidiCanale(r.Midi, 5, false);
    std::string errore;
    ASSERT_TRUE(AvviaRenderCanale(r, errore)) << errore;
    ASSERT_TRUE(r.Processo->AttendiFine(20000));
    const TVerdettoRender v = VerdettoRenderCanale(r, contesto_, false, true);
    EXPECT_FALSE(v.Attendi);
    EXPECT_TRUE(v.Valido);
}

TEST_F(VerificaRenderTest, ARetryThatCannotStartIsLoggedAndLeavesTheChannelOut) {
    TRenderCanale r = RenderSfz(Banco("Banco.sfz", "// nulla"), 1);
    // Without the SFZ ladder the only way on is to run the same command again.
    r.Sfz = false;
    std::string errore;
    ASSERT_TRUE(AvviaRenderCanale(r, errore));
    ASSERT_TRUE(r.Processo->AttendiFine(20000));
    // Changed after the first run has ended, so the first start works and only the second one
    // fails.
    r.Eseguibile = dir_.file("non_esiste");
    const TVerdettoRender v = VerdettoRenderCanale(r, contesto_, false);
    EXPECT_FALSE(v.Attendi);
    EXPECT_FALSE(v.Valido);
    EXPECT_EQ(v.DescrizioneWav, "WAV NON CREATO");
    const std::string log = Leggi(PercorsoLogDiagnosi());
    // The exit code was 0, so it is the missing WAV alone that calls for the new attempt.
    EXPECT_NE(log.find("fine ch2: uscita motore=0  WAV NON CREATO  -> NUOVO TENTATIVO"), std::string::npos);
    EXPECT_NE(log.find("ch2: nuovo tentativo non avviato ("), std::string::npos);
}

TEST_F(VerificaRenderTest, RealFluidsynthRendersTheDrumFallbackAtTheFailedRunsRate) {
    if (!fs::exists(kTimGM) || platform::CercaEseguibile("fluidsynth").empty()) GTEST_SKIP() << "no fluidsynth";
    contesto_.SoundFontGlobale = kTimGM;
    contesto_.Fluidsynth = platform::CercaEseguibile("fluidsynth");
    TRenderCanale r = RenderSfz(Banco("Muto.sfz", "// picco 0"), 9, "44100");
    // Replaces the violin test notes with keys 38 and 36, snare and bass drum in General MIDI, so
    // that a real drum kit has something to play.
    ScriviFile(r.Midi, FileMidi(0, 1, 480,
                                {ChunkTraccia(CorpoTracciaGrezzo({NotaOn(0, 9, 38, 120), NotaOff(240, 9, 38),
                                                                  NotaOn(480, 9, 36, 120), NotaOff(720, 9, 36)}))}));
    EXPECT_EQ(Percorri(r), "Muto.sfz > TimGM6mb.sf2 > mix");
    const TWav wav(r.Stem);
    EXPECT_EQ(wav.Frequenza(), 44100u);
    EXPECT_TRUE(WavHaSegnale(r.Stem));
    EXPECT_TRUE(CanaleRecuperatoSf2[9]);
}

TEST(VerificaWavCreato, DescribesSizeLengthAndEmptiness) {
    CartellaTest dir;
    struct Caso {
        size_t byte;
        uint32_t byteAlSecondo;
        std::string descrizione;
        bool valido;
    };
    // The limit is 4096 bytes: that size still counts as empty, one byte more is valid. The
    // duration comes from the byte rate, 4097 bytes at 1000 a second printing as 4.1 s. It is left
    // out when the rate is 0 or the file is shorter than a 44-byte header.
    const std::vector<Caso> casi = {
        {44, 0, "44 byte - WAV VUOTO", false},
        {4096, 1000, "4096 byte, 4.1 s - WAV VUOTO", false},
        {4097, 1000, "4097 byte, 4.1 s", true},
        {176444, 176400, "176444 byte, 1.0 s", true},
        {40, 1000, "40 byte - WAV VUOTO", false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        std::string dati(caso.byte, '\0');
        // Bytes 28 to 31 of a plain WAV header hold the byte rate, lowest byte first: 176400 is
        // 0x0002B110, stored as 10 B1 02 00.
        for (int i = 0; i < 4 && caso.byte > 31; ++i) dati[28 + i] = static_cast<char>((caso.byteAlSecondo >> (8 * i)) & 0xFF);
        // Truncation matters because a.wav is reused: the 40-byte case comes after the one of
        // 176444 bytes.
        std::ofstream(dir.file("a.wav"), std::ios::binary | std::ios::trunc) << dati;
        std::string descrizione;
        // Starts from the wrong answer, so the check passes only if the function really sets the
        // flag.
        bool valido = !caso.valido;
        VerificaWavCreato(dir.file("a.wav"), descrizione, valido);
        EXPECT_EQ(descrizione, caso.descrizione);
        EXPECT_EQ(valido, caso.valido);
    }
    std::string descrizione;
    bool valido = true;
    VerificaWavCreato(dir.file("manca.wav"), descrizione, valido);
    EXPECT_EQ(descrizione, "WAV NON CREATO");
    EXPECT_FALSE(valido);
}

TEST(WavHaSegnale, APeakOfAtMostAFractionOfTenThousandIsSilence) {
    CartellaTest dir;
    // A peak at the limit is still silence. As a 32-bit float 0.0001 is stored a hair below its
    // decimal value, so it cannot slip over by rounding.
    ScriviWavFloat(dir.file("soglia.wav"), 1, 48000, Costante(0.0001, 4800));
    ScriviWavFloat(dir.file("sopra.wav"), 1, 48000, Costante(0.0002, 4800));
    EXPECT_FALSE(WavHaSegnale(dir.file("soglia.wav")));
    EXPECT_TRUE(WavHaSegnale(dir.file("sopra.wav")));
    EXPECT_FALSE(WavHaSegnale(dir.file("manca.wav")));
}

class TrovaSfzAlternativoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini_ = dir_.file("tobrisa_lin.ini");
        // The first folder in the settings does not exist, so a bank can be found only if the
        // search goes on to the second one.
        std::ofstream(ini_) << "[Opzioni]\nUltimaDirRicercaSFZ=" << dir_.file("manca") << "\nUltimaDirSF2Famiglie="
                            << dir_.file("banchi") << "\n";
    }
    std::string Banco(const std::string& nome, const std::string& testo = "<region> sample=*sine") {
        const std::string p = dir_.file("banchi/" + nome);
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p) << testo << "\n";
        return p;
    }
    CartellaTest dir_;
    std::string ini_;
};

TEST_F(TrovaSfzAlternativoTest, TheInstrumentsOwnNameBeatsItsVariantsAndKeySwitchBanksNeverCount) {
    Banco("Violin Solo KS.sfz");
    const std::string sustain = Banco("b/Violin Sustain.sfz");
    Banco("c/Violin Hit.sfz");  // the same score, later in path order
    EXPECT_EQ(TrovaSfzAlternativo(ini_, "", 40), sustain);
    // The exact name wins although it is in capitals and its path sorts last.
    const std::string esatto = Banco("z/VIOLIN.sfz");
    EXPECT_EQ(TrovaSfzAlternativo(ini_, "", 40), esatto);
    // The second argument is the bank to leave out, the one that has just failed; without it the
    // search would offer the same bank again.
    EXPECT_EQ(TrovaSfzAlternativo(ini_, esatto, 40), sustain);
    fs::remove(sustain);
    fs::remove(dir_.file("banchi/c/Violin Hit.sfz"));
    // Only the key-switch bank and the excluded one are left, and neither may be returned.
    EXPECT_EQ(TrovaSfzAlternativo(ini_, esatto, 40), "");
}

TEST_F(TrovaSfzAlternativoTest, SkipsIncludesFoldersAndBanksWithoutSamplesAndReadsItalianNames) {
    Banco("Includes/violino.sfz");
    Banco("a/Violino.sfz", "<region> sample=manca.wav");
    EXPECT_EQ(TrovaSfzAlternativo(ini_, "", 40), "");
    // Program 40 is also found under its Italian name, with an extra word and in lower case.
    const std::string solo = Banco("B/violino solo.sfz");
    EXPECT_EQ(TrovaSfzAlternativo(ini_, "", 40), solo);
    // Programs run from 0 to 127, so 128 has no name to search for; a missing settings path
    // likewise gives an empty result.
    EXPECT_EQ(TrovaSfzAlternativo(ini_, "", 128), "");
    EXPECT_EQ(TrovaSfzAlternativo("", "", 40), "");
}

TEST(NomeNormalizzato, KeepsLettersAndDigitsSeparatedBySingleBlanks) {
    EXPECT_EQ(NomeNormalizzato("Violin Solo (KS)"), "violin solo ks");
    // A run of separators counts as one blank, and those at either end disappear.
    EXPECT_EQ(NomeNormalizzato("  __Alto-Sax 2__ "), "alto sax 2");
    EXPECT_EQ(NomeNormalizzato("Piano acustico a coda"), "piano acustico a coda");
}

TEST(AvvisaCanaliEsclusi, NamesTheMissingChannelsOnlyWhenThereAreAny) {
    DialoghiFinti dialoghi;
    std::string elenco;
    AvvisaCanaliEsclusi(elenco, "il file audio viene creato", 4, 4);
    EXPECT_TRUE(dialoghi.Chiamate.empty());
    // Takes the zero-based channel and writes it from 1, adding the comma only between entries: 2
    // and 6 give "ch3, ch7".
    AggiungiCanaleAElenco(elenco, 2);
    AggiungiCanaleAElenco(elenco, 6);
    EXPECT_EQ(elenco, "ch3, ch7");
    AvvisaCanaliEsclusi(elenco, "il file audio viene creato", 2, 4);
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo,
              "Attenzione: il file audio viene creato senza questi canali: ch3, ch7.\n"
              "Il loro rendering non ha prodotto audio, quindi nel risultato non si sentiranno.\n\n"
              "Riprova; se succede di nuovo, invia al supporto il file \"..._log_diagnosi.txt\" che trovi nella "
              "cartella _Files del brano.");
}

}  // namespace
