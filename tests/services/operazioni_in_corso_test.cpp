/*
 * Checks the warning that lists the work still running before the program closes. Each window
 * registers a function that tells whether it is busy; ElencoOperazioniInCorso asks them and builds
 * one line for each busy window, and AvvisaOperazioneInCorso shows the list in a dialog, which
 * DialoghiFinti records.
 */
#include "services/operazioni_in_corso.h"

#include <gtest/gtest.h>

#include "services/lingua.h"
#include "support/dialoghi_finti.h"

namespace {

class OperazioniInCorso : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage(langIT); }
    void TearDown() override {
        // The registered functions hold a pointer to this fixture, so they must be removed before
        // it is destroyed. Windows that were never registered, or already removed, are passed too.
        for (int f = foVelisto; f <= foInventaAudio; ++f) TogliFinestraOperazioni(static_cast<TFinestraOperazioni>(f));
        SetLanguage(langIT);
    }

    // Every window exists; the flags say which is busy.
    void Registra() {
        for (int f = foVelisto; f <= foInventaAudio; ++f) {
            // The flag is read when the window is asked, so a test can set it after Registra.
            RegistraFinestraOperazioni(static_cast<TFinestraOperazioni>(f), [this, f] { return occupate[f]; });
        }
    }

    // Indexed by the window's enum value, so the size must cover foInventaAudio.
    bool occupate[5] = {false, false, false, false, false};
    DialoghiFinti dialoghi;
};

TEST_F(OperazioniInCorso, NothingRunningShowsNothing) {
    EXPECT_EQ(ElencoOperazioniInCorso(), "");
    Registra();
    EXPECT_EQ(ElencoOperazioniInCorso(), "");
    // An empty list must open no dialog.
    AvvisaOperazioneInCorso();
    EXPECT_TRUE(dialoghi.Chiamate.empty());
}

TEST_F(OperazioniInCorso, LinesFollowTheFixedOrderWhateverAsksFirst) {
    Registra();
    // The flags are set in the reverse of the expected order of the lines.
    occupate[foBrevinto] = true;
    occupate[foVelisto] = true;
    AvvisaOperazioneInCorso();
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo,
              "Tobrisa sta ancora lavorando:\n\n"
              "- Velisto: creazione del video in corso\n"
              "- Brevinto: creazione del file audio in corso\n"
              "\nAttendi il termine dell'operazione (o fermala) prima di chiudere.");
}

TEST_F(OperazioniInCorso, EnglishAndEveryWindow) {
    Registra();
    for (bool& o : occupate) o = true;
    SetLanguage(langEN);
    EXPECT_EQ(ElencoOperazioniInCorso(),
              "- Velisto: video creation in progress\n"
              "- Brevinto: audio file creation in progress\n"
              "- Dalvento Lyrics: synchronization in progress\n"
              "- Audio to MIDI: conversion in progress\n"
              "- Invent from audio: generation in progress\n");
    AvvisaOperazioneInCorso();
    ASSERT_EQ(dialoghi.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi.Chiamate[0].Testo.rfind("Tobrisa is still working:\n\n- Velisto", 0), 0u);
    EXPECT_NE(dialoghi.Chiamate[0].Testo.find("in progress\n\nWait for the operation to finish (or stop it) before closing."),
              std::string::npos);
}

TEST_F(OperazioniInCorso, AWindowThatIsGoneIsNotAsked) {
    Registra();
    occupate[foTrasformaAudioMidi] = true;
    occupate[foDalventolyr] = true;
    // Its flag stays true, so the missing line can only come from the removal.
    TogliFinestraOperazioni(foTrasformaAudioMidi);
    EXPECT_EQ(ElencoOperazioniInCorso(), "- Dalvento Lyrics: sincronizzazione in corso\n");
}

}  // namespace
