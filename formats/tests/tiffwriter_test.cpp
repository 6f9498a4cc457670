// Writing TIFF files: the twelve layouts read back by our reader, by
// libtiff and by ImageMagick; compression, strips, extra samples, byte
// order, ICC profile and Photoshop resources; interrupted and failing
// saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/formatencoder.h"
#include "formats/imageinfo.h"
#include "formats/scanline.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/scriptedfile.h"
#include "formats/tests/testprofiles.h"
#include "formats/tests/tifftestsupport.h"
#include "formats/tiffmessages.h"
#include "formats/tiffwriter.h"
#include "foundation/tests/tempfolder.h"

namespace {

// Deterministic sample bytes.
std::string Pattern(size_t bytes, int seed = 11)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        s[i] = static_cast<char>((i * 37 + static_cast<size_t>(seed)) & 0xFF);
    return s;
}

ImageInfo MakeInfo(int32_t width, int32_t height, const PixelFormat& format, double hdpi = 300, double vdpi = 300)
{
    ImageInfo info;
    info.Set(width, height, format, hdpi, vdpi);
    return info;
}

struct Written {
    bool opened = false;
    bool rows = false;
    bool closed = false;
};

// Writes `rows` rows (all when negative) of `pixels`, which must hold the
// whole image in the info's format, then closes the writer.
Written WriteTiff(QelFile* file, const ImageInfo& info, std::string& pixels, int rows = -1,
                  double horizontalScale = 1.0, double verticalScale = 1.0)
{
    Written result;
    TifEncoder encoder;
    result.opened = encoder.Open(file, info, horizontalScale, verticalScale);
    const size_t rowBytes = static_cast<size_t>(info.GetRowBytes());
    const int count = rows < 0 ? info.GetHeight() : rows;
    result.rows = result.opened;
    for (int y = 0; y < count && result.rows; ++y) {
        ScanLine line(info.GetWidth(), info.GetPixelFormat(), &pixels[rowBytes * static_cast<size_t>(y)], nullptr);
        result.rows = encoder.WriteLine(line);
    }
    result.closed = encoder.Close();
    return result;
}

Written WriteTiffFile(const std::string& path, const ImageInfo& info, std::string& pixels, int rows = -1,
                      double horizontalScale = 1.0, double verticalScale = 1.0)
{
    return WriteTiff(new wxQelFile(path.c_str(), QelFile::kModeCreate), info, pixels, rows, horizontalScale,
                     verticalScale);
}

// What libtiff reads back of a file's tags.
struct Tags {
    bool opened = false;
    uint16_t bitsPerSample = 0, photometric = 0, samplesPerPixel = 0, compression = 0, planar = 0, unit = 0,
             orientation = 0;
    uint32_t rowsPerStrip = 0;
    float xResolution = 0, yResolution = 0;
    std::vector<uint16_t> extraSamples;
    std::string icc, photoshop, firstStrip;
};

Tags ReadTags(const std::string& path)
{
    Tags t;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return t;
    t.opened = true;
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &t.bitsPerSample);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &t.photometric);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &t.samplesPerPixel);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &t.compression);
    TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &t.planar);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &t.unit);
    TIFFGetField(tiff, TIFFTAG_ORIENTATION, &t.orientation);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &t.xResolution);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &t.yResolution);
    uint16_t count = 0;
    uint16_t* values = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &values))
        t.extraSamples.assign(values, values + count);
    uint32_t size = 0;
    void* data = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &data))
        t.icc.assign(static_cast<const char*>(data), size);
    if (TIFFGetField(tiff, TIFFTAG_PHOTOSHOP, &size, &data))
        t.photoshop.assign(static_cast<const char*>(data), size);
    tmsize_t stripSize = TIFFStripSize(tiff);
    if (stripSize > 0 && t.compression == COMPRESSION_NONE) {
        t.firstStrip.assign(static_cast<size_t>(stripSize), '\0');
        tmsize_t got = TIFFReadEncodedStrip(tiff, 0, &t.firstStrip[0], stripSize);
        t.firstStrip.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    TIFFClose(tiff);
    return t;
}

