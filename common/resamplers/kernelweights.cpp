/*
 * Maps output pixels to fixed-point source positions and turns those into filter weights.
 * BuildAxisTable walks a valid Axis and computes each distinct fraction's weights once, with
 * AxisWeights. PixelWeights later joins one row's and one column's weights into integers with an
 * exact sum.
 */
#include "common/resamplers/kernelweights.h"

#include <climits>
#include <cmath>
#include <new>

#include "common/resamplers/bicubic.h"

namespace kernel {

namespace {

// Origins and spans beyond this many pixels are refused: far past any image
// and small enough that every product below stays inside 64 bits.
constexpr double kMaxExtent = 1e12;

} // namespace

Axis::Axis(double origin, double span, int64_t count, int taps)
    : m_count(count), m_taps(taps), m_firstTapOffset(FirstTapOffset(taps))
{
    if (!std::isfinite(origin) || !std::isfinite(span) || span < 0 || count < 1 || taps < 1 ||
        taps > kMaxTaps || std::fabs(origin) > kMaxExtent || span > kMaxExtent)
        return;
    m_base = static_cast<int64_t>(std::floor(origin * static_cast<double>(kPositionOne)));
    m_span = static_cast<int64_t>(span * static_cast<double>(kPositionOne));
    // The numerator (2j + 1) S - 4096 count of the last pixel must fit.
    const int64_t limit = INT64_MAX / 4;
    // The count is tested first, which keeps 4096 x count within half the limit, so the second
    // test cannot overflow itself.
    if (count > limit / (2 * kPositionOne) || m_span > (limit - kPositionOne * count) / (2 * count + 1))
        return;
    m_valid = true;
}

// Call this on a valid axis only, as it divides by the count. Reducing 4 pixels to 2 from origin 0
// gives S = 16384 and positions 2048 and 10240, that is 0.5 and 2.5, the middle of each source
// pair.
int64_t Axis::Position(int64_t index) const
{
    const int64_t numerator = (2 * index + 1) * m_span - kPositionOne * m_count;
    return m_base + numerator / (2 * m_count);
}

void AxisWeights(const FilterGeneralInterpolation& kernel, int fraction, double* weights)
{
    const int taps = kernel.GetTapCount();
    const int offset = FirstTapOffset(taps);
    const double f = static_cast<double>(fraction) / static_cast<double>(kPositionOne);
    double sum = 0;
    for (int i = 0; i < taps; ++i) {
        // Distances run from the position to each tap: 4 taps at fraction 2048 give -1.5, -0.5,
        // 0.5 and 1.5.
        weights[i] = kernel.GetWeight(static_cast<double>(i + offset) - f);
        sum += weights[i];
    }
    if (sum >= kNormaliseFloor) {
        const double scale = 1.0 / sum;
        for (int i = 0; i < taps; ++i)
            weights[i] *= scale;
    }
}

void PixelWeights(const double* rowWeights, const double* columnWeights, int taps, int* weights)
{
    int sum = 0;
    int largest = 0;
    for (int k = 0; k < taps; ++k) {
        for (int l = 0; l < taps; ++l) {
            const int i = k * taps + l;
            weights[i] = static_cast<int>(static_cast<double>(kWeightOne) * rowWeights[k] * columnWeights[l]);
            sum += weights[i];
            // The strict comparison keeps the first of equal weights. Rows 0.5, 0.5 with columns
            // 1/3, 2/3 truncate to 1365, 2730, 1365, 2730, a sum of 8190, so the second weight
            // becomes 2732.
            if (weights[i] > weights[largest])
                largest = i;
        }
    }
    weights[largest] += kWeightOne - sum;
}

bool BuildAxisTable(const Axis& axis, const FilterGeneralInterpolation& kernel, AxisTable& table)
{
    const int taps = kernel.GetTapCount();
    // This bound also makes every first tap fit 32 bits once the window start is taken off.
    if (!axis.IsValid() || axis.WindowEnd() - axis.WindowStart() > INT_MAX)
        return false;
    try {
        const int64_t count = axis.GetCount();
        table.firstTap.resize(static_cast<size_t>(count));
        table.phase.resize(static_cast<size_t>(count));
        table.phaseFraction.clear();
        table.weights.clear();
        std::vector<int32_t> phaseOfFraction(kFractionCount, -1);
        const int64_t start = axis.WindowStart();
        for (int64_t j = 0; j < count; ++j) {
            const int fraction = axis.Fraction(j);
            // Pixels with equal fractions share a phase, numbered in order of first use. Enlarging
            // 2 pixels to 4 gives the fractions 3072, 1024, 3072, 1024, so two weight sets serve
            // all four pixels.
            if (phaseOfFraction[fraction] < 0) {
                phaseOfFraction[fraction] = static_cast<int32_t>(table.phaseFraction.size());
                table.phaseFraction.push_back(fraction);
                table.weights.resize(table.weights.size() + taps);
                AxisWeights(kernel, fraction, table.weights.data() + table.weights.size() - taps);
            }
            table.phase[j] = phaseOfFraction[fraction];
            table.firstTap[j] = static_cast<int32_t>(axis.FirstTap(j) - start);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace kernel
