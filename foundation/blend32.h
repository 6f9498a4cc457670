// Per-pixel operations shared by the blitter, the stretchers and the
// rectangle fill: the blend-mode table on 32-bit ARGB, and the direct loops
// of 32-bit layouts that work on two 8-bit channels at a time (lanes
// 0x00FF00FF and 0xFF00FF00). Internal to the image operations.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/blitflags.h"
#include "foundation/pixelformat.h"

namespace blend32 {

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

constexpr uint32_t kLanes = 0x00FF00FFu;

// (s * ws + d * wd) / 256 per channel, for ws + wd <= 256: each product
// stays below 2^16 inside its lane.
inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t ws, uint32_t wd)
{
    const uint32_t low = (((s & kLanes) * ws + (d & kLanes) * wd) >> 8) & kLanes;
    const uint32_t high = (((s >> 8) & kLanes) * ws + ((d >> 8) & kLanes) * wd) & ~kLanes;
    return low | high;
}

// s * w / 256 per channel, w <= 256.
inline uint32_t Scale(uint32_t s, uint32_t w)
{
    return Mix(s, 0, w, 0);
}

// min(255, s + d) per channel.
inline uint32_t AddSaturated(uint32_t s, uint32_t d)
{
    uint32_t low = (s & kLanes) + (d & kLanes);
    uint32_t high = ((s >> 8) & kLanes) + ((d >> 8) & kLanes);
    low |= (low & 0x01000100u) - ((low & 0x01000100u) >> 8);
    high |= (high & 0x01000100u) - ((high & 0x01000100u) >> 8);
    return (low & kLanes) | (high & kLanes) << 8;
}

// The source alpha scaled by the transparency (A when there is none).
inline uint32_t ScaledAlpha(uint32_t alpha, uint32_t transparency)
{
    return transparency == 0 ? alpha : alpha * (256 - transparency) / 256;
}

// The 32-bit loops' pixel rules. Copy: towards the source by the opacity
// (256 - t), or with alpha weighting by scaled alpha + 1; a pixel of scaled
// alpha 0 is left alone. Add: the source scaled by the same factor, added
// with saturation; with alpha weighting a source of alpha 0 adds nothing.
inline uint32_t CopyPixel(uint32_t s, uint32_t d, uint32_t transparency)
{
    return transparency == 0 ? s : Mix(s, d, 256 - transparency, transparency);
}

inline bool CopyPixelAlpha(uint32_t s, uint32_t& d, uint32_t transparency)
{
    const uint32_t a = ScaledAlpha(s >> 24, transparency);
    if (a == 0)
        return false;
    d = Mix(s, d, a + 1, 255 - a);
    return true;
}

inline uint32_t AddPixel(uint32_t s, uint32_t d, uint32_t transparency)
{
    return AddSaturated(transparency == 0 ? s : Scale(s, 256 - transparency), d);
}

inline bool AddPixelAlpha(uint32_t s, uint32_t& d, uint32_t transparency)
{
    const uint32_t a = ScaledAlpha(s >> 24, transparency);
    if (a == 0)
        return false;
    d = AddSaturated(Scale(s, a + 1), d);
    return true;
}

// One pixel in the way of a 32-bit loop: copy or add, with or without alpha
// weighting. False when the destination stays as it is.
inline bool Apply(unsigned mode, bool alpha, uint32_t transparency, uint32_t s, uint32_t& d)
{
    if (mode == BlendCopy) {
        if (alpha)
            return CopyPixelAlpha(s, d, transparency);
        d = CopyPixel(s, d, transparency);
        return true;
    }
    if (alpha)
        return AddPixelAlpha(s, d, transparency);
    d = AddPixel(s, d, transparency);
    return true;
}

