// Conversion of pixel rows and single pixel values between PixelFormats.
//
// The row conversions here (and PixelFormat::ConvertRow, declared in
// pixelformat.h) are a front over one process-wide RowConverter
// (rowconverter.h, where the order of the conversion paths is described)
// with one process-wide source colour profile. Jobs that may run beside
// others with profiles of their own convert through converters of their
// own instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/pixelformat.h"
#include "foundation/qelthread.h"

// Guards the process-wide converter: its profile and cached transform.
extern QelThreadLock globalLcmsLock;

// Converts count pixels with the fallback and source profile allowed. With
// a palette (entries of 32-bit ARGB in the "32 bit ARGB" layout, as many as
// the input's bits per pixel can address) the indices are expanded first.
// False when the row could not be converted (nothing is written then).
bool ConvertPixelRow(const void* source, void* destination, const PixelFormat& input,
                     const PixelFormat& output, bool carryExtra, int count, const void* palette);

// Replaces the process-wide source colour profile by the ICC profile in
// the given bytes (none for null or 0; the bytes are copied) and drops the
// cached transform. True when the pointer or the size differ from the last
// call.
bool SetSourceProfile(const void* data, size_t size);
// Releases the process-wide cached transform and every profile (at exit).
void FreeColorCache();
// Silences the colour-management library's error reports.
void IgnoreLcmsErrors();

// Single pixel values. PixelToArgb and ArgbToPixel handle formats of up to
// 32 bits per pixel and give 0 for formats they do not know.
uint32_t PixelToArgb(uint32_t value, const PixelFormat& format);
uint32_t ArgbToPixel(uint32_t argb, const PixelFormat& format);
// Through 16-bit channels; equal formats return the value unchanged.
uint64_t ConvertPixelValue(uint64_t value, const PixelFormat& input, const PixelFormat& output);
