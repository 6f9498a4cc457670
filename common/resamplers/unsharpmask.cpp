#include "common/resamplers/unsharpmask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/imageaccessor.h"
#include "common/resamplers/rowparallel.h"
#include "foundation/random.h"

namespace {

constexpr uint32_t kGrainSeed = 2060344349u;
constexpr int32_t kGrainLow = -4000;
constexpr int32_t kGrainHigh = 4001;  // exclusive
constexpr uint32_t kGrainIndexMask = kGrainTableSize - 1;
constexpr int kGrainShift = 16;
constexpr uint32_t kGrainRowStride = 139;

// The sharpened sample stays between kBoundFraction of the local minimum
// and the local maximum plus the rest of the range above it.
constexpr int32_t kBoundFraction = static_cast<int32_t>(UnsharpMaskPostProcess::kOne * 0.8);  // 3276
// The bounds look at the 5 x 5 cells around the centre.
constexpr int kBoundReach = 2;
// Below these the mask does nothing.
constexpr double kMinimumRadius = 0.01;
constexpr double kMinimumIntensity = 0.01;
// R = trunc(radius + kRadiusRoundUp).
constexpr double kRadiusRoundUp = 0.99;
// The Gaussian's exponent factor: exp(-3 d^2 / radius^2).
constexpr double kGaussianFactor = -3.0;
// A worker's share of a row is at least this many columns.
constexpr int kColumnsPerTask = 256;

static_assert((-1 >> 1) == -1, "right shifts of negative values must round towards minus infinity");

template <class T>
inline T FloorShift(T value, int bits)
{
    return value >> bits;
}

struct GrainTable {
    int32_t values[kGrainTableSize];
    GrainTable()
    {
        RandomState state;
        SeedRandom(state, kGrainSeed);
        for (int32_t& v : values)
            v = RandomInRange(state, kGrainLow, kGrainHigh);
    }
};

template <class Sample>
void CopyWithGrain(const Sample* in, Sample* out, int count, const SampleLayout& layout, int amplitude, uint32_t seed)
{
    const int maximum = (1 << layout.bits) - 1;
    const int samples = layout.samples;
    std::memcpy(out, in, static_cast<size_t>(count) * samples * sizeof(Sample));
    for (int n = 0; n < count; ++n) {
        const int grain = GrainValue(amplitude, seed, n);
        Sample* pixel = out + static_cast<size_t>(n) * samples;
        for (int c = layout.firstColor; c < layout.firstColor + layout.colors; ++c)
            pixel[c] = static_cast<Sample>(std::min(maximum, std::max(0, pixel[c] + grain)));
    }
}

} // namespace

const int32_t* GetGrainTable()
{
    static const GrainTable table;
    return table.values;
}

int GrainValue(int amplitude, uint32_t seed, int n)
{
    const int32_t noise = GetGrainTable()[(seed + static_cast<uint32_t>(n) + 1u) & kGrainIndexMask];
    return static_cast<int>(FloorShift(static_cast<int64_t>(amplitude) * noise, kGrainShift));
}

uint32_t GrainSeed(int row, int column)
{
    return static_cast<uint32_t>(row) * kGrainRowStride + static_cast<uint32_t>(column);
}

void CopyRowWithGrain(const void* row, void* out, int count, const SampleLayout& layout, int amplitude,
                      uint32_t seed)
{
    if (count <= 0 || layout.samples <= 0)
        return;
    if (layout.bits == 16)
        CopyWithGrain(static_cast<const uint16_t*>(row), static_cast<uint16_t*>(out), count, layout, amplitude, seed);
    else
        CopyWithGrain(static_cast<const uint8_t*>(row), static_cast<uint8_t*>(out), count, layout, amplitude, seed);
}

UnsharpMaskPostProcess::UnsharpMaskPostProcess(ImageAccessor& destination) : m_destination(destination)
{
    GetGrainTable();
}

UnsharpMaskPostProcess::~UnsharpMaskPostProcess() = default;

