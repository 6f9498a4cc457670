#include <gtest/gtest.h>

#include <iterator>

#include "foundation/pixelformat.h"

namespace {

// The predefined formats as the format documentation lists them, written
// out here by hand and not taken from the library's own table.
struct FormatRow {
    int index;
    const char* name;
    const char* displayName;  // null: none
    int bitsPerPixel;
    int bitsPerChannel;
    int channels;
    int colorChannels;
    bool alpha;
    int model;
    uint32_t code;  // 0: table only
};

const FormatRow kRows[] = {
    {0, nullptr, nullptr, 0, 0, 0, 0, false, 0, 0},
    {1, nullptr, nullptr, 0, 0, 0, 0, false, 0, 0},
    {2, "2 colors paletted", "2 colors", 1, 1, 1, 1, false, 1, 0},
    {3, "4 colors paletted", "4 colors", 2, 2, 1, 1, false, 1, 0},
    {4, "16 colors paletted", "16 colors", 4, 4, 1, 1, false, 1, 0},
    {5, "256 colors paletted", "256 colors", 8, 8, 1, 1, false, 1, 0},
    {6, nullptr, nullptr, 0, 0, 0, 1, false, 0, 0},
    {7, "1 bit grayscale", nullptr, 1, 1, 1, 1, false, 2, 0},
    {8, "2 bit grayscale", nullptr, 2, 2, 1, 1, false, 2, 0},
    {9, "4 bit grayscale", nullptr, 4, 4, 1, 1, false, 2, 0},
    {10, "8 bit grayscale", nullptr, 8, 8, 1, 1, false, 2, 0x30009},
    {11, "16 bit grayscale", nullptr, 16, 16, 1, 1, false, 2, 0},
    {12, "8 bit alpha-grayscale", nullptr, 16, 8, 2, 1, true, 3, 0},
    {13, "16 bit alpha-grayscale", nullptr, 32, 16, 2, 1, true, 3, 0},
    {14, "12 bit RGB (444)", nullptr, 16, 4, 3, 3, false, 4, 0},
    {15, "16 bit ARGB (4444)", nullptr, 16, 4, 4, 3, true, 6, 0},
    {16, "15 bit RGB (555)", nullptr, 16, 5, 3, 3, false, 4, 0},
    {17, "16 bit ARGB (1555)", nullptr, 16, 5, 4, 3, true, 6, 0},
    {18, "16 bit RGB (565)", nullptr, 16, 5, 3, 3, false, 4, 0},
    {19, "24 bit BGR", "24 bit RGB", 24, 8, 3, 3, false, 5, 0x40019},
    {20, "24 bit RGB", nullptr, 24, 8, 3, 3, false, 4, 0x40419},
    {21, "32 bit RGB", "24 bit RGB", 32, 8, 3, 3, false, 4, 0},
    {22, "32 bit ARGB", nullptr, 32, 8, 4, 3, true, 6, 0x44499},
    {23, "32 bit CMYK", "CMYK", 32, 8, 4, 4, false, 7, 0},
    {24, "48 bit BGR", "48 bit RGB", 48, 16, 3, 3, false, 5, 0x4001a},
    {25, "48 bit RGB", nullptr, 48, 16, 3, 3, false, 4, 0x4041a},
    {26, "64 bit RGB", "48 bit RGB", 64, 16, 3, 3, false, 4, 0},
    {27, "64 bit ARGB", nullptr, 64, 16, 4, 3, true, 6, 0},
    {28, "64 bit CMYK", nullptr, 64, 16, 4, 4, false, 7, 0},
};

}  // namespace

TEST(PixelFormatTable, EveryPredefinedFormatAnswersAsDocumented)
{
    ASSERT_EQ(sizeof kRows / sizeof kRows[0], 29u);
    for (const FormatRow& row : kRows) {
        SCOPED_TRACE(row.index);
        PixelFormat f(row.index);
        EXPECT_EQ(f.GetIndex(), row.index);
        EXPECT_EQ(f.GetBitsPerPixel(), row.bitsPerPixel);
        EXPECT_EQ(f.GetBytesPerPixel(), (row.bitsPerPixel + 7) / 8);
        EXPECT_EQ(f.GetBitsPerChannel(), row.bitsPerChannel);
        EXPECT_EQ(f.GetChannelCount(), row.channels);
        EXPECT_EQ(f.GetColorChannelCount(), row.colorChannels);
        EXPECT_EQ(f.HasAlpha(), row.alpha);
        EXPECT_EQ(f.GetColorModel(), row.model);
        EXPECT_EQ(f.GetColorModelWithAlpha(false), row.model);
        EXPECT_EQ(f.GetLcmsType(), row.code);
        EXPECT_EQ(f.IsTableOnly(), row.code == 0);
        EXPECT_FALSE(f.IsCustom());
        EXPECT_EQ(f.IsValid(), row.bitsPerChannel != 0);
        EXPECT_EQ(f.IsPaletted(), row.index >= 2 && row.index <= 5);
        EXPECT_EQ(f.GetCode(), row.index);
        EXPECT_TRUE(f.IsIndex(row.index));
        EXPECT_TRUE(f == PixelFormat(row.index));

        const PixelFormatTableRow& table = PixelFormatTable[row.index];
        EXPECT_STREQ(table.name, row.name);
        EXPECT_STREQ(table.displayName, row.displayName);
        EXPECT_EQ(f.GetDescription(true), row.name ? row.name : "");
    }
}

