#!/usr/bin/env bash
# Configures and builds Tobrisa the way users run it (RelWithDebInfo, no sanitizers) in the
# folder given first; further arguments go to the configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
shift
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build"
