// The per-row steps that prepare the Lattix engine's bands of source rows
// (lattixengine.h): edge strength, anti-aliasing of staircase edges, the
// local minimum and maximum, and the three detail levels.
//
// A band is a plane of 32-bit pixel words, channel c in bits 8c..8c+7.
// Each step works on one band row, reading the rows around it, and writes
// only that row of its output planes, so the rows of a step can be
// computed in any order or at once. Only the image's channels are
// computed; the other bytes of a word are left zero (edge, minimum and
// maximum) or copied from the source (anti-aliasing).
//
// Edge strength (source band, columns 1..W-2, rows y-1..y+1): per channel
// the larger of the weighted Laplacian |c (a2 + b1 + b3 + c2) + cd (a1 +
// a3 + c1 + c3) - 4 (c + cd) b2| and the weighted gradient g (|a2 - c2| +
// |b1 - b3|) + gd (|a1 - c3| + |a3 - c1|), at most 255 x 16384, shifted
// down by 14. The diagonal weights are seven tenths of the straight ones,
// truncated (computed exactly in integers).
//
// Minimum and maximum (working band, columns 2..W-3, rows y-2..y+2): per
// channel with centre f, min and max of 16384 f + (n - f) w over the 5 x 5
// neighbours n with falloff w > 0, shifted down by 14.
//
// Anti-aliasing (source band; edge band row y read and marked): where a
// channel's edge byte exceeds 16, the largest staircase class with a
// matching template (lattixtemplates.h) decides; the best match (largest
// |pattern . bytes|, the first on ties) replaces the byte by its filter's
// weighted mean when that sum exceeds the class threshold >> 4, and marks
// the edge byte 255. A template is tried only where its window lies inside
// the band.
//
// Detail levels: each level a 2 x 2 box average (sum >> 2) of the finer
// one; then a level's pixel becomes 4 s for s = the sum of |fine - coarse|
// over its 2 x 2 finer pixels when s < 64, else 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lattix {

constexpr int kChannelBits = 8;
constexpr uint32_t kChannelMask = 0xff;
constexpr int kMaxChannels = 4;
constexpr int kByteMax = 255;
// Edge bytes at or below this leave a pixel to the source.
constexpr int kAntiAliasEdgeFloor = 16;
constexpr uint32_t kEdgeMarked = 255;

inline int Channel(uint32_t word, int c)
{
    return static_cast<int>((word >> (kChannelBits * c)) & kChannelMask);
}
inline uint32_t WithChannel(uint32_t word, int c, int value)
{
    const int shift = kChannelBits * c;
    return (word & ~(kChannelMask << shift)) | (static_cast<uint32_t>(value) << shift);
}

struct Plane {
    uint32_t* words = nullptr;
    int width = 0;
    int height = 0;

    uint32_t* Row(int y) const { return words + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

struct EdgeWeights {
    int32_t gradient = 0;
    int32_t diagonalGradient = 0;
    int32_t curvature = 0;
    int32_t diagonalCurvature = 0;
};
// From the fixed-point gradient and curvature weights.
EdgeWeights MakeEdgeWeights(int32_t gradient, int32_t curvature);

void EdgeRow(const Plane& source, const Plane& edge, int y, int channels, const EdgeWeights& weights);
void AntiAliasRow(const Plane& source, const Plane& edge, const Plane& antiAliased, int y, int channels);
// falloff: the 5 x 5 table of WeightTables.
void MinMaxRow(const Plane& working, const Plane& minimum, const Plane& maximum, int y, int channels,
               const int32_t* falloff);
// The same in a plain loop, for tests of the vector form.
void MinMaxRowReference(const Plane& working, const Plane& minimum, const Plane& maximum, int y, int channels,
                        const int32_t* falloff);
// Row y of the coarse level as the 2 x 2 box average of the fine plane.
void BoxReduceRow(const Plane& fine, const Plane& coarse, int y, int channels);
// Replaces row y of the coarse level (still the average of the fine plane)
// by its detail.
void DetailRow(const Plane& fine, const Plane& coarse, int y, int channels);

} // namespace lattix
