#!/usr/bin/env bash
# The program in a real window (Xvfb with Mesa's software GL, as on a machine without a GPU):
#   start-up   start of the program to its first interactive frame, from fresh data and warm
#              (the program logs "first interactive frame after N s"; a build without that
#              line reports "-"),
#   idle       CPU and resident memory at the home screen over 30 s (after the app-open advert
#              of a returning launch has closed by itself),
#   song       a song played by the game itself (--report): frame-time percentiles from the
#              report, the process's peak resident memory.
# Each runs free and pinned to two CPUs. Figures only; nothing asserts on them.
#
#   bench/window/window-bench.sh PROGRAM [CONTENT_DIR] [--runs N] [--cpus A,B] [--only startup|idle|song]
#
# To compare two builds on a loaded machine, run this for each at the same time with different
# --cpus, so that both see the same load.
set -euo pipefail

program=${1:?usage: window-bench.sh PROGRAM [CONTENT_DIR] [--runs N] [--cpus A,B] [--only WHAT]}
shift
content=""
if [[ $# -gt 0 && $1 != --* ]]; then
  content=$1
  shift
fi
runs=3
cpus="2,3"
only=""
song=MorningLanterns
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --song) song=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d /tmp/rb-window-bench.XXXXXX)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

# A display of our own.
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1080x1920x24 +extension GLX -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display
# A sound card that plays in real time without hardware, so the mixer and the streaming run.
export SDL_AUDIODRIVER=dummy

args=(--window 540x960)
[[ -n $content ]] && args+=(--content-dir "$content")

# launch PIN DATA SECONDS LOG [extra args...]: the program in the background, its pid in $pid.
launch() {
  local pin=$1 data=$2 seconds=$3 log=$4
  shift 4
  if [[ -n $pin ]]; then
    taskset -c "$pin" "$program" "${args[@]}" --data-dir "$data" --seconds "$seconds" "$@" >"$log" 2>&1 &
  else
    "$program" "${args[@]}" --data-dir "$data" --seconds "$seconds" "$@" >"$log" 2>&1 &
  fi
  pid=$!
}

interactive_seconds() {
  sed -n 's/.*first interactive frame after \([0-9.e-]*\) s.*/\1/p' "$1" | head -1
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else print v[int((NR + 1) / 2)]}'; }

startup() {
  local pin=$1 label=$2 fresh=() warm=()
  for i in $(seq "$runs"); do
    local data=$work/startup-$label-$i
    rm -rf "$data"
    launch "$pin" "$data" 3 "$work/fresh.log"
    wait "$pid" || true
    fresh+=("$(interactive_seconds "$work/fresh.log")")
    launch "$pin" "$data" 3 "$work/warm.log"
    wait "$pid" || true
    warm+=("$(interactive_seconds "$work/warm.log")")
  done
  printf 'startup %-8s fresh median %s s (runs: %s)   warm median %s s (runs: %s)\n' "$label" \
    "$(printf '%s\n' "${fresh[@]}" | grep -v '^$' | median)" "${fresh[*]}" \
    "$(printf '%s\n' "${warm[@]}" | grep -v '^$' | median)" "${warm[*]}"
}

idle() {
  local pin=$1 label=$2
  local data=$work/idle-$label
  rm -rf "$data"
  launch "$pin" "$data" 2 "$work/idle-first.log"
  wait "$pid" || true  # the first launch: the next one is a returning player's
  launch "$pin" "$data" 45 "$work/idle.log"
  sleep 10  # past the app-open advert, which closes by itself after 5 s
  local hz t0 r0 t1 r1
  hz=$(getconf CLK_TCK)
  t0=$(ticks "$pid")
  r0=$(rss_kb "$pid")
  sleep 30
  t1=$(ticks "$pid")
  r1=$(rss_kb "$pid")
  wait "$pid" || true
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v r0="$r0" -v r1="$r1" -v l="$label" 'BEGIN {
    printf "idle    %-8s CPU %.2f cores over 30 s, RSS %.1f MB -> %.1f MB\n", l, (b - a) / hz / 30, r0 / 1024, r1 / 1024 }'
}

song() {
  local pin=$1 label=$2
  local data=$work/song-$label report=$work/report-$label.json
  rm -rf "$data" "$report"
  local cmd=("$program" "${args[@]}" --data-dir "$data" --song "$song" --report "$report")
  if [[ -n $pin ]]; then cmd=(taskset -c "$pin" "${cmd[@]}"); fi
  /usr/bin/time -f '%M' -o "$work/time-$label" "${cmd[@]}" >"$work/song.log" 2>&1 || true
  python3 - "$report" "$work/time-$label" "$label" <<'EOF'
import json, sys
report, peak, label = sys.argv[1:4]
try:
    ft = json.load(open(report)).get("frameTimeMs", {})
except (OSError, ValueError):
    ft = {}
kb = open(peak).read().split()[-1]
f = lambda k: f"{ft[k]:.1f}" if k in ft else "-"
print(f"song    {label:<8} frame ms p50 {f('p50')} p90 {f('p90')} p99 {f('p99')} max {f('max')}, peak RSS {int(kb) / 1024:.1f} MB")
EOF
}

echo "program: $program ($(date -u +%H:%M) UTC, load $(cut -d' ' -f1-3 /proc/loadavg))"
for what in startup idle song; do
  [[ -n $only && $only != "$what" ]] && continue
  "$what" "" free
  "$what" "$cpus" "2cpu"
done
