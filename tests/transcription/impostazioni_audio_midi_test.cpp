#include "transcription/impostazioni_audio_midi.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/md5.h"
#include "services/lingua.h"
#include "transcription/notarel_prova.h"

using namespace notarel_prova;

namespace {

const TVociVarianti kVoci{15, 8, 4};

}  // namespace

TEST(ImpostazioniAudioMidi, KeysAreDigestsOfTheExpandedPath) {
    CasaProva casa;
    const std::string assoluto = casa.file("canzoni/brano.mid");
    EXPECT_EQ(ChiaveBrano(assoluto), "Audio_" + platform::Md5DiTesto(assoluto));
    EXPECT_EQ(SezioneBrano(casa.file("canzoni/x/../brano.mid")), "Brano_" + platform::Md5DiTesto(assoluto));
    const std::string relativo = "rel/brano.wav";
    EXPECT_EQ(ChiaveBrano(relativo),
              "Audio_" + platform::Md5DiTesto((std::filesystem::current_path() / relativo).string()));
    EXPECT_EQ(PercorsoIniAudioMidi(), casa.file("tobrisa_audio_midi.ini"));
}

TEST(ImpostazioniAudioMidi, FirstOpeningReadsNothingAndWritesTheStartState) {
    CasaProva casa;
    const std::string ini = PercorsoIniAudioMidi();
    TImpostazioniGenerali generali;
    generali.SoundFontPath = "  /sf/a.sf2 ";
    EXPECT_FALSE(CaricaImpostazioniGenerali(ini, generali, kVoci));
    std::string stato;
    ASSERT_TRUE(SalvaImpostazioniGenerali(ini, generali, stato)) << stato;
    EXPECT_EQ(LeggiTesto(ini),
              "[Generale]\nSoundFontPath=/sf/a.sf2\nUsaSoundFont=1\nUsaStileVarianteMidi=0\n"
              "UsaMandataRiverberoMidi=0\nUsaKitBatteriaMidi=0\nStileVarianteMidi=0\nMandataRiverberoMidi=0\n"
              "KitBatteriaMidi=0\nCorrezioneMidiPulizia=0\nCorrezioneMidiFamiglie=0\nCorrezioneMidiGroove=0\n"
              "CorrezioneMidiBatteria=0\nCorrezioneMidiSmussaCC=0\nCorrezioneMidiPiano=0\n"
              "CorrezioneMidiRespiroFiati=0\nCorrezioneMidiRaddoppio=0\nCorrezioneMidiCoriArchi=0\n");
}

