#!/bin/sh
# Builds the application into build/ and starts it. Arguments are passed to
# the application (an image file to open).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

"$ROOT/scripts/install-deps.sh"

JOBS=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$JOBS"

APP="$ROOT/build/app/ampliora"
if [ -x "$APP" ]; then
    exec "$APP" "$@"
fi
echo "Built the libraries, tools and tests; the application itself is not built yet."
