// The registry of channel renders and of the drum render, the comparison of a registered
// part with the song's, the reference renders and the guide-less accompaniment reference.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/log_diagnosi.h"
#include "audio/stato_mixer.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "balance/riferimenti_parti.h"
#include "balance/riferimento_senza_guida.h"
#include "brani_recupero.h"
#include "midi/traccia_midi.h"
#include "platform/cartella_temp.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"

namespace {

namespace fs = std::filesystem;
using namespace brani_recupero;

// The files of the private temporary folder whose names begin with the prefix.
std::vector<std::string> Temporanei(const std::string& prefisso) {
    std::vector<std::string> trovati;
    // Directory order is unspecified and nothing is sorted, so callers may rely on the number of
    // names found but not on their order.
    for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea())) {
        if (voce.path().filename().string().starts_with(prefisso)) trovati.push_back(voce.path().string());
    }
    return trovati;
}

std::vector<std::string> Comando(const std::string& midi, const std::string& wav) { return ComandoFluidsynth(midi, wav); }

// The registries are reached through free functions and outlive a test object, so TearDown empties
// both; otherwise one test's entries would still be found by the next.
class RegistroRender : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration copies this file and ignores a MIDI that does not exist, so it has to be
        // written before any test registers a render.
        midi_ = cartella_.file("canale.mid");
        ScriviBrano(midi_, {EventiParte({.Fine = 6.0})});
    }
    void TearDown() override {
        PulisciRenderParti();
        PulisciRenderPiatti();
    }
    CartellaTest cartella_;
    std::string midi_;
};

TEST_F(RegistroRender, ASecondRegistrationReplacesTheFirstAndItsMidiCopy) {
    RegistraRenderParte("/usr/bin/fluidsynth", Comando(midi_, "/s/a_ch1.wav"), midi_, "/s/a_ch1.wav", 0, 1.0, false);
    const TRenderParte* prima = CercaRenderParte("/s/a_ch1.wav");
    ASSERT_NE(prima, nullptr);
    // The path is copied as a string because the next registration replaces the entry prima points
    // to.
    const std::string copiaPrima = prima->MidiTemp;
    EXPECT_TRUE(fs::exists(copiaPrima));
    EXPECT_EQ(LeggiTesto(copiaPrima), LeggiTesto(midi_));

    // The output follows "--wav" here instead of "-F". Counting from zero, the MIDI is argument 3
    // and the WAV argument 5, which are the positions checked below.
    const std::vector<std::string> sfz = {"--sfz", "/b/banco.sfz", "--midi", midi_, "--wav", "/t/x.wav"};
    RegistraRenderParte("/e/sfizz_render", sfz, midi_, "/s/a_ch1.wav", 2, 0.5, true);
    const TRenderParte* voce = CercaRenderParte("/s/a_ch1.wav");
    ASSERT_NE(voce, nullptr);
    // Replacing an entry must delete its MIDI copy, or each new registration under the same key
    // would leave a file behind.
    EXPECT_FALSE(fs::exists(copiaPrima));
    EXPECT_TRUE(voce->Utilizzabile);
    EXPECT_EQ(voce->Eseguibile, "/e/sfizz_render");
    EXPECT_EQ(voce->Parametri, sfz);
    EXPECT_EQ(voce->PosMidi, 3);
    EXPECT_EQ(voce->PosUscita, 5);
    EXPECT_EQ(voce->Guadagno, 0.5);
    // These starting values differ from the expected ones, so the checks pass only if the call
    // writes all three outputs.
    int32_t canale = -1;
    std::string banco;
    bool zero = false;
    ASSERT_TRUE(DatiRenderParte("/s/a_ch1.wav", canale, banco, zero));
    EXPECT_EQ(canale, 2);
    EXPECT_EQ(banco, "/b/banco.sfz");
    EXPECT_TRUE(zero);
    EXPECT_FALSE(DatiRenderParte("/s/A_CH1.wav", canale, banco, zero));  // keys match exactly
    // A failed lookup resets the channel: it held 2 from the successful call above and must not
    // keep that stale value.
    EXPECT_EQ(canale, -1);

    // Saved before the purge, which removes the entry voce points to; the file must disappear
    // along with the entry.
    const std::string copia = voce->MidiTemp;
    PulisciRenderParti();
    EXPECT_EQ(CercaRenderParte("/s/a_ch1.wav"), nullptr);
    EXPECT_FALSE(fs::exists(copia));
}

