/*
 * Passes rows between a caller that works on 8-bit samples and an underlying accessor, converting
 * on the way. The constructor fixes the narrow format and its sample layout, which later calls
 * rely on. Reads and writes share one wide buffer and one converter, so a view can serve only one
 * call at a time. A step that fails ends the call with false, and the row hook runs only after a
 * successful write.
 */
#include "common/resamplers/mphviewaccessor.h"

#include <new>

#include "common/resamplers/lattixxl.h"
#include "common/resamplers/unsharpmask.h"

namespace {

constexpr int kViewBits = 8;

// Grows a row buffer without letting an allocation failure escape.
bool Reserve(std::vector<uint8_t>& buffer, size_t bytes)
{
    // Buffers only grow, so a shorter row leaves old bytes behind its own; callers must go by
    // their count, not by the buffer's size.
    if (buffer.size() >= bytes)
        return true;
    try {
        buffer.resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

MphViewImageAccessor::MphViewImageAccessor(ImageAccessor& underlying) : m_underlying(underlying)
{
    m_pixelFormat = underlying.GetPixelFormat().WithBitsPerChannel(kViewBits);
    m_layout = GetSampleLayout(m_pixelFormat);
}

MphViewImageAccessor::~MphViewImageAccessor() = default;

int MphViewImageAccessor::GetWidth() const
{
    return m_underlying.GetWidth();
}

int MphViewImageAccessor::GetHeight() const
{
    return m_underlying.GetHeight();
}

void MphViewImageAccessor::SetGrain(int amplitude)
{
    // A negative amplitude also counts as on; only 0 turns the grain off.
    m_grain = amplitude != 0;
    m_grainAmplitude = amplitude;
    if (m_grain)
        GetGrainTable();
}

bool MphViewImageAccessor::ReadRow(int x, int y, int count, void* out, const void* key)
{
    // An empty read succeeds without touching out, while a negative count fails. WriteRow differs:
    // it refuses a count of 0 as well.
    if (count <= 0)
        return count == 0;
    if (!m_pixelFormat.IsValid())
        return false;
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(m_underlying.GetBytesPerPixel());
    if (!Reserve(m_wideRow, bytes) || !m_underlying.ReadRow(x, y, count, m_wideRow.data(), key))
        return false;
    return m_converter.ConvertRow(m_wideRow.data(), out, m_underlying.GetPixelFormat(), m_pixelFormat, true, count,
                                  false, false);
}

bool MphViewImageAccessor::WriteRow(int x, int y, int count, const void* data, const void* key)
{
    if (count <= 0 || !data || !m_pixelFormat.IsValid())
        return false;
    const void* row = data;
    // The grain goes into a copy because the caller's row is const. With an unsupported layout (0
    // samples) the row is still written, just without grain.
    if (m_grain && m_layout.samples > 0) {
        if (!Reserve(m_grainRow, static_cast<size_t>(count) * static_cast<size_t>(GetBytesPerPixel())))
            return false;
        // The seed comes from the row and start column, not from a running counter, so it does not
        // depend on the order in which rows are written.
        CopyRowWithGrain(data, m_grainRow.data(), count, m_layout, m_grainAmplitude, GrainSeed(y, x));
        row = m_grainRow.data();
    }
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(m_underlying.GetBytesPerPixel());
    if (!Reserve(m_wideRow, bytes) ||
        !m_converter.ConvertRow(row, m_wideRow.data(), m_pixelFormat, m_underlying.GetPixelFormat(), true, count,
                                false, false))
        return false;
    // The post-process takes the place of the underlying write and gets neither x nor the key.
    const bool written = m_postProcess ? m_postProcess->ProcessRow(y, count, m_wideRow.data())
                                       : m_underlying.WriteRow(x, y, count, m_wideRow.data(), key);
    if (!written)
        return false;
    OnRowWritten(y);
    return true;
}

void MphViewImageAccessor::OnRowWritten(int) {}

void LattixXlMphViewImageAccessor::OnRowWritten(int y)
{
    if (m_notify)
        m_notify->StorePreviewRows(y);
}