TEST(ImpostazioniAudioMidi, GeneralSectionDefaultsAndClamps) {
    struct Caso {
        const char* nome;
        const char* testo;
        bool usaSoundFont;
        const char* soundFont;
        bool usaStile;
        int32_t stile;
        int32_t kit;
        bool correzioni;  // all nine
    };
    const Caso casi[] = {
        {"no correction keys turns all on", "[Generale]\nUsaSoundFont=0\n", false, "tenuto", true, 2, 1, true},
        {"style 99 is the last", "[Generale]\nStileVarianteMidi=99\nKitBatteriaMidi=-1\n", true, "tenuto", true, 14, 0,
         true},
        {"style -3 is Originale", "[Generale]\nStileVarianteMidi=-3\nSoundFontPath=/x.sf2\n", true, "/x.sf2", true, 0, 1,
         true},
        {"stored values", "[Generale]\nUsaStileVarianteMidi=0\nStileVarianteMidi=5\nCorrezioneMidiPulizia=0\n"
         "CorrezioneMidiFamiglie=0\nCorrezioneMidiGroove=0\nCorrezioneMidiBatteria=0\nCorrezioneMidiSmussaCC=0\n"
         "CorrezioneMidiPiano=0\nCorrezioneMidiRespiroFiati=0\nCorrezioneMidiRaddoppio=0\nCorrezioneMidiCoriArchi=0\n",
         true, "tenuto", false, 5, 1, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        CasaProva casa;
        ScriviTesto(PercorsoIniAudioMidi(), c.testo);
        TImpostazioniGenerali g;
        g.SoundFontPath = "tenuto";
        g.Varianti.StileVarianteMidi = 2;
        g.Varianti.KitBatteriaMidi = 1;
        ASSERT_TRUE(CaricaImpostazioniGenerali(PercorsoIniAudioMidi(), g, kVoci));
        EXPECT_EQ(g.UsaSoundFont, c.usaSoundFont);
        EXPECT_EQ(g.SoundFontPath, c.soundFont);
        EXPECT_EQ(g.Varianti.UsaStileVarianteMidi, c.usaStile);
        EXPECT_TRUE(g.Varianti.UsaMandataRiverberoMidi);
        EXPECT_EQ(g.Varianti.StileVarianteMidi, c.stile);
        EXPECT_EQ(g.Varianti.KitBatteriaMidi, c.kit);
        for (bool on : g.Varianti.Correzioni) EXPECT_EQ(on, c.correzioni);
    }
}

TEST(ImpostazioniAudioMidi, SongSectionRoundTripAndDefaults) {
    CasaProva casa;
    const std::string ini = PercorsoIniAudioMidi();
    const std::string midi = casa.file("brano.mid");
    ScriviTesto(midi, "MThd");
    TImpostazioniBrano brano;
    brano.EscludiCanali = true;
    brano.Varianti.StileVarianteMidi = 3;
    brano.Varianti.Correzioni[4] = true;
    brano.Canali = {{0, true, 80, 2, 5}, {9, false, 100, 0, 0}};
    std::string stato;
    ASSERT_TRUE(SalvaImpostazioniBrano(ini, "  " + midi + " ", brano, stato)) << stato;
    const std::string sezione = SezioneBrano(midi);
    EXPECT_EQ(LeggiTesto(ini),
              "[" + sezione + "]\nPercorsoMidi=" + midi +
                  "\nEscludiCanali=1\nVolumeMidi=0\nTonalitaMidi=0\nProgrammaGM=0\nUsaStileVarianteMidi=0\n"
                  "UsaMandataRiverberoMidi=0\nUsaKitBatteriaMidi=0\nStileVarianteMidi=3\nMandataRiverberoMidi=0\n"
                  "KitBatteriaMidi=0\nCorrezioneMidiPulizia=0\nCorrezioneMidiFamiglie=0\nCorrezioneMidiGroove=0\n"
                  "CorrezioneMidiBatteria=0\nCorrezioneMidiSmussaCC=1\nCorrezioneMidiPiano=0\n"
                  "CorrezioneMidiRespiroFiati=0\nCorrezioneMidiRaddoppio=0\nCorrezioneMidiCoriArchi=0\n"
                  "Canale_0=1\nVolumeCanale_0=80\nTrasposizioneCanale_0=2\nProgrammaCanale_0=5\n"
                  "Canale_9=0\nVolumeCanale_9=100\nTrasposizioneCanale_9=0\nProgrammaCanale_9=0\n");

    // Read back into rows with other defaults: stored keys win, a channel never stored keeps
    // its current values and counts as included, a transposition out of range is clamped.
    ScriviTesto(ini, LeggiTesto(ini) + "TrasposizioneCanale_3=40\nVolumeCanale_3=300\n");
    TImpostazioniBrano letto;
    letto.VolumeMidi = true;
    letto.Varianti.KitBatteriaMidi = 2;
    letto.Canali = {{0, false, 1, 1, 1}, {3, false, 90, 0, 7}, {5, false, 70, -1, 9}};
    ASSERT_TRUE(CaricaImpostazioniBrano(ini, midi, letto, kVoci));
    EXPECT_TRUE(letto.EscludiCanali);
    EXPECT_FALSE(letto.VolumeMidi);
    EXPECT_EQ(letto.Varianti.StileVarianteMidi, 3);
    EXPECT_EQ(letto.Varianti.KitBatteriaMidi, 0);
    EXPECT_TRUE(letto.Varianti.Correzioni[4]);
    const auto riga = [](const TCanaleBrano& c) {
        return std::to_string(c.Canale) + ":" + std::to_string(c.Incluso) + "," + std::to_string(c.Volume) + "," +
               std::to_string(c.Trasposizione) + "," + std::to_string(c.Programma);
    };
    std::vector<std::string> righe;
    for (const auto& c : letto.Canali) righe.push_back(riga(c));
    EXPECT_EQ(righe, (std::vector<std::string>{"0:1,80,2,5", "3:1,300,12,7", "5:1,70,-1,9"}));

    // A song never stored keeps everything it holds.
    TImpostazioniBrano altro;
    altro.ProgrammaGM = true;
    altro.Varianti.StileVarianteMidi = 6;
    ASSERT_TRUE(CaricaImpostazioniBrano(ini, casa.file("altro.mid"), altro, kVoci));
    EXPECT_TRUE(altro.ProgrammaGM);
    EXPECT_EQ(altro.Varianti.StileVarianteMidi, 6);

    TImpostazioniBrano vuoto;
    EXPECT_TRUE(SalvaImpostazioniBrano(ini, "   ", vuoto, stato));
    EXPECT_FALSE(CaricaImpostazioniBrano(casa.file("manca.ini"), midi, vuoto, kVoci));
}

TEST(ImpostazioniAudioMidi, DestinationsPerRecording) {
    CasaProva casa;
    const std::string ini = PercorsoIniAudioMidi();
    const std::string audio = casa.file("rec.wav");
    EXPECT_EQ(LeggiDestinazioneMidi(ini, audio), "");
    ScriviDestinazioneMidi(ini, audio, casa.file("uno/a.mid"));
    ScriviDestinazioneMidi(ini, audio, casa.file("due/x/../b.MID"));
    EXPECT_EQ(LeggiDestinazioneMidi(ini, audio), casa.file("due/b.MID"));
    EXPECT_EQ(LeggiTesto(ini), "[DestinazioniAudio]\n" + ChiaveBrano(audio) + "=" + casa.file("due/b.MID") + "\n");
    ScriviDestinazioneMidi(ini, audio, casa.file("tre.midi"));
    EXPECT_EQ(LeggiDestinazioneMidi(ini, audio), "");
    ScriviDestinazioneMidi(ini, "", casa.file("quattro.mid"));
    ScriviDestinazioneMidi("", audio, casa.file("quattro.mid"));
    EXPECT_EQ(LeggiDestinazioneMidi(ini, ""), "");

    // Two destinations of one recording: one entry, two song sections.
    TImpostazioniBrano brano;
    std::string stato;
    SalvaImpostazioniBrano(ini, casa.file("uno/a.mid"), brano, stato);
    SalvaImpostazioniBrano(ini, casa.file("due/b.mid"), brano, stato);
    const std::string testo = LeggiTesto(ini);
    EXPECT_NE(testo.find("[" + SezioneBrano(casa.file("uno/a.mid")) + "]"), std::string::npos);
    EXPECT_NE(testo.find("[" + SezioneBrano(casa.file("due/b.mid")) + "]"), std::string::npos);
    EXPECT_EQ(testo.find(ChiaveBrano(audio)), testo.rfind(ChiaveBrano(audio)));
}

TEST(ImpostazioniAudioMidi, SaveFailuresGiveTheStatusInTheLanguage) {
    CasaProva casa;
    std::filesystem::create_directories(casa.file("cartella.ini"));
    std::string stato;
    SetLanguage(langEN);
    EXPECT_FALSE(SalvaImpostazioniGenerali(casa.file("cartella.ini"), {}, stato));
    EXPECT_EQ(stato.rfind("Could not save general settings: ", 0), 0u) << stato;
    SetLanguage(langIT);
    EXPECT_FALSE(SalvaImpostazioniBrano(casa.file("cartella.ini"), casa.file("a.mid"), {}, stato));
    EXPECT_EQ(stato.rfind("Non è stato possibile salvare le impostazioni del brano: ", 0), 0u) << stato;
}

// The engine's speed measured here, beside the other sections, which it leaves alone.
TEST(ImpostazioniAudioMidi, EngineSpeedOfThisMachine) {
    CasaProva casa;
    const std::string ini = PercorsoIniAudioMidi();
    EXPECT_EQ(LeggiVelocitaNotarel(ini), 0);
    ScriviDestinazioneMidi(ini, casa.file("rec.wav"), casa.file("a.mid"));
    ScriviVelocitaNotarel(ini, 0.25);
    ScriviVelocitaNotarel(ini, 0);  // a run that measured nothing keeps the earlier speed
    EXPECT_EQ(LeggiVelocitaNotarel(ini), 0.25);
    EXPECT_EQ(LeggiTesto(ini), "[DestinazioniAudio]\n" + ChiaveBrano(casa.file("rec.wav")) + "=" + casa.file("a.mid") +
                                   "\n\n[StimaNotarel]\nSecondiPerSecondoAudio=0.25\n");
    ScriviTesto(ini, "[StimaNotarel]\nSecondiPerSecondoAudio=-3\n");
    EXPECT_EQ(LeggiVelocitaNotarel(ini), 0);
}
