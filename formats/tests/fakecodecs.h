// Configurable codecs for the tests of the codec layer. The fake file
// format: the signature, then width, height and pixel format index (one
// byte each), then for paletted formats the palette (4 bytes per entry, as
// many entries as the depth can address), then the rows, uncompressed.
//
// The readers and writers hold a small block of "library state" from the
// header on and free it only in Release (like a format library, not in the
// destructor), so a path that skips Release shows up as a leak in the
// sanitizer tree. FakeStats counts what happened.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/metadata/knmetadata.h"
#include "formats/scanline.h"
#include "foundation/qelfile.h"

struct FakeStats {
    int decoderReleases = 0;
    int encoderReleases = 0;
    int failedReleases = 0;     // Release calls in the failed state
    int finishedFiles = 0;      // files finished (the trailer written)
    int metadataWrites = 0;
    int releasesWithoutInfo = 0;
    std::vector<std::string> destroyedCodecs;

    static FakeStats& Get()
    {
        static FakeStats stats;
        return stats;
    }
    static void Reset() { Get() = FakeStats(); }
};

struct FakeFormat {
    const char* description;
    const char* extensions;
    const char* typeCode;       // four characters
    const char* signature;      // null: the reader recognises nothing
    bool reads = true;
    bool writes = true;
    bool hidden = false;
    std::vector<PixelFormat> accepted = {PixelFormat(19)};
    bool largeImages = true;
    bool headerFails = false;
};

// The trailer a writer appends when it finishes a file.
constexpr const char* kFakeTrailer = "END";

class FakeDecoder : public FormatDecoder {
public:
    explicit FakeDecoder(const FakeFormat& format) : m_format(format) {}

    bool ReadHeader(ReadMode mode) override
    {
        const char* signature = m_format.signature;
        if (!signature)
            return Report(kCodecError, "Unknown header");
        const uint32_t length = static_cast<uint32_t>(std::strlen(signature));
        std::string seen(length, '\0');
        if (m_file->Read(&seen[0], length) != length)
            return Report(kCodecError, "File truncated");
        if (seen != signature)
            return Report(kCodecError, "Unknown header");
        if (mode == kModeProbe)
            return true;

        uint8_t header[3];
        if (m_file->Read(header, 3) != 3)
            return Report(kCodecError, "File truncated");
        const PixelFormat format(header[2]);
        if (!format.IsValid())
            return Report(kCodecError, "Unknown image type");
        const CodecSettings& settings = GetCodecSettings();
        SetImageInfo(header[0], header[1], format, settings.defaultHorizontalDpi, settings.defaultVerticalDpi);
        if (Palette* palette = m_imageInfo->GetPalette()) {
            const uint32_t bytes = palette->GetCount() * palette->GetBytesPerEntry();
            if (m_file->Read(palette->GetEntries(), bytes) != bytes)
                return Report(kCodecError, "File truncated");
        }
        m_dataStart = m_file->Tell();
        return true;
    }
    bool Prepare() override
    {
        m_libraryState = new uint8_t[16];
        return true;
    }
    bool ReadLine(int row, ScanLine& line) override
    {
        const uint32_t bytes = static_cast<uint32_t>(m_imageInfo->GetRowBytes());
        if (!m_file->SeekChecked(m_dataStart + static_cast<int64_t>(row) * bytes, QelFile::kFromStart))
            return false;
        return m_file->Read(line.GetData(), bytes) == bytes;
    }
    bool Release() override
    {
        ++FakeStats::Get().decoderReleases;
        delete[] m_libraryState;
        m_libraryState = nullptr;
        return true;
    }

private:
    const FakeFormat& m_format;
    int64_t m_dataStart = 0;
    uint8_t* m_libraryState = nullptr;
};

class FakeEncoder : public FormatEncoder {
public:
    explicit FakeEncoder(const FakeFormat& format) : m_format(format) {}

    bool IsBottomUp() const override { return false; }
    int GetFormatCount() const override { return static_cast<int>(m_format.accepted.size()); }
    const PixelFormat* GetFormats() const override { return m_format.accepted.data(); }
    bool SupportsLargeImages() const override { return m_format.largeImages; }

    bool WriteHeader() override
    {
        m_libraryState = new uint8_t[32];
        if (m_format.headerFails)
            return Report(kCodecError, "Header refused");
        std::string header = m_format.signature ? m_format.signature : "";
        header += static_cast<char>(m_imageInfo->GetWidth());
        header += static_cast<char>(m_imageInfo->GetHeight());
        header += static_cast<char>(m_imageInfo->GetPixelFormat().GetIndex());
        return Write(header.data(), header.size());
    }
    bool WriteLineData(const ScanLine& line) override
    {
        return Write(line.GetDataConst(), static_cast<size_t>(m_imageInfo->GetRowBytes()));
    }
    bool Release() override
    {
        FakeStats& stats = FakeStats::Get();
        ++stats.encoderReleases;
        if (!m_imageInfo)
            ++stats.releasesWithoutInfo;
        delete[] m_libraryState;
        m_libraryState = nullptr;
        if (IsFailed()) {
            ++stats.failedReleases;
            return true;
        }
        if (!m_file)
            return true;
        if (!Write(kFakeTrailer, std::strlen(kFakeTrailer)))
            return false;
        ++stats.finishedFiles;
        if (m_imageInfo && m_currentRow == m_imageInfo->GetHeight() && m_imageInfo->GetMetadata())
            ++stats.metadataWrites;
        return true;
    }

private:
    bool Write(const void* bytes, size_t length)
    {
        if (WriteWithRetry(this, bytes, length))
            return true;
        return Report(kCodecError, kWriteErrorText);
    }

    const FakeFormat& m_format;
    uint8_t* m_libraryState = nullptr;
};

class FakeCodec : public FormatCodec {
public:
    explicit FakeCodec(const FakeFormat& format) : m_format(format) {}
    ~FakeCodec() override { FakeStats::Get().destroyedCodecs.push_back(m_format.description); }

    bool IsHidden() const override { return m_format.hidden; }
    string GetDescription() const override { return m_format.description; }
    FormatDecoder* CreateDecoder() const override
    {
        return m_format.reads ? new FakeDecoder(m_format) : nullptr;
    }
    FormatEncoder* CreateEncoder() const override
    {
        return m_format.writes ? new FakeEncoder(m_format) : nullptr;
    }
    string GetExtensionList() const override { return m_format.extensions; }
    uint32_t GetTypeCode() const override
    {
        const char* t = m_format.typeCode;
        return (static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8) | static_cast<uint8_t>(t[3]);
    }

private:
    const FakeFormat& m_format;
};

// The bytes of a fake file.
inline std::string FakeFileBytes(const char* signature, int width, int height, int formatIndex,
                                 const std::string& paletteAndRows)
{
    std::string bytes = signature;
    bytes += static_cast<char>(width);
    bytes += static_cast<char>(height);
    bytes += static_cast<char>(formatIndex);
    return bytes + paletteAndRows;
}
