#!/usr/bin/env bash
# Configures and builds one preset (release, debug or asan). Usage: scripts/build.sh [preset]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
extra=()
if [ "$preset" = "asan" ] && [ -d build/release/content ] && [ -f build/release/content/manifest.json ]; then
  # The sanitizer build reuses the songs the release build generated.
  extra+=("-DRB_CONTENT_FROM=$PWD/build/release/content")
fi
cache="build/$preset/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
  # Made by an older version of the presets for another generator: configure it again (the
  # generated content stays).
  echo "build/$preset was configured for another generator; configuring it again for Ninja"
  rm -rf "$cache" "build/$preset/CMakeFiles"
fi
cmake --preset "$preset" "${extra[@]}" "$@" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
