// Reading TIFF files: layouts made at test time with ImageMagick, tiffcp and
// libtiff, decoded through the TIFF codec and compared with ImageMagick's
// own decoding; resolution, Photoshop resources, metadata, refusals and
// libtiff's messages.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <tiffio.h>
#include <zlib.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/imageinfo.h"
#include "formats/metadata/knexiv.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/testprofiles.h"
#include "formats/tests/tifftestsupport.h"
#include "formats/tiffmessages.h"
#include "formats/tiffreader.h"
#include "foundation/memfile.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/tests/tempfolder.h"

namespace {

constexpr int kWidth = 13;  // odd, so that packed rows end inside a byte
constexpr int kHeight = 7;

std::string SourcePixels(bool alpha, bool sixteen)
{
    std::string bytes;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int channels[4] = {x * 4999 + y * 77, y * 9001 + x * 3, x * y * 1234 + 7, 65535 - x * 2311 - y * 999};
            for (int c = 0; c < (alpha ? 4 : 3); ++c) {
                const int v = channels[c] & 0xFFFF;
                if (sixteen) {
                    bytes += static_cast<char>(v >> 8);
                    bytes += static_cast<char>(v);
                } else {
                    bytes += static_cast<char>(v >> 8);
                }
            }
        }
    }
    return bytes;
}

// Netpbm sources for ImageMagick: RGB, RGB with alpha, 16-bit RGB.
void WriteSources(const TempFolder& folder)
{
    const std::string size = std::to_string(kWidth) + " " + std::to_string(kHeight);
    WriteBytes(folder.File("rgb.ppm"), "P6\n" + size + "\n255\n" + SourcePixels(false, false));
    WriteBytes(folder.File("rgb16.ppm"), "P6\n" + size + "\n65535\n" + SourcePixels(false, true));
    WriteBytes(folder.File("rgba.pam"), "P7\nWIDTH " + std::to_string(kWidth) + "\nHEIGHT " +
                                            std::to_string(kHeight) +
                                            "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
                                            SourcePixels(true, false));
}

std::string ResolutionInfo(double h, double v)
{
    std::string data = Big32(static_cast<uint32_t>(h * 65536)) + std::string("\0\1\0\1", 4) +
                       Big32(static_cast<uint32_t>(v * 65536)) + std::string("\0\1\0\1", 4);
    return PhotoshopResource(1005, data);
}

class TiffReaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        WriteSources(folder);
        ClearLastCodecMessage();
    }
    std::string Make(const std::string& name, const std::string& command)
    {
        const std::string path = folder.File(name);
        EXPECT_EQ(0, RunTool(command + " " + Quoted(path))) << command;
        return path;
    }
    std::string Magick(const std::string& source, const std::string& options, const std::string& name)
    {
        return Make(name, std::string(kConvert) + " " + Quoted(folder.File(source)) + " " + options);
    }
    std::string Fixture(const std::string& name, const TiffFixture& fixture)
    {
        const std::string path = folder.File(name);
        EXPECT_TRUE(WriteTiffFixture(path, fixture));
        return path;
    }

    TempFolder folder;
};

struct LayoutCase {
    const char* name;
    const char* source;       // the Netpbm source
    const char* options;      // convert's options, or "tiffcp ..." applied to the uncompressed RGB file
    int fileFormat;           // index or pixel-type code the reader chooses
    bool readWhole;           // through the RGBA reader
    int target;               // the format the rows are compared in
    const char* raw;          // ImageMagick's raw output of the same pixels
    int depth;
    int tolerance;
    const char* decode = "";  // options of ImageMagick's decoding
};

