// The colour-management library behind opaque handles. Pixel types are the
// codes of PixelFormat (pixelformat.h); this file maps them to what the
// library version in use expects, so no other file depends on that version.
// Profiles and transforms may be made, used and freed on several threads at
// once as long as each object is used by one thread at a time: each
// RowConverter owns its own.
#pragma once

#include <cstddef>
#include <cstdint>

struct LcmsProfileHandle;
struct LcmsTransformHandle;
using LcmsProfile = LcmsProfileHandle*;
using LcmsTransform = LcmsTransformHandle*;

// Transform flags, in the meaning of our pixel codes' library generation.
constexpr uint32_t kLcmsFlagNoCache = 0x0040;
constexpr uint32_t kLcmsFlagHighResPrecalc = 0x0400;
// Keep black ink when converting between CMYK spaces; the present library
// has no such switch, so it is dropped.
constexpr uint32_t kLcmsFlagPreserveBlack = 0x8000;

constexpr int kLcmsIntentSaturation = 2;

// Makes the library's errors silent (they are seen as null results).
void LcmsIgnoreErrors();

// Null when the bytes are no usable profile. The bytes are copied.
LcmsProfile LcmsOpenProfileFromMemory(const void* data, size_t size);
LcmsProfile LcmsCreateSrgbProfile();
// CIE Lab (D50) in the version-2 encoding of 16-bit Lab.
LcmsProfile LcmsCreateLabProfile();
void LcmsCloseProfile(LcmsProfile profile);
// The profile's colour-space signature as the four characters of its header
// ('RGB ', 'GRAY', 'CMYK', 'Lab ' ...), first character in the high byte.
uint32_t LcmsGetColorSpace(LcmsProfile profile);

// A transform between two pixel types. Without profiles (both null) it only
// changes the sample layout. Inputs of 3 or 4 bytes per sample are read
// through a temporary row of 16-bit samples (the top 16 bits of each). Null
// when the library cannot build the transform.
LcmsTransform LcmsCreateTransform(LcmsProfile input, uint32_t inputType, LcmsProfile output,
                                  uint32_t outputType, int intent, uint32_t flags);
void LcmsDoTransform(LcmsTransform transform, const void* input, void* output, uint32_t count);
void LcmsDeleteTransform(LcmsTransform transform);

// The pixel type handed to the library for one of ours (exposed for tests):
// 16-bit Lab becomes the version-2 Lab encoding, where a* = 0 is 0x8000.
uint32_t LcmsLibraryType(uint32_t type);
