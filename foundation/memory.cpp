#include "foundation/memory.h"

#include <cstdlib>
#include <cstring>

void* QelAlloc(size_t size)
{
    return std::malloc(size);
}

void QelFree(void* pointer)
{
    if (pointer)
        std::free(pointer);
}

void QelMemSet(void* destination, int value, size_t count)
{
    std::memset(destination, value & 0xFF, count);
}

void QelMemMove(void* destination, const void* source, size_t count)
{
    if (count)
        std::memmove(destination, source, count);
}

void QelMemCopy(void* destination, const void* source, size_t count)
{
    if (count)
        std::memcpy(destination, source, count);
}

bool QelMemEqual(const void* a, const void* b, size_t count)
{
    return count == 0 || std::memcmp(a, b, count) == 0;
}

void CopyStrided(void* destination, const void* source, size_t rowBytes, size_t rows,
                 ptrdiff_t destinationStride, ptrdiff_t sourceStride)
{
    if (destinationStride == static_cast<ptrdiff_t>(rowBytes) &&
        sourceStride == static_cast<ptrdiff_t>(rowBytes)) {
        QelMemCopy(destination, source, rowBytes * rows);
        return;
    }
    auto* d = static_cast<uint8_t*>(destination);
    auto* s = static_cast<const uint8_t*>(source);
    for (size_t row = 0; row < rows; ++row) {
        QelMemCopy(d, s, rowBytes);
        d += destinationStride;
        s += sourceStride;
    }
}

namespace {

// Writes `bytes` low-order bytes of `value`, lowest first, `count` times.
// Building one pattern and copying it keeps the result independent of the
// destination's alignment.
void FillPattern(void* destination, uint64_t value, size_t bytes, size_t count)
{
    uint8_t pattern[8];
    for (size_t i = 0; i < bytes; ++i)
        pattern[i] = static_cast<uint8_t>(value >> (8 * i));
    auto* d = static_cast<uint8_t*>(destination);
    if (count == 0)
        return;
    std::memcpy(d, pattern, bytes);
    // Double the filled run each step.
    size_t done = 1;
    while (done < count) {
        size_t step = done < count - done ? done : count - done;
        std::memcpy(d + done * bytes, d, step * bytes);
        done += step;
    }
}

} // namespace

void FillValues16(void* destination, uint16_t value, size_t count)
{
    FillPattern(destination, value, 2, count);
}

void FillValues24(void* destination, uint32_t value, size_t count)
{
    FillPattern(destination, value, 3, count);
}

void FillValues32(void* destination, uint32_t value, size_t count)
{
    FillPattern(destination, value, 4, count);
}

void FillValues48(void* destination, uint64_t value, size_t count)
{
    FillPattern(destination, value, 6, count);
}

void FillValues64(void* destination, uint64_t value, size_t count)
{
    FillPattern(destination, value, 8, count);
}
