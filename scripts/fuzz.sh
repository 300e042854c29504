#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them from their seed corpora in fuzz/corpus/<name>.
#
#   scripts/fuzz.sh [target] [seconds]   fuzz one target (fuzz_beat_track, or beat_track), or
#                                        all of them one after another, for that long each (60)
#   scripts/fuzz.sh --ci                 every target for a short fixed number of runs, as CI does
#   scripts/fuzz.sh --list               the targets
#
# What a run finds goes to build/fuzz/found/<name> (new inputs) and build/fuzz/crashes/ (an
# input that crashed, with libFuzzer's report above it); the committed corpus is only read. An
# input that ever crashed a target belongs in its corpus for good: copy it there once the fault
# is fixed, with a test that reads it as a fixture from tests/fixtures/.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(beat_track song_table tuning bd_const manifest input_script date run_recording)
# Runs each target makes in CI after its corpus, about five seconds' worth each (the readers of
# larger documents run slower).
declare -A ci_runs=([beat_track]=15000 [song_table]=10000 [tuning]=5000 [bd_const]=20000 [manifest]=4000
                    [input_script]=20000 [date]=20000 [run_recording]=10000)

mode=time
seconds=60
chosen=()
case "${1:-}" in
  --ci) mode=ci ;;
  --list) printf 'fuzz_%s\n' "${targets[@]}"; exit 0 ;;
  "" | all) chosen=("${targets[@]}") ;;
  *) chosen=("${1#fuzz_}") ;;
esac
[ "$mode" = ci ] && chosen=("${targets[@]}")
if [ -n "${2:-}" ]; then seconds="$2"; fi
for t in "${chosen[@]}"; do
  if [ ! -d "fuzz/corpus/$t" ]; then
    echo "no fuzz target '$t' (scripts/fuzz.sh --list)" >&2
    exit 2
  fi
done

scripts/deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p build/fuzz/crashes
status=0
for t in "${chosen[@]}"; do
  found="build/fuzz/found/$t"
  # CI's runs start from the committed corpus alone, so that each does the same work.
  if [ "$mode" = ci ]; then rm -rf "$found"; fi
  mkdir -p "$found"
  args=(-artifact_prefix="build/fuzz/crashes/${t}-" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
  # The line-based input script gets no JSON tokens.
  if [ "$t" != input_script ] && [ "$t" != date ]; then args+=(-dict=fuzz/json.dict); fi
  if [ "$mode" = ci ]; then
    # A fixed seed and number of runs: the same work every time, finished in seconds.
    args+=(-runs="${ci_runs[$t]}" -seed=1)
  else
    args+=(-max_total_time="$seconds")
  fi
  start=$SECONDS
  if ! "build/fuzz/fuzz/fuzz_$t" "${args[@]}" "$found" "fuzz/corpus/$t" >"build/fuzz/$t.log" 2>&1; then
    status=1
    echo "fuzz_$t FAILED; its report (build/fuzz/$t.log) ends:" >&2
    tail -n 40 "build/fuzz/$t.log" >&2
  fi
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz/$t.log" | tail -n 1)"
  echo "-- fuzz_$t: ${execs:-?} runs in $((SECONDS - start)) s"
done
exit "$status"
