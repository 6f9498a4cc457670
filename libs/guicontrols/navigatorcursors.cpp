/*
 * Builds the open-hand and closed-hand mouse cursors from character pictures in the code, so no
 * image files are needed. MakeHandCursorImage turns a picture into a wxImage with a mask colour
 * and a hot spot, and MakeHandCursor converts that into a cursor.
 */
#include "libs/guicontrols/navigatorcursors.h"

#include <cstring>

namespace {

// Each picture needs 16 strings of 16 characters, since the drawing loop indexes them up to this
// side without checking their length.
constexpr int kCursorSide = 16;
constexpr int kHotSpotX = 8;
constexpr int kHotSpotY = 8;

// '.' transparent, '#' black outline, 'o' white fill.
const char* const kOpenHand[kCursorSide] = {
    ".......##.......",
    "...##.#oo###....",
    "..#oo##oo#oo#...",
    "..#oo##oo#oo#.#.",
    "...#oo#oo#oo##o#",
    "...#oo#oo#oo#oo#",
    ".##.#oooooo#oo#.",
    "#oo##ooooooooo#.",
    "#ooo#oooooooo#..",
    ".#oooooooooooo#.",
    "..#ooooooooooo#.",
    "..#oooooooooo#..",
    "...#ooooooooo#..",
    "....#oooooooo#..",
    ".....#oooooo#...",
    ".....#oooooo#...",
};

const char* const kClosedHand[kCursorSide] = {
    "................",
    "................",
    "................",
    "....##.##.##....",
    "...#oo#oo#oo##..",
    "...#ooooooooo#o#",
    "....#oooooooooo#",
    "...##ooooooooo#.",
    "..#oooooooooo#o#",
    "..#oooooooooooo#",
    "..#ooooooooooo#.",
    "...#oooooooooo#.",
    "....#ooooooooo#.",
    ".....#oooooooo#.",
    "......#oooooo#..",
    "......#oooooo#..",
};

// The mask colour of the pictures; no drawn pixel uses it.
constexpr unsigned char kMaskRed = 255, kMaskGreen = 0, kMaskBlue = 255;

}  // namespace

wxImage MakeHandCursorImage(bool closed)
{
    const char* const* rows = closed ? kClosedHand : kOpenHand;
    // The false argument skips clearing the pixels, which is fine because the loop sets each one.
    wxImage image(kCursorSide, kCursorSide, false);
    for (int y = 0; y < kCursorSide; ++y)
        for (int x = 0; x < kCursorSide; ++x) {
            switch (rows[y][x]) {
            case '#': image.SetRGB(x, y, 0, 0, 0); break;
            case 'o': image.SetRGB(x, y, 255, 255, 255); break;
            default: image.SetRGB(x, y, kMaskRed, kMaskGreen, kMaskBlue); break;
            }
        }
    image.SetMaskColour(kMaskRed, kMaskGreen, kMaskBlue);
    // The hot spot has to be set before the wxCursor is built, which reads it from these image
    // options. Both hands use (8, 8), so switching between them does not shift the point being
    // aimed at.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kHotSpotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kHotSpotY);
    return image;
}

wxCursor MakeHandCursor(bool closed)
{
    return wxCursor(MakeHandCursorImage(closed));
}
