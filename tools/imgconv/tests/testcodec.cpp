#include "tools/imgconv/tests/testcodec.h"

#include <cstring>

#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/formatdecoder.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/metadata/knexiv.h"
#include "formats/scanline.h"
#include "foundation/qelfile.h"

const TestFormat kTestTopDown{"Test image", "ampt", {PixelFormat(19), PixelFormat(22)}};
const TestFormat kTestBottomUp{"Test image, bottom-up", "amptb", {PixelFormat(20)}, true};
const TestFormat kTestGray{"Test image, gray", "amptg", {PixelFormat(10)}};
const TestFormat kTestFailing{"Test image, failing", "amptf", {PixelFormat(19)}, false, 1};

namespace {

const char kMagic[] = "AMPTEST1";
constexpr uint32_t kMagicLength = 8;

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool GetU32(const std::string& in, size_t& at, uint32_t& value)
{
    if (at + 4 > in.size())
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    at += 4;
    return true;
}

bool ReadU32(QelFile* file, uint32_t& value)
{
    uint8_t bytes[4];
    if (file->Read(bytes, 4) != 4)
        return false;
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

class TestDecoder : public FormatDecoder {
public:
    bool ReadHeader(ReadMode mode) override
    {
        char magic[kMagicLength];
        if (m_file->Read(magic, kMagicLength) != kMagicLength || std::memcmp(magic, kMagic, kMagicLength) != 0)
            return Report(kCodecError, "Unknown header");
        if (mode == kModeProbe)
            return true;
        uint32_t width, height, code, hdpi, vdpi, iccSize, makeSize;
        uint8_t bottomUp = 0;
        if (!ReadU32(m_file, width) || !ReadU32(m_file, height) || !ReadU32(m_file, code) ||
            !ReadU32(m_file, hdpi) || !ReadU32(m_file, vdpi) || m_file->Read(&bottomUp, 1) != 1 ||
            !ReadU32(m_file, iccSize))
            return Report(kCodecError, "File truncated");
        const PixelFormat format(static_cast<int>(code));
        const int64_t size = m_file->GetSize();
        uint64_t imageBytes = 0;
        if (!format.IsValid() || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
            !CheckedImageBytes(width, height, format.GetBitsPerPixel(), static_cast<uint64_t>(size), imageBytes) ||
            iccSize > static_cast<uint64_t>(size))
            return Report(kCodecError, "Unknown image type");
        SetImageInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), format, hdpi / 100.0, vdpi / 100.0);
        std::string icc(iccSize, '\0');
        if (m_file->Read(&icc[0], iccSize) != iccSize || !ReadU32(m_file, makeSize) ||
            makeSize > static_cast<uint64_t>(size))
            return Report(kCodecError, "File truncated");
        std::string make(makeSize, '\0');
        if (m_file->Read(&make[0], makeSize) != makeSize)
            return Report(kCodecError, "File truncated");
        if (iccSize)
            m_imageInfo->SetIccProfile(icc.data(), iccSize, "ICC Profile");
        if (makeSize) {
            auto* metadata = new knExiv;
            metadata->GetData()->exif["Exif.Image.Make"] = make;
            m_imageInfo->SetMetadata(metadata);
        }
        m_bBottomUp = bottomUp != 0;
        m_dataStart = m_file->Tell();
        return true;
    }
    bool Prepare() override { return true; }
    bool ReadLine(int row, ScanLine& line) override
    {
        const uint64_t rowBytes = m_imageInfo->GetRowBytes();
        const int64_t stored = m_bBottomUp ? m_imageInfo->GetHeight() - 1 - row : row;
        if (!m_file->SeekChecked(m_dataStart + stored * static_cast<int64_t>(rowBytes), QelFile::kFromStart))
            return false;
        return m_file->Read(line.GetData(), static_cast<uint32_t>(rowBytes)) == rowBytes;
    }

private:
    bool m_bBottomUp = false;
    int64_t m_dataStart = 0;
};

class TestEncoder : public FormatEncoder {
public:
    explicit TestEncoder(const TestFormat& format) : m_format(format) {}

