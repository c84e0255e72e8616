#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The studio preview ("Pre-Ascolta", engines 1 and 2) renders its channels through the same
// channel jobs and render pool as "Crea File Audio" (preparazione_canali.h,
// render_parallelo.h); handing them this record switches them to the preview's rules: stems
// "<base>_preview_mix_ch<n>.wav", no status per channel, the missing grid banks named, the
// drums started first, its own status texts, a fluidsynth stem judged by its file alone, a
// channel whose renderer cannot be started left out at once, renderers stopped without
// waiting, and the balancing left to the preview job.
struct TModoPreascoltoCanali {
    // Engine 2 with the SFZ engine available: .sfz banks through sfizz_render. Engine 2
    // without it renders its .sf2 channels like engine 1 and leaves the .sfz ones out.
    bool MotoreSfz = false;
    uint64_t InizioMs = 0;  // TickCountMs at the start of the preview, for the timing lines
    // The time-estimate suffix of the status line; may be empty.
    std::function<std::string()> TestoAvanzamento;

    // Where the channel jobs name the grid banks not found, as "ch3 (piano.sf2), ch5
    // (archi.sfz)"; may be null.
    std::string* SoundFontMancanti = nullptr;
    // Set by the channel jobs: channels with an .sfz bank were left out for lack of the SFZ
    // engine.
    bool SfzEsclusi = false;
};
