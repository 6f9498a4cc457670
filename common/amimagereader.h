// Inside the document image: one reader of its lines (a working format, a
// colour conversion and a line cache of its own) and the small helpers the
// pixel code shares. Not for use outside common/amimage*.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cache/memcache.h"
#include "common/amimage.h"
#include "foundation/pixelformat.h"

// Display draws of sources with alpha go through "32 bit ARGB".
constexpr int kDrawAlphaFormat = 22;

// The same layout: index and colour-management code alike.
inline bool SamePixelFormat(const PixelFormat& a, const PixelFormat& b)
{
    return a.GetIndex() == b.GetIndex() && a.GetLcmsType() == b.GetLcmsType();
}

struct DocumentImage::Reader {
    // The format lines are served in; empty until set.
    PixelFormat format;
    bool useProfile = false;
    // The reader's own lines; none for a reader made to fill a line cache
    // that belongs to someone else.
    std::unique_ptr<LineCache> lines;
    // Scratch rows of the span being filled.
    std::vector<uint8_t> gathered;
    std::vector<uint8_t> converted;

    // Sets the input profile of the conversion (null or 0: none); the lines
    // already converted are dropped when it changes.
    void SetSourceProfile(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        std::vector<uint8_t> wanted;
        if (bytes && size)
            wanted.assign(bytes, bytes + size);
        if (wanted == profile)
            return;
        profile.swap(wanted);
        if (lines)
            lines->SetOwner(LineCacheOwner());
    }

    // Converts count pixels from the source format into this reader's.
    bool Convert(const void* source, void* destination, const PixelFormat& input, int count)
    {
        return input.ConvertRow(source, destination, format, true, count, true, false);
    }

    bool HasProfile() const { return useProfile && !profile.empty(); }

private:
    std::vector<uint8_t> profile;
};