const LayoutCase kLayouts[] = {
    {"uncompressed", "rgb.ppm", "-compress None", 19, false, 19, "rgb", 8, 0},
    {"lzw", "rgb.ppm", "-compress LZW", 19, false, 19, "rgb", 8, 0},
    {"deflate", "rgb.ppm", "-compress Zip", 19, false, 19, "rgb", 8, 0},
    {"packbits", "rgb.ppm", "-compress RLE", 19, false, 19, "rgb", 8, 0},
    // RGB samples in JPEG: both decoders run libjpeg on the same data.
    {"jpeg", "rgb.ppm", "-compress JPEG -quality 90", 19, false, 19, "rgb", 8, 2},
    {"ycbcr-jpeg", "rgb.ppm", "tiffcp -c jpeg", 19, true, 19, "rgb", 8, 3},
    {"tiled", "rgb.ppm", "-define tiff:tile-geometry=16x16", 19, true, 19, "rgb", 8, 0},
    {"planar-separate", "rgb.ppm", "-interlace plane", 19, true, 19, "rgb", 8, 0},
    {"palette", "rgb.ppm", "-type Palette", 19, true, 19, "rgb", 8, 0},
    {"gray", "rgb.ppm", "-colorspace Gray", 10, false, 10, "gray", 8, 0},
    {"bilevel", "rgb.ppm", "-monochrome -depth 1", 7, false, 10, "gray", 8, 0},
    {"bilevel-min-is-white", "rgb.ppm", "-monochrome -compress Group4", 7, false, 10, "gray", 8, 0},
    {"cmyk", "rgb.ppm", "-colorspace CMYK", 0x60021, false, 0x60021, "cmyk", 8, 0},
    {"cmyk-16", "rgb16.ppm", "-colorspace CMYK -depth 16", 0x60022, false, 0x60022, "cmyk", 16, 0},
    {"rgb-16", "rgb16.ppm", "-depth 16", 24, false, 24, "rgb", 16, 0},
    {"rgb-16-tiled", "rgb16.ppm", "-depth 16 -define tiff:tile-geometry=16x16", 19, true, 19, "rgb", 8, 1},
    // Float samples of 0.0 ... 1.0 become 16-bit levels.
    {"rgb-float", "rgb16.ppm", "-define quantum:format=floating-point -depth 32 -compress Zip -define tiff:predictor=3",
     24, false, 24, "rgb", 16, 1},
    {"gray-float", "rgb16.ppm",
     "-colorspace Gray -define quantum:format=floating-point -depth 32 -compress Zip -define tiff:predictor=3", 11,
     false, 11, "gray", 16, 1},
    {"alpha", "rgba.pam", "-define tiff:alpha=unassociated", 22, false, 22, "bgra", 8, 0},
    {"alpha-lzw", "rgba.pam", "-compress LZW", 22, false, 22, "bgra", 8, 0},
    // The RGBA reader premultiplies unassociated alpha, then the alpha is
    // dropped: the colours over black.
    {"alpha-tiled", "rgba.pam", "-define tiff:tile-geometry=16x16 -define tiff:alpha=unassociated", 19, true, 19,
     "rgb", 8, 1, "-background black -alpha remove"},
};

PixelFormat FormatOf(int number)
{
    return number >= 30 ? PixelFormat::FromLcmsType(static_cast<uint32_t>(number)) : PixelFormat(number);
}

class TiffLayoutTest : public TiffReaderTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(TiffLayoutTest, DecodesLikeImageMagick)
{
    const LayoutCase& c = GetParam();
    std::string path;
    const std::string options = c.options;
    if (options.compare(0, 7, "tiffcp ") == 0) {
        const std::string plain = Magick(c.source, "-compress None", "plain.tif");
        path = Make("layout.tif", options + " " + Quoted(plain));
    } else {
        path = Magick(c.source, options, "layout.tif");
    }

    const DecodedTiff decoded = DecodeTiff(path, FormatOf(c.target));
    ASSERT_TRUE(decoded.opened) << GetLastCodecMessage().c_str();
    EXPECT_TRUE(decoded.rowsRead);
    EXPECT_TRUE(decoded.fileFormat == FormatOf(c.fileFormat)) << decoded.fileFormat.GetDescription(true).c_str();
    EXPECT_EQ(decoded.readWhole, c.readWhole);
    EXPECT_EQ(decoded.width, kWidth);
    EXPECT_EQ(decoded.height, kHeight);

    const std::string expected = MagickPixels(path, c.raw, c.depth, c.decode);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(decoded.pixels.size(), expected.size());
    EXPECT_LE(LargestDifference(decoded.pixels, expected, c.depth / 8), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffLayoutTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == '-')
                                     ch = '_';
                             }
                             return name;
                         });

TEST_F(TiffReaderTest, AlphaCodeComesFromExtraSamplesAndFourSamplesWithoutThemAreAlpha)
{
    const std::string unassociated = Magick("rgba.pam", "-define tiff:alpha=unassociated", "unassociated.tif");
    EXPECT_EQ(DecodeTiff(unassociated).alphaCode, ImageInfo::kAlphaUnassociated);

    // Red, green, blue, alpha samples and no ExtraSamples entry.
    TiffFixture f;
    f.width = 2;
    f.samplesPerPixel = 4;
    f.photometric = PHOTOMETRIC_RGB;
    f.data = std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8);
    const DecodedTiff decoded = DecodeTiff(Fixture("rgba.tif", f));
    ASSERT_TRUE(decoded.opened);
    EXPECT_TRUE(decoded.fileFormat.IsIndex(22));
    // "32 bit ARGB" holds blue, green, red, alpha.
    EXPECT_EQ(decoded.pixels, std::string("\x30\x20\x10\x40\x70\x60\x50\x80", 8));
}

