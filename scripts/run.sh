#!/usr/bin/env bash
# Sets up, builds and starts Tobrisa. An optional MIDI/KAR file is opened at start.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/bin/tobrisa" "$@"
