#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "balance/profilo_loudness.h"

// One stem of a run of the channel level balancing: what the run measures and decides about
// it, step by step.
struct TStemBilancio {
    std::string Percorso;
    std::string Nome;          // file name without folder
    double Lufs = -999.0;      // integrated loudness as measured
    TProfiloLoudness Profilo;  // 100 ms momentary loudness, dB
    double Fattore = 1.0;      // user volume, linear
    double Livello = -999.0;   // LUFS at 100 % user volume
    bool Incluso = false;      // counted by the balancing
    int32_t Programma = -1;    // GM 0..127, 128 drums, -1 unknown
    double Guadagno = 0.0;     // static gain, dB
    TProfiloLoudness Curva;    // role curve, dB, without the static gain
    std::string Script;        // command script of the stem, "" none
};

// One field of every stem, in stem order, for the measures and decisions that take a list
// per field.
template <typename T>
std::vector<T> CampoStem(const std::vector<TStemBilancio>& stem, T TStemBilancio::*campo) {
    std::vector<T> valori;
    valori.reserve(stem.size());
    for (const TStemBilancio& s : stem) valori.push_back(s.*campo);
    return valori;
}