TEST_F(RegistroRender, RegistrationsThatCannotBeRenderedAgainAreIgnored) {
    struct Caso {
        const char* nome;
        std::string eseguibile;
        std::vector<std::string> argomenti;
        std::string midi;
        int32_t canale;
        double guadagno;
    };
    // Each row breaks one condition and keeps the others valid, so a refusal has a single cause.
    // Channels count from zero: 9 is the drums and 16 is just past the last one. In the last row
    // the command does name the MIDI, so only its absence from disk can refuse it.
    const std::vector<Caso> casi = {
        {"no output option", "/f", {"-ni", "-o", "/t/x.wav", midi_}, midi_, 0, 1.0},
        {"output option last", "/f", {midi_, "-F"}, midi_, 0, 1.0},
        {"MIDI not on the command", "/f", Comando("/other.mid", "/t/x.wav"), midi_, 0, 1.0},
        {"drum channel", "/f", Comando(midi_, "/t/x.wav"), midi_, 9, 1.0},
        {"channel 16", "/f", Comando(midi_, "/t/x.wav"), midi_, 16, 1.0},
        {"no gain", "/f", Comando(midi_, "/t/x.wav"), midi_, 0, 0.0},
        {"no program", "", Comando(midi_, "/t/x.wav"), midi_, 0, 1.0},
        {"missing MIDI", "/f", Comando(cartella_.file("no.mid"), "/t/x.wav"), cartella_.file("no.mid"), 0, 1.0},
    };
    // The rows share one key and nothing is cleared between them, so an accepted row may make
    // later ones fail too; look at the first failure.
    for (const Caso& c : casi) {
        RegistraRenderParte(c.eseguibile, c.argomenti, c.midi, "/s/k.wav", c.canale, c.guadagno, false);
        EXPECT_EQ(CercaRenderParte("/s/k.wav"), nullptr) << c.nome;
    }
}

TEST_F(RegistroRender, DrumRenderKeepsACopyOfItsMidiOnItsCommandLine) {
    const std::string maiuscolo = cartella_.file("CANALE.MID");
    // This needs a case-sensitive file system. Elsewhere both names mean the same file, and
    // copy_file throws because the target exists.
    fs::copy_file(midi_, maiuscolo);
    std::vector<std::string> argomenti = Comando(midi_, "/t/d.wav");
    argomenti.back() = (cartella_.percorso() / "canale.mid").string();
    RegistraRenderPiatti("/usr/bin/fluidsynth", argomenti, midi_, "/s/a_ch10.wav");
    const TRenderPiatti& r = RenderPiattiRegistrato();
    ASSERT_FALSE(r.MidiCopia.empty());
    EXPECT_EQ(LeggiTesto(r.MidiCopia), LeggiTesto(midi_));
    EXPECT_EQ(r.Wav, "/s/a_ch10.wav");
    EXPECT_EQ(r.Eseguibile, "/usr/bin/fluidsynth");
    EXPECT_EQ(r.Parametri.back(), r.MidiCopia);
    // Only the MIDI argument may be redirected to the copy; every argument before it must stay as
    // given.
    EXPECT_EQ(std::vector<std::string>(r.Parametri.begin(), r.Parametri.end() - 1),
              std::vector<std::string>(argomenti.begin(), argomenti.end() - 1));

    // The MIDI on the command line is found whatever its letter case.
    const std::string copiaPrima = r.MidiCopia;
    argomenti.back() = maiuscolo;
    RegistraRenderPiatti("/usr/bin/fluidsynth", argomenti, midi_, "/s/a_ch10.wav");
    EXPECT_FALSE(fs::exists(copiaPrima));
    EXPECT_EQ(RenderPiattiRegistrato().Parametri.back(), RenderPiattiRegistrato().MidiCopia);

    // An sfizz_render command has no "-F": nothing stays registered.
    RegistraRenderPiatti("/e/sfizz_render", {"--sfz", "/b.sfz", "--midi", midi_, "--wav", "/t/d.wav"}, midi_, "/s/d.wav");
    EXPECT_TRUE(RenderPiattiRegistrato().MidiCopia.empty());
    EXPECT_TRUE(RenderPiattiRegistrato().Parametri.empty());
}

// The song's channel 0 and a registered render MIDI that holds its own notes.
struct CasoConfronto {
    const char* nome;
    std::vector<TEventoMidi> brano;
    std::vector<TEventoMidi> render;
    // Render keys minus song keys: -12 for a render an octave below the song.
    int32_t semitoni = 0;
    bool atteso = false;
};

