"""Reads MIDI files with mido and prints the channel facts the analysis tests compare with.

Usage: riferimento_canali_mido.py FILE...

One block per file, in argument order:
    FILE <path>
    ERROR <reason>          when mido rejects the file (nothing else follows)
    USATI <16 digits>       1 where the channel has a note-on with velocity above 0
    PROGRAMMI <16 numbers>  first program change per channel in file order, -1 for none
    NOTE <16 numbers>       note-ons with velocity above 0 per channel
    END
Each track is read up to its first end-of-track event, as the song analyses do.
"""

import sys

import mido


def blocco(percorso):
    righe = ["FILE " + percorso]
    try:
        midi = mido.MidiFile(percorso)
    except Exception as errore:  # mido rejects many damaged files; each is reported
        return righe + ["ERROR %s: %s" % (type(errore).__name__, errore), "END"]
    usati = [0] * 16
    programmi = [-1] * 16
    note = [0] * 16
    for traccia in midi.tracks:
        for msg in traccia:
            if msg.type == "end_of_track":
                break
            if msg.type == "program_change" and programmi[msg.channel] == -1:
                programmi[msg.channel] = msg.program
            elif msg.type == "note_on" and msg.velocity > 0:
                usati[msg.channel] = 1
                note[msg.channel] += 1
    righe.append("USATI " + "".join(str(u) for u in usati))
    righe.append("PROGRAMMI " + " ".join(str(p) for p in programmi))
    righe.append("NOTE " + " ".join(str(n) for n in note))
    righe.append("END")
    return righe


def main():
    for percorso in sys.argv[1:]:
        sys.stdout.write("\n".join(blocco(percorso)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