TEST_F(TiffReaderTest, LabSamplesBecomeTheOffsetForm)
{
    TiffFixture f;
    f.width = 2;
    f.samplesPerPixel = 3;
    f.photometric = PHOTOMETRIC_CIELAB;
    // L, signed a (-1, then 5), signed b (5, then -128).
    f.data = std::string("\xC8\xFF\x05\x40\x05\x80", 6);
    DecodedTiff decoded = DecodeTiff(Fixture("lab8.tif", f));
    ASSERT_TRUE(decoded.opened);
    EXPECT_TRUE(decoded.fileFormat == PixelFormatLab8);
    EXPECT_EQ(decoded.pixels, std::string("\xC8\x7F\x85\x40\x85\x00", 6));

    f.bitsPerSample = 16;
    const uint16_t samples[6] = {0xC000, 0xFFFF, 0x0005, 0x1234, 0x8000, 0x7FFF};
    f.data.assign(reinterpret_cast<const char*>(samples), sizeof samples);
    decoded = DecodeTiff(Fixture("lab16.tif", f));
    ASSERT_TRUE(decoded.opened);
    EXPECT_TRUE(decoded.fileFormat == PixelFormatLab16);
    const uint16_t expected[6] = {0xC000, 0x7FFF, 0x8005, 0x1234, 0x0000, 0xFFFF};
    EXPECT_EQ(decoded.pixels, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST_F(TiffReaderTest, MinIsWhiteGrayIsReadInvertedAndFloatSamplesAreClamped)
{
    TiffFixture f;
    f.width = 3;
    f.photometric = PHOTOMETRIC_MINISWHITE;
    f.data = std::string("\x00\x40\xFF", 3);
    const std::string path = Fixture("miw.tif", f);
    DecodedTiff decoded = DecodeTiff(path, PixelFormat(10));
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.fileFormat.GetLcmsType(), 0x32009u);
    EXPECT_EQ(decoded.pixels, std::string("\xFF\xBF\x00", 3));
    EXPECT_EQ(decoded.pixels, MagickPixels(path, "gray", 8));

    TiffFixture g;
    g.width = 5;
    g.bitsPerSample = 32;
    g.sampleFormat = SAMPLEFORMAT_IEEEFP;
    const float values[5] = {-0.5f, 0.0f, 0.5f, 1.0f, 2.0f};
    g.data.assign(reinterpret_cast<const char*>(values), sizeof values);
    decoded = DecodeTiff(Fixture("float.tif", g));
    ASSERT_TRUE(decoded.opened);
    EXPECT_TRUE(decoded.fileFormat.IsIndex(11));
    const uint16_t levels[5] = {0, 0, 32768, 65535, 65535};
    EXPECT_EQ(decoded.pixels, std::string(reinterpret_cast<const char*>(levels), sizeof levels));
}

TEST_F(TiffReaderTest, ExtraSamplesBeyondTheFormatAreSkipped)
{
    // Gray with two extra samples: only the gray level is kept.
    TiffFixture f;
    f.width = 2;
    f.samplesPerPixel = 3;
    f.extraSamples = {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED};
    f.data = std::string("\x11\xAA\xBB\x22\xCC\xDD", 6);
    const DecodedTiff decoded = DecodeTiff(Fixture("gray-extra.tif", f));
    ASSERT_TRUE(decoded.opened);
    EXPECT_TRUE(decoded.fileFormat.IsIndex(10));
    EXPECT_EQ(decoded.pixels, std::string("\x11\x22", 2));
}

TEST_F(TiffReaderTest, RefusesLayoutsWithoutAFormat)
{
    struct Refused {
        const char* name;
        TiffFixture fixture;
    };
    std::vector<Refused> cases;
    TiffFixture packedWithAlpha;  // 4-bit gray with an alpha sample
    packedWithAlpha.width = 2;
    packedWithAlpha.bitsPerSample = 4;
    packedWithAlpha.samplesPerPixel = 2;
    packedWithAlpha.extraSamples = {EXTRASAMPLE_ASSOCALPHA};
    packedWithAlpha.data = std::string("\x12\x34", 2);
    cases.push_back({"4-bit gray with alpha", packedWithAlpha});
    TiffFixture bilevelWithAlpha = packedWithAlpha;
    bilevelWithAlpha.bitsPerSample = 1;
    bilevelWithAlpha.data = std::string("\xA0", 1);
    cases.push_back({"1-bit gray with alpha", bilevelWithAlpha});
    TiffFixture twoBit;
    twoBit.width = 4;
    twoBit.bitsPerSample = 2;
    twoBit.data = std::string("\x1B", 1);
    cases.push_back({"2-bit gray", twoBit});
    TiffFixture signed32;
    signed32.bitsPerSample = 32;
    signed32.sampleFormat = SAMPLEFORMAT_INT;
    signed32.data = std::string(4, '\x01');
    cases.push_back({"signed 32-bit gray", signed32});
    TiffFixture separate16;  // only the RGBA reader takes planes apart, and not these
    separate16.width = 2;
    separate16.samplesPerPixel = 4;
    separate16.bitsPerSample = 16;
    separate16.photometric = PHOTOMETRIC_SEPARATED;
    separate16.planar = PLANARCONFIG_SEPARATE;
    separate16.data = std::string(16, '\x42');
    cases.push_back({"16-bit CMYK in separate planes", separate16});

    for (const Refused& c : cases) {
        ClearLastCodecMessage();
        const DecodedTiff decoded = DecodeTiff(Fixture("refused.tif", c.fixture));
        EXPECT_FALSE(decoded.opened) << c.name;
        EXPECT_STREQ(GetLastCodecMessage().c_str(), "Unknown image type") << c.name;
    }

    // A 4-bit palette, and tiles of 16-bit gray, which only the RGBA reader
    // could take apart and does not.
    for (const char* options : {"-colors 12 -depth 4 -type Palette",
                                "-colorspace Gray -depth 16 -define tiff:tile-geometry=16x16"}) {
        ClearLastCodecMessage();
        EXPECT_FALSE(DecodeTiff(Magick("rgb16.ppm", options, "refused.tif")).opened) << options;
        EXPECT_STREQ(GetLastCodecMessage().c_str(), "Unknown image type") << options;
    }
}

TEST_F(TiffReaderTest, SignatureChecks)
{
    struct Header {
        std::string bytes;
        const char* message;
    };
    const Header headers[] = {
        {"II", "File truncated"},
        {std::string("II\x2B\0\x08\0\0\0", 8), "Unknown header"},  // BigTIFF
        {std::string("MM\0\x2B", 4), "Unknown header"},
        {std::string("IM\x2A\0", 4), "Unknown header"},
        {"GIF89a", "Unknown header"},
    };
    TifCodec codec;
    for (const Header& h : headers) {
        ClearLastCodecMessage();
        MemFile* file = MemFileWith(h.bytes);
        FormatDecoder* decoder = codec.CreateDecoderFor(file);
        EXPECT_FALSE(decoder->ProbeHeader());
        EXPECT_STREQ(GetLastCodecMessage().c_str(), "") << "a probe reports nothing";
        EXPECT_FALSE(decoder->Open());
        EXPECT_STREQ(GetLastCodecMessage().c_str(), h.message);
        DeleteDecoder(&decoder);
        file->Close();
    }

    for (const char* order : {"MM", "II"}) {
        const std::string path =
            Magick("rgb.ppm", std::string("-define tiff:endian=") + (order[0] == 'M' ? "msb" : "lsb"), "order.tif");
        ASSERT_EQ(ReadBytes(path).substr(0, 2), order);
        auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
        file->Seek(3, QelFile::kFromStart);
        file->Seek(0, QelFile::kFromStart);
        FormatDecoder* decoder = codec.CreateDecoderFor(file);
        EXPECT_TRUE(decoder->ProbeHeader()) << order;
        EXPECT_EQ(file->Tell(), 0);
        DeleteDecoder(&decoder);
        file->Close();
    }
}

TEST_F(TiffReaderTest, Resolution)
{
    struct Case {
        const char* name;
        const char* options;
        double horizontal;
        double vertical;
    };
    const Case cases[] = {
        {"inch", "-units PixelsPerInch -density 300x150", 300, 150},
        {"centimetre", "-units PixelsPerCentimeter -density 118.11", 300, 300},
        {"no unit", "-units Undefined -density 300", 96, 96},
    };
    for (const Case& c : cases) {
        const DecodedTiff decoded = DecodeTiff(Magick("rgb.ppm", c.options, "resolution.tif"));
        ASSERT_TRUE(decoded.opened) << c.name;
        EXPECT_NEAR(decoded.horizontalDpi, c.horizontal, 0.01) << c.name;
        EXPECT_NEAR(decoded.verticalDpi, c.vertical, 0.01) << c.name;
    }
}

// A rational of the first directory rewritten in place.
void SetRational(std::string& bytes, uint16_t tag, uint32_t numerator, uint32_t denominator)
{
    const bool big = IsBigEndianTiff(bytes);
    const RawDirectory directory = FirstRawDirectory(bytes);
    const RawEntry* entry = directory.Find(tag);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->type, 5);
    RawStore(bytes, entry->value, numerator, 4, big);
    RawStore(bytes, entry->value + 4, denominator, 4, big);
}

