#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A diagnostic of a styled MIDI against the song it was made from: basses and guitars too
// low, chord notes a semitone against the accompaniment, guitar chords over another bass
// than the piano's, silent gaps while the piano still sounds. It changes nothing.

struct TNotaControllo {
    int64_t Inizio = 0;
    int64_t Fine = 0;
    int32_t Canale = 0;
    int32_t Altezza = 0;  // transposition included
    bool Accordo = false;
};

struct TFattiControllo {
    int32_t Divisione = 480;
    std::vector<std::pair<int64_t, uint32_t>> Tempi;  // in file order
    std::array<int32_t, 16> Programmi{};              // last program change, -1 none
};

// Notes of one channel (-1: all) of a file, with a transposition added; the file facts too
// when asked. False when the file is no MIDI.
bool LettoreNoteControllo(const std::string& percorso, int32_t canale, int32_t trasposizione,
                          std::vector<TNotaControllo>& note, TFattiControllo* fatti = nullptr);

// "Do4" for 60, "Mi1" for 28.
std::string NomeNota(int32_t altezza);

// Appends the lines of the suspicious points (at most 300) and returns how many there are;
// 0 without lines when the styled file cannot be read. The transposition of channel c is
// entry c when there is one.
int32_t ControllaArrangiamento(const std::string& sorgente, const std::string& stile,
                               std::span<const int32_t> trasposizioni, std::vector<std::string>& righe);
