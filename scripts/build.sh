#!/bin/sh
# Installs what is missing and builds one tree: scripts/build.sh DIR [cmake
# options...]. Used by run.sh and test.sh.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

DIR=$1
shift

"$ROOT/scripts/install-deps.sh"
JOBS=$(nproc 2>/dev/null || echo 4)
cmake -S . -B "$DIR" "$@"
cmake --build "$DIR" --parallel "$JOBS"
