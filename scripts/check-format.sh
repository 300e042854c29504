#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format says (clang-format
# -i FILE fixes one). Prints the files that are not and exits 1; prints nothing when all are.
# Usage: scripts/check-format.sh [FILE...]   (default: every tracked .h and .cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.h' '*.cpp' 2>/dev/null || find src tests bench fuzz tools packaging -name '*.h' -o -name '*.cpp')
fi
# One clang-format per file, several at a time; each prints the name of a file it would change.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc 2>/dev/null || echo 2)" -n 16 sh -c \
    'for f; do clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh | sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "not formatted as .clang-format says (clang-format -i FILE):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
