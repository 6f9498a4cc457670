// Growable scratch buffer of the resize engine's accessors and the unsharp
// mask. Capacity grows to powers of two, at least 256 bytes.
#pragma once

#include <cstdint>

class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Keeps the block when it is large enough, unless a non-zero divisor is
    // given and the new size is below capacity / divisor (the block is then
    // shrunk). A new block keeps the first min(old, new) bytes and is owned.
    // Returns false, leaving the buffer unchanged, when allocation fails.
    bool SetSize(uint32_t newSize, uint32_t divisor = 0);

    // Uses memory that belongs to someone else; it is never freed here.
    void SetExternal(void* data, uint32_t size);

    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }
    uint32_t Capacity() const { return capacity_; }
    bool IsExternal() const { return external_ != 0; }

private:
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t external_ = 0;
    uint32_t capacity_ = 0;
};
