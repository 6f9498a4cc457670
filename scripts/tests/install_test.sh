#!/bin/sh
# Installs a build tree into a temporary prefix and checks what the desktop
# needs of it: the program, its resources where it looks for them, a desktop
# entry that desktop-file-validate accepts without a remark and that names
# the installed program and icon, and the icon itself.
#   install_test.sh BUILD_DIR
set -u

BUILD=$1
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
FAILED=0

fail() {
    echo "FAIL: $*"
    FAILED=1
}

if ! cmake --install "$BUILD" --prefix "$PREFIX" >"$PREFIX/install.log" 2>&1; then
    cat "$PREFIX/install.log"
    fail "cmake --install failed"
    exit 1
fi

PROGRAM="$PREFIX/bin/ampliora"
ENTRY="$PREFIX/share/applications/ampliora.desktop"
ICON="$PREFIX/share/icons/hicolor/128x128/apps/ampliora.png"

[ -x "$PROGRAM" ] || fail "no program at bin/ampliora"
[ -f "$PREFIX/share/ampliora/example.jpg" ] || fail "no example image at share/ampliora/example.jpg"
[ -f "$ENTRY" ] || fail "no desktop entry at share/applications/ampliora.desktop"
[ -f "$ICON" ] || fail "no icon at share/icons/hicolor/128x128/apps/ampliora.png"

if [ -f "$ENTRY" ]; then
    # Errors, warnings and hints alike count.
    remarks=$(desktop-file-validate "$ENTRY" 2>&1)
    status=$?
    if [ $status -ne 0 ] || [ -n "$remarks" ]; then
        fail "desktop-file-validate: $remarks"
    fi
    # The entry starts the installed program with the one file it is given,
    # under the installed icon's name.
    exec_line=$(sed -n 's/^Exec=//p' "$ENTRY")
    [ "$exec_line" = "ampliora %f" ] || fail "Exec is '$exec_line'"
    [ -x "$PREFIX/bin/${exec_line%% *}" ] || fail "Exec names no installed program"
    icon_name=$(sed -n 's/^Icon=//p' "$ENTRY")
    [ "$icon_name" = "ampliora" ] || fail "Icon is '$icon_name'"
fi

if [ -f "$ICON" ]; then
    size=$(identify -format '%m %wx%h' "$ICON" 2>/dev/null)
    [ "$size" = "PNG 128x128" ] || fail "the icon is '$size', not a 128x128 PNG"
fi

if [ $FAILED -ne 0 ]; then
    exit 1
fi
echo "installed and valid"
