#!/bin/bash
# The home screen left alone in a 540 x 960 window under Xvfb (with Mesa's software GL, as on a
# machine without a GPU): CPU used from 5 s to 30 s after start, in cores and in milliseconds
# per frame, the frame rate and how many of those frames were drawn (a still screen keeps its
# frame), and the resident memory at 5 s and at 30 s (the software GL
# driver holds about 54 MB of it). Run once with the CPUs given, or the process's own, and once
# pinned to two of them.
#   [RB_PROGRAM=other/railbeat] bench/window/idle-home.sh [build dir] [CPU list for taskset]
# Figures only: nothing here passes or fails on time.
set -euo pipefail
build=${1:-build/release}
cpus=${2:-$(taskset -pc $$ | sed 's/.*: //')}
bin=${RB_PROGRAM:-$build/src/app/railbeat}  # RB_PROGRAM: another build of the program, to compare
[ -x "$bin" ] || { echo "no program at $bin (build it first)" >&2; exit 1; }
command -v Xvfb > /dev/null || { echo "Xvfb is needed" >&2; exit 1; }
two=$(echo "$cpus" | awk -F'[,-]' '{ print $1 "," ($2 == "" ? $1 : $1 + 1) }')
tick=$(getconf CLK_TCK)

cputicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rssmb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }

run() {
  local set=$1 work
  work=$(mktemp -d)
  local display=$((100 + RANDOM % 800))
  Xvfb ":$display" -screen 0 1080x1920x24 -nolisten tcp > /dev/null 2>&1 &
  local xvfb=$!
  sleep 1
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy taskset -c "$set" "$bin" --content-dir "$build/content" \
    --data-dir "$work/data" --window 540x960 --seconds 31 > "$work/log" 2>&1 &
  local pid=$!
  sleep 5
  local t0 r0 t1 r1
  t0=$(cputicks $pid)
  r0=$(rssmb $pid)
  sleep 25
  t1=$(cputicks $pid)
  r1=$(rssmb $pid)
  wait $pid || true
  kill $xvfb 2> /dev/null || true
  wait $xvfb 2> /dev/null || true
  local frames drawn
  frames=$(sed -n 's/.*stopping after \([0-9]*\) frames.*/\1/p' "$work/log")
  drawn=$(sed -n 's/.*stopping after [0-9]* frames ([^)]*), \([0-9]*\) drawn.*/\1/p' "$work/log")
  awk -v t=$((t1 - t0)) -v hz="$tick" -v f="${frames:-0}" -v d="${drawn:-0}" -v r0="$r0" -v r1="$r1" -v set="$set" 'BEGIN {
    cpu = t / hz; printf "CPUs %-8s %.2f cores, %.1f fps (%.1f drawn), %.1f ms CPU a frame, RSS %s MB at 5 s, %s MB at 30 s\n",
      set, cpu / 25, f / 31, d / 31, (f > 0 ? 1000 * cpu / (f * 25 / 31) : 0), r0, r1 }'
  rm -rf "$work"
}

run "$cpus"
run "$two"
