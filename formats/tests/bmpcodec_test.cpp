// The BMP reader on hand-built files of every header size, depth, mask
// layout and compression, and on files ImageMagick makes; the writer's
// bytes, its limits and round trips through both readers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "formats/bmpcodec.h"
#include "formats/codecmessages.h"
#include "formats/imageinfo.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/scriptedfile.h"
#include "foundation/memfile.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/tests/tempfolder.h"

namespace {

// A BMP file put together field by field. The masks follow a 40-byte
// header and lie inside larger ones, from byte 40 of the header on.
struct BmpFile {
    // Build writes the 12-byte layout for 12 and the 40-byte field order for any other value,
    // filled up with zeros when the size is above 40. A size such as 20 therefore changes just the
    // declared number, not the fields after it.
    uint32_t headerSize = 40;
    int32_t width = 2;
    // A negative height means that the rows are stored top first; Build writes it with its sign.
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    // 0 stands for the full palette of the depth, for example 256 entries at 8 bits.
    uint32_t colorsUsed = 0;
    // In the order red, green, blue, then alpha where the header has room for it. Build leaves
    // them out of a 12-byte header.
    std::vector<uint32_t> masks;
    std::string palette;
    // Rows in stored order, already padded by the caller, or RLE codes; Build adds no padding of
    // its own.
    std::string pixels;
    // A value from 0 up goes into the offset field as it is, while the pixel bytes stay where they
    // are. That lets a test declare an offset that contradicts the layout.
    int64_t pixelOffset = -1; // right after the palette

    // Joins the 14-byte file header, the information header with its masks, the palette and the
    // pixels. With a 40-byte header and 256 palette entries the pixels begin at 14 + 40 + 1024 =
    // 1078.
    std::string Build() const
    {
        std::string info;
        if (headerSize == 12) {
            // Width and height are 16-bit fields here, and the compression, resolution, colour
            // count and masks have no place in this header, so setting them has no effect.
            info = Le32(12) + Le16(width) + Le16(height) + Le16(planes) + Le16(bits);
        } else {
            info = Le32(headerSize) + Le32(width) + Le32(height) + Le16(planes) + Le16(bits) + Le32(compression) +
                   Le32(static_cast<uint32_t>(pixels.size())) + Le32(xPixelsPerMetre) + Le32(yPixelsPerMetre) +
                   Le32(colorsUsed) + Le32(0);
            // Three masks after a 40-byte header make info 52 bytes long, so the default pixel
            // offset becomes 66. Four masks in a 56-byte header end exactly at its declared size,
            // 40 + 16.
            for (uint32_t mask : masks)
                info += Le32(mask);
            if (headerSize > 40)
                info.resize(headerSize, '\0');
        }
        const std::string before = info + palette;
        // The masks and the palette are both part of before, so the default offset follows them
        // without further counting.
        const uint32_t offset = pixelOffset >= 0 ? static_cast<uint32_t>(pixelOffset) : 14 + before.size();
        return "BM" + Le32(static_cast<uint32_t>(14 + before.size() + pixels.size())) + Le32(0) + Le32(offset) +
               before + pixels;
    }
};

// A stored row: the bytes padded with zeros to a multiple of 4.
std::string Padded(const std::string& row)
{
    std::string padded = row;
    // Rounds up to the next multiple of 4: 6 bytes become (6 + 3) / 4 * 4 = 8, while 4 bytes stay
    // 4 and an empty row stays empty.
    padded.resize((row.size() + 3) / 4 * 4, '\0');
    return padded;
}

// Entries of 4 bytes: blue, green, red, reserved.
std::string GrayPalette(int count)
{
    std::string palette;
    // Entry i is gray level i itself, not a step of a ramp stretched to 255: with a count of 16
    // the levels run from 0 to 15. A pixel's index then equals its gray value, which is why the
    // reader may report such an image as gray.
    for (int i = 0; i < count; ++i)
        palette += Bytes({i, i, i, 0});
    return palette;
}

// Blue is i and green is 255 - i, which are never equal for a whole i, so no entry is gray and an
// 8-bit image with this palette reads as format 5, not 10. The count may be at most 256, or green
// would fall below 0.
std::string ColorPalette(int count)
{
    std::string palette;
    for (int i = 0; i < count; ++i)
        palette += Bytes({i, 255 - i, 7, 0});
    return palette;
}

// Sets the fields that most tests vary; planes, resolution, colour count and pixel offset keep
// their defaults and are changed on the returned object where a test needs it.
BmpFile File(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
             std::vector<uint32_t> masks, std::string palette, std::string pixels)
{
    BmpFile file;
    file.headerSize = headerSize;
    file.width = width;
    file.height = height;
    file.bits = bits;
    file.compression = compression;
    file.masks = std::move(masks);
    file.palette = std::move(palette);
    file.pixels = std::move(pixels);
    return file;
}

struct FormatCase {
    const char* name;
    BmpFile file;
    // The index the decoder reports. As the cases below pair them, 2 is 1 bit, 4 is 4 bits, 5 and
    // 10 are 8 bits with a colour and a gray palette, 14 to 18 are the 16-bit layouts 444, 4444,
    // 555, 1555 and 565, 20 is 24 bits, and 21 and 22 are 32 bits without and with alpha.
    int format;
    std::vector<std::string> rows; // top first
};

const BmpCodec kCodec;

// Two values fill 4 bytes, so the two-pixel rows made here need no Padded.
std::string Row16(std::initializer_list<uint32_t> values)
{
    std::string row;
    for (uint32_t v : values)
        row += Le16(v);
    return row;
}

} // namespace

