// Reads TIFF files with 32-bit offsets through libtiff on our own client
// procedures. Rows are read line by line in the pixel format that matches
// the file's photometric interpretation, samples and depth; layouts without
// such a format (palette, YCbCr, ...) and tiled or plane-separated files
// are read whole by libtiff's RGBA reader and delivered as "24 bit BGR".
#pragma once

#include <cstdint>

#include "formats/formatdecoder.h"
#include "foundation/pixelformat.h"

struct tiff;

// What decides the pixel format of a TIFF image.
struct TiffSampleLayout {
    uint16_t photometric = 0;
    uint16_t samplesPerPixel = 1;
    uint16_t extraSamples = 0;
    bool hasExtraSamplesEntry = false;
    uint16_t bitsPerSample = 1;
    uint16_t sampleFormat = 1;  // 1 unsigned, 2 signed, 3 float
};

// The pixel format rows of this layout are read into, or an invalid format
// when none fits. Float samples become 16-bit levels.
PixelFormat ChooseTiffPixelFormat(const TiffSampleLayout& layout);

class TifDecoder : public FormatDecoder {
public:
    // The numerator holders' value when the rational was not stored with a
    // zero denominator.
    static constexpr uint32_t kNoZeroDenominator = 0xFFFFFFFF;

    TifDecoder() = default;
    ~TifDecoder() override;

    // True when the file is uncompressed or held whole in memory.
    bool IsRandomAccess() const override;
    bool ReadHeader(ReadMode mode) override;
    bool Prepare() override { return true; }
    bool ReadLine(int row, ScanLine& line) override;
    bool Release() override;

    // The image is read by libtiff's RGBA reader.
    bool IsReadWhole() const { return m_bReadWhole; }

private:
    void FreeState();
    bool ReadSignature(bool& bigEndian);
    void ReadZeroDenominatorResolutions(bool bigEndian);
    void ReadResolution(double& horizontal, double& vertical);
    void ApplyPhotoshopResolution();
    void ReadMetadata();
    bool DataCanBackImage(uint32_t height, uint16_t planar, uint16_t samplesPerPixel);
    bool PrepareRows();
    // Some strip or tile ends after the end of the file.
    bool DataReachesPastEnd();
    void ConvertSamples(const uint8_t* from, uint8_t* to) const;

    struct tiff* m_tiff = nullptr;
    uint32_t* m_rgba = nullptr;
    uint16_t m_photometric = 0;
    uint16_t m_compression = 1;
    uint16_t m_sampleFormat = 1;
    uint8_t* m_scanline = nullptr;
    uint16_t m_extraSamples = 0;

    uint16_t m_samplesPerPixel = 1;
    uint16_t m_bitsPerSample = 1;
    bool m_bReadWhole = false;
    bool m_bNeedsScanline = false;
    uint64_t m_scanlineSize = 0;
    uint32_t m_zeroDenominatorX = kNoZeroDenominator;
    uint32_t m_zeroDenominatorY = kNoZeroDenominator;
};
