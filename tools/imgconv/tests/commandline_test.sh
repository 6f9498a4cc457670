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
grep -qx "usage: imgconv IN OUT \[options\]" "$dir/err" || fail "no arguments: usage text"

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

# The resize methods, one line each: key, name and built-in presets.
"$prog" --methods >"$dir/methods" 2>"$dir/err" || fail "--methods: exit code"
[ "$(wc -l <"$dir/methods")" -eq 11 ] || fail "--methods: line count"
awk -F '\t' 'NF != 3 { exit 1 }' "$dir/methods" || fail "--methods: fields"
head -n 1 "$dir/methods" | grep -q "^lattixxl	Lattix XL	" || fail "--methods: first method"
"$prog" --help >"$dir/help" 2>"$dir/err" || fail "--help: exit code"
grep -q -- "--threads" "$dir/help" || fail "--help: options"

# Options that cannot be read: one line that names them, exit code 2.
/usr/bin/convert -size 16x12 gradient:red-blue "png:$dir/in.png" || fail "no ImageMagick"
"$prog" "$dir/in.png" "$dir/out.png" -w abc 2>"$dir/err"
[ $? -eq 2 ] || fail "bad width: exit code"
grep -q "^imgconv: .*abc.*-w" "$dir/err" || fail "bad width: message"
"$prog" "$dir/in.png" "$dir/out.png" --threads 0 -w 50% 2>"$dir/err"
[ $? -eq 2 ] || fail "bad thread count: exit code"

# A resize either writes the whole output or leaves the old one as it was,
# with no part file, and says why.
printf 'old' >"$dir/out.png"
"$prog" "$dir/in.png" "$dir/out.png" -w 200% -h 200% -m lanczos --threads 2 2>"$dir/err"
status=$?
[ ! -e "$dir/out.png.part" ] || fail "resize: part file left"
if [ $status -eq 0 ]; then
    [ "$(/usr/bin/identify -format '%wx%h' "$dir/out.png")" = "32x24" ] || fail "resize: output size"
else
    [ $status -eq 1 ] || fail "resize: exit code $status"
    [ "$(cat "$dir/out.png")" = "old" ] || fail "resize: old output changed"
    grep -q "^imgconv: " "$dir/err" || fail "resize: message"
fi

echo "imgconv command line: ok"
