// The checkerboard that the navigator shows behind and around the image:
// squares of 8 x 8 pixels, pixel (0, 0) in a dark square. Images of 4-byte
// pixels get the values 0x00B8B8B8 and 0x00F0F0F0, darkened down the image
// by up to 47 steps of 0x010101; 3-byte pixels get the bytes B8 and F0 as
// they are. Images of other pixel sizes are left alone.
#pragma once

#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/qelimage.h"

constexpr int kCheckerSquare = 8;
constexpr uint32_t kCheckerDark = 0x00B8B8B8;
constexpr uint32_t kCheckerLight = 0x00F0F0F0;
constexpr uint8_t kCheckerDarkByte = 0xB8;
constexpr uint8_t kCheckerLightByte = 0xF0;
constexpr uint32_t kCheckerShadeSteps = 48;

// The 4-byte checker value of pixel (x, y) in an image of the given height.
uint32_t CheckerValue32(int x, int y, int imageHeight);
bool IsDarkCheckerSquare(int x, int y);

// The rectangle clipped to the image.
void FillChecker(QelImage& image, const IntRect& rect);
// Every pixel outside the rectangle; the rectangle itself stays untouched.
void FillCheckerAround(QelImage& image, const IntRect& rect);
void FillCheckerAll(QelImage& image);
