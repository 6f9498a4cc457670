// The TGA reader on hand-built files (origins, ID field, colour maps with a
// first index, run-length packets) and on files ImageMagick makes; the
// writer's header and rows, its limits and round trips through both readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/bmpcodec.h"
#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/imageinfo.h"
#include "formats/tgacodec.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/scriptedfile.h"
#include "foundation/memfile.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/tests/tempfolder.h"

namespace {

// A TGA file put together field by field.
struct TgaFile {
    std::string id;
    int colorMapType = 0;
    int imageType = 2;
    int first = 0;
    int length = 0;
    int entryBits = 0;
    int width = 2;
    int height = 1;
    int depth = 24;
    int descriptor = 0x20;
    std::string colorMap;
    std::string pixels;

    std::string Build() const
    {
        return Bytes({static_cast<int>(id.size()), colorMapType, imageType}) + Le16(first) + Le16(length) +
               Bytes({entryBits}) + Le16(0) + Le16(0) + Le16(width) + Le16(height) + Bytes({depth, descriptor}) +
               id + colorMap + pixels;
    }
};

TgaFile TrueColor(int width, int height, int depth, int descriptor, std::string pixels, int imageType = 2)
{
    TgaFile file;
    file.imageType = imageType;
    file.width = width;
    file.height = height;
    file.depth = depth;
    file.descriptor = descriptor;
    file.pixels = std::move(pixels);
    return file;
}

const TgaCodec kCodec;

} // namespace

TEST(TgaReader, EachOriginGivesTheSamePicture)
{
    // Four pixels in file order; the picture is A B over C D.
    struct Layout {
        int descriptor;
        std::vector<int> order; // file position of A, B, C, D
    };
    const Layout layouts[] = {
        {0x00, {2, 3, 0, 1}}, // bottom-left
        {0x10, {3, 2, 1, 0}}, // bottom-right
        {0x20, {0, 1, 2, 3}}, // top-left
        {0x30, {1, 0, 3, 2}}, // top-right
    };
    for (bool gray : {false, true}) {
        const int bytes = gray ? 1 : 3;
        const std::vector<std::string> picture = gray
            ? std::vector<std::string>{Bytes({1}), Bytes({2}), Bytes({3}), Bytes({4})}
            : std::vector<std::string>{Bytes({1, 2, 3}), Bytes({4, 5, 6}), Bytes({7, 8, 9}), Bytes({10, 11, 12})};
        const std::vector<std::string> rows = {picture[0] + picture[1], picture[2] + picture[3]};
        for (const Layout& layout : layouts) {
            std::string stored(4 * bytes, '\0');
            for (int p = 0; p < 4; ++p)
                stored.replace(layout.order[p] * bytes, bytes, picture[p]);
            for (bool runLength : {false, true}) {
                SCOPED_TRACE(testing::Message() << "gray " << gray << " descriptor " << layout.descriptor
                                                << " run-length " << runLength);
                // Run-length: one raw packet of four pixels across both rows.
                const std::string pixels = runLength ? Bytes({0x03}) + stored : stored;
                const int type = (gray ? 3 : 2) + (runLength ? 8 : 0);
                DecodedImage image =
                    DecodeBytes(kCodec, TrueColor(2, 2, gray ? 8 : 24, layout.descriptor, pixels, type).Build());
                ASSERT_TRUE(image.opened) << image.openMessage;
                EXPECT_EQ(image.formatIndex, gray ? 10 : 20);
                EXPECT_EQ(image.rows, rows);
            }
        }
    }
}

