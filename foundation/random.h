// Seedable generator of seven lanes kept by the caller; the unsharp mask
// builds its noise table from it, so a seed always gives the same sequence.
#pragma once

#include <cstdint>

struct RandomState {
    uint32_t lanes[7];
};

void SeedRandom(RandomState& state, uint32_t seed);
uint32_t NextRandom(RandomState& state);
// 0 for n = 0, else NextRandom() mod n.
uint32_t RandomBelow(RandomState& state, uint32_t n);
// A value in [lo, hi) for lo < hi, in (hi, lo] for lo > hi, lo when equal
// (no lane is advanced then).
int32_t RandomInRange(RandomState& state, int32_t lo, int32_t hi);
