#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/convertrow.h"
#include "foundation/lcmsadapter.h"
#include "foundation/tests/support/profilebytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SrgbProfileBytes()
{
    return ProfileBytes(cmsCreate_sRGBProfile());
}

// sRGB primaries with a linear tone curve: mid values visibly change on
// their way to sRGB.
Bytes LinearRgbProfileBytes()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    return ProfileBytes(profile);
}

// A CMYK input profile whose colours are the simple multiplicative model
// r = (1 - c)(1 - k), unlike the subtractive rule used without a profile.
int CmykSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    auto toLab = static_cast<cmsHTRANSFORM>(cargo);
    double k = 1.0 - in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = (1.0 - in[i] / 65535.0) * k;
    cmsCIELab lab;
    cmsDoTransform(toLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

Bytes CmykProfileBytes()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(clut, CmykSampler, toLab, 0);
    // The stored form wants curves around the table: identities here.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return ProfileBytes(profile);
}

void SetSizeField(Bytes& bytes)
{
    uint32_t size = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(size >> (24 - 8 * i));
}

// A real profile header with nothing behind it: not even a tag count.
Bytes HeaderOnlyProfile()
{
    Bytes bytes = SrgbProfileBytes();
    bytes.resize(128);
    SetSizeField(bytes);
    return bytes;
}

// Header and an empty tag table: opens, but yields no transform.
Bytes TaglessProfile()
{
    Bytes bytes = SrgbProfileBytes();
    bytes.resize(132);
    std::memset(bytes.data() + 128, 0, 4);
    SetSizeField(bytes);
    return bytes;
}

Bytes Convert(const PixelFormat& input, const PixelFormat& output, const Bytes& source, int count,
              bool fallback = true, bool useProfile = false, bool* result = nullptr)
{
    Bytes destination(static_cast<size_t>(output.GetBytesPerPixel()) * count + 8, 0xEE);
    bool ok = input.ConvertRow(source.data(), destination.data(), output, true, count, fallback, useProfile);
    if (result)
        *result = ok;
    destination.resize(static_cast<size_t>((output.GetBitsPerPixel() * count + 7) / 8));
    return destination;
}

class ConvertRowTest : public testing::Test {
protected:
    void SetUp() override
    {
        IgnoreLcmsErrors();
        SetSourceProfile(nullptr, 0);
    }
    void TearDown() override { FreeColorCache(); }
};

}  // namespace

