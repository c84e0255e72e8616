#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "balance/profilo_loudness.h"

// The stem loudness measured during this run, so that a stem that has not changed is never
// measured twice. Memory only, GUI thread only, never trimmed.

struct TVoceCacheLoudness {
    std::string ChiaveFile;
    double Lufs = -999.0;  // -999: not measured
    TProfiloLoudness Profilo;
};

// The file's path as given, its size, its modification time in nanoseconds and its inode,
// joined by "|". A stem rewritten within the same second at the same size, or replaced by a
// processed copy, still gets a new key. "" when the file cannot be found.
std::string ChiaveCacheLoudness(const std::string& percorso);

// The index of the entry with exactly that key; -1 for none and for the empty key.
int32_t CercaCacheLoudness(const std::string& chiave);

// The entry at an index given by CercaCacheLoudness.
const TVoceCacheLoudness& VoceCacheLoudness(int32_t indice);

// Stores a measurement under its key (replacing the entry of that key); nothing for the
// empty key.
void MemorizzaCacheLoudness(const std::string& chiave, double lufs, const TProfiloLoudness& profilo);

// Forgets every measurement (tests).
void AzzeraCacheLoudness();
