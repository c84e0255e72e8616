#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
"$root/scripts/setup.sh"
"$root/scripts/fetch-testdata.sh" "$build/testdata"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTOBRISA_SANITIZE=ON -DTOBRISA_WERROR=ON -DTOBRISA_TESTDATA="$build/testdata"
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"

# --- Fuzz regressions -------------------------------------------------------------------
# Every fuzz target (clang, libFuzzer, ASan + UBSan; its own build in build-fuzz) runs once
# over its committed seeds and its saved findings, so a mended fault stays mended.
"$root/scripts/fuzz.sh" --regressioni
# --- end of fuzz regressions ------------------------------------------------------------
