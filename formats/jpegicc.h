// ICC colour profiles inside JPEG files. A profile travels in APP2 markers:
// each holds "ICC_PROFILE" and a zero byte, a one-based sequence number,
// the number of markers, and at most kIccBytesPerMarker bytes of the
// profile. A marker count is one byte, so a profile may take at most
// kIccMaxMarkers markers.
#pragma once

#include <cstdint>

struct jpeg_compress_struct;
struct jpeg_decompress_struct;
struct jpeg_marker_struct;

// The identifier and the two counter bytes before the profile data.
constexpr uint32_t kIccMarkerHeaderBytes = 14;
constexpr uint32_t kIccBytesPerMarker = 65519;
constexpr uint32_t kIccMaxMarkers = 255;

// Asks libjpeg to keep the APP2 markers (whole) while it reads the header;
// call before jpeg_read_header.
void SetupReadIccProfile(jpeg_decompress_struct* decompress);

// An APP2 marker of at least the header's length that begins with the
// identifier.
bool IsIccMarker(const jpeg_marker_struct* marker);

// Joins the kept ICC markers in sequence order into one block (from malloc;
// the caller frees it with free). False when there is no ICC marker or the
// markers do not make up one whole profile: differing marker counts, a
// sequence number of 0, above the count or seen twice, a missing number,
// or no data at all.
bool ReadIccProfile(jpeg_decompress_struct* decompress, uint8_t** data, uint32_t* size);

// The number of markers the profile needs; 0 for an empty profile or one
// that needs more than kIccMaxMarkers.
uint32_t CountIccMarkers(uint32_t size);

// Writes the profile as APP2 markers, after jpeg_start_compress and before
// the first row: full markers and the rest in the last one, which takes a
// few bytes from the one before when it would otherwise hold fewer than 4. A profile that does not fit into kIccMaxMarkers markers
// is left out (false); the image itself is not affected.
bool WriteIccProfile(jpeg_compress_struct* compress, const uint8_t* data, uint32_t size);
