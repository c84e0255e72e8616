#pragma once
#include <cstdint>

// Asks the role map whether a channel (0-based) may be doubled: never the lead, and
// accompaniment in most of the seconds it plays.
using TConsentiRaddoppio = bool (*)(int32_t canale);

// What the doubling module shares with the role balancing.
struct TStatoRaddoppio {
    // The role map's answer, installed by the role balancing; with none installed there is no
    // role map to ask, and no channel may be doubled.
    TConsentiRaddoppio HookConsentiRaddoppio = nullptr;
};

// The one process-wide state of the module.
extern TStatoRaddoppio StatoRaddoppio;

// Back to the start: no role map.
void ReimpostaStatoRaddoppio();
