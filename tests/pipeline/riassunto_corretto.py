"""Prints what mido reads in a corrected MIDI, for the export tests.

Usage: riassunto_corretto.py FILE

Lines:
    FILE <format> <tracks> <ticks per beat> <1 when the last message of every track is the end of track>
    NOTES <channel 1-16> <note-ons with velocity above 0> <lowest note> <highest note>
    CC7 <channel 1-16> <tick>:<value> ...                   (absolute ticks, in file order)
    ERROR <message>                                          when mido cannot read it
"""

import sys

import mido


def riassunto(percorso):
    file = mido.MidiFile(percorso)
    fine = all(len(t) > 0 and t[-1].type == "end_of_track" for t in file.tracks)
    righe = ["FILE %d %d %d %d" % (file.type, len(file.tracks), file.ticks_per_beat, 1 if fine else 0)]
    note = {}
    volumi = {}
    for traccia in file.tracks:
        tick = 0
        for m in traccia:
            tick += m.time
            if m.type == "note_on" and m.velocity > 0:
                n = note.setdefault(m.channel + 1, [0, 127, 0])
                n[0] += 1
                n[1] = min(n[1], m.note)
                n[2] = max(n[2], m.note)
            elif m.type == "control_change" and m.control == 7:
                volumi.setdefault(m.channel + 1, []).append("%d:%d" % (tick, m.value))
    righe += ["NOTES %d %d %d %d" % (c, n[0], n[1], n[2]) for c, n in sorted(note.items())]
    righe += ["CC7 %d %s" % (c, " ".join(v)) for c, v in sorted(volumi.items())]
    return righe


if __name__ == "__main__":
    try:
        print("\n".join(riassunto(sys.argv[1])))
    except Exception as errore:  # noqa: BLE001 - any failure to read is the answer
        print("ERROR %s" % errore)
