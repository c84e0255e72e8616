#pragma once
#include <cstdint>
#include <span>
#include <string>

// The modified copy of an isolated channel that is humanised and rendered, written in one
// pass over the bytes. The muted channels keep every event but sound no note; every note
// outside the drums moves by the transposition (after a downward transposition guitar and
// bass chords stay above their lowest string and low bass lines stay an octave up, and a
// raised note that lands on a pitch already sounding is dropped with its note-off; notes
// pushed outside 0-127 disappear); choirs become strings when StatoMidiProcessor.CoriInArchi
// is on; velocity-1 chorus notes get the restored velocity (cori_minimi.h); and with level
// balancing on, velocities and channel volumes take the level-balance factors (the bank
// compensation only without humanisation). Key signatures are repaired to their 2-byte form.
//
// modificato is named first: a new temporary "modificated_" file owned by the caller. True
// when the whole file was written; false, with no file, for a missing or malformed header, a
// missing chunk header or a failed write. Appends to StatoMidiProcessor.RecuperoCoriRapporto.
bool CreaMidiModificato(const std::string& sorgente, std::span<const int32_t> canaliMuti, int32_t trasposizione,
                        std::string& modificato, bool umanizzazione);
