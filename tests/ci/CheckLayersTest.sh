#!/usr/bin/env bash
# scripts/check-layers.sh passes the repository's own sources and fails, naming the file, the
# line and the modules, on an include that points up, one that points sideways within a layer
# and one that names no module.
# Usage: CheckLayersTest.sh SOURCE_DIR
set -uo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

if ! out="$("$src/scripts/check-layers.sh" 2>&1)"; then
  echo "FAIL: the repository's own sources were refused: $out"
  failures=$((failures + 1))
fi

# case NAME EXPECTED_STATUS EXPECTED_TEXT FILE LINE: the check over a tree holding FILE (with
# the include LINE) beside an include that is always fine.
case_() {
  local name="$1" want="$2" text="$3" file="$4" line="$5" dir="$work/$1"
  mkdir -p "$dir/src/$(dirname "$file")" "$dir/src/level"
  printf '#include "platform/core/Log.h"\n%s\n' "$line" > "$dir/src/$file"
  local out status
  out="$("$src/scripts/check-layers.sh" "$dir/src" 2>&1)"
  status=$?
  if [ "$status" -ne "$want" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL: $name: status $status (wanted $want), output: $out (wanted it to hold '$text')"
    failures=$((failures + 1))
  fi
}
case_ down 0 "" level/A.cpp '#include "profile/GameCacheData.h"'
case_ own-module 0 "" screens/menus/A.cpp '#include "screens/menus/B.h"'
case_ up 1 "A.cpp:2: profile includes level, a layer above it" profile/A.cpp '#include "level/Ball.h"'
case_ sideways 1 "rewards includes screens/menus, beside it in the same layer" screens/rewards/A.cpp '#include "screens/menus/MenuPorts.h"'
case_ platform-up 1 "platform/core includes platform/scene, a layer above it" platform/core/A.h '#include "platform/scene/Node.h"'
case_ platform-sideways 1 "platform/store includes platform/audio, beside it" platform/store/A.cpp '#include "platform/audio/AudioClip.h"'
case_ common-below-screens 0 "" screens/menus/B.cpp '#include "screens/common/ScreenPorts.h"'
case_ common-up 1 "screens/common includes screens/rewards, a layer above it" screens/common/A.cpp '#include "screens/rewards/RewardsPorts.h"'
case_ unknown 1 "names no module of the layer order" ads/A.cpp '#include "Unknown.h"'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