bool UnsharpMaskPostProcess::SetUp(const IntRect& destinationRect, const PixelFormat& format)
{
    Release();
    m_failed = false;
    m_setUp = false;
    m_layout = GetSampleLayout(format);
    m_bytesPerPixel = format.GetBytesPerPixel();
    const double grain = std::min(1.0, std::max(0.0, m_grainAmount));
    m_grainAmplitude = m_layout.bits > 0 ? static_cast<int>(grain * static_cast<double>(1 << m_layout.bits)) : 0;
    m_x = destinationRect.x;
    m_y = destinationRect.y;
    m_width = std::max(0, destinationRect.width);
    m_height = std::max(0, destinationRect.height);
    m_lastRow = kNoRow;

    const size_t rowBytes = static_cast<size_t>(m_width) * static_cast<size_t>(std::max(0, m_bytesPerPixel));
    if (m_grainAmplitude != 0) {
        m_grainRow.reset(new (std::nothrow) uint8_t[std::max<size_t>(rowBytes, 1)]);
        if (!m_grainRow)
            return false;
    }

    if (m_radius >= kMinimumRadius && m_intensity >= kMinimumIntensity) {
        const int halfSize = static_cast<int>(m_radius + kRadiusRoundUp);
        if (m_height > halfSize) {
            if (m_layout.samples == 0)
                return false;
            const int size = 2 * halfSize + 1;
            // The normalised Gaussian.
            const double h = kGaussianFactor / (m_radius * m_radius);
            std::vector<double> gaussian(static_cast<size_t>(size) * size);
            double sum = 0;
            for (int i = 0; i < size; ++i)
                for (int j = 0; j < size; ++j) {
                    const double di = i - halfSize, dj = j - halfSize;
                    const double p = std::exp(h * dj * dj) * std::exp(h * di * di);
                    gaussian[static_cast<size_t>(i) * size + j] = p;
                    sum += p;
                }
            const double g = m_intensity;
            m_kernel.assign(static_cast<size_t>(size) * size, 0);
            int64_t total = 0;
            for (int i = 0; i < size; ++i)
                for (int j = 0; j < size; ++j) {
                    const size_t at = static_cast<size_t>(i) * size + j;
                    const double identity = (i == halfSize && j == halfSize) ? g + 1 : 0;
                    m_kernel[at] = static_cast<int32_t>((-g * gaussian[at] / sum + identity) * kOne);
                    total += m_kernel[at];
                }
            // Truncation leaves the taps summing above 1.0; the centre takes
            // the difference, so that a flat area keeps its value.
            m_kernel[static_cast<size_t>(halfSize) * size + halfSize] += static_cast<int32_t>(kOne - total);

            m_paddedRowBytes = (static_cast<size_t>(m_width) + 2 * static_cast<size_t>(halfSize)) *
                               static_cast<size_t>(m_bytesPerPixel);
            const size_t rows = static_cast<size_t>(size) + 1;
            m_ringBlock.reset(new (std::nothrow) uint8_t[rows * m_paddedRowBytes]);
            if (!m_ringBlock) {
                m_kernel.clear();
                return false;
            }
            m_ring.resize(rows);
            for (size_t r = 0; r < rows; ++r)
                m_ring[r] = m_ringBlock.get() + r * m_paddedRowBytes;
            m_halfSize = halfSize;
            m_kernelSize = size;
            m_intensity = g + 1;
            m_active = true;
            const int tasks = (m_width + kColumnsPerTask - 1) / kColumnsPerTask;
            if (m_rowThreads > 1 && tasks > 1)
                m_pool = std::make_unique<RowParallel>(std::min(m_rowThreads, tasks));
        }
    }
    m_setUp = true;
    return true;
}

void UnsharpMaskPostProcess::Release()
{
    m_ringBlock.reset();
    m_ring.clear();
    m_kernel.clear();
    m_grainRow.reset();
    m_pool.reset();
    m_active = false;
    m_halfSize = 0;
    m_kernelSize = 0;
    m_paddedRowBytes = 0;
}

bool UnsharpMaskPostProcess::WriteOutputRow(int j, const void* row)
{
    if (m_failed)
        return false;
    const void* data = row;
    if (m_grainAmplitude != 0 && m_grainRow) {
        CopyRowWithGrain(row, m_grainRow.get(), m_width, m_layout, m_grainAmplitude, GrainSeed(j + m_y, m_x));
        data = m_grainRow.get();
    }
    if (!m_destination.WriteRow(m_x, j + m_y, m_width, data, this)) {
        m_failed = true;
        return false;
    }
    return true;
}

void UnsharpMaskPostProcess::RotateWindow()
{
    std::rotate(m_ring.begin(), m_ring.begin() + 1, m_ring.begin() + m_kernelSize);
}

template <class Sample>
void UnsharpMaskPostProcess::EnterRow(uint8_t* padded, const void* samples)
{
    const int spp = m_layout.samples;
    auto* out = reinterpret_cast<Sample*>(padded);
    const auto* in = static_cast<const Sample*>(samples);
    const size_t pixelSamples = static_cast<size_t>(spp);
    std::memcpy(out + m_halfSize * pixelSamples, in, static_cast<size_t>(m_width) * pixelSamples * sizeof(Sample));
    const Sample* first = in;
    const Sample* last = in + (static_cast<size_t>(m_width) - 1) * pixelSamples;
    Sample* right = out + (static_cast<size_t>(m_halfSize) + m_width) * pixelSamples;
    for (int i = 0; i < m_halfSize; ++i) {
        std::memcpy(out + static_cast<size_t>(i) * pixelSamples, first, pixelSamples * sizeof(Sample));
        std::memcpy(right + static_cast<size_t>(i) * pixelSamples, last, pixelSamples * sizeof(Sample));
    }
}

