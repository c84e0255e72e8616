#pragma once
#include <cstdint>
#include <vector>

#include "midi/correttore_tipi.h"

// The note pairs of one channel of one track, as the note-length passes of the expression
// corrector see them: a note-on replaced by a later note-on of its pitch before its note-off
// takes part in nothing, and so does a note without note-off.
struct TCoppiaNota {
    size_t On = 0;   // index of the note-on in the track
    size_t Off = 0;  // index of its note-off
};

using TCoppieNote = std::vector<TCoppiaNota>;

// The pairs sorted by the note-on's tick (equal ticks in the order of their note-offs).
TCoppieNote CoppieNoteCanale(const TArrayEventi& traccia, uint8_t canale);

// Appends a pitch-bend event (value clamped to 0..16383) that sorts after the file's own events
// at its tick; the track is not sorted.
void AggiungiBendGlissato(TArrayEventi& traccia, uint8_t canale, int64_t tick, int32_t valore);

// The family steps that follow the note lengths on one channel: velocity smoothing with the
// legato overlap of winds, and their chromatic runs turned into one note with a bend glide.
void LegatoVelocitaFiati(const TCorsaCorrettore& corsa, TArrayEventi& traccia, const TCoppieNote& coppie,
                         std::vector<uint8_t>& velocitaSalvate);
void GlissatiCromaticiFiati(const TCorsaCorrettore& corsa, TArrayEventi& traccia, uint8_t canale,
                            const TCoppieNote& coppie, const std::vector<uint8_t>& velocitaSalvate);