// Builds a program change at tick 0 and then a note every 240 ticks, cycling through five keys
// from 60. With k = 7 and no shift the note is at tick 1680 on key 62. The delay moves the notes
// but not the program change.
TArrayEventi Note(uint8_t canale, size_t quante, int32_t spostamento = 0, int64_t ritardo = 0, uint8_t programma = 16) {
    TArrayEventi eventi = {midi_eventi::Programma(0, canale, programma)};
    for (size_t k = 0; k < quante; ++k) {
        const int64_t tick = static_cast<int64_t>(k) * 240 + ritardo;
        // The sum is done in int32_t so that a negative shift works: 60 + 0 - 12 gives 48.
        const uint8_t tasto = static_cast<uint8_t>(60 + static_cast<int32_t>(k % 5) + spostamento);
        eventi.push_back(Nota(tick, canale, tasto, 90));
        // Each note ends 40 ticks before the next begins, so notes never overlap.
        eventi.push_back(midi_eventi::NotaOff(tick + 200, canale, tasto));
    }
    return eventi;
}

// Appends without sorting, so the result is not in tick order: the second part starts again from
// tick 0 after the first one ends.
TArrayEventi Unisci(TArrayEventi a, const TArrayEventi& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ParteConfrontabile, SameNotesSameProgramWithinASixteenth) {
    // The rows bracket the limits: 30 ticks pass and 31 fail, 22 notes against 20 pass and 24
    // fail, 8 notes pass and 7 fail. An extra channel is accepted in the song, where channel 0 is
    // picked out, but not in the render.
    const std::vector<CasoConfronto> casi = {
        {"the same part", Unisci(Note(0, 20), Note(1, 20, 12)), Note(0, 20), 0, true},
        {"displaced by a sixteenth of a beat", Note(0, 20), Note(0, 20, 0, 30), 0, true},
        {"displaced further", Note(0, 20), Note(0, 20, 0, 31), 0, false},
        {"transposed by the given semitones", Note(0, 20), Note(0, 20, -12), -12, true},
        {"transposed by another amount", Note(0, 20), Note(0, 20, -12), -11, false},
        {"another first program", Note(0, 20), Note(0, 20, 0, 0, 17), 0, false},
        {"two notes in twenty added", Note(0, 20), Note(0, 22), 0, true},
        {"four notes in twenty added", Note(0, 20), Note(0, 24), 0, false},
        {"a second channel in the render", Note(0, 20), Unisci(Note(0, 20), Note(1, 1)), 0, false},
        {"seven notes", Note(0, 7), Note(0, 7), 0, false},
        {"eight notes", Note(0, 8), Note(0, 8), 0, true},
    };
    CartellaTest cartella;
    for (const CasoConfronto& c : casi) {
        const std::string a = cartella.file("a.mid");
        const std::string b = cartella.file("b.mid");
        ScriviBrano(a, {c.brano});
        ScriviBrano(b, {c.render});
        EXPECT_EQ(ParteConfrontabile(a, b, 0, c.semitoni), c.atteso) << c.nome;
    }
    // a.mid still holds the last row's eight valid notes, so the refusal comes from the absent
    // render.
    EXPECT_FALSE(ParteConfrontabile(cartella.file("a.mid"), cartella.file("none.mid"), 0, 0));
}

// A stand-in renderer: it copies the MIDI it was given (the last argument) beside itself and
// writes a small file where "-F" says, or fails, or sleeps.
class RiferimentiParti : public ::testing::Test {
protected:
    void SetUp() override {
        brano_ = cartella_.file("brano.mid");
        ScriviBrano(brano_, {Note(0, 20), Note(1, 20, 12)});
        render_ = cartella_.file("render.mid");
        // The registered part is the song's channel 0 raised by two semitones, so it is comparable
        // only when the caller passes a shift of 2.
        ScriviBrano(render_, {Note(0, 20, 2)});
        // While looping, p holds the previous argument, so o becomes the one after "-F", and a is
        // left on the last argument, the MIDI. The copy lands at the program's own path plus
        // ".mid", where the test can read it.
        buono_ = ScriviProgrammaFinto(cartella_.percorso() / "bin", "buono",
                                      "p=''; for a in \"$@\"; do [ \"$p\" = -F ] && o=\"$a\"; p=\"$a\"; done\n"
                                      "cp \"$a\" \"$0.mid\"; printf RIFF > \"$o\"");
        fallito_ = ScriviProgrammaFinto(cartella_.percorso() / "bin", "fallito", "exit 3");
        // exec replaces the shell with sleep, so ending the process ends the sleeper itself and
        // leaves no child running.
        lento_ = ScriviProgrammaFinto(cartella_.percorso() / "bin", "lento", "exec sleep 30");
    }
    void TearDown() override { PulisciRenderParti(); }
    void Registra(const std::string& programma, const std::string& chiave) {
        RegistraRenderParte(programma, Comando(render_, "/t/x.wav"), render_, chiave, 0, 0.5, false);
    }
    CartellaTest cartella_;
    std::string brano_, render_, buono_, fallito_, lento_;
    TRiferimentiParti esiti_;
    // These are bound to members of esiti_, so they show the latest call's results without being
    // refreshed.
    TStringheParti& wav_ = esiti_.Wav;
    TValoriParti& db_ = esiti_.Db;
    TStringheParti& stati_ = esiti_.Stati;
};

