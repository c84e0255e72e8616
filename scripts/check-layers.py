#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher layer.

The layers, lowest first; a module may include its own headers and those of the layers
below it. Modules on one row form one layer and may use each other."""
import os
import re
import sys

LAYERS = [
    ["platform"],
    ["services"],
    ["midi"],
    ["analysis"],
    ["audio", "soundfonts", "balance", "styles", "lyrics", "transcription", "ai"],
    ["settings"],
    ["pipeline"],
    ["platform/qt"],
    ["ui", "lyrics/qt", "transcription/qt", "ai/qt", "styles/qt"],
    ["app/qt", "app", "tools"],
]
RANK = {module: rank for rank, row in enumerate(LAYERS) for module in row}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def module_of(path):
    parts = path.split("/")
    if len(parts) > 2 and parts[1] == "qt":
        return parts[0] + "/qt"
    return parts[0]


def violations(src):
    found = []
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.relpath(os.path.join(folder, name), src)
            here = module_of(path)
            if here not in RANK:
                found.append(f"{path}: folder '{here}' has no layer")
                continue
            with open(os.path.join(src, path), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match or "/" not in match.group(1):
                        continue
                    there = module_of(match.group(1))
                    if there in RANK and RANK[there] > RANK[here]:
                        found.append(f"{path}:{number}: {here} includes {match.group(1)} of the higher layer {there}")
    return found


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    found = violations(src)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layer map")
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
