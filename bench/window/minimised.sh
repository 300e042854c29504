#!/usr/bin/env bash
# CPU of the program while its window is out of sight: a home screen minimised one second after
# it is up (the script's minimise, which is what the SDL backend reports for a real one), the
# process's CPU time measured over 8 s from three seconds in. Free and pinned to two CPUs.
# Figures only; nothing asserts on them.
#
#   bench/window/minimised.sh PROGRAM [CONTENT_DIR] [--cpus A,B]
set -euo pipefail

program=${1:?usage: minimised.sh PROGRAM [CONTENT_DIR] [--cpus A,B]}
shift
content=""
if [[ $# -gt 0 && $1 != --* ]]; then
  content=$1
  shift
fi
cpus="2,3"
while [[ $# -gt 0 ]]; do
  case $1 in
    --cpus) cpus=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d /tmp/rb-minimised-bench.XXXXXX)
xvfb=""
trap '[[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
# A display of our own; the server picks a free one and writes its number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

args=(--window 540x960)
[[ -n $content ]] && args+=(--content-dir "$content")
printf 'at 1 minimise\nat 12 quit\n' >"$work/script.txt"

measure() {
  local pin=$1 label=$2
  local cmd=("$program" "${args[@]}" --data-dir "$work/data-$label" --script "$work/script.txt")
  if [[ -n $pin ]]; then cmd=(taskset -c "$pin" "${cmd[@]}"); fi
  "${cmd[@]}" >"$work/$label.log" 2>&1 3>&- &
  local pid=$! hz a b
  hz=$(getconf CLK_TCK)
  sleep 3
  a=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 8
  b=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  wait "$pid" || true
  awk -v a="$a" -v b="$b" -v hz="$hz" -v l="$label" 'BEGIN {
    printf "minimised %-5s CPU %.3f cores over 8 s\n", l, (b - a) / hz / 8 }'
}

echo "program: $program ($(date -u +%H:%M) UTC, load $(cut -d' ' -f1-3 /proc/loadavg))"
measure "" free
measure "$cpus" 2cpu
