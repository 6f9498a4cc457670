# Shared steps of the whole-process benchmarks, sourced by them after ROOT,
# CORES and WORK (a temporary folder of the run) are set.

# Installs the Debian packages that are missing (needs root).
bench_install()
{
    missing=""
    for package in "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
    done
    if [ -n "$missing" ]; then
        echo "Installing$missing" >&2
        apt-get update -qq >&2
        # shellcheck disable=SC2086 # one word a package
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
    fi
}

# Sets IMGCONV: as given, or built in build-bench/.
bench_imgconv()
{
    if [ -z "${IMGCONV:-}" ]; then
        IMGCONV="$ROOT/build-bench/tools/imgconv"
        echo "Building imgconv in build-bench/" >&2
        cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMP_BUILD_TESTS=OFF \
            -DAMP_BUILD_BENCH=OFF >/dev/null
        cmake --build "$ROOT/build-bench" --target imgconv --parallel "$CORES" >/dev/null
    fi
}

# Sets DATA to the folder of the free photographs that Debian's
# python3-skimage package ships, unpacked into WORK; the argument names the
# benchmark in the message when the package cannot be had.
bench_photographs()
{
    (cd "$WORK" && apt-get download python3-skimage >/dev/null 2>&1) || {
        echo "$1: cannot download python3-skimage for its photographs" >&2
        exit 1
    }
    dpkg -x "$WORK"/python3-skimage_*.deb "$WORK/skimage"
    # shellcheck disable=SC2034 # read by the benchmark that sources this
    DATA=$(find "$WORK/skimage" -type d -path '*skimage/data' | head -n 1)
}
