#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "foundation/convertrow.h"
#include "foundation/rowconverter.h"
#include "foundation/tests/support/profilebytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// sRGB primaries with a plain power tone curve: gamma 1 brightens mid
// values on their way to sRGB, gamma 3 darkens them.
Bytes PowerRgbProfile(double gamma)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return ProfileBytes(profile);
}

// Blue, green, red bytes: a grey ramp of count pixels.
Bytes GreyRamp(int count)
{
    Bytes row;
    for (int x = 0; x < count; ++x)
        for (int c = 0; c < 3; ++c)
            row.push_back(static_cast<uint8_t>(x * 255 / (count - 1)));
    return row;
}

Bytes Convert(RowConverter& converter, const PixelFormat& input, const PixelFormat& output, const Bytes& source,
              bool useProfile)
{
    const int count = static_cast<int>(source.size() * 8 / input.GetBitsPerPixel());
    Bytes destination(static_cast<size_t>(output.GetBytesPerPixel()) * count, 0xEE);
    EXPECT_TRUE(converter.ConvertRow(source.data(), destination.data(), input, output, true, count, true,
                                     useProfile));
    return destination;
}

class RowConverterTest : public testing::Test {
protected:
    void SetUp() override
    {
        IgnoreLcmsErrors();
        SetSourceProfile(nullptr, 0);
    }
    void TearDown() override { FreeColorCache(); }

    const Bytes m_linear = PowerRgbProfile(1.0);
    const Bytes m_dark = PowerRgbProfile(3.0);
    // A mid grey, three bytes.
    const Bytes m_grey = {0x80, 0x80, 0x80};
};

}  // namespace

TEST_F(RowConverterTest, EachConverterKeepsItsOwnProfile)
{
    RowConverter bright;
    RowConverter dark;
    RowConverter plain;
    EXPECT_FALSE(bright.HasSourceProfile());
    EXPECT_TRUE(bright.SetSourceProfile(m_linear.data(), m_linear.size()));
    EXPECT_FALSE(bright.SetSourceProfile(m_linear.data(), m_linear.size()));
    EXPECT_TRUE(bright.HasSourceProfile());
    EXPECT_TRUE(dark.SetSourceProfile(m_dark.data(), m_dark.size()));

    // Linear 0.502 is sRGB 0.735 (about 188); 0.502 cubed is 0.127, sRGB
    // 0.39 (about 100).
    const Bytes brightGrey = Convert(bright, 20, 20, m_grey, true);
    const Bytes darkGrey = Convert(dark, 20, 20, m_grey, true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(brightGrey[i], 188, 2);
        EXPECT_NEAR(darkGrey[i], 100, 3);
    }
    // Neither the converter without profile nor the process-wide front sees
    // the other converters' profiles, nor do they see the front's.
    EXPECT_EQ(Convert(plain, 20, 20, m_grey, true), m_grey);
    Bytes front(3);
    EXPECT_TRUE(ConvertPixelRow(m_grey.data(), front.data(), 20, 20, true, 1, nullptr));
    EXPECT_EQ(front, m_grey);
    SetSourceProfile(m_dark.data(), m_dark.size());
    EXPECT_EQ(Convert(plain, 20, 20, m_grey, true), m_grey);
    EXPECT_EQ(Convert(bright, 20, 20, m_grey, true), brightGrey);

    // Without the use-profile flag the profile stays out of it.
    EXPECT_EQ(Convert(bright, 20, 20, m_grey, false), m_grey);
    EXPECT_EQ(Convert(bright, 20, 19, m_grey, false), m_grey);

    // Bytes that are no profile leave the converter without one; so does
    // Release, after which the same bytes count as a change again.
    const Bytes junk(200, 0x42);
    EXPECT_TRUE(dark.SetSourceProfile(junk.data(), junk.size()));
    EXPECT_FALSE(dark.HasSourceProfile());
    EXPECT_EQ(Convert(dark, 20, 20, m_grey, true), m_grey);
    bright.Release();
    EXPECT_FALSE(bright.HasSourceProfile());
    EXPECT_EQ(Convert(bright, 20, 20, m_grey, true), m_grey);
    EXPECT_TRUE(bright.SetSourceProfile(m_linear.data(), m_linear.size()));
    EXPECT_EQ(Convert(bright, 20, 20, m_grey, true), brightGrey);
    EXPECT_TRUE(bright.SetSourceProfile(nullptr, 0));
    EXPECT_FALSE(bright.HasSourceProfile());
}

