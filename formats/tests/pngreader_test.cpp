// The PNG reader: files made by ImageMagick in every colour type and depth,
// palettes with and without transparency, interlaced files, resolutions and
// profiles; and damaged files (cut short, flipped bytes, huge declared
// sizes, broken iCCP chunks) that must fail cleanly, never crash or hang,
// and never read to the end with wrong pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/codecregistry.h"
#include "formats/tests/pngtestsupport.h"
#include "formats/tests/testprofiles.h"
#include "foundation/tests/tempfolder.h"

using namespace pngtest;

namespace {

std::string Phys(uint32_t x, uint32_t y, int unit)
{
    std::string data;
    PutUint32(data, x);
    PutUint32(data, y);
    data += static_cast<char>(unit);
    return Chunk("pHYs", data);
}

std::string Iccp(const std::string& name, const std::string& compressed)
{
    return Chunk("iCCP", name + '\0' + '\0' + compressed);
}

// A 5 x 4 RGB file without interlacing and its rows as read ("24 bit RGB":
// blue, green, red in memory).
struct SmallRgb {
    static constexpr int kWidth = 5;
    static constexpr int kHeight = 4;
    std::string fileRows = PatternBytes(kWidth * kHeight * 3, 77);
    std::string Rows() const
    {
        std::string rows = fileRows;
        for (size_t i = 0; i < rows.size(); i += 3)
            std::swap(rows[i], rows[i + 2]);
        return rows;
    }
    std::string File(const std::string& before = "", bool end = true) const
    {
        return kSignature + Ihdr(kWidth, kHeight, 8, 2) + before + Idat(fileRows, kWidth * 3) +
               (end ? Iend() : std::string());
    }
};

// ---- Files made by ImageMagick -------------------------------------------

struct MagickCase {
    const char* name;
    const char* input;     // raw map of the input pixels
    int inputDepth;
    const char* options;   // ImageMagick options and output prefix
    int width, height;
    bool opaqueOrClear;    // input alpha only 0 or 255 (for palettes)
    int levels;            // input gray only on this many bits' levels (0: all)
    int format;            // expected pixel format
    double dpiX, dpiY;     // expected resolution
    bool interlaced;
};

const MagickCase kMagickCases[] = {
    {"Gray1", "gray", 8, "-define png:bit-depth=1 -define png:color-type=0 PNG:", 7, 5, false, 1, 7, 96, 96, false},
    {"Gray2", "gray", 8, "-define png:bit-depth=2 -define png:color-type=0 PNG:", 7, 5, false, 2, 8, 96, 96, false},
    {"Gray4", "gray", 8, "-define png:bit-depth=4 -define png:color-type=0 PNG:", 7, 5, false, 4, 9, 96, 96, false},
    {"Gray8", "gray", 8, "-define png:bit-depth=8 -define png:color-type=0 PNG:", 7, 5, false, 0, 10, 96, 96, false},
    {"Gray16", "gray", 16, "-define png:bit-depth=16 -define png:color-type=0 PNG:", 7, 5, false, 0, 11, 96, 96,
     false},
    {"GrayAlpha8", "rgba", 8, "-colorspace gray -define png:bit-depth=8 -define png:color-type=4 PNG:", 7, 5,
     false, 0, 12, 96, 96, false},
    {"GrayAlpha16", "rgba", 16, "-colorspace gray -define png:bit-depth=16 -define png:color-type=4 PNG:", 7, 5,
     false, 0, 13, 96, 96, false},
    {"Rgb8", "rgb", 8, "PNG24:", 7, 5, false, 0, 20, 96, 96, false},
    {"Rgb16", "rgb", 16, "PNG48:", 7, 5, false, 0, 25, 96, 96, false},
    {"Rgba8", "rgba", 8, "PNG32:", 7, 5, false, 0, 22, 96, 96, false},
    {"Rgba16", "rgba", 16, "PNG64:", 7, 5, false, 0, 27, 96, 96, false},
    {"Palette", "rgb", 8, "PNG8:", 7, 5, false, 0, 20, 96, 96, false},
    {"PaletteWithTrns", "rgba", 8, "PNG8:", 7, 5, true, 0, 22, 96, 96, false},
    {"InterlacedRgb8", "rgb", 8, "-interlace PNG PNG24:", 9, 9, false, 0, 20, 96, 96, true},
    {"InterlacedGray2", "gray", 8, "-interlace PNG -define png:bit-depth=2 -define png:color-type=0 PNG:", 11, 9,
     false, 2, 8, 96, 96, true},
    {"InterlacedRgba16", "rgba", 16, "-interlace PNG PNG64:", 9, 10, false, 0, 27, 96, 96, true},
    {"InterlacedPalette", "rgba", 8, "-interlace PNG PNG8:", 9, 9, true, 0, 22, 96, 96, true},
    // 300 dpi is stored as 11811 per metre: 11811 x 0.0254 = 299.9994.
    {"Dpi300", "rgb", 8, "-units PixelsPerInch -density 300 PNG24:", 3, 2, false, 0, 20, 300, 300, false},
    // 40 and 20 per centimetre: 101.6 and 50.8 dpi, rounded.
    {"DensityPerCm", "rgb", 8, "-units PixelsPerCentimeter -density 40x20 PNG24:", 3, 2, false, 0, 20, 102, 51,
     false},
};

class PngMagickFile : public testing::TestWithParam<MagickCase> {};

TEST_P(PngMagickFile, ReadsTheFormatSizeResolutionAndPixels)
{
    const MagickCase& c = GetParam();
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string raw = folder.File("input.raw");
    const std::string png = folder.File("made.png");
    const int channels = std::string(c.input) == "gray" ? 1 : std::string(c.input) == "rgb" ? 3 : 4;
    std::string pixels = PatternBytes(static_cast<size_t>(c.width) * c.height * channels * c.inputDepth / 8,
                                      static_cast<uint32_t>(c.format + c.width));
    if (c.opaqueOrClear) {
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = (pixels[i] & 1) ? '\xff' : '\0';
    }
    if (c.levels) {
        const int top = (1 << c.levels) - 1;
        for (char& value : pixels)
            value = static_cast<char>((static_cast<uint8_t>(value) >> (8 - c.levels)) * 255 / top);
    }
    WriteBytes(raw, pixels);
    ASSERT_EQ(0, RunTool("/usr/bin/convert -size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                         " -depth " + std::to_string(c.inputDepth) + " -endian LSB " + c.input + ":'" + raw +
                         "' " + c.options + "'" + png + "'"));
    const std::string bytes = ReadBytes(png);
    const std::vector<PngChunk> chunks = ParseChunks(bytes);
    const PngChunk* ihdr = FindChunk(chunks, "IHDR");
    ASSERT_TRUE(ihdr && ihdr->data.size() == 13);
    ASSERT_EQ(ihdr->data[12] != 0, c.interlaced) << "the fixture is not what the case names";

    const Decoded read = DecodePng(bytes);
    ASSERT_TRUE(read.opened) << read.message;
    ASSERT_TRUE(read.allRows) << "row " << read.failedRow;
    EXPECT_EQ(read.format, c.format);
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_EQ(read.horizontalDpi, c.dpiX);
    EXPECT_EQ(read.verticalDpi, c.dpiY);
    std::vector<uint16_t> magick;
    ASSERT_TRUE(MagickSamples(png, RawMapFor(c.format), magick));
    ASSERT_FALSE(magick.empty());
    ASSERT_NE(std::count(magick.begin(), magick.end(), magick[0]), static_cast<long>(magick.size()))
        << "a flat fixture shows no order";
    EXPECT_EQ(Samples(c.format, read.rows, c.width, c.height), magick);
}

INSTANTIATE_TEST_SUITE_P(Magick, PngMagickFile, testing::ValuesIn(kMagickCases),
                         [](const testing::TestParamInfo<MagickCase>& info) { return info.param.name; });

TEST(PngReader, KeepsAnEmbeddedProfileThatFits)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string srgb = SrgbProfile();
    const std::string icc = folder.File("srgb.icc");
    const std::string raw = folder.File("input.raw");
    WriteBytes(icc, srgb);
    WriteBytes(raw, PatternBytes(4 * 3 * 3, 9));
    const std::string rgb = folder.File("rgb.png");
    const std::string gray = folder.File("gray.png");
    ASSERT_EQ(0, RunTool("/usr/bin/convert -size 4x3 -depth 8 rgb:'" + raw + "' -profile '" + icc + "' PNG24:'" +
                         rgb + "'"));
    const Decoded read = DecodePng(ReadBytes(rgb));
    ASSERT_TRUE(read.allRows);
    EXPECT_EQ(read.icc, srgb);
    // The chunk's own keyword names the profile.
    const std::vector<PngChunk> chunks = ParseChunks(ReadBytes(rgb));
    const PngChunk* iccp = FindChunk(chunks, "iCCP");
    ASSERT_TRUE(iccp);
    EXPECT_EQ(read.iccName, iccp->data.substr(0, iccp->data.find('\0')));

