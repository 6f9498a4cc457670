#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstring>
#include <vector>

#include "formats/imageinfo.h"
#include "formats/metadata/knmetadata.h"
#include "formats/scanline.h"
#include "formats/tests/testprofiles.h"

namespace {

std::string LabProfile()
{
    return SaveProfile(cmsCreateLab4Profile(nullptr));
}

} // namespace

TEST(ImageInfo, IccProfileMustFitThePixelFormat)
{
    const std::string rgb = SrgbProfile();
    const std::string gray = GrayProfile();
    const std::string lab = LabProfile();
    struct Case {
        PixelFormat format;
        const std::string* profile;
        bool fits;
    };
    const Case cases[] = {
        {PixelFormat(10), &rgb, false},        // 8-bit gray refuses RGB
        {PixelFormat(22), &rgb, true},         // 32-bit ARGB takes it
        {PixelFormat(19), &rgb, true},
        {PixelFormat(20), &rgb, true},
        {PixelFormat(25), &rgb, true},
        {PixelFormat(10), &gray, true},
        {PixelFormat(12), &gray, true},        // alpha-gray
        {PixelFormat(19), &gray, false},
        {PixelFormatLab8, &lab, true},
        {PixelFormatLab16, &rgb, false},
        {PixelFormatCmyk8, &rgb, false},
        {PixelFormat(5), &rgb, false},         // paletted
    };
    for (const Case& c : cases) {
        ImageInfo info;
        info.Set(4, 4, c.format, 72, 72);
        EXPECT_EQ(info.IsIccProfileCompatible(c.profile->data(), static_cast<uint32_t>(c.profile->size())), c.fits)
            << c.format.GetDescription(true).c_str();
        EXPECT_TRUE(info.SetIccProfile(c.profile->data(), static_cast<uint32_t>(c.profile->size()), ""));
        EXPECT_EQ(info.GetIccProfile() != nullptr, c.fits);
        if (c.fits) {
            EXPECT_STREQ(info.GetIccProfileName().c_str(), "ICC Color Profile");
            ASSERT_EQ(info.GetIccProfile()->GetSize(), c.profile->size());
            EXPECT_EQ(0, std::memcmp(info.GetIccProfile()->GetData(), c.profile->data(), c.profile->size()));
        }
    }
}

TEST(ImageInfo, ProfileEdgeCases)
{
    const std::string rgb = SrgbProfile();
    ImageInfo info;
    info.Set(4, 4, PixelFormat(19), 72, 72);
    ASSERT_TRUE(info.SetIccProfile(rgb.data(), static_cast<uint32_t>(rgb.size()), "Camera RGB"));
    EXPECT_STREQ(info.GetIccProfileName().c_str(), "Camera RGB");

    // Size 0 or no bytes leave the profile in place.
    EXPECT_TRUE(info.SetIccProfile(rgb.data(), 0, "x"));
    EXPECT_TRUE(info.SetIccProfile(nullptr, 100, "x"));
    ASSERT_NE(info.GetIccProfile(), nullptr);
    EXPECT_STREQ(info.GetIccProfileName().c_str(), "Camera RGB");

    // Garbage is dropped silently, and replaces the old profile.
    const std::vector<uint8_t> garbage(200, 0x41);
    EXPECT_TRUE(info.SetIccProfile(garbage.data(), static_cast<uint32_t>(garbage.size()), "x"));
    EXPECT_EQ(info.GetIccProfile(), nullptr);

    // A profile whose bytes are the info's own profile can be set again.
    ASSERT_TRUE(info.SetIccProfile(rgb.data(), static_cast<uint32_t>(rgb.size()), "A"));
    const IccProfile* own = info.GetIccProfile();
    EXPECT_TRUE(info.SetIccProfile(own->GetData(), own->GetSize(), "B"));
    ASSERT_NE(info.GetIccProfile(), nullptr);
    EXPECT_EQ(0, std::memcmp(info.GetIccProfile()->GetData(), rgb.data(), rgb.size()));
}

TEST(ImageInfo, CopyRenamesTheProfileAndDropsItWhenTheFormatNoLongerFits)
{
    const std::string rgb = SrgbProfile();
    ImageInfo source;
    source.Set(10, 20, PixelFormat(19), 300, 150);
    source.SetAlphaCode(ImageInfo::kAlphaUnassociated);
    ASSERT_TRUE(source.SetIccProfile(rgb.data(), static_cast<uint32_t>(rgb.size()), "Original"));
    const uint8_t resources[] = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 0};
    source.SetPhotoshopResources(resources, sizeof resources);

    ImageInfo copy(source);
    EXPECT_EQ(copy.GetWidth(), 10);
    EXPECT_EQ(copy.GetHeight(), 20);
    EXPECT_EQ(copy.GetHorizontalDpi(), 300);
    EXPECT_EQ(copy.GetVerticalDpi(), 150);
    EXPECT_EQ(copy.GetAlphaCode(), ImageInfo::kAlphaUnassociated);
    ASSERT_NE(copy.GetIccProfile(), nullptr);
    EXPECT_STREQ(copy.GetIccProfileName().c_str(), "ICC Profile");
    ASSERT_NE(copy.GetPhotoshopResources(), nullptr);
    EXPECT_EQ(copy.GetPhotoshopResources()->GetSize(), sizeof resources);
    EXPECT_NE(copy.GetPhotoshopResources()->GetData(), source.GetPhotoshopResources()->GetData());

    ImageInfo gray;
    gray.Set(10, 20, PixelFormat(10), 72, 72);
    gray.CopyExtras(source);
    EXPECT_EQ(gray.GetIccProfile(), nullptr);
    EXPECT_NE(gray.GetPhotoshopResources(), nullptr);

    // Self-assignment keeps everything.
    copy = copy;
    EXPECT_NE(copy.GetIccProfile(), nullptr);
}

