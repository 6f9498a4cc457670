#include "foundation/imagerect.h"

#include <algorithm>

namespace {

// One clockwise quarter turn of a pixel position on an image `height`
// pixels high.
IntPoint TurnClockwise(const IntPoint& p, int height)
{
    return IntPoint((height - 1) - p.y, p.x);
}

} // namespace

ImageRect& ImageRect::operator=(const FloatRect& rect)
{
    x = rect.x;
    y = rect.y;
    width = rect.width;
    height = rect.height;
    m_defined = 1;
    return *this;
}

ImageRect ImageRect::Transform(int imageWidth, int imageHeight, int quarterTurns, bool mirrored) const
{
    float left = x;
    float top = y;
    float w = width;
    float h = height;
    if (!IsPixels()) {
        left *= imageWidth;
        top *= imageHeight;
        w *= imageWidth;
        h *= imageHeight;
    }
    IntPoint a(static_cast<int>(left), static_cast<int>(top));
    IntPoint b(static_cast<int>(left + w - 1), static_cast<int>(top + h - 1));

    const int turns = ((quarterTurns % 4) + 4) % 4;
    int currentWidth = imageWidth;
    int currentHeight = imageHeight;
    for (int i = 0; i < turns; ++i) {
        a = TurnClockwise(a, currentHeight);
        b = TurnClockwise(b, currentHeight);
        std::swap(currentWidth, currentHeight);
    }
    if (mirrored) {
        a.x = (currentWidth - 1) - a.x;
        b.x = (currentWidth - 1) - b.x;
    }

    ImageRect result(*this);
    const int minX = std::min(a.x, b.x);
    const int minY = std::min(a.y, b.y);
    result.x = static_cast<float>(minX);
    result.y = static_cast<float>(minY);
    result.width = static_cast<float>(std::max(a.x, b.x) - minX + 1);
    result.height = static_cast<float>(std::max(a.y, b.y) - minY + 1);
    if (!IsPixels() && currentWidth > 0 && currentHeight > 0) {
        result.x /= currentWidth;
        result.y /= currentHeight;
        result.width /= currentWidth;
        result.height /= currentHeight;
    }
    return result;
}
