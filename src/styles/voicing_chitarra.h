#pragma once
#include <cstdint>
#include <vector>

// Notes of the ballad's guitar, one chord or one track at a time.
struct TNotaStile {
    int64_t Inizio = 0;
    int64_t Fine = 0;
    int32_t Altezza = 0;
    int32_t Velocity = 0;
};

struct TNotaOut {
    int64_t Inizio = 0;
    int64_t Fine = 0;
    int32_t Altezza = 0;
    int32_t Velocity = 0;
    int32_t Gruppo = 0;  // the chord it came from
    bool Pennata = false;
};

// An open first-position voicing of the chord on the six strings (bass on E, A or D, frets
// 0-4, at most four fingers); the tension pitch classes are kept once at the top. False
// when no playable voicing of four strings or more exists.
bool VoicingAperto(const std::vector<TNotaStile>& accordo, const std::vector<int32_t>& tensioni,
                   std::vector<TNotaStile>& risultato);
