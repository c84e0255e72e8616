#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each of them.
#
#   scripts/fuzz.sh [seconds]     fuzz every target for that long (default 60 s each)
#   scripts/fuzz.sh --regressioni run every target once over its seeds and saved findings
#
# Seeds:       fuzz/seeds/<target>/        (committed; never written)
# Regressions: fuzz/regressions/<target>/  (committed: findings that were mended)
# Corpus:      build-fuzz/corpus/<target>/ (what a run adds; kept between runs)
# Findings:    fuzz/findings/<target>/     (crashes, leaks, timeouts, out-of-memory inputs)
# Logs:        build-fuzz/log/<target>.log
#
# FUZZ_JOBS=n runs n targets at once (default 1); FUZZ_TARGETS="a b" picks targets;
# FUZZ_MAX_LEN caps an input's bytes (default 65536: quadratic costs show only on inputs
# larger than libFuzzer's usual 4 KB).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
modo="fuzz"
secondi=60
if [ "${1:-}" = "--regressioni" ]; then
  modo="regressioni"
elif [ -n "${1:-}" ]; then
  secondi="$1"
fi

"$root/scripts/setup.sh"
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOBRISA_FUZZ=ON >/dev/null
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for f in "$root"/fuzz/*.cpp; do
    nome="$(basename "$f" .cpp)"
    [ "$nome" = "file_fuzz" ] || targets+=("$nome")
  done
fi

# Every seed and saved finding once; any fault fails the step.
regressioni() {
  local t="$1" file=()
  for d in "$root/fuzz/seeds/$t" "$root/fuzz/regressions/$t"; do
    [ -d "$d" ] && while IFS= read -r -d '' f; do file+=("$f"); done < <(find "$d" -type f -print0 | sort -z)
  done
  if [ ${#file[@]} -eq 0 ]; then
    echo "$t: nessun seme" >&2
    return 1
  fi
  if "$build/bin/fuzz_$t" -timeout=30 -rss_limit_mb=2048 "${file[@]}" >"$build/log/$t.regressioni.log" 2>&1; then
    echo "$t: ${#file[@]} file ok"
  else
    echo "$t: FALLITO (vedi $build/log/$t.regressioni.log)" >&2
    return 1
  fi
}

fuzz() {
  local t="$1"
  local corpus="$build/corpus/$t" trovati="$root/fuzz/findings/$t"
  mkdir -p "$corpus" "$trovati"
  local semi=("$root/fuzz/seeds/$t")
  [ -d "$root/fuzz/regressions/$t" ] && semi+=("$root/fuzz/regressions/$t")
  # A fault ends the run of its target; the others go on.
  "$build/bin/fuzz_$t" -max_total_time="$secondi" -max_len="${FUZZ_MAX_LEN:-65536}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -artifact_prefix="$trovati/" "$corpus" "${semi[@]}" >"$build/log/$t.log" 2>&1 || true
  local esecuzioni copertura
  esecuzioni="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/log/$t.log" | grep -o '[0-9]*$' || echo '?')"
  copertura="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$build/log/$t.log" | tail -1 || true)"
  echo "$t: esecuzioni ${esecuzioni:-?}, ${copertura:-cov ?}, reperti $(find "$trovati" -type f | wc -l)"
}

mkdir -p "$build/log"
stato=0
pids=()
for t in "${targets[@]}"; do
  if [ "$modo" = "regressioni" ]; then
    regressioni "$t" || stato=1
  else
    fuzz "$t" &
    pids+=($!)
    if [ ${#pids[@]} -ge "${FUZZ_JOBS:-1}" ]; then
      wait "${pids[0]}"
      pids=("${pids[@]:1}")
    fi
  fi
done
for p in "${pids[@]}"; do wait "$p"; done
exit "$stato"
