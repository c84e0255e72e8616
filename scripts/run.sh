#!/usr/bin/env bash
# Sets up, builds and starts Tobrisa. An optional MIDI/KAR file is opened at start.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build"
exec "$root/build/bin/tobrisa" "$@"