// Every expected row below is worked out by hand from the pixel layouts and
// the per-value rules (memory bytes, little-endian words).
TEST_F(ConvertRowTest, EachPathOnShortRows)
{
    struct Case {
        const char* what;
        PixelFormat input, output;
        int count;
        Bytes source, expected;
    };
    const Case cases[] = {
        {"equal formats copy", 20, 20, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"16-bit codes to 8-bit codes take the high byte", PixelFormat::FromLcmsType(0x4041a), 20, 2,
         {0x34, 0x12, 0xCD, 0xAB, 0xFF, 0x00, 0x01, 0x80, 0x00, 0x7F, 0xFF, 0xFF},
         {0x12, 0xAB, 0x00, 0x80, 0x7F, 0xFF}},
        {"8-bit codes to 16-bit repeat the byte", 19, 24, 2, {0x12, 0x80, 0xFF, 0, 1, 2},
         {0x12, 0x12, 0x80, 0x80, 0xFF, 0xFF, 0, 0, 1, 1, 2, 2}},
        {"inverted gray to gray flips polarity", PixelFormat::FromLcmsType(0x32009), 10, 3, {0x00, 0x10, 0xFF},
         {0xFF, 0xEF, 0x00}},
        {"inverted gray to 16 bits", PixelFormat::FromLcmsType(0x32009), PixelFormat::FromLcmsType(0x3000A), 2,
         {0x00, 0x10}, {0xFF, 0xFF, 0xEF, 0xEF}},
        {"32-bit gray samples keep their top byte", PixelFormat::FromLcmsType(0x3000C), 10, 2,
         {0x11, 0x22, 0x33, 0x44, 0xFF, 0xFF, 0xFF, 0x01}, {0x44, 0x01}},
        {"24-bit samples are read through 16-bit ones", PixelFormat::FromLcmsType(0x4001B), 24, 2,
         {0x11, 0x22, 0x33, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {0x22, 0x33, 0x00, 0xFF, 0xFF, 0xFF, 0x02, 0x03, 0x05, 0x06, 0x08, 0x09}},
        {"format-only transform swaps the channel order", 20, 19, 2, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
        {"gray to RGB repeats the level", 10, 20, 2, {0x40, 0x80}, {0x40, 0x40, 0x40, 0x80, 0x80, 0x80}},
        {"RGB to ARGB makes the missing alpha opaque", 20, 22, 2, {1, 2, 3, 4, 5, 6},
         {1, 2, 3, 0xFF, 4, 5, 6, 0xFF}},
        {"32-bit RGB widens per channel", 21, 26, 1, {0x01, 0x80, 0xFF, 0x55},
         {0x01, 0x01, 0x80, 0x80, 0xFF, 0xFF, 0xEE, 0xEE}},
        {"64-bit CMYK narrows to the high bytes", 28, 23, 1, {0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0xFF},
         {0x12, 0x80, 0x7F, 0xFF}},
        {"8-bit gray widens to 16", 10, 11, 2, {0x00, 0xA5}, {0x00, 0x00, 0xA5, 0xA5}},
        {"8-bit alpha-gray to ARGB", 12, 22, 2, {0x40, 0x80, 0xFF, 0x00},
         {0x40, 0x40, 0x40, 0x80, 0xFF, 0xFF, 0xFF, 0x00}},
        {"16-bit alpha-gray to ARGB", 13, 22, 1, {0x34, 0x12, 0x78, 0x56}, {0x12, 0x12, 0x12, 0x56}},
        {"16-bit alpha-gray to 64-bit ARGB", 13, 27, 1, {0x34, 0x12, 0x78, 0x56},
         {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56}},
        // c, m, y, k = (0, 0, 0, 0), (0x40, 0x80, 0xFF, 0x20), (200, 0, 0, 100):
        // red = max(0, 255 - c - k) and so on, stored blue first.
        {"CMYK to RGB without a profile", PixelFormatCmyk8, 20, 3,
         {0, 0, 0, 0, 0x40, 0x80, 0xFF, 0x20, 200, 0, 0, 100},
         {0xFF, 0xFF, 0xFF, 0x00, 0x5F, 0x9F, 155, 155, 0}},
        {"CMYK to ARGB without a profile", PixelFormatCmyk8, 22, 1, {0x40, 0x80, 0xFF, 0x20},
         {0x00, 0x5F, 0x9F, 0xFF}},
        // Red 0x1234, green 0x5678, blue 0x9ABC in "48 bit BGR" order.
        {"16 to 8 bits per value", 24, 21, 1, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}, {0x9A, 0x56, 0x12, 0x00}},
        {"32-bit ARGB into 24 bit BGR", 22, 19, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 7, 6, 5}},
        {"565 white to 64-bit ARGB", 18, 27, 1, {0xFF, 0xFF},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"565 white and pure green to RGB", 18, 20, 2, {0xFF, 0xFF, 0xE0, 0x07}, {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00}},
        {"white and black to 4-bit gray", 27, 9, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0,
                                                    0xFF, 0xFF},
         {0x0F}},
        // The high nibble of the last byte lies beyond the row: untouched.
        {"8-bit gray to 4-bit gray", 10, 9, 3, {0xFF, 0x10, 0x80}, {0x1F, 0xE8}},
        {"ARGB to 8-bit alpha-gray", 22, 12, 1, {0x10, 0x20, 0x30, 0x80}, {0x21, 0x80}},
        {"64-bit ARGB to 16-bit alpha-gray", 27, 13, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80},
         {0xFF, 0xFF, 0x00, 0x80}},
        {"48-bit RGB to 16-bit gray", 25, 11, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF}},
        // Same pixel size, different layout: converted, not byte-copied.
        {"8-bit alpha-gray to 16-bit gray", 12, 11, 1, {0x80, 0xFF}, {0x80, 0x80}},
        {"ARGB to RGB drops the alpha byte by byte", 22, 21, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        EXPECT_EQ(Convert(c.input, c.output, c.source, c.count, true, false, &ok), c.expected);
        EXPECT_TRUE(ok);
    }
}

