#!/bin/sh
# Runs a command on a virtual X display of its own: scripts/with-xvfb.sh
# PROGRAM [ARGS...]. The GUI test programs run through it, one display per
# test process, so that they can run in parallel without sharing pointer,
# focus or screen contents. The server picks its own display number, which
# avoids the races of several xvfb-run -a starting at once.
set -eu

dir=$(mktemp -d)
xpid=""
cleanup() {
    if [ -n "$xpid" ]; then
        kill "$xpid" 2>/dev/null || true
        wait "$xpid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# xauth complains about files that do not exist yet.
: >"$dir/server"
: >"$dir/client"
xauth -q -f "$dir/server" add :0 . "$cookie"
mkfifo "$dir/displayfd"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -auth "$dir/server" \
    3>"$dir/displayfd" 2>"$dir/server.log" &
xpid=$!
display=""
read -r display <"$dir/displayfd" || true
if [ -z "$display" ]; then
    echo "with-xvfb: the virtual display did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
fi
xauth -q -f "$dir/client" add ":$display" . "$cookie"

status=0
DISPLAY=":$display" XAUTHORITY="$dir/client" GTK_THEME=Adwaita "$@" || status=$?
exit "$status"
