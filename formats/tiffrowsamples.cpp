#include "formats/tiffrowsamples.h"

#include <cstring>

void SwapTiffRowSamples(uint8_t* row, int32_t width, const PixelFormat& format)
{
    if (format.IsIndex(kPixelFormatArgb32)) {
        for (int32_t x = 0; x < width; ++x, row += 4) {
            uint8_t first = row[0];
            row[0] = row[2];
            row[2] = first;
        }
    } else if (format.IsIndex(kPixelFormatArgb64)) {
        for (int32_t x = 0; x < width; ++x, row += 8) {
            uint8_t first[2] = {row[0], row[1]};
            row[0] = row[4];
            row[1] = row[5];
            row[4] = first[0];
            row[5] = first[1];
        }
    } else if (format == PixelFormatLab8) {
        // Subtracting half the range twice is adding the whole range: the
        // same step goes from signed to offset and back.
        for (int32_t x = 0; x < width; ++x, row += 3) {
            row[1] = static_cast<uint8_t>(row[1] - 128);
            row[2] = static_cast<uint8_t>(row[2] - 128);
        }
    } else if (format == PixelFormatLab16) {
        for (int32_t x = 0; x < width; ++x, row += 6) {
            for (int c = 1; c < 3; ++c) {
                uint16_t v;
                std::memcpy(&v, row + 2 * c, 2);
                v = static_cast<uint16_t>(v - 0x8000);
                std::memcpy(row + 2 * c, &v, 2);
            }
        }
    }
}