TEST_F(TiffReaderTest, ZeroDenominatorResolutionTakesTheNumerator)
{
    struct Case {
        bool bigEndian;
        uint32_t x;
        uint32_t y;
        double horizontal;
        double vertical;
    };
    const Case cases[] = {
        {false, 300, 0, 300, 150},  // 300/0: the numerator
        {true, 300, 0, 300, 150},
        {false, 1, 0, 150, 150},    // 1/0: none, so the other direction
    };
    for (const Case& c : cases) {
        TiffFixture f;
        f.bigEndian = c.bigEndian;
        f.data = std::string(1, '\x80');
        const std::string path = Fixture("zero.tif", f);
        std::string bytes = ReadBytes(path);
        SetRational(bytes, TIFFTAG_XRESOLUTION, c.x, c.y);
        SetRational(bytes, TIFFTAG_YRESOLUTION, 150, 1);
        WriteBytes(path, bytes);
        const DecodedTiff decoded = DecodeTiff(path);
        ASSERT_TRUE(decoded.opened);
        EXPECT_DOUBLE_EQ(decoded.horizontalDpi, c.horizontal) << c.x << "/" << c.y;
        EXPECT_DOUBLE_EQ(decoded.verticalDpi, c.vertical);
    }
}

TEST_F(TiffReaderTest, PhotoshopResolutionInfo)
{
    TiffFixture f;
    f.resolutionUnit = RESUNIT_NONE;
    f.data = std::string(1, '\x80');
    f.photoshop = PhotoshopResource(1000, "abc") + ResolutionInfo(200, 250);
    DecodedTiff decoded = DecodeTiff(Fixture("ps.tif", f));
    ASSERT_TRUE(decoded.opened);
    EXPECT_DOUBLE_EQ(decoded.horizontalDpi, 200);
    EXPECT_DOUBLE_EQ(decoded.verticalDpi, 250);

    // A vertical resolution of 0 takes the horizontal one.
    f.photoshop = ResolutionInfo(180, 0);
    decoded = DecodeTiff(Fixture("ps.tif", f));
    EXPECT_DOUBLE_EQ(decoded.horizontalDpi, 180);
    EXPECT_DOUBLE_EQ(decoded.verticalDpi, 180);

    // Too short to hold both numbers, or a block whose sizes run past its
    // end: ignored, the tags' resolution stays.
    f.resolutionUnit = RESUNIT_INCH;
    f.xResolution = 120;
    f.yResolution = 60;
    const std::string shortInfo = PhotoshopResource(1005, std::string(8, '\x7F'));
    std::string overlong = ResolutionInfo(200, 200);
    RawStore(overlong, 8, 0x7FFFFFF0, 4, true);
    for (const std::string& block : {shortInfo, overlong}) {
        f.photoshop = block;
        decoded = DecodeTiff(Fixture("ps.tif", f));
        ASSERT_TRUE(decoded.opened);
        EXPECT_DOUBLE_EQ(decoded.horizontalDpi, 120);
        EXPECT_DOUBLE_EQ(decoded.verticalDpi, 60);
    }
}

