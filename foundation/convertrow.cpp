#include "foundation/convertrow.h"

#include <atomic>

#include "foundation/lcmsadapter.h"
#include "foundation/memory.h"
#include "foundation/qelimage.h"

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
    for (int index : {10, 19, 20, 22, 24, 25})
        if (LcmsTypeMap(index) == code)
            return index;
    if (code == PixelFormatCmyk8.GetLcmsType())
        return 23;
    if (code == PixelFormatCmyk16.GetLcmsType())
        return 28;
    return -1;
}

// Same format, with a custom code of a predefined format turned into that
// format, so that the table and its colour model apply.
PixelFormat Normalised(const PixelFormat& format)
{
    if (format.IsCustom()) {
        int index = RuleIndex(format);
        if (index >= 0 && LcmsTypeMap(index) == format.GetLcmsType())
            return PixelFormat(index);
    }
    return format;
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
    case 2: case 7: SetGray(c, (v32 & 1) * 0xFFFF); break;
    case 3: case 8: SetGray(c, (v32 & 3) * 0x5555); break;
    case 4: case 9: SetGray(c, (v32 & 15) * 0x1111); break;
    case 5: case 10: SetGray(c, byte(0) * 257); break;
    case 11: SetGray(c, word(0)); break;
    case 12: SetGray(c, byte(0) * 257); c.a = byte(1) * 257; break;
    case 13: SetGray(c, word(0)); c.a = word(1); break;
    case 15: c.a = ((v32 >> 12) & 15) * 0x1111; [[fallthrough]];
    case 14:
        c.r = ((v32 >> 8) & 15) * 0x1111;
        c.g = ((v32 >> 4) & 15) * 0x1111;
        c.b = (v32 & 15) * 0x1111;
        break;
    case 17: c.a = (v32 & 0x8000) ? 0xFFFF : 0; [[fallthrough]];
    case 16:
        c.r = five((v32 >> 10) & 31);
        c.g = five((v32 >> 5) & 31);
        c.b = five(v32 & 31);
        break;
    case 18:
        c.r = five((v32 >> 11) & 31);
        c.g = (((v32 >> 5) & 63) * 0x41041) >> 8;
        c.b = five(v32 & 31);
        break;
    case 19: c.r = byte(0) * 257; c.g = byte(1) * 257; c.b = byte(2) * 257; break;
    case 22: c.a = byte(3) * 257; [[fallthrough]];
    case 20: case 21: c.r = byte(2) * 257; c.g = byte(1) * 257; c.b = byte(0) * 257; break;
    case 23: {
        uint32_t argb = FromCmyk8(byte(0), byte(1), byte(2), byte(3));
        c.r = ((argb >> 16) & 255) * 257;
        c.g = ((argb >> 8) & 255) * 257;
        c.b = (argb & 255) * 257;
        break;
    }
    case 24: c.r = word(0); c.g = word(1); c.b = word(2); break;
    case 27: c.a = word(3); [[fallthrough]];
    case 25: case 26: c.b = word(0); c.g = word(1); c.r = word(2); break;
    case 28:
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
    case 2: case 7: return d >> 21;
    case 3: case 8: return d >> 20;
    case 4: case 9: return d >> 18;
    case 5: case 10: return d >> 14;
    case 11: return d >> 6;
    case 12: return (d >> 14) | (a >> 8) << 8;
    case 13: return (d >> 6) | a << 16;
    case 14: return (r >> 12) << 8 | (g >> 12) << 4 | b >> 12;
    case 15: return (a >> 12) << 12 | (r >> 12) << 8 | (g >> 12) << 4 | b >> 12;
    case 16: return (r >> 11) << 10 | (g >> 11) << 5 | b >> 11;
    case 17: return (a >> 15) << 15 | (r >> 11) << 10 | (g >> 11) << 5 | b >> 11;
    case 18: return (r >> 11) << 11 | (g >> 10) << 5 | b >> 11;
    case 19: return r >> 8 | (g >> 8) << 8 | (b >> 8) << 16;
    case 20: case 21: return b >> 8 | (g >> 8) << 8 | (r >> 8) << 16;
    case 22: return b >> 8 | (g >> 8) << 8 | (r >> 8) << 16 | (a >> 8) << 24;
    case 23: {
        uint64_t r8 = r >> 8, g8 = g >> 8, b8 = b >> 8;
        uint64_t max = Max3(static_cast<uint32_t>(r8), static_cast<uint32_t>(g8), static_cast<uint32_t>(b8));
        return (max - r8) | (max - g8) << 8 | (max - b8) << 16 | (255 - max) << 24;
    }
    case 24: return r | g << 16 | b << 32;
    case 25: case 26: return b | g << 16 | r << 32;
    case 27: return b | g << 16 | r << 32 | a << 48;
    case 28: {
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
    case 2: case 7: return opaque | (v & 1) * 0xFFFFFF;
    case 3: case 8: return opaque | (v & 3) * 0x555555;
    case 4: case 9: return opaque | (v & 15) * 0x111111;
    case 5: case 10: return opaque | (v & 255) * 0x010101;
    case 11: return opaque | ((v >> 8) & 255) * 0x010101;
    case 12: return byte(1) << 24 | byte(0) * 0x010101;
    case 13: return byte(3) << 24 | byte(1) * 0x010101;
    case 14:
    case 15: {
        uint32_t alpha = RuleIndex(format) == 15 ? ((v >> 12) & 15) * 17 : 255;
        return alpha << 24 | ((v >> 8) & 15) * 17 << 16 | ((v >> 4) & 15) * 17 << 8 | (v & 15) * 17;
    }
    case 16:
    case 17: {
        uint32_t alpha = RuleIndex(format) == 17 ? ((v & 0x8000) ? 255 : 0) : 255;
        return alpha << 24 | five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
    }
    case 18:
        return opaque | five((v >> 11) & 31) << 16 | ((((v >> 5) & 63) * 65) >> 4) << 8 | five(v & 31);
    case 19: return opaque | byte(0) << 16 | byte(1) << 8 | byte(2);
    case 20: case 21: return opaque | (v & 0xFFFFFF);
    case 22: return v;
    case 23: return FromCmyk8(byte(0), byte(1), byte(2), byte(3));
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
    case 2: case 7: return level >> 7;
    case 3: case 8: return level >> 6;
    case 4: case 9: return level >> 4;
    case 5: case 10: return level;
    case 11: return 65 * r + 108 * g + 84 * b;
    case 12: return level | a << 8;
    case 13: return (65 * r + 108 * g + 84 * b) | (a * 257) << 16;
    case 14: return (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case 15: return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case 16: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case 17: return (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case 18: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case 19: return (argb & 0xFF00FF00u) | b << 16 | r;
    case 20: case 21: case 22: return argb;
    case 23: {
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
// Colour-managed state, guarded by globalLcmsLock

namespace {

enum class InputProfile { None, Source, Lab };

struct TransformKey {
    bool valid = false;
    uint32_t input = 0;
    uint32_t output = 0;
    InputProfile profile = InputProfile::None;

    bool Matches(uint32_t in, uint32_t out, InputProfile p) const
    {
        return valid && input == in && output == out && profile == p;
    }
};

LcmsProfile g_sourceProfile = nullptr;
const void* g_sourceData = nullptr;
size_t g_sourceSize = 0;
// Read without the lock by the equal-format shortcut.
std::atomic<bool> g_haveSourceProfile{false};
LcmsProfile g_srgbProfile = nullptr;

// The one cached transform (null when the library could not build it for
// that key), and the last key whose profile transform failed: such pairs go
// the way of a conversion without profile.
TransformKey g_cachedKey;
LcmsTransform g_cachedTransform = nullptr;
TransformKey g_failedKey;

constexpr uint32_t kTransformFlags = 0x8440;  // as the pixel codes' library knew them

class LcmsLockHolder {
public:
    LcmsLockHolder() { globalLcmsLock.Lock(__LINE__, __FILE__); }
    ~LcmsLockHolder() { globalLcmsLock.Unlock(); }
};

void DropCachedTransform()
{
    LcmsDeleteTransform(g_cachedTransform);
    g_cachedTransform = nullptr;
    g_cachedKey = TransformKey();
    g_failedKey = TransformKey();
}

// ---------------------------------------------------------------------------
// Row paths

uint16_t Load16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void Store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Depth and polarity change between codes that differ only in bytes per
// sample and the flavour bit. False for a pair it does not cover.
bool ChangeDepth(uint32_t inCode, uint32_t outCode, const uint8_t* in, uint8_t* out, int count)
{
    const int inBytes = LcmsBytes(inCode);
    const int outBytes = LcmsBytes(outCode);
    const uint32_t inv = LcmsFlavour(inCode) != LcmsFlavour(outCode) ? 0xFFFF : 0;
    const size_t samples = static_cast<size_t>(LcmsChannels(inCode) + LcmsExtra(inCode)) * count;
    if (inBytes == 0)
        return false;
    if (outBytes == 1) {
        // The most significant byte: the last of a little-endian sample.
        const int top = inBytes == 1 ? 0 : (LcmsBigEndian(inCode) ? 0 : inBytes - 1);
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<uint8_t>(in[i * inBytes + top] ^ inv);
        return true;
    }
    if (outBytes == 2 && inBytes == 1) {
        for (size_t i = 0; i < samples; ++i) {
            uint8_t v = static_cast<uint8_t>(in[i] ^ inv);
            out[2 * i] = v;
            out[2 * i + 1] = v;
        }
        return true;
    }
    if (outBytes == 2 && inBytes == 2) {
        for (size_t i = 0; i < samples; ++i)
            Store16(out + 2 * i, Load16(in + 2 * i) ^ inv);
        return true;
    }
    return false;
}

bool ExtraChannelsFirst(uint32_t code)
{
    return LcmsSwapped(code) != LcmsExtraFirst(code);
}

// Carries the extra (alpha) channels that the transform leaves alone.
void CopyExtraChannels(const PixelFormat& input, const PixelFormat& output, const uint8_t* in, uint8_t* out,
                       int count)
{
    const int extra = input.GetExtraChannelCount();
    const int inBits = input.GetBitsPerChannel();
    const int outBits = output.GetBitsPerChannel();
    if (extra == 0 || extra != output.GetExtraChannelCount())
        return;
    if ((inBits != 8 && inBits != 16) || (outBits != 8 && outBits != 16))
        return;
    const uint32_t inCode = input.GetLcmsType(), outCode = output.GetLcmsType();
    const int inSample = inBits / 8, outSample = outBits / 8;
    const size_t inPixel = input.GetBytesPerPixel(), outPixel = output.GetBytesPerPixel();
    const size_t inOffset = ExtraChannelsFirst(inCode) ? 0 : static_cast<size_t>(LcmsChannels(inCode)) * inSample;
    const size_t outOffset =
        ExtraChannelsFirst(outCode) ? 0 : static_cast<size_t>(LcmsChannels(outCode)) * outSample;
    for (int x = 0; x < count; ++x) {
        const uint8_t* s = in + x * inPixel + inOffset;
        uint8_t* d = out + x * outPixel + outOffset;
        for (int e = 0; e < extra; ++e) {
            if (inSample == outSample) {
                QelMemCopy(d + e * outSample, s + e * inSample, inSample);
            } else if (inSample == 1) {
                d[2 * e] = s[e];
                d[2 * e + 1] = s[e];
            } else {
                d[e] = s[2 * e + 1];
            }
        }
    }
}

// An output alpha without an input alpha would keep whatever the row held
// (the transform does not write extra channels): make it opaque.
void FillOpaqueExtraChannels(const PixelFormat& input, const PixelFormat& output, uint8_t* out, int count)
{
    const int extra = output.GetExtraChannelCount();
    const int bytes = LcmsBytes(output.GetLcmsType());
    if (extra == 0 || input.GetExtraChannelCount() != 0 || (bytes != 1 && bytes != 2))
        return;
    const uint32_t code = output.GetLcmsType();
    const size_t pixel = output.GetBytesPerPixel();
    const size_t offset = ExtraChannelsFirst(code) ? 0 : static_cast<size_t>(LcmsChannels(code)) * bytes;
    for (int x = 0; x < count; ++x)
        QelMemSet(out + x * pixel + offset, 0xFF, static_cast<size_t>(extra) * bytes);
}

void InvertSamples(const PixelFormat& output, uint8_t* out, int count)
{
    const int bytes = LcmsBytes(output.GetLcmsType());
    if (bytes != 1 && bytes != 2)
        return;
    const size_t total = static_cast<size_t>(output.GetChannelCount()) * count * bytes;
    for (size_t i = 0; i < total; ++i)
        out[i] = static_cast<uint8_t>(~out[i]);
}

enum class TransformResult { Done, NotAvailable, RetryWithoutProfile };

TransformResult RunTransform(const PixelFormat& input, const PixelFormat& output, const uint8_t* in, uint8_t* out,
                             int count, bool sourceProfileInUse, bool profilesAllowed)
{
    const uint32_t inCode = input.GetLcmsType();
    const uint32_t outCode = output.GetLcmsType();
    InputProfile kind = InputProfile::None;
    if (profilesAllowed) {
        if (LcmsSpace(inCode) == LcmsSpaceLab && LcmsSpace(outCode) == LcmsSpaceRgb)
            kind = InputProfile::Lab;
        else if (sourceProfileInUse)
            kind = InputProfile::Source;
    }
    if (kind != InputProfile::None && g_failedKey.Matches(inCode, outCode, kind))
        return TransformResult::RetryWithoutProfile;

    if (!g_cachedKey.Matches(inCode, outCode, kind)) {
        LcmsDeleteTransform(g_cachedTransform);
        g_cachedTransform = nullptr;
        LcmsProfile inputProfile = nullptr;
        LcmsProfile labProfile = nullptr;
        if (kind == InputProfile::Lab)
            inputProfile = labProfile = LcmsCreateLabProfile();
        else if (kind == InputProfile::Source)
            inputProfile = g_sourceProfile;
        LcmsProfile outputProfile = nullptr;
        if (inputProfile) {
            if (!g_srgbProfile)
                g_srgbProfile = LcmsCreateSrgbProfile();
            outputProfile = g_srgbProfile;
        }
        if (kind == InputProfile::None || (inputProfile && outputProfile))
            g_cachedTransform = LcmsCreateTransform(inputProfile, inCode, outputProfile, outCode,
                                                    kLcmsIntentSaturation, kTransformFlags);
        LcmsCloseProfile(labProfile);
        if (!g_cachedTransform && kind != InputProfile::None) {
            // The profile opened but gives no transform for this pair.
            g_cachedKey = TransformKey();
            g_failedKey = TransformKey{true, inCode, outCode, kind};
            return TransformResult::RetryWithoutProfile;
        }
        g_cachedKey = TransformKey{true, inCode, outCode, kind};
    }
    if (!g_cachedTransform)
        return TransformResult::NotAvailable;

    LcmsDoTransform(g_cachedTransform, in, out, static_cast<uint32_t>(count));
    CopyExtraChannels(input, output, in, out, count);
    FillOpaqueExtraChannels(input, output, out, count);
    if (!sourceProfileInUse && LcmsSpace(inCode) == LcmsSpaceCmyk && LcmsFlavour(inCode))
        InvertSamples(output, out, count);
    return TransformResult::Done;
}

// Depth changes of table formats of the same model, and alpha-gray into
// "32 bit ARGB" or "64 bit ARGB".
bool DirectPaths(const PixelFormat& input, const PixelFormat& output, const uint8_t* in, uint8_t* out, int count)
{
    const int inBits = input.GetBitsPerChannel();
    const int outBits = output.GetBitsPerChannel();
    if ((inBits != 8 && inBits != 16) || (outBits != 8 && outBits != 16))
        return false;
    const int inModel = input.GetColorModelWithAlpha(false);
    const int outModel = output.GetColorModelWithAlpha(false);
    const size_t inPixel = input.GetBytesPerPixel(), outPixel = output.GetBytesPerPixel();

    if (inModel == outModel) {
        const int channels = input.GetChannelCount();
        if (inBits == 8 && outBits == 16) {
            for (int x = 0; x < count; ++x) {
                const uint8_t* s = in + x * inPixel;
                uint8_t* d = out + x * outPixel;
                for (int c = 0; c < channels; ++c) {
                    d[2 * c] = s[c];
                    d[2 * c + 1] = s[c];
                }
            }
            return true;
        }
        if (inBits == 16 && outBits == 8) {
            for (int x = 0; x < count; ++x) {
                const uint8_t* s = in + x * inPixel;
                uint8_t* d = out + x * outPixel;
                for (int c = 0; c < channels; ++c)
                    d[c] = s[2 * c + 1];
            }
            return true;
        }
        return false;
    }

    if (inModel == ColorModelAlphaGray && (output.IsIndex(22) || output.IsIndex(27))) {
        if (inBits == 8 && outBits == 8) {
            for (int x = 0; x < count; ++x) {
                const uint8_t* s = in + 2 * x;
                uint8_t* d = out + 4 * x;
                d[0] = d[1] = d[2] = s[0];
                d[3] = s[1];
            }
            return true;
        }
        if (inBits == 16 && outBits == 8) {
            for (int x = 0; x < count; ++x) {
                const uint8_t* s = in + 4 * x;
                uint8_t* d = out + 4 * x;
                d[0] = d[1] = d[2] = s[1];
                d[3] = s[3];
            }
            return true;
        }
        if (inBits == 16 && outBits == 16) {
            for (int x = 0; x < count; ++x) {
                const uint8_t* s = in + 4 * x;
                uint8_t* d = out + 8 * x;
                for (int c = 0; c < 3; ++c) {
                    d[2 * c] = s[0];
                    d[2 * c + 1] = s[1];
                }
                d[6] = s[2];
                d[7] = s[3];
            }
            return true;
        }
    }
    return false;
}

// Pixel by pixel: both rows become one-row images and the blitter copies
// one into the other without blending (equal layouts byte for byte, 16-bit
// channels narrowed per value, 32-bit RGB swapped into "24 bit BGR",
// everything else through 64-bit values or 32-bit ARGB).
void ConvertPerPixel(const PixelFormat& input, const PixelFormat& output, const uint8_t* in, uint8_t* out,
                     int count)
{
    const QelImage source(const_cast<uint8_t*>(in), count, 1, input);
    QelImage destination(out, count, 1, output);
    source.BlitTo(destination, 0, 0, 0);
}

bool IsRgbLike(int model)
{
    return model == ColorModelRgb || model == ColorModelBgr || model == ColorModelArgb;
}

// Steps from the choice between direct paths and the transform on; runs
// under globalLcmsLock.
// The code-only CMYK formats lie in memory exactly as their table twins
// (cyan first), so rows between them are copied; the per-pixel way through
// ARGB would lose the black ink.
bool IsCmykTwin(const PixelFormat& a, const PixelFormat& b)
{
    auto twin = [](const PixelFormat& custom, const PixelFormat& table) {
        return custom.IsCustom() && ((custom.GetLcmsType() == PixelFormatCmyk8.GetLcmsType() && table.IsIndex(23)) ||
                                     (custom.GetLcmsType() == PixelFormatCmyk16.GetLcmsType() && table.IsIndex(28)));
    };
    return twin(a, b) || twin(b, a);
}

bool ConvertLocked(const PixelFormat& input, const PixelFormat& output, const uint8_t* in, uint8_t* out, int count,
                   bool fallback, bool sourceProfileInUse, bool profilesAllowed)
{
    // Without a profile there is no meaningful transform from CMYK to RGB:
    // the per-pixel rule does it. (The ARGB target is included: a format-only
    // transform would copy cyan, magenta and yellow into red, green, blue.)
    bool direct = input.IsTableOnly() || output.IsTableOnly() ||
                  (!sourceProfileInUse && input.GetColorModel() == ColorModelCmyk &&
                   IsRgbLike(output.GetColorModel()));
    if (!direct) {
        const uint32_t inCode = input.GetLcmsType(), outCode = output.GetLcmsType();
        if (!sourceProfileInUse && ((inCode ^ outCode) & ~(7u | 0x2000u)) == 0 &&
            ChangeDepth(inCode, outCode, in, out, count))
            return true;
        switch (RunTransform(input, output, in, out, count, sourceProfileInUse, profilesAllowed)) {
        case TransformResult::Done:
            return true;
        case TransformResult::RetryWithoutProfile:
            return ConvertLocked(input, output, in, out, count, fallback, false, false);
        case TransformResult::NotAvailable:
            break;
        }
    }
    if (DirectPaths(input, output, in, out, count))
        return true;
    if (!fallback)
        return false;
    ConvertPerPixel(input, output, in, out, count);
    return true;
}

}  // namespace

bool PixelFormat::ConvertRow(const void* source, void* destination, const PixelFormat& outputFormat,
                             bool /*carryExtra*/, int count, bool fallback, bool useProfile) const
{
    if (count <= 0 || !source || !destination)
        return count == 0;
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    if (*this == outputFormat && !(useProfile && g_haveSourceProfile.load())) {
        QelMemCopy(out, in, (static_cast<size_t>(GetBitsPerPixel()) * count + 7) / 8);
        return true;
    }
    const PixelFormat input = Normalised(*this);
    const PixelFormat output = Normalised(outputFormat);
    if (!input.IsValid() || !output.IsValid())
        return false;
    if (IsCmykTwin(input, output)) {
        QelMemCopy(out, in, (static_cast<size_t>(GetBitsPerPixel()) * count + 7) / 8);
        return true;
    }
    LcmsLockHolder hold;
    const bool sourceProfileInUse = useProfile && g_sourceProfile != nullptr;
    return ConvertLocked(input, output, in, out, count, fallback, sourceProfileInUse, true);
}

bool ConvertPixelRow(const void* source, void* destination, const PixelFormat& input, const PixelFormat& output,
                     bool carryExtra, int count, const void* palette)
{
    const int bits = input.GetBitsPerPixel();
    if (!palette || (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return input.ConvertRow(source, destination, output, carryExtra, count, true, true);
    if (count <= 0)
        return count == 0;
    auto* expanded = static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(count) * 4));
    if (!expanded)
        return false;
    const auto* indices = static_cast<const uint8_t*>(source);
    const auto* entries = static_cast<const uint8_t*>(palette);
    const unsigned mask = (1u << bits) - 1;
    for (int x = 0; x < count; ++x) {
        unsigned index;
        if (bits == 8) {
            index = indices[x];
        } else {
            int shift = bits * (x % (8 / bits));
            index = (indices[x * bits / 8] >> shift) & mask;
        }
        QelMemCopy(expanded + 4 * x, entries + 4 * index, 4);
    }
    bool result = ConvertPixelRow(expanded, destination, PixelFormat(22), output, carryExtra, count, nullptr);
    QelFree(expanded);
    return result;
}

bool SetSourceProfile(const void* data, size_t size)
{
    LcmsLockHolder hold;
    DropCachedTransform();
    LcmsCloseProfile(g_sourceProfile);
    g_sourceProfile = nullptr;
    if (data && size)
        g_sourceProfile = LcmsOpenProfileFromMemory(data, size);
    g_haveSourceProfile.store(g_sourceProfile != nullptr);
    bool changed = data != g_sourceData || size != g_sourceSize;
    g_sourceData = data;
    g_sourceSize = size;
    return changed;
}

void FreeColorCache()
{
    LcmsLockHolder hold;
    DropCachedTransform();
    LcmsCloseProfile(g_sourceProfile);
    g_sourceProfile = nullptr;
    g_haveSourceProfile.store(false);
    g_sourceData = nullptr;
    g_sourceSize = 0;
    LcmsCloseProfile(g_srgbProfile);
    g_srgbProfile = nullptr;
}

void IgnoreLcmsErrors()
{
    LcmsIgnoreErrors();
}
