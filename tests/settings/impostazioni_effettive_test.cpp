/*
 * Verifies how a song's effective settings are built and published: defaults first, then the
 * global ini file, then the song's own side file if its Override flag is on. With apply set, a
 * load also copies the result into global switches for correction, echo, level balance, attack and
 * mixer, and settles the guide channel, which may be remembered in the global ini file. Without
 * apply only the returned record is filled. Because those switches outlive a load, the tests plant
 * odd values and load songs in succession to catch leftovers.
 */
#include "settings/impostazioni_effettive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/bilancia_livelli.h"
#include "analysis/brani_prova.h"
#include "analysis/interruttori_eco.h"
#include "services/sidecar.h"
#include "audio/stato_mixer.h"
#include "soundfonts/stato_config.h"
#include "midi/stato_midi.h"
#include "platform/file_ini.h"
#include "platform/md5.h"
#include "support/file_temp.h"

namespace {

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

void Scrivi(const std::string& percorso, const std::string& testo) {
    std::filesystem::create_directories(std::filesystem::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

// n notes one after the other on one channel, alternating between two pitches.
TArrayEventi Linea(uint8_t canale, int n, uint8_t altezzaA, uint8_t altezzaB) {
    TArrayEventi t;
    for (int i = 0; i < n; ++i) AggiungiNota(t, i * 240, 240, canale, i % 2 == 0 ? altezzaA : altezzaB);
    return t;
}

// A song whose guide finder answers channel index 5 (a high one-note melody over chords).
class ImpostazioniEffettive : public ::testing::Test {
protected:
    void SetUp() override {
        Azzera();
        // Channel index 5 plays 200 notes of 240 ticks, 48000 in all, against 64 notes or 15360
        // ticks on index 2. The finder's answer, 5, differs from the default guide 3, so a test
        // can tell which of the two was used.
        ScriviBrano(midi_, {Linea(5, 200, 71, 73), Linea(2, 64, 60, 62)});
    }
    void TearDown() override { Azzera(); }
    // Each global that an applied load may write has to be reset here, before and after a test;
    // one left out would make results depend on the order of the tests.
    static void Azzera() {
        ReimpostaStatoMidiCorrector();
        InterruttoriEco() = {};
        StatoConfigManager = {};
        AzzeraBilanciaLivelli();
        ReimpostaStatoAudioMixer();
    }

    // Switch values no load would publish, to see which ones a load changed.
    static void SwitchInsoliti() {
        StatoMidiCorrector.GruppiCorrezione = "Q";
        StatoMidiCorrector.GuidaMutata = 11;
        StatoMidiCorrector.GuidaMutata2 = 12;
        InterruttoriEco() = {7, 7, false, false};
        StatoConfigManager.AttaccoSfzAttivoGlobale = false;
        // True is a value a load can publish, but the test without apply sets BilanciaVolumi=0 for
        // its song, so a leaked publish would turn it off.
        ImpostaBilanciaAttiva(true);
        ImpostaBilanciaGuida(13);
    }
    // Must check the same values that SwitchInsoliti plants; call it after a load that should have
    // published nothing.
    static void VerificaSwitchInsoliti() {
        EXPECT_EQ(StatoMidiCorrector.GruppiCorrezione, "Q");
        EXPECT_EQ(StatoMidiCorrector.GuidaMutata, 11);
        EXPECT_EQ(StatoMidiCorrector.GuidaMutata2, 12);
        EXPECT_EQ(InterruttoriEco().ModoEcoFiati, 7);
        EXPECT_EQ(InterruttoriEco().ModoEcoSfasato, 7);
        EXPECT_FALSE(InterruttoriEco().UsaRaddoppiSimultanei);
        EXPECT_FALSE(InterruttoriEco().UsaLivelloPianoforti);
        EXPECT_FALSE(StatoConfigManager.AttaccoSfzAttivoGlobale);
        EXPECT_TRUE(BilanciaAttiva());
        EXPECT_EQ(BilanciaGuida(), 13);
    }

    // The memory is keyed by the MD5 of the song's path text, not of its contents, so this matches
    // only while midi_ is spelled the way the code normalises it.
    std::string Chiave() const { return platform::Md5DiTesto(midi_); }
    // The fallback is -1 because 0 is a real channel index.
    int32_t GuidaMemorizzata() const { return platform::FileIni(ini_).ReadInteger("GuidaLivelli", Chiave(), -1); }

    CartellaTest cartella_;
    std::string ini_ = cartella_.file("tobrisa_lin.ini");
    std::string midi_ = cartella_.file("Ballad.mid");
    std::string sidecar_ = cartella_.file("Ballad_Files/Ballad_sf2.txt");
};

// ChMute counts channels from 1 while the published guide counts from 0, so the default 4 becomes
// 3. That counts as a choice: it beats the finder's 5 and is written to the ini file, which did
// not exist before.
TEST_F(ImpostazioniEffettive, DefaultGuideIsChannel4AndIsRememberedForTheSong) {
    SwitchInsoliti();
    const TImpostazioniGlobali s = CaricaImpostazioniEffettive(ini_, midi_, true);
    EXPECT_EQ(s, ImpostazioniDiDefault());
    EXPECT_EQ(StatoMidiCorrector.GuidaMutata, 3);
    EXPECT_EQ(StatoMidiCorrector.GuidaMutata2, -1);
    EXPECT_EQ(BilanciaGuida(), 3);
    EXPECT_EQ(Leggi(ini_), "[GuidaLivelli]\n" + Chiave() + "=3\n");
    // The missing global file still published the defaults over the last song's switches.
    EXPECT_EQ(StatoMidiCorrector.GruppiCorrezione, "FAVMBCPRG");
    EXPECT_EQ(InterruttoriEco().ModoEcoFiati, 0);
    EXPECT_TRUE(InterruttoriEco().UsaRaddoppiSimultanei);
    EXPECT_TRUE(StatoConfigManager.AttaccoSfzAttivoGlobale);
    EXPECT_TRUE(BilanciaAttiva());

    // The song reached through a relative path keeps its key.
    const std::filesystem::path prima = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back below. The checks in
    // between are EXPECT, not ASSERT, since an early return would skip the restoring line.
    std::filesystem::current_path(cartella_.percorso());
    const std::string cartella = cartella_.percorso().filename().string();
    EXPECT_EQ(CanaleGuidaBrano(ini_, "./Ballad.mid", 4), 3);
    EXPECT_EQ(CanaleGuidaBrano(ini_, "../" + cartella + "/Ballad.mid", 4), 3);
    std::filesystem::current_path(prima);
    // The text is unchanged, so both relative spellings resolved to the existing key and added no
    // second entry.
    EXPECT_EQ(Leggi(ini_), "[GuidaLivelli]\n" + Chiave() + "=3\n");
}

TEST_F(ImpostazioniEffettive, GuideChannelChoices) {
    struct Caso {
        const char* nome;
        int32_t scelto;
        int32_t memorizzato;  // -1: no entry
        int32_t atteso;
        // A value of -2 means the ini file must stay exactly as it was, or stay absent if there
        // was none.
        int32_t memorizzatoDopo;
    };
    // The choice counts from 1 and the stored value from 0, so choice 7 is stored as 6. Choice 10
    // is the drum channel, index 9, and is refused, which lets the stored 15 through. A stored 9
    // or 16 is refused in turn and the finder's 5 is used, but that answer is never written, so
    // only explicit choices are remembered.
    const Caso casi[] = {
        {"choice wins and is stored", 7, 2, 6, 6},
        {"choice equal to the stored one", 7, 6, 6, 6},
        {"no choice: the stored one", 0, 2, 2, -2},
        {"drum channel is no choice", 10, 15, 15, -2},
        {"out of range is no choice", 17, 0, 0, -2},
        {"stored drum channel: the finder decides", 0, 9, 5, -2},
        {"stored value out of range: the finder decides", -3, 16, 5, -2},
        {"nothing stored: the finder decides, nothing stored", 0, -1, 5, -2},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Starting each case without the file keeps an entry stored by the previous case from
        // deciding this one.
        std::filesystem::remove(ini_);
        if (caso.memorizzato != -1) Scrivi(ini_, "[GuidaLivelli]\n" + Chiave() + "=" + std::to_string(caso.memorizzato) + "\n");
        const std::string prima = Leggi(ini_);
        EXPECT_EQ(CanaleGuidaBrano(ini_, midi_, caso.scelto), caso.atteso);
        if (caso.memorizzatoDopo == -2) {
            EXPECT_EQ(Leggi(ini_), prima);
            EXPECT_EQ(std::filesystem::exists(ini_), caso.memorizzato != -1);
        } else {
            EXPECT_EQ(GuidaMemorizzata(), caso.memorizzatoDopo);
        }
    }
    std::filesystem::remove(ini_);
    // With no readable song there is no guide: even the valid choice 4 gives -1, and no entry or
    // file is created.
    EXPECT_EQ(CanaleGuidaBrano(ini_, cartella_.file("manca.mid"), 4), -1);
    EXPECT_EQ(CanaleGuidaBrano(ini_, "", 4), -1);
    EXPECT_FALSE(std::filesystem::exists(ini_));
}

TEST_F(ImpostazioniEffettive, OverrideWithSomeKeysKeepsTheOtherGlobalValues) {
    Scrivi(ini_, "[Impostazioni]\nChMute=2\nVolume=70\n\n"
                 "[Opzioni]\nUsaChorus=0\nCorrezioniFamiglia=FAVMB\nEcoFiati=1\nBilanciaVolumi=1\n");
    // The song overrides one key only. The expected record therefore takes BilanciaVolumi from
    // here, five other values from the global file and the rest from the defaults.
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nBilanciaVolumi=0\n");
    ASSERT_TRUE(SidecarHaOverrideOpzioni(midi_));

    TImpostazioniGlobali atteso = ImpostazioniDiDefault();
    atteso.ChMute = 2;
    atteso.Volume = 70;
    atteso.UsaChorus = false;
    atteso.CorrezioniFamiglia = "FAVMB";
    atteso.EcoFiati = 1;
    atteso.BilanciaVolumi = false;
    EXPECT_EQ(CaricaImpostazioniEffettive(ini_, midi_, true), atteso);
    EXPECT_FALSE(BilanciaAttiva());
    EXPECT_EQ(StatoMidiCorrector.GruppiCorrezione, "FAVMB");
    EXPECT_EQ(InterruttoriEco().ModoEcoFiati, 1);
    EXPECT_EQ(StatoMidiCorrector.GuidaMutata, 1);
    EXPECT_EQ(BilanciaGuida(), 1);

    // Another song without options of its own balances again.
    const std::string altro = cartella_.file("Altro.mid");
    ScriviBrano(altro, {Linea(5, 200, 71, 73), Linea(2, 64, 60, 62)});
    EXPECT_TRUE(CaricaImpostazioniEffettive(ini_, altro, true).BilanciaVolumi);
    EXPECT_TRUE(BilanciaAttiva());
}

TEST_F(ImpostazioniEffettive, OverrideValuesArePublishedAndFixed) {
    Scrivi(ini_, "[Opzioni]\nCorrezioniFamiglia=FAVMB\nEcoSfasato=1\n");
    // An empty letter list in the song means the default letters, not the global FAVMB: the key is
    // present, so the global value no longer applies.
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nCorrezioniFamiglia=\nEcoSfasato=2\nControlloIntonazione=0\n"
                     "ProteggiCanto=1\nAttaccoSfzAccorcia=0\nUsaValvola=1\n");
    const TImpostazioniGlobali s = CaricaImpostazioniEffettive(ini_, midi_, true);
    EXPECT_EQ(s.CorrezioniFamiglia, "FAVMBCPRG");  // not the global value
    EXPECT_EQ(s.EcoSfasato, 2);
    EXPECT_FALSE(s.ControlloIntonazione);
    // Neither file names CorrezioneArmonica and its default is on, so it is off only because
    // ControlloIntonazione=0 takes it along.
    EXPECT_FALSE(s.CorrezioneArmonica);
    // The stored ProteggiCanto=1 is overruled on load and comes back false.
    EXPECT_FALSE(s.ProteggiCanto);
    EXPECT_TRUE(s.UsaValvola);
    EXPECT_EQ(StatoMidiCorrector.GruppiCorrezione, "FAVMBCPRG");
    EXPECT_EQ(InterruttoriEco().ModoEcoSfasato, 2);
    EXPECT_FALSE(StatoConfigManager.AttaccoSfzAttivoGlobale);

    // The letters are published as stored, letter case included.
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nCorrezioniFamiglia=favmbcprgyk\n");
    EXPECT_EQ(CaricaImpostazioniEffettive(ini_, midi_, true).CorrezioniFamiglia, "favmbcprgyk");
    EXPECT_EQ(StatoMidiCorrector.GruppiCorrezione, "favmbcprgyk");
    // The mixer looks for capital Y and K, so the lower-case y and k in the list switch nothing
    // on.
    EXPECT_FALSE(StatoAudioMixer.Interruttori.MixUsaPresenza);
    EXPECT_FALSE(StatoAudioMixer.Interruttori.MixUsaColla);
}

TEST_F(ImpostazioniEffettive, MixerSwitchesFollowTheLettersAndOptions) {
    Scrivi(ini_, "[Opzioni]\nCorrezioniFamiglia=FAVMBCPRGYK\nUsaValvola=1\nUsaBassiMulti=1\n");
    CaricaImpostazioniEffettive(ini_, midi_, true);
    EXPECT_TRUE(StatoAudioMixer.Interruttori.MixUsaPresenza);
    EXPECT_TRUE(StatoAudioMixer.Interruttori.MixUsaColla);
    EXPECT_TRUE(StatoAudioMixer.Interruttori.MixUsaValvola);
    EXPECT_TRUE(StatoAudioMixer.Interruttori.MixUsaBassiMulti);
    // The mixer must measure against the same guide as the level balance, or the two would work
    // from different channels.
    EXPECT_EQ(StatoAudioMixer.Interruttori.MixerGuidaRiferimento, BilanciaGuida());

    // Dropping Y turns off presence alone, while K still keeps MixUsaColla on. UsaValvola is now
    // absent from the file, so its default must replace the true published by the load before.
    Scrivi(ini_, "[Opzioni]\nCorrezioniFamiglia=FAVMBCPRGK\n");
    CaricaImpostazioniEffettive(ini_, midi_, true);
    EXPECT_FALSE(StatoAudioMixer.Interruttori.MixUsaPresenza);
    EXPECT_TRUE(StatoAudioMixer.Interruttori.MixUsaColla);
    EXPECT_FALSE(StatoAudioMixer.Interruttori.MixUsaValvola);
}

TEST_F(ImpostazioniEffettive, OverrideSwitchedOffOrMissingIsNoOverride) {
    Scrivi(ini_, "[Opzioni]\nEcoFiati=1\n");
    // Three ways to have no override: the flag at 0, the flag missing, and the flag in another
    // section. In each the song's EcoFiati=2 must be ignored in favour of the global 1.
    for (const std::string testo : {"[OpzioniBrano]\nOverride=0\nEcoFiati=2\n", "[OpzioniBrano]\nEcoFiati=2\n",
                                    "[Altro]\nOverride=1\n"}) {
        SCOPED_TRACE(testo);
        Scrivi(sidecar_, testo);
        EXPECT_FALSE(SidecarHaOverrideOpzioni(midi_));
        EXPECT_EQ(CaricaImpostazioniEffettive(ini_, midi_, false).EcoFiati, 1);
    }
    std::filesystem::remove(sidecar_);
    EXPECT_FALSE(SidecarHaOverrideOpzioni(midi_));
    EXPECT_FALSE(SidecarHaOverrideOpzioni(""));
    EXPECT_EQ(CaricaImpostazioniEffettive(ini_, "", true).EcoFiati, 1);
    // Without a song the muted guide still follows the default ChMute, 4 giving 3, but the balance
    // has no song to find a guide in and gets -1.
    EXPECT_EQ(StatoMidiCorrector.GuidaMutata, 3);
    EXPECT_EQ(BilanciaGuida(), -1);
}

TEST_F(ImpostazioniEffettive, WithoutApplyNothingButTheRecordChanges) {
    Scrivi(ini_, "[Impostazioni]\nChMute=6\n\n[Opzioni]\nCorrezioniFamiglia=FAV\nEcoFiati=2\n");
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nEcoSfasato=1\nBilanciaVolumi=0\nAttaccoSfzAccorcia=0\n");
    // Taken before the load because an applied load would add a guide entry for ChMute=6; equal
    // text afterwards proves that nothing was remembered.
    const std::string globalePrima = Leggi(ini_);
    SwitchInsoliti();

    const TImpostazioniGlobali s = CaricaImpostazioniEffettive(ini_, midi_, false);
    EXPECT_EQ(s.ChMute, 6);
    EXPECT_EQ(s.CorrezioniFamiglia, "FAV");
    // The record is still fully merged without apply: EcoFiati comes from the global file and
    // EcoSfasato from the song.
    EXPECT_EQ(s.EcoFiati, 2);
    EXPECT_EQ(s.EcoSfasato, 1);
    EXPECT_FALSE(s.BilanciaVolumi);
    VerificaSwitchInsoliti();
    EXPECT_EQ(Leggi(ini_), globalePrima);  // no guide remembered
}

TEST_F(ImpostazioniEffettive, SongOptionsSavedInOrderBesideOtherSections) {
    Scrivi(sidecar_, "[Canali]\nGrigliaSalvata=1\n");
    TImpostazioniGlobali s = ImpostazioniDiDefault();
    s.ProteggiCanto = true;
    s.IntensitaBassBoost = 2.5;
    s.RegoleVolume = "BGIRQ";
    SalvaSidecarOpzioni(midi_, s);
    // The whole text is compared, so it pins the key order, booleans written as 0 or 1, and
    // numbers without padding, such as 5 and 2.5. Override=1 is written by the save itself, which
    // makes the options take effect at the next load.
    EXPECT_EQ(Leggi(sidecar_),
              "[Canali]\nGrigliaSalvata=1\n\n"
              "[OpzioniBrano]\nOverride=1\nUsaUmanizzazione=1\nUsaRiverbero=1\nUsaMastering=1\nUsaAntiMollaPiano=1\n"
              "SogliaAntiMollaPiano=15\nUsaChorus=1\nUsaStereoWiden=0\nIntensitaStereoWiden=1.5\nUsaBassBoost=0\n"
              "IntensitaBassBoost=2.5\nUsaTrebleBoost=0\nIntensitaTrebleBoost=5\nCorrezioniFamiglia=FAVMBCPRG\n"
              "EcoFiati=0\nEcoSfasato=0\nRaddoppiSimultanei=1\nLivelloPianoforti=1\nControlloIntonazione=1\n"
              "CorrezioneArmonica=1\nCalibraLivelliSfz=1\nAttaccoSfzAccorcia=1\nRespiroFiati=1\n"
              "RaddoppioStrumenti=1\nTrasformaCoriInArchi=1\nBilanciaVolumi=1\nLivellaStrumenti=0\n"
              "RegoleVolume=BGIRQ\nProteggiCanto=1\nUsaValvola=0\nUsaBassiMulti=0\n");
    // The grid flag lives in the same file, so saving options must not make the song look as if
    // its grid had never been saved.
    EXPECT_TRUE(SidecarGrigliaSalvata(midi_));

    const TImpostazioniGlobali letta = CaricaImpostazioniEffettive(ini_, midi_, false);
    // Written as 1 but read as false: this field does not survive a round trip, unlike the two
    // below.
    EXPECT_FALSE(letta.ProteggiCanto);
    EXPECT_EQ(letta.IntensitaBassBoost, 2.5);
    EXPECT_EQ(letta.RegoleVolume, "BGIRQ");

    SalvaSidecarOpzioni("", s);  // nothing to write to
    // The song can be empty because saving options needs only its path, from which the folder and
    // file names are derived.
    Scrivi(cartella_.file("Nuovo.mid"), "");
    SalvaSidecarOpzioni(cartella_.file("Nuovo.mid"), s);  // the song folder is made
    EXPECT_TRUE(SidecarHaOverrideOpzioni(cartella_.file("Nuovo.mid")));
}

}  // namespace