// Restores the codec settings a test changes.
class SettingsGuard {
public:
    SettingsGuard()
        : m_compression(GetCodecSettings().tiffCompression), m_byteOrder(GetCodecSettings().tiffByteOrder)
    {
    }
    ~SettingsGuard()
    {
        GetCodecSettings().tiffCompression = m_compression;
        GetCodecSettings().tiffByteOrder = m_byteOrder;
    }

private:
    int m_compression;
    char m_byteOrder;
};

int g_errors = 0;
int g_warnings = 0;
std::string g_lastError;
void CountError(const char* text)
{
    ++g_errors;
    g_lastError = text;
}
void CountWarning(const char*)
{
    ++g_warnings;
}
int g_retries = 0;
bool DeclineRetry(const char*)
{
    ++g_retries;
    return false;
}

class TiffWriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        InstallTiffMessageHandlers();
        ClearLastCodecMessage();
        g_errors = g_warnings = g_retries = 0;
        g_lastError.clear();
        SetCodecErrorCallback(&CountError);
        SetCodecWarningCallback(&CountWarning);
        SetCodecRetryCallback(&DeclineRetry);
    }
    void TearDown() override
    {
        SetCodecErrorCallback(nullptr);
        SetCodecWarningCallback(nullptr);
        SetCodecRetryCallback(nullptr);
    }

    TempFolder folder;
    SettingsGuard settings;
};

struct LayoutCase {
    const char* name;
    PixelFormat format;
    uint16_t bitsPerSample;
    uint16_t photometric;
    uint16_t samplesPerPixel;
    PixelFormat readBack;     // the format our reader gives the file
    const char* raw;          // ImageMagick's raw output of the same pixels, or null
};

const LayoutCase kLayouts[] = {
    {"gray8", PixelFormat(10), 8, PHOTOMETRIC_MINISBLACK, 1, PixelFormat(10), "gray"},
    {"rgb8", PixelFormat(19), 8, PHOTOMETRIC_RGB, 3, PixelFormat(19), "rgb"},
    {"argb8", PixelFormat(22), 8, PHOTOMETRIC_RGB, 4, PixelFormat(22), "bgra"},
    {"cmyk8", PixelFormatCmyk8, 8, PHOTOMETRIC_SEPARATED, 4, PixelFormatCmyk8, "cmyk"},
    {"cmyk32", PixelFormat(23), 8, PHOTOMETRIC_SEPARATED, 4, PixelFormatCmyk8, "cmyk"},
    {"gray16", PixelFormat(11), 16, PHOTOMETRIC_MINISBLACK, 1, PixelFormat(11), "gray"},
    {"rgb16", PixelFormat(24), 16, PHOTOMETRIC_RGB, 3, PixelFormat(24), "rgb"},
    {"argb16", PixelFormat(27), 16, PHOTOMETRIC_RGB, 4, PixelFormat(27), "bgra"},
    {"cmyk16", PixelFormatCmyk16, 16, PHOTOMETRIC_SEPARATED, 4, PixelFormatCmyk16, "cmyk"},
    {"cmyk64", PixelFormat(28), 16, PHOTOMETRIC_SEPARATED, 4, PixelFormatCmyk16, "cmyk"},
    {"lab8", PixelFormatLab8, 8, PHOTOMETRIC_CIELAB, 3, PixelFormatLab8, nullptr},
    {"lab16", PixelFormatLab16, 16, PHOTOMETRIC_CIELAB, 3, PixelFormatLab16, nullptr},
};

class TiffWriterLayoutTest : public TiffWriterTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(TiffWriterLayoutTest, WrittenAndReadBack)
{
    const LayoutCase& c = GetParam();
    ImageInfo info = MakeInfo(5, 3, c.format, 240, 120);
    info.SetAlphaCode(ImageInfo::kAlphaUnassociated);
    const std::string original = Pattern(static_cast<size_t>(info.GetRowBytes()) * 3);
    std::string pixels = original;
    const std::string path = folder.File(std::string(c.name) + ".tif");

    const Written written = WriteTiffFile(path, info, pixels);
    ASSERT_TRUE(written.opened && written.rows && written.closed) << GetLastCodecMessage().c_str();
    EXPECT_EQ(pixels, original) << "the caller's rows are left alone";
    EXPECT_EQ(g_errors, 0) << g_lastError;

