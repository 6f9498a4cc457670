#!/bin/sh
# The conversion driver as a program: exit codes and messages for wrong
# arguments and for inputs it cannot read. Argument: the imgconv program.
set -u
prog=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
    echo "FAIL: $*"
    cat "$dir/err"
    exit 1
}

"$prog" >/dev/null 2>"$dir/err"
[ $? -eq 2 ] || fail "no arguments: exit code"
grep -qx "usage: imgconv IN OUT" "$dir/err" || fail "no arguments: usage text"

printf 'not an image at all' >"$dir/garbage.jpg"
"$prog" "$dir/garbage.jpg" "$dir/out.jpg" 2>"$dir/err"
[ $? -eq 1 ] || fail "garbage: exit code"
grep -qx "imgconv: Unrecognized file format" "$dir/err" || fail "garbage: message"
[ ! -e "$dir/out.jpg" ] && [ ! -e "$dir/out.jpg.part" ] || fail "garbage: output left behind"

"$prog" "$dir/missing%s.png" "$dir/out.png" 2>"$dir/err"
[ $? -eq 1 ] || fail "missing input: exit code"
grep -qxF "imgconv: Could not open file '$dir/missing%s.png'." "$dir/err" || fail "missing input: message"

# A GIF under another name is read by its content; GIF cannot be written.
/usr/bin/convert -size 8x6 gradient:red-blue "gif:$dir/picture.jpg" || fail "no ImageMagick"
"$prog" "$dir/picture.jpg" "$dir/out.gif" 2>"$dir/err"
[ $? -eq 1 ] || fail "gif output: exit code"
grep -qxF "imgconv: Unable to find a suitable codec for format 'gif'" "$dir/err" || fail "gif output: message"

# A GIF cut inside its screen description cannot be opened.
head -c 10 "$dir/picture.jpg" >"$dir/cut.gif"
"$prog" "$dir/cut.gif" "$dir/out.gif" 2>"$dir/err"
[ $? -eq 1 ] || fail "cut gif: exit code"
grep -qxF "imgconv: Could not open file '$dir/cut.gif'." "$dir/err" || fail "cut gif: message"
grep -qx "Unknown error" "$dir/err" || fail "cut gif: codec message"

echo "imgconv command line: ok"
