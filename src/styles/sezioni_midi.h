#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "styles/midi_stile.h"

// Verse-like and chorus-like stretches of a song found from its MIDI alone: four-bar
// phrases grouped by their pitch-class profile.
struct TSezioneMidi {
    int64_t Inizio = 0;  // a bar line
    int64_t Fine = 0;    // the first tick after the section (a bar line)
    int32_t Battute = 0;
    int32_t Pattern = 0;   // harmonic pattern, numbered in order of first appearance
    double Densita = 1.0;  // note-ons per phrase against the song's mean; 1.1 and above is dense
};

using TArraySezioni = std::vector<TSezioneMidi>;

bool RilevaSezioniMidi(const std::string& percorso, TArraySezioni& sezioni, std::string& testo);

// Bar length from the last time signature of the file (4/4 without one).
int64_t LunghezzaBattutaStile(const std::vector<TTracciaStile>& tracce, uint16_t divisione);
