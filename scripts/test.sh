#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. With --asan, the same on the
# AddressSanitizer + UndefinedBehaviorSanitizer build. Prints the time each phase took.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
label=""
if [ "${1:-}" = "--asan" ]; then
  preset=asan
  label="sanitizer "
  export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  # Mesa's software rasteriser draws on threads of its own that are still up when the leak
  # checker stops the world at exit; on a loaded two-core machine its tracer has crashed on
  # them. Without them llvmpipe draws on the calling thread, which the pictures do not notice.
  export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
  if [ -f scripts/lsan.supp ]; then export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"; fi
fi
phase_start=$SECONDS
phase() {  # phase NAME: the time since the previous phase ended
  echo "-- ${label}$1: $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}
scripts/deps.sh
phase deps
# The layer order and the layout first: a wrong include is found in a moment, before any build.
# They check the sources alone, so the sanitizer run (which CI makes after this one) skips them.
if [ "$preset" = release ]; then
  scripts/check-layers.sh
  phase layers
  scripts/check-format.sh
  phase format
fi
scripts/build.sh "$preset"
phase "configure+build"
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --preset "$preset" -j "$jobs" --timeout 600
phase tests
if [ "$preset" = release ]; then
  # Keep the benchmarks building and running; their figures are read by people.
  for b in build/release/bench/*/bench_*; do
    [ -x "$b" ] && "$b" --benchmark_min_time=0.01 >/dev/null
  done
  phase benchmarks
fi
echo "all tests passed ($preset)"
