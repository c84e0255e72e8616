#pragma once
#include <cstdint>
#include <string>

#include "midi/evento_midi.h"

// What a song's SysEx messages and pitch controllers mean to the tuning checks.

// Whether a SysEx message leaves the pitch as the renderers play it, with the reason in
// Italian (every input gets one). primaDelleNote: no note has started yet; ultimaNota: the
// tick of the song's last note.
bool SysExCompatibileIntonazione(const TEventoMidi& evento, bool primaDelleNote, int64_t ultimaNota,
                                 std::string& motivo);

// No note has started yet, or the event lies after the last note.
bool FuoriDalleNote(const TEventoMidi& evento, bool primaDelleNote, int64_t ultimaNota);

// One tuning log line with the song's off-centre bends, RPN/NRPN/data-entry events and
// SysEx messages; "MIDI non leggibile" when it does not read.
void DiagnosiIntonazioneMidi(const std::string& midi);
