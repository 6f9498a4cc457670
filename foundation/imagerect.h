// A rectangle on an image, in pixels or in fractions of the image's size,
// that may be undefined (no rectangle). Crop rectangles and the navigator's
// selection use it.
#pragma once

#include "foundation/geometry.h"

struct ImageRect : FloatRect {
    int m_pixels = 0;  // 1: pixels, 0: fractions of the image size
    int m_defined = 0;

    // No rectangle: (0, 0, -1, -1) in fractions, undefined.
    ImageRect() = default;
    // A defined rectangle in pixels.
    explicit ImageRect(const FloatRect& pixels) : FloatRect(pixels), m_pixels(1), m_defined(1) {}
    // A defined rectangle in fractions of the image.
    explicit ImageRect(const DoubleRect& fractions) : FloatRect(fractions), m_pixels(0), m_defined(1) {}
    ImageRect(const ImageRect&) = default;
    ImageRect& operator=(const ImageRect&) = default;
    // Takes the four values and makes the rectangle defined; the unit stays.
    ImageRect& operator=(const FloatRect& rect);

    bool IsPixels() const { return m_pixels != 0; }
    bool IsDefined() const { return m_defined != 0; }

    // The same part of the image after the image (width x height) is
    // turned clockwise by the quarter turns and then, when mirrored,
    // flipped left to right. The unit and the defined flag stay.
    ImageRect Transform(int width, int height, int quarterTurns, bool mirrored) const;
};
