#include "foundation/lcmsadapter.h"

#include <lcms2.h>

#include <limits>
#include <vector>

#include "foundation/pixelformat.h"

struct LcmsProfileHandle {
    cmsHPROFILE profile;
};

struct LcmsTransformHandle {
    cmsHTRANSFORM transform = nullptr;
    // Inputs of 3 or 4 bytes per sample are narrowed into `wide` first,
    // because the library reads no such integer samples.
    bool narrowInput = false;
    int inputBytes = 0;
    int inputColours = 0;
    int inputExtra = 0;
    bool inputBigEndian = false;
    bool inputExtraFirst = false;
    size_t outputPixelBytes = 0;
    std::vector<uint16_t> wide;
};

namespace {

constexpr uint32_t kSpaceMask = 31u << 16;
constexpr uint32_t kSwapBit = 1u << 10;
constexpr uint32_t kFlavourBit = 1u << 13;
constexpr uint32_t kChunkPixels = 4096;

void SilentErrorHandler(cmsContext, cmsUInt32Number, const char*) {}

LcmsProfile Wrap(cmsHPROFILE profile)
{
    if (!profile)
        return nullptr;
    return new LcmsProfileHandle{profile};
}

cmsHPROFILE Unwrap(LcmsProfile profile)
{
    return profile ? profile->profile : nullptr;
}

// Extra channels come before the colours when exactly one of "swapped" and
// "swap first" is set (A,R,G,B and A,B,G,R), after them otherwise.
bool ExtraFirst(uint32_t type)
{
    return LcmsExtra(type) != 0 && (LcmsSwapped(type) != LcmsExtraFirst(type));
}

// Top 16 bits of one sample of `bytes` bytes.
uint16_t TopWord(const uint8_t* sample, int bytes, bool bigEndian)
{
    if (bigEndian)
        return static_cast<uint16_t>((sample[0] << 8) | sample[1]);
    return static_cast<uint16_t>(sample[bytes - 1] << 8 | sample[bytes - 2]);
}

}  // namespace

void LcmsIgnoreErrors()
{
    cmsSetLogErrorHandler(SilentErrorHandler);
}

uint32_t LcmsLibraryType(uint32_t type)
{
    if (LcmsSpace(type) == LcmsSpaceLab && LcmsBytes(type) == 2)
        return (type & ~kSpaceMask) | COLORSPACE_SH(PT_LabV2);
    return type;
}

LcmsProfile LcmsOpenProfileFromMemory(const void* data, size_t size)
{
    if (!data || size == 0 || size > std::numeric_limits<cmsUInt32Number>::max())
        return nullptr;
    return Wrap(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size)));
}

LcmsProfile LcmsCreateSrgbProfile()
{
    return Wrap(cmsCreate_sRGBProfile());
}

LcmsProfile LcmsCreateLabProfile()
{
    return Wrap(cmsCreateLab2Profile(nullptr));
}

uint32_t LcmsGetColorSpace(LcmsProfile profile)
{
    if (!profile)
        return 0;
    return static_cast<uint32_t>(cmsGetColorSpace(profile->profile));
}

void LcmsCloseProfile(LcmsProfile profile)
{
    if (!profile)
        return;
    cmsCloseProfile(profile->profile);
    delete profile;
}

LcmsTransform LcmsCreateTransform(LcmsProfile input, uint32_t inputType, LcmsProfile output,
                                  uint32_t outputType, int intent, uint32_t flags)
{
    auto* handle = new LcmsTransformHandle;
    uint32_t libraryInput = inputType;
    if (LcmsBytes(inputType) > 2) {
        handle->narrowInput = true;
        handle->inputBytes = LcmsBytes(inputType);
        handle->inputColours = LcmsChannels(inputType);
        handle->inputExtra = LcmsExtra(inputType);
        handle->inputBigEndian = LcmsBigEndian(inputType);
        handle->inputExtraFirst = ExtraFirst(inputType);
        // The narrowed row holds the colour samples in their memory order,
        // two bytes each, without the extra channels.
        libraryInput = (inputType & (kSpaceMask | kSwapBit | kFlavourBit)) |
                       CHANNELS_SH(handle->inputColours) | BYTES_SH(2);
    }
    libraryInput = LcmsLibraryType(libraryInput);
    uint32_t libraryOutput = LcmsLibraryType(outputType);

    uint32_t libraryFlags = flags & ~kLcmsFlagPreserveBlack;
    if (!input && !output)
        libraryFlags |= cmsFLAGS_NULLTRANSFORM;

    handle->transform = cmsCreateTransform(Unwrap(input), libraryInput, Unwrap(output), libraryOutput,
                                           static_cast<cmsUInt32Number>(intent), libraryFlags);
    if (!handle->transform) {
        delete handle;
        return nullptr;
    }
    int outputBytes = LcmsBytes(outputType);
    handle->outputPixelBytes = static_cast<size_t>(outputBytes == 0 ? 8 : outputBytes) *
                               static_cast<size_t>(LcmsChannels(outputType) + LcmsExtra(outputType));
    return handle;
}

void LcmsDoTransform(LcmsTransform transform, const void* input, void* output, uint32_t count)
{
    if (!transform || !transform->transform || count == 0)
        return;
    if (!transform->narrowInput) {
        cmsDoTransform(transform->transform, input, output, count);
        return;
    }
    LcmsTransformHandle& t = *transform;
    const int colours = t.inputColours;
    const size_t inputPixelBytes = static_cast<size_t>(t.inputBytes) * (colours + t.inputExtra);
    const size_t colourOffset = t.inputExtraFirst ? static_cast<size_t>(t.inputBytes) * t.inputExtra : 0;
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint8_t* out = static_cast<uint8_t*>(output);
    while (count > 0) {
        uint32_t chunk = count < kChunkPixels ? count : kChunkPixels;
        t.wide.resize(static_cast<size_t>(chunk) * colours);
        uint16_t* w = t.wide.data();
        for (uint32_t i = 0; i < chunk; ++i) {
            const uint8_t* sample = in + colourOffset;
            for (int c = 0; c < colours; ++c) {
                *w++ = TopWord(sample, t.inputBytes, t.inputBigEndian);
                sample += t.inputBytes;
            }
            in += inputPixelBytes;
        }
        cmsDoTransform(t.transform, t.wide.data(), out, chunk);
        out += t.outputPixelBytes * chunk;
        count -= chunk;
    }
}

void LcmsDeleteTransform(LcmsTransform transform)
{
    if (!transform)
        return;
    if (transform->transform)
        cmsDeleteTransform(transform->transform);
    delete transform;
}
