#!/bin/sh
# Checks the layers, builds everything and runs every test: the normal tree
# (build/), each GUI test process on a virtual display of its own
# (scripts/with-xvfb.sh), then a tree with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) running the
# same tests.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

# Calls go down the layers only; checked before anything is built.
scripts/check-layers.sh

# Both trees keep the zero-warning state: a warning fails the build.
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMP_WERROR=ON
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DAMP_SANITIZE=ON -DAMP_BUILD_BENCH=OFF -DAMP_WERROR=ON

JOBS=$(nproc 2>/dev/null || echo 4)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Tests must never touch the user's own settings.
TEST_HOME=$(mktemp -d)
trap 'rm -rf "$TEST_HOME"' EXIT
export HOME="$TEST_HOME"
export XDG_CONFIG_HOME="$TEST_HOME/.config"

echo "== tests (normal tree)"
ctest --test-dir build --output-on-failure --parallel "$JOBS"

echo "== tests (sanitizer tree, non-GUI)"
ctest --test-dir build-asan --output-on-failure --parallel "$JOBS" -LE gui

# The toolkit, GTK and fontconfig keep allocations for the life of the
# process, so the window tests run without the leak report; every other
# memory fault still stops them.
echo "== tests (sanitizer tree, GUI)"
ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=1" \
    ctest --test-dir build-asan --output-on-failure --parallel "$JOBS" -L gui

echo "All tests passed."
