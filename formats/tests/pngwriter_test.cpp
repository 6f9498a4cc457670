// The PNG writer: every accepted pixel format written and read back
// byte-exact and decoded by ImageMagick as well, the header chunks, the
// zlib level, and what a failing disk or an early close leave behind.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <zlib.h>

#include <string>
#include <tuple>
#include <vector>

#include "formats/codecsettings.h"
#include "formats/tests/pngtestsupport.h"
#include "formats/tests/testprofiles.h"
#include "foundation/tests/tempfolder.h"

using namespace pngtest;

namespace {

// A profile whose colour space is CMYK.
std::string CmykProfile()
{
    return SaveProfile(cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 300));
}

// The iCCP chunk's keyword and inflated profile.
bool ReadIccp(const PngChunk& chunk, std::string& name, std::string& profile)
{
    const size_t nul = chunk.data.find('\0');
    if (nul == std::string::npos || nul + 2 > chunk.data.size() || chunk.data[nul + 1] != 0)
        return false;
    name = chunk.data.substr(0, nul);
    const std::string compressed = chunk.data.substr(nul + 2);
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK)
        return false;
    profile = out.substr(0, size);
    return true;
}

ImageInfo MakeInfo(int width, int height, int format, double dpiX = 72, double dpiY = 72)
{
    ImageInfo info;
    info.Set(width, height, PixelFormat(format), dpiX, dpiY);
    return info;
}

std::string Rows(const ImageInfo& info, uint32_t seed)
{
    return PatternBytes(static_cast<size_t>(info.GetRowBytes()) * info.GetHeight(), seed);
}

// Collects the texts that reach the error and retry callbacks.
struct Callbacks {
    static Callbacks*& Current()
    {
        static Callbacks* current = nullptr;
        return current;
    }
    static void Error(const char* text) { Current()->errors.push_back(text); }
    static bool Retry(const char* text)
    {
        Current()->questions.push_back(text);
        return Current()->retry;
    }

    bool retry = false;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
};

class PngWriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        Callbacks::Current() = &m_callbacks;
        SetCodecErrorCallback(&Callbacks::Error);
        SetCodecRetryCallback(&Callbacks::Retry);
    }
    void TearDown() override
    {
        SetCodecErrorCallback(nullptr);
        SetCodecRetryCallback(nullptr);
        Callbacks::Current() = nullptr;
        GetCodecSettings().pngCompressionLevel = 1;
    }

    Callbacks m_callbacks;
};

// ---- Round trips ---------------------------------------------------------

struct FileType {
    int format;
    int colorType;  // PNG colour type the format is stored as
    int depth;
};

const FileType kFileTypes[] = {
    {10, 0, 8}, {11, 0, 16}, {12, 4, 8}, {13, 4, 16}, {19, 2, 8},
    {20, 2, 8}, {22, 6, 8},  {25, 2, 16}, {27, 6, 16},
};

class PngRoundTrip : public testing::TestWithParam<std::tuple<FileType, int>> {};

TEST_P(PngRoundTrip, ComesBackExactlyAndImageMagickAgrees)
{
    const FileType type = std::get<0>(GetParam());
    const int width = std::get<1>(GetParam());
    const int height = 3;
    const ImageInfo info = MakeInfo(width, height, type.format);
    const std::string rows = Rows(info, static_cast<uint32_t>(type.format * 16 + width));

    const Encoded written = EncodePng(info, rows);
    ASSERT_TRUE(written.opened && written.rowsWritten && written.closed) << written.message;

    const std::vector<PngChunk> chunks = ParseChunks(written.bytes);
    const PngChunk* ihdr = FindChunk(chunks, "IHDR");
    ASSERT_TRUE(ihdr && ihdr->data.size() == 13);
    EXPECT_EQ(GetUint32(ihdr->data, 0), static_cast<uint32_t>(width));
    EXPECT_EQ(GetUint32(ihdr->data, 4), static_cast<uint32_t>(height));
    EXPECT_EQ(ihdr->data[8], type.depth);
    EXPECT_EQ(ihdr->data[9], type.colorType);
    EXPECT_EQ(ihdr->data[12], 0) << "not interlaced";
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.back().type, "IEND");

    // Our reader, asked for the format that was written. Red-first RGB is
    // read as blue-first and turned round on the way out.
    const Decoded read = DecodePng(written.bytes, type.format);
    ASSERT_TRUE(read.allRows) << read.message;
    EXPECT_EQ(read.format, type.format == 19 ? 20 : type.format);
    EXPECT_EQ(read.rows, rows);

    // An independent decoder sees the same samples.
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.File("written.png");
    WriteBytes(path, written.bytes);
    std::vector<uint16_t> magick;
    ASSERT_TRUE(MagickSamples(path, RawMapFor(type.format), magick));
    EXPECT_EQ(magick, Samples(type.format, rows, width, height));
}

