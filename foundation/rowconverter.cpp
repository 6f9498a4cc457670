#include "foundation/rowconverter.h"

#include "foundation/lcmsadapter.h"
#include "foundation/memory.h"
#include "foundation/qelimage.h"

namespace {

// ---------------------------------------------------------------------------
// One converter's colour-managed state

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

constexpr uint32_t kTransformFlags = 0x8440;  // as the pixel codes' library knew them

// The profiles and the transform belong to one converter and are used by
// one thread at a time; the library builds and runs transforms of
// different converters at once without a lock.
struct ConverterState {
    LcmsProfile sourceProfile = nullptr;
    const void* sourceData = nullptr;
    size_t sourceSize = 0;
    LcmsProfile srgbProfile = nullptr;

    // The one cached transform (null when the library could not build it
    // for that key), and the last key whose profile transform failed: such
    // pairs go the way of a conversion without profile.
    TransformKey cachedKey;
    LcmsTransform cachedTransform = nullptr;
    TransformKey failedKey;

    ~ConverterState() { Release(); }

    void DropCachedTransform()
    {
        LcmsDeleteTransform(cachedTransform);
        cachedTransform = nullptr;
        cachedKey = TransformKey();
        failedKey = TransformKey();
    }

    void Release()
    {
        DropCachedTransform();
        LcmsCloseProfile(sourceProfile);
        sourceProfile = nullptr;
        sourceData = nullptr;
        sourceSize = 0;
        LcmsCloseProfile(srgbProfile);
        srgbProfile = nullptr;
    }
};

// Same format, with a custom code of a predefined one turned into that
// format, so that the table and its colour model apply.
PixelFormat Normalised(const PixelFormat& format)
{
    if (format.IsCustom())
        for (PixelFormatIndex index : kPixelFormatsWithCode)
            if (LcmsTypeMap(index) == format.GetLcmsType())
                return PixelFormat(index);
    return format;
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

TransformResult RunTransform(ConverterState& state, const PixelFormat& input, const PixelFormat& output,
                             const uint8_t* in, uint8_t* out, int count, bool sourceProfileInUse,
                             bool profilesAllowed)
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
    if (kind != InputProfile::None && state.failedKey.Matches(inCode, outCode, kind))
        return TransformResult::RetryWithoutProfile;

    if (!state.cachedKey.Matches(inCode, outCode, kind)) {
        LcmsDeleteTransform(state.cachedTransform);
        state.cachedTransform = nullptr;
        LcmsProfile inputProfile = nullptr;
        LcmsProfile labProfile = nullptr;
        if (kind == InputProfile::Lab)
            inputProfile = labProfile = LcmsCreateLabProfile();
        else if (kind == InputProfile::Source)
            inputProfile = state.sourceProfile;
        LcmsProfile outputProfile = nullptr;
        if (inputProfile) {
            if (!state.srgbProfile)
                state.srgbProfile = LcmsCreateSrgbProfile();
            outputProfile = state.srgbProfile;
        }
        if (kind == InputProfile::None || (inputProfile && outputProfile))
            state.cachedTransform = LcmsCreateTransform(inputProfile, inCode, outputProfile, outCode,
                                                    kLcmsIntentSaturation, kTransformFlags);
        LcmsCloseProfile(labProfile);
        if (!state.cachedTransform && kind != InputProfile::None) {
            // The profile opened but gives no transform for this pair.
            state.cachedKey = TransformKey();
            state.failedKey = TransformKey{true, inCode, outCode, kind};
            return TransformResult::RetryWithoutProfile;
        }
        state.cachedKey = TransformKey{true, inCode, outCode, kind};
    }
    if (!state.cachedTransform)
        return TransformResult::NotAvailable;

    LcmsDoTransform(state.cachedTransform, in, out, static_cast<uint32_t>(count));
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

    if (inModel == ColorModelAlphaGray && (output.IsIndex(kPixelFormatArgb32) || output.IsIndex(kPixelFormatArgb64))) {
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

// The code-only CMYK formats lie in memory exactly as their table twins
// (cyan first), so rows between them are copied; the per-pixel way through
// ARGB would lose the black ink.
bool IsCmykTwin(const PixelFormat& a, const PixelFormat& b)
{
    auto twin = [](const PixelFormat& custom, const PixelFormat& table) {
        if (!custom.IsCustom())
            return false;
        const uint32_t code = custom.GetLcmsType();
        return (code == PixelFormatCmyk8.GetLcmsType() && table.IsIndex(kPixelFormatCmyk32)) ||
               (code == PixelFormatCmyk16.GetLcmsType() && table.IsIndex(kPixelFormatCmyk64));
    };
    return twin(a, b) || twin(b, a);
}

// Steps from the choice between direct paths and the transform on.
bool ConvertWith(ConverterState& state, const PixelFormat& input, const PixelFormat& output, const uint8_t* in,
                 uint8_t* out, int count, bool fallback, bool sourceProfileInUse, bool profilesAllowed)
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
        switch (RunTransform(state, input, output, in, out, count, sourceProfileInUse, profilesAllowed)) {
        case TransformResult::Done:
            return true;
        case TransformResult::RetryWithoutProfile:
            return ConvertWith(state, input, output, in, out, count, fallback, false, false);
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

struct RowConverter::State : ConverterState {};

RowConverter::RowConverter() : m_state(std::make_unique<State>()) {}

RowConverter::~RowConverter() = default;

bool RowConverter::SetSourceProfile(const void* data, size_t size)
{
    State& state = *m_state;
    state.DropCachedTransform();
    LcmsCloseProfile(state.sourceProfile);
    state.sourceProfile = nullptr;
    if (data && size)
        state.sourceProfile = LcmsOpenProfileFromMemory(data, size);
    const bool changed = data != state.sourceData || size != state.sourceSize;
    state.sourceData = data;
    state.sourceSize = size;
    return changed;
}

bool RowConverter::HasSourceProfile() const
{
    return m_state->sourceProfile != nullptr;
}

bool RowConverter::ConvertRow(const void* source, void* destination, const PixelFormat& inputFormat,
                              const PixelFormat& outputFormat, bool /*carryExtra*/, int count, bool fallback,
                              bool useProfile)
{
    if (count <= 0 || !source || !destination)
        return count == 0;
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    const bool sourceProfileInUse = useProfile && HasSourceProfile();
    // Equal formats are a copy, unless the source profile is to turn the
    // colours into sRGB. A table format (no colour-managed code) knows no
    // profile: its rows are copied whatever the flags say, never taken
    // through a per-pixel path that drops what it cannot express.
    if (inputFormat == outputFormat && (!sourceProfileInUse || inputFormat.IsTableOnly())) {
        QelMemCopy(out, in, (static_cast<size_t>(inputFormat.GetBitsPerPixel()) * count + 7) / 8);
        return true;
    }
    const PixelFormat input = Normalised(inputFormat);
    const PixelFormat output = Normalised(outputFormat);
    if (!input.IsValid() || !output.IsValid())
        return false;
    if (IsCmykTwin(input, output)) {
        QelMemCopy(out, in, (static_cast<size_t>(inputFormat.GetBitsPerPixel()) * count + 7) / 8);
        return true;
    }
    return ConvertWith(*m_state, input, output, in, out, count, fallback, sourceProfileInUse, true);
}

bool RowConverter::ConvertPixelRow(const void* source, void* destination, const PixelFormat& input,
                                   const PixelFormat& output, bool carryExtra, int count, const void* palette)
{
    const int bits = input.GetBitsPerPixel();
    if (!palette || (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return ConvertRow(source, destination, input, output, carryExtra, count, true, true);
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
    bool result = ConvertPixelRow(expanded, destination, kPixelFormatArgb32, output, carryExtra, count, nullptr);
    QelFree(expanded);
    return result;
}

void RowConverter::Release()
{
    m_state->Release();
}
