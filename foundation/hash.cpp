#include "foundation/hash.h"

namespace {

inline uint32_t RotateLeft(uint32_t v, unsigned bits)
{
    bits &= 31;
    return bits ? (v << bits) | (v >> (32 - bits)) : v;
}

} // namespace

uint32_t HashBytes(const void* bytes, size_t length)
{
    auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t h = static_cast<uint32_t>(length);
    uint32_t s = 0;
    size_t remaining = length;
    while (remaining > 0) {
        uint32_t w;
        if (remaining >= 4) {
            w = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
            p += 4;
            remaining -= 4;
        } else {
            w = *p++;
            --remaining;
        }
        h ^= w - s;
        h = RotateLeft(h, (h + 19) % 32);
        s += w;
    }
    return h;
}

uint32_t HashCombine(uint32_t running, const void* bytes, size_t length)
{
    uint32_t h = HashBytes(bytes, length);
    return RotateLeft(h ^ running, 11) + 666;
}
