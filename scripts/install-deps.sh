#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Does nothing when every package is already present.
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
imagemagick
libimage-exiftool-perl
exiv2
libtiff-tools
liblcms2-utils
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# shellcheck disable=SC2086
$SUDO apt-get install -y --no-install-recommends $missing