// Decodes one small file per case and compares format, size and rows. Files with a positive height
// store the bottom row first, so their expected rows appear in the reverse of the stored order.
TEST(BmpReader, HeaderSizesDepthsAndMasks)
{
    const std::string rgb1 = Bytes({1, 2, 3, 4, 5, 6});
    const std::string rgb2 = Bytes({7, 8, 9, 10, 11, 12});
    // 0xFFFF has its top bit set and 0x3F00 has it clear, and the top nibble of 0x3F00 is 3. The
    // same two pixels thus serve the layouts with 1 and 4 alpha bits, and a reader that altered
    // the values would show up in any layout.
    const std::string pixels16 = Row16({0xFFFF, 0x3F00});
    // With spare bytes of 0 throughout the image there is no alpha to find: the format is 21 and
    // the decoded rows carry 255 in their place.
    const std::string spare0a = Bytes({1, 2, 3, 0, 4, 5, 6, 0});
    const std::string spare0b = Bytes({7, 8, 9, 0, 10, 11, 12, 0});
    // "32 bit RGB" rows come with opaque spare bytes.
    const std::string opaqueA = Bytes({1, 2, 3, 255, 4, 5, 6, 255});
    const std::string opaqueB = Bytes({7, 8, 9, 255, 10, 11, 12, 255});
    // One spare byte that is not 0, here the 9 of the last pixel, turns the whole image into
    // format 22. The other pixels then keep their 0 as alpha, so the reader has to look through
    // the rows before it can name the format.
    const std::string spareSet = Bytes({7, 8, 9, 0, 10, 11, 12, 9});
    BmpFile withCount = File(40, 2, 1, 8, 0, {}, GrayPalette(16), Padded(Bytes({5, 15})));
    // The palette holds 16 entries instead of 256, so the count has to say so; with 0 the reader
    // would expect 1024 palette bytes before the pixels. Both pixels, 5 and 15, stay below the
    // count.
    withCount.colorsUsed = 16;
    BmpFile colourRamp = File(40, 2, 1, 8, 0, {}, GrayPalette(256), Padded(Bytes({5, 200})));
    // Byte 2 of entry 7 is its red, so the entry becomes (7, 7, 8). This single step off the ramp
    // is enough to get format 5 instead of 10.
    colourRamp.palette[4 * 7 + 2] = 8;

    // At 1 bit, 0xA0 holds the pixels 1, 0, 1 from the high bit down; counted from the low bit up
    // they give 1 + 4 = 0x05. At 4 bits, 0x12 0x30 holds 1, 2, 3 and becomes 0x21 0x03. With
    // red-high masks the bytes 0, 1, 2, 3 form the value 0x03020100, so red is 3, green 2 and blue
    // 1, which is the first pixel of opaqueA. Where masks are given without one for alpha, spare
    // bytes of 0x77 are ignored and do not lead to format 22.
    const std::vector<FormatCase> cases = {
        {"OS/2 header, 24 bits, bottom-up", File(12, 2, 2, 24, 0, {}, "", Padded(rgb1) + Padded(rgb2)), 20,
         {rgb2, rgb1}},
        {"OS/2 2.x header read as the 40-byte one", File(64, 2, 2, 24, 0, {}, "", Padded(rgb1) + Padded(rgb2)), 20,
         {rgb2, rgb1}},
        {"top-down rows", File(40, 2, -2, 24, 0, {}, "", Padded(rgb1) + Padded(rgb2)), 20, {rgb1, rgb2}},
        // 1 and 4 bits: the leftmost pixel moves from the high to the low bits.
        {"1 bit", File(40, 3, 1, 1, 0, {}, ColorPalette(2), Padded(Bytes({0xA0}))), 2, {Bytes({0x05})}},
        {"4 bits", File(40, 3, 1, 4, 0, {}, ColorPalette(16), Padded(Bytes({0x12, 0x30}))), 4,
         {Bytes({0x21, 0x03})}},
        {"4 bits with bit-field compression read as uncompressed",
         File(40, 3, 1, 4, 3, {}, ColorPalette(16), Padded(Bytes({0x12, 0x30}))), 4, {Bytes({0x21, 0x03})}},
        {"8 bits, gray palette", File(40, 2, 1, 8, 0, {}, GrayPalette(256), Padded(Bytes({5, 200}))), 10,
         {Bytes({5, 200})}},
        {"8 bits, short gray palette", withCount, 10, {Bytes({5, 15})}},
        {"8 bits, one entry off the gray ramp", colourRamp, 5, {Bytes({5, 200})}},
        {"8 bits, bit-field compression read as uncompressed",
         File(40, 2, 1, 8, 3, {}, GrayPalette(256), Padded(Bytes({5, 200}))), 10, {Bytes({5, 200})}},
        // 16 bits: the values stay as they are, the masks choose the format.
        {"16 bits without masks is 555, not 1555", File(40, 2, 1, 16, 0, {}, "", pixels16), 16, {pixels16}},
        {"16 bits, 555 bit fields", File(40, 2, 1, 16, 3, {0x7C00, 0x3E0, 0x1F}, "", pixels16), 16, {pixels16}},
        {"16 bits, 565 bit fields", File(40, 2, 1, 16, 3, {0xF800, 0x7E0, 0x1F}, "", pixels16), 18, {pixels16}},
        {"16 bits, zero bit fields", File(40, 2, 1, 16, 3, {0, 0, 0}, "", pixels16), 16, {pixels16}},
        {"56-byte header, 1555", File(56, 2, 1, 16, 3, {0x7C00, 0x3E0, 0x1F, 0x8000}, "", pixels16), 17, {pixels16}},
        {"56-byte header, 555 uncompressed", File(56, 2, 1, 16, 0, {0x7C00, 0x3E0, 0x1F, 0}, "", pixels16), 16,
         {pixels16}},
        // The alpha nibble is alpha as it stands (3 of 15 stays 3).
        {"56-byte header, 4444", File(56, 2, 1, 16, 3, {0xF00, 0xF0, 0xF, 0xF000}, "", pixels16), 15, {pixels16}},
        {"56-byte header, 444", File(56, 2, 1, 16, 3, {0xF00, 0xF0, 0xF, 0}, "", pixels16), 14, {pixels16}},
        {"V5 header, 565 bit fields", File(124, 2, 1, 16, 3, {0xF800, 0x7E0, 0x1F, 0}, "", pixels16), 18, {pixels16}},
        {"V4 header without compression ignores its masks",
         File(108, 2, 1, 16, 0, {0xF00, 0xF0, 0xF, 0xF000}, "", pixels16), 16, {pixels16}},
        // 32 bits: without masks, the spare bytes decide.
        {"32 bits, all spare bytes 0", File(40, 2, 2, 32, 0, {}, "", spare0a + spare0b), 21, {opaqueB, opaqueA}},
        {"32 bits, one spare byte set in the last stored row", File(40, 2, 2, 32, 0, {}, "", spare0a + spareSet),
         22, {spareSet, spare0a}},
        {"32 bits, red-high bit fields", File(40, 2, 1, 32, 3, {0xFF000000, 0xFF0000, 0xFF00}, "",
                                                   Bytes({0, 1, 2, 3, 0, 4, 5, 6})),
         21, {opaqueA}},
        {"32 bits, standard bit fields", File(40, 2, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF}, "",
                                              Bytes({1, 2, 3, 0x77, 4, 5, 6, 0x77})),
         21, {opaqueA}},
        {"V5 header, 32 bits with an alpha mask", File(124, 2, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, "",
                                                       Bytes({1, 2, 3, 0x40, 4, 5, 6, 0xC0})),
         22, {Bytes({1, 2, 3, 0x40, 4, 5, 6, 0xC0})}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = DecodeBytes(kCodec, c.file.Build());
        // ASSERT_TRUE leaves the whole test, so a file that does not open hides the cases after
        // it. The EXPECT checks below let the loop go on.
        ASSERT_TRUE(image.opened) << image.openMessage;
        EXPECT_EQ(image.formatIndex, c.format);
        EXPECT_EQ(image.width, c.file.width);
        // The sign of the stored height tells the row order and does not reach the decoded image.
        EXPECT_EQ(image.height, c.file.height < 0 ? -c.file.height : c.file.height);
        EXPECT_EQ(image.rows, c.rows);
    }
}

