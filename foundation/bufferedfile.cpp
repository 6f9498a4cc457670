#include "foundation/bufferedfile.h"

#include <algorithm>

#include "foundation/memory.h"

namespace {

// Weight of the newest observation in the direction estimate.
constexpr float kDirectionGain = 0.7f;

int64_t AddClamped(int64_t base, int64_t offset)
{
    int64_t sum;
    if (__builtin_add_overflow(base, offset, &sum))
        return offset < 0 ? 0 : INT64_MAX;
    return sum;
}

} // namespace

BufferedFile::BufferedFile(QelFile* inner, int mode) : QelFile(mode), m_inner(inner)
{
    m_innerPosition = inner->Tell();
    if (mode != kModeCreate)
        m_size = std::max<int64_t>(0, inner->GetSize());
    m_position = std::clamp<int64_t>(m_innerPosition, 0, m_size);
}

bool BufferedFile::MoveInner(int64_t position)
{
    if (m_innerPosition != position)
        m_innerPosition = m_inner->Seek(position, kFromStart);
    return m_innerPosition == position;
}

uint32_t BufferedFile::ReadInner(void* destination, uint32_t count)
{
    if (!MoveInner(m_position))
        return 0;
    uint32_t got = m_inner->Read(destination, count);
    m_innerPosition += got;
    return got;
}

void BufferedFile::DropWindow()
{
    QelFree(m_window);
    m_window = nullptr;
    m_windowStart = 0;
    m_windowLength = 0;
    m_windowCapacity = 0;
}

bool BufferedFile::Refill(int64_t position)
{
    float step = position < m_windowStart ? -1.0f : (position > m_windowStart ? 1.0f : 0.0f);
    m_direction += kDirectionGain * (step - m_direction);

    // Reading backwards, keep most of the window before the position so the
    // following reads find their bytes without another refill.
    int64_t maxBack = static_cast<int64_t>(m_windowCapacity) * 8 / 10;
    auto back = static_cast<int64_t>(-m_direction * static_cast<float>(maxBack));
    back = std::clamp<int64_t>(back, 0, maxBack);

    int64_t start = position - std::min(position, back);
    auto length = static_cast<uint32_t>(std::min<int64_t>(m_windowCapacity, m_size));
    if (start + length > m_size)
        start = m_size - length;

    m_windowStart = start;
    m_windowLength = 0;
    if (!MoveInner(start))
        return false;
    uint32_t got = m_inner->Read(m_window, length);
    m_innerPosition += got;
    m_windowLength = got;
    return got == length;
}

uint32_t BufferedFile::Read(void* destination, uint32_t count)
{
    if (count == 0 || m_position >= m_size)
        return 0;
    auto n = static_cast<uint32_t>(std::min<int64_t>(count, m_size - m_position));
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t total = 0;

    while (n > 0) {
        if (InWindow(m_position)) {
            auto offset = static_cast<uint32_t>(m_position - m_windowStart);
            uint32_t take = std::min(n, m_windowLength - offset);
            QelMemCopy(out, m_window + offset, take);
            m_position += take;
            out += take;
            n -= take;
            total += take;
            continue;
        }

        int64_t end = m_position + n;
        if (m_windowLength > 0 && m_windowStart > m_position && m_windowStart < end &&
            m_windowStart + m_windowLength >= end) {
            // The window holds the tail: take it before the head's read can
            // move the window elsewhere.
            auto head = static_cast<uint32_t>(m_windowStart - m_position);
            uint32_t tail = n - head;
            QelMemCopy(out + head, m_window, tail);
            uint32_t got = Read(out, head);
            total += got;
            if (got == head) {
                m_position += tail;
                total += tail;
            }
            break;
        }

        if (n <= kWindowCapacity / 4 * 3) {
            if (!m_window) {
                m_window = static_cast<uint8_t*>(QelAlloc(kWindowCapacity));
                if (!m_window)
                    break;
                m_windowCapacity = kWindowCapacity;
            }
            if (!Refill(m_position)) {
                MoveInner(m_position);
                if (!InWindow(m_position))
                    break;
            }
            continue;
        }

        // Too large for the window: read directly, copying the bytes once.
        uint32_t got = ReadInner(out, n);
        m_position += got;
        total += got;
        break;
    }
    return total;
}

uint32_t BufferedFile::Write(const void* source, uint32_t count)
{
    if (count == 0)
        return 0;
    int64_t end = AddClamped(m_position, count);
    if (m_windowLength > 0 && m_windowStart < end && m_position < m_windowStart + m_windowLength)
        m_windowLength = m_windowStart < m_position ? static_cast<uint32_t>(m_position - m_windowStart) : 0;
    if (!MoveInner(m_position))
        return 0;
    uint32_t written = m_inner->Write(source, count);
    m_position += written;
    m_innerPosition += written;
    if (m_innerPosition > m_size)
        m_size = m_innerPosition;
    return written;
}

int64_t BufferedFile::Seek(int64_t offset, int whence)
{
    int64_t target;
    switch (whence) {
    case kFromStart:
        target = std::max<int64_t>(0, offset);
        break;
    case kFromCurrent:
        target = std::max<int64_t>(0, AddClamped(m_position, offset));
        break;
    case kFromEnd:
        target = std::max<int64_t>(0, AddClamped(m_size, offset));
        break;
    default:
        target = 0;
        break;
    }
    m_position = std::min(target, m_size);
    return m_position;
}

const void* BufferedFile::DoMap()
{
    MoveInner(0);
    DropWindow();
    m_direction = 0.0f;
    m_position = 0;
    return m_inner->Map();
}

void BufferedFile::DoUnmap()
{
    m_inner->Unmap();
}

void BufferedFile::DoClose()
{
    DropWindow();
    m_inner->Close();
    delete this;
}
