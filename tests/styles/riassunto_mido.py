"""Prints what mido reads in every MIDI file named on the command line, for the style tests.

Usage: riassunto_mido.py FILE...

For each file, in argument order, the lines:
    FILE <path>
    TRACK <index> <messages> <end-of-track count> <1 when the last message is the end of track>
    TEMPO <number of set_tempo messages>
    NOTES <channel 1-16> <note-ons with velocity above 0>        (channels with notes only)
    PROGRAM <channel 1-16> <first program change, 0-based>      (channels with one only)
    ERROR <path>                                                 when mido cannot read it
"""

import sys

import mido


def riassunto(percorso):
    file = mido.MidiFile(percorso)
    righe = ["FILE " + percorso]
    tempi = 0
    note = {}
    programmi = {}
    for indice, traccia in enumerate(file.tracks):
        fini = sum(1 for m in traccia if m.type == "end_of_track")
        ultima = 1 if traccia and traccia[-1].type == "end_of_track" else 0
        righe.append("TRACK %d %d %d %d" % (indice, len(traccia), fini, ultima))
        for m in traccia:
            if m.type == "set_tempo":
                tempi += 1
            elif m.type == "note_on" and m.velocity > 0:
                note[m.channel + 1] = note.get(m.channel + 1, 0) + 1
            elif m.type == "program_change" and m.channel + 1 not in programmi:
                programmi[m.channel + 1] = m.program
    righe.append("TEMPO %d" % tempi)
    righe += ["NOTES %d %d" % (c, n) for c, n in sorted(note.items())]
    righe += ["PROGRAM %d %d" % (c, p) for c, p in sorted(programmi.items())]
    return righe


def main():
    for percorso in sys.argv[1:]:
        try:
            print("\n".join(riassunto(percorso)))
        except Exception:
            print("ERROR " + percorso)


if __name__ == "__main__":
    main()
