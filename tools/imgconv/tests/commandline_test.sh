#!/bin/sh
# The conversion driver as a program: exit codes and messages for wrong
# arguments, for inputs and outputs it cannot use, the help, and warnings.
# Every line it prints on standard error starts with "imgconv:" (the usage
# line excepted) and names the file it is about. Argument: the imgconv
# program.
set -u
prog=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
    echo "FAIL: $*"
    cat "$dir/err"
    exit 1
}

# Every line of the error output starts with the program's name.
prefixed() {
    ! grep -v '^imgconv: ' "$dir/err" | grep -q .
}

"$prog" >/dev/null 2>"$dir/err"
[ $? -eq 2 ] || fail "no arguments: exit code"
grep -qx "usage: imgconv IN OUT \[options\]" "$dir/err" || fail "no arguments: usage text"

"$prog" --frobnicate a b >/dev/null 2>"$dir/err"
[ $? -eq 2 ] || fail "unknown option: exit code"
grep -qxF "imgconv: unknown option '--frobnicate'" "$dir/err" || fail "unknown option: message"

# The help: usage, options, the formats read and those written.
"$prog" --help >"$dir/out" 2>"$dir/err"
[ $? -eq 0 ] || fail "help: exit code"
grep -qx "usage: imgconv IN OUT \[options\]" "$dir/out" || fail "help: usage"
grep -q -- "--help" "$dir/out" || fail "help: options"
sed -n '/^Formats read:/,/^$/p' "$dir/out" >"$dir/read"
sed -n '/^Formats written:/,$p' "$dir/out" >"$dir/written"
grep -qF "GIF - Graphics Interchange Format (gif)" "$dir/read" || fail "help: GIF read"
grep -qF "JPEG - JFIF Compliant (jpg, jpeg, jpe, jfif, jif)" "$dir/written" || fail "help: JPEG written"
! grep -q "GIF" "$dir/written" || fail "help: GIF is not written"

printf 'not an image at all' >"$dir/garbage.jpg"
"$prog" "$dir/garbage.jpg" "$dir/out.jpg" 2>"$dir/err"
[ $? -eq 1 ] || fail "garbage: exit code"
grep -qxF "imgconv: '$dir/garbage.jpg' is not a supported image" "$dir/err" || fail "garbage: message"
prefixed || fail "garbage: prefix"
[ ! -e "$dir/out.jpg" ] && [ ! -e "$dir/out.jpg.part" ] || fail "garbage: output left behind"

"$prog" "$dir/missing%s.png" "$dir/out.png" 2>"$dir/err"
[ $? -eq 1 ] || fail "missing input: exit code"
grep -qxF "imgconv: cannot read '$dir/missing%s.png': No such file or directory" "$dir/err" ||
    fail "missing input: message"

# A GIF under another name is read by its content; GIF cannot be written.
/usr/bin/convert -size 8x6 gradient:red-blue "gif:$dir/picture.jpg" || fail "no ImageMagick"
"$prog" "$dir/picture.jpg" "$dir/out.gif" 2>"$dir/err"
[ $? -eq 1 ] || fail "gif output: exit code"
grep -qxF "imgconv: cannot write '$dir/out.gif': GIF can be read but not written" "$dir/err" ||
    fail "gif output: message"

# A folder that does not exist: the system's reason, the name given (no
# part file).
"$prog" "$dir/picture.jpg" "$dir/nowhere/out.png" 2>"$dir/err"
[ $? -eq 1 ] || fail "missing folder: exit code"
grep -qxF "imgconv: cannot write '$dir/nowhere/out.png': No such file or directory" "$dir/err" ||
    fail "missing folder: message"
! grep -q "\.part" "$dir/err" || fail "missing folder: part file named"

# A GIF cut inside its screen description cannot be opened.
head -c 10 "$dir/picture.jpg" >"$dir/cut.gif"
"$prog" "$dir/cut.gif" "$dir/out.png" 2>"$dir/err"
[ $? -eq 1 ] || fail "cut gif: exit code"
grep -qxF "imgconv: cannot read '$dir/cut.gif': Unknown error" "$dir/err" || fail "cut gif: message"
prefixed || fail "cut gif: prefix"

# A truncated JPEG converts, with a warning that says so.
/usr/bin/convert -size 160x120 gradient:red-blue -swirl 200 -quality 92 "$dir/photo.jpg" || fail "no ImageMagick"
size=$(wc -c <"$dir/photo.jpg")
head -c $((size / 2)) "$dir/photo.jpg" >"$dir/cut.jpg"
"$prog" "$dir/cut.jpg" "$dir/cut.png" 2>"$dir/err"
[ $? -eq 0 ] || fail "truncated jpeg: exit code"
grep -qxF "imgconv: warning: '$dir/cut.jpg': File truncated" "$dir/err" || fail "truncated jpeg: warning"
prefixed || fail "truncated jpeg: prefix"
[ -s "$dir/cut.png" ] || fail "truncated jpeg: no output"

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
