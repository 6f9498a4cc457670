#include "foundation/bytebuffer.h"

#include "foundation/memory.h"

ByteBuffer::~ByteBuffer()
{
    if (!external_)
        QelFree(data_);
}

bool ByteBuffer::SetSize(uint32_t newSize, uint32_t divisor)
{
    if (capacity_ >= newSize && !(divisor != 0 && newSize < capacity_ / divisor)) {
        size_ = newSize;
        return true;
    }
    uint64_t capacity = 256;
    while (capacity < newSize)
        capacity <<= 1;
    if (capacity > 0xFFFFFFFFu)
        return false;
    auto* block = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(capacity)));
    if (!block)
        return false;
    uint32_t keep = size_ < newSize ? size_ : newSize;
    if (data_ && keep)
        QelMemCopy(block, data_, keep);
    if (!external_)
        QelFree(data_);
    data_ = block;
    size_ = newSize;
    capacity_ = static_cast<uint32_t>(capacity);
    external_ = 0;
    return true;
}

void ByteBuffer::SetExternal(void* data, uint32_t size)
{
    if (!external_)
        QelFree(data_);
    data_ = static_cast<uint8_t*>(data);
    size_ = size;
    capacity_ = size;
    external_ = 1;
}