    bool IsBottomUp() const override { return m_format.bottomUp; }
    int GetFormatCount() const override { return static_cast<int>(m_format.accepted.size()); }
    const PixelFormat* GetFormats() const override { return m_format.accepted.data(); }
    bool WriteHeader() override
    {
        std::string header(kMagic, kMagicLength);
        PutU32(header, static_cast<uint32_t>(m_imageInfo->GetWidth()));
        PutU32(header, static_cast<uint32_t>(m_imageInfo->GetHeight()));
        PutU32(header, static_cast<uint32_t>(m_imageInfo->GetPixelFormat().GetCode()));
        PutU32(header, static_cast<uint32_t>(m_imageInfo->GetHorizontalDpi() * 100 + 0.5));
        PutU32(header, static_cast<uint32_t>(m_imageInfo->GetVerticalDpi() * 100 + 0.5));
        header += static_cast<char>(m_format.bottomUp ? 1 : 0);
        std::string icc;
        if (HasCompatibleIccProfile()) {
            const IccProfile* profile = m_imageInfo->GetIccProfile();
            icc.assign(reinterpret_cast<const char*>(profile->GetData()), profile->GetSize());
        }
        PutU32(header, static_cast<uint32_t>(icc.size()));
        header += icc;
        std::string make;
        if (knMetadata* metadata = m_imageInfo->GetMetadata()) {
            Exiv2::ExifData& exif = metadata->GetData()->exif;
            auto entry = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
            if (entry != exif.end())
                make = entry->toString();
        }
        PutU32(header, static_cast<uint32_t>(make.size()));
        header += make;
        return WriteWithRetry(this, header.data(), header.size()) || Report(kCodecError, kWriteErrorText);
    }
    bool WriteLineData(const ScanLine& line) override
    {
        if (m_currentRow == m_format.failAtRow)
            return Report(kCodecError, "Simulated row failure");
        return WriteWithRetry(this, line.GetDataConst(), static_cast<size_t>(m_imageInfo->GetRowBytes())) ||
               Report(kCodecError, kWriteErrorText);
    }

private:
    const TestFormat& m_format;
};

class TestCodec : public FormatCodec {
public:
    explicit TestCodec(const TestFormat& format) : m_format(format) {}

    string GetDescription() const override { return m_format.description; }
    FormatDecoder* CreateDecoder() const override { return new TestDecoder; }
    FormatEncoder* CreateEncoder() const override { return new TestEncoder(m_format); }
    string GetExtensionList() const override { return m_format.extensions; }
    uint32_t GetTypeCode() const override { return FourCharCode("TEST"); }

private:
    const TestFormat& m_format;
};

} // namespace

void RegisterTestCodecs()
{
    RegisterCodec([]() -> FormatCodec* { return new TestCodec(kTestTopDown); });
    RegisterCodec([]() -> FormatCodec* { return new TestCodec(kTestBottomUp); });
    RegisterCodec([]() -> FormatCodec* { return new TestCodec(kTestGray); });
    RegisterCodec([]() -> FormatCodec* { return new TestCodec(kTestFailing); });
}

std::string EncodeTestImage(const TestImage& image)
{
    std::string bytes(kMagic, kMagicLength);
    PutU32(bytes, image.width);
    PutU32(bytes, image.height);
    PutU32(bytes, static_cast<uint32_t>(image.formatCode));
    PutU32(bytes, image.horizontalDpi100);
    PutU32(bytes, image.verticalDpi100);
    bytes += static_cast<char>(image.bottomUp ? 1 : 0);
    PutU32(bytes, static_cast<uint32_t>(image.icc.size()));
    bytes += image.icc;
    PutU32(bytes, static_cast<uint32_t>(image.make.size()));
    bytes += image.make;
    return bytes + image.rows;
}

bool DecodeTestImage(const std::string& bytes, TestImage& image)
{
    if (bytes.compare(0, kMagicLength, kMagic) != 0)
        return false;
    size_t at = kMagicLength;
    uint32_t code = 0;
    uint32_t size = 0;
    if (!GetU32(bytes, at, image.width) || !GetU32(bytes, at, image.height) || !GetU32(bytes, at, code) ||
        !GetU32(bytes, at, image.horizontalDpi100) || !GetU32(bytes, at, image.verticalDpi100) ||
        at >= bytes.size())
        return false;
    image.formatCode = static_cast<int32_t>(code);
    image.bottomUp = bytes[at++] != 0;
    if (!GetU32(bytes, at, size) || at + size > bytes.size())
        return false;
    image.icc = bytes.substr(at, size);
    at += size;
    if (!GetU32(bytes, at, size) || at + size > bytes.size())
        return false;
    image.make = bytes.substr(at, size);
    at += size;
    image.rows = bytes.substr(at);
    return true;
}
