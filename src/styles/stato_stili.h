#pragma once

// Switches of the style engine that the window sets before a transformation.
struct TStatoStili {
    // The drum bank in use has a brush kit (the ballad picks it).
    bool StileKitSpazzole = false;
};

extern TStatoStili StatoStili;

void ReimpostaStatoStili();
