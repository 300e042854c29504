#!/usr/bin/env bash
# Checks the layer order of src/ (README, "Layout"): every #include "module/..." of a source
# file must name its own module or one of a lower layer. An include that points up, or sideways
# to another module of the same layer, fails with the file, the line and the two modules.
# Usage: scripts/check-layers.sh [SRC_DIR]   (prints nothing and exits 0 when all is in order)
set -euo pipefail
cd "$(dirname "$0")/.."
src="${1:-src}"

# The layers from the bottom up; modules on one line share a layer (and so may not include
# each other). Within the game's services ads sits above profile, profile above analytics.
layers='
platform/core
platform/scene platform/store platform/audio
platform/tween platform/render
platform/input platform/assets
platform/sdk
ui
data
analytics notifications library
profile
ads
level
boot
screens/common
screens/menus screens/collection screens/rewards screens/events screens/offers
app
'

grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$src" |
  awk -v src="$src" -v layers="$layers" '
    function module(path,    parts, n) {
      n = split(path, parts, "/")
      if (parts[1] == "platform" || parts[1] == "screens") return n >= 3 ? parts[1] "/" parts[2] : ""
      return n >= 2 ? parts[1] : ""
    }
    BEGIN {
      n = split(layers, rows, "\n")
      rank = 0
      for (i = 1; i <= n; i++) {
        if (rows[i] == "") continue
        m = split(rows[i], names, " ")
        for (j = 1; j <= m; j++) layer[names[j]] = rank
        rank++
      }
      bad = 0
    }
    {
      # file:line:text
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      text = substr(rest, length(line) + 2)
      match(text, /"[^"]+"/)
      target = substr(text, RSTART + 1, RLENGTH - 2)
      rel = substr(file, length(src) + 2)
      from = module(rel)
      to = module(target)
      if (!(from in layer)) { printf "%s:%s: the file is in no module of the layer order\n", file, line; bad = 1; next }
      if (!(to in layer)) { printf "%s:%s: #include \"%s\" names no module of the layer order\n", file, line, target; bad = 1; next }
      if (from == to) next
      if (layer[to] > layer[from]) { printf "%s:%s: %s includes %s, a layer above it\n", file, line, from, to; bad = 1 }
      else if (layer[to] == layer[from]) { printf "%s:%s: %s includes %s, beside it in the same layer\n", file, line, from, to; bad = 1 }
    }
    END { exit bad }
  '
