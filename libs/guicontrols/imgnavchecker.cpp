/*
 * Paints a two-tone checkerboard into a 24-bit or 32-bit image, as a backdrop for a picture.
 * FillChecker does the writing; the other two fill functions reduce their area to rectangles and
 * pass those to it. A pixel's colour depends on its position in the image and on the image height,
 * not on the rectangle being filled, so areas painted in separate calls join without a seam.
 */
#include "libs/guicontrols/imgnavchecker.h"

#include <algorithm>
#include <cstring>

bool IsDarkCheckerSquare(int x, int y)
{
    // The square size doubles as a bit mask, which works only while it is a power of two. Pixel
    // (8, 0) gives 0 ^ 8 and is light; (8, 8) gives 8 ^ 8 = 0 and is dark.
    return ((y & kCheckerSquare) ^ (x & kCheckerSquare)) == 0;
}

uint32_t CheckerValue32(int x, int y, int imageHeight)
{
    const uint32_t base = IsDarkCheckerSquare(x, y) ? kCheckerDark : kCheckerLight;
    const uint32_t shade = imageHeight > 0 ? static_cast<uint32_t>(y) * kCheckerShadeSteps /
                                                 static_cast<uint32_t>(imageHeight)
                                           : 0;
    // Subtracts the same amount from each of the three colour bytes. In an image 100 rows high,
    // row 50 has shade 50 * 48 / 100 = 24, so dark B8 becomes A0. For rows inside the image the
    // shade stays below B8, so no byte borrows from its neighbour.
    return base - shade * 0x010101u;
}

void FillChecker(QelImage& image, const IntRect& rect)
{
    if (image.IsEmpty() || rect.width <= 0 || rect.height <= 0)
        return;
    const int bits = image.GetFormat().GetBitsPerPixel();
    if (bits != 24 && bits != 32)
        return;
    const int64_t left = std::max<int64_t>(rect.x, 0);
    const int64_t top = std::max<int64_t>(rect.y, 0);
    // The sum is formed in 64 bits because x + width may exceed int. A rectangle at x = -5 with
    // width 20 is cut to columns 0 to 14.
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(rect.x) + rect.width, image.GetWidth());
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(rect.y) + rect.height, image.GetHeight());
    if (left >= right || top >= bottom)
        return;
    const int height = image.GetHeight();
    for (int y = static_cast<int>(top); y < bottom; ++y) {
        uint8_t* row = image.GetPixels() + static_cast<std::ptrdiff_t>(y) * image.GetBytesPerRow();
        for (int x = static_cast<int>(left); x < right; ++x) {
            if (bits == 32) {
                const uint32_t value = CheckerValue32(x, y, height);
                std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &value, 4);
            } else {
                const uint8_t value = IsDarkCheckerSquare(x, y) ? kCheckerDarkByte : kCheckerLightByte;
                std::memset(row + static_cast<std::ptrdiff_t>(x) * 3, value, 3);
            }
        }
    }
}

void FillCheckerAround(QelImage& image, const IntRect& r)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    const int64_t right = static_cast<int64_t>(r.x) + r.width;
    const int64_t bottom = static_cast<int64_t>(r.y) + r.height;
    auto strip = [&image](int64_t x, int64_t y, int64_t w, int64_t h) {
        if (w <= 0 || h <= 0)
            return;
        // Clipped here already, so that the strips stay within int.
        const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
        const int64_t x1 = std::min<int64_t>(x + w, image.GetWidth());
        const int64_t y1 = std::min<int64_t>(y + h, image.GetHeight());
        if (x0 < x1 && y0 < y1)
            FillChecker(image, IntRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                                       static_cast<int>(y1 - y0)));
    };
    // Top and bottom strips span the full width, left and right ones only the rectangle's rows, so
    // they do not overlap. For a 100 x 80 image and rectangle (10, 20, 50, 30) they are 100 x 20,
    // 10 x 30, 40 x 30 and 100 x 30. An empty rectangle at (0, 0) leaves the whole image to the
    // bottom strip.
    strip(0, 0, width, r.y);
    strip(0, r.y, r.x, r.height);
    strip(right, r.y, width - right, r.height);
    strip(0, bottom, width, height - bottom);
}

void FillCheckerAll(QelImage& image)
{
    FillChecker(image, IntRect(0, 0, image.GetWidth(), image.GetHeight()));
}
