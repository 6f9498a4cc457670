#include "common/resamplers/samplelayout.h"

namespace {

constexpr int kBitsPerByte = 8;

// A colour-management code whose extra (alpha) samples come first in
// memory: the swap bit reverses the whole pixel, so "extra first" and
// "swapped" cancel each other.
bool ExtraSamplesFirst(uint32_t code)
{
    return LcmsSwapped(code) != LcmsExtraFirst(code);
}

} // namespace

SampleLayout GetSampleLayout(const PixelFormat& format)
{
    SampleLayout layout;
    const int bits = format.GetBitsPerChannel();
    if (!format.IsValid() || (bits != 8 && bits != 16))
        return layout;
    const int bytesPerSample = bits / kBitsPerByte;
    const int bytesPerPixel = format.GetBytesPerPixel();
    if (bytesPerPixel < bytesPerSample || bytesPerPixel % bytesPerSample != 0)
        return layout;
    layout.bits = bits;
    layout.samples = bytesPerPixel / bytesPerSample;
    layout.colors = format.GetColorChannelCount();
    if (layout.colors > layout.samples)
        layout.colors = layout.samples;
    if (format.IsCustom()) {
        const uint32_t code = format.GetLcmsType();
        if (ExtraSamplesFirst(code))
            layout.firstColor = LcmsExtra(code);
        if (layout.firstColor + layout.colors > layout.samples)
            layout.firstColor = layout.samples - layout.colors;
        layout.redFirst = layout.colors == 3 && LcmsSpace(code) == LcmsSpaceRgb && !LcmsSwapped(code);
    } else {
        layout.redFirst = layout.colors == 3 && format.GetColorModel() == ColorModelBgr;
    }
    return layout;
}
