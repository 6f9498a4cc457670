#include "formats/jpegicc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

constexpr int kIccMarkerCode = JPEG_APP0 + 2;
// "ICC_PROFILE" and its terminating zero byte.
constexpr char kIccIdentifier[] = "ICC_PROFILE";
constexpr uint32_t kIccIdentifierBytes = 12;
// The most a marker's data can hold: its 16-bit length counts itself.
constexpr unsigned int kLargestMarkerData = 0xFFFF - 2;
// The metadata library, which rewrites our files after libjpeg, reads each
// marker's data as beginning with a 4-byte size and drops a last marker
// with fewer bytes: 65520 bytes split as 65519 + 1 would come out one byte
// short. The last marker therefore always carries at least this many.
constexpr uint32_t kSmallestLastPiece = 4;

} // namespace

void SetupReadIccProfile(jpeg_decompress_struct* decompress)
{
    jpeg_save_markers(decompress, kIccMarkerCode, 0xFFFF);
}

bool IsIccMarker(const jpeg_marker_struct* marker)
{
    return marker && marker->marker == kIccMarkerCode && marker->data &&
           marker->data_length >= kIccMarkerHeaderBytes &&
           std::memcmp(marker->data, kIccIdentifier, kIccIdentifierBytes) == 0;
}

bool ReadIccProfile(jpeg_decompress_struct* decompress, uint8_t** data, uint32_t* size)
{
    *data = nullptr;
    *size = 0;

    // Markers by sequence number; the number is one byte, so 255 at most.
    const jpeg_marker_struct* bySequence[256] = {};
    int markerCount = 0;
    for (const jpeg_marker_struct* marker = decompress->marker_list; marker; marker = marker->next) {
        if (!IsIccMarker(marker))
            continue;
        const int sequence = marker->data[12];
        const int count = marker->data[13];
        if (markerCount == 0)
            markerCount = count;
        else if (count != markerCount)
            return false;
        if (sequence == 0 || sequence > count || bySequence[sequence])
            return false;
        bySequence[sequence] = marker;
    }
    if (markerCount == 0)
        return false;

    uint64_t total = 0;
    for (int sequence = 1; sequence <= markerCount; ++sequence) {
        if (!bySequence[sequence])
            return false;
        total += bySequence[sequence]->data_length - kIccMarkerHeaderBytes;
    }
    if (total == 0)
        return false;

    auto* joined = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total)));
    if (!joined)
        return false;
    uint8_t* to = joined;
    for (int sequence = 1; sequence <= markerCount; ++sequence) {
        const jpeg_marker_struct* marker = bySequence[sequence];
        const uint32_t length = marker->data_length - kIccMarkerHeaderBytes;
        std::memcpy(to, marker->data + kIccMarkerHeaderBytes, length);
        to += length;
    }
    *data = joined;
    *size = static_cast<uint32_t>(total);
    return true;
}

uint32_t CountIccMarkers(uint32_t size)
{
    const uint32_t markers = size / kIccBytesPerMarker + (size % kIccBytesPerMarker ? 1 : 0);
    return markers <= kIccMaxMarkers ? markers : 0;
}

bool WriteIccProfile(jpeg_compress_struct* compress, const uint8_t* data, uint32_t size)
{
    const uint32_t markers = CountIccMarkers(size);
    if (!data || markers == 0)
        return false;
    static_assert(kIccBytesPerMarker + kIccMarkerHeaderBytes == kLargestMarkerData,
                  "a full piece fills one marker");

    uint32_t remaining = size;
    for (uint32_t sequence = 1; sequence <= markers; ++sequence) {
        uint32_t piece = remaining < kIccBytesPerMarker ? remaining : kIccBytesPerMarker;
        const uint32_t rest = remaining - piece;
        if (rest > 0 && rest < kSmallestLastPiece)
            piece -= kSmallestLastPiece - rest;
        jpeg_write_m_header(compress, kIccMarkerCode, piece + kIccMarkerHeaderBytes);
        for (uint32_t i = 0; i < kIccIdentifierBytes; ++i)
            jpeg_write_m_byte(compress, kIccIdentifier[i]);
        jpeg_write_m_byte(compress, static_cast<int>(sequence));
        jpeg_write_m_byte(compress, static_cast<int>(markers));
        for (uint32_t i = 0; i < piece; ++i)
            jpeg_write_m_byte(compress, data[i]);
        data += piece;
        remaining -= piece;
    }
    return true;
}