// The blend-mode table on 32-bit ARGB colours: s drawn over d.
inline uint32_t Combine(unsigned mode, uint32_t s, uint32_t d)
{
    switch (mode) {
    case BlendCopy: return s;
    case BlendOr: return s | d;
    case BlendAnd: return s & d;
    case BlendXor: return s ^ d;
    default: break;
    }
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int cs = static_cast<int>((s >> shift) & 0xFF);
        const int cd = static_cast<int>((d >> shift) & 0xFF);
        int c = 0;
        switch (mode) {
        case BlendAdd: c = cs + cd > 255 ? 255 : cs + cd; break;
        case BlendSubtract: c = cd - cs < 0 ? 0 : cd - cs; break;
        case BlendAverage: c = (cs + cd) / 2; break;
        case BlendAddWrap: c = (cs + cd) & 0xFF; break;
        case BlendSubtractWrap: c = (cd - cs) & 0xFF; break;
        case BlendMultiply: c = cs * cd / 256; break;
        case BlendMin: c = cs < cd ? cs : cd; break;
        case BlendMax: c = cs > cd ? cs : cd; break;
        default: c = 0; break;
        }
        result |= static_cast<uint32_t>(c) << shift;
    }
    // Modes that work on colour channels leave the alpha byte 0; min and
    // max treat it like the others.
    if (mode != BlendMin && mode != BlendMax)
        result &= 0x00FFFFFFu;
    return result;
}

// Raw values of up to 32 bits per pixel at pixel index x of a row, as the
// image's single-pixel reader and writer lay them out: packed pixels low
// bits first, wider ones little-endian; other depths read 0 and write
// nothing.
inline uint32_t LoadRowValue(const uint8_t* row, int64_t x, int bits)
{
    switch (bits) {
    case 1:
    case 2:
    case 4: {
        const int shift = bits * static_cast<int>(x % (8 / bits));
        return (row[x * bits / 8] >> shift) & ((1u << bits) - 1);
    }
    case 8: return row[x];
    case 16: return static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
    case 24: {
        const uint8_t* p = row + 3 * x;
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    }
    case 32: return Load32(row + 4 * x);
    default: return 0;
    }
}

// The 64-bit reader's raw value: as above up to 4 bytes per pixel, three
// or four little-endian words for 6 and 8 bytes, else 0.
inline uint64_t LoadRowValue64(const uint8_t* row, int64_t x, int bits)
{
    if (bits <= 32)
        return LoadRowValue(row, x, bits);
    if (bits != 48 && bits != 64)
        return 0;
    const int bytes = bits / 8;
    const uint8_t* p = row + bytes * x;
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

inline void StoreRowValue(uint8_t* row, int64_t x, int bits, uint32_t value)
{
    switch (bits) {
    case 1:
    case 2:
    case 4: {
        const int shift = bits * static_cast<int>(x % (8 / bits));
        const unsigned mask = ((1u << bits) - 1) << shift;
        uint8_t& b = row[x * bits / 8];
        b = static_cast<uint8_t>((b & ~mask) | ((value << shift) & mask));
        break;
    }
    case 8: row[x] = static_cast<uint8_t>(value); break;
    case 16:
        row[2 * x] = static_cast<uint8_t>(value);
        row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
        break;
    case 24: {
        uint8_t* p = row + 3 * x;
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        break;
    }
    case 32: Store32(row + 4 * x, value); break;
    default: break;
    }
}

// Layouts the direct loops know, also when named by their pixel-type code.
inline bool IsArgb32(const PixelFormat& format)
{
    return format.IsIndex(kPixelFormatArgb32) ||
           (format.IsCustom() && format.GetLcmsType() == LcmsTypeMap(kPixelFormatArgb32));
}

inline bool IsRgb32(const PixelFormat& format)
{
    return format.IsIndex(kPixelFormatRgb32) || IsArgb32(format);
}

inline bool IsBgr24(const PixelFormat& format)
{
    return format.IsIndex(kPixelFormatBgr24) ||
           (format.IsCustom() && format.GetLcmsType() == LcmsTypeMap(kPixelFormatBgr24));
}

// Four 8-bit channels in 32 bits: the layouts the two-lane loops handle.
// (A 32-bit pixel of two 16-bit channels would be torn apart by them.)
inline bool IsFourBytes(const PixelFormat& format)
{
    return format.GetBitsPerPixel() == 32 && format.GetBitsPerChannel() == 8;
}

}  // namespace blend32
