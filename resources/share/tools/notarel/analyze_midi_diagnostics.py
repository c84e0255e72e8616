"""Finds the passages of a transcribed MIDI file that are often transcribed wrongly.

usage: analyze_midi_diagnostics.py <file.mid> --json <out.json>

Writes {"findings": [...]}, one finding per kind and channel, each with the count, the
channel as the user counts it (1-16), the instrument, the first and last time of the
passage and up to six examples; times are minutes:seconds.tenths. The MIDI file is only read.
"""
import argparse
import json
import sys

import mido

WIND_SHORT_S = 0.060
WIND_RUN_GAP_S = 0.100   # attacks closer than this follow each other in a run
WIND_RUN_MIN = 4         # attacks that make a run
GUITAR_SHORT_S = 0.035
GUITAR_REPEAT_S = 0.070
DRUM_VERY_FAST_S = 0.055
DRUM_QUICK_S = 0.100
MAX_EXAMPLES = 6
DRUM_CHANNEL = 9

GUITARS = ["Nylon Guitar", "Steel Guitar", "Jazz Guitar", "Clean Guitar", "Muted Guitar",
           "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics"]
WINDS = ["Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section",
         "Synth Brass 1", "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
         "Oboe", "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder",
         "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina"]


def timestamp(seconds):
    tenths = int(round(max(seconds, 0.0) * 10))
    minutes, rest = divmod(tenths, 600)
    return "%d:%02d.%d" % (minutes, rest // 10, rest % 10)


def read_notes(path):
    """(start s, end s, channel, pitch, program) of every note, in start order."""
    notes = []
    programs = [0] * 16
    open_notes = {}
    now = 0.0
    for msg in mido.MidiFile(path):
        now += msg.time
        if msg.type == "program_change":
            programs[msg.channel] = msg.program
        elif msg.type == "note_on" and msg.velocity > 0:
            open_notes.setdefault((msg.channel, msg.note), []).append((now, programs[msg.channel]))
        elif msg.type in ("note_off", "note_on"):
            waiting = open_notes.get((msg.channel, msg.note))
            if waiting:
                start, program = waiting.pop(0)
                notes.append((start, now, msg.channel, msg.note, program))
    for (channel, pitch), waiting in open_notes.items():
        notes.extend((start, now, channel, pitch, program) for start, program in waiting)
    notes.sort()
    return notes


def family(channel, program):
    if channel == DRUM_CHANNEL:
        return "drum", "Drums"
    if 24 <= program <= 31:
        return "guitar", GUITARS[program - 24]
    if 56 <= program <= 79:
        return "wind", WINDS[program - 56]
    return None, ""


def finding(kind, channel, instrument, hits, count=None, span=None):
    """hits: (time s, pitch, key, ms) with key "duration_ms" or "gap_ms"; the count and the
    span (first, last time) default to the hits'."""
    examples = [{"at": timestamp(t), "pitch": pitch, key: int(round(ms))}
                for t, pitch, key, ms in hits[:MAX_EXAMPLES]]
    first, last = span or (hits[0][0], hits[-1][0])
    return {"kind": kind, "count": len(hits) if count is None else count, "channel": channel + 1,
            "instrument": instrument, "start": timestamp(first), "end": timestamp(last),
            "examples": examples}


def repeats(notes):
    """(start, pitch, gap s) of every note struck again on its pitch after the previous onset."""
    last = {}
    out = []
    for start, _end, _channel, pitch, _program in notes:
        if pitch in last:
            out.append((start, pitch, start - last[pitch]))
        last[pitch] = start
    return out


def wind_runs(notes):
    """The runs of at least WIND_RUN_MIN attacks each close to the one before, as lists of
    (onset, pitch)."""
    runs = [[]]
    for start, _end, _channel, pitch, _program in notes:
        if runs[-1] and start - runs[-1][-1][0] >= WIND_RUN_GAP_S:
            runs.append([])
        runs[-1].append((start, pitch))
    return [run for run in runs if len(run) >= WIND_RUN_MIN]


def analyse_channel(channel, notes):
    kind_of, instrument = family(channel, notes[0][4])
    found = []

    def add(kind, hits):
        if hits:
            found.append(finding(kind, channel, instrument, hits))

    def short(limit):
        return [(s, p, "duration_ms", (e - s) * 1000) for s, e, _c, p, _g in notes if e - s < limit]

    if kind_of == "wind":
        add("wind_short_notes", short(WIND_SHORT_S))
        runs = wind_runs(notes)
        if runs:
            hits = [(s, p, "gap_ms", (s - b) * 1000) for run in runs for (b, _), (s, p) in zip(run, run[1:])]
            found.append(finding("wind_fast_run", channel, instrument, hits,
                                 count=sum(len(run) for run in runs), span=(runs[0][0][0], runs[-1][-1][0])))
    elif kind_of == "guitar":
        add("guitar_very_short_notes", short(GUITAR_SHORT_S))
        add("guitar_same_pitch_repeats",
            [(s, p, "gap_ms", g * 1000) for s, p, g in repeats(notes) if g < GUITAR_REPEAT_S])
    elif kind_of == "drum":
        hits = repeats(notes)
        add("drum_very_fast_repeats", [(s, p, "gap_ms", g * 1000) for s, p, g in hits if g < DRUM_VERY_FAST_S])
        add("drum_quick_repeats",
            [(s, p, "gap_ms", g * 1000) for s, p, g in hits if DRUM_VERY_FAST_S <= g <= DRUM_QUICK_S])
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("midi")
    parser.add_argument("--json", required=True)
    args = parser.parse_args()
    try:
        notes = read_notes(args.midi)
    except (OSError, ValueError, EOFError, KeyError, IndexError) as e:
        print("Cannot read %s: %s" % (args.midi, e))
        return 1
    findings = []
    for channel in range(16):
        own = [n for n in notes if n[2] == channel]
        if own:
            findings.extend(analyse_channel(channel, own))
    with open(args.json, "w", encoding="utf-8") as f:
        json.dump({"findings": findings}, f, ensure_ascii=False, indent=1)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
