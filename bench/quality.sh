#!/bin/sh
# How well each resize method restores detail: photographs are shrunk by
# 2, 3 and 4 with one antialiased reducer (ImageMagick's Catmull-Rom, whose
# support grows with the reduction), enlarged back to their size by every
# method with its default preset, and compared with the originals: PSNR of
# the luma Y (Rec. 601 weights on 8-bit samples) and SSIM of Y (11 x 11
# Gaussian window, sigma 1.5, the usual constants), with a border of 8
# pixels shaved off so that the edge rules do not count. Prints a Markdown
# table, the mean over the photographs, one row per method.
#
#   bench/quality.sh              builds imgconv in build-bench/ if needed
#   IMGCONV=path bench/quality.sh uses that imgconv
#
# Installs the Debian packages imagemagick and python3-numpy when they are
# missing (needs root). The photographs are the free ones that Debian's
# python3-skimage package ships (astronaut, coffee, chelsea, motorcycle),
# cropped to a multiple of 12 pixels so that every factor divides them.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CORES=$(nproc 2>/dev/null || echo 1)
PYTHON=/usr/bin/python3
SHAVE=8
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$ROOT/bench/benchtools.sh"

bench_install imagemagick python3-numpy
bench_imgconv
bench_photographs quality.sh

PHOTOS=""
for name in astronaut coffee chelsea motorcycle_left; do
    file=$(ls "$DATA/$name".* | head -n 1)
    size=$(/usr/bin/identify -format "%w %h" "$file")
    width=$(( ${size% *} / 12 * 12 ))
    height=$(( ${size#* } / 12 * 12 ))
    /usr/bin/convert "$file" -alpha off -gravity center -crop "${width}x${height}+0+0" +repage -depth 8 \
        "PNG24:$WORK/$name.png"
    PHOTOS="$PHOTOS $name"
done

METHODS=$("$IMGCONV" --methods | cut -f 1)

# measure ORIGINAL RESTORED: "psnr ssim" of Y, border shaved.
measure()
{
    "$PYTHON" - "$1" "$2" "$SHAVE" <<'PY'
import subprocess, sys
import numpy as np

def luma(path, shave):
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path], capture_output=True, check=True,
                          text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    rgb = np.frombuffer(raw, dtype=np.uint8).reshape(height, width, 3).astype(np.float64)
    y = 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]
    return y[shave:height - shave, shave:width - shave]

def blur(image, kernel):
    # Separable filter, valid part only.
    rows = np.apply_along_axis(lambda r: np.convolve(r, kernel, mode="valid"), 1, image)
    return np.apply_along_axis(lambda c: np.convolve(c, kernel, mode="valid"), 0, rows)

shave = int(sys.argv[3])
a, b = luma(sys.argv[1], shave), luma(sys.argv[2], shave)
mse = np.mean((a - b) ** 2)
psnr = float("inf") if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)
x = np.arange(11) - 5
kernel = np.exp(-(x * x) / (2 * 1.5 * 1.5))
kernel /= kernel.sum()
c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
ma, mb = blur(a, kernel), blur(b, kernel)
va = blur(a * a, kernel) - ma * ma
vb = blur(b * b, kernel) - mb * mb
cov = blur(a * b, kernel) - ma * mb
ssim = ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2))
print("%.4f %.6f" % (psnr, float(np.mean(ssim))))
PY
}

RESULTS="$WORK/results"
: >"$RESULTS"
for photo in $PHOTOS; do
    original="$WORK/$photo.png"
    size=$(/usr/bin/identify -format "%w %h" "$original")
    width=${size% *}
    height=${size#* }
    for factor in 2 3 4; do
        small="$WORK/$photo-$factor.png"
        /usr/bin/convert "$original" -filter Catrom -resize "$((width / factor))x$((height / factor))!" \
            -depth 8 "PNG24:$small"
        for method in $METHODS; do
            restored="$WORK/$photo-$factor-$method.png"
            if "$IMGCONV" "$small" "$restored" -w "${width}pixels" -h "${height}pixels" -m "$method" \
                    >/dev/null 2>"$WORK/err"; then
                echo "$method $factor $(measure "$original" "$restored")" >>"$RESULTS"
            else
                # A method whose engine is not built fails: its row shows "-".
                echo "quality.sh: $method failed on $photo / $factor: $(head -n 1 "$WORK/err")" >&2
            fi
        done
    done
done

echo "| method | x2 Y-PSNR | x2 SSIM | x3 Y-PSNR | x3 SSIM | x4 Y-PSNR | x4 SSIM |"
echo "|---|---|---|---|---|---|---|"
for method in $METHODS; do
    awk -v m="$method" '
        $1 == m { psnr[$2] += $3; ssim[$2] += $4; n[$2]++ }
        END {
            line = "| " m
            for (f = 2; f <= 4; f++)
                line = line (n[f] ? sprintf(" | %.2f | %.4f", psnr[f] / n[f], ssim[f] / n[f]) : " | - | -")
            print line " |"
        }' "$RESULTS"
done
