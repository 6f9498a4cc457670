// Writes TIFF files through libtiff on our own client procedures: one image
// directory, strips of whole rows in one of twelve layouts, resolution in
// inches, the ICC profile, the Photoshop resources adjusted to the new size
// and the metadata embedded by the TIFF metadata writer.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "formats/formatencoder.h"

class knMetadata;

class TifEncoder : public FormatEncoder {
public:
    TifEncoder() = default;
    ~TifEncoder() override;

    bool IsBottomUp() const override { return false; }
    // 8-bit gray, 24 bit BGR, 32 bit ARGB, CMYK (two kinds), 16-bit gray,
    // 48 bit BGR, 64 bit ARGB, 16-bit CMYK (two kinds), Lab 8 and 16.
    int GetFormatCount() const override;
    const PixelFormat* GetFormats() const override;
    bool SupportsLargeImages() const override { return true; }
    bool WriteHeader() override;
    // The row goes to libtiff through a buffer of the writer's own: the
    // caller's row is never changed.
    bool WriteLineData(const ScanLine& line) override;
    // Finishes the file unless the writer failed: libtiff writes what is
    // left and the directory, and the main directory is then linked to an
    // appended thumbnail directory. After an interrupted save libtiff's
    // complaints about the missing rows stay silent. False when finishing
    // failed.
    bool Release() override;

protected:
    // Brings the metadata up to date for the written image before it is
    // embedded.
    virtual void UpdateMetadataForImage(knMetadata& metadata);

private:
    static tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size);
    static toff_t SeekProc(thandle_t handle, toff_t offset, int whence);
    bool ExtendTo(uint64_t offset);
    tmsize_t WriteBytes(const void* data, tmsize_t size);
    void NoteWrite(int64_t position, const uint8_t* data, uint64_t size);
    bool SetCompression();
    void WritePhotoshopResources();
    bool LinkThumbnailDirectory();
    void Discard();
    bool SetExtraSamples();

    TIFF* m_tiff = nullptr;

    // The row handed to libtiff, which swaps and encodes in place.
    std::vector<uint8_t> m_row;
    bool m_bBigEndian = true;
    bool m_bHeaderWritten = false;
    bool m_bWriteFailed = false;
    bool m_bDiscardWrites = false;
    // Offset of the appended thumbnail directory (0: none).
    uint32_t m_thumbnailDirectory = 0;
    // What the main directory's last write looked like: the header names
    // it, and its next-directory field follows its entries.
    uint64_t m_firstDirectory = 0;
    int64_t m_lastDirectoryWrite = -1;
    uint32_t m_lastDirectoryEntries = 0;
};
