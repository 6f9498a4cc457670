#include "formats/choosepixelformat.h"

namespace {

// Rows: the image's model, columns: the candidate's (1 paletted, 2 gray,
// 3 alpha-gray, 4 RGB, 5 BGR, 6 ARGB, 7 CMYK, 8 Lab).
const uint8_t kConversionCost[8][8] = {
    {9, 3, 4, 0, 0, 1, 5, 8},
    {9, 0, 1, 2, 2, 3, 5, 8},
    {9, 2, 0, 3, 3, 1, 5, 8},
    {9, 4, 5, 0, 0, 1, 3, 8},
    {9, 4, 5, 0, 0, 2, 3, 8},
    {9, 5, 4, 1, 2, 0, 3, 8},
    {9, 4, 5, 1, 3, 2, 0, 8},
    {9, 5, 6, 1, 2, 3, 4, 0},
};

bool IsKnownModel(int model)
{
    return model >= ColorModelPaletted && model <= ColorModelLab;
}

} // namespace

uint32_t ColorModelConversionCost(int imageModel, int candidateModel)
{
    if (!IsKnownModel(imageModel) || !IsKnownModel(candidateModel))
        return 999;
    return kConversionCost[imageModel - 1][candidateModel - 1];
}

PixelFormat ChooseClosestPixelFormat(const PixelFormat* accepted, int count, const PixelFormat& imageFormat)
{
    if (!accepted || count <= 0)
        return imageFormat;
    if (count == 1 && accepted[0].IsIndex(kPixelFormatNone))
        return imageFormat;

    const int imageModel = imageFormat.GetColorModel();
    const int imageBits = imageFormat.GetBitsPerChannel();
    int best = 0;
    uint32_t bestCost = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
        const PixelFormat& candidate = accepted[i];
        if (candidate == imageFormat)
            return candidate;
        int difference = candidate.GetBitsPerChannel() - imageBits;
        if (difference < 0)
            difference += 256;
        uint32_t cost = ColorModelConversionCost(imageModel, candidate.GetColorModel()) * 65536u +
                        static_cast<uint32_t>(difference);
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    return accepted[best];
}
