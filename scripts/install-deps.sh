#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Does nothing when every package (and the German locale the tests use) is
# already present.
set -eu

PACKAGES="
build-essential
cmake
pkg-config
libwxgtk3.2-dev
libjpeg-dev
libpng-dev
libtiff-dev
zlib1g-dev
libexiv2-dev
liblcms2-dev
libraw-dev
libgtest-dev
libgmock-dev
libbenchmark-dev
xvfb
xauth
libxtst-dev
desktop-file-utils
imagemagick
libimage-exiftool-perl
exiv2
libtiff-tools
liblcms2-utils
locales
ocl-icd-libopencl1
pocl-opencl-icd
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    # shellcheck disable=SC2086
    $SUDO apt-get install -y --no-install-recommends $missing
fi

# The number-text tests read and write numbers in a German locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the de_DE.UTF-8 locale"
    $SUDO localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 ||
        echo "Could not generate de_DE.UTF-8; the German number tests will be skipped."
fi
