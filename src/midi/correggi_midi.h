#pragma once
#include <string>

// Makes a transcribed MIDI file safe to play: drops overlapping and stray note events,
// closes the notes and pedals left open at the end of each track, gives the first track the
// tempo, time and key signatures it lacks and brings extreme average velocities into range.
// The output name ("corrected_" in the temporary folder) is set before anything is read,
// whatever the result; true only when the whole file was written there.
bool CorreggiMidi(const std::string& nomeIngresso, std::string& nomeUscita);
