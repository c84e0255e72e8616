"""Prints mido's length in seconds of every MIDI file named on the command line.

Usage: durata_mido.py FILE...

One line per file, in argument order:
    LENGTH <seconds as repr> <path>
    ERROR <path>        when mido cannot read the file or give its length
"""

import sys

import mido


def main():
    for percorso in sys.argv[1:]:
        try:
            durata = mido.MidiFile(percorso).length
        except Exception:  # damaged files and type-2 files have no length for mido
            print("ERROR " + percorso)
            continue
        print("LENGTH %r %s" % (durata, percorso))
    return 0


if __name__ == "__main__":
    sys.exit(main())