TEST(TgaReader, PixelFormatsByTypeDepthAndAlphaBits)
{
    struct Case {
        int type, depth, alphaBits, format;
        std::string pixels, row;
    };
    const std::string two16 = Le16(0xFFFF) + Le16(0x3F00);
    const std::vector<Case> cases = {
        {2, 16, 0, 16, two16, two16},
        {2, 15, 0, 16, two16, two16},
        {2, 16, 1, 17, two16, two16},
        {2, 16, 4, 15, two16, two16},
        {2, 24, 0, 20, Bytes({1, 2, 3, 4, 5, 6}), Bytes({1, 2, 3, 4, 5, 6})},
        // Without alpha bits the fourth byte is no alpha: rows come opaque.
        {2, 32, 0, 21, Bytes({1, 2, 3, 0, 4, 5, 6, 9}), Bytes({1, 2, 3, 255, 4, 5, 6, 255})},
        {2, 32, 8, 22, Bytes({1, 2, 3, 0, 4, 5, 6, 9}), Bytes({1, 2, 3, 0, 4, 5, 6, 9})},
        {3, 8, 0, 10, Bytes({7, 200}), Bytes({7, 200})},
        {3, 16, 0, 11, two16, two16},
        {3, 16, 8, 12, Bytes({7, 128, 200, 255}), Bytes({7, 128, 200, 255})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.depth << "/" << c.alphaBits);
        DecodedImage image = DecodeBytes(kCodec, TrueColor(2, 1, c.depth, 0x20 | c.alphaBits, c.pixels, c.type).Build());
        ASSERT_TRUE(image.opened) << image.openMessage;
        EXPECT_EQ(image.formatIndex, c.format);
        EXPECT_EQ(image.rows, std::vector<std::string>{c.row});
        EXPECT_EQ(image.horizontalDpi, 96);
        EXPECT_EQ(image.verticalDpi, 96);
    }
}

