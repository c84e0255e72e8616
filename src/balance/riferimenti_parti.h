#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "balance/registro_render.h"

// Reference renders of registered parts: each part's registered command run once more on the
// song's own channel (isolated and prepared as for its render, transposed the same way), many
// at once, each ending in a WAV or a status word. GUI thread only.

// True when the registered render MIDI plays the same part as the song's channel: same
// division, no notes on other channels, the same first program, at least 8 notes, a note
// count within 15 % and at least 85 % of the song's notes found, shifted by semitoni, within
// a sixteenth of a quarter note.
bool ParteConfrontabile(const std::string& midiBrano, const std::string& midiRender, int32_t canale,
                        int32_t semitoni);

// What the reference renders leave, one entry per requested key in each list: the reference
// WAV, the registered gain in dB and the status word ("" when the WAV was made).
struct TRiferimentiParti {
    TStringheParti Wav;
    TValoriParti Db;
    TStringheParti Stati;
};

// Renders the reference of every non-empty key (a registered stem path) with its
// transposition, at most massimoProcessi at once, into esiti. True when every request reached
// a final state; the caller then owns and deletes the WAVs. False after a cancel of continua
// (which may be empty): no WAV is left and every non-empty key reads "annullato".
bool RenderRiferimentiParti(const std::vector<std::string>& chiavi, const std::string& midi,
                            const std::vector<int32_t>& trasposizioni, int32_t massimoProcessi,
                            const TContinuaParte& continua, TRiferimentiParti& esiti);
