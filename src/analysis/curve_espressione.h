#pragma once
#include <cstdint>
#include <vector>

#include "analysis/confini_pedale.h"

// The gestures a player adds by instrument family, applied by the humanising rewrite to each
// rebuilt track body of a melodic channel. Each sub-pass reads the body into events, adds or
// moves events, and replaces the body only with a complete new one: true when it did.

// Holds each note a little into what follows it: up to one step (a beat divided by
// passiPerBattito) and at most half the gap to the channel's next note, never over a pedal
// or release boundary; notes struck under program 120 are left as they are. The body is
// rewritten in order even when no note moved.
bool EstendiFineNote(std::vector<uint8_t>& traccia, uint16_t divisione, int32_t passiPerBattito, int32_t programma,
                     const TConfiniPedale& confini);

// Bowed strings slide between close legato notes: a gap of at most scartoMassimo ticks and an
// interval of 1 to intervalloMassimo semitones get portamento on the new note.
bool PortamentoArchi(std::vector<uint8_t>& traccia, uint16_t divisione, int32_t scartoMassimo, int32_t intervalloMassimo,
                     int32_t tempoPortamento);

// Long string notes (at least durataMinima ticks) without expression of their own get an
// expression swell from inizio to picco, a gentle random flutter while they sound and a
// delayed vibrato (modulation around centro, from numeratore/denominatore of the note on);
// no expression is added inside a written fade of the part. Draws from the shared generator.
bool GonfiaVibratoArchi(std::vector<uint8_t>& traccia, uint16_t divisione, int64_t durataMinima, int32_t profondita,
                        int32_t centro, int32_t numeratore, int32_t denominatore, int32_t inizio, int32_t picco);
