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
cmake --preset "$preset" "${extra[@]}" "$@" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
