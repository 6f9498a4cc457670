#include "foundation/random.h"

namespace {

// Per-lane multipliers (odd) and increments of full-period 32-bit
// congruential generators, and the seed-mask constant.
constexpr uint32_t kMultiplier[7] = {1664525u, 22695477u, 1103515245u, 134775813u,
                                     214013u,  69069u,    1140671485u};
constexpr uint32_t kIncrement[7] = {1013904223u, 1u, 12345u, 1u, 2531011u, 1234567u, 12820163u};
constexpr uint32_t kSeedMask = 0x5A3u;

inline uint32_t RotateRight(uint32_t v, unsigned bits)
{
    bits &= 31;
    return bits ? (v >> bits) | (v << (32 - bits)) : v;
}

} // namespace

void SeedRandom(RandomState& state, uint32_t seed)
{
    for (unsigned i = 0; i < 7; ++i)
        state.lanes[i] = seed ^ (kSeedMask << (4 * i));
}

uint32_t NextRandom(RandomState& state)
{
    uint32_t out = 0;
    for (unsigned i = 0; i < 7; ++i) {
        state.lanes[i] = state.lanes[i] * kMultiplier[i] + kIncrement[i];
        out ^= RotateRight(state.lanes[i], (11 * i) % 32);
    }
    return out;
}

uint32_t RandomBelow(RandomState& state, uint32_t n)
{
    if (n == 0)
        return 0;
    return NextRandom(state) % n;
}

int32_t RandomInRange(RandomState& state, int32_t lo, int32_t hi)
{
    if (lo == hi)
        return lo;
    uint32_t r = NextRandom(state);
    if (lo < hi) {
        uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
        return static_cast<int32_t>(static_cast<uint32_t>(lo) + r % span);
    }
    uint32_t span = static_cast<uint32_t>(lo) - static_cast<uint32_t>(hi);
    return static_cast<int32_t>(static_cast<uint32_t>(lo) - r % span);
}
