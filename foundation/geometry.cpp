#include "foundation/geometry.h"

#include <algorithm>

void IntRect::Intersect(const IntRect& other)
{
    // Ends computed in 64 bits so that large rectangles cannot overflow.
    long long end = static_cast<long long>(x) + width;
    long long bottom = static_cast<long long>(y) + height;
    long long otherEnd = static_cast<long long>(other.x) + other.width;
    long long otherBottom = static_cast<long long>(other.y) + other.height;
    if (x < otherEnd && other.x < end && y < otherBottom && other.y < bottom) {
        int nx = std::max(x, other.x);
        int ny = std::max(y, other.y);
        width = static_cast<int>(std::min(end, otherEnd) - nx);
        height = static_cast<int>(std::min(bottom, otherBottom) - ny);
        x = nx;
        y = ny;
    } else {
        x = y = width = height = 0;
    }
}

IntRect IntRect::GetIntersection(const IntRect& other) const
{
    IntRect result = *this;
    result.Intersect(other);
    return result;
}

void IntRect::Inflate(int left, int top, int right, int bottom)
{
    x -= left;
    y -= top;
    width += left + right;
    height += top + bottom;
}

void FloatRect::Intersect(const FloatRect& other)
{
    float end = x + width;
    float bottom = y + height;
    float otherEnd = other.x + other.width;
    float otherBottom = other.y + other.height;
    if (x < otherEnd && other.x < end && y < otherBottom && other.y < bottom) {
        float nx = std::max(x, other.x);
        float ny = std::max(y, other.y);
        width = std::min(end, otherEnd) - nx;
        height = std::min(bottom, otherBottom) - ny;
        x = nx;
        y = ny;
    } else {
        x = y = width = height = 0;
    }
}
