#include "formats/photoshopresources.h"

#include <cmath>
#include <cstring>

#include "formats/metadata/exiv2include.h"

namespace {

uint32_t LoadBig32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void StoreBig32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t ToFixed16(double value)
{
    double scaled = std::trunc(value * 65536.0);
    if (!(scaled >= 0))
        return 0;
    return scaled > 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
}

int32_t ScaleGuide(int32_t location, double scale)
{
    double scaled = std::floor(static_cast<double>(location) * scale + 0.5);
    if (!(scaled >= -2147483648.0))
        return INT32_MIN;
    if (scaled > 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

} // namespace

bool IsValidPhotoshopBlock(const uint8_t* block, uint32_t size)
{
    if (!block || size == 0 || size > 0x7FFFFFFF)
        return false;
    try {
        return Exiv2::Photoshop::isIrb(block, static_cast<long>(size)) &&
               Exiv2::Photoshop::valid(block, static_cast<long>(size));
    } catch (...) {
        return false;
    }
}

bool FindPhotoshopResource(const uint8_t* block, uint32_t size, uint16_t id, uint32_t& dataOffset,
                           uint32_t& dataSize)
{
    if (!IsValidPhotoshopBlock(block, size))
        return false;
    const Exiv2::byte* record = nullptr;
    uint32_t headerSize = 0;
    uint32_t length = 0;
    try {
        if (Exiv2::Photoshop::locateIrb(block, static_cast<long>(size), id, &record, &headerSize, &length) != 0)
            return false;
    } catch (...) {
        return false;
    }
    if (!record || record < block)
        return false;
    const uint64_t offset = static_cast<uint64_t>(record - block) + headerSize;
    if (offset > size || length > size - offset)
        return false;
    dataOffset = static_cast<uint32_t>(offset);
    dataSize = length;
    return true;
}

bool ReadPhotoshopResolution(const uint8_t* block, uint32_t size, double& horizontal, double& vertical)
{
    uint32_t offset = 0;
    uint32_t length = 0;
    if (!FindPhotoshopResource(block, size, kPhotoshopResolutionInfo, offset, length) || length < 12)
        return false;
    horizontal = LoadBig32(block + offset) / 65536.0;
    vertical = LoadBig32(block + offset + 8) / 65536.0;
    return true;
}

std::vector<uint8_t> AdjustPhotoshopBlock(const uint8_t* block, uint32_t size, double horizontalDpi,
                                          double verticalDpi, double horizontalScale, double verticalScale)
{
    if (!IsValidPhotoshopBlock(block, size))
        return {};
    std::vector<uint8_t> copy(block, block + size);
    uint32_t offset = 0;
    uint32_t length = 0;
    if (FindPhotoshopResource(copy.data(), size, kPhotoshopResolutionInfo, offset, length) && length >= 12) {
        StoreBig32(&copy[offset], ToFixed16(horizontalDpi));
        StoreBig32(&copy[offset + 8], ToFixed16(verticalDpi));
    }
    if (FindPhotoshopResource(copy.data(), size, kPhotoshopGridAndGuides, offset, length) && length >= 16) {
        uint8_t* data = &copy[offset];
        const uint32_t stated = LoadBig32(data + 12);
        const uint32_t held = (length - 16) / 5;
        const uint32_t count = stated < held ? stated : held;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* guide = data + 16 + 5 * i;
            const bool horizontalGuide = guide[4] != 0;
            const int32_t location = static_cast<int32_t>(LoadBig32(guide));
            const int32_t scaled = ScaleGuide(location, horizontalGuide ? verticalScale : horizontalScale);
            StoreBig32(guide, static_cast<uint32_t>(scaled));
        }
    }
    try {
        Exiv2::IptcData none;
        Exiv2::DataBuf rebuilt = Exiv2::Photoshop::setIptcIrb(copy.data(), static_cast<long>(size), none);
        if (rebuilt.size_ <= 0 || !rebuilt.pData_)
            return {};
        return std::vector<uint8_t>(rebuilt.pData_, rebuilt.pData_ + rebuilt.size_);
    } catch (...) {
        return {};
    }
}