template <class Sample>
void UnsharpMaskPostProcess::SharpenColumns(int first, int last)
{
    const int spp = m_layout.samples;
    const int size = m_kernelSize;
    const int64_t maximum = (int64_t{1} << m_layout.bits) - 1;
    const int boundFirst = std::max(0, m_halfSize - kBoundReach);
    const int boundLast = std::min(size - 1, m_halfSize + kBoundReach);
    const int64_t upperRest = (kOne - kBoundFraction) * maximum;
    auto* out = reinterpret_cast<Sample*>(m_ring[size]);
    std::vector<const Sample*> window(static_cast<size_t>(size));
    for (int k = 0; k < size; ++k)
        window[k] = reinterpret_cast<const Sample*>(m_ring[k]);

    for (int x = first; x < last; ++x) {
        for (int c = 0; c < spp; ++c) {
            int64_t acc = 0;
            int64_t lo = maximum, hi = 0;
            const int32_t* taps = m_kernel.data();
            for (int k = 0; k < size; ++k) {
                const Sample* t = window[k] + static_cast<size_t>(x) * spp + c;
                const bool boundRow = k >= boundFirst && k <= boundLast;
                for (int i = 0; i < size; ++i, ++taps) {
                    const int64_t sample = t[static_cast<size_t>(i) * spp];
                    acc += static_cast<int64_t>(*taps) * sample;
                    if (boundRow && i >= boundFirst && i <= boundLast) {
                        lo = std::min(lo, sample);
                        hi = std::max(hi, sample);
                    }
                }
            }
            const int64_t value = FloorShift(acc, kFractionBits);
            const int64_t low = FloorShift(kBoundFraction * lo, kFractionBits);
            int64_t result;
            if (value < low)
                result = low;
            else
                result = std::min(value, FloorShift(kBoundFraction * hi + upperRest, kFractionBits));
            out[static_cast<size_t>(x) * spp + c] = static_cast<Sample>(result);
        }
    }
}

template <class Sample>
void UnsharpMaskPostProcess::SharpenRow()
{
    if (!m_pool || m_pool->GetWorkerCount() == 0) {
        SharpenColumns<Sample>(0, m_width);
        return;
    }
    const int64_t tasks = (m_width + kColumnsPerTask - 1) / kColumnsPerTask;
    m_pool->Start(tasks, [this](int64_t task, int) {
        const int first = static_cast<int>(task * kColumnsPerTask);
        SharpenColumns<Sample>(first, std::min(m_width, first + kColumnsPerTask));
    });
    m_pool->Wait();
}

bool UnsharpMaskPostProcess::ProcessRow(int y, int width, const void* samples)
{
    if (!m_setUp || m_failed || !samples)
        return false;
    const int r = y - m_y;
    if (!m_active)
        return width == m_width && r >= 0 && r < m_height && WriteOutputRow(r, samples);

    // Rows must come in order: the window holds the rows above the new one.
    const int previous = m_lastRow;
    if (width != m_width || r != (previous == kNoRow ? 0 : previous + 1) || r >= m_height)
        return false;
    m_lastRow = r;
    const int passes = r == m_height - 1 ? m_halfSize + 1 : 1;
    const bool sixteen = m_layout.bits == 16;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 0) {
            // The very first row stands R + 1 times in the window: once as
            // itself and R times as the rows above the image.
            const int rotations = previous == kNoRow ? m_halfSize + 1 : 1;
            for (int t = 0; t < rotations; ++t) {
                RotateWindow();
                if (sixteen)
                    EnterRow<uint16_t>(m_ring[m_kernelSize - 1], samples);
                else
                    EnterRow<uint8_t>(m_ring[m_kernelSize - 1], samples);
            }
        } else {
            // Below the image the last row repeats.
            RotateWindow();
            std::memcpy(m_ring[m_kernelSize - 1], m_ring[m_kernelSize - 2], m_paddedRowBytes);
        }
        if (r < m_halfSize)
            return true;
        if (sixteen)
            SharpenRow<uint16_t>();
        else
            SharpenRow<uint8_t>();
        if (!WriteOutputRow(r + pass - m_halfSize, m_ring[m_kernelSize]))
            return false;
    }
    return true;
}
