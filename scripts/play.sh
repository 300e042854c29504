#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game on its built-in
# songs. Arguments are passed to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh release
exec build/release/src/app/railbeat "$@"