TEST_F(RiferimentiParti, EachKeyEndsWithAWavOrItsStatus) {
    Registra(buono_, "/s/buono_ch1.wav");
    Registra(fallito_, "/s/fallito_ch1.wav");
    // The last key reuses the working program but asks for 3 semitones where the render is 2 above
    // the song, so it is refused as not comparable. The call still returns true: failures of
    // single keys are reported only in their status.
    ASSERT_TRUE(
        RenderRiferimentiParti({"/s/buono_ch1.wav", "", "/s/fallito_ch1.wav", "/s/ignoto_ch1.wav", "/s/buono_ch1.wav"},
                               brano_, {2, 0, 2, 0, 3}, 2, nullptr, esiti_));
    EXPECT_EQ(stati_, (TStringheParti{"", "", "render_riferimento_fallito", "render_non_registrato",
                                      "arrangiamento_o_preset_non_confrontabile"}));
    ASSERT_FALSE(wav_[0].empty());
    EXPECT_TRUE(fs::exists(wav_[0]));
    EXPECT_TRUE(wav_[1].empty() && wav_[2].empty() && wav_[3].empty() && wav_[4].empty());
    // The registered gain of 0.5 comes back in decibels: 20 * log10(0.5) = -6.0206.
    EXPECT_NEAR(db_[0], -6.0206, 1e-4);
    // The renderer got the song's own channel, isolated and moved by the same two semitones.
    uint16_t divisione = 0;
    TArrayEventi eventi;
    ASSERT_TRUE(LeggiTutteTracceMidi(buono_ + ".mid", divisione, eventi));
    std::vector<int32_t> tasti;
    for (const TEventoMidi& e : eventi) {
        EXPECT_FALSE(e.Tipo == 0x90 && e.Canale != 0);
        // A note-on with velocity 0 is a note-off in MIDI, so it is not counted.
        if (e.Tipo == 0x90 && e.Dato2 > 0) tasti.push_back(e.Dato1);
    }
    ASSERT_EQ(tasti.size(), 20u);
    // Song keys 60 and 64 raised by two. A run for the last key, with its shift of 3, would have
    // left 63 and 67 in the same file.
    EXPECT_EQ(tasti[0], 62);
    EXPECT_EQ(tasti[4], 66);
    // The finished WAV is left to the caller, so the test deletes it.
    fs::remove(wav_[0]);
    EXPECT_TRUE(Temporanei("zor_parte_originale_").empty());
}

TEST_F(RiferimentiParti, NothingToDoAndMismatchedListsEndAtOnce) {
    EXPECT_TRUE(RenderRiferimentiParti({"", ""}, brano_, {0, 0}, 4, nullptr, esiti_));
    EXPECT_EQ(stati_, (TStringheParti{"", ""}));
    EXPECT_TRUE(RenderRiferimentiParti({}, brano_, {}, 4, nullptr, esiti_));
    // Two keys with one shift: the whole call is refused, and even the empty key gets the error
    // status, unlike in the valid call above.
    EXPECT_FALSE(RenderRiferimentiParti({"/s/a_ch1.wav", ""}, brano_, {0}, 4, nullptr, esiti_));
    EXPECT_EQ(stati_, (TStringheParti{"parametri_non_validi", "parametri_non_validi"}));
    EXPECT_EQ(wav_, (TStringheParti{"", ""}));
}

TEST_F(RiferimentiParti, ACancelStopsTheRendersAndLeavesNoWav) {
    Registra(lento_, "/s/lento_ch1.wav");
    Registra(buono_, "/s/buono_ch1.wav");
    int32_t giri = 0;
    // Answers true five times and false from the sixth call on, well within the slow program's 30
    // seconds if polled often. The counter is a plain int, so the callback must not run on two
    // threads at once.
    const TContinuaParte continua = [&giri] { return ++giri < 6; };
    EXPECT_FALSE(
        RenderRiferimentiParti({"/s/lento_ch1.wav", "", "/s/buono_ch1.wav"}, brano_, {2, 0, 2}, 4, continua, esiti_));
    // A cancel discards the whole batch: the fast program's key is also marked cancelled and has
    // no WAV, even if its render had time to finish. The empty key keeps its empty status.
    EXPECT_EQ(stati_, (TStringheParti{"annullato", "", "annullato"}));
    EXPECT_EQ(wav_, (TStringheParti{"", "", ""}));
    EXPECT_TRUE(Temporanei("zor_parte_rif_").empty());
    EXPECT_TRUE(Temporanei("zor_parte_originale_").empty());
}