    // An RGB profile cannot describe gray pixels.
    const std::string file = kSignature + Ihdr(2, 1, 8, 0) + Iccp("RGB", Deflate(srgb)) + Idat("ab", 2) + Iend();
    const Decoded grayRead = DecodePng(file);
    ASSERT_TRUE(grayRead.allRows);
    EXPECT_TRUE(grayRead.icc.empty());
}

// ---- Files built chunk by chunk ------------------------------------------

TEST(PngReader, PalettesAndColourKeysExpandToAlpha)
{
    // Four colours, 2 bits per pixel; the first two entries have alphas.
    const std::string palette = Chunk("PLTE", std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0", 12));
    // Pixels 0 1 2 3 3 2 1 0 0: packed from the high bits.
    const std::string indices = std::string("\x1b\xe4\x00", 3);
    struct Case {
        const char* name;
        std::string file;
        int format;
        std::string rows;
    };
    const std::string argbRows = std::string("\x30\x20\x10\x00\x60\x50\x40\x7f\x90\x80\x70\xff\xc0\xb0\xa0\xff"
                                             "\xc0\xb0\xa0\xff\x90\x80\x70\xff\x60\x50\x40\x7f\x30\x20\x10\x00"
                                             "\x30\x20\x10\x00",
                                             36);
    std::string rgbRows;
    for (size_t i = 0; i < argbRows.size(); i += 4)
        rgbRows += argbRows.substr(i, 3);
    const Case cases[] = {
        {"palette with tRNS", kSignature + Ihdr(9, 1, 2, 3) + palette + Chunk("tRNS", std::string("\x00\x7f", 2)) +
                                  Idat(indices, 3) + Iend(),
         22, argbRows},
        {"palette", kSignature + Ihdr(9, 1, 2, 3) + palette + Idat(indices, 3) + Iend(), 20, rgbRows},
        // The tRNS chunk of a gray or RGB image names its transparent
        // colour: it reads with alpha, that colour transparent. (It used to
        // be dropped, the colour shown opaque.)
        {"gray with tRNS", kSignature + Ihdr(3, 1, 8, 0) + Chunk("tRNS", std::string("\x00\x05", 2)) +
                               Idat("\x05\x06\x07", 3) + Iend(),
         kPixelFormatGrayAlpha8, std::string("\x05\x00\x06\xff\x07\xff", 6)},
        {"RGB with tRNS", kSignature + Ihdr(2, 1, 8, 2) + Chunk("tRNS", std::string("\x00\x01\x00\x02\x00\x03", 6)) +
                              Idat("\x01\x02\x03\x01\x02\x04", 6) + Iend(),
         kPixelFormatArgb32, std::string("\x03\x02\x01\x00\x04\x02\x01\xff", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded read = DecodePng(c.file);
        ASSERT_TRUE(read.allRows) << read.message;
        EXPECT_EQ(read.format, c.format);
        EXPECT_EQ(read.rows, c.rows);
    }
}

// Gray and RGB files with a transparent colour, as ImageMagick writes them
// and as it reads them: every pixel of that colour transparent, the others
// opaque, at every depth.
TEST(PngReader, TransparentColoursMatchImageMagick)
{
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    struct Case {
        const char* name;
        std::string command;  // ImageMagick's; empty for `bytes`
        std::string bytes;
        int colourType;
        int format;
    };
    const std::string points = " -fill gray20 -draw 'point 1,1' -draw 'point 3,2' -transparent gray20 ";
    const std::string colours = " -fill red -draw 'point 2,1' -draw 'point 0,3' -transparent red ";
    // Two bits: levels 0, 1, 2, 3, 0 and 3, 3, 1, 2, 2; level 1 transparent.
    const std::string twoBits = kSignature + Ihdr(5, 2, 2, 0) + Chunk("tRNS", std::string("\x00\x01", 2)) +
                                Idat(std::string("\x1b\x00\xf6\x80", 4), 2) + Iend();
    const Case cases[] = {
        {"gray, 8 bits", "-size 5x4 xc:gray50" + points + "-define png:color-type=0 -define png:bit-depth=8 PNG:", "",
         0, kPixelFormatGrayAlpha8},
        {"gray, 16 bits", "-size 5x4 xc:gray50" + points + "-define png:color-type=0 -define png:bit-depth=16 PNG:",
         "", 0, kPixelFormatGrayAlpha16},
        {"gray, 2 bits", "", twoBits, 0, kPixelFormatGrayAlpha8},
        {"RGB, 8 bits", "-size 5x4 xc:'#336699'" + colours + "-define png:color-type=2 -define png:bit-depth=8 PNG:",
         "", 2, kPixelFormatArgb32},
        {"RGB, 16 bits", "-size 5x4 xc:'#336699'" + colours + "-define png:color-type=2 PNG48:", "", 2, kPixelFormatArgb64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("key.png");
        if (c.command.empty())
            WriteBytes(path, c.bytes);
        else
            ASSERT_EQ(0, RunTool("/usr/bin/convert " + c.command + "'" + path + "'"));
        const std::string bytes = ReadBytes(path);
        const std::vector<PngChunk> chunks = ParseChunks(bytes);
        const PngChunk* ihdr = FindChunk(chunks, "IHDR");
        ASSERT_TRUE(ihdr && ihdr->data.size() == 13);
        ASSERT_EQ(ihdr->data[9], c.colourType) << "the fixture is not what the case names";
        ASSERT_NE(FindChunk(chunks, "tRNS"), nullptr);

        const Decoded read = DecodePng(bytes);
        ASSERT_TRUE(read.allRows) << read.message;
        EXPECT_EQ(read.format, c.format);
        std::vector<uint16_t> magick;
        ASSERT_TRUE(MagickSamples(path, RawMapFor(c.format), magick));
        const std::vector<uint16_t> ours = Samples(c.format, read.rows, read.width, read.height);
        EXPECT_EQ(ours, magick);
        int clear = 0;
        for (size_t i = 3; i < ours.size(); i += 4)
            clear += ours[i] == 0;
        EXPECT_EQ(clear, 2);
    }
}

TEST(PngReader, ResolutionFromPhysWithItsFallbacks)
{
    struct Case {
        const char* name;
        std::string phys;  // empty: no pHYs chunk
        double dpiX, dpiY;
    };
    // Pixels per unit x 0.0254 + 0.5, truncated, whatever the unit; a zero
    // takes the other direction's value, two zeros the 96 dpi default.
    const Case cases[] = {
        {"none", "", 96, 96},
        {"3780 per metre", Phys(3780, 3780, 1), 96, 96},
        {"11811 by 3780", Phys(11811, 3780, 1), 300, 96},
        {"no unit, 1 by 1", Phys(1, 1, 0), 96, 96},
        {"zero horizontal", Phys(0, 11811, 1), 300, 300},
        {"zero vertical", Phys(11811, 0, 1), 300, 300},
    };
    const SmallRgb image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded read = DecodePng(image.File(c.phys));
        ASSERT_TRUE(read.allRows);
        EXPECT_EQ(read.horizontalDpi, c.dpiX);
        EXPECT_EQ(read.verticalDpi, c.dpiY);
    }
    // The largest value PNG allows: 2147483647 x 0.0254 = 54546084.2, give or
    // take single precision.
    const Decoded largest = DecodePng(image.File(Phys(0x7fffffff, 0x7fffffff, 1)));
    EXPECT_NEAR(largest.horizontalDpi, 54546084, 8);
}

TEST(PngReader, RowsOfAPlainFileComeInOrderAndInterlacedOnesInAny)
{
    const SmallRgb image;
    const std::string rows = image.Rows();
    const size_t rowBytes = SmallRgb::kWidth * 3;
    // The same pixels interlaced: Adam7 passes by hand for 5 x 4 are too
    // fiddly, so ImageMagick makes the file.
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string plain = folder.File("plain.png");
    const std::string interlaced = folder.File("interlaced.png");
    WriteBytes(plain, image.File());
    ASSERT_EQ(0, RunTool("/usr/bin/convert '" + plain + "' -interlace PNG PNG24:'" + interlaced + "'"));

    for (const std::string& path : {plain, interlaced}) {
        SCOPED_TRACE(path);
        std::string bytes = ReadBytes(path);
        MemFile* file = MemFile::CreateOnBuffer(&bytes[0], bytes.size());
        PngCodec codec;
        FormatDecoder* decoder = codec.CreateDecoderFor(file);
        ASSERT_TRUE(decoder->Open());
        ScanLine line(*decoder->GetImageInfo());
        const bool isInterlaced = path == interlaced;
        EXPECT_EQ(decoder->ReadLine(2, line), isInterlaced);
        if (isInterlaced) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(line.GetData()), rowBytes), rows.substr(2 * rowBytes, rowBytes));
        }
        ASSERT_TRUE(decoder->ReadLine(0, line));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(line.GetData()), rowBytes), rows.substr(0, rowBytes));
        EXPECT_FALSE(decoder->ReadLine(SmallRgb::kHeight, line));
        DeleteDecoder(&decoder);
        file->Close();
    }
}

