// JPEG files through libjpeg, with our own source and destination managers
// over QelFile and our own error handling: libjpeg's errors unwind to the
// codec operation in progress, which answers false. ICC profiles travel in
// APP2 markers (jpegicc.h); the resolution comes from the JFIF header or
// the Exif data; the source's metadata is written into the finished file
// by its name once libjpeg has closed it.
#pragma once

#include "foundation/qelstring.h"
#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"

struct jpeg_compress_struct;
struct jpeg_decompress_struct;
struct jpeg_error_mgr;
struct JpgSourceManager;
class knMetadata;

class JpgCodec : public FormatCodec {
public:
    string GetDescription() const override { return "JPEG - JFIF Compliant"; }
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    string GetExtensionList() const override { return "jpg;jpeg;jpe;jfif;jif"; }
    uint32_t GetTypeCode() const override { return FourCharCode("JPEG"); }
};

// The factory for RegisterCodec.
FormatCodec* CreateJpgCodec();

// Rows come as 8-bit gray (1 component), CMYK (4 components, stored
// inverted in the file) or "24 bit RGB" (3 components: blue, green, red in
// memory). Other component counts are refused.
class JpgDecoder : public FormatDecoder {
public:
    JpgDecoder() = default;
    ~JpgDecoder() override;

    // Mode 0 checks the signature FF D8 FF. Every other mode reads the
    // header, the metadata, the resolution and the ICC profile and starts
    // decompressing.
    bool ReadHeader(ReadMode mode) override;
    // Decoding has already started with the header.
    bool Prepare() override { return m_decompress != nullptr && !m_bBroken; }
    // Rows strictly in order, from the first.
    bool ReadLine(int row, ScanLine& line) override;
    // Frees the source buffer and destroys the decompression structure.
    bool Release() override;

private:
    bool ReadHeaderProbe();
    // Decoding: warnings are reported (a header read for its description
    // alone keeps quiet).
    bool ReadHeaderFull(bool decoding);
    // The data left after the headers can code every block of the image.
    bool EntropyDataCanFillImage() const;
    void ReadResolution(const knMetadata* metadata, double& horizontalDpi, double& verticalDpi) const;
    void DestroyLibrary();

    jpeg_error_mgr* m_errorManager = nullptr;
    jpeg_decompress_struct* m_decompress = nullptr;
    JpgSourceManager* m_source = nullptr;
    // libjpeg failed: its state may no longer be used.
    bool m_bBroken = false;
};

class JpgEncoder : public FormatEncoder {
public:
    JpgEncoder() = default;
    ~JpgEncoder() override;

    bool IsBottomUp() const override { return false; }
    // 8 bit grayscale, 24 bit BGR (red, green, blue in memory), CMYK, 32 bit
    // CMYK.
    int GetFormatCount() const override;
    const PixelFormat* GetFormats() const override;
    // libjpeg takes at most 65500 pixels in either direction.
    bool SupportsLargeImages() const override { return false; }
    bool WriteHeader() override;
    // The last row finishes the compression.
    bool WriteLineData(const ScanLine& line) override;
    // Destroys the compression structure; for a writer that has not failed
    // also closes the file and, when every row was written, writes the
    // metadata into it. False when the file is not complete.
    bool Release() override;

private:
    void DestroyLibrary();
    void WriteMetadata(const char* path);

    string m_fileName;
    jpeg_compress_struct* m_compress = nullptr;
    jpeg_error_mgr* m_errorManager = nullptr;
    uint8_t* m_cmykRow = nullptr;
    // libjpeg failed: the structure is gone and the file is not complete.
    bool m_bBroken = false;
    // jpeg_finish_compress ran: the file holds the whole image.
    bool m_bFinished = false;
};