class SenzaGuida : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here prevents the test body from running, but TearDown still runs, so it must
        // cope with a fixture that was never filled.
        if (!StrumentiPresenti()) GTEST_SKIP() << "fluidsynth, ffmpeg or TimGM6mb missing";
        midi_ = cartella_.file("brano.mid");
        // The second part, on channel 1, serves as the guide; the first is the accompaniment that
        // must remain.
        ScriviBrano(midi_, {EventiParte({.Fine = 3.0}), EventiParte({.Canale = 1, .Programma = 73, .Fine = 3.0})});
        wav_ = cartella_.file("brano.wav");
        ASSERT_TRUE(Renderizza(midi_, wav_));
        ApriLogDiagnosi(midi_);
    }
    void TearDown() override {
        PulisciRiferimentoMixer();
        // The mixer state is global, so the guide is put back to -1, the value for no guide,
        // before another test sees it.
        StatoAudioMixer.Interruttori.MixerGuidaRiferimento = -1;
        ApriLogDiagnosi("");
    }
    CartellaTest cartella_;
    std::string midi_, wav_;
};

TEST_F(SenzaGuida, TheSongRenderedAgainWithoutItsGuideBecomesTheMixersReference) {
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = 1;
    RenderRiferimentoSenzaGuida(Fluidsynth(), ComandoFluidsynth(midi_, wav_), nullptr);
    EXPECT_EQ(StatoAudioMixer.Interruttori.MixerWavPrincipale, wav_);
    const std::string riferimento = StatoAudioMixer.Interruttori.MixerWavRiferimento;
    ASSERT_FALSE(riferimento.empty());
    // The size rules out a file with little more than a header, and the next check rules out a
    // plain copy of the full song.
    EXPECT_TRUE(fs::file_size(riferimento) > 10000);
    EXPECT_NE(LeggiTesto(riferimento), LeggiTesto(wav_));
    EXPECT_NE(LeggiTesto(PercorsoLogDiagnosi()).find("calibrazione: rendering accompagnamento senza guida ch2"),
              std::string::npos);
    EXPECT_TRUE(Temporanei("zor_rif_guida_").size() == 1);  // the reference WAV alone
    // The cleanup must delete the reference file itself as well as forget its path.
    PulisciRiferimentoMixer();
    EXPECT_TRUE(Temporanei("zor_rif_guida_").empty());
}

TEST_F(SenzaGuida, NoReferenceWithoutASungGuideAndAFailedRenderSaysSo) {
    // With no notes on the guide channel, or no guide at all, the call returns quietly: no
    // exception, no paths in the mixer state and no log line.
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = 5;  // no notes there
    RenderRiferimentoSenzaGuida(Fluidsynth(), ComandoFluidsynth(midi_, wav_), nullptr);
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = -1;
    RenderRiferimentoSenzaGuida(Fluidsynth(), ComandoFluidsynth(midi_, wav_), nullptr);
    EXPECT_TRUE(StatoAudioMixer.Interruttori.MixerWavRiferimento.empty());
    EXPECT_TRUE(StatoAudioMixer.Interruttori.MixerWavPrincipale.empty());
    EXPECT_EQ(LeggiTesto(PercorsoLogDiagnosi()).find("senza guida"), std::string::npos);

    // Channel 1 does have notes, so this time the render is attempted and the program's exit code
    // 1 becomes an exception.
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = 1;
    const std::string fallito = ScriviProgrammaFinto(cartella_.percorso() / "bin", "fallito", "exit 1");
    try {
        RenderRiferimentoSenzaGuida(fallito, ComandoFluidsynth(midi_, wav_), nullptr);
        // Without this line a call that does not throw would let the test pass.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Rendering del riferimento senza guida fallito");
    }
    EXPECT_TRUE(StatoAudioMixer.Interruttori.MixerWavRiferimento.empty());
    // The failed attempt must also remove its temporary files before the exception reaches the
    // caller.
    EXPECT_TRUE(Temporanei("zor_rif_guida_").empty());
}

}  // namespace