TEST(BmpReader, PaletteEntriesAreOpaqueColours)
{
    // OS/2: 3-byte entries ending at the pixels.
    std::string os2Palette;
    // The 12-byte header goes with entries of 3 bytes, without the reserved one.
    for (int i = 0; i < 256; ++i)
        os2Palette += Bytes({i, 255 - i, 7});
    DecodedImage os2 = DecodeBytes(kCodec, File(12, 1, 1, 8, 0, {}, os2Palette, Padded(Bytes({3}))).Build());
    ASSERT_TRUE(os2.opened) << os2.openMessage;
    EXPECT_EQ(os2.formatIndex, 5);
    ASSERT_EQ(os2.palette.size(), 256u);
    // Palette entries compare as alpha, red, green, blue from the high byte down. Entry 0 is
    // stored as blue 0, green 255, red 7 and so becomes 0xFF07FF00.
    EXPECT_EQ(os2.palette[0], 0xFF07FF00u);
    EXPECT_EQ(os2.palette[255], 0xFF0700FFu);

    // A count above what 4 bits address is clamped; the reserved bytes are
    // not alpha.
    std::string palette;
    for (int i = 0; i < 16; ++i)
        palette += Bytes({i, 0x10, 0x20, 0x55});
    BmpFile clamped = File(40, 1, 1, 4, 0, {}, palette, Padded(Bytes({0x50})));
    // Taken at its word, 1000 entries would need 4000 bytes, far more than the 64 that lie before
    // the pixels.
    clamped.colorsUsed = 1000;
    DecodedImage four = DecodeBytes(kCodec, clamped.Build());
    ASSERT_TRUE(four.opened) << four.openMessage;
    ASSERT_EQ(four.palette.size(), 16u);
    // Entry 5 is blue 5, green 0x10, red 0x20; the stored 0x55 is replaced by 0xFF.
    EXPECT_EQ(four.palette[5], 0xFF201005u);
    // The one pixel is the high nibble of the stored 0x50 and moves to the low nibble.
    EXPECT_EQ(four.rows[0], Bytes({0x05}));

    // Entries the file leaves out are opaque black.
    BmpFile shortPalette = File(40, 1, 1, 8, 0, {}, Bytes({1, 2, 3, 0, 4, 5, 6, 0}), Padded(Bytes({1})));
    // Only indices 0 and 1 have stored colours, yet the decoded palette must cover the 256 values
    // an 8-bit pixel can take.
    shortPalette.colorsUsed = 2;
    DecodedImage eight = DecodeBytes(kCodec, shortPalette.Build());
    ASSERT_TRUE(eight.opened) << eight.openMessage;
    EXPECT_EQ(eight.formatIndex, 5);
    EXPECT_EQ(eight.palette[1], 0xFF060504u);
    EXPECT_EQ(eight.palette[2], 0xFF000000u);
    EXPECT_EQ(eight.palette[255], 0xFF000000u);
}

TEST(BmpReader, ResolutionFromPixelsPerMetre)
{
    struct Case {
        uint32_t headerSize;
        int32_t x, y;
        double horizontal, vertical;
    };
    const Case cases[] = {
        {40, 3780, 3780, 96, 96},   {40, 11811, 0, 300, 300}, {40, 0, 2835, 72, 72},
        {40, 0, 0, 96, 96},         {124, 11811, 3780, 300, 96},
        {12, 0, 0, 96, 96}, // the OS/2 header has no resolution
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.headerSize << " " << c.x << " " << c.y);
        BmpFile file = File(c.headerSize, 1, 1, 24, 0, {}, "", Padded(Bytes({1, 2, 3})));
        // Build drops both values for the 12-byte header, so that case ends at the default of 96.
        file.xPixelsPerMetre = c.x;
        file.yPixelsPerMetre = c.y;
        DecodedImage image = DecodeBytes(kCodec, file.Build());
        ASSERT_TRUE(image.opened) << image.openMessage;
        // These doubles are compared exactly, so an unrounded 96.012 would fail.
        EXPECT_EQ(image.horizontalDpi, c.horizontal);
        EXPECT_EQ(image.verticalDpi, c.vertical);
    }
}

