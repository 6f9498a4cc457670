#!/bin/sh
# Draws the main window's tool bar pictures (32 x 32, with soft edges in
# the alpha channel) from simple shapes: each is drawn at four times the
# size and reduced. Run by hand when a picture changes; the PNG files are
# committed and built into the program.
set -eu
cd "$(dirname "$0")"

S=128
finish() {
    # Reduce to 32 x 32, keep the alpha channel, leave out dates and
    # other chunks so that the files only change when the picture does.
    convert "$1" -filter box -resize 32x32 -strip -define png:color-type=6 \
        -define png:exclude-chunks=date,time PNG32:"$2"
    rm -f "$1"
}

# Open: a folder with its front flap opened.
convert -size ${S}x${S} xc:none \
    -stroke '#8a5a00' -strokewidth 4 \
    -fill '#e7a718' -draw "path 'M 10,30 L 46,30 L 56,40 L 110,40 L 110,104 L 10,104 Z'" \
    -fill '#ffd257' -draw "path 'M 10,104 L 28,58 L 124,58 L 106,104 Z'" \
    -stroke none -fill '#fff2c4' -draw "path 'M 34,64 L 116,64 L 114,68 L 32,68 Z'" \
    open.tmp.png
finish open.tmp.png toolbar_open.png

# Save: a floppy disk.
convert -size ${S}x${S} xc:none \
    -stroke '#163a73' -strokewidth 4 \
    -fill '#3b73c8' -draw "path 'M 14,10 L 100,10 L 118,28 L 118,118 L 14,118 Z'" \
    -fill '#f4f4f4' -draw "rectangle 30,62 102,118" \
    -fill '#cfd8e6' -draw "rectangle 36,10 92,42" \
    -stroke none -fill '#163a73' -draw "rectangle 72,16 84,36" \
    -fill '#9aa6b8' -draw "rectangle 40,76 92,80" -draw "rectangle 40,90 92,94" -draw "rectangle 40,104 80,108" \
    save.tmp.png
finish save.tmp.png toolbar_save.png

# Preview: a magnifying glass over a small landscape.
convert -size ${S}x${S} xc:none \
    -stroke '#4d4d4d' -strokewidth 4 -fill '#ffffff' -draw "rectangle 6,6 96,84" \
    -stroke none -fill '#8fd0ff' -draw "rectangle 10,10 92,80" \
    -fill '#3e9b3e' -draw "path 'M 10,80 L 40,44 L 60,66 L 74,52 L 92,74 L 92,80 Z'" \
    -fill '#ffd23f' -draw "circle 72,26 80,26" \
    -stroke '#3a3a3a' -strokewidth 14 -draw "line 86,86 118,118" \
    -stroke '#3a3a3a' -strokewidth 8 -fill '#ffffff80' -draw "circle 66,66 66,32" \
    preview.tmp.png
finish preview.tmp.png toolbar_preview.png

# Help: a question mark in a blue disc.
convert -size ${S}x${S} xc:none \
    -stroke '#1b4f9c' -strokewidth 4 -fill '#3d86e0' -draw "circle 64,64 64,6" \
    -stroke none -fill white -font DejaVu-Sans-Bold -pointsize 92 -gravity center -annotate +0+4 '?' \
    help.tmp.png
finish help.tmp.png toolbar_help.png

# About: a letter i in a green disc.
convert -size ${S}x${S} xc:none \
    -stroke '#1e6b36' -strokewidth 4 -fill '#3aa85a' -draw "circle 64,64 64,6" \
    -stroke none -fill white -draw "circle 64,34 64,23" -draw "roundrectangle 54,52 74,106 6,6" \
    about.tmp.png
finish about.tmp.png toolbar_about.png
