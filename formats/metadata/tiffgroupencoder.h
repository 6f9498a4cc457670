// Serialises groups of Exif entries as TIFF directories that a TIFF file
// carries beside its main directory: the Exif directory with its
// Interoperability directory, the GPS directory and the thumbnail
// directory (IFD1). Each entry is written with its own type, count and
// value bytes in the file's byte order. A maker note travels as the opaque
// bytes of its Exif entry; the directories decoded from it are not
// written again.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/metadata/exiv2include.h"

enum class TiffGroup { Exif, Gps, Ifd1 };

// The entries of the group: Exif the "Photo" and "Iop" entries, GPS the
// "GPSInfo" entries, IFD1 the "Thumbnail" entries.
std::vector<const Exiv2::Exifdatum*> SelectExifGroup(const Exiv2::ExifData& exif, TiffGroup group);

// The group's directories and their values, laid out to be written at
// `start` (an even offset) of a file in the byte order. The first
// directory of the group starts at `start`; for the Exif group the
// Interoperability directory follows, linked from the Exif directory.
// Entries that cannot be written as they are (unknown types, sizes that do
// not match their count, pointers to data this encoder does not carry) are
// left out. Empty when no entry remains or the result would not fit below
// 4 GiB.
std::vector<uint8_t> EncodeTiffGroup(const std::vector<const Exiv2::Exifdatum*>& entries, TiffGroup group,
                                     uint32_t start, Exiv2::ByteOrder byteOrder);