    const Tags tags = ReadTags(path);
    ASSERT_TRUE(tags.opened);
    EXPECT_EQ(tags.bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(tags.photometric, c.photometric);
    EXPECT_EQ(tags.samplesPerPixel, c.samplesPerPixel);
    EXPECT_EQ(tags.compression, COMPRESSION_NONE);
    EXPECT_EQ(tags.planar, PLANARCONFIG_CONTIG);
    EXPECT_EQ(tags.orientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(tags.unit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(tags.xResolution, 240);
    EXPECT_FLOAT_EQ(tags.yResolution, 120);
    if (c.format.HasAlpha())
        EXPECT_EQ(tags.extraSamples, std::vector<uint16_t>{EXTRASAMPLE_UNASSALPHA});
    else
        EXPECT_TRUE(tags.extraSamples.empty());

    // The file holds red, green, blue, alpha and signed a and b.
    std::string stored = original;
    if (c.format.IsIndex(22)) {
        for (size_t i = 0; i < stored.size(); i += 4)
            std::swap(stored[i], stored[i + 2]);
    } else if (c.format == PixelFormatLab8) {
        for (size_t i = 0; i < stored.size(); i += 3) {
            stored[i + 1] = static_cast<char>(static_cast<uint8_t>(stored[i + 1]) ^ 0x80);
            stored[i + 2] = static_cast<char>(static_cast<uint8_t>(stored[i + 2]) ^ 0x80);
        }
    }
    if (c.format.IsIndex(22) || c.format == PixelFormatLab8 || c.format.IsIndex(19)) {
        EXPECT_EQ(tags.firstStrip.substr(0, stored.size()), stored);
    }

    const DecodedTiff decoded = DecodeTiff(path);
    ASSERT_TRUE(decoded.opened && decoded.rowsRead);
    EXPECT_TRUE(decoded.fileFormat == c.readBack) << decoded.fileFormat.GetDescription(true).c_str();
    EXPECT_EQ(decoded.pixels, original);
    EXPECT_DOUBLE_EQ(decoded.horizontalDpi, 240);
    EXPECT_DOUBLE_EQ(decoded.verticalDpi, 120);

    const std::string report = ToolOutput("(tiffinfo " + Quoted(path) + " 2>&1)");
    EXPECT_NE(report.find("Image Width: 5 Image Length: 3"), std::string::npos) << report;
    EXPECT_EQ(report.find("rror"), std::string::npos) << report;
    EXPECT_EQ(report.find("arning"), std::string::npos) << report;
    if (c.raw) {
        const int depth = c.format.GetBitsPerChannel();
        EXPECT_EQ(MagickPixels(path, c.raw, depth), original);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffWriterLayoutTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(TiffWriterTest, TheWriterTakesTheClosestOfItsFormats)
{
    TifEncoder encoder;
    const PixelFormat* formats = encoder.GetFormats();
    ASSERT_EQ(encoder.GetFormatCount(), 12);
    const int expected[] = {10, 19, 22, -1, 23, 11, 24, 27, -2, 28, -3, -4};
    const PixelFormat custom[] = {PixelFormatCmyk8, PixelFormatCmyk16, PixelFormatLab8, PixelFormatLab16};
    for (int i = 0; i < 12; ++i) {
        const PixelFormat wanted = expected[i] >= 0 ? PixelFormat(expected[i]) : custom[-expected[i] - 1];
        EXPECT_TRUE(formats[i] == wanted) << i;
    }

    // Alpha-gray has no layout of its own: written as "32 bit ARGB".
    ImageInfo info = MakeInfo(2, 1, PixelFormat(12));
    std::string pixels("\x10\x80\x20\xFF", 4);
    const std::string path = folder.File("graya.tif");
    ASSERT_TRUE(WriteTiffFile(path, info, pixels).closed);
    const DecodedTiff decoded = DecodeTiff(path);
    EXPECT_TRUE(decoded.fileFormat.IsIndex(22));
    EXPECT_EQ(decoded.pixels, std::string("\x10\x10\x10\x80\x20\x20\x20\xFF", 8));
}

TEST_F(TiffWriterTest, CompressionAndRowsPerStrip)
{
    struct Case {
        int selector;
        PixelFormat format;
        int32_t width;
        uint16_t compression;
        uint32_t rowsPerStrip;
    };
    const Case cases[] = {
        {-1, PixelFormat(19), 1000, COMPRESSION_NONE, 2},   // 3000-byte rows
        {-1, PixelFormat(19), 3000, COMPRESSION_NONE, 1},   // rows longer than 8192 bytes
        {1, PixelFormat(19), 1000, COMPRESSION_LZW, 2},
        {2, PixelFormat(10), 1000, COMPRESSION_DEFLATE, 8},
        {3, PixelFormat(19), 1000, COMPRESSION_JPEG, 8},    // strips of whole JPEG blocks
        {3, PixelFormat(10), 3000, COMPRESSION_JPEG, 8},
        {3, PixelFormat(22), 1000, COMPRESSION_DEFLATE, 2}, // JPEG has no alpha
        {3, PixelFormat(24), 1000, COMPRESSION_NONE, 1},    // nor 16-bit samples
    };
    for (const Case& c : cases) {
        GetCodecSettings().tiffCompression = c.selector;
        ImageInfo info = MakeInfo(c.width, 9, c.format);
        std::string pixels = Pattern(static_cast<size_t>(info.GetRowBytes()) * 9);
        const std::string path = folder.File("compressed.tif");
        ASSERT_TRUE(WriteTiffFile(path, info, pixels).closed) << c.selector;
        const Tags tags = ReadTags(path);
        EXPECT_EQ(tags.compression, c.compression) << c.selector << " " << c.width;
        EXPECT_EQ(tags.rowsPerStrip, c.rowsPerStrip) << c.selector << " " << c.width;
        const DecodedTiff decoded = DecodeTiff(path);
        ASSERT_TRUE(decoded.opened && decoded.rowsRead);
        if (c.compression != COMPRESSION_JPEG)
            EXPECT_EQ(decoded.pixels, pixels);
        else
            EXPECT_LE(LargestDifference(decoded.pixels, pixels), 255) << "lossy, but complete";
    }
}

TEST_F(TiffWriterTest, VeryLargeImagesAreCompressedUnlessAskedOtherwise)
{
    // Only the header is written: the save is given up at once.
    struct Case {
        int32_t side;
        uint16_t compression;
    };
    for (const Case& c : {Case{30000, COMPRESSION_DEFLATE}, Case{20000, COMPRESSION_NONE}}) {
        ImageInfo info = MakeInfo(c.side, c.side, PixelFormat(19));
        std::string none;
        const std::string path = folder.File("large.tif");
        const Written written = WriteTiffFile(path, info, none, 0);
        ASSERT_TRUE(written.opened);
        EXPECT_EQ(ReadTags(path).compression, c.compression) << c.side;
    }
}

TEST_F(TiffWriterTest, ByteOrderAndExtraSamples)
{
    ImageInfo info = MakeInfo(2, 2, PixelFormat(22));
    std::string pixels = Pattern(16);
    const std::string path = folder.File("order.tif");
    ASSERT_TRUE(WriteTiffFile(path, info, pixels).closed);
    EXPECT_EQ(ReadBytes(path).substr(0, 4), std::string("MM\0\x2A", 4));
    EXPECT_EQ(ReadTags(path).extraSamples, std::vector<uint16_t>{EXTRASAMPLE_UNSPECIFIED}) << "alpha code unknown";

    GetCodecSettings().tiffByteOrder = 'l';
    for (int code : {0, 1, 2}) {
        info.SetAlphaCode(code);
        ASSERT_TRUE(WriteTiffFile(path, info, pixels).closed);
        EXPECT_EQ(ReadBytes(path).substr(0, 4), std::string("II\x2A\0", 4));
        EXPECT_EQ(ReadTags(path).extraSamples, std::vector<uint16_t>{static_cast<uint16_t>(code)});
        EXPECT_EQ(DecodeTiff(path).pixels, pixels);
    }
}

TEST_F(TiffWriterTest, IccProfileIsWrittenWhenItFitsTheFile)
{
    const std::string profile = SrgbProfile();
    for (int format : {19, 10}) {
        ImageInfo info = MakeInfo(2, 2, PixelFormat(19));
        ASSERT_TRUE(info.SetIccProfile(profile.data(), static_cast<uint32_t>(profile.size()), nullptr));
        // A gray image whose profile stayed RGB by mistake: the profile is
        // left out rather than mislabel the file.
        info.SetPixelFormat(PixelFormat(format));
        std::string pixels = Pattern(static_cast<size_t>(info.GetRowBytes()) * 2);
        const std::string path = folder.File("icc.tif");
        ASSERT_TRUE(WriteTiffFile(path, info, pixels).closed);
        EXPECT_EQ(ReadTags(path).icc, format == 19 ? profile : std::string()) << format;
    }
}

// The resources of a block, by id, as the test reads them.
std::vector<std::pair<uint16_t, std::string>> Resources(const std::string& block)
{
    std::vector<std::pair<uint16_t, std::string>> list;
    size_t at = 0;
    while (at + 12 <= block.size() && block.compare(at, 4, "8BIM") == 0) {
        const uint16_t id = static_cast<uint16_t>(RawLoad(block, at + 4, 2, true));
        size_t nameLength = static_cast<uint8_t>(block[at + 6]) + 1;
        nameLength += nameLength & 1;
        const size_t sizeAt = at + 6 + nameLength;
        const uint32_t size = RawLoad(block, sizeAt, 4, true);
        list.emplace_back(id, block.substr(sizeAt + 4, size));
        at = sizeAt + 4 + size + (size & 1);
    }
    return list;
}

std::string Guides(uint32_t statedCount, const std::vector<std::pair<int32_t, char>>& guides)
{
    std::string data = Big32(1) + Big32(576) + Big32(576) + Big32(statedCount);
    for (const auto& [location, direction] : guides) {
        data += Big32(static_cast<uint32_t>(location));
        data += direction;
    }
    return data;
}

TEST_F(TiffWriterTest, PhotoshopResourcesFollowTheNewSize)
{
    const std::string resolution = Big32(72 << 16) + std::string("\0\1\0\1", 4) + Big32(72 << 16) +
                                   std::string("\0\1\0\1", 4);
    const std::string block = PhotoshopResource(1000, "keep") + PhotoshopResource(1005, resolution) +
                              PhotoshopResource(1032, Guides(3, {{3200, 0}, {1000, 1}, {-33, 0}})) +
                              PhotoshopResource(1028, std::string("\x1C\x02\x00\x00\x02\x00\x04", 7));
    ImageInfo info = MakeInfo(2, 2, PixelFormat(19), 300, 150);
    info.SetPhotoshopResources(block.data(), static_cast<uint32_t>(block.size()));
    std::string pixels = Pattern(12);
    const std::string path = folder.File("ps.tif");
    ASSERT_TRUE(WriteTiffFile(path, info, pixels, -1, 2.5, 2.0).closed);

    const auto resources = Resources(ReadTags(path).photoshop);
    ASSERT_EQ(resources.size(), 3u) << "the IPTC resource is written on its own";
    EXPECT_EQ(resources[0], std::make_pair(uint16_t(1000), std::string("keep")));
    ASSERT_EQ(resources[1].first, 1005);
    EXPECT_EQ(RawLoad(resources[1].second, 0, 4, true), 300u << 16);
    EXPECT_EQ(RawLoad(resources[1].second, 8, 4, true), 150u << 16);
    EXPECT_EQ(resources[1].second.substr(4, 4), resolution.substr(4, 4));
    ASSERT_EQ(resources[2].first, 1032);
    // Vertical guides by the horizontal factor, horizontal ones by the
    // vertical factor, rounded half up.
    EXPECT_EQ(resources[2].second, Guides(3, {{8000, 0}, {2000, 1}, {-82, 0}}));
}

TEST_F(TiffWriterTest, PhotoshopResourcesThatClaimMoreThanTheyHoldAreLeftAlone)
{
    // A guide count far beyond the data, and a resolution resource too
    // short for its numbers.
    const std::string guides = Guides(100000, {{3200, 0}});
    const std::string shortResolution = std::string(8, '\x11');
    const std::string block = PhotoshopResource(1005, shortResolution) + PhotoshopResource(1032, guides);
    ImageInfo info = MakeInfo(2, 2, PixelFormat(19));
    info.SetPhotoshopResources(block.data(), static_cast<uint32_t>(block.size()));
    std::string pixels = Pattern(12);
    const std::string path = folder.File("ps.tif");
    ASSERT_TRUE(WriteTiffFile(path, info, pixels, -1, 2.0, 2.0).closed);
    const auto resources = Resources(ReadTags(path).photoshop);
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0].second, shortResolution);
    EXPECT_EQ(resources[1].second, Guides(100000, {{6400, 0}}));

    // A block that is not a sequence of resources is not written.
    const std::string garbage = "8BIM\x03\xED" + std::string(3, '\xFF');
    info.SetPhotoshopResources(garbage.data(), static_cast<uint32_t>(garbage.size()));
    ASSERT_TRUE(WriteTiffFile(path, info, pixels).closed);
    EXPECT_EQ(ReadTags(path).photoshop, "");
}

TEST_F(TiffWriterTest, AnInterruptedSaveClosesQuietly)
{
    for (int selector : {-1, 3}) {
        // JPEG: libjpeg objects to a strip that ends early.
        GetCodecSettings().tiffCompression = selector;
        g_errors = g_warnings = 0;
        ImageInfo info = MakeInfo(40, 30, PixelFormat(19));
        std::string pixels = Pattern(static_cast<size_t>(info.GetRowBytes()) * 30);
        const std::string path = folder.File("interrupted.tif");
        const Written written = WriteTiffFile(path, info, pixels, 3);
        EXPECT_TRUE(written.rows);
        EXPECT_EQ(g_errors, 0) << g_lastError;
        EXPECT_EQ(g_warnings, 0);
        EXPECT_TRUE(AreCodecCallbacksEnabled());
        if (selector == -1) {
            EXPECT_TRUE(written.closed);
            EXPECT_TRUE(ReadTags(path).opened);
        }
    }
}

TEST_F(TiffWriterTest, AFailedRowWriteFailsTheSaveWithoutFinishingTheFile)
{
    ScriptedFileLog log;
    ImageInfo info = MakeInfo(100, 100, PixelFormat(19));
    std::string pixels = Pattern(static_cast<size_t>(info.GetRowBytes()) * 100);
    TifEncoder encoder;
    ASSERT_TRUE(encoder.Open(new ScriptedFile(log, ScriptedFile::FullAfter(4000)), info, 1, 1)) << GetLastCodecMessage().c_str();
    bool failed = false;
    for (int y = 0; y < 100 && !failed; ++y) {
        ScanLine line(100, PixelFormat(19), &pixels[300 * static_cast<size_t>(y)], nullptr);
        failed = !encoder.WriteLine(line);
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(encoder.IsFailed());
    EXPECT_GT(g_retries, 0) << "the user was asked";
    EXPECT_EQ(g_errors, 1) << "one message for the failure, none for the cleanup";
    const std::string failure = GetLastCodecMessage().c_str();
    EXPECT_NE(failure.find("Write error"), std::string::npos) << failure;
    EXPECT_TRUE(log.closed);
    const size_t stored = log.bytes.size();
    EXPECT_FALSE(encoder.Close());
    EXPECT_EQ(log.bytes.size(), stored);
    EXPECT_EQ(GetLastCodecMessage().c_str(), failure);
}

TEST_F(TiffWriterTest, FilesBeyondFourGigabytesFail)
{
    // A sparse file that already reaches close to 4 GiB: the strips would
    // lie beyond what 32-bit offsets address.
    const std::string path = folder.File("huge.tif");
    WriteBytes(path, "");
    std::filesystem::resize_file(path, 0xFFFFF000ull);
    ImageInfo info = MakeInfo(100, 100, PixelFormat(19));
    std::string pixels = Pattern(static_cast<size_t>(info.GetRowBytes()) * 100);
    const Written written = WriteTiff(new wxQelFile(path.c_str(), QelFile::kModeReadWrite), info, pixels);
    EXPECT_TRUE(written.opened);
    EXPECT_FALSE(written.rows);
    EXPECT_FALSE(written.closed);
    EXPECT_NE(g_lastError.find("Maximum TIFF file size exceeded"), std::string::npos) << g_lastError;
    EXPECT_STREQ(GetLastCodecMessage().c_str(), g_lastError.c_str());
}

} // namespace
