// Embeds a source image's metadata into the TIFF file libtiff is writing:
// selected Exif entries of the main directory become TIFF tags, IPTC and
// XMP the tags TIFF has for them, and the Exif, GPS and thumbnail
// directories are appended to the file and linked from the main directory.
// Runs once, while the header is written, before the first row. Nothing
// here fails the save: a step that goes wrong drops its metadata.
#pragma once

#include <tiffio.h>

#include <cstdint>

#include "formats/metadata/exiv2include.h"

// Completes and writes the main directory. Returns the offset of the
// appended thumbnail directory, which the main directory's next-directory
// field must name once the file is complete (libtiff writes the directory
// again when it closes), or 0 when there is none.
uint32_t WriteTiffMetadata(TIFF* tiff, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                           const Exiv2::XmpData& xmp);

// The tags of the main directory: copied Exif entries (each only with the
// standard type of its tag), IPTC (33723) and XMP (700). The first field
// libtiff refuses ends this step; what was set stays.
void WriteTiffTagsFromMetadata(TIFF* tiff, const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc,
                               const Exiv2::XmpData& xmp);
