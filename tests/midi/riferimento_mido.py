"""Reads MIDI files with mido and prints what the real-file tests compare against.

Usage: riferimento_mido.py FILE...

One block per file, in argument order:
    FILE <path>
    ERROR <reason>                      when mido rejects the file (nothing else follows)
    TRACK <index> <events> <sha1>       per track: digest of "tick message-bytes" lines
    NOTE <channel> <tick> <note> <velocity>   every note-on with velocity above 0
    END
Ticks are absolute within the event's track.
"""

import hashlib
import sys

import mido


def righe_traccia(traccia):
    tick = 0
    for msg in traccia:
        tick += msg.time
        yield tick, msg


def blocco(percorso):
    righe = ["FILE " + percorso]
    try:
        midi = mido.MidiFile(percorso)
    except Exception as errore:  # mido rejects many damaged files; each is reported
        righe.append("ERROR %s: %s" % (type(errore).__name__, errore))
        righe.append("END")
        return righe
    note = []
    for indice, traccia in enumerate(midi.tracks):
        digest = hashlib.sha1()
        for tick, msg in righe_traccia(traccia):
            digest.update(("%d %s\n" % (tick, bytes(msg.bytes()).hex())).encode())
            if msg.type == "note_on" and msg.velocity > 0:
                note.append("NOTE %d %d %d %d" % (msg.channel, tick, msg.note, msg.velocity))
        righe.append("TRACK %d %d %s" % (indice, len(traccia), digest.hexdigest()))
    righe.extend(note)
    righe.append("END")
    return righe


def main():
    uscita = sys.stdout
    for percorso in sys.argv[1:]:
        uscita.write("\n".join(blocco(percorso)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
