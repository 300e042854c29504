#!/usr/bin/env bash
# .ci/run takes its commands from the README: it must refuse, with a message naming the
# command, a README whose play or test command does not start with a script of the repository.
# Usage: CiRunReadmeTest.sh SOURCE_DIR
set -uo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# The repository's own README passes.
if ! out="$("$src/.ci/run" --check 2>&1)"; then
  echo "FAIL: the repository's README was refused: $out"
  failures=$((failures + 1))
fi

# case NAME EXPECTED_STATUS EXPECTED_TEXT README_BLOCK: .ci/run --check in a copy holding
# scripts/play.sh, scripts/test.sh (both executable) and scripts/notes.sh (not executable).
case_() {
  local name="$1" want="$2" text="$3" block="$4" dir="$work/$1"
  mkdir -p "$dir/.ci" "$dir/scripts"
  cp "$src/.ci/run" "$dir/.ci/run"
  printf '#!/bin/sh\n' > "$dir/scripts/play.sh"
  printf '#!/bin/sh\n' > "$dir/scripts/test.sh"
  printf '#!/bin/sh\n' > "$dir/scripts/notes.sh"
  chmod +x "$dir/scripts/play.sh" "$dir/scripts/test.sh"
  printf '# Title\n\n```sh\n%b```\n\nMore text.\n\n```sh\nscripts/other.sh\n```\n' "$block" > "$dir/README.md"
  local out status
  out="$(bash "$dir/.ci/run" --check 2>&1)"
  status=$?
  if [ "$status" -ne "$want" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL: $name: status $status (wanted $want), output: $out (wanted it to hold '$text')"
    failures=$((failures + 1))
  fi
}
case_ both-exist 0 "test command 'scripts/test.sh'" 'scripts/play.sh   # plays\nscripts/test.sh   # tests\n'
case_ test-missing 1 "test command 'scripts/tests.sh'" 'scripts/play.sh\nscripts/tests.sh  # renamed\n'
case_ test-not-a-script 1 "test command 'make test'" 'scripts/play.sh\nmake test\n'
case_ test-not-executable 1 "'scripts/notes.sh' is missing or not executable" 'scripts/play.sh\nscripts/notes.sh\n'
case_ test-outside 1 "test command '/bin/true'" 'scripts/play.sh\n/bin/true\n'
case_ play-missing 1 "play command 'scripts/run.sh --help'" 'scripts/run.sh --help\nscripts/test.sh\n'
case_ no-test-command 1 "could not find the test command" 'scripts/play.sh\n'

[ "$failures" -eq 0 ] && echo "all README command cases passed"
exit $((failures > 0))
