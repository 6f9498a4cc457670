#include "foundation/convertrow.h"

#include <atomic>

#include "foundation/lcmsadapter.h"
#include "foundation/memory.h"
#include "foundation/rowconverter.h"

QelThreadLock globalLcmsLock("globalLcmsLock");

namespace {

// ---------------------------------------------------------------------------
// Single values

constexpr uint32_t kCodeCmyk8Reversed = 0x60421;   // k, y, m, c bytes
constexpr uint32_t kCodeCmyk16Reversed = 0x60422;  // k, y, m, c words

// The index whose per-value rule applies to a format. A custom format with
// the code of a predefined one is that format; the custom CMYK formats share
// the layouts of 23 and 28. -1 for everything else.
int RuleIndex(const PixelFormat& format)
{
    if (!format.IsCustom())
        return format.GetIndex();
    uint32_t code = format.GetLcmsType();
    for (PixelFormatIndex index : kPixelFormatsWithCode)
        if (LcmsTypeMap(index) == code)
            return index;
    if (code == PixelFormatCmyk8.GetLcmsType())
        return kPixelFormatCmyk32;
    if (code == PixelFormatCmyk16.GetLcmsType())
        return kPixelFormatCmyk64;
    return -1;
}

uint32_t Max3(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t m = a > b ? a : b;
    return m > c ? m : c;
}

uint32_t SubtractInk(uint32_t full, uint32_t ink, uint32_t black)
{
    return ink + black >= full ? 0 : full - ink - black;
}

uint32_t FromCmyk8(uint32_t c, uint32_t m, uint32_t y, uint32_t k)
{
    return 0xFF000000u | SubtractInk(255, c, k) << 16 | SubtractInk(255, m, k) << 8 | SubtractInk(255, y, k);
}

struct Argb16 {
    uint32_t a = 0;
    uint32_t r = 0;
    uint32_t g = 0;
    uint32_t b = 0;
};

void SetGray(Argb16& c, uint32_t level)
{
    c.r = c.g = c.b = level;
}

Argb16 Unpack(uint64_t v, const PixelFormat& format)
{
    Argb16 c;
    c.a = 0xFFFF;
    const uint32_t v32 = static_cast<uint32_t>(v);
    auto word = [v](int n) { return static_cast<uint32_t>((v >> (16 * n)) & 0xFFFF); };
    auto byte = [v32](int n) { return (v32 >> (8 * n)) & 0xFF; };
    auto five = [](uint32_t f) { return (f * 0x8421) >> 4; };
    switch (RuleIndex(format)) {
    case kPixelFormatPalette1: case kPixelFormatGray1: SetGray(c, (v32 & 1) * 0xFFFF); break;
    case kPixelFormatPalette2: case kPixelFormatGray2: SetGray(c, (v32 & 3) * 0x5555); break;
    case kPixelFormatPalette4: case kPixelFormatGray4: SetGray(c, (v32 & 15) * 0x1111); break;
    case kPixelFormatPalette8: case kPixelFormatGray8: SetGray(c, byte(0) * 257); break;
    case kPixelFormatGray16: SetGray(c, word(0)); break;
    case kPixelFormatGrayAlpha8: SetGray(c, byte(0) * 257); c.a = byte(1) * 257; break;
    case kPixelFormatGrayAlpha16: SetGray(c, word(0)); c.a = word(1); break;
    case kPixelFormatArgb4444: c.a = ((v32 >> 12) & 15) * 0x1111; [[fallthrough]];
    case kPixelFormatRgb444:
        c.r = ((v32 >> 8) & 15) * 0x1111;
        c.g = ((v32 >> 4) & 15) * 0x1111;
        c.b = (v32 & 15) * 0x1111;
        break;
    case kPixelFormatArgb1555: c.a = (v32 & 0x8000) ? 0xFFFF : 0; [[fallthrough]];
    case kPixelFormatRgb555:
        c.r = five((v32 >> 10) & 31);
        c.g = five((v32 >> 5) & 31);
        c.b = five(v32 & 31);
        break;
    case kPixelFormatRgb565:
        c.r = five((v32 >> 11) & 31);
        c.g = (((v32 >> 5) & 63) * 0x41041) >> 8;
        c.b = five(v32 & 31);
        break;
    case kPixelFormatBgr24: c.r = byte(0) * 257; c.g = byte(1) * 257; c.b = byte(2) * 257; break;
    case kPixelFormatArgb32: c.a = byte(3) * 257; [[fallthrough]];
    case kPixelFormatRgb24:
    case kPixelFormatRgb32: c.r = byte(2) * 257; c.g = byte(1) * 257; c.b = byte(0) * 257; break;
    case kPixelFormatCmyk32: {
        uint32_t argb = FromCmyk8(byte(0), byte(1), byte(2), byte(3));
        c.r = ((argb >> 16) & 255) * 257;
        c.g = ((argb >> 8) & 255) * 257;
        c.b = (argb & 255) * 257;
        break;
    }
    case kPixelFormatBgr48: c.r = word(0); c.g = word(1); c.b = word(2); break;
    case kPixelFormatArgb64: c.a = word(3); [[fallthrough]];
    case kPixelFormatRgb48: case kPixelFormatRgb64: c.b = word(0); c.g = word(1); c.r = word(2); break;
    case kPixelFormatCmyk64:
        c.r = SubtractInk(65535, word(0), word(3));
        c.g = SubtractInk(65535, word(1), word(3));
        c.b = SubtractInk(65535, word(2), word(3));
        break;
    default:
        if (format.GetLcmsType() == kCodeCmyk16Reversed && format.IsCustom()) {
            // Words k, y, m, c: the reverse of format 28's order.
            c.r = SubtractInk(65535, word(3), word(0));
            c.g = SubtractInk(65535, word(2), word(0));
            c.b = SubtractInk(65535, word(1), word(0));
        } else if (format.GetLcmsType() == kCodeCmyk8Reversed && format.IsCustom()) {
            uint32_t argb = FromCmyk8(byte(3), byte(2), byte(1), byte(0));
            c.r = ((argb >> 16) & 255) * 257;
            c.g = ((argb >> 8) & 255) * 257;
            c.b = (argb & 255) * 257;
        } else {
            c = Argb16();
        }
        break;
    }
    return c;
}

uint64_t Pack(const Argb16& c, const PixelFormat& format)
{
    const uint64_t r = c.r, g = c.g, b = c.b, a = c.a;
    // Luma in 22 bits: the weights add up to 64.
    const uint64_t d = 21 * r + 27 * g + 16 * b;
    switch (RuleIndex(format)) {
    case kPixelFormatPalette1: case kPixelFormatGray1: return d >> 21;
    case kPixelFormatPalette2: case kPixelFormatGray2: return d >> 20;
    case kPixelFormatPalette4: case kPixelFormatGray4: return d >> 18;
    case kPixelFormatPalette8: case kPixelFormatGray8: return d >> 14;
    case kPixelFormatGray16: return d >> 6;
    case kPixelFormatGrayAlpha8: return (d >> 14) | (a >> 8) << 8;
    case kPixelFormatGrayAlpha16: return (d >> 6) | a << 16;
    case kPixelFormatRgb444: return (r >> 12) << 8 | (g >> 12) << 4 | b >> 12;
    case kPixelFormatArgb4444: return (a >> 12) << 12 | (r >> 12) << 8 | (g >> 12) << 4 | b >> 12;
    case kPixelFormatRgb555: return (r >> 11) << 10 | (g >> 11) << 5 | b >> 11;
    case kPixelFormatArgb1555: return (a >> 15) << 15 | (r >> 11) << 10 | (g >> 11) << 5 | b >> 11;
    case kPixelFormatRgb565: return (r >> 11) << 11 | (g >> 10) << 5 | b >> 11;
    case kPixelFormatBgr24: return r >> 8 | (g >> 8) << 8 | (b >> 8) << 16;
    case kPixelFormatRgb24: case kPixelFormatRgb32: return b >> 8 | (g >> 8) << 8 | (r >> 8) << 16;
    case kPixelFormatArgb32: return b >> 8 | (g >> 8) << 8 | (r >> 8) << 16 | (a >> 8) << 24;
    case kPixelFormatCmyk32: {
        uint64_t r8 = r >> 8, g8 = g >> 8, b8 = b >> 8;
        uint64_t max = Max3(static_cast<uint32_t>(r8), static_cast<uint32_t>(g8), static_cast<uint32_t>(b8));
        return (max - r8) | (max - g8) << 8 | (max - b8) << 16 | (255 - max) << 24;
    }
    case kPixelFormatBgr48: return r | g << 16 | b << 32;
    case kPixelFormatRgb48: case kPixelFormatRgb64: return b | g << 16 | r << 32;
    case kPixelFormatArgb64: return b | g << 16 | r << 32 | a << 48;
    case kPixelFormatCmyk64: {
        uint64_t max = Max3(c.r, c.g, c.b);
        return (max - r) | (max - g) << 16 | (max - b) << 32 | (65535 - max) << 48;
    }
    default: return 0;
    }
}

}  // namespace

