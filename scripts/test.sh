#!/usr/bin/env bash
# Sets up and runs the tests three times: every test in a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-test); every test in the build users run, RelWithDebInfo
# without sanitizers as scripts/run.sh makes it (build-release); the tests of the code that
# runs on several threads under ThreadSanitizer (build-tsan); every fuzz target once over its
# seeds and saved findings (build-fuzz, clang). Every build treats warnings as errors. Each step runs even when an earlier one failed; the script fails when any did.
# Extra arguments go to every ctest run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
testdata="$root/build-test/testdata"
jobs="$(nproc)"

# The tests of the code that runs on several threads: the render pool, the stem loudness
# measures, the final mix and its accompaniment worker, the string-noise stem, the logs and
# caches that workers share, the FFT, and every test that starts threads of its own.
tsan_tests='^(PoolRender|RenderParalleloComandi|MisuraStem|MisuraStemFinta|MixFinaleTest'
tsan_tests+='|StemRumoriCordeTest|MascheraCanaliRumoriCorde|LogDiagnosiTest|IntestazioneLogTest'
tsan_tests+='|LogIntonazioneTest|CacheBatteriaTest|OpcodeSfz|RegistroSfz|ContestoBend|TestoRapporto'
tsan_tests+='|TrasformataFFT|StereoCompensato|Casuale|CedeUITest|ProcessoTest|BloccoAvvio|NumeroCoreFisici'
tsan_tests+='|WorkerTuneTest|SondeAnticipateTest|StimaFrequenza|IntonazioneBanchiTest|MisuraEbur128Reale|MisuraInScrittura|MixAStadi|SommaWav'
tsan_tests+='|PassoMisuraInternoTest|PiccoVero|CodificaLavfTest|CatenaLavfiTest|CodaLimitataTest)\.'
tsan_tests+='|^RuotaChitarra\.ContextReloadedWhileWorkersJudgeAgainstIt$'
tsan_tests+='|^Correttore\.RapportiDiCorseParalleleInteri$'
tsan_tests+='|^Stonature\.ConcurrentCallsAreSerialisedAndAgree$'
tsan_tests+='|^CreaFile\.(e2eMotore|e2eMp3NellaCartellaDelBrano$)|^PreascoltoStudio\.|^(LavoriMotoreIA|InventaWorker)\.'
tsan_tests+='|^(AnalisiSfParallela|PreparaBanchiSfzTest|TabellaIntonazioneRealeTest|RicercaSF)\.'
tsan_tests+='|^SetupNotarel\.Cancel|^ConversioneNotarel\.|^FinestraInventa\.'
# Threads that reach the windows and the jobs that share the machine: the update check, the
# worker-to-window calls and the handler and thread guards, the string-section balancing, the
# probes the tuning check shares, engine 0's balanced render, the ensemble decodes started
# ahead, the chained ffmpeg runs read through FIFOs, the cancels of the SFZ render, of the
# channel balancing and of the SFZ calibration, the process launcher and the safe replacement.
# A second list, since ctest compiles a pattern only up to a limited size.
tsan_tests_2='^(ControlloAggiornamenti|CorpoProtetto|GestoriProtetti|BilanciamentoArchi|SondaIntonazioneTest)\.'
tsan_tests_2+='|^(MotoreZeroBilanciatoTest|IntonazioneInsiemeTest|EseguiFFmpegTest|PoolProcessi|DiagnosiCorsa|ValvolaBassi)\.'
tsan_tests_2+='|^(FinestraAudioMidi\.TimeLeftFollowsTheEnginesProgress|RenderSfz\.AnnullatoNonLasciaIlWav)$'
tsan_tests_2+='|^(BilanciaCanaliBrano\.CancelAtEachStageLeavesTheStemsAsRendered|Calibrazione\.StopsARenderThatHangs)$'
tsan_tests_2+='|^(CalibrazioneCartellaFinestra\.CancelFlagStopsTheCalibration|CalibrazioneSfzReale\.FiveBanksThreeCachedAndAStop)$'
tsan_tests_2+='|^(SostituzioneSicura\.KillAtAnyMomentLeavesAWholeFile|DecisioneInventa\.|MemoriaSistema\.|TempiCpu\.|FiloLavoro\.)'

"$root/scripts/setup.sh"
"$root/scripts/fetch-testdata.sh" "$testdata"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

sanitizer_step() {
  # The benchmarks are built with the release step, the build they are meant to run in.
  cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTOBRISA_SANITIZE=ON -DTOBRISA_WERROR=ON -DTOBRISA_BENCH=OFF -DTOBRISA_TESTDATA="$testdata"
  cmake --build "$root/build-test"
  cd "$root/build-test"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    ctest --output-on-failure -j "$jobs" "$@"
}

release_step() {
  "$root/scripts/build.sh" "$root/build-release" -DTOBRISA_WERROR=ON -DTOBRISA_TESTDATA="$testdata"
  cd "$root/build-release"
  ctest --output-on-failure -j "$jobs" "$@"
}

tsan_step() {
  # -O1 with line tables only: the races and their stacks are found the same, and the build
  # takes half the time of -O2 with full debug information.
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DTOBRISA_TSAN=ON -DTOBRISA_WERROR=ON -DTOBRISA_BENCH=OFF -DTOBRISA_TESTDATA="$testdata"
  cmake --build "$root/build-tsan" --target tobrisa_tests_core tobrisa_tests_ui sfizz_render
  cd "$root/build-tsan"
  local rc=0
  for lista in "$tsan_tests" "$tsan_tests_2"; do
    TSAN_OPTIONS="second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" ctest --output-on-failure -j "$jobs" -R "$lista" "$@" || rc=1
  done
  return "$rc"
}

# A mended fault stays mended: each fuzz target replays its committed seeds and findings.
fuzz_step() {
  "$root/scripts/fuzz.sh" --regressioni
}

summary=()
failed=0
run_step() {
  local name="$1"
  shift
  echo
  echo "=== $name ==="
  local start=$SECONDS rc=0
  set +e
  (set -e; "$@")
  rc=$?
  set -e
  local result="passed"
  if [ "$rc" -ne 0 ]; then
    result="FAILED (exit $rc)"
    failed=1
  fi
  summary+=("$(printf '%-46s %-16s %4d s' "$name" "$result" $((SECONDS - start)))")
}

run_step "ASan+UBSan, Debug, every test (build-test)" sanitizer_step "$@"
run_step "RelWithDebInfo, every test (build-release)" release_step "$@"
run_step "TSan, threaded tests (build-tsan)" tsan_step "$@"
run_step "Fuzz targets, seeds and findings (build-fuzz)" fuzz_step

echo
echo "=== Summary ==="
printf '%s\n' "${summary[@]}"
exit "$failed"
