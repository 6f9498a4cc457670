// The metadata of an image (Exif, IPTC, XMP and comment) as it travels from
// the source file, inside the ImageInfo, to the saved file. The codecs see
// only this abstract holder; knExiv (knexiv.h) is its implementation.
#pragma once

#include <cstdint>

class QelFile;
class ImageInfo;
struct knExivData;

class knMetadata {
public:
    knMetadata() = default;
    knMetadata(const knMetadata&) = delete;
    knMetadata& operator=(const knMetadata&) = delete;
    virtual ~knMetadata() = default;

    virtual bool HasExif() const = 0;
    virtual bool HasIptc() const { return false; }
    virtual bool HasXmp() const { return false; }
    // Reads the metadata of the image in the stream; the stream's position
    // is the same afterwards. True when anything was found.
    virtual bool ReadFromFile(QelFile* file) = 0;
    // The first value of the first Exif entry with the tag number, in any
    // directory.
    virtual bool GetExifFloat(int tag, float& value) const = 0;
    virtual bool GetExifShort(int tag, int16_t& value) const = 0;
    // Rewrites the file at the path with this metadata. False when the
    // file could not be opened or written; the file is then left as it was.
    virtual bool WriteToFile(const char* path)
    {
        (void)path;
        return true;
    }
    // Sets resolution and pixel dimensions for the written image and drops
    // the Exif thumbnail and the source's storage tags (size, samples,
    // compression, strips, tiles, raw sensor data), which are not true of
    // the file written.
    virtual void UpdateForImage(const ImageInfo& info) = 0;
    virtual knExivData* GetData() { return nullptr; }

    // The comment does not count.
    bool HasAny() const { return HasExif() || HasIptc() || HasXmp(); }
};

// A new empty holder.
knMetadata* CreateMetadata();
// A new holder with copies of the other's data; null for null.
knMetadata* CloneMetadata(const knMetadata* holder);
