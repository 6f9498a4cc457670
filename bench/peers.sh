#!/bin/sh
# Our Lanczos against the image tools people use: GraphicsMagick,
# ImageMagick, libvips and Pillow, each a whole process that reads a
# 4000 x 3000 photograph from PNG, resizes it with its Lanczos filter to an
# exact size (x2, x4, x0.25) and writes PNG the same way (zlib level 6,
# adaptive row filters), at 1 thread and at all cores; beside it our Lattix
# method at x2 and x4. Prints one table of wall time and peak memory (GNU
# time's maximum resident set size).
#
#   bench/peers.sh              builds imgconv in build-bench/ if needed
#   IMGCONV=path bench/peers.sh uses that imgconv
#   PEERS_REPEAT=3 ...          the best of three runs for each row
#   PEERS_TOOLS="ours lattix"   only these rows ("lattix" is ours with the
#                               Lattix method and its default preset,
#                               "Generic", at x2 and x4)
#
# Installs the Debian packages graphicsmagick, imagemagick, libvips-tools
# and python3-pil when they are missing (needs root). The photograph is made
# at run time from the free photographs that Debian's python3-skimage
# package ships: twelve tiles of 1000 x 1000, each a photograph scaled to
# cover its tile.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
REPEAT=${PEERS_REPEAT:-1}
TOOLS=${PEERS_TOOLS:-"ours lattix graphicsmagick imagemagick libvips pillow"}
CORES=$(nproc 2>/dev/null || echo 1)
PYTHON=/usr/bin/python3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$ROOT/bench/benchtools.sh"

# ---- tools -------------------------------------------------------------------------------

bench_install graphicsmagick imagemagick libvips-tools python3-pil time
bench_imgconv

# ---- the photograph ----------------------------------------------------------------------

bench_photographs peers.sh
tiles=""
i=0
for name in astronaut coffee chelsea rocket motorcycle_left hubble_deep_field retina ihc motorcycle_right \
            astronaut coffee rocket; do
    file=$(ls "$DATA/$name".* | head -n 1)
    convert "$file" -strip -alpha off -resize 1000x1000^ -gravity center -extent 1000x1000 +repage "$WORK/tile$i.png"
    tiles="$tiles $WORK/tile$i.png"
    i=$((i + 1))
done
# Four tiles a row, three rows.
set -- $tiles
convert "$1" "$2" "$3" "$4" +append "$WORK/row0.png"
convert "$5" "$6" "$7" "$8" +append "$WORK/row1.png"
convert "$9" "${10}" "${11}" "${12}" +append "$WORK/row2.png"
convert "$WORK/row0.png" "$WORK/row1.png" "$WORK/row2.png" -append +repage -depth 8 "PNG24:$WORK/photo.png"
PHOTO="$WORK/photo.png"

# ImageMagick with limits that let a 16000 x 12000 result finish (Debian's
# policy refuses images of more than 128 megapixels).
mkdir -p "$WORK/magick"
cat >"$WORK/magick/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="32GiB"/>
</policymap>
EOF

# ---- runs --------------------------------------------------------------------------------

# run TOOL WIDTH HEIGHT SCALE THREADS: the best wall time of REPEAT runs and
# the peak memory of that run, as "seconds MiB".
run()
{
    tool=$1 width=$2 height=$3 scale=$4 threads=$5
    out="$WORK/out.png"
    best=""
    n=0
    while [ "$n" -lt "$REPEAT" ]; do
        rm -f "$out"
        case $tool in
        ours)
            /usr/bin/time -f "%e %M" -o "$WORK/time" \
                "$IMGCONV" "$PHOTO" "$out" -w "$width" -h "$height" -m lanczos --threads "$threads" ;;
        lattix)
            /usr/bin/time -f "%e %M" -o "$WORK/time" \
                "$IMGCONV" "$PHOTO" "$out" -w "$width" -h "$height" -m lattix --threads "$threads" ;;
        graphicsmagick)
            OMP_NUM_THREADS=$threads /usr/bin/time -f "%e %M" -o "$WORK/time" \
                gm convert "$PHOTO" -filter Lanczos -resize "${width}x${height}!" -quality 65 "$out" ;;
        imagemagick)
            MAGICK_CONFIGURE_PATH="$WORK/magick" MAGICK_THREAD_LIMIT=$threads OMP_NUM_THREADS=$threads \
                /usr/bin/time -f "%e %M" -o "$WORK/time" \
                convert "$PHOTO" -filter Lanczos -resize "${width}x${height}!" -quality 65 "$out" ;;
        libvips)
            VIPS_CONCURRENCY=$threads /usr/bin/time -f "%e %M" -o "$WORK/time" \
                vips resize "$PHOTO" "$out[compression=6,filter=all]" "$scale" --kernel lanczos3 ;;
        pillow)
            /usr/bin/time -f "%e %M" -o "$WORK/time" "$PYTHON" -c "
import sys
from PIL import Image
Image.open(sys.argv[1]).resize((int(sys.argv[3]), int(sys.argv[4])), Image.LANCZOS).save(sys.argv[2], compress_level=6)
" "$PHOTO" "$out" "$width" "$height" ;;
        esac
        size=$(MAGICK_CONFIGURE_PATH="$WORK/magick" identify -format "%wx%h" "$out" 2>/dev/null || echo "none")
        if [ "$size" != "${width}x${height}" ]; then
            echo "peers.sh: $tool made $size instead of ${width}x${height}" >&2
            echo "failed -"
            return
        fi
        result=$(tail -n 1 "$WORK/time")
        seconds=${result% *}
        if [ -z "$best" ] || awk -v a="$seconds" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then
            best=$result
        fi
        n=$((n + 1))
    done
    echo "$best" | awk '{ printf "%.2f %d\n", $1, ($2 + 512) / 1024 }'
}

echo "Photograph: 4000 x 3000 RGB, 8 bits; $CORES cores; $(date -u +%Y-%m-%d)"
echo
echo "| operation | tool | 1 thread: wall s | 1 thread: peak MiB | $CORES threads: wall s | $CORES threads: peak MiB |"
echo "|---|---|---:|---:|---:|---:|"
for operation in "x2 8000 6000 2" "x4 16000 12000 4" "x0.25 1000 750 0.25"; do
    set -- $operation
    for tool in $TOOLS; do
        # Lattix is an enlarging method: measured at x2 and x4.
        if [ "$tool" = lattix ] && [ "$1" = x0.25 ]; then
            continue
        fi
        one=$(run "$tool" "$2" "$3" "$4" 1)
        all=$(run "$tool" "$2" "$3" "$4" "$CORES")
        echo "| $1 | $tool | ${one% *} | ${one#* } | ${all% *} | ${all#* } |"
    done
done