TEST_F(ConvertRowTest, WithoutFallbackUncoveredPairsLeaveTheDestination)
{
    bool ok = true;
    const Bytes cmyk = {0x40, 0x80, 0xFF, 0x20, 0, 0, 0, 0};
    EXPECT_EQ(Convert(PixelFormatCmyk8, 20, cmyk, 2, false, false, &ok), Bytes(6, 0xEE));
    EXPECT_FALSE(ok);
    // A covered pair still converts.
    EXPECT_EQ(Convert(12, 22, {0x40, 0x80}, 1, false, false, &ok), (Bytes{0x40, 0x40, 0x40, 0x80}));
    EXPECT_TRUE(ok);
    // Invalid formats never convert.
    EXPECT_EQ(Convert(20, 6, {1, 2, 3}, 1, true, false, &ok), Bytes());
    EXPECT_FALSE(ok);
}

TEST_F(ConvertRowTest, PalettesExpandLowBitsFirst)
{
    // Entries in "32 bit ARGB" memory order: blue, green, red, alpha.
    const uint8_t palette[16 * 4] = {
        0x00, 0x00, 0x00, 0xFF,  // 0 black
        0x33, 0x22, 0x11, 0xFF,  // 1
        0xCC, 0xBB, 0xAA, 0x80,  // 2
    };
    struct Case {
        PixelFormat format;
        Bytes indices;
        int count;
        Bytes expected;  // as "32 bit ARGB"
    };
    const Case cases[] = {
        // 0b101: pixel 0 is bit 0.
        {2, {0x05}, 3, {0x33, 0x22, 0x11, 0xFF, 0, 0, 0, 0xFF, 0x33, 0x22, 0x11, 0xFF}},
        // 2 bits: pixels 2, 1 from 0b0110.
        {3, {0x06}, 2, {0xCC, 0xBB, 0xAA, 0x80, 0x33, 0x22, 0x11, 0xFF}},
        // 4 bits: pixel 0 is the low nibble.
        {4, {0x21}, 2, {0x33, 0x22, 0x11, 0xFF, 0xCC, 0xBB, 0xAA, 0x80}},
        {5, {0x02, 0x00}, 2, {0xCC, 0xBB, 0xAA, 0x80, 0, 0, 0, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.GetCode());
        Bytes out(static_cast<size_t>(4 * c.count), 0xEE);
        EXPECT_TRUE(ConvertPixelRow(c.indices.data(), out.data(), c.format, 22, true, c.count, palette));
        EXPECT_EQ(out, c.expected);
    }
    // Into "24 bit BGR" (red, green, blue bytes).
    Bytes rgb(6, 0xEE);
    const uint8_t indices[] = {0x01};
    EXPECT_TRUE(ConvertPixelRow(indices, rgb.data(), PixelFormat(2), PixelFormat(19), true, 2, palette));
    EXPECT_EQ(rgb, (Bytes{0x11, 0x22, 0x33, 0, 0, 0}));
    // Without a palette the row converts as usual.
    Bytes gray(1, 0);
    const uint8_t level[] = {0x7F};
    EXPECT_TRUE(ConvertPixelRow(level, gray.data(), PixelFormat(10), PixelFormat(10), true, 1, nullptr));
    EXPECT_EQ(gray[0], 0x7F);
}

TEST(PixelValues, PixelToArgb)
{
    struct Case {
        PixelFormat format;
        uint32_t value, argb;
    };
    // Derived by hand: n-bit levels repeat to 8 bits, 5-bit v gives
    // (v * 33) >> 2, 6-bit v gives (v * 65) >> 4.
    const Case cases[] = {
        {7, 1, 0xFFFFFFFF}, {2, 0, 0xFF000000}, {8, 2, 0xFFAAAAAA}, {9, 0xA, 0xFFAAAAAA},
        {10, 0x80, 0xFF808080}, {5, 0x12, 0xFF121212}, {11, 0x12FF, 0xFF121212},
        {12, 0x8040, 0x80404040}, {13, 0xC0FF4080, 0xC0404040}, {14, 0x0F5A, 0xFFFF55AA},
        {15, 0xF0A5, 0xFF00AA55}, {16, 0x7FFF, 0xFFFFFFFF}, {17, 0x8000, 0xFF000000},
        {17, 0x7C00, 0x00FF0000}, {18, 0x07E0, 0xFF00FF00}, {18, 0x0821, 0xFF080408},
        {19, 0x112233, 0xFF332211}, {20, 0x112233, 0xFF112233}, {21, 0xAB112233, 0xFF112233},
        {22, 0x12345678, 0x12345678},
        // c = 0x40, m = 0x80, y = 0xFF, k = 0x20 -> 0x9F, 0x5F, 0.
        {23, 0x20FF8040, 0xFF9F5F00}, {PixelFormatCmyk8, 0x20FF8040, 0xFF9F5F00},
        {PixelFormat::FromLcmsType(0x60421), 0x4080FF20, 0xFF9F5F00},
        {PixelFormat::FromLcmsType(0x70019), 0x123456, 0}, {0, 0x55, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.GetCode() << " value " << std::hex << c.value);
        EXPECT_EQ(PixelToArgb(c.value, c.format), c.argb);
    }
}

TEST(PixelValues, ArgbToPixel)
{
    struct Case {
        PixelFormat format;
        uint32_t argb, value;
    };
    // Gray level (21 R + 27 G + 16 B) / 64; 0x80FF0000 gives 83 = 0x53.
    const Case cases[] = {
        {7, 0xFFFFFFFF, 1}, {8, 0xFFFFFFFF, 3}, {9, 0xFFFFFFFF, 15}, {10, 0xFFFFFFFF, 255},
        {10, 0x80FF0000, 0x53}, {9, 0x80FF0000, 5}, {11, 0xFFFFFFFF, 0xFFFF}, {11, 0xFF010000, 65},
        {12, 0x80FF0000, 0x8053}, {13, 0x80FF0000, 0x808040BF},
        {14, 0xFF123456, 0x135}, {15, 0xFF123456, 0xF135}, {16, 0xFFFFFFFF, 0x7FFF},
        {17, 0x80FFFFFF, 0xFFFF}, {17, 0x7FFFFFFF, 0x7FFF}, {18, 0xFF00FF00, 0x07E0},
        {19, 0xFF112233, 0xFF332211}, {20, 0xFF112233, 0xFF112233}, {22, 0x12345678, 0x12345678},
        // max = 0x9F: k = 0x60, c = 0, m = 0x40, y = 0x9F.
        {23, 0xFF9F5F00, 0x609F4000}, {PixelFormat::FromLcmsType(0x70019), 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.GetCode() << " argb " << std::hex << c.argb);
        EXPECT_EQ(ArgbToPixel(c.argb, c.format), c.value);
    }
}

TEST(PixelValues, ConvertPixelValueThroughSixteenBitChannels)
{
    struct Case {
        PixelFormat input, output;
        uint64_t value, expected;
    };
    const uint64_t white27 = 0xFFFFFFFFFFFFFFFFull;
    const Case cases[] = {
        {5, 5, 0x123, 0x123},
        {18, 27, 0xFFFF, white27},
        {18, 27, 0x07E0, 0xFFFF0000FFFF0000ull},
        {16, 24, 0x7FFF, 0xFFFFFFFFFFFFull},
        {27, 9, white27, 15}, {27, 7, white27, 1}, {27, 8, white27, 3}, {27, 10, white27, 255},
        {27, 11, white27, 0xFFFF}, {27, 12, white27, 0xFFFF}, {27, 13, white27, 0xFFFFFFFF},
        {9, 27, 0xA, 0xFFFFAAAAAAAAAAAAull},
        {10, 27, 0x80, 0xFFFF808080808080ull},
        {12, 27, 0x8040, 0x8080404040404040ull},
        {13, 27, 0x80001234, 0x8000123412341234ull},
        {22, 27, 0x80112233, 0x8080111122223333ull},
        {19, 27, 0x112233, 0xFFFF333322221111ull},
        // Red 0x1234, green 0x5678, blue 0x9ABC.
        {24, 22, 0x9ABC56781234ull, 0xFF12569A},
        {24, 25, 0x9ABC56781234ull, 0x123456789ABCull},
        {25, 24, 0x123456789ABCull, 0x9ABC56781234ull},
        {27, 26, 0x8000123456789ABCull, 0x123456789ABCull},
        // c 0x1000, m 0, y 0xFFFF, k 0x2000: red 0xCFFF, green 0xDFFF, blue 0.
        {28, 27, 0x2000FFFF00001000ull, 0xFFFFCFFFDFFF0000ull},
        {PixelFormatCmyk16, 27, 0x2000FFFF00001000ull, 0xFFFFCFFFDFFF0000ull},
        {PixelFormat::FromLcmsType(0x60422), 27, 0x10000000FFFF2000ull, 0xFFFFCFFFDFFF0000ull},
        // max 0xDFFF: k 0x2000, c 0x1000, m 0, y 0xDFFF.
        {27, 28, 0xFFFFCFFFDFFF0000ull, 0x2000DFFF00001000ull},
        {27, PixelFormatCmyk16, 0xFFFFCFFFDFFF0000ull, 0x2000DFFF00001000ull},
        {27, 23, 0xFFFFCFFFDFFF0000ull, 0x20DF0010},
        {23, 27, 0x20FF8040, 0xFFFF9F9F5F5F0000ull},
        {27, PixelFormat::FromLcmsType(0x70019), white27, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input.GetCode() << " to " << c.output.GetCode() << " value " << std::hex
                                        << c.value);
        EXPECT_EQ(ConvertPixelValue(c.value, c.input, c.output), c.expected);
    }
}

TEST_F(ConvertRowTest, SourceProfileDrivesTheTransform)
{
    const Bytes linear = LinearRgbProfileBytes();
    // Blue, green, red bytes of a mid grey and of black.
    const Bytes grey = {0x80, 0x80, 0x80, 0, 0, 0};

    EXPECT_TRUE(SetSourceProfile(linear.data(), linear.size()));
    EXPECT_FALSE(SetSourceProfile(linear.data(), linear.size()));

    // Equal formats are copied unless the profile is asked for.
    EXPECT_EQ(Convert(20, 20, grey, 2, true, false), grey);
    Bytes managed = Convert(20, 20, grey, 2, true, true);
    // Linear 0.502 is sRGB 0.735, i.e. about 188.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(managed[i], 188, 2);
    EXPECT_EQ(managed[3], 0);

    // The cached transform belongs to the profile: the same pair without it
    // is a plain reordering again.
    Bytes swapped = Convert(20, 19, {1, 2, 0x80, 0, 0, 0}, 2, true, true);
    EXPECT_GT(swapped[0], 0x80);
    EXPECT_EQ(Convert(20, 19, {1, 2, 0x80, 0, 0, 0}, 2, true, false), (Bytes{0x80, 2, 1, 0, 0, 0}));

    // Removing the profile makes equal formats a copy again.
    EXPECT_TRUE(SetSourceProfile(nullptr, 0));
    EXPECT_EQ(Convert(20, 20, grey, 2, true, true), grey);
}

TEST_F(ConvertRowTest, SrgbSourceProfileIsNearlyIdentity)
{
    const Bytes srgb = SrgbProfileBytes();
    SetSourceProfile(srgb.data(), srgb.size());
    const Bytes row = {0, 0, 0, 0x10, 0x80, 0xF0, 0xFF, 0xFF, 0xFF};
    Bytes out = Convert(20, 20, row, 3, true, true);
    ASSERT_EQ(out.size(), row.size());
    for (size_t i = 0; i < row.size(); ++i)
        EXPECT_NEAR(out[i], row[i], 1) << "byte " << i;
    // With alpha: the transform leaves alpha to the copy after it.
    const Bytes argb = {0x10, 0x80, 0xF0, 0x42, 0xFF, 0xFF, 0xFF, 0x00};
    Bytes outArgb = Convert(22, 22, argb, 2, true, true);
    EXPECT_EQ(outArgb[3], 0x42);
    EXPECT_EQ(outArgb[7], 0x00);
    EXPECT_NEAR(outArgb[1], 0x80, 1);
    // Alpha widens by repeating the byte when the output has 16-bit samples.
    Bytes wide = Convert(22, PixelFormat::FromLcmsType(0x4449A), argb, 2, true, true);
    EXPECT_EQ(wide[6], 0x42);
    EXPECT_EQ(wide[7], 0x42);
    EXPECT_EQ(wide[15], 0x00);
}

TEST_F(ConvertRowTest, CmykThroughASourceProfile)
{
    const Bytes cmyk = CmykProfileBytes();
    ASSERT_TRUE(SetSourceProfile(cmyk.data(), cmyk.size()));
    // c = 128, k = 128: the profile's model gives red (1 - 0.5)(1 - 0.5) =
    // 0.25, about 64; the rule without a profile would give 0.
    const Bytes row = {128, 0, 0, 128, 0, 0, 0, 0};
    Bytes out = Convert(PixelFormatCmyk8, 20, row, 2, true, true);
    EXPECT_NEAR(out[2], 64, 4);   // red
    EXPECT_NEAR(out[1], 128, 4);  // green: (1 - 0.5)
    EXPECT_NEAR(out[0], 128, 4);  // blue
    for (int i = 3; i < 6; ++i)
        EXPECT_GE(out[i], 253);   // no ink is white
    // Without the use-profile flag the rule without profile applies.
    EXPECT_EQ(Convert(PixelFormatCmyk8, 20, row, 2, true, false),
              (Bytes{127, 127, 0, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ConvertRowTest, BrokenProfilesFallBackToConversionWithoutProfile)
{
    for (const Bytes& broken : {HeaderOnlyProfile(), TaglessProfile()}) {
        SCOPED_TRACE(broken.size());
        SetSourceProfile(broken.data(), broken.size());
        for (int pass = 0; pass < 2; ++pass) {  // the second pass meets the remembered failure
            EXPECT_EQ(Convert(20, 20, {1, 2, 3, 4, 5, 6}, 2, true, true), (Bytes{1, 2, 3, 4, 5, 6}));
            EXPECT_EQ(Convert(20, 19, {1, 2, 3}, 1, true, true), (Bytes{3, 2, 1}));
            EXPECT_EQ(Convert(PixelFormatCmyk8, 20, {0x40, 0x80, 0xFF, 0x20}, 1, true, true),
                      (Bytes{0x00, 0x5F, 0x9F}));
            EXPECT_EQ(Convert(19, 24, {1, 2, 3}, 1, true, true), (Bytes{1, 1, 2, 2, 3, 3}));
        }
        SetSourceProfile(nullptr, 0);
    }
    // An RGB profile cannot serve gray input: the gray row converts as if
    // there were no profile.
    const Bytes srgb = SrgbProfileBytes();
    SetSourceProfile(srgb.data(), srgb.size());
    EXPECT_EQ(Convert(10, 20, {0x40}, 1, true, true), (Bytes{0x40, 0x40, 0x40}));
}

TEST_F(ConvertRowTest, LabLandsWhereItShould)
{
    // 8-bit Lab: L 255 = 100, a and b offset by 128. White and black.
    Bytes white = Convert(PixelFormatLab8, 20, {255, 128, 128, 0, 128, 128}, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(white[i], 253);
        EXPECT_LE(white[3 + i], 2);
    }
    // 16-bit Lab with a* = b* = 0 at 0x8000 and L 0x8000 (50.2 in the v2
    // encoding): a neutral grey of about sRGB 119 (worked out from the CIE
    // L* and sRGB curves). Read as the v4 encoding the same words would be
    // slightly tinted.
    const Bytes neutral = {0x00, 0x80, 0x00, 0x80, 0x00, 0x80};
    Bytes grey = Convert(PixelFormatLab16, 20, neutral, 1);
    EXPECT_NEAR(grey[0], 119, 2);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    // "24 bit BGR" order and 16-bit output work the same way.
    Bytes wide = Convert(PixelFormatLab16, 24, neutral, 1);
    const int red = wide[0] | wide[1] << 8, green = wide[2] | wide[3] << 8, blue = wide[4] | wide[5] << 8;
    EXPECT_NEAR(red, green, 32);
    EXPECT_NEAR(green, blue, 32);
    EXPECT_NEAR(wide[1], 119, 2);
    EXPECT_EQ(LcmsLibraryType(PixelFormatLab16.GetLcmsType()), static_cast<uint32_t>(TYPE_LabV2_16));
    EXPECT_EQ(LcmsLibraryType(PixelFormatLab8.GetLcmsType()), static_cast<uint32_t>(TYPE_Lab_8));
}

// The code-only CMYK formats and their table twins share one memory layout
// (cyan first), so a row between them keeps every byte, black ink included.
TEST_F(ConvertRowTest, CmykTwinsCopyTheirBytes)
{
    const Bytes cmyk8 = {10, 20, 30, 200, 0, 0, 0, 255, 255, 128, 1, 0};
    EXPECT_EQ(Convert(PixelFormatCmyk8, PixelFormat(23), cmyk8, 3), cmyk8);
    EXPECT_EQ(Convert(PixelFormat(23), PixelFormatCmyk8, cmyk8, 3), cmyk8);

    const Bytes cmyk16 = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF, 0xEE, 0x00, 0x80, 0x7F, 0x00, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(Convert(PixelFormatCmyk16, PixelFormat(28), cmyk16, 2), cmyk16);
    EXPECT_EQ(Convert(PixelFormat(28), PixelFormatCmyk16, cmyk16, 2), cmyk16);
}