TEST(PngReader, DetectionRecognisesThePngSignatureOnly)
{
    ShutdownCodecs();
    RegisterCodec(&CreatePngCodec);
    const SmallRgb image;
    struct Case {
        std::string bytes;
        bool isPng;
    };
    const Case cases[] = {{image.File(), true}, {"GIF89a, not a PNG", false}, {"\x89PN", false}};
    for (const Case& c : cases) {
        std::string copy = c.bytes;
        MemFile* file = MemFile::CreateOnBuffer(&copy[0], copy.size());
        file->Seek(0, QelFile::kFromStart);
        ClearLastCodecMessage();
        EXPECT_EQ(DetectCodec(file) != nullptr, c.isPng);
        EXPECT_EQ(file->Tell(), 0);
        // A probe says nothing.
        EXPECT_TRUE(GetLastCodecMessage().IsEmpty());
        file->Close();
    }
    ShutdownCodecs();
}

// ---- Damaged files -------------------------------------------------------

TEST(PngReader, AFileCutShortReportsFileTruncated)
{
    const SmallRgb image;
    const std::string whole = image.File(Phys(3780, 3780, 1));
    const size_t idat = ChunkOffset(whole, "IDAT");
    const size_t iend = ChunkOffset(whole, "IEND");
    ASSERT_NE(idat, std::string::npos);
    TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string plainPath = folder.File("plain.png");
    const std::string interlacedPath = folder.File("interlaced.png");
    WriteBytes(plainPath, whole);
    ASSERT_EQ(0, RunTool("/usr/bin/convert '" + plainPath + "' -interlace PNG PNG24:'" + interlacedPath + "'"));
    const std::string interlaced = ReadBytes(interlacedPath);
    const size_t interlacedIdat = ChunkOffset(interlaced, "IDAT");
    ASSERT_NE(interlacedIdat, std::string::npos);

    struct Case {
        const char* name;
        std::string file;
        bool opens;  // the header is whole, the rows are not
    };
    const Case cases[] = {
        {"empty", "", false},
        {"in the signature", whole.substr(0, 5), false},
        {"after the signature", whole.substr(0, 8), false},
        {"in the header", whole.substr(0, 20), false},
        {"in the first IDAT header", whole.substr(0, idat + 6), false},
        {"in the image data", whole.substr(0, idat + 20), true},
        {"before the data's CRC", whole.substr(0, iend - 3), true},
        {"interlaced, in the image data", interlaced.substr(0, interlacedIdat + 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded read = DecodePng(c.file);
        EXPECT_EQ(read.opened, c.opens);
        EXPECT_FALSE(read.allRows);
        EXPECT_EQ(read.message, "File truncated");
    }
}

TEST(PngReader, FlippedBytesNeverGiveWrongPixels)
{
    const SmallRgb image;
    const std::string whole = image.File(Phys(11811, 11811, 1));
    const std::string rows = image.Rows();
    const size_t physData = ChunkOffset(whole, "pHYs") + 8;
    const size_t idatData = ChunkOffset(whole, "IDAT") + 8;

    // One flipped byte anywhere after the signature: the CRCs let it through
    // only where it does not matter, so a read either fails or is right.
    for (size_t at = 8; at < whole.size(); ++at) {
        std::string damaged = whole;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
        const Decoded read = DecodePng(damaged);
        if (read.allRows) {
            EXPECT_EQ(read.width, SmallRgb::kWidth) << at;
            EXPECT_EQ(read.rows, rows) << at;
        }
        // Critical data never survives a flip; damaged pHYs is skipped.
        if (at >= 16 && at < 16 + 13) {
            EXPECT_FALSE(read.opened) << at;
        }
        if (at >= idatData && at < idatData + 8) {
            EXPECT_FALSE(read.allRows) << at;
        }
        if (at == physData) {
            EXPECT_TRUE(read.allRows);
            EXPECT_EQ(read.horizontalDpi, 96);
        }
    }

    std::string badSignature = whole;
    badSignature[1] = 'Q';
    const Decoded read = DecodePng(badSignature);
    EXPECT_FALSE(read.opened);
    EXPECT_EQ(read.message, "Unknown header");
}

TEST(PngReader, CorruptCompressedDataWithValidCrcsFails)
{
    const SmallRgb image;
    std::string filtered;
    for (int y = 0; y < SmallRgb::kHeight; ++y)
        filtered += '\0' + image.fileRows.substr(y * SmallRgb::kWidth * 3, SmallRgb::kWidth * 3);
    const std::string compressed = Deflate(filtered);
    // Every byte of the zlib stream, flipped in turn, under a fresh CRC.
    for (size_t at = 0; at < compressed.size(); ++at) {
        std::string damaged = compressed;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x21);
        const std::string file =
            kSignature + Ihdr(SmallRgb::kWidth, SmallRgb::kHeight, 8, 2) + Chunk("IDAT", damaged) + Iend();
        const Decoded read = DecodePng(file);
        if (read.allRows) {
            EXPECT_EQ(read.rows, image.Rows()) << at;
        }
    }
    // Not a zlib stream at all.
    const Decoded read =
        DecodePng(kSignature + Ihdr(SmallRgb::kWidth, SmallRgb::kHeight, 8, 2) + Chunk("IDAT", "garbage") + Iend());
    EXPECT_TRUE(read.opened);
    EXPECT_FALSE(read.allRows);
}

TEST(PngReader, HugeDeclaredSizesFailWithoutHugeAllocations)
{
    const std::string tinyData = Chunk("IDAT", Deflate(std::string(64, '\0')));
    const std::string cutData = Chunk("IDAT", Deflate(PatternBytes(4096, 1))).substr(0, 2000);
    struct Case {
        const char* name;
        std::string file;
        bool opens;
        const char* message;
    };
    const Case cases[] = {
        // 300000 by 300000 at 8 bytes a pixel would be 720 GB.
        {"interlaced", kSignature + Ihdr(300000, 300000, 16, 6, 1) + tinyData, false, "File truncated"},
        {"plain, cut in its data", kSignature + Ihdr(300000, 300000, 16, 6, 0) + cutData, true, "File truncated"},
        // The data ends before the image does: libpng's error, no message.
        {"plain, with its end", kSignature + Ihdr(300000, 300000, 16, 6, 0) + tinyData + Iend(), true, ""},
        // Beyond the largest dimension the program handles.
        {"a million by a million", kSignature + Ihdr(1000000, 1000000, 16, 6, 0) + tinyData + Iend(), false,
         "Image too large: 1000000 x 1000000 pixels (at most 300000 in either direction)"},
        {"300001 by 1", kSignature + Ihdr(300001, 1, 8, 0) + tinyData + Iend(), false,
         "Image too large: 300001 x 1 pixels (at most 300000 in either direction)"},
        // libpng warns before it refuses: its warning is the last message.
        {"beyond libpng's limit", kSignature + Ihdr(0x7fffffff, 1, 8, 0) + tinyData + Iend(), false,
         "Image width exceeds user limit in IHDR"},
        {"beyond PNG's range", kSignature + Ihdr(0x80000000u, 0x80000000u, 8, 0) + tinyData + Iend(), false, ""},
        {"zero height", kSignature + Ihdr(5, 0, 8, 0) + tinyData + Iend(), false, "Image height is zero in IHDR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded read = DecodePng(c.file);
        EXPECT_EQ(read.opened, c.opens);
        EXPECT_FALSE(read.allRows);
        EXPECT_EQ(read.message, c.message);
    }
}

// libpng's warnings (here the CRC of a text chunk, which it drops) are the
// reader's codec warnings, not lines on standard error; reading only the
// description says nothing.
TEST(PngReader, LibraryWarningsAreCodecWarnings)
{
    const SmallRgb image;
    std::string text = Chunk("tEXt", std::string("Comment\0hello", 13));
    text[text.size() - 1] = static_cast<char>(text[text.size() - 1] ^ 0x5A);
    const std::string file = image.File(text);
    testing::internal::CaptureStderr();
    const Decoded read = DecodePng(file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(read.allRows) << read.message;
    EXPECT_EQ(read.rows, image.Rows());
    EXPECT_EQ(read.warnings, std::vector<std::string>{"tEXt: CRC error"});

    PngWarnings().clear();
    SetCodecWarningCallback(&CollectPngWarning);
    EXPECT_TRUE(ReadHeaderOnly(PngCodec(), file, FormatDecoder::kModeHeader, nullptr));
    SetCodecWarningCallback(nullptr);
    EXPECT_TRUE(PngWarnings().empty());
}

TEST(PngReader, ABrokenIccpChunkIsIgnored)
{
    const SmallRgb image;
    const std::string srgb = SrgbProfile();
    std::string lyingLength = srgb;
    lyingLength[2] = static_cast<char>(lyingLength[2] + 1);  // the header's size field, big-endian
    // The zlib header flipped, the CRC left as it was.
    std::string flipped = Iccp("sRGB", Deflate(srgb));
    const size_t zlibHeader = 8 + 6;  // length, type, "sRGB", two zeros
    flipped[zlibHeader] = static_cast<char>(flipped[zlibHeader] ^ 0x10);
    struct Case {
        const char* name;
        std::string chunk;
        bool kept;
    };
    const Case cases[] = {
        {"a sound profile", Iccp("sRGB", Deflate(srgb)), true},
        {"not compressed", Iccp("sRGB", srgb), false},
        {"cut in the compressed data", Iccp("sRGB", Deflate(srgb).substr(0, 100)), false},
        {"random profile bytes", Iccp("junk", Deflate(PatternBytes(300, 3))), false},
        {"a size field that lies", Iccp("sRGB", Deflate(lyingLength)), false},
        {"no keyword end", Chunk("iCCP", "sRGB profile without its zero"), false},
        {"a flipped byte", flipped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded read = DecodePng(image.File(c.chunk));
        ASSERT_TRUE(read.allRows) << read.message;
        EXPECT_EQ(read.rows, image.Rows());
        EXPECT_EQ(read.icc, c.kept ? srgb : std::string());
    }
}

} // namespace
