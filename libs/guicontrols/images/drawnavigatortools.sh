#!/bin/sh
# Draws the navigator tool strip's pictures: seven 16 x 16 tool pictures on
# magenta (the colour that becomes transparent) and four 16 x 16 split-mode
# pictures with an alpha channel. Drawn pixel by pixel without smoothing.
# Run by hand when a picture changes; the PNG files are committed and
# built into the program.
set -eu
cd "$(dirname "$0")"

M='#ff00ff'
tool() {
    # tool NAME DRAW-ARGUMENTS...: a 16 x 16 picture without alpha.
    name=$1
    shift
    convert -size 16x16 xc:"$M" +antialias "$@" -strip -define png:color-type=2 \
        -define png:exclude-chunks=date,time PNG24:"navtool_$name.png"
}
split() {
    name=$1
    shift
    convert -size 16x16 xc:none +antialias "$@" -strip -define png:color-type=6 \
        -define png:exclude-chunks=date,time PNG32:"navsplit_$name.png"
}

# Navigation tool: an open hand.
tool navigate \
    -fill white -stroke black -strokewidth 1 \
    -draw "rectangle 3,7 12,13" \
    -draw "rectangle 3,3 5,8" -draw "rectangle 6,1 8,8" -draw "rectangle 9,2 11,8" -draw "rectangle 12,5 14,10" \
    -stroke none -fill white -draw "rectangle 4,7 11,12" -draw "rectangle 12,7 13,9"

# Selection tool: a dashed square with a pointer corner.
tool select \
    -fill none -stroke black -strokewidth 1 \
    -draw "line 1,1 3,1" -draw "line 6,1 8,1" -draw "line 11,1 13,1" \
    -draw "line 1,4 1,6" -draw "line 1,9 1,11" -draw "line 13,4 13,6" \
    -draw "line 1,13 3,13" -draw "line 6,13 8,13" \
    -fill black -stroke none -draw "polygon 9,9 15,12 12,12 12,15"

# Crop: two crossing crop marks.
tool crop \
    -fill black -stroke none \
    -draw "rectangle 3,0 4,11" -draw "rectangle 3,10 15,11" \
    -draw "rectangle 11,4 12,15" -draw "rectangle 0,4 12,5"

# Flip horizontally: two triangles mirrored about a vertical line.
tool fliph \
    -stroke none -fill '#1f5fbf' -draw "polygon 1,8 6,3 6,13" \
    -fill '#8fb3e8' -draw "polygon 14,8 9,3 9,13" \
    -fill black -draw "rectangle 7,1 8,15"

# Flip vertically: the same about a horizontal line.
tool flipv \
    -stroke none -fill '#1f5fbf' -draw "polygon 8,1 3,6 13,6" \
    -fill '#8fb3e8' -draw "polygon 8,14 3,9 13,9" \
    -fill black -draw "rectangle 1,7 15,8"

# Rotate left and right: a three-quarter circle whose arrow head points
# down at its open end, counterclockwise for left and clockwise for right.
tool rotleft \
    -fill none -stroke '#1f5fbf' -strokewidth 2 -draw "arc 3,2 14,13 180,90" \
    -stroke none -fill '#1f5fbf' -draw "polygon 0,7 7,7 3,12"
tool rotright \
    -fill none -stroke '#1f5fbf' -strokewidth 2 -draw "arc 1,2 12,13 90,360" \
    -stroke none -fill '#1f5fbf' -draw "polygon 8,7 15,7 12,12"

# Split modes: one window, one image split by a movable line, two windows
# side by side, two windows one above the other.
split single \
    -fill '#ffffff' -stroke '#404040' -strokewidth 1 -draw "rectangle 1,2 14,13" \
    -stroke none -fill '#6f9fe0' -draw "rectangle 2,3 13,12"
split split \
    -fill '#ffffff' -stroke '#404040' -strokewidth 1 -draw "rectangle 1,2 14,13" \
    -stroke none -fill '#6f9fe0' -draw "rectangle 2,3 7,12" -fill '#e0a040' -draw "rectangle 8,3 13,12" \
    -fill '#202020' -draw "rectangle 7,1 8,14"
split sidebyside \
    -fill '#ffffff' -stroke '#404040' -strokewidth 1 -draw "rectangle 0,2 7,13" -draw "rectangle 8,2 15,13" \
    -stroke none -fill '#6f9fe0' -draw "rectangle 1,3 6,12" -fill '#e0a040' -draw "rectangle 9,3 14,12"
split stacked \
    -fill '#ffffff' -stroke '#404040' -strokewidth 1 -draw "rectangle 1,0 14,7" -draw "rectangle 1,8 14,15" \
    -stroke none -fill '#6f9fe0' -draw "rectangle 2,1 13,6" -fill '#e0a040' -draw "rectangle 2,9 13,14"