uint32_t PixelToArgb(uint32_t v, const PixelFormat& format)
{
    const uint32_t opaque = 0xFF000000u;
    auto byte = [v](int n) { return (v >> (8 * n)) & 0xFF; };
    auto five = [](uint32_t f) { return (f * 33) >> 2; };
    switch (RuleIndex(format)) {
    case kPixelFormatPalette1: case kPixelFormatGray1: return opaque | (v & 1) * 0xFFFFFF;
    case kPixelFormatPalette2: case kPixelFormatGray2: return opaque | (v & 3) * 0x555555;
    case kPixelFormatPalette4: case kPixelFormatGray4: return opaque | (v & 15) * 0x111111;
    case kPixelFormatPalette8: case kPixelFormatGray8: return opaque | (v & 255) * 0x010101;
    case kPixelFormatGray16: return opaque | ((v >> 8) & 255) * 0x010101;
    case kPixelFormatGrayAlpha8: return byte(1) << 24 | byte(0) * 0x010101;
    case kPixelFormatGrayAlpha16: return byte(3) << 24 | byte(1) * 0x010101;
    case kPixelFormatRgb444:
    case kPixelFormatArgb4444: {
        uint32_t alpha = RuleIndex(format) == kPixelFormatArgb4444 ? ((v >> 12) & 15) * 17 : 255;
        return alpha << 24 | ((v >> 8) & 15) * 17 << 16 | ((v >> 4) & 15) * 17 << 8 | (v & 15) * 17;
    }
    case kPixelFormatRgb555:
    case kPixelFormatArgb1555: {
        uint32_t alpha = RuleIndex(format) == kPixelFormatArgb1555 ? ((v & 0x8000) ? 255 : 0) : 255;
        return alpha << 24 | five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
    }
    case kPixelFormatRgb565:
        return opaque | five((v >> 11) & 31) << 16 | ((((v >> 5) & 63) * 65) >> 4) << 8 | five(v & 31);
    case kPixelFormatBgr24: return opaque | byte(0) << 16 | byte(1) << 8 | byte(2);
    case kPixelFormatRgb24: case kPixelFormatRgb32: return opaque | (v & 0xFFFFFF);
    case kPixelFormatArgb32: return v;
    case kPixelFormatCmyk32: return FromCmyk8(byte(0), byte(1), byte(2), byte(3));
    default:
        if (format.IsCustom() && format.GetLcmsType() == kCodeCmyk8Reversed)
            return FromCmyk8(byte(3), byte(2), byte(1), byte(0));
        return 0;
    }
}