// In the stream a pair (n, v) with n above 0 repeats v n times. After a 0, the second byte means
// end of row for 0, end of bitmap for 1, a delta for 2, and from 3 up that many literal bytes,
// padded to an even count.
TEST(BmpReader, Rle8WithDeltasEarlyEndAndDroppedPixels)
{
    // 4 x 4, rows stored from the bottom: a run of 2 and a literal of 3
    // whose last byte lies beyond the width (with its pad byte); a run of 6
    // cut at the width; a delta from (0, 2) to (1, 3); a run of 2; then the
    // end of the bitmap.
    const std::string stream = Bytes({2, 9, 0, 3, 1, 2, 3, 0, 0, 0,
                                      6, 4, 0, 0,
                                      0, 2, 1, 1,
                                      2, 7, 0, 1});
    // Listed top first, as the decoder returns them. The last one is stored first: 9 9 from the
    // run, then 1 2 from the literal, whose 3 falls outside. Above it the run of 6 is cut to four
    // 4s. The delta skips the third stored row, which stays 0, and puts the two 7s at columns 1
    // and 2.
    const std::vector<std::string> bottomUp = {Bytes({0, 7, 7, 0}), Bytes({0, 0, 0, 0}), Bytes({4, 4, 4, 4}),
                                               Bytes({9, 9, 1, 2})};
    DecodedImage image = DecodeBytes(kCodec, File(40, 4, 4, 8, 1, {}, GrayPalette(256), stream).Build());
    ASSERT_TRUE(image.opened) << image.openMessage;
    EXPECT_EQ(image.formatIndex, 10);
    EXPECT_EQ(image.rows, bottomUp);

    DecodedImage topDown = DecodeBytes(kCodec, File(40, 4, -4, 8, 1, {}, GrayPalette(256), stream).Build());
    ASSERT_TRUE(topDown.opened) << topDown.openMessage;
    // The codes are the same, but now the first decoded row is the top one, so the expected rows
    // are the earlier ones reversed.
    EXPECT_EQ(topDown.rows, std::vector<std::string>(bottomUp.rbegin(), bottomUp.rend()));

    // An end-of-bitmap before the last row leaves the other rows 0.
    DecodedImage early =
        DecodeBytes(kCodec, File(40, 2, 3, 8, 1, {}, ColorPalette(256), Bytes({2, 5, 0, 0, 1, 6, 0, 1})).Build());
    ASSERT_TRUE(early.opened) << early.openMessage;
    // The run of one 6 leaves the second pixel of its row 0, and the row that got no codes at all
    // is the top one.
    EXPECT_EQ(early.rows, (std::vector<std::string>{Bytes({0, 0}), Bytes({6, 0}), Bytes({5, 5})}));

    // A delta past the last row ends the image like an end-of-bitmap.
    DecodedImage delta =
        DecodeBytes(kCodec, File(40, 2, 2, 8, 1, {}, ColorPalette(256), Bytes({2, 5, 0, 2, 0, 10})).Build());
    ASSERT_TRUE(delta.opened) << delta.openMessage;
    EXPECT_EQ(delta.formatIndex, 5);
    // No end-of-bitmap code follows the delta. Its 10 rows already lead beyond the height of 2, so
    // the end of the data is not taken for a truncated file.
    EXPECT_EQ(delta.rows, (std::vector<std::string>{Bytes({0, 0}), Bytes({5, 5})}));

    // Data that stops before the image is complete.
    for (const std::string& cut : {Bytes({2, 9, 0, 3, 1}), Bytes({2, 9, 0, 0}), Bytes({2, 9, 0, 2, 1}),
                                   Bytes({2, 9, 0, 3, 1, 2, 3})}) {
        // The four streams stop inside a literal, after an end of row with one row still to come,
        // between the two bytes of a delta, and before the pad byte of a literal.
        DecodedImage truncated = DecodeBytes(kCodec, File(40, 4, 2, 8, 1, {}, GrayPalette(256), cut).Build());
        // RLE8 data is checked while the file is opened, so the failure shows here and not at a
        // later row.
        EXPECT_FALSE(truncated.opened);
        EXPECT_EQ(truncated.openMessage, "File truncated");
    }
}

