// The resolution that size arithmetic can divide by: a file may state a
// resolution of 0 (or a broken number), which reads as the usual screen
// resolution instead.
#pragma once

#include <cmath>

constexpr double kFallbackPixelsPerInch = 96.0;

inline double UsableResolution(double pixelsPerInch)
{
    return std::isfinite(pixelsPerInch) && pixelsPerInch > 0 ? pixelsPerInch : kFallbackPixelsPerInch;
}
