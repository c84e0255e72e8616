// The clean-up of the notes basic-pitch hears, before they go into the MIDI file.
//
// Two notes of one pitch are never joined. The engine follows a note until its pitch has
// stayed quiet for its energy tolerance (11 frames, about 128 ms), or until a later onset of
// the same pitch takes over, and then ends it on the frame before that onset. So a pitch that
// sounds again sooner than the tolerance after a note's end is always a new strike the engine
// heard (a repeated note), never one held note split in two.
'use strict';

const MIN_DURATION_S = 0.03;   // shorter notes are scrap of the onset detection

// The notes in order of their start, without scraps. Notes are {pitchMidi, startTimeSeconds,
// durationSeconds, amplitude}; the input is not changed.
function ripulisci(note) {
  const ordinate = [...note].sort((a, b) => a.startTimeSeconds - b.startTimeSeconds);
  const tenute = ordinate.filter((n) => n.durationSeconds >= MIN_DURATION_S);
  return { tenute, scartate: ordinate.length - tenute.length };
}

module.exports = { ripulisci };