uint32_t ArgbToPixel(uint32_t argb, const PixelFormat& format)
{
    const uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    const uint32_t level = (21 * r + 27 * g + 16 * b) / 64;
    switch (RuleIndex(format)) {
    case kPixelFormatPalette1: case kPixelFormatGray1: return level >> 7;
    case kPixelFormatPalette2: case kPixelFormatGray2: return level >> 6;
    case kPixelFormatPalette4: case kPixelFormatGray4: return level >> 4;
    case kPixelFormatPalette8: case kPixelFormatGray8: return level;
    case kPixelFormatGray16: return 65 * r + 108 * g + 84 * b;
    case kPixelFormatGrayAlpha8: return level | a << 8;
    case kPixelFormatGrayAlpha16: return (65 * r + 108 * g + 84 * b) | (a * 257) << 16;
    case kPixelFormatRgb444: return (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case kPixelFormatArgb4444: return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case kPixelFormatRgb555: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case kPixelFormatArgb1555: return (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case kPixelFormatRgb565: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case kPixelFormatBgr24: return (argb & 0xFF00FF00u) | b << 16 | r;
    case kPixelFormatRgb24: case kPixelFormatRgb32: case kPixelFormatArgb32: return argb;
    case kPixelFormatCmyk32: {
        uint32_t max = Max3(r, g, b);
        return (max - r) | (max - g) << 8 | (max - b) << 16 | (255 - max) << 24;
    }
    default: return 0;
    }
}

uint64_t ConvertPixelValue(uint64_t value, const PixelFormat& input, const PixelFormat& output)
{
    if (input == output)
        return value;
    return Pack(Unpack(value, input), output);
}

// ---------------------------------------------------------------------------
// The process-wide converter, shared by every thread that uses the front
// below and so guarded by globalLcmsLock.

namespace {

RowConverter* g_processConverter = nullptr;
// Read without the lock by the equal-format shortcut.
std::atomic<bool> g_processHasProfile{false};

class LcmsLockHolder {
public:
    LcmsLockHolder() { globalLcmsLock.Lock(__LINE__, __FILE__); }
    ~LcmsLockHolder() { globalLcmsLock.Unlock(); }
};

// Under the lock.
RowConverter& ProcessConverter()
{
    if (!g_processConverter)
        g_processConverter = new RowConverter;
    return *g_processConverter;
}

}  // namespace

bool PixelFormat::ConvertRow(const void* source, void* destination, const PixelFormat& outputFormat,
                             bool carryExtra, int count, bool fallback, bool useProfile) const
{
    // Equal formats are a plain copy, without the lock, unless the shared
    // profile is to be applied.
    if (*this == outputFormat && !(useProfile && g_processHasProfile.load())) {
        if (count <= 0 || !source || !destination)
            return count == 0;
        QelMemCopy(destination, source, (static_cast<size_t>(GetBitsPerPixel()) * count + 7) / 8);
        return true;
    }
    LcmsLockHolder hold;
    return ProcessConverter().ConvertRow(source, destination, *this, outputFormat, carryExtra, count, fallback,
                                         useProfile);
}

bool ConvertPixelRow(const void* source, void* destination, const PixelFormat& input, const PixelFormat& output,
                     bool carryExtra, int count, const void* palette)
{
    const int bits = input.GetBitsPerPixel();
    if (!palette || (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return input.ConvertRow(source, destination, output, carryExtra, count, true, true);
    LcmsLockHolder hold;
    return ProcessConverter().ConvertPixelRow(source, destination, input, output, carryExtra, count, palette);
}

bool SetSourceProfile(const void* data, size_t size)
{
    LcmsLockHolder hold;
    RowConverter& converter = ProcessConverter();
    const bool changed = converter.SetSourceProfile(data, size);
    g_processHasProfile.store(converter.HasSourceProfile());
    return changed;
}

void FreeColorCache()
{
    LcmsLockHolder hold;
    delete g_processConverter;
    g_processConverter = nullptr;
    g_processHasProfile.store(false);
}

void IgnoreLcmsErrors()
{
    LcmsIgnoreErrors();
}