TEST(PixelFormatTable, CodedFormatsRoundTripThroughTheirCodes)
{
    for (const FormatRow& row : kRows) {
        if (row.code == 0)
            continue;
        SCOPED_TRACE(row.index);
        PixelFormat predefined(row.index);
        PixelFormat custom = PixelFormat::FromLcmsType(row.code);
        EXPECT_TRUE(custom.IsCustom());
        EXPECT_EQ(custom.GetCode(), static_cast<int>(row.code));
        // The number the custom format gives back builds it again.
        EXPECT_TRUE(PixelFormat(custom.GetCode()) == custom);
        // A predefined format with a code and the custom format of that
        // code are the same layout, seen from either side.
        EXPECT_TRUE(predefined == custom);
        EXPECT_TRUE(custom == predefined);
        EXPECT_TRUE(custom.IsNotIndex(row.index));
        // Computed from the code, the layout matches the table row.
        EXPECT_EQ(custom.GetBitsPerPixel(), row.bitsPerPixel);
        EXPECT_EQ(custom.GetBytesPerPixel(), row.bitsPerPixel / 8);
        EXPECT_EQ(custom.GetBitsPerChannel(), row.bitsPerChannel);
        EXPECT_EQ(custom.GetChannelCount(), row.channels);
        EXPECT_EQ(custom.GetColorChannelCount(), row.colorChannels);
        EXPECT_EQ(custom.HasAlpha(), row.alpha);
    }
    // Table-only formats never equal a custom format, even one with code 0.
    EXPECT_FALSE(PixelFormat(21) == PixelFormat::FromLcmsType(0));
    EXPECT_FALSE(PixelFormat::FromLcmsType(0x40419) == PixelFormat(21));
    EXPECT_TRUE(PixelFormat(21).IsTableOnly());
}

TEST(PixelFormatTable, NamedIndicesAreTheRowsTheyName)
{
    struct Named {
        PixelFormatIndex name;
        int index;
        const char* tableName;
    };
    const Named named[] = {
        {kPixelFormatNone, 0, ""},
        {kPixelFormatPalette1, 2, "2 colors paletted"},
        {kPixelFormatPalette2, 3, "4 colors paletted"},
        {kPixelFormatPalette4, 4, "16 colors paletted"},
        {kPixelFormatPalette8, 5, "256 colors paletted"},
        {kPixelFormatGray1, 7, "1 bit grayscale"},
        {kPixelFormatGray2, 8, "2 bit grayscale"},
        {kPixelFormatGray4, 9, "4 bit grayscale"},
        {kPixelFormatGray8, 10, "8 bit grayscale"},
        {kPixelFormatGray16, 11, "16 bit grayscale"},
        {kPixelFormatGrayAlpha8, 12, "8 bit alpha-grayscale"},
        {kPixelFormatGrayAlpha16, 13, "16 bit alpha-grayscale"},
        {kPixelFormatRgb444, 14, "12 bit RGB (444)"},
        {kPixelFormatArgb4444, 15, "16 bit ARGB (4444)"},
        {kPixelFormatRgb555, 16, "15 bit RGB (555)"},
        {kPixelFormatArgb1555, 17, "16 bit ARGB (1555)"},
        {kPixelFormatRgb565, 18, "16 bit RGB (565)"},
        {kPixelFormatBgr24, 19, "24 bit BGR"},
        {kPixelFormatRgb24, 20, "24 bit RGB"},
        {kPixelFormatRgb32, 21, "32 bit RGB"},
        {kPixelFormatArgb32, 22, "32 bit ARGB"},
        {kPixelFormatCmyk32, 23, "32 bit CMYK"},
        {kPixelFormatBgr48, 24, "48 bit BGR"},
        {kPixelFormatRgb48, 25, "48 bit RGB"},
        {kPixelFormatRgb64, 26, "64 bit RGB"},
        {kPixelFormatArgb64, 27, "64 bit ARGB"},
        {kPixelFormatCmyk64, 28, "64 bit CMYK"},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.index);
        EXPECT_EQ(static_cast<int>(n.name), n.index);
        EXPECT_STREQ(PixelFormat(n.name).GetDescription(true).c_str(), n.tableName);
    }
    // The list of formats with a code holds exactly the rows with one.
    size_t coded = 0;
    for (const FormatRow& row : kRows)
        coded += row.code != 0;
    EXPECT_EQ(std::size(kPixelFormatsWithCode), coded);
    for (PixelFormatIndex index : kPixelFormatsWithCode)
        EXPECT_NE(kRows[index].code, 0u) << index;
}

