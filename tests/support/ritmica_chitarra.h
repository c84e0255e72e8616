#pragma once
// A rhythm guitar as sequencers write it: twelve bars of sixteenths on a riff that strikes
// some pitches again and again, every bar under the sustain pedal. The per-channel chain must
// keep such a part's attacks.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/traccia_midi.h"
#include "support/canzone_prova.h"
#include "support/note_traccia.h"

namespace ritmica_chitarra {

inline constexpr uint8_t kCanale = 2;
inline constexpr int64_t kSedicesimo = 120;  // at 480 ticks per quarter, 120 bpm

inline constexpr uint8_t kCanaleEco = 3;

// Channel 3 with the given program; each note lasts durata ticks (120: it touches the next,
// more: the pitch is struck again while it still sounds, as under a held pedal). A bass on
// channel 1 plays the roots on the beats. With eco above 0, channel 4 repeats the guitar
// that many ticks later, softer: an echo whose main part the isolation merges it into.
inline std::string Scrivi(const std::string& percorso, uint8_t programma, int64_t durata, int64_t eco = 0) {
    namespace cp = canzone_prova;
    constexpr uint8_t kRiff[16] = {40, 40, 40, 43, 40, 40, 45, 45, 40, 40, 40, 43, 47, 47, 45, 43};
    TArrayEventi guida = {cp::Tempo(0, 500000), Meta(0, 0x58, {4, 2, 24, 8})};
    TArrayEventi chitarra = {cp::Programma(0, kCanale, programma), cp::Controllo(0, kCanale, 7, 100)};
    if (eco > 0) chitarra.push_back(cp::Programma(0, kCanaleEco, programma));
    TArrayEventi basso = {cp::Programma(0, 0, 33)};
    for (int64_t battuta = 0; battuta < 12; ++battuta) {
        const int64_t inizio = battuta * 16 * kSedicesimo;
        chitarra.push_back(cp::Controllo(inizio, kCanale, 64, 127));
        for (int64_t i = 0; i < 16; ++i) {
            cp::AggiungiNota(chitarra, inizio + i * kSedicesimo, durata, kCanale, kRiff[i],
                             static_cast<uint8_t>(i % 4 == 0 ? 112 : 92));
            if (eco > 0) cp::AggiungiNota(chitarra, inizio + i * kSedicesimo + eco, durata, kCanaleEco, kRiff[i], 60);
        }
        chitarra.push_back(cp::Controllo(inizio + 16 * kSedicesimo - 20, kCanale, 64, 0));
        for (int64_t q = 0; q < 4; ++q) cp::AggiungiNota(basso, inizio + q * 4 * kSedicesimo, 400, 0, 28, 100);
    }
    return cp::ScriviCanzone(percorso, {guida, chitarra, basso});
}

// The guitar's notes in a file, all tracks merged.
inline std::vector<note_traccia::TNotaSuonata> Note(const std::string& file) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidi(file, divisione, eventi)) return {};
    OrdinaEventi(eventi);
    return note_traccia::NoteSuonate(eventi, kCanale);
}

// How many of the source's attacks the result still strikes within a quarter of a sixteenth.
inline size_t AttacchiRimasti(const std::vector<note_traccia::TNotaSuonata>& sorgente,
                              const std::vector<note_traccia::TNotaSuonata>& risultato) {
    std::vector<int64_t> inizi;
    for (const auto& n : risultato) inizi.push_back(n.Inizio);
    std::sort(inizi.begin(), inizi.end());
    size_t rimasti = 0;
    for (const auto& n : sorgente) {
        const auto vicino = std::lower_bound(inizi.begin(), inizi.end(), n.Inizio - kSedicesimo / 4);
        if (vicino != inizi.end() && *vicino <= n.Inizio + kSedicesimo / 4) ++rimasti;
    }
    return rimasti;
}

// The longest note of a list, in ticks (an open note counts as 0).
inline int64_t NotaPiuLunga(const std::vector<note_traccia::TNotaSuonata>& note) {
    int64_t massima = 0;
    for (const auto& n : note) massima = std::max(massima, n.Fine - n.Inizio);
    return massima;
}

}  // namespace ritmica_chitarra
