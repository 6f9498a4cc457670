#!/bin/sh
# Checks that calls go down the layers only: every project header that a
# source file includes, and every project library that a CMake target links,
# belongs to the file's own layer or to one below it. Prints each breach
# with the file and the header (or target and library) and fails when there
# is one. A layer whose folder does not exist yet simply has no files.
#
#   layer        folders                        may use
#   foundation   foundation/                    foundation
#   formats      formats/                       + foundation
#   core         common/, cache/                + foundation, formats
#   framework    libs/wxkt/, libs/wxfuncs/,     + foundation, formats
#                privlibs/
#   controls     libs/guicontrols/              + foundation, formats, libs/wxkt
#   app          app/, tools/, bench/           everything
#
# A file in a tests/ folder belongs to the layer of that folder and may also
# include test support (headers in tests/ folders) of its own layer and
# below; code outside tests/ folders includes no test support at all.
#
#   scripts/check-layers.sh [SOURCE_ROOT]   (by default this checkout)
set -eu

ROOT=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$ROOT"

FOLDERS=""
for folder in foundation formats common cache libs/wxkt libs/wxfuncs privlibs libs/guicontrols app tools bench; do
    [ -d "$folder" ] && FOLDERS="$FOLDERS $folder"
done
[ -n "$FOLDERS" ] || exit 0

SOURCES=$(mktemp)
LISTS=$(mktemp)
trap 'rm -f "$SOURCES" "$LISTS"' EXIT
# shellcheck disable=SC2086
find $FOLDERS -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) | sort >"$SOURCES"
# shellcheck disable=SC2086
find $FOLDERS -type f -name CMakeLists.txt | sort >"$LISTS"

# awk reads the two lists of files, then each file named in them.
awk '
function layer(path) {
    if (path ~ /^foundation\//) return "foundation"
    if (path ~ /^formats\//) return "formats"
    if (path ~ /^(common|cache)\//) return "core"
    if (path ~ /^libs\/wxkt\//) return "framework"
    if (path ~ /^(libs\/wxfuncs|privlibs)\//) return "framework"
    if (path ~ /^libs\/guicontrols\//) return "controls"
    if (path ~ /^(app|tools|bench)\//) return "app"
    return ""
}
# Whether code of layer "from" may use the folder of "path" (of layer "to").
function allowed(from, to, path) {
    if (from == "app" || from == to) return 1
    if (to == "foundation") return 1
    if (to == "formats") return from != "foundation"
    if (to == "framework" && from == "controls") return path ~ /^libs\/wxkt\//
    return 0
}
function uses(from) {
    if (from == "foundation") return "foundation"
    if (from == "formats") return "foundation, formats"
    if (from == "core") return "foundation, formats, common, cache"
    if (from == "framework") return "foundation, formats, libs/wxkt, libs/wxfuncs, privlibs"
    if (from == "controls") return "foundation, formats, libs/wxkt, libs/guicontrols"
    return "everything"
}
function breach(text) {
    print "check-layers: " text > "/dev/stderr"
    failures++
}
function dirname(path) {
    sub(/\/[^\/]*$/, "", path)
    return path
}
# Drops "." and resolves ".." parts of a relative path.
function normalize(path,    parts, count, i, out, depth) {
    count = split(path, parts, "/")
    depth = 0
    for (i = 1; i <= count; ++i) {
        if (parts[i] == "" || parts[i] == ".")
            continue
        if (parts[i] == "..") {
            if (depth > 0) --depth
            continue
        }
        kept[++depth] = parts[i]
    }
    out = ""
    for (i = 1; i <= depth; ++i)
        out = out (i > 1 ? "/" : "") kept[i]
    return out
}
function testfile(path) {
    return path ~ /(^|\/)tests\//
}

# A C or C++ source: each quoted include of a project header.
function checkinclude(file, line,    header, resolved, from, to) {
    header = line
    sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", header)
    sub(/".*$/, "", header)
    resolved = header
    if (layer(header) == "") {
        # A header named relative to the including file.
        resolved = normalize(dirname(file) "/" header)
        if (layer(resolved) == "" || (getline probe < resolved) < 0)
            return
        close(resolved)
    }
    from = layer(file)
    to = layer(resolved)
    if (!allowed(from, to, resolved))
        breach(file ": includes \"" header "\" from the layer " to "; " from " may include only " uses(from))
    else if (testfile(resolved) && !testfile(file))
        breach(file ": includes the test support \"" header "\" outside a tests folder")
}

# CMake files are read whole and split into commands; comments dropped.
function addcmake(file, line) {
    sub(/#.*$/, "", line)
    cmake[file] = cmake[file] " " line
}
function commands(file, text,    rest, opening, closing, name, args, n) {
    rest = text
    while ((opening = index(rest, "(")) > 0) {
        name = substr(rest, 1, opening - 1)
        sub(/^.*[ \t]/, "", name)
        rest = substr(rest, opening + 1)
        closing = index(rest, ")")
        if (closing == 0) break
        args = substr(rest, 1, closing - 1)
        rest = substr(rest, closing + 1)
        n = ++commandcount
        commandfile[n] = file
        commandname[n] = tolower(name)
        commandargs[n] = args
    }
}

FILENAME == sourcelist { sourcefiles[++sourcecount] = $0; next }
FILENAME == cmakelist { cmakefiles[++cmakecount] = $0; next }

END {
    for (i = 1; i <= sourcecount; ++i) {
        file = sourcefiles[i]
        while ((getline line < file) > 0)
            if (line ~ /^[ \t]*#[ \t]*include[ \t]*"/)
                checkinclude(file, line)
        close(file)
    }

    for (i = 1; i <= cmakecount; ++i) {
        file = cmakefiles[i]
        cmake[file] = ""
        while ((getline line < file) > 0)
            addcmake(file, line)
        close(file)
        commands(file, cmake[file])
    }
    # The targets that each folder defines belong to its layer.
    for (n = 1; n <= commandcount; ++n) {
        name = commandname[n]
        if (name != "add_library" && name != "add_executable" && name != "amp_add_tests")
            continue
        split(commandargs[n], words, /[ \t]+/)
        target = words[1] == "" ? words[2] : words[1]
        if (target == "" || target ~ /\$/)
            continue
        targetlayer[target] = layer(commandfile[n])
        targetfolder[target] = dirname(commandfile[n]) "/"
    }
    # Every project library that a target links.
    for (n = 1; n <= commandcount; ++n) {
        name = commandname[n]
        if (name != "target_link_libraries" && name != "amp_add_tests")
            continue
        count = split(commandargs[n], words, /[ \t]+/)
        target = ""
        inlibs = name == "target_link_libraries"
        for (w = 1; w <= count; ++w) {
            word = words[w]
            if (word == "")
                continue
            if (target == "") {
                target = word
                continue
            }
            if (name == "amp_add_tests" && word ~ /^(SOURCES|LIBS|GUI)$/) {
                inlibs = word == "LIBS"
                continue
            }
            if (!inlibs || !(word in targetlayer) || !(target in targetlayer))
                continue
            from = targetlayer[target]
            to = targetlayer[word]
            if (!allowed(from, to, targetfolder[word]))
                breach(commandfile[n] ": target " target " links " word " of the layer " to "; " from " may link only " uses(from))
        }
    }
    if (failures > 0) {
        print "check-layers: " failures " call(s) up the layers" > "/dev/stderr"
        exit 1
    }
}
' sourcelist="$SOURCES" cmakelist="$LISTS" "$SOURCES" "$LISTS"
echo "check-layers: every include and link goes down the layers"