TEST(PixelFormatCustom, QueriesComeFromTheCode)
{
    struct Case {
        uint32_t code;
        int bitsPerPixel, bitsPerChannel, channels, colours;
        bool alpha;
        int model, modelWithoutAlpha;
        const char* description;
    };
    // Bytes per sample in bits 0-2, colours 3-6, extra 7-9, space 16-20.
    const Case cases[] = {
        {0x60021, 32, 8, 4, 4, false, 7, 7, "CMYK/8"},
        {0x60022, 64, 16, 4, 4, false, 7, 7, "CMYK/16"},
        {0xA0019, 24, 8, 3, 3, false, 8, 8, "Lab/8"},
        {0xA001A, 48, 16, 3, 3, false, 8, 8, "Lab/16"},
        {0x3000C, 32, 32, 1, 1, false, 2, 2, "Gray/32"},
        {0x4001B, 72, 24, 3, 3, false, 4, 4, "RGB/24"},
        {0x30089, 16, 8, 2, 1, true, 3, 2, "Gray/8"},      // gray + 1 extra
        {0x40099, 32, 8, 4, 3, true, 6, 4, "RGB/8"},       // RGB + 1 extra
        {0x50019, 24, 8, 3, 3, false, 7, 7, "CMY/8"},
        {0x70019, 24, 8, 3, 3, false, 0, 0, "RGB/8"},      // YCbCr
        {0x80019, 24, 8, 3, 3, false, 0, 0, "YUV/8"},
        {0x9001A, 48, 16, 3, 3, false, 0, 0, "XYZ/16"},
        {0xB0019, 24, 8, 3, 3, false, 0, 0, "Unknown/8"},  // beyond Lab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PixelFormat f(static_cast<int>(c.code));
        EXPECT_TRUE(f.IsCustom());
        EXPECT_FALSE(f.IsTableOnly());
        EXPECT_TRUE(f.IsValid());
        EXPECT_FALSE(f.IsPaletted());
        EXPECT_EQ(f.GetBitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(f.GetBytesPerPixel(), c.bitsPerPixel / 8);
        EXPECT_EQ(f.GetBitsPerChannel(), c.bitsPerChannel);
        EXPECT_EQ(f.GetChannelCount(), c.channels);
        EXPECT_EQ(f.GetColorChannelCount(), c.colours);
        EXPECT_EQ(f.HasAlpha(), c.alpha);
        EXPECT_EQ(f.GetColorModel(), c.model);
        EXPECT_EQ(f.GetColorModelWithAlpha(true), c.model);
        EXPECT_EQ(f.GetColorModelWithAlpha(false), c.modelWithoutAlpha);
        EXPECT_EQ(f.GetDescription(false), c.description);
        EXPECT_EQ(f.GetDescription(true), c.description);
    }
    EXPECT_TRUE(PixelFormatCmyk8 == PixelFormat::FromLcmsType(0x60021));
    EXPECT_TRUE(PixelFormatCmyk16 == PixelFormat::FromLcmsType(0x60022));
    EXPECT_TRUE(PixelFormatLab8 == PixelFormat::FromLcmsType(0xA0019));
    EXPECT_TRUE(PixelFormatLab16 == PixelFormat::FromLcmsType(0xA001A));
    EXPECT_STREQ(ColorSpaceName(0x30000), "Gray");
    EXPECT_STREQ(ColorSpaceName(0x50000), "CMY");
    EXPECT_STREQ(ColorSpaceName(0), "Unknown");
}

TEST(PixelFormatCustom, InvalidNumbersGiveInvalidFormats)
{
    for (int number : {0, 1, 6, 29, -1, -29, -1000}) {
        SCOPED_TRACE(number);
        PixelFormat f(number);
        EXPECT_FALSE(f.IsValid());
        EXPECT_EQ(f.GetBitsPerPixel(), 0);
        EXPECT_EQ(f.GetDescription(false), "");
    }
    EXPECT_TRUE(PixelFormat(-5) == PixelFormat());
    EXPECT_FALSE(PixelFormat::FromLcmsType(0).IsValid());
    // Row 29 is the empty row, not a custom format.
    EXPECT_FALSE(PixelFormat(29).IsCustom());
    EXPECT_TRUE(PixelFormat(29).IsTableOnly());
    // Row 6 has a colour channel but no bits: still invalid.
    EXPECT_EQ(PixelFormat(6).GetColorChannelCount(), 1);
}

TEST(PixelFormatDescription, DisplayNamesAndModelTexts)
{
    struct Case {
        int index;
        const char* plain;
        const char* table;
    };
    const Case cases[] = {
        {19, "RGB/8", "24 bit BGR"},
        {20, "RGB/8", "24 bit RGB"},
        {21, "RGB/8", "32 bit RGB"},
        {24, "RGB/16", "48 bit BGR"},
        {10, "Gray/8", "8 bit grayscale"},
        {7, "Gray/1", "1 bit grayscale"},
        {11, "Gray/16", "16 bit grayscale"},
        {23, "CMYK/8", "32 bit CMYK"},
        {28, "CMYK/16", "64 bit CMYK"},
        {14, "RGB/4", "12 bit RGB (444)"},
        {5, "256 colors", "256 colors paletted"},
        {2, "2 colors", "2 colors paletted"},
        {12, "8 bit alpha-grayscale", "8 bit alpha-grayscale"},
        {22, "32 bit ARGB", "32 bit ARGB"},
        {27, "64 bit ARGB", "64 bit ARGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(PixelFormat(c.index).GetDescription(false), c.plain);
        EXPECT_EQ(PixelFormat(c.index).GetDescription(true), c.table);
    }
}

TEST(PixelFormatComparison, EqualsIgnoringAlphaPairsOnlySameDepthLayouts)
{
    struct Case {
        PixelFormat a, b;
        bool equal;
    };
    const PixelFormat customAlpha = PixelFormat::FromLcmsType(0x40099);
    const Case cases[] = {
        {15, 14, true}, {14, 15, true}, {17, 16, true}, {22, 21, true}, {21, 22, true},
        {27, 26, true}, {20, 20, true}, {26, 27, true},
        // 8-bit alpha-gray and 16-bit gray share their pixel size, not
        // their layout.
        {12, 11, false}, {11, 12, false}, {13, 12, false}, {12, 10, false},
        {21, 20, false}, {19, 20, false}, {28, 27, false},
        // A custom format with alpha is no alpha variant of format 28.
        {28, customAlpha, false}, {customAlpha, 28, false},
        {customAlpha, customAlpha, true},
        {PixelFormatCmyk8, 23, false},
        {22, PixelFormat::FromLcmsType(0x44499), true},
        {PixelFormat::FromLcmsType(0x44499), 22, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.GetCode() << " vs " << c.b.GetCode());
        EXPECT_EQ(c.a.EqualsIgnoringAlpha(c.b), c.equal);
    }
}

TEST(PixelFormatDerived, WithBitsPerChannel)
{
    struct Case {
        PixelFormat from;
        int bits;
        PixelFormat to;
    };
    const Case cases[] = {
        {19, 16, 25}, {19, 8, 20}, {24, 8, 20}, {20, 16, 25}, {22, 16, 27}, {27, 8, 22},
        {21, 16, 25}, {26, 8, 20}, {10, 16, 11}, {11, 8, 10}, {7, 16, 11}, {9, 8, 10},
        {12, 16, 13}, {13, 8, 12}, {23, 16, 28}, {28, 8, 23}, {14, 8, 20}, {15, 16, 27},
        {17, 8, 22}, {18, 16, 25}, {5, 8, 0}, {2, 16, 0}, {0, 8, 0},
        {PixelFormatCmyk8, 16, PixelFormatCmyk16},
        {PixelFormatCmyk16, 8, PixelFormatCmyk8},
        {PixelFormatLab8, 16, PixelFormatLab16},
        {PixelFormat::FromLcmsType(0x3000C), 16, PixelFormat::FromLcmsType(0x3000A)},
        {PixelFormat::FromLcmsType(0x4001C), 12, PixelFormat::FromLcmsType(0x4001A)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.GetCode() << " to " << c.bits);
        PixelFormat result = c.from.WithBitsPerChannel(c.bits);
        EXPECT_EQ(result.GetCode(), c.to.GetCode());
        EXPECT_EQ(result.IsCustom(), c.to.IsCustom());
    }
}

TEST(PixelFormatDerived, FromBitsPerPixel)
{
    struct Case {
        int bits;
        bool alpha;
        int index;
    };
    const Case cases[] = {
        {1, false, 7}, {2, true, 8}, {4, false, 9}, {8, true, 10}, {16, false, 16}, {16, true, 17},
        {24, true, 20}, {32, false, 21}, {32, true, 22}, {48, true, 25}, {64, false, 26},
        {64, true, 27}, {12, false, 0}, {0, false, 0}, {-8, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        PixelFormat f = PixelFormat::FromBitsPerPixel(c.bits, c.alpha);
        EXPECT_TRUE(f.IsIndex(c.index));
    }
    EXPECT_EQ(PixelFormat::FromBitsPerPixel(24, false).GetLcmsType(), 0x40419u);
}
