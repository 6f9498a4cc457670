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
#include "foundation/rowconverter.h"

// Display draws of sources with alpha go through "32 bit ARGB".
constexpr int kDrawAlphaFormat = kPixelFormatArgb32;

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

    // The reader's own colour conversion, with the source's profile when
    // asked for.
    RowConverter converter;

    // Sets the input profile of the conversion (null or 0: none); the lines
    // already converted are dropped when it changes.
    void SetSourceProfile(const void* data, size_t size)
    {
        if (converter.SetSourceProfile(data, size) && lines)
            lines->SetOwner(LineCacheOwner());
    }

    // Converts count pixels from the source format into this reader's.
    bool Convert(const void* source, void* destination, const PixelFormat& input, int count)
    {
        return converter.ConvertRow(source, destination, input, format, true, count, true, useProfile);
    }

    bool HasProfile() const { return useProfile && converter.HasSourceProfile(); }
};
