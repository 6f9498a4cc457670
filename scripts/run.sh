#!/bin/sh
# Builds the application into build/ and starts it. Arguments are passed to
# the application (an image file to open).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
scripts_dir="$ROOT/scripts"
"$scripts_dir/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo

APP="$ROOT/build/app/ampliora"
if [ -x "$APP" ]; then
    exec "$APP" "$@"
fi
echo "Built the libraries, tools and tests; the application itself is not built yet."