TEST(TgaReader, ColourMapWithIdFieldAndFirstIndex)
{
    // A 20-byte ID, then a 32-bit map stored from index 2 on: pixel values
    // 2, 3 and 4 name its three entries; their alpha is dropped.
    TgaFile file;
    file.id = std::string(20, 'x');
    file.colorMapType = 1;
    file.imageType = 1;
    file.first = 2;
    file.length = 3;
    file.entryBits = 32;
    file.colorMap = Bytes({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    file.width = 3;
    file.depth = 8;
    file.pixels = Bytes({2, 4, 3});
    const std::string mapped = Bytes({10, 20, 30, 90, 100, 110, 50, 60, 70});
    DecodedImage image = DecodeBytes(kCodec, file.Build());
    ASSERT_TRUE(image.opened) << image.openMessage;
    EXPECT_EQ(image.formatIndex, 20);
    EXPECT_EQ(image.rows, std::vector<std::string>{mapped});
    EXPECT_EQ(image.openMessage, "");

    // 16-bit indices, little-endian.
    TgaFile wide = file;
    wide.depth = 16;
    wide.pixels = Le16(2) + Le16(4) + Le16(3);
    image = DecodeBytes(kCodec, wide.Build());
    ASSERT_TRUE(image.opened) << image.openMessage;
    EXPECT_EQ(image.rows, std::vector<std::string>{mapped});

    // Run-length coded: a run of three.
    TgaFile coded = file;
    coded.imageType = 9;
    coded.pixels = Bytes({0x82, 3});
    image = DecodeBytes(kCodec, coded.Build());
    ASSERT_TRUE(image.opened) << image.openMessage;
    EXPECT_EQ(image.rows, std::vector<std::string>{Bytes({50, 60, 70, 50, 60, 70, 50, 60, 70})});

    // Values outside the stored entries (below the first index, past the
    // end) give black and a warning.
    TgaFile outside = file;
    outside.pixels = Bytes({1, 3, 5});
    image = DecodeBytes(kCodec, outside.Build());
    ASSERT_TRUE(image.opened) << image.openMessage;
    EXPECT_EQ(image.rows, std::vector<std::string>{Bytes({0, 0, 0, 50, 60, 70, 0, 0, 0})});
    EXPECT_EQ(image.openMessage, "Color map index out of range");

    // A 24-bit map.
    TgaFile map24 = file;
    map24.entryBits = 24;
    map24.colorMap = Bytes({10, 20, 30, 50, 60, 70, 90, 100, 110});
    image = DecodeBytes(kCodec, map24.Build());
    ASSERT_TRUE(image.opened) << image.openMessage;
    EXPECT_EQ(image.rows, std::vector<std::string>{mapped});
}

TEST(TgaReader, TrueColourImagesSkipTheirColourMap)
{
    for (int entryBits : {24, 32, 16}) {
        SCOPED_TRACE(entryBits);
        TgaFile file = TrueColor(1, 1, 24, 0x20, Bytes({1, 2, 3}));
        file.colorMapType = 1;
        file.length = 2;
        file.entryBits = entryBits;
        file.colorMap = std::string(2 * (entryBits / 8), '\x55');
        DecodedImage image = DecodeBytes(kCodec, file.Build());
        ASSERT_TRUE(image.opened) << image.openMessage;
        EXPECT_EQ(image.rows, std::vector<std::string>{Bytes({1, 2, 3})});
    }
}

TEST(TgaReader, RunLengthPackets)
{
    // 200-pixel rows, each a run of 128 and a raw packet of 72.
    std::string literal;
    for (int i = 0; i < 72; ++i)
        literal += static_cast<char>(i);
    const std::string row = std::string(128, '\x07') + literal;
    const std::string packets = Bytes({0xFF, 7, 0x47}) + literal;
    DecodedImage wide = DecodeBytes(kCodec, TrueColor(200, 2, 8, 0x20, packets + packets, 11).Build());
    ASSERT_TRUE(wide.opened) << wide.openMessage;
    EXPECT_EQ(wide.rows, (std::vector<std::string>{row, row}));

    struct Case {
        const char* name;
        int width, height;
        std::string packets;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"a run carries over into the next row", 3, 2, Bytes({0x83, 9, 0x01, 5, 6}),
         {Bytes({9, 9, 9}), Bytes({9, 5, 6})}},
        {"a raw packet carries over into the next row", 2, 2, Bytes({0x02, 1, 2, 3, 0x80, 4}),
         {Bytes({1, 2}), Bytes({3, 4})}},
        {"a run past the last pixel is cut", 2, 1, Bytes({0x84, 9}), {Bytes({9, 9})}},
        {"each row with its own packets", 2, 2, Bytes({0x81, 1, 0x81, 2}), {Bytes({1, 1}), Bytes({2, 2})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = DecodeBytes(kCodec, TrueColor(c.width, c.height, 8, 0x20, c.packets, 11).Build());
        ASSERT_TRUE(image.opened) << image.openMessage;
        EXPECT_EQ(image.rows, c.rows);
    }

    // 24-bit run-length pixels, bottom-up.
    DecodedImage colour =
        DecodeBytes(kCodec, TrueColor(2, 2, 24, 0x00, Bytes({0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9}), 10).Build());
    ASSERT_TRUE(colour.opened) << colour.openMessage;
    EXPECT_EQ(colour.rows, (std::vector<std::string>{Bytes({4, 5, 6, 7, 8, 9}), Bytes({1, 2, 3, 1, 2, 3})}));
}

TEST(TgaReader, RefusesWhatItCannotRead)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    auto with = [](TgaFile file, auto change) {
        change(file);
        return file.Build();
    };
    const TgaFile base = TrueColor(2, 1, 24, 0x20, Bytes({1, 2, 3, 4, 5, 6}));
    TgaFile mapped;
    mapped.colorMapType = 1;
    mapped.imageType = 1;
    mapped.length = 2;
    mapped.entryBits = 24;
    mapped.colorMap = Bytes({1, 2, 3, 4, 5, 6});
    mapped.depth = 8;
    mapped.pixels = Bytes({0, 1});

    const std::vector<Case> cases = {
        {"empty file", "", "File truncated"},
        {"shorter than the header", base.Build().substr(0, 17), "File truncated"},
        {"width 0", with(base, [](TgaFile& f) { f.width = 0; }), "Unknown header"},
        {"height 0", with(base, [](TgaFile& f) { f.height = 0; }), "Unknown header"},
        {"pixel depth 0", with(base, [](TgaFile& f) { f.depth = 0; }), "Unknown image type"},
        {"pixel depth 40", with(base, [](TgaFile& f) { f.depth = 40; }), "Unknown image type"},
        {"3 alpha bits", with(base, [](TgaFile& f) { f.descriptor = 0x23; }), "Unknown image type"},
        {"descriptor bit 6", with(base, [](TgaFile& f) { f.descriptor = 0x60; }), "Unknown image type"},
        {"colour map type 2", with(base, [](TgaFile& f) { f.colorMapType = 2; }), "Unknown image type"},
        {"image type 16", with(base, [](TgaFile& f) { f.imageType = 16; }), "Unknown image type"},
        {"image type 0 (no image)", with(base, [](TgaFile& f) { f.imageType = 0; }), "Unknown image type"},
        {"image type 4", with(base, [](TgaFile& f) { f.imageType = 4; }), "Unknown image type"},
        {"16 bits with 8 alpha bits", TrueColor(1, 1, 16, 0x28, Le16(0)).Build(), "Unknown image type"},
        {"24-bit gray", TrueColor(1, 1, 24, 0x20, Bytes({1, 2, 3}), 3).Build(), "Unknown image type"},
        {"8-bit true colour", TrueColor(1, 1, 8, 0x20, Bytes({1})).Build(), "Unknown image type"},
        {"colour-mapped without a map", with(mapped, [](TgaFile& f) { f.colorMapType = 0; }), "Unknown image type"},
        {"colour map of 16-bit entries", with(mapped, [](TgaFile& f) { f.entryBits = 16; f.colorMap = "abcd"; }),
         "Unknown image type"},
        {"ID field past the end", with(base, [](TgaFile& f) { f.pixels.clear(); f.id = "x"; }).substr(0, 18),
         "File truncated"},
        {"colour map cut short", mapped.Build().substr(0, 18 + 4), "File truncated"},
        {"pixels cut short", base.Build().substr(0, 18 + 5), "File truncated"},
        {"raw packet cut short", TrueColor(4, 1, 8, 0x20, Bytes({0x03, 1, 2}), 11).Build(), "File truncated"},
        {"run packet without its pixel", TrueColor(4, 1, 8, 0x20, Bytes({0x83}), 11).Build(), "File truncated"},
        {"huge run-length image with almost no data", TrueColor(65535, 65535, 32, 0x28, Bytes({0xFF, 1, 2, 3, 4}), 10).Build(),
         "File truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = DecodeBytes(kCodec, c.bytes);
        EXPECT_FALSE(image.opened);
        EXPECT_EQ(image.openMessage, c.message);
    }
}

TEST(TgaReader, ProbeLooksAtTheHeaderOnly)
{
    std::string message;
    // The probe does not read past the header: the missing pixels and an
    // unusable format are found when the image is opened.
    EXPECT_TRUE(ReadHeaderOnly(kCodec, TrueColor(2, 2, 24, 0, "").Build(), FormatDecoder::kModeProbe, &message));
    EXPECT_TRUE(ReadHeaderOnly(kCodec, TrueColor(2, 2, 8, 0, "").Build(), FormatDecoder::kModeProbe, &message));
    EXPECT_FALSE(ReadHeaderOnly(kCodec, TrueColor(2, 2, 8, 0, "").Build(), FormatDecoder::kModeHeader, &message));
    EXPECT_EQ(message, "Unknown image type");
    // Other formats' signatures are not TGA headers.
    for (const std::string& other : {std::string("BM") + std::string(60, '\0'), std::string("GIF89a") + std::string(20, '\0'),
                                     std::string("\x89PNG\r\n\x1a\n") + std::string(20, '\0'),
                                     std::string("\xFF\xD8\xFF\xE0") + std::string(20, '\0'),
                                     std::string("II*\0", 4) + std::string(20, '\0')}) {
        EXPECT_FALSE(ReadHeaderOnly(kCodec, other, FormatDecoder::kModeProbe, nullptr));
    }
}

// ----------------------------------------------------------------- writer

TEST(TgaWriter, HeaderAndRowsPerFormat)
{
    struct Case {
        int format;
        std::string row;
        int type, depth, descriptor;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {10, Bytes({1, 2}), 3, 8, 0x20, Bytes({1, 2})},
        {20, Bytes({1, 2, 3, 4, 5, 6}), 2, 24, 0x20, Bytes({1, 2, 3, 4, 5, 6})},
        // The spare byte is written opaque: some readers take it for alpha.
        {21, Bytes({1, 2, 3, 0, 4, 5, 6, 7}), 2, 32, 0x20, Bytes({1, 2, 3, 255, 4, 5, 6, 255})},
        {22, Bytes({1, 2, 3, 0, 4, 5, 6, 7}), 2, 32, 0x28, Bytes({1, 2, 3, 0, 4, 5, 6, 7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TestPicture picture{2, 2, c.format, 300, {c.row, c.row}};
        std::string written;
        ASSERT_TRUE(WritePicture(kCodec, picture, "", written));
        // No ID, no colour map, origin 0, 2 x 2; rows top first.
        const std::string header = Bytes({0, 0, c.type}) + std::string(9, '\0') + Le16(2) + Le16(2) +
                                   Bytes({c.depth, c.descriptor});
        EXPECT_EQ(written, header + c.stored + c.stored);

        DecodedImage back = DecodeBytes(kCodec, written);
        ASSERT_TRUE(back.opened) << back.openMessage;
        EXPECT_EQ(back.formatIndex, c.format);
        EXPECT_EQ(back.rows[0], c.stored);
    }
}

TEST(TgaWriter, RefusesImagesWiderThanItsFields)
{
    struct Case {
        int32_t width, height;
        bool opens;
    };
    for (const Case& c : {Case{70000, 1, false}, Case{1, 65501, false}, Case{65500, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ClearLastCodecMessage();
        ImageInfo info;
        info.Set(c.width, c.height, PixelFormat(20), 0, 0);
        ScriptedFileLog log;
        TgaEncoder encoder;
        EXPECT_EQ(encoder.Open(new ScriptedFile(log), info, 1, 1), c.opens);
        encoder.Close();
        EXPECT_TRUE(log.closed);
        if (c.opens) {
            EXPECT_EQ(log.bytes.substr(12, 2), Le16(65500));
        } else {
            EXPECT_TRUE(log.bytes.empty());
            EXPECT_STREQ(GetLastCodecMessage().c_str(), "Image is too large for image format");
        }
    }
}

TEST(TgaWriter, ReportsWriteErrors)
{
    ImageInfo info;
    info.Set(2, 1, PixelFormat(20), 0, 0);
    for (uint64_t capacity : {uint64_t(5), uint64_t(18 + 3)}) {
        SCOPED_TRACE(capacity);
        ClearLastCodecMessage();
        ScriptedFileLog log;
        TgaEncoder encoder;
        bool ok = encoder.Open(new ScriptedFile(log, ScriptedFile::FullAfter(capacity)), info, 1, 1);
        if (ok) {
            std::string row = Bytes({1, 2, 3, 4, 5, 6});
            ScanLine line(2, PixelFormat(20), &row[0], nullptr);
            ok = encoder.WriteLine(line);
        }
        EXPECT_FALSE(ok);
        EXPECT_STREQ(GetLastCodecMessage().c_str(), "File write error");
        encoder.Close();
        EXPECT_TRUE(log.closed);
    }
}

// ------------------------------------------------------------ ImageMagick

namespace {

class TgaImageMagickTest : public MagickPicturesTest {
protected:
    std::string Make(bool alpha, const std::string& options)
    {
        const std::string path = m_folder.File("made.tga");
        EXPECT_EQ(0, RunImageMagick("'" + (alpha ? m_alpha : m_colour) + "' " + options + " '" + path + "'"));
        return path;
    }
};

struct MadeTga {
    const char* name;
    bool alpha;
    const char* options;
    int format;
};

const MadeTga kMadeFiles[] = {
    {"true colour", false, "", 20},
    {"true colour, run-length", false, "-compress RLE", 20},
    {"with alpha", true, "", 22},
    {"with alpha, run-length", true, "-compress RLE", 22},
    {"colour-mapped", false, "-type Palette", 20},
    {"colour-mapped, run-length", false, "-type Palette -compress RLE", 20},
    {"gray", false, "-type Grayscale", 10},
    {"gray, run-length", false, "-type Grayscale -compress RLE", 10},
};

} // namespace

TEST_F(TgaImageMagickTest, PixelsMatchImageMagicksDecode)
{
    for (const MadeTga& made : kMadeFiles) {
        SCOPED_TRACE(made.name);
        const std::string path = Make(made.alpha, made.options);
        // ImageMagick keeps the rows in file order and notes the origin;
        // turned by it, the picture is the one the file describes.
        const std::string reference = ImageMagickRgba(path, true);
        ASSERT_FALSE(reference.empty());
        DecodedImage image = DecodeBytes(kCodec, ReadBytes(path), 22);
        ASSERT_TRUE(image.opened) << image.openMessage;
        EXPECT_EQ(DecodeBytes(kCodec, ReadBytes(path)).formatIndex, made.format);
        EXPECT_EQ(image.FailedRows(), 0);
        EXPECT_EQ(ArgbRowsToRgba(image), reference);
    }
}

TEST_F(TgaImageMagickTest, TruncatedFilesReportTruncation)
{
    for (const MadeTga& made : kMadeFiles) {
        SCOPED_TRACE(made.name);
        const std::string path = Make(made.alpha, made.options);
        const std::string whole = ReadBytes(path);
        DecodedImage full = DecodeBytes(kCodec, whole);
        ASSERT_TRUE(full.opened);
        for (size_t length : {size_t(0), size_t(10), size_t(17), size_t(30), whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(length);
            const std::string cutPath = m_folder.File("cut.tga");
            ASSERT_EQ(0, CutCopy(path, length, cutPath));
            DecodedImage cut = DecodeBytes(kCodec, ReadBytes(cutPath));
            // The whole image is decoded when the file opens: a cut file
            // either misses data or loses nothing that was needed.
            if (cut.opened) {
                EXPECT_EQ(cut.rows, full.rows);
            } else {
                EXPECT_EQ(cut.openMessage, "File truncated");
            }
        }
    }
}

TEST_F(TgaImageMagickTest, EveryWriterFormatRoundTrips)
{
    const std::vector<TestPicture> pictures = {
        {3, 2, 10, 0, {Bytes({0, 128, 255}), Bytes({1, 2, 3})}},
        {3, 2, 20, 0, {Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255}), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})}},
        {3, 2, 21, 0, {Bytes({255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}), Bytes({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0})}},
        {3, 2, 22, 0,
         {Bytes({255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64}), Bytes({1, 2, 3, 0, 4, 5, 6, 1, 7, 8, 9, 200})}},
    };
    for (const TestPicture& picture : pictures) {
        SCOPED_TRACE(picture.formatIndex);
        const std::string path = m_folder.File("written.tga");
        std::string written;
        ASSERT_TRUE(WritePicture(kCodec, picture, path, written));
        const std::string expected = PictureRgba(picture);
        EXPECT_EQ(ImageMagickRgba(path), expected);
        DecodedImage back = DecodeBytes(kCodec, written, 22);
        ASSERT_TRUE(back.opened) << back.openMessage;
        EXPECT_EQ(ArgbRowsToRgba(back), expected);
        EXPECT_EQ(DecodeBytes(kCodec, written).formatIndex, picture.formatIndex);
    }
}

TEST(TgaAndBmpDetection, ContentDecidesBetweenTheTwo)
{
    // Registered in the application's order: BMP before TGA, whose header
    // has no signature.
    ShutdownCodecs();
    RegisterCodec(&CreateBmpCodec);
    RegisterCodec(&CreateTgaCodec);
    const std::string bmp = "BM" + Le32(58) + Le32(0) + Le32(54) + Le32(40) + Le32(1) + Le32(1) + Le16(1) +
                            Le16(24) + std::string(24, '\0') + Bytes({1, 2, 3, 0});
    const std::string tga = TrueColor(1, 1, 24, 0x20, Bytes({1, 2, 3})).Build();
    struct Case {
        std::string bytes;
        uint32_t typeCode; // 0: no codec
    };
    for (const Case& c : {Case{bmp, FourCharCode("BMP ")}, Case{tga, FourCharCode("TPIC")},
                          Case{"not an image at all", 0}}) {
        MemFile* file = MemFileWith(c.bytes);
        FormatCodec* codec = DetectCodec(file);
        if (c.typeCode) {
            ASSERT_NE(codec, nullptr);
            EXPECT_EQ(codec->GetTypeCode(), c.typeCode);
        } else {
            EXPECT_EQ(codec, nullptr);
        }
        EXPECT_EQ(file->Tell(), 0);
        file->Close();
    }
    EXPECT_EQ(std::string(BuildSaveFileFilter().c_str()),
              "BMP - Windows Bitmap (*.bmp;*.dib)|*.bmp;*.dib;*.bmp|"
              "TGA - Truevision Targa (*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst)|*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst;*.tga");
    EXPECT_EQ(FindCodecByExtension("DIB"), GetCodec(0));
    EXPECT_EQ(FindCodecByExtension("vst"), GetCodec(1));
    ShutdownCodecs();
}