std::unique_ptr<ImageInfo> ReadInfo(const std::string& path, FormatDecoder::ReadMode mode)
{
    auto info = std::make_unique<ImageInfo>();
    auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    TifCodec codec;
    FormatDecoder* decoder = codec.CreateDecoderFor(file);
    decoder->ResetImageInfo();
    const bool ok = decoder->ReadHeader(mode);
    if (ok)
        *info = *decoder->GetImageInfo();
    DeleteDecoder(&decoder);
    file->Close();
    return ok ? std::move(info) : nullptr;
}

bool HasExif(const ImageInfo& info, const char* key)
{
    knMetadata* metadata = info.GetMetadata();
    if (!metadata || !metadata->GetData())
        return false;
    const Exiv2::ExifData& exif = metadata->GetData()->exif;
    return exif.findKey(Exiv2::ExifKey(key)) != exif.end();
}

TEST_F(TiffReaderTest, MetadataAndOrientation)
{
    for (const char* options : {"-compress None", "-define tiff:tile-geometry=16x16"}) {
        const std::string path = Magick("rgb.ppm", options, "tagged.tif");
        ASSERT_EQ(0, RunTool("exiftool -q -overwrite_original -n -IFD0:Orientation=6 -IFD0:Make=TestCam "
                             "-XMP-tiff:Orientation=6 -IPTC:City=Lyon " +
                             Quoted(path)));
        const bool tiled = options[1] == 'd';

        std::unique_ptr<ImageInfo> header = ReadInfo(path, FormatDecoder::kModeHeader);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetMetadata(), nullptr) << "the header alone reads no metadata";

        std::unique_ptr<ImageInfo> info = ReadInfo(path, FormatDecoder::kModeMetadata);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->GetMetadata(), nullptr);
        EXPECT_TRUE(info->GetMetadata()->HasIptc());
        EXPECT_TRUE(HasExif(*info, "Exif.Image.Make"));
        // Both paths deliver the rows as stored and keep the orientation
        // for the document. (The RGBA reader's path used to drop it.)
        EXPECT_TRUE(HasExif(*info, "Exif.Image.Orientation")) << options;
        const Exiv2::XmpData& xmp = info->GetMetadata()->GetData()->xmp;
        EXPECT_NE(xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")), xmp.end()) << options;
        EXPECT_EQ(tiled, DecodeTiff(path).readWhole);
    }
}

