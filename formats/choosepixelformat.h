// The pixel format a writer gives an image: the accepted format that costs
// least to convert to, by colour model first and then by bits per channel.
#pragma once

#include <cstdint>

#include "foundation/pixelformat.h"

// The cost of converting an image of one colour model into another (models
// 1-8 of ColorModel); 999 when either is none of them.
uint32_t ColorModelConversionCost(int imageModel, int candidateModel);

// A writer that accepts only the predefined index 0 takes any format: the
// image's own is the answer. Otherwise a format equal to the image's wins
// at once; every other one costs K x 65536 + d, with K the colour-model
// cost and d the widening in bits per channel, or the narrowing + 256
// (fewer bits cost more than any widening). The cheapest wins, the earlier
// one on a tie. An empty list gives the image's format.
PixelFormat ChooseClosestPixelFormat(const PixelFormat* accepted, int count, const PixelFormat& imageFormat);