// Rows of equal table formats (without a colour-managed code) are copied
// whatever the profile and fallback flags say: with a source profile they
// used to go through the per-pixel path (alpha-gray came out 0, 16-bit
// gray lost its low bytes) or, without the fallback, stay unconverted.
TEST_F(RowConverterTest, EqualTableFormatsCopyWithAnyFlags)
{
    RowConverter converter;
    const Bytes profile = PowerRgbProfile(1.0);
    ASSERT_TRUE(converter.SetSourceProfile(profile.data(), profile.size()));
    ASSERT_TRUE(converter.HasSourceProfile());
    for (PixelFormatIndex index : {kPixelFormatGrayAlpha8, kPixelFormatGrayAlpha16, kPixelFormatGray16,
                                   kPixelFormatRgb565, kPixelFormatArgb1555, kPixelFormatGray4}) {
        const PixelFormat format(index);
        ASSERT_TRUE(format.IsTableOnly());
        SCOPED_TRACE(index);
        Bytes row;
        for (int i = 0; i < 4 * format.GetBytesPerPixel() + 2; ++i)
            row.push_back(static_cast<uint8_t>(i * 37 + 11));
        const int count = static_cast<int>(row.size() * 8 / format.GetBitsPerPixel());
        const size_t bytes = (static_cast<size_t>(format.GetBitsPerPixel()) * count + 7) / 8;
        for (bool fallback : {true, false})
            for (bool useProfile : {true, false}) {
                Bytes out(row.size(), 0xEE);
                EXPECT_TRUE(converter.ConvertRow(row.data(), out.data(), format, format, true, count, fallback,
                                                 useProfile));
                EXPECT_TRUE(std::equal(row.begin(), row.begin() + static_cast<ptrdiff_t>(bytes), out.begin()))
                    << fallback << useProfile;
            }
    }
}

TEST_F(RowConverterTest, PaletteRowsExpandThroughTheConverter)
{
    RowConverter converter;
    // "32 bit ARGB" entries as bytes blue, green, red, alpha.
    const uint8_t palette[] = {0x00, 0x00, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0xFF};
    const uint8_t indices[] = {0x02};  // pixel 0 from bit 0: entry 0, then 1
    Bytes rgb(6);
    EXPECT_TRUE(converter.ConvertPixelRow(indices, rgb.data(), 2, 19, true, 2, palette));
    EXPECT_EQ(rgb, (Bytes{0xFF, 0x00, 0x00, 0x80, 0x80, 0x80}));
    // With a profile the expanded row goes through it.
    converter.SetSourceProfile(m_linear.data(), m_linear.size());
    EXPECT_TRUE(converter.ConvertPixelRow(indices, rgb.data(), 2, 19, true, 2, palette));
    EXPECT_NEAR(rgb[3], 188, 2);
    // Without a palette it is a conversion with fallback and profile.
    EXPECT_TRUE(converter.ConvertPixelRow(m_grey.data(), rgb.data(), 20, 20, true, 1, nullptr));
    EXPECT_NEAR(rgb[0], 188, 2);
}

// Two jobs on two threads convert at once, each with its own profile, and
// keep switching between format pairs so that each rebuilds its transform
// again and again. Every row must come out as it does on one thread alone.
TEST_F(RowConverterTest, TwoThreadsConvertWithDifferentProfilesAtOnce)
{
    const Bytes ramp = GreyRamp(256);
    struct Job {
        const Bytes* profile;
        Bytes managed;       // 20 to 20 through the profile
        Bytes managedWide;   // 20 to 24 through the profile
        Bytes reordered;     // 20 to 19 without it
        int mismatches = 0;
    };
    Job jobs[2] = {{&m_linear, {}, {}, {}, 0}, {&m_dark, {}, {}, {}, 0}};
    for (Job& job : jobs) {
        RowConverter alone;
        alone.SetSourceProfile(job.profile->data(), job.profile->size());
        job.managed = Convert(alone, 20, 20, ramp, true);
        job.managedWide = Convert(alone, 20, 24, ramp, true);
        job.reordered = Convert(alone, 20, 19, ramp, false);
    }
    ASSERT_NE(jobs[0].managed, jobs[1].managed);
    ASSERT_NE(jobs[0].managed, ramp);

    std::atomic<int> ready{0};
    auto run = [&](Job& job) {
        RowConverter converter;
        converter.SetSourceProfile(job.profile->data(), job.profile->size());
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        for (int pass = 0; pass < 80; ++pass) {
            job.mismatches += Convert(converter, 20, 20, ramp, true) != job.managed;
            job.mismatches += Convert(converter, 20, 24, ramp, true) != job.managedWide;
            job.mismatches += Convert(converter, 20, 19, ramp, false) != job.reordered;
            if (pass % 20 == 0)  // a new profile of the same bytes drops the transform
                converter.SetSourceProfile(job.profile->data(), job.profile->size());
        }
    };
    std::thread first(run, std::ref(jobs[0]));
    std::thread second(run, std::ref(jobs[1]));
    first.join();
    second.join();
    EXPECT_EQ(jobs[0].mismatches, 0);
    EXPECT_EQ(jobs[1].mismatches, 0);
}
