// The description of an image without its pixels: size, pixel format with
// its palette, resolution, and the extras carried from a source file into
// a saved one (alpha meaning, ICC profile, Photoshop resources, metadata).
#pragma once

#include <cstdint>

#include "foundation/pixelformat.h"
#include "foundation/qelstring.h"

class knMetadata;

// 32-bit colour entries in the layout of "32 bit ARGB" (blue, green, red,
// alpha in memory).
class Palette {
public:
    Palette(uint32_t count, uint32_t bytesPerEntry = 4);
    Palette(const Palette& other);
    Palette& operator=(const Palette&) = delete;
    ~Palette();

    uint32_t GetCount() const { return m_count; }
    uint32_t GetBytesPerEntry() const { return m_bytesPerEntry; }
    uint8_t* GetEntries() { return m_entries; }
    const uint8_t* GetEntries() const { return m_entries; }
    // False when the entries could not be allocated.
    bool IsValid() const { return m_entries != nullptr || m_count == 0; }
    // Copies as many entries as both palettes hold.
    void CopyEntriesFrom(const Palette& other);

private:
    uint32_t m_count;
    uint32_t m_bytesPerEntry;
    uint8_t* m_entries;
};

class IccProfile {
public:
    IccProfile() = default;
    IccProfile(const IccProfile&) = delete;
    IccProfile& operator=(const IccProfile&) = delete;
    ~IccProfile();

    // Copies the bytes; false when they cannot be allocated.
    bool Set(const void* data, uint32_t size, const char* name);
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }
    const string& GetName() const { return m_name; }

private:
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    string m_name;
};

class PhotoshopResources {
public:
    PhotoshopResources() = default;
    PhotoshopResources(const PhotoshopResources&) = delete;
    PhotoshopResources& operator=(const PhotoshopResources&) = delete;
    ~PhotoshopResources();

    bool Set(const void* data, uint32_t size);
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }

private:
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};

class BasicImageInfo {
public:
    BasicImageInfo() = default;
    BasicImageInfo(const BasicImageInfo& other);
    BasicImageInfo& operator=(const BasicImageInfo& other);
    virtual ~BasicImageInfo();

    void Set(int32_t width, int32_t height, const PixelFormat& format, double horizontalDpi,
             double verticalDpi);
    // Drops the palette; a paletted format gets a new palette of
    // 2^(bits per pixel) entries for the caller to fill.
    void SetPixelFormat(const PixelFormat& format);
    const PixelFormat& GetPixelFormat() const { return m_pixelFormat; }
    // Null unless the format is paletted.
    Palette* GetPalette() const;
    int GetBitsPerPixel() const { return m_pixelFormat.GetBitsPerPixel(); }
    // (width x bits per pixel + 7) / 8, no padding; 0 for sizes that cannot
    // be addressed.
    uint64_t GetRowBytes() const;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetSize(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
    }
    double GetHorizontalDpi() const { return m_horizontalDpi; }
    double GetVerticalDpi() const { return m_verticalDpi; }
    void SetResolution(double horizontalDpi, double verticalDpi)
    {
        m_horizontalDpi = horizontalDpi;
        m_verticalDpi = verticalDpi;
    }

protected:
    int32_t m_width = 0;
    int32_t m_height = 0;
    double m_horizontalDpi = 0;
    double m_verticalDpi = 0;
    PixelFormat m_pixelFormat;
    Palette* m_palette = nullptr;
};

class ImageInfo : public BasicImageInfo {
public:
    // Values of the alpha code, as in the TIFF ExtraSamples field.
    static constexpr int kAlphaUnspecified = 0;
    static constexpr int kAlphaAssociated = 1;
    static constexpr int kAlphaUnassociated = 2;
    static constexpr int kAlphaUnknown = 255;

    ImageInfo() = default;
    ImageInfo(const ImageInfo& other);
    ImageInfo& operator=(const ImageInfo& other);
    ~ImageInfo() override;

    // The alpha code, the ICC profile (checked against this image's format,
    // renamed "ICC Profile"), the Photoshop resources and a clone of the
    // metadata.
    void CopyExtras(const ImageInfo& other);
    // Deletes the profile, the resources and the metadata holder.
    void Clear();

    // No bytes or size 0 leave an existing profile in place. A profile that
    // does not fit the pixel format is dropped silently (still true); false
    // only when the copy cannot be allocated.
    bool SetIccProfile(const void* data, uint32_t size, const char* name);
    bool IsIccProfileCompatible(const void* data, uint32_t size) const;
    const IccProfile* GetIccProfile() const { return m_iccProfile; }
    string GetIccProfileName() const;
    void RemoveIccProfile();

    bool SetPhotoshopResources(const void* data, uint32_t size);
    const PhotoshopResources* GetPhotoshopResources() const { return m_photoshopResources; }

    int GetAlphaCode() const { return m_alphaCode; }
    void SetAlphaCode(int code) { m_alphaCode = code; }

    knMetadata* GetMetadata() const { return m_metadata; }
    // Takes ownership; the previous holder is deleted.
    void SetMetadata(knMetadata* metadata);

private:
    int m_alphaCode = kAlphaUnknown;
    knMetadata* m_metadata = nullptr;
    IccProfile* m_iccProfile = nullptr;
    PhotoshopResources* m_photoshopResources = nullptr;
};

bool IsPalettedImage(const ImageInfo& info);