std::string RoundTripName(const testing::TestParamInfo<std::tuple<FileType, int>>& info)
{
    return "Format" + std::to_string(std::get<0>(info.param).format) + "Width" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(AcceptedFormats, PngRoundTrip,
                         testing::Combine(testing::ValuesIn(kFileTypes), testing::Values(1, 3, 7)), RoundTripName);

// ---- Header chunks -------------------------------------------------------

TEST_F(PngWriterTest, ResolutionIsStoredInPixelsPerMetre)
{
    struct Case {
        double dpiX, dpiY;
        uint32_t perMetreX, perMetreY;
    };
    // dpi / 0.0254 rounded: 300 -> 11811.02, 150 -> 5905.51, 96 -> 3779.53,
    // 72 -> 2834.65.
    const Case cases[] = {{300, 150, 11811, 5906}, {96, 72, 3780, 2835}, {0, -5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpiX);
        const ImageInfo info = MakeInfo(2, 2, 20, c.dpiX, c.dpiY);
        const Encoded written = EncodePng(info, Rows(info, 1));
        ASSERT_TRUE(written.closed) << written.message;
        const std::vector<PngChunk> chunks = ParseChunks(written.bytes);
        const PngChunk* phys = FindChunk(chunks, "pHYs");
        ASSERT_TRUE(phys && phys->data.size() == 9);
        EXPECT_EQ(GetUint32(phys->data, 0), c.perMetreX);
        EXPECT_EQ(GetUint32(phys->data, 4), c.perMetreY);
        EXPECT_EQ(phys->data[8], 1) << "unit: metre";
    }
}

TEST_F(PngWriterTest, AFittingProfileIsTheOnlyColourDescription)
{
    const std::string srgb = SrgbProfile();
    ImageInfo info = MakeInfo(3, 2, 22);
    ASSERT_TRUE(info.SetIccProfile(srgb.data(), static_cast<uint32_t>(srgb.size()), "ICC Profile"));
    const Encoded written = EncodePng(info, Rows(info, 2));
    ASSERT_TRUE(written.closed) << written.message;

    const std::vector<PngChunk> chunks = ParseChunks(written.bytes);
    const PngChunk* iccp = FindChunk(chunks, "iCCP");
    ASSERT_TRUE(iccp);
    std::string name, profile;
    ASSERT_TRUE(ReadIccp(*iccp, name, profile));
    EXPECT_EQ(name, "ICC Profile");
    EXPECT_EQ(profile, srgb);
    EXPECT_FALSE(FindChunk(chunks, "sRGB"));
    EXPECT_FALSE(FindChunk(chunks, "gAMA"));
    EXPECT_FALSE(FindChunk(chunks, "cHRM"));

    const Decoded read = DecodePng(written.bytes);
    EXPECT_EQ(read.icc, srgb);
    EXPECT_EQ(read.iccName, "ICC Profile");
}

TEST_F(PngWriterTest, AProfileThatNoLongerFitsOrThatLibpngRefusesIsLeftOut)
{
    // A CMYK image is written as RGB: its CMYK profile cannot describe that.
    const std::string cmyk = CmykProfile();
    ImageInfo cmykInfo = MakeInfo(2, 2, 23);
    ASSERT_TRUE(cmykInfo.SetIccProfile(cmyk.data(), static_cast<uint32_t>(cmyk.size()), "CMYK"));
    ASSERT_TRUE(cmykInfo.GetIccProfile()) << "the fixture needs the profile on the CMYK image";
    const Encoded fromCmyk = EncodePng(cmykInfo, Rows(cmykInfo, 3));
    ASSERT_TRUE(fromCmyk.closed) << fromCmyk.message;
    const std::vector<PngChunk> cmykChunks = ParseChunks(fromCmyk.bytes);
    EXPECT_EQ(FindChunk(cmykChunks, "IHDR")->data[9], 2) << "written as RGB";
    EXPECT_FALSE(FindChunk(cmykChunks, "iCCP"));

    // A profile whose header states another length than it has: Little CMS
    // takes it, libpng does not. The image is still written, without it.
    const std::string padded = SrgbProfile() + std::string(4, '\0');
    ImageInfo info = MakeInfo(2, 2, 20);
    ASSERT_TRUE(info.SetIccProfile(padded.data(), static_cast<uint32_t>(padded.size()), "ICC Profile"));
    ASSERT_TRUE(info.GetIccProfile());
    const std::string rows = Rows(info, 4);
    const Encoded written = EncodePng(info, rows);
    ASSERT_TRUE(written.closed) << written.message;
    EXPECT_FALSE(FindChunk(ParseChunks(written.bytes), "iCCP") != nullptr);
    EXPECT_EQ(DecodePng(written.bytes).rows, rows);
    EXPECT_TRUE(m_callbacks.errors.empty());
}

// The zlib header's FLEVEL field (RFC 1950) tells the level class the
// stream was made with: 0 for levels 0-1, 1 for 2-5, 2 for 6, 3 for 7-9.
TEST_F(PngWriterTest, TheCompressionLevelReachesZlibAndOutOfRangeMeansOne)
{
    struct Case {
        int level;
        int levelClass;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {4, 1}, {6, 2}, {9, 3}, {12, 0}, {-1, 0}};
    const ImageInfo info = MakeInfo(64, 16, 20);
    const std::string rows = Rows(info, 5);
    GetCodecSettings().pngCompressionLevel = 1;
    const std::string levelOne = EncodePng(info, rows).bytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        GetCodecSettings().pngCompressionLevel = c.level;
        const Encoded written = EncodePng(info, rows);
        ASSERT_TRUE(written.closed);
        const std::vector<PngChunk> chunks = ParseChunks(written.bytes);
        const PngChunk* idat = FindChunk(chunks, "IDAT");
        ASSERT_TRUE(idat && idat->data.size() >= 2);
        EXPECT_EQ((static_cast<uint8_t>(idat->data[1]) >> 6) & 3, c.levelClass);
        if (c.level < 0 || c.level > 9) {
            EXPECT_EQ(written.bytes, levelOne);
        }
        EXPECT_EQ(DecodePng(written.bytes).rows, rows);
    }
}