namespace {

// R, G, B rows as a viewer shows them: turned by the Exif orientation
// (2 mirrored, 3 half a turn, 4 flipped, 5 transposed, 6 a quarter turn
// clockwise, 7 transversed, 8 a quarter turn anticlockwise).
std::string Oriented(const std::string& rgb, int width, int height, int orientation)
{
    const bool swap = orientation >= 5;
    const int w = swap ? height : width, h = swap ? width : height;
    std::string out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = width - 1 - x; break;
            case 3: sx = width - 1 - x; sy = height - 1 - y; break;
            case 4: sy = height - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = height - 1 - x; break;
            case 7: sx = width - 1 - y; sy = height - 1 - x; break;
            case 8: sx = width - 1 - y; sy = x; break;
            default: break;
            }
            out += rgb.substr((static_cast<size_t>(sy) * width + sx) * 3, 3);
        }
    return out;
}

} // namespace

// Every orientation, on the scanline path and on the RGBA reader's (tiled
// and plane-separated files): the rows as stored and the orientation kept,
// so that the picture, once turned by it, is what ImageMagick's
// -auto-orient shows. (The RGBA path used to mirror 5-8 where they are
// turned, and to drop the tag.)
TEST_F(TiffReaderTest, EveryOrientationEndsAsImageMagickShowsIt)
{
    for (const char* options : {"-compress None", "-define tiff:tile-geometry=16x16", "-interlace plane"}) {
        SCOPED_TRACE(options);
        // One file with an Orientation entry, whose value is then set in
        // place for each case.
        const std::string made = Magick("rgb.ppm", options, "made.tif");
        ASSERT_EQ(0, RunTool("exiftool -q -overwrite_original -n -IFD0:Orientation=1 " + Quoted(made)));
        const std::string bytes = ReadBytes(made);
        const RawDirectory directory = FirstRawDirectory(bytes);
        const RawEntry* entry = directory.Find(TIFFTAG_ORIENTATION);
        ASSERT_NE(entry, nullptr);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(orientation);
            std::string oriented = bytes;
            RawStore(oriented, entry->position + 8, static_cast<uint32_t>(orientation), 2, IsBigEndianTiff(bytes));
            const std::string path = folder.File("oriented.tif");
            WriteBytes(path, oriented);
            const DecodedTiff decoded = DecodeTiff(path, PixelFormat(kPixelFormatBgr24));
            ASSERT_TRUE(decoded.opened) << decoded.message;
            EXPECT_EQ(decoded.readWhole, options[1] != 'c');
            EXPECT_EQ(decoded.orientation, orientation);
            ASSERT_EQ(decoded.width, kWidth);
            const std::string shown = MagickPixels(path, "rgb", 8, "-auto-orient");
            ASSERT_EQ(shown.size(), decoded.pixels.size());
            EXPECT_TRUE(Oriented(decoded.pixels, kWidth, kHeight, orientation) == shown);
        }
    }
}

// A tiled or plane-separated file cut short is refused, as a striped one is
// (libtiff's RGBA reader, which reads those, stops at the first damaged
// tile or strip). It used to open, most of its pixels wrong.
TEST_F(TiffReaderTest, CutTiledAndPlanarFilesAreRefusedLikeStripedOnes)
{
    HandBuiltTiff layout;
    layout.width = 64;
    layout.height = 48;
    for (uint32_t y = 0; y < layout.height; ++y)
        for (uint32_t x = 0; x < layout.width; ++x) {
            layout.pixels += static_cast<char>(x * 4 + y);
            layout.pixels += static_cast<char>((x * y * 13) & 0xFF);
            layout.pixels += static_cast<char>(255 - y * 5);
        }
    struct Case {
        const char* name;
        uint32_t rowsPerStrip, tileSize;
        bool planes;
    };
    for (const Case& c : {Case{"strips", 8, 0, false}, Case{"tiles", 0, 16, false}, Case{"planes", 8, 0, true}}) {
        SCOPED_TRACE(c.name);
        HandBuiltTiff tiff = layout;
        tiff.rowsPerStrip = c.rowsPerStrip;
        tiff.tileSize = c.tileSize;
        tiff.planes = c.planes;
        const std::string bytes = tiff.Build();
        const std::string whole = folder.File("whole.tif");
        WriteBytes(whole, bytes);
        const DecodedTiff full = DecodeTiff(whole, PixelFormat(kPixelFormatBgr24));
        ASSERT_TRUE(full.opened) << full.message;
        ASSERT_TRUE(full.rowsRead);
        EXPECT_TRUE(full.pixels == MagickPixels(whole, "rgb", 8));

        const std::string cut = folder.File("cut.tif");
        WriteBytes(cut, bytes.substr(0, bytes.size() * 6 / 10));
        const DecodedTiff damaged = DecodeTiff(cut, PixelFormat(kPixelFormatBgr24));
        EXPECT_FALSE(damaged.opened && damaged.rowsRead);
        // The reason: libtiff's read error, or that the file ends early.
        EXPECT_FALSE(damaged.message.empty());
    }
}

