#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Which piano channel of a song is clearly a chordal accompaniment fit to become the
// ballad's guitar, and how busy each beat of the song is.
struct TContestoBallad {
    int32_t Canale = -1;
    int32_t TickPerBattito = 0;
    std::vector<int32_t> Chitarre;  // acoustic guitar channels sounding, per beat
    std::vector<int32_t> Bassi;     // bass channels sounding, per beat
    std::vector<int32_t> Densita;   // channels sounding, per beat
};

bool AnalizzaBallad(const std::string& sorgente, TContestoBallad& contesto, std::string& rapporto);

// True when the tick's beat is busy (an acoustic guitar or more than three channels);
// basso tells whether a bass sounds in it.
bool SpazioBallad(const TContestoBallad& contesto, int64_t tick, bool& basso);
