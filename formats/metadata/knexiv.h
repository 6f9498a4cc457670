// The metadata holder over Exiv2.
#pragma once

#include <string>

#include "formats/metadata/exiv2include.h"
#include "formats/metadata/knmetadata.h"

// The four parts of the metadata, in the order the TIFF writer takes them.
struct knExivData {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
};

class knExiv : public knMetadata {
public:
    knExiv();
    knExiv(const knExiv& other);
    ~knExiv() override = default;

    bool HasExif() const override;
    bool HasIptc() const override;
    bool HasXmp() const override;
    bool ReadFromFile(QelFile* file) override;
    bool GetExifFloat(int tag, float& value) const override;
    bool GetExifShort(int tag, int16_t& value) const override;
    bool WriteToFile(const char* path) override;
    void UpdateForImage(const ImageInfo& info) override;
    knExivData* GetData() override { return &m_data; }

    // Give an existing entry a new value (parsed in the entry's own type);
    // nothing for a key of the other family or a missing entry.
    void SetExifIfPresent(const char* key, const std::string& value);
    void SetXmpIfPresent(const char* key, const std::string& value);

private:
    // Drops the main-directory entries that describe the source file's
    // storage and raw sensor data, and its raw sub-images.
    void DropSourceStructure();

    template <class Reader>
    bool FirstExifValue(int tag, Reader read) const;

    knExivData m_data;
};