// A small file can declare a huge image whose strips or tiles all point at
// the same few bytes: by the most its compression can expand (here
// Deflate, about 1032 to 1) the file cannot hold the image, which is
// refused before anything is decoded or allocated (the RGBA path would
// take 3.6 GB for this one). So is a plain file shorter than its data.
TEST_F(TiffReaderTest, ImagesTheFileCannotHoldAreRefusedBeforeDecoding)
{
    HandBuiltTiff shared;
    shared.width = 30000;
    shared.height = 30000;
    shared.tileSize = 512;
    shared.shareFirst = true;
    const std::string path = folder.File("shared.tif");
    WriteBytes(path, shared.Build());
    ASSERT_LT(ReadBytes(path).size(), 200000u);
    const DecodedTiff huge = DecodeTiff(path);
    EXPECT_FALSE(huge.opened);
    EXPECT_EQ(huge.message, "Damaged file: its data cannot hold an image of 30000 x 30000 pixels");

    // Uncompressed strips: the exact bytes.
    TiffFixture fixture;
    fixture.width = 4;
    fixture.height = 3;
    fixture.data = std::string(12, '\x40');
    const std::string plain = Fixture("plain.tif", fixture);
    ASSERT_TRUE(DecodeTiff(plain).opened);
    std::string bytes = ReadBytes(plain);
    const RawDirectory directory = FirstRawDirectory(bytes);
    RawStore(bytes, directory.Find(TIFFTAG_IMAGELENGTH)->position + 8, 30000, 4, false);
    WriteBytes(plain, bytes);
    const DecodedTiff tall = DecodeTiff(plain);
    EXPECT_FALSE(tall.opened);
    EXPECT_EQ(tall.message, "Damaged file: its data cannot hold an image of 4 x 30000 pixels");
}

// A large image that its data can hold opens, however little that data is:
// 30000 x 20000 of one gray in Deflate strips of 600 KB.
TEST_F(TiffReaderTest, LargeImagesOfLittleDataOpen)
{
    const std::string path = folder.File("large.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const uint32_t width = 30000, height = 20000, rows = 64;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 9);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows);
    // One strip compressed once, stored for every strip.
    const std::string strip(static_cast<size_t>(width) * rows, '\x80');
    uLongf length = compressBound(static_cast<uLong>(strip.size()));
    std::string packed(length, '\0');
    ASSERT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(&packed[0]), &length,
                              reinterpret_cast<const Bytef*>(strip.data()), static_cast<uLong>(strip.size()), 9));
    packed.resize(length);
    const uint32_t strips = (height + rows - 1) / rows;
    for (uint32_t i = 0; i < strips; ++i) {
        std::string piece = packed;
        if (i + 1 == strips && height % rows) {
            // The last strip holds fewer rows.
            const std::string last(static_cast<size_t>(width) * (height % rows), '\x80');
            uLongf lastLength = compressBound(static_cast<uLong>(last.size()));
            piece.assign(lastLength, '\0');
            compress2(reinterpret_cast<Bytef*>(&piece[0]), &lastLength, reinterpret_cast<const Bytef*>(last.data()),
                      static_cast<uLong>(last.size()), 9);
            piece.resize(lastLength);
        }
        ASSERT_GE(TIFFWriteRawStrip(tiff, i, &piece[0], static_cast<tmsize_t>(piece.size())), 0);
    }
    TIFFClose(tiff);

    auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    TifCodec codec;
    FormatDecoder* decoder = codec.CreateDecoderFor(file);
    ASSERT_TRUE(decoder->Open()) << GetLastCodecMessage().c_str();
    EXPECT_EQ(decoder->GetImageInfo()->GetWidth(), 30000);
    ScanLine line(*decoder->GetImageInfo());
    ASSERT_TRUE(decoder->ReadNextLine(line));
    EXPECT_EQ(line.GetDataConst()[29999], 0x80);
    DeleteDecoder(&decoder);
    file->Close();
}

