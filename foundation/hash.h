// 32-bit hash of byte buffers, used for cache and preview keys. The values
// are stored in keys, so the algorithm must never change.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t HashBytes(const void* bytes, size_t length);
// Folds a block into a running hash:
// rotl(HashBytes(block) ^ running, 11) + 666.
uint32_t HashCombine(uint32_t running, const void* bytes, size_t length);
