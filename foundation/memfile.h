// A byte stream over a growable block of memory, or over a caller's block.
// Writing past the end of a caller's block moves the content into a block
// of the stream's own; the caller's block is never freed.
#pragma once

#include <cstdint>

#include "foundation/qelfile.h"

class MemFile : public QelFile {
public:
    // An empty stream that allocates on the first write.
    static MemFile* CreateEmpty();
    // A stream over `size` bytes at `block`, which stay the caller's.
    static MemFile* CreateOnBuffer(void* block, uint64_t size);

    QelFile* MakeBuffered() override { return this; }
    uint32_t Read(void* destination, uint32_t count) override;
    // Grows the block as needed. When the larger block cannot be had, only
    // what fits in the current one is written and the block is kept.
    uint32_t Write(const void* source, uint32_t count) override;
    int64_t Tell() override { return static_cast<int64_t>(m_position); }
    int64_t GetSize() override { return static_cast<int64_t>(m_size); }
    bool Truncate() override;
    // Clamped to 0 .. size; an unknown origin leaves the position.
    int64_t Seek(int64_t offset, int whence) override;

    uint64_t GetCapacity() const { return m_capacity; }

protected:
    void DoClose() override;
    const void* DoMap() override { return m_data; }
    void DoUnmap() override {}

private:
    MemFile(int mode, uint8_t* data, uint64_t size, bool owned);
    bool Grow(uint64_t newSize);

    uint8_t* m_data;
    uint64_t m_capacity;
    uint64_t m_size;
    uint64_t m_position = 0;
    bool m_bOwned;
};