TEST_F(TiffReaderTest, IccProfileIsKeptWhenItFitsTheRows)
{
    // One profile for the file and the comparison: its header holds the
    // time it was made.
    const std::string srgb = SrgbProfile();
    const std::string profile = folder.File("srgb.icc");
    WriteBytes(profile, srgb);
    for (const char* options : {"-compress None", "-colorspace Gray"}) {
        const std::string path = Magick("rgb.ppm", options, "icc.tif");
        ASSERT_EQ(0, RunTool("exiftool -q -overwrite_original '-ICC_Profile<=" + profile + "' " + Quoted(path)));
        std::unique_ptr<ImageInfo> info = ReadInfo(path, FormatDecoder::kModeHeader);
        ASSERT_NE(info, nullptr);
        const IccProfile* icc = info->GetIccProfile();
        if (info->GetPixelFormat().IsIndex(10)) {
            EXPECT_EQ(icc, nullptr) << "an RGB profile does not describe gray rows";
        } else {
            ASSERT_NE(icc, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(icc->GetData()), icc->GetSize()), srgb);
        }
    }
}

// Counts the warnings libtiff's handler passes on.
int g_warnings = 0;
void CountWarning(const char*)
{
    ++g_warnings;
}

TEST_F(TiffReaderTest, HeaderWarningsOfAFileReadAgainAreNotRepeated)
{
    // A tag libtiff does not know makes it warn while reading the header.
    TiffFixture f;
    f.data = std::string(1, '\x80');
    const std::string first = Fixture("unknown-tag.tif", f);
    std::string bytes = ReadBytes(first);
    RawDirectory directory = FirstRawDirectory(bytes);
    const RawEntry& last = directory.entries.back();
    RawStore(bytes, last.position, 65000, 2, false);
    WriteBytes(first, bytes);
    const std::string second = folder.File("unknown-tag-2.tif");
    WriteBytes(second, bytes);

    InstallTiffMessageHandlers();
    SetCodecWarningCallback(&CountWarning);
    g_warnings = 0;
    ASSERT_NE(ReadInfo(first, FormatDecoder::kModeHeader), nullptr);
    const int once = g_warnings;
    EXPECT_GT(once, 0);
    ASSERT_NE(ReadInfo(first, FormatDecoder::kModeHeader), nullptr);
    EXPECT_EQ(g_warnings, once) << "the same file again";
    EXPECT_TRUE(DecodeTiff(first).opened);
    EXPECT_EQ(g_warnings, once) << "opening the file just described";
    ASSERT_NE(ReadInfo(second, FormatDecoder::kModeHeader), nullptr);
    EXPECT_EQ(g_warnings, 2 * once) << "another file";
    SetCodecWarningCallback(nullptr);
}

TEST_F(TiffReaderTest, TheReaderKeepsLibtiffsMessages)
{
    TiffFixture f;
    f.data = std::string(1, '\x80');
    const std::string plain = Fixture("plain.tif", f);
    std::string bytes = ReadBytes(plain);
    RawDirectory directory = FirstRawDirectory(bytes);
    RawStore(bytes, directory.entries.back().position, 65000, 2, false);
    const std::string odd = folder.File("odd-tag.tif");
    WriteBytes(odd, bytes);

    struct Case {
        const std::string* path;
        bool warned;
    };
    for (const Case& c : {Case{&odd, true}, Case{&plain, false}}) {
        ClearLastCodecMessage();
        auto* file = new wxQelFile(c.path->c_str(), QelFile::kModeRead);
        TifCodec codec;
        FormatDecoder* decoder = codec.CreateDecoderFor(file);
        decoder->ResetImageInfo();
        EXPECT_TRUE(decoder->ReadHeader(FormatDecoder::kModeHeader)) << *c.path;
        const std::string kept = decoder->GetLastMessage().c_str();
        if (c.warned)
            EXPECT_NE(kept.find("65000"), std::string::npos) << kept;
        else
            EXPECT_EQ(kept, "");
        EXPECT_EQ(kept, GetLastCodecMessage().c_str());
        DeleteDecoder(&decoder);
        file->Close();
    }
}

std::string Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    string text = FormatTiffMessage(format, arguments);
    va_end(arguments);
    return text.c_str();
}

TEST(TiffMessages, FormattingCutsAndDrops)
{
    EXPECT_EQ(Format("%s: Cannot read %d", "", 7), "Cannot read 7");
    EXPECT_EQ(Format("name.tif: fine"), "name.tif: fine");
    const std::string longText(2000, 'x');
    EXPECT_EQ(Format("%s", longText.c_str()), std::string(kTiffMessageLimit, 'x'));
    EXPECT_TRUE(IsIgnoredTiffMessage("ReferenceBlackWhite: Rational with zero denominator (num = 3)"));
    EXPECT_FALSE(IsIgnoredTiffMessage("XResolution: Rational with zero denominator (num = 3)"));
    EXPECT_FALSE(IsIgnoredTiffMessage("ReferenceBlackWhite: bad count"));
}

} // namespace
