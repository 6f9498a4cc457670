#include "formats/tiffclientio.h"

#include <cstdint>
#include <cstdio>

#include "formats/formatbase.h"
#include "foundation/qelfile.h"

namespace {

// The most one stream call moves.
constexpr tmsize_t kLargestPiece = 0x40000000;

QelFile* StreamOf(thandle_t handle)
{
    return handle ? static_cast<FormatBase*>(handle)->GetFile() : nullptr;
}

} // namespace

tmsize_t TiffReadStream(thandle_t handle, void* data, tmsize_t size)
{
    QelFile* file = StreamOf(handle);
    if (!file || !data || size <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(data);
    tmsize_t total = 0;
    while (total < size) {
        tmsize_t piece = size - total < kLargestPiece ? size - total : kLargestPiece;
        uint32_t got = file->Read(out + total, static_cast<uint32_t>(piece));
        total += got;
        if (got < static_cast<uint32_t>(piece))
            break;
    }
    return total;
}

tmsize_t TiffRefuseTransfer(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t TiffSeekStream(thandle_t handle, toff_t offset, int whence)
{
    QelFile* file = StreamOf(handle);
    // Offsets come from the file; one that does not fit a signed position
    // cannot be reached.
    if (!file || offset > static_cast<toff_t>(INT64_MAX))
        return static_cast<toff_t>(-1);
    int origin;
    switch (whence) {
    case SEEK_SET:
        origin = QelFile::kFromStart;
        break;
    case SEEK_CUR:
        origin = QelFile::kFromCurrent;
        break;
    case SEEK_END:
        origin = QelFile::kFromEnd;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    int64_t position = file->Seek(static_cast<int64_t>(offset), origin);
    return position < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(position);
}

int TiffCloseNothing(thandle_t)
{
    return 1;
}

toff_t TiffStreamSize(thandle_t handle)
{
    QelFile* file = StreamOf(handle);
    if (!file)
        return 0;
    int64_t size = file->GetSize();
    return size > 0 ? static_cast<toff_t>(size) : 0;
}

int TiffMapStream(thandle_t handle, void** base, toff_t* size)
{
    QelFile* file = StreamOf(handle);
    if (!file || !base || !size)
        return 0;
    int64_t length = file->GetSize();
    if (length <= 0 || length > 0xFFFFFFFFll)
        return 0;
    const void* data = file->Map();
    if (!data)
        return 0;
    // libtiff only reads through the mapping.
    *base = const_cast<void*>(data);
    *size = static_cast<toff_t>(length);
    return 1;
}

void TiffUnmapStream(thandle_t handle, void*, toff_t)
{
    if (QelFile* file = StreamOf(handle))
        file->Unmap();
}