// The messages fall into groups: "File truncated" when bytes are missing, "Unknown header" for a
// wrong signature, size or palette position, "Unknown image type" for a header size, plane count,
// depth, compression or mask layout that is not read, and "Image is too large" for sizes beyond
// what can be handled.
TEST(BmpReader, RefusesWhatItCannotRead)
{
    struct Case {
        // The cases hold finished bytes and not a BmpFile, because some of them are cut short or
        // altered after Build.
        const char* name;
        std::string bytes;
        const char* message;
    };
    // 62 bytes long: 14 for the file header, 40 for the information header and one row of 6 padded
    // to 8. A cut at 17 leaves 3 of the 4 bytes of the header size, and a cut at 30 ends inside
    // the information header.
    const std::string valid = File(40, 2, 1, 24, 0, {}, "", Padded(Bytes({1, 2, 3, 4, 5, 6}))).Build();
    // Takes the file by value, so a change made for one case does not reach base or paletted,
    // which other cases use again.
    auto with = [](BmpFile file, auto change) {
        change(file);
        return file.Build();
    };
    const BmpFile base = File(40, 2, 1, 24, 0, {}, "", Padded(Bytes({1, 2, 3, 4, 5, 6})));
    const BmpFile paletted = File(40, 2, 1, 8, 0, {}, GrayPalette(256), Padded(Bytes({1, 2})));
    std::string notBm = valid;
    notBm[1] = 'A';

    // The cut at 58 keeps the first of three masks, which start at 54. An offset of 154 leaves 100
    // bytes for a palette of 1024. The OS/2 palette is counted back from the pixels: 768 bytes
    // before 26 + 765 = 791 begin at 23, inside the headers that end at 26. INT_MAX pixels of 4
    // bytes overflow a 32-bit row size, and 100000 x 100000 would need 10,000,000,000 decoded
    // bytes.
    const std::vector<Case> cases = {
        {"empty file", "", "File truncated"},
        {"shorter than the file header", valid.substr(0, 17), "File truncated"},
        {"no BM signature", notBm, "Unknown header"},
        {"header size 20", with(base, [](BmpFile& f) { f.headerSize = 20; }), "Unknown image type"},
        {"information header cut short", valid.substr(0, 30), "File truncated"},
        {"bit-field masks cut short", File(40, 1, 1, 16, 3, {0x7C00, 0x3E0, 0x1F}, "", "").Build().substr(0, 58),
         "File truncated"},
        {"two planes", with(base, [](BmpFile& f) { f.planes = 2; }), "Unknown image type"},
        {"RLE4", File(40, 2, 1, 4, 2, {}, GrayPalette(16), Bytes({0, 1})).Build(), "Unknown image type"},
        {"24 bits with RLE8", with(base, [](BmpFile& f) { f.compression = 1; }), "Unknown image type"},
        {"compression 4", with(paletted, [](BmpFile& f) { f.compression = 4; }), "Unknown image type"},
        {"2 bits", File(40, 2, 1, 2, 0, {}, GrayPalette(4), Padded(Bytes({0}))).Build(), "Unknown image type"},
        {"16-bit masks of no known layout", File(40, 1, 1, 16, 3, {0x1F, 0x3E0, 0x7C00}, "", Padded("ab")).Build(),
         "Unknown image type"},
        {"Huffman-coded OS/2 2.x bitmap", File(64, 8, 1, 1, 3, {}, GrayPalette(2), Bytes({0, 0, 0, 0})).Build(),
         "Unknown image type"},
        {"width 0", with(base, [](BmpFile& f) { f.width = 0; }), "Unknown header"},
        {"negative width", with(base, [](BmpFile& f) { f.width = -2; }), "Unknown header"},
        {"height 0", with(base, [](BmpFile& f) { f.height = 0; }), "Unknown header"},
        {"height INT_MIN", with(base, [](BmpFile& f) { f.height = INT_MIN; }), "Unknown header"},
        {"OS/2 width 0", File(12, 0, 1, 24, 0, {}, "", Padded(Bytes({1, 2, 3}))).Build(), "Unknown header"},
        {"palette running past the pixel offset", with(paletted, [](BmpFile& f) { f.pixelOffset = 54 + 100; }),
         "Unknown header"},
        {"OS/2 palette reaching into the header",
         with(File(12, 2, 1, 8, 0, {}, std::string(768, '\0'), Padded(Bytes({1, 2}))),
              [](BmpFile& f) { f.pixelOffset = 26 + 3 * 255; }),
         "Unknown header"},
        {"palette cut short", paletted.Build().substr(0, 54 + 100), "File truncated"},
        {"pixel offset past the end", with(base, [](BmpFile& f) { f.pixelOffset = 5000; }), "File truncated"},
        {"rows too long to address", File(40, INT_MAX, 1, 32, 0, {}, "", "").Build(), "Image is too large"},
        {"RLE8 image too large to decode", File(40, 100000, 100000, 8, 1, {}, GrayPalette(256), Bytes({0, 1})).Build(),
         "Image is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = DecodeBytes(kCodec, c.bytes);
        EXPECT_FALSE(image.opened);
        EXPECT_EQ(image.openMessage, c.message);
    }
}

// 32-bit bit fields of a layout that is not read (here red, green, blue,
// alpha from the high byte down) are refused when the header is read, and
// the message says which masks. (They used to open and fail at their first
// row with "Unknown image type".) The probe still knows the file for a BMP.
TEST(BmpReader, UnsupportedThirtyTwoBitMasksAreRefusedWithTheHeader)
{
    // The 56-byte header is needed here because the alpha mask has to lie inside it.
    const std::string bytes =
        File(56, 1, 1, 32, 3, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, "", Bytes({1, 2, 3, 4})).Build();
    DecodedImage image = DecodeBytes(kCodec, bytes);
    EXPECT_FALSE(image.opened);
    EXPECT_EQ(image.openMessage,
              "Unsupported BMP bit fields: 32-bit pixels with red mask 0xFF000000, green 0xFF0000, blue 0xFF00, "
              "alpha 0xFF");
    std::string message;
    EXPECT_FALSE(ReadHeaderOnly(kCodec, bytes, FormatDecoder::kModeHeader, &message));
    // Reading the header alone must give the same text as opening the file, so the refusal does
    // not depend on how far the caller goes.
    EXPECT_EQ(message, image.openMessage);
    // The probe asks whether the file is a BMP at all, not whether its pixels can be read, so the
    // same bytes pass here.
    EXPECT_TRUE(ReadHeaderOnly(kCodec, bytes, FormatDecoder::kModeProbe, nullptr));
}

TEST(BmpReader, ProbeReadsOnlyTheHeader)
{
    // The probe answers from the header alone: a palette that does not fit
    // is found only when the image is opened.
    BmpFile badPalette = File(40, 2, 1, 8, 0, {}, GrayPalette(256), Padded(Bytes({1, 2})));
    // The headers end at 54, so an offset of 60 leaves 6 bytes for a palette of 1024. The probe
    // does not compare the two; reading in header mode does.
    badPalette.pixelOffset = 60;
    std::string message;
    EXPECT_TRUE(ReadHeaderOnly(kCodec, badPalette.Build(), FormatDecoder::kModeProbe, &message));
    EXPECT_FALSE(ReadHeaderOnly(kCodec, badPalette.Build(), FormatDecoder::kModeHeader, &message));
    EXPECT_EQ(message, "Unknown header");

    // Another format's signature, a BMP signature with nothing after it, and a complete header
    // whose 24 bits do not go with compression 2.
    for (const std::string& other : {std::string("GIF89a") + std::string(20, '\0'), std::string("BM"),
                                     File(40, 2, 1, 24, 2, {}, "", "").Build()}) {
        MemFile* file = MemFileWith(other);
        FormatDecoder* decoder = kCodec.CreateDecoderFor(file);
        EXPECT_FALSE(decoder->ProbeHeader());
        // A probe that says no must leave the file where it found it, or the next codec to look at
        // it would start in the middle.
        EXPECT_EQ(file->Tell(), 0);
        // The decoder was created on this file, so it goes first; closing the file is left to the
        // test.
        DeleteDecoder(&decoder);
        file->Close();
    }
}

TEST(BmpReader, FileInsideALargerStream)
{
    // Offsets count from where the bitmap begins.
    const std::string bmp = File(40, 1, 2, 24, 0, {}, "", Padded(Bytes({1, 2, 3})) + Padded(Bytes({4, 5, 6}))).Build();
    // The prefix is 6 bytes long, so the stored pixel offset of 54 means byte 60 of the stream.
    const std::string stream = "prefix" + bmp;
    MemFile* file = MemFileWith(stream);
    // The decoder takes the position at its creation as the start of the bitmap, so the seek has
    // to come before CreateDecoderFor.
    file->Seek(6, QelFile::kFromStart);
    FormatDecoder* decoder = kCodec.CreateDecoderFor(file);
    ASSERT_TRUE(decoder->Open());
    // The line gets its width and format from the image information, which Open has to read first.
    ScanLine line(*decoder->GetImageInfo());
    ASSERT_TRUE(decoder->ReadNextLine(line));
    // The top row is the second one stored. An offset counted from the start of the stream would
    // land 6 bytes early and give other bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.GetDataConst()), 3), Bytes({4, 5, 6}));
    DeleteDecoder(&decoder);
    file->Close();
}

// ----------------------------------------------------------------- writer

TEST(BmpWriter, WritesBottomUpRowsPaddedToFourBytes)
{
    // Width, height, format index and dots per inch, then the rows with the top one first.
    TestPicture picture{1, 3, 20, 300, {Bytes({1, 2, 3}), Bytes({4, 5, 6}), Bytes({7, 8, 9})}};
    std::string written;
    ASSERT_TRUE(WritePicture(kCodec, picture, "", written));
    // Three rows of 3 bytes are padded to 4 each, so the image size is 12 and the file size 54 +
    // 12. The resolution is 300 / 0.0254 = 11811.02, stored as 11811 for both axes.
    const std::string expected = "BM" + Le32(54 + 12) + Le32(0) + Le32(54) + Le32(40) + Le32(1) + Le32(3) + Le16(1) +
                                 Le16(24) + Le32(0) + Le32(12) + Le32(11811) + Le32(11811) + Le32(0) + Le32(0) +
                                 Bytes({7, 8, 9, 0, 4, 5, 6, 0, 1, 2, 3, 0});
    EXPECT_EQ(written, expected);

    DecodedImage back = DecodeBytes(kCodec, written);
    ASSERT_TRUE(back.opened) << back.openMessage;
    EXPECT_EQ(back.rows, picture.rows);
    // The stored 11811 is 299.9994 dots per inch and has to round back to the 300 that was
    // written.
    EXPECT_EQ(back.horizontalDpi, 300);
}

TEST(BmpWriter, GrayImagesCarryAGrayPaletteAndReadBackGray)
{
    TestPicture picture{2, 2, 10, 0, {Bytes({10, 20}), Bytes({30, 40})}};
    std::string written;
    ASSERT_TRUE(WritePicture(kCodec, picture, "", written));
    // Headers of 54, a palette of 256 entries of 4 bytes, and two rows of 2 bytes padded to 4.
    ASSERT_EQ(written.size(), 54u + 1024u + 8u);
    // The fields read here are the pixel offset at byte 10, which is 54 + 1024, the bits per pixel
    // at 28 and the colour count at 46.
    EXPECT_EQ(written.substr(10, 4), Le32(1078));
    EXPECT_EQ(written.substr(28, 2), Le16(8));
    EXPECT_EQ(written.substr(46, 4), Le32(256));
    EXPECT_EQ(written.substr(54, 1024), GrayPalette(256));
    EXPECT_EQ(written.substr(1078), Bytes({30, 40, 0, 0, 10, 20, 0, 0}));

    DecodedImage back = DecodeBytes(kCodec, written);
    ASSERT_TRUE(back.opened) << back.openMessage;
    // Nothing in the header marks the image as gray; the reader concludes it from the palette, so
    // the writer must store exactly the ramp that the reader looks for.
    EXPECT_EQ(back.formatIndex, 10);
    EXPECT_EQ(back.rows, picture.rows);
}

TEST(BmpWriter, ThirtyTwoBitFormatsKeepTheirMeaning)
{
    // The spare byte of "32 bit RGB" is written as 0, so the file does not
    // come back with alpha; "32 bit ARGB" keeps its alpha.
    TestPicture rgb{2, 1, 21, 0, {Bytes({1, 2, 3, 0xEE, 4, 5, 6, 0xEE})}};
    std::string written;
    ASSERT_TRUE(WritePicture(kCodec, rgb, "", written));
    EXPECT_EQ(written.substr(54), Bytes({1, 2, 3, 0, 4, 5, 6, 0}));
    DecodedImage back = DecodeBytes(kCodec, written);
    ASSERT_TRUE(back.opened) << back.openMessage;
    // The zero spare bytes bring the reader back to format 21; a single 0xEE left in the file
    // would have made it 22.
    EXPECT_EQ(back.formatIndex, 21);

    // One alpha value other than 0 is enough for the reader to keep the channel, and the second
    // pixel must still come back with its alpha of 0.
    TestPicture argb{2, 1, 22, 0, {Bytes({1, 2, 3, 0x80, 4, 5, 6, 0})}};
    ASSERT_TRUE(WritePicture(kCodec, argb, "", written));
    back = DecodeBytes(kCodec, written);
    ASSERT_TRUE(back.opened) << back.openMessage;
    EXPECT_EQ(back.formatIndex, 22);
    EXPECT_EQ(back.rows, argb.rows);
}

TEST(BmpWriter, RefusesImagesItsSizeFieldsCannotHold)
{
    // 65536 x 16384 x 4 bytes is 4 GiB: the file size no longer fits in 32
    // bits. One row less fits.
    for (int32_t height : {16384, 16383}) {
        // The last message outlives the encoder that set it, so without this a text left by an
        // earlier test or pass could satisfy the check.
        ClearLastCodecMessage();
        ImageInfo info;
        info.Set(65536, height, PixelFormat(22), 0, 0);
        // Declared before the encoder and read after Close, so the test can still see what was
        // written and whether the file was closed.
        ScriptedFileLog log;
        BmpEncoder encoder;
        const bool opened = encoder.Open(new ScriptedFile(log), info, 1, 1);
        // Called after a refused Open as well: the test holds no pointer to the file and expects
        // it to be closed in both cases.
        encoder.Close();
        if (height == 16384) {
            EXPECT_FALSE(opened);
            EXPECT_STREQ(GetLastCodecMessage().c_str(), "Image is too large for image format");
            // The size is checked before the header goes out, so a refused image leaves no partial
            // file.
            EXPECT_TRUE(log.bytes.empty());
        } else {
            EXPECT_TRUE(opened);
            // Open writes the headers alone, which lets the test cover an image of nearly 4 GiB
            // without producing its rows.
            ASSERT_EQ(log.bytes.size(), 54u);
            // 65536 x 4 x 16383 is 4294705152, and the 54 bytes of headers make it 4294705206,
            // just below the limit of 4294967296.
            EXPECT_EQ(log.bytes.substr(2, 4), Le32(4294705206u));
        }
        EXPECT_TRUE(log.closed);
    }
}

TEST(BmpWriter, ReportsWriteErrors)
{
    ImageInfo info;
    info.Set(2, 2, PixelFormat(20), 0, 0);
    // With room for 10 bytes the file is full inside the headers, so Open has to fail. With 54 + 4
    // the headers fit, and the first row, 6 bytes padded to 8, does not.
    for (uint64_t capacity : {uint64_t(10), uint64_t(54 + 4)}) {
        SCOPED_TRACE(capacity);
        ClearLastCodecMessage();
        ScriptedFileLog log;
        BmpEncoder encoder;
        bool ok = encoder.Open(new ScriptedFile(log, ScriptedFile::FullAfter(capacity)), info, 1, 1);
        if (ok) {
            std::string row = Bytes({1, 2, 3, 4, 5, 6});
            ScanLine line(2, PixelFormat(20), &row[0], nullptr);
            ok = encoder.WriteLine(line);
        }
        // Whichever step met the full file, the failure has to reach the caller as false and with
        // the same message.
        EXPECT_FALSE(ok);
        EXPECT_STREQ(GetLastCodecMessage().c_str(), "File write error");
        encoder.Close();
        EXPECT_TRUE(log.closed);
    }
}

// ------------------------------------------------------------ ImageMagick

namespace {

// Adds nothing to its base, whose folder and source pictures the tests use; the name of its own
// groups them as BMP tests.
class BmpImageMagickTest : public MagickPicturesTest {};

} // namespace

// ImageMagick makes a BMP and then decodes that same BMP to the reference pixels. Colours lost
// while the file was made, as with 5-bit channels or few colours, are thus lost on both sides and
// do not count as differences.
TEST_F(BmpImageMagickTest, PixelsMatchImageMagicksDecode)
{
    struct Case {
        const char* name;
        // Chooses the source picture, m_alpha or m_colour.
        bool alpha;
        const char* options;
        const char* output;
        int format;
        // A 4-bit value v scaled by 16 instead of 17 is off by v, so by 15 at most, the bound the
        // ARGB4444 case uses.
        int tolerance; // 5- and 6-bit channels scale differently; 4-bit ones by 16 instead of 17
        // ImageMagick reads a set 1-bit alpha as 128: only whether alpha
        // is 0 is compared.
        bool alphaBit = false;
    };
    // The colour counts steer the depth: 12 and 16 colours fit 4 bits, while 40 need 8. The
    // uncompressed palette cases say so in their options, so that the RLE cases are the ones that
    // test the codes.
    const Case cases[] = {
        {"BMP3 24 bits", false, "", "BMP3:", 20, 0},
        {"BMP2 OS/2 header", false, "", "BMP2:", 20, 0},
        {"BMP2 OS/2 header with a 4-bit palette", false, "-colors 12", "BMP2:", 4, 0},
        {"V5 header 24 bits", false, "", "BMP:", 20, 0},
        {"V5 header 32 bits with alpha", true, "", "BMP:", 22, 0},
        {"BMP3 32 bits with alpha", true, "-define bmp3:alpha=true", "BMP3:", 22, 0},
        {"RGB555", false, "-define bmp:subtype=RGB555", "BMP:", 16, 2},
        {"RGB565", false, "-define bmp:subtype=RGB565", "BMP:", 18, 4},
        {"ARGB1555", true, "-define bmp:subtype=ARGB1555", "BMP:", 17, 2, true},
        {"ARGB4444", true, "-define bmp:subtype=ARGB4444", "BMP:", 15, 15},
        {"1 bit", false, "-monochrome", "BMP3:", 2, 0},
        {"4 bits", false, "-colors 16 -compress None", "BMP3:", 4, 0},
        {"8 bits", false, "-colors 40 -compress None", "BMP3:", 5, 0},
        {"8 bits RLE8", false, "-colors 40 -compress RLE", "BMP3:", 5, 0},
        {"8 bits RLE8 in a V5 header", false, "-colors 40 -compress RLE", "BMP:", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.File("made.bmp");
        ASSERT_EQ(0, RunImageMagick("'" + (c.alpha ? m_alpha : m_colour) + "' " + c.options + " " + c.output + "'" +
                                    path + "'"));
        std::string reference = ImageMagickRgba(path);
        ASSERT_FALSE(reference.empty());
        DecodedImage image = DecodeBytes(kCodec, ReadBytes(path), 22);
        ASSERT_TRUE(image.opened) << image.openMessage;
        // Two decodes of one file: the one above asks for format 22 so that the pixels can be
        // compared, this one asks for nothing and shows the format the reader chose itself.
        DecodedImage own = DecodeBytes(kCodec, ReadBytes(path));
        EXPECT_EQ(own.formatIndex, c.format);
        EXPECT_EQ(image.FailedRows(), 0);
        std::string ours = ArgbRowsToRgba(image);
        if (c.alphaBit) {
            // Alpha is the fourth byte of an RGBA pixel, hence the start at 3 and the step of 4.
            // Both sides are reduced to 0 or 255, so the 128 from ImageMagick and any other value
            // that is not 0 count as equal.
            for (std::string* block : {&reference, &ours}) {
                for (size_t i = 3; i < block->size(); i += 4)
                    (*block)[i] = (*block)[i] ? '\xFF' : '\0';
            }
        }
        EXPECT_LE(LargestDifference(ours, reference), c.tolerance);
    }
}

// A cut file is refused as truncated unless every row it declares is
// there: an RLE8 image needs all its codes; uncompressed rows lie at fixed
// places, so the file must reach the last row's pixels. (Uncompressed
// files used to open as soon as the header and palette were there, and
// failed at their first missing row; a small file could so declare a huge
// image.)
TEST_F(BmpImageMagickTest, TruncatedFilesReportTruncationOrOpenWithWhatIsThere)
{
    struct Made {
        bool alpha;
        // Ends with the output prefix, since the command below puts the quoted path directly after
        // it.
        const char* options;
    };
    // One file each of uncompressed 24 bits, RLE8, a small palette behind the 12-byte header, and
    // 32 bits with alpha.
    for (const Made& made : {Made{false, "-compress None BMP3:"}, Made{false, "-colors 40 -compress RLE BMP3:"},
                             Made{false, "-colors 12 BMP2:"}, Made{true, "-define bmp3:alpha=true BMP3:"}}) {
        const std::string options = made.options;
        SCOPED_TRACE(options);
        const std::string path = m_folder.File("whole.bmp");
        ASSERT_EQ(0, RunImageMagick("'" + (made.alpha ? m_alpha : m_colour) + "' " + options + "'" + path + "'"));
        const std::string whole = ReadBytes(path);
        DecodedImage full = DecodeBytes(kCodec, whole, 22);
        ASSERT_TRUE(full.opened);
        // The short lengths end before or inside the headers, or shortly after them; the last one
        // drops a single byte, which may be mere padding, a pixel byte or part of an RLE8 code.
        for (size_t length : {size_t(0), size_t(10), size_t(17), size_t(30), size_t(60), whole.size() / 2,
                              whole.size() - 1}) {
            SCOPED_TRACE(length);
            const std::string cutPath = m_folder.File("cut.bmp");
            ASSERT_EQ(0, CutCopy(path, length, cutPath));
            DecodedImage cut = DecodeBytes(kCodec, ReadBytes(cutPath), 22);
            // Half a file can never hold the last row's pixels, so these cuts must be refused. For
            // the length one short of the whole, both outcomes are allowed and the checks below
            // follow the one that occurred.
            if (length <= whole.size() / 2) {
                EXPECT_FALSE(cut.opened);
            }
            if (!cut.opened) {
                EXPECT_EQ(cut.openMessage, "File truncated");
                continue;
            }
            // Only the last row's padding was missing.
            EXPECT_EQ(cut.FailedRows(), 0);
            // A file that opens in spite of the cut must give the same pixels as the whole one,
            // not rows filled in for missing data.
            EXPECT_EQ(cut.rows, full.rows);
        }
    }
}

// A small file that declares a huge image is refused before a row is read:
// uncompressed by the bytes its rows need, any kind by the largest
// dimension the program handles (an RLE8 image may end early, so its size
// is no measure).
TEST(BmpReader, DeclaredSizesTheFileCannotHoldAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The first file needs 54 + 8 + 8 + 6 = 76 bytes to reach its last pixel and has 70. The
    // second stays below 300000 in both directions, so it is the missing rows that refuse it. The
    // RLE8 streams are complete and end properly, which leaves the dimensions as the one reason to
    // refuse them, in one case by a single pixel.
    const Case cases[] = {
        {"24 bits, 2 x 3 with the rows of 2 x 2", File(40, 2, 3, 24, 0, {}, "", Padded(Bytes({1, 2, 3, 4, 5, 6})) +
                                                                             Padded(Bytes({1, 2, 3, 4, 5, 6}))).Build(),
         "File truncated"},
        {"8 bits, 100000 x 100000", File(40, 100000, 100000, 8, 0, {}, GrayPalette(256), Padded(Bytes({1, 2}))).Build(),
         "File truncated"},
        {"RLE8, 80 x 8388661",
         File(40, 80, 8388661, 8, 1, {}, GrayPalette(256), Bytes({4, 9, 0, 0, 0, 1})).Build(),
         "Image too large: 80 x 8388661 pixels (at most 300000 in either direction)"},
        {"RLE8, 300001 x 1", File(40, 300001, 1, 8, 1, {}, GrayPalette(256), Bytes({4, 9, 0, 1})).Build(),
         "Image too large: 300001 x 1 pixels (at most 300000 in either direction)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = DecodeBytes(kCodec, c.bytes);
        EXPECT_FALSE(image.opened);
        EXPECT_EQ(image.openMessage, c.message);
    }
    // At the limit an RLE8 image that ends early opens, its rows 0.
    DecodedImage wide = DecodeBytes(kCodec, File(40, 300000, 2, 8, 1, {}, GrayPalette(256), Bytes({4, 9, 0, 1})).Build());
    ASSERT_TRUE(wide.opened) << wide.openMessage;
    // The end code comes after four pixels, so nearly all of the 600000 pixels have no codes, yet
    // both rows must be delivered.
    EXPECT_EQ(wide.FailedRows(), 0);
}

// Checks the writer against two independent readers, ImageMagick and this codec, with the expected
// pixels taken from the picture itself and no tolerance.
TEST_F(BmpImageMagickTest, EveryWriterFormatRoundTrips)
{
    // 3 x 2: odd row sizes, rows distinguishable from each other.
    const std::vector<TestPicture> pictures = {
        {3, 2, 10, 72, {Bytes({0, 128, 255}), Bytes({1, 2, 3})}},
        {3, 2, 20, 72, {Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255}), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})}},
        {3, 2, 21, 72, {Bytes({255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9}), Bytes({1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9})}},
        {3, 2, 22, 72,
         {Bytes({255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64}), Bytes({1, 2, 3, 0, 4, 5, 6, 1, 7, 8, 9, 200})}},
    };
    // Rows of 3 and 9 bytes need padding to 4 and 12, while the 32-bit rows of 12 need none.
    for (const TestPicture& picture : pictures) {
        SCOPED_TRACE(picture.formatIndex);
        const std::string path = m_folder.File("written.bmp");
        std::string written;
        ASSERT_TRUE(WritePicture(kCodec, picture, path, written));

        const std::string expected = PictureRgba(picture);
        EXPECT_EQ(ImageMagickRgba(path), expected);
        DecodedImage back = DecodeBytes(kCodec, written, 22);
        ASSERT_TRUE(back.opened) << back.openMessage;
        EXPECT_EQ(ArgbRowsToRgba(back), expected);
        // The format must survive too: the spare bytes of 9 in the format 21 picture would turn it
        // into 22 if they reached the file.
        EXPECT_EQ(DecodeBytes(kCodec, written).formatIndex, picture.formatIndex);
    }
}
