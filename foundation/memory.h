// Thin memory wrappers and fills used everywhere in the base library instead
// of calling the C library directly.
#pragma once

#include <cstddef>
#include <cstdint>

void* QelAlloc(size_t size);
void QelFree(void* pointer);

void QelMemSet(void* destination, int value, size_t count);
void QelMemMove(void* destination, const void* source, size_t count);
void QelMemCopy(void* destination, const void* source, size_t count);
bool QelMemEqual(const void* a, const void* b, size_t count);

// Copies `rows` rows of `rowBytes` bytes, advancing each side by its own
// stride; one block copy when both strides equal the row size.
void CopyStrided(void* destination, const void* source, size_t rowBytes, size_t rows,
                 ptrdiff_t destinationStride, ptrdiff_t sourceStride);

// Fills `count` values at any alignment; values are stored little-endian.
void FillValues16(void* destination, uint16_t value, size_t count);
void FillValues24(void* destination, uint32_t value, size_t count);
void FillValues32(void* destination, uint32_t value, size_t count);
void FillValues48(void* destination, uint64_t value, size_t count);
void FillValues64(void* destination, uint64_t value, size_t count);