// ---- Failures ------------------------------------------------------------

TEST_F(PngWriterTest, AFullDiskFailsTheWriterWithoutFinishingTheFile)
{
    const ImageInfo info = MakeInfo(7, 3, 22, 300, 300);
    const std::string rows = Rows(info, 6);
    const std::string whole = EncodePng(info, rows).bytes;
    ASSERT_GT(whole.size(), 60u);
    // Full during the header, and with only the last few bytes missing.
    for (uint64_t capacity : {uint64_t(0), uint64_t(20), uint64_t(whole.size() - 5)}) {
        SCOPED_TRACE(capacity);
        m_callbacks.errors.clear();
        m_callbacks.questions.clear();
        const Encoded written = EncodePng(info, rows, ScriptedFile::FullAfter(capacity));
        EXPECT_FALSE(written.opened && written.rowsWritten);
        EXPECT_FALSE(written.closed);
        EXPECT_EQ(written.bytes, whole.substr(0, capacity));
        ASSERT_FALSE(m_callbacks.questions.empty());
        EXPECT_EQ(m_callbacks.questions[0], "File write error (disk full?)");
        ASSERT_EQ(m_callbacks.errors.size(), 1u);
        EXPECT_EQ(m_callbacks.errors[0], "File write error (disk full?)");
    }
}

TEST_F(PngWriterTest, ShortWritesAreRetriedToACompleteFile)
{
    const ImageInfo info = MakeInfo(7, 3, 27);
    const std::string rows = Rows(info, 7);
    m_callbacks.retry = true;
    const Encoded written = EncodePng(info, rows, ScriptedFile::PiecesOf(5));
    ASSERT_TRUE(written.closed) << written.message;
    EXPECT_FALSE(m_callbacks.questions.empty());
    EXPECT_EQ(written.bytes, EncodePng(info, rows).bytes);
    EXPECT_EQ(DecodePng(written.bytes).rows, rows);
}

TEST_F(PngWriterTest, ClosingBeforeTheLastRowIsAFailure)
{
    const ImageInfo info = MakeInfo(3, 2, 20);
    std::string rows = Rows(info, 8);
    ScriptedFileLog log;
    PngCodec codec;
    FormatEncoder* encoder = codec.CreateEncoder();
    ASSERT_TRUE(encoder->Open(new ScriptedFile(log), info, 1.0, 1.0));
    ScanLine line(3, PixelFormat(20), &rows[0], nullptr);
    ASSERT_TRUE(encoder->WriteLine(line));
    EXPECT_FALSE(encoder->Close());
    DeleteEncoder(&encoder);
    EXPECT_TRUE(log.closed);
    const std::vector<PngChunk> chunks = ParseChunks(log.bytes);
    EXPECT_FALSE(FindChunk(chunks, "IEND"));
}

TEST_F(PngWriterTest, AFailedHeaderTakesNoRows)
{
    // A zero-size image is refused by libpng, with its own text.
    const ImageInfo info = MakeInfo(0, 2, 20);
    ScriptedFileLog log;
    PngCodec codec;
    FormatEncoder* encoder = codec.CreateEncoder();
    EXPECT_FALSE(encoder->Open(new ScriptedFile(log), info, 1.0, 1.0));
    ASSERT_EQ(m_callbacks.errors.size(), 1u);
    EXPECT_FALSE(m_callbacks.errors[0].empty());
    uint8_t pixels[6] = {};
    ScanLine line(2, PixelFormat(20), pixels, nullptr);
    EXPECT_FALSE(encoder->WriteLine(line));
    EXPECT_FALSE(encoder->Close());
    DeleteEncoder(&encoder);
    EXPECT_TRUE(log.closed);
}

} // namespace
