// Conversion of pixel rows between PixelFormats for one job: the converter
// holds its own input colour profile and its own cached colour-managed
// transform, so that jobs on different threads convert at the same time,
// each with its own profile, without taking a lock. One converter serves
// one thread at a time.
//
// A row conversion chooses, in this order: a plain copy of equal formats
// (unless the source profile is to be applied); direct depth and polarity
// changes of equal layouts; a colour-managed transform (the converter's
// one cached transform; Lab input to RGB goes through a Lab profile, the
// source profile converts into sRGB); direct depth changes of table formats
// and the alpha-gray to ARGB expansion; and, with the fallback flag, a
// per-pixel conversion through 32-bit or 64-bit ARGB.
//
// The process-wide ConvertPixelRow, SetSourceProfile and
// PixelFormat::ConvertRow (convertrow.h) are a front over one shared
// converter, for callers that keep to one profile.
#pragma once

#include <cstddef>
#include <memory>

#include "foundation/pixelformat.h"

class RowConverter {
public:
    RowConverter();
    ~RowConverter();

    RowConverter(const RowConverter&) = delete;
    RowConverter& operator=(const RowConverter&) = delete;

    // Replaces this converter's input ICC profile (bytes copied; null or
    // 0 = none) and drops its cached transform. True when it changed: the
    // pointer or the size differ from the previous call. Bytes that are no
    // usable profile leave the converter without one.
    bool SetSourceProfile(const void* data, size_t size);
    bool HasSourceProfile() const;

    // As PixelFormat::ConvertRow, with this converter's profile and
    // transform. Writes count pixels of the output format; alpha is carried whenever
    // both formats have the same non-zero number of extra channels
    // (carryExtra is accepted for the callers' sake). Without the fallback
    // flag a pair that no fast path covers leaves the destination unchanged
    // and gives false. useProfile lets the source profile, when there is
    // one, act as the input profile.
    bool ConvertRow(const void* source, void* destination, const PixelFormat& input, const PixelFormat& output,
                    bool carryExtra, int count, bool fallback, bool useProfile);
    // As ConvertPixelRow (fallback and profile allowed, palette expansion).
    // With a palette (entries of 32-bit ARGB in the "32 bit ARGB" layout,
    // as many as the input's bits per pixel can address) the indices are
    // expanded first. False when the row could not be converted.
    bool ConvertPixelRow(const void* source, void* destination, const PixelFormat& input, const PixelFormat& output,
                         bool carryExtra, int count, const void* palette);

    // Drops the cached transform and every profile; the converter is then
    // as new.
    void Release();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
