// Where the colour samples of a pixel lie, for the engines that treat
// colour and alpha (or padding) differently: the unsharp mask's grain and
// the Lattix XL core's edge-adaptive step touch colour samples only, and
// the skin test needs to know which sample is red.
//
// Samples are counted in the pixel's memory order; a padded format ("32 bit
// RGB", "64 bit RGB") counts its unused sample as a sample that is not
// colour.
#pragma once

#include "foundation/pixelformat.h"

struct SampleLayout {
    // Samples per pixel (bytes per pixel over bytes per sample; padding
    // included). 0 for a format of fewer than 8 bits per sample or none.
    int samples = 0;
    // Bits per sample: 8 or 16 (0 when unsupported).
    int bits = 0;
    // The colour samples: first..first+colours-1.
    int firstColor = 0;
    int colors = 0;
    // Of a three-colour format: red is the first colour sample in memory
    // ("24 bit BGR", "48 bit BGR", a colour-management RGB code without the
    // swap bit); otherwise red is the third.
    bool redFirst = false;
};

// The layout of a format with 8- or 16-bit samples; samples = 0 for any
// other.
SampleLayout GetSampleLayout(const PixelFormat& format);
