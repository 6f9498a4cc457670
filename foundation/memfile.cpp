#include "foundation/memfile.h"

#include <cstdint>
#include <limits>

#include "foundation/memory.h"

namespace {

constexpr uint64_t kMinimumCapacity = 4096;
constexpr uint64_t kMaximumSize = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

} // namespace

MemFile::MemFile(int mode, uint8_t* data, uint64_t size, bool owned)
    : QelFile(mode), m_data(data), m_capacity(size), m_size(size), m_bOwned(owned)
{
}

MemFile* MemFile::CreateEmpty()
{
    return new MemFile(kModeCreate, nullptr, 0, false);
}

MemFile* MemFile::CreateOnBuffer(void* block, uint64_t size)
{
    if (size > kMaximumSize)
        size = kMaximumSize;
    return new MemFile(kModeReadWrite, static_cast<uint8_t*>(block), block ? size : 0, false);
}

uint32_t MemFile::Read(void* destination, uint32_t count)
{
    if (m_position >= m_size)
        return 0;
    uint64_t available = m_size - m_position;
    uint32_t n = available < count ? static_cast<uint32_t>(available) : count;
    QelMemCopy(destination, m_data + m_position, n);
    m_position += n;
    return n;
}

bool MemFile::Grow(uint64_t newSize)
{
    if (newSize <= m_capacity)
        return true;
    // Positions are signed 64-bit values, so that is the largest size; the
    // doubling below then stays within 2^63.
    if (newSize > kMaximumSize)
        return false;
    uint64_t capacity = kMinimumCapacity;
    while (capacity < newSize)
        capacity <<= 1;
    if (capacity > std::numeric_limits<size_t>::max())
        return false;
    auto* block = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(capacity)));
    if (!block)
        return false;
    QelMemCopy(block, m_data, static_cast<size_t>(m_size));
    if (m_bOwned)
        QelFree(m_data);
    m_data = block;
    m_capacity = capacity;
    m_bOwned = true;
    return true;
}

uint32_t MemFile::Write(const void* source, uint32_t count)
{
    if (count == 0)
        return 0;
    uint64_t n = count;
    uint64_t end = m_position + n; // cannot wrap: the position is below 2^63
    if (end > m_size && !Grow(end)) {
        // Keep the old block and write what still fits into it.
        n = m_capacity > m_position ? m_capacity - m_position : 0;
        if (n > count)
            n = count;
        end = m_position + n;
    }
    if (n == 0)
        return 0;
    QelMemCopy(m_data + m_position, source, static_cast<size_t>(n));
    m_position = end;
    if (end > m_size)
        m_size = end;
    return static_cast<uint32_t>(n);
}

bool MemFile::Truncate()
{
    m_size = m_position;
    return true;
}

int64_t MemFile::Seek(int64_t offset, int whence)
{
    int64_t base;
    switch (whence) {
    case kFromStart:
        base = 0;
        break;
    case kFromCurrent:
        base = static_cast<int64_t>(m_position);
        break;
    case kFromEnd:
        base = static_cast<int64_t>(m_size);
        break;
    default:
        return static_cast<int64_t>(m_position);
    }
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target))
        target = offset < 0 ? 0 : static_cast<int64_t>(m_size);
    if (target < 0)
        target = 0;
    if (static_cast<uint64_t>(target) > m_size)
        target = static_cast<int64_t>(m_size);
    m_position = static_cast<uint64_t>(target);
    return target;
}

void MemFile::DoClose()
{
    if (m_bOwned)
        QelFree(m_data);
    delete this;
}
