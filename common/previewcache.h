// The output rows that preview renders have already computed, so that the
// next render with the same key restores them into its destination and
// continues from the first missing row. The key is a 32-bit hash of
// everything that decides the rows (method, rectangles, transform, file,
// settings); as two different previews can share a hash, an entry is
// restored only into a destination of its own pixel format, width and at
// least its row count.
//
// At most kMaxEntries entries, most recently used first. No lock: previews
// render one at a time on one thread, and the save job never uses the
// cache.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/pixelformat.h"

class ImageAccessor;

class PreviewCache {
public:
    static constexpr int kMaxEntries = 11;

    PreviewCache();
    PreviewCache(const PreviewCache&) = delete;
    PreviewCache& operator=(const PreviewCache&) = delete;
    virtual ~PreviewCache();

    // Writes the rows of the first entry with the key to the destination
    // from (target.x, target.y) on and moves the entry to the front.
    // Returns the rows restored: 0 when no entry has the key, or when the
    // entry's pixel format differs from the destination's, its width from
    // target.width, or it holds more rows than target.height or would not
    // fit into the destination.
    int Restore(ImageAccessor& destination, const IntRect& target, uint32_t key);
    // Reads rect.height rows of rect.width pixels from the accessor into a
    // new front entry, replacing every entry of the key and evicting the
    // least recently used one when the cache is full. Nothing for 0 rows.
    // When the rows cannot be allocated the entry keeps 0 rows.
    void Store(ImageAccessor& source, const IntRect& rect, uint32_t key);
    // Forgets every entry (the source was reloaded).
    void Clear();

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // The keys from the most recently used on.
    std::vector<uint32_t> GetKeys() const;

private:
    struct CacheImage {
        int width = 0;
        int rows = 0;
        int bytesPerRow = 0;
        uint32_t key = 0;
        PixelFormat format;
        std::unique_ptr<uint8_t[]> pixels;
    };

    std::vector<std::unique_ptr<CacheImage>> m_entries;
};