TEST(ImageInfo, PaletteFollowsThePixelFormat)
{
    ImageInfo info;
    info.Set(3, 3, PixelFormat(4), 0, 0);  // 4-bit paletted
    ASSERT_NE(info.GetPalette(), nullptr);
    EXPECT_EQ(info.GetPalette()->GetCount(), 16u);
    EXPECT_TRUE(IsPalettedImage(info));
    info.GetPalette()->GetEntries()[5 * 4] = 0x7F;

    ImageInfo copy(info);
    ASSERT_NE(copy.GetPalette(), nullptr);
    EXPECT_NE(copy.GetPalette(), info.GetPalette());
    EXPECT_EQ(copy.GetPalette()->GetEntries()[5 * 4], 0x7F);

    info.SetPixelFormat(PixelFormat(19));
    EXPECT_EQ(info.GetPalette(), nullptr);
    EXPECT_FALSE(IsPalettedImage(info));
    EXPECT_EQ(info.GetRowBytes(), 9u);
    info.SetSize(7, 1);
    info.SetPixelFormat(PixelFormat(1 + 1));  // 1-bit paletted
    EXPECT_EQ(info.GetRowBytes(), 1u);
}

TEST(ScanLine, AssignCopiesAndConvertsOnlyWhenAsked)
{
    uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};  // two pixels of "24 bit RGB" (B,G,R)
    ScanLine line(2, PixelFormat(20), rgb, nullptr);
    EXPECT_EQ(line.GetByteSize(), 6u);

    ScanLine copy;
    ASSERT_TRUE(copy.Assign(line, PixelFormat()));  // index 0: no conversion
    EXPECT_TRUE(copy.GetPixelFormat() == PixelFormat(20));
    EXPECT_NE(copy.GetDataConst(), rgb);
    EXPECT_EQ(0, std::memcmp(copy.GetDataConst(), rgb, 6));

    ScanLine converted(line, PixelFormat(19));
    const uint8_t swapped[6] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(0, std::memcmp(converted.GetDataConst(), swapped, 6));
}

TEST(ScanLine, ABorrowedBufferIsNeverFreedOrChanged)
{
    uint8_t row[6] = {10, 20, 30, 40, 50, 60};
    {
        ScanLine line(2, PixelFormat(19), row, nullptr);
        ASSERT_TRUE(line.ConvertTo(PixelFormat(10)));
        EXPECT_NE(line.GetDataConst(), row);
        EXPECT_EQ(line.GetByteSize(), 2u);
        line.SetData(row);
        EXPECT_EQ(line.GetData(), row);
    }  // the sanitizer tree fails on a free of stack memory
    const uint8_t original[6] = {10, 20, 30, 40, 50, 60};
    EXPECT_EQ(0, std::memcmp(row, original, 6));
}

TEST(ScanLine, PalettedLinesKeepTheirOwnPaletteUntilConverted)
{
    ImageInfo info;
    info.Set(4, 1, PixelFormat(5), 0, 0);  // 8-bit paletted
    ASSERT_NE(info.GetPalette(), nullptr);
    ScanLine line(info);
    ASSERT_NE(line.GetPalette(), nullptr);
    EXPECT_NE(line.GetPalette(), info.GetPalette());
    EXPECT_EQ(line.GetByteSize(), 4u);
    line.Clear();
    EXPECT_EQ(line.GetPalette(), nullptr);
    EXPECT_EQ(line.GetWidth(), 0);
}

TEST(ReversePackedPixels, Table)
{
    struct Case {
        int bits;
        bool invert;
        uint8_t in;
        uint8_t out;
    };
    const Case cases[] = {
        {1, false, 0x80, 0x01},  // leftmost pixel moves to the low bit
        {1, true, 0x80, 0xFE},
        {1, false, 0xB0, 0x0D},  // 1011 0000 -> 0000 1101
        {2, false, 0xC0, 0x03},  // fields 11 00 00 00 -> 00 00 00 11
        {2, false, 0x1B, 0xE4},  // 00 01 10 11 -> 11 10 01 00
        {4, false, 0xA5, 0x5A},
        {4, true, 0xA5, 0xA5},
        {8, false, 0x12, 0x12},  // not a packed depth: untouched
    };
    for (const Case& c : cases) {
        uint8_t row[3] = {c.in, c.in, c.in};
        ReversePackedPixels(row, 2, c.bits, c.invert);
        EXPECT_EQ(row[0], c.out) << c.bits << " " << int(c.in);
        EXPECT_EQ(row[1], c.out);
        EXPECT_EQ(row[2], c.in);  // only the given byte count
    }
}
