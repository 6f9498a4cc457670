// A plain, slow implementation of the kernel filters for the tests to judge
// the real one by: the kernel table written out again, every position from
// its index, the weights of every output pixel computed afresh, and the
// sums taken in 64 bits over samples read with the edge pixel repeated.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry.h"

namespace reference {

// 16-bit samples, slots per pixel, rows top to bottom.
struct Samples {
    int width = 0;
    int height = 0;
    int slots = 1;
    // Row by row, then pixel by pixel, then slot by slot, with no padding between rows. At does
    // not check its indexes, so the vector must hold width * height * slots values.
    std::vector<uint16_t> data;

    uint16_t At(int x, int y, int s) const
    {
        return data[(static_cast<size_t>(y) * width + x) * slots + s];
    }
};

// u must not be negative, as any value below 0.0001 gives 1, the limit at 0 that also avoids 0 /
// 0. Kernel keeps to this by passing the absolute distance.
inline double Sinc(double u)
{
    const double pi = 3.14159265358979323846;
    return u < 0.0001 ? 1.0 : std::sin(pi * u) / (pi * u);
}

inline int Taps(const std::string& key)
{
    if (key == "nn" || key == "bilinear" || key == "hermite")
        return 2;
    if (key == "lanczos")
        return 6;
    return 4;
}

inline double Kernel(const std::string& key, double x)
{
    const double t = std::fabs(x);
    // Half open, so a position midway between two pixels picks exactly one: at fraction 0.5 the
    // distances are -0.5 and 0.5, and the left pixel gets the weight.
    if (key == "nn")
        return x >= -0.5 && x < 0.5 ? 1 : 0;
    if (key == "bilinear")
        return t < 1 ? 1 - t : 0;
    if (key == "hermite")
        return t < 1 ? 2 * t * t * t - 3 * t * t + 1 : 0;
    if (key == "bell")
        return t < 0.5 ? 0.75 - t * t : t < 1.5 ? 0.5 * (t - 1.5) * (t - 1.5) : 0;
    if (key == "mitchell")
        return t < 1   ? (7 * t * t * t - 12 * t * t + 16.0 / 3) / 6
               : t < 2 ? (-7.0 / 3 * t * t * t + 12 * t * t - 20 * t + 32.0 / 3) / 6
                       : 0;
    if (key == "catmullrom")
        return t < 1 ? 1.5 * t * t * t - 2.5 * t * t + 1 : t < 2 ? -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2 : 0;
    if (key == "bspline")
        return t < 1 ? 0.5 * t * t * t - t * t + 2.0 / 3 : t < 2 ? (2 - t) * (2 - t) * (2 - t) / 6 : 0;
    if (key == "bicubic")
        return t < 1 ? 0.5 * t * t * t - t * t - 0.5 * t + 1 : t < 2 ? -t * t * t / 6 + t * t - 11 * t / 6 + 1 : 0;
    if (key == "lanczos")
        return t <= 3 ? Sinc(t) * Sinc(t / 3) : 0;
    // Unknown keys reach this with the 4 taps that Taps gives them. All their weights are 0, and
    // Resize then puts the whole 8192 on the first tap.
    return 0;
}

// Position of output pixel i (1/4096 pixel) of a span mapped onto count
// pixels.
inline int64_t Position(float origin, float span, int count, int i)
{
    const int64_t base = static_cast<int64_t>(std::floor(static_cast<double>(origin) * 4096));
    const int64_t s = static_cast<int64_t>(static_cast<double>(span) * 4096);
    // The pixel's centre (i + 0.5) is mapped and half a source pixel taken off, all over the
    // common divisor 2 * count. For 13 pixels onto 40, pixel 0 gives (53248 - 163840) / 80 =
    // -1382, about a third of a pixel left of the first centre. The division truncates toward
    // zero.
    return base + ((2 * static_cast<int64_t>(i) + 1) * s - 4096 * static_cast<int64_t>(count)) /
                      (2 * static_cast<int64_t>(count));
}

inline std::vector<double> AxisWeights(const std::string& key, int64_t position)
{
    const int n = Taps(key);
    // Offset of the first tap from the pixel at or before the position: 0 for 2 taps, -1 for 4, -2
    // for 6.
    const int o = -((n - 1) / 2);
    // The mask also works for negative positions: -1382 gives 2714, which matches the shift by 12
    // in Resize, since -1 * 4096 + 2714 = -1382.
    const double f = static_cast<double>(position & 4095) / 4096;
    std::vector<double> w(n);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        w[i] = Kernel(key, (i + o) - f);
        sum += w[i];
    }
    // Sampled kernels need not add up to 1. A sum near zero is left unscaled to avoid dividing by
    // it.
    if (sum >= 0.0001) {
        const double scale = 1 / sum;
        for (double& v : w)
            v *= scale;
    }
    return w;
}

struct Result {
    Samples samples;
    // Each sample's sum >> 13 before clamping.
    std::vector<int64_t> unclamped;
};

inline Result Resize(const Samples& source, const std::string& key, const FloatRect& rect, int width, int height)
{
    const int n = Taps(key);
    const int o = -((n - 1) / 2);
    Result result;
    result.samples.width = width;
    result.samples.height = height;
    result.samples.slots = source.slots;
    for (int i = 0; i < height; ++i) {
        const int64_t py = Position(rect.y, rect.height, height, i);
        const std::vector<double> wy = AxisWeights(key, py);
        const int64_t top = (py >> 12) + o;
        for (int j = 0; j < width; ++j) {
            const int64_t px = Position(rect.x, rect.width, width, j);
            const std::vector<double> wx = AxisWeights(key, px);
            const int64_t left = (px >> 12) + o;
            std::vector<int> w(n * n);
            int sum = 0;
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < n; ++l) {
                    w[k * n + l] = static_cast<int>(8192 * wy[k] * wx[l]);
                    sum += w[k * n + l];
                }
            int largest = 0;
            for (int t = 1; t < n * n; ++t)
                if (w[t] > w[largest])
                    largest = t;
            // Truncation makes the products miss 8192, so the first of the largest weights takes
            // the difference and a flat area keeps its value. Bilinear at fraction 1365/4096 on
            // both axes gives 3641, 1820, 1820 and 909, in total 8190, and 3641 becomes 3643.
            w[largest] += 8192 - sum;
            for (int s = 0; s < source.slots; ++s) {
                int64_t acc = 0;
                for (int k = 0; k < n; ++k) {
                    // Taps outside the image read the nearest edge pixel. The source needs at
                    // least one row and one column, or the index becomes -1.
                    const int64_t y = std::min<int64_t>(std::max<int64_t>(top + k, 0), source.height - 1);
                    for (int l = 0; l < n; ++l) {
                        const int64_t x = std::min<int64_t>(std::max<int64_t>(left + l, 0), source.width - 1);
                        acc += w[k * n + l] * static_cast<int64_t>(source.At(static_cast<int>(x), static_cast<int>(y), s));
                    }
                }
                const int64_t value = acc >> 13;
                result.unclamped.push_back(value);
                // Kernels with negative lobes can overshoot both ends of the range. This list and
                // unclamped grow together, so an index means the same sample in both.
                result.samples.data.push_back(static_cast<uint16_t>(std::min<int64_t>(std::max<int64_t>(value, 0), 65535)));
            }
        }
    }
    return result;
}

} // namespace reference
