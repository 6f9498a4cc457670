/*
 * Exercises amSizeSettings, which turns stored width, height, print size and resolution values
 * into an output size and reads and writes them as option text. Most cases build settings from a
 * slot list, pair them with a made-up source image and compare what comes back with a table row.
 * Tests that depend on the largest output dimension run in a fixture, because that limit is static
 * and shared by all settings objects. A derived class that couples units and counts calls shows
 * which operations pass through the virtual setters. The text tests go both ways, in the default
 * locale and in a German one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <wx/cmdline.h>
#include <wx/log.h>

#include "common/sizesettings.h"
#include "common/standardsizes.h"
#include "formats/imageinfo.h"
#include "foundation/pixelformat.h"
#include "foundation/tests/support/germanlocale.h"
#include "foundation/units.h"

namespace {

// Builds a source that has a size and a resolution but a default pixel format. The one dpi value
// serves both axes, so the source print size is simply pixels / dpi: 1000 x 500 at 100 dpi is 10 x
// 5 inch.
BasicImageInfo Source(int width, int height, double dpi)
{
    BasicImageInfo info;
    info.Set(width, height, PixelFormat(), dpi, dpi);
    return info;
}

struct Slot {
    // Slots 0 and 1 are the pixel width and height, 2 and 3 the print width and height, 4 and 5
    // the horizontal and vertical resolution. The tables write the bare numbers; they have to stay
    // in step with the kSlot constants used further down.
    int slot;
    int unit;
    double value;
};

// Writes the slots in list order through SetValue, which stores directly and chooses no other slot
// by unit. A slot that is not listed keeps its default, value -1 and no unit, so an empty list
// gives settings with nothing set.
amSizeSettings Settings(const std::vector<Slot>& slots, int mode)
{
    amSizeSettings settings;
    for (const Slot& s : slots)
        settings.SetValue(s.slot, s.unit, s.value);
    settings.SetMode(mode);
    return settings;
}

// The application's limit for the test, the previous one restored after it.
class SizeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The limit has to be read before it is replaced, otherwise TearDown would put back the
        // test's own value and later tests would run with it.
        m_previousLimit = static_cast<uint32_t>(amSizeSettings::GetMaxOutputDimension());
        amSizeSettings::SetMaxOutputDimension(kApplicationMaxOutputDimension);
    }
    void TearDown() override { amSizeSettings::SetMaxOutputDimension(m_previousLimit); }

private:
    uint32_t m_previousLimit = 0;
};

// Runs each row through three views of the same calculation: the pixel size, the resolution and
// the combined result. They have to agree, since a size made at one resolution and reported at
// another would print in the wrong dimensions.
TEST_F(SizeSettingsTest, OutputPixelSizeAndResolution)
{
    struct Case {
        const char* what;
        int sourceWidth;
        int sourceHeight;
        double sourceDpi;
        std::vector<Slot> slots;
        // The mode decides what an unset side does. With 200 % on the width of a 1000 x 500
        // source, height follows gives 2000 x 1000, while the free mode leaves the height at the
        // source's 500.
        int mode;
        uint32_t width;
        uint32_t height;
        // Always in ppi here, whatever unit the slot was stored in: 100 pixels per cm is expected
        // as 254. It is also the divisor for the print width check below, so a row must not expect
        // 0.
        double resolution;
    };
    // A changed resolution keeps the print size and recomputes the pixels. In the free mode, 1000
    // px over 10 inch gives 100 ppi; the untouched height is 500 / 72 = 6.94 inch, and times 100
    // that is 694.4, rounded up to 695. An explicit 300 ppi outranks the pixel width instead: 10
    // inch * 300 = 3000. In the fit mode the smaller ratio wins: 1000 x 333 into 100 x 100 scales
    // by 0.1, and 33.3 becomes 34.
    const Case cases[] = {
        {"nothing set: the source", 1000, 500, 72, {}, kSizeModeReset, 1000, 500, 72},
        {"200 % alone, height follows", 1000, 500, 72, {{0, kUnitPercent, 200}}, kSizeModeHeightFollows, 2000, 1000,
         72},
        {"1000 px over 10 inch gives 100 ppi", 1000, 500, 72,
         {{0, kUnitPixels, 1000}, {2, kUnitInch, 10}}, kSizeModeHeightFollows, 1000, 500, 100},
        {"with 300 ppi the print size wins", 1000, 500, 72,
         {{0, kUnitPixels, 1000}, {2, kUnitInch, 10}, {4, kUnitPixelsPerInch, 300}}, kSizeModeHeightFollows, 3000,
         1500, 300},
        {"free mode: the height from the resolution", 1000, 500, 72,
         {{0, kUnitPixels, 1000}, {2, kUnitInch, 10}}, kSizeModeFree, 1000, 695, 100},
        {"400000 px gives the limit", 1000, 500, 72, {{0, kUnitPixels, 400000}}, kSizeModeFree, 300000, 500, 72},
        {"0 px gives 1", 1000, 500, 72, {{0, kUnitPixels, 0}, {1, kUnitPixels, 0}}, kSizeModeFree, 1, 1, 72},
        {"a percent past the limit", 1000, 500, 72, {{1, kUnitPercent, 100000}}, kSizeModeWidthFollows, 300000,
         300000, 72},
        {"width follows the height", 1000, 500, 72, {{1, kUnitPixels, 250}}, kSizeModeWidthFollows, 500, 250, 72},
        {"mode 5 fits by the width", 1000, 500, 72, {{0, kUnitPixels, 800}, {1, kUnitPixels, 800}}, kSizeModeFit,
         800, 400, 72},
        {"mode 5 fits by the height", 1000, 500, 72, {{0, kUnitPixels, 2000}, {1, kUnitPixels, 500}},
         kSizeModeFit, 1000, 500, 72},
        {"mode 5 rounds the fitted side up", 1000, 333, 72, {{0, kUnitPixels, 100}, {1, kUnitPixels, 100}},
         kSizeModeFit, 100, 34, 72},
        {"mode 4 computes as free", 1000, 500, 72, {{0, kUnitPercent, 200}}, kSizeModeCrop, 2000, 500, 72},
        {"an unknown mode computes as free", 1000, 500, 72, {{0, kUnitPercent, 200}}, 42, 2000, 500, 72},
        {"a millionth above stays", 1000, 500, 72, {{0, kUnitPixels, 500.0000005}}, kSizeModeFree, 500, 500, 72},
        {"more than a millionth above rounds up", 1000, 500, 72, {{0, kUnitPixels, 500.00001}}, kSizeModeFree, 501,
         500, 72},
        {"a fraction rounds up", 1000, 500, 72, {{0, kUnitPixels, 499.2}}, kSizeModeFree, 500, 500, 72},
        {"pixel width without a unit counts as pixels", 1000, 500, 72, {{0, kUnitNone, 300}}, kSizeModeFree, 300,
         500, 72},
        {"print width without a unit counts as inch", 1000, 500, 72, {{2, kUnitNone, 2}}, kSizeModeFree, 144, 500,
         72},
        {"print width in mm", 1000, 500, 72, {{2, kUnitMillimetre, 254}}, kSizeModeFree, 720, 500, 72},
        {"print width in percent of the print size", 1000, 500, 100, {{2, kUnitPrintPercent, 50}}, kSizeModeFree,
         500, 500, 100},
        {"print width in a resolution unit gives 1", 1000, 500, 72, {{2, kUnitPixelsPerInch, 10}}, kSizeModeFree,
         1, 500, 72},
        {"resolution in pixels per cm", 1000, 500, 72, {{4, kUnitPixelsPerCm, 100}}, kSizeModeFree, 3528, 1764,
         254},
        {"resolution in percent of the source's", 1000, 500, 72, {{4, kUnitDensityPercent, 50}}, kSizeModeFree,
         500, 250, 36},
        {"resolution in a pixel unit counts as ppi", 1000, 500, 72, {{4, kUnitPixels, 144}}, kSizeModeFree, 2000,
         1000, 144},
        {"only the horizontal resolution is read", 1000, 500, 72, {{5, kUnitPixelsPerInch, 144}}, kSizeModeFree,
         1000, 500, 72},
        {"height and print height give the resolution", 1000, 500, 72,
         {{1, kUnitPixels, 600}, {3, kUnitInch, 2}}, kSizeModeWidthFollows, 1200, 600, 300},
        // A missing resolution reads as 96 ppi wherever it comes from.
        {"source without a resolution", 1000, 500, 0, {{2, kUnitInch, 10}}, kSizeModeFree, 960, 500, 96},
        {"source with a negative resolution", 960, 480, -5, {}, kSizeModeFree, 960, 480, 96},
        {"resolution slot set to 0", 1000, 500, 72, {{2, kUnitInch, 10}, {4, kUnitPixelsPerInch, 0}},
         kSizeModeFree, 960, 667, 96},
        {"a print width of 0 beside a pixel width", 1000, 500, 72, {{0, kUnitPixels, 1000}, {2, kUnitInch, 0}},
         kSizeModeFree, 1, 667, 96},
        {"0 % of the source resolution", 1000, 500, 72, {{4, kUnitDensityPercent, 0}}, kSizeModeFree, 1334, 667,
         96},
    };
    for (const Case& c : cases) {
        const amSizeSettings settings = Settings(c.slots, c.mode);
        const BasicImageInfo source = Source(c.sourceWidth, c.sourceHeight, c.sourceDpi);
        // Starting from 0 makes a call that writes nothing show up as a failure, as no row expects
        // a 0; the smallest output side is 1.
        uint32_t width = 0;
        uint32_t height = 0;
        settings.GetOutputPixelSize(source, width, height);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        double resolution = 0;
        settings.GetOutputResolution(source, &resolution, kUnitPixelsPerInch);
        EXPECT_NEAR(resolution, c.resolution, 1e-9) << c.what;
        const OutputSizeResult output = settings.ComputeOutputSize(source);
        // The print width comes from the final pixel width, after rounding and clamping, not from
        // the stored value. For 400000 px that is 300000 / 72 inch, and for a print width of 0 it
        // is 1 / 96 inch.
        EXPECT_NEAR(output.printWidth, output.width / c.resolution, 1e-9) << c.what;
        // Guards the rows whose resolution is 0 or missing: a division by that 0 would give an
        // infinite or undefined print height, which the 96 ppi fallback prevents.
        EXPECT_TRUE(std::isfinite(output.printHeight)) << c.what;
    }
}

TEST_F(SizeSettingsTest, OutputReadsBackInTheAskedUnit)
{
    // At 100 dpi the source measures 10 x 5 inch, which keeps the expected values below easy to
    // work out by hand.
    const BasicImageInfo source = Source(1000, 500, 100);

    // A width asked for in % reads back as stored although the height decides
    // it; asked in pixels it is what the mode made of it.
    amSizeSettings followHeight = Settings({{0, kUnitPercent, 50}, {1, kUnitPixels, 100}}, kSizeModeWidthFollows);
    // A start value that no expected result equals, so a getter that leaves its output alone
    // cannot pass by chance.
    double value = -7;
    followHeight.GetOutputPixelDimensions(source, &value, kUnitPercent, nullptr, kUnitNone);
    EXPECT_DOUBLE_EQ(value, 50);
    // The height of 100 px is a fifth of the source's 500, so the width follows as 1000 / 5 = 200.
    // That would be 20 %, yet the call above gives the stored 50, because the asked unit matches
    // the stored one.
    followHeight.GetOutputPixelDimensions(source, &value, kUnitPixels, nullptr, kUnitNone);
    EXPECT_DOUBLE_EQ(value, 200);
    // Asking with no unit answers in pixels, not in the stored unit, which is percent here.
    followHeight.GetOutputPixelDimensions(source, &value, kUnitNone, nullptr, kUnitNone);
    EXPECT_DOUBLE_EQ(value, 200);

    struct Case {
        const char* what;
        std::vector<Slot> slots;
        double pixelWidth[2];  // in pixels, in percent
        // A print size cannot be expressed in pixels through this getter, so the last entry is 0
        // in each row. The caller gets a 0 and no error.
        double printWidth[4];  // in inch, mm, print percent, and asked in pixels
        double pixelInInch;    // a pixel width asked in a print unit
        double resolution[3];  // ppi, ppcm, percent
    };
    // A print width alone changes the pixels, not the resolution: 5 inch at the source's 100 ppi
    // is 500 px, or 50 %. A resolution alone does the opposite: 300 ppi keeps the 10 inch and
    // makes 3000 px. 127 mm is 5 inch, so the second and third rows must agree whatever unit was
    // stored.
    const Case cases[] = {
        {"nothing set", {}, {1000, 100}, {10, 254, 100, 0}, 0, {100, 100 / 2.54, 100}},
        {"print width 5 inch", {{2, kUnitInch, 5}}, {500, 50}, {5, 127, 50, 0}, 0, {100, 100 / 2.54, 100}},
        {"print width stored in mm", {{2, kUnitMillimetre, 127}}, {500, 50}, {5, 127, 50, 0}, 0,
         {100, 100 / 2.54, 100}},
        {"300 ppi", {{4, kUnitPixelsPerInch, 300}}, {3000, 300}, {10, 254, 100, 0}, 0, {300, 300 / 2.54, 300}},
    };
    for (const Case& c : cases) {
        const amSizeSettings settings = Settings(c.slots, kSizeModeFree);
        const int pixelUnits[] = {kUnitPixels, kUnitPercent};
        for (int i = 0; i < 2; ++i) {
            settings.GetOutputPixelDimensions(source, &value, pixelUnits[i], nullptr, kUnitNone);
            EXPECT_NEAR(value, c.pixelWidth[i], 1e-9) << c.what << " unit " << pixelUnits[i];
        }
        const int printUnits[] = {kUnitInch, kUnitMillimetre, kUnitPrintPercent, kUnitPixels};
        for (int i = 0; i < 4; ++i) {
            settings.GetOutputPrintSize(source, &value, printUnits[i], nullptr, kUnitNone);
            EXPECT_NEAR(value, c.printWidth[i], 1e-9) << c.what << " unit " << printUnits[i];
        }
        // The reverse of the print width asked in pixels: a pixel width has no answer in inch and
        // reads as 0.
        settings.GetOutputPixelDimensions(source, &value, kUnitInch, nullptr, kUnitNone);
        EXPECT_EQ(value, c.pixelInInch) << c.what;
        const int densityUnits[] = {kUnitPixelsPerInch, kUnitPixelsPerCm, kUnitDensityPercent};
        for (int i = 0; i < 3; ++i) {
            settings.GetOutputResolution(source, &value, densityUnits[i]);
            EXPECT_NEAR(value, c.resolution[i], 1e-9) << c.what << " unit " << densityUnits[i];
        }
    }

    // Every output at once, and null outputs skipped.
    const amSizeSettings both = Settings({{0, kUnitPixels, 2000}, {1, kUnitPercent, 50}}, kSizeModeFree);
    double pw = 0, ph = 0, prw = 0, prh = 0, res = 0;
    // The free mode treats the sides separately: the width is 2000 px as stored, the height 50 %
    // of 500 = 250 px. At the source's 100 ppi these are 20 inch, asked for here in cm, and 2.5
    // inch.
    both.GetOutputSize(source, &pw, kUnitPixels, &ph, kUnitPixels, &prw, kUnitCentimetre, &prh, kUnitInch, &res,
                       kUnitPixelsPerInch);
    EXPECT_DOUBLE_EQ(pw, 2000);
    EXPECT_DOUBLE_EQ(ph, 250);
    EXPECT_DOUBLE_EQ(prw, 20 * 2.54);
    EXPECT_DOUBLE_EQ(prh, 2.5);
    EXPECT_DOUBLE_EQ(res, 100);
    // There is nothing to compare after this call; it passes by returning without writing through
    // a null pointer.
    both.GetOutputSize(source, nullptr, kUnitPixels, nullptr, kUnitPixels, nullptr, kUnitInch, nullptr, kUnitInch,
                       nullptr, kUnitPixelsPerInch);
}

// What the user typed is shown as typed, but an image is only ever made in
// 1 .. the limit pixels, and its scale agrees with that size.
TEST_F(SizeSettingsTest, ImagesAreMadeInTheClampedSize)
{
    const BasicImageInfo source = Source(1000, 500, 72);
    // One side above the range and one below it, so a single object covers both ends of the clamp.
    const amSizeSettings huge = Settings({{0, kUnitPixels, 400000}, {1, kUnitPixels, 0}}, kSizeModeFree);
    double shown = 0;
    huge.GetOutputPixelDimensions(source, &shown, kUnitPixels, nullptr, kUnitNone);
    EXPECT_EQ(shown, 400000);
    uint32_t width = 0, height = 0;
    huge.GetOutputPixelSize(source, width, height);
    EXPECT_EQ(width, 300000u);
    EXPECT_EQ(height, 1u);
    double scaleX = 0, scaleY = 0;
    huge.GetOutputScale(source, scaleX, scaleY);
    // The scale is a percentage of the source taken from the clamped size: 300000 / 1000 is 30000
    // %, and 1 / 500 is 0.2 %. The typed 400000 would have given 40000 %.
    EXPECT_DOUBLE_EQ(scaleX, 30000);
    EXPECT_DOUBLE_EQ(scaleY, 0.2);
    EXPECT_TRUE(huge.IsLargeOutput(source));

    // A percent past the limit: the shown value stays, the scale does not.
    const amSizeSettings percent = Settings({{0, kUnitPercent, 100000}}, kSizeModeHeightFollows);
    percent.GetOutputPixelDimensions(source, &shown, kUnitPercent, nullptr, kUnitNone);
    EXPECT_EQ(shown, 100000);
    percent.GetOutputScale(source, scaleX, scaleY);
    EXPECT_DOUBLE_EQ(scaleX, 30000);
    // Each side is clamped on its own, so the aspect is lost past the limit even though the height
    // follows. 100000 % asks for 1000000 x 500000 px; both become 300000, which is 30000 % of the
    // width but 60000 % of the height.
    EXPECT_DOUBLE_EQ(scaleY, 60000);

    // In mode 5 the scale is that of the fitted size, not the stored one.
    const amSizeSettings fit = Settings({{0, kUnitPercent, 200}, {1, kUnitPercent, 400}}, kSizeModeFit);
    fit.GetOutputScale(source, scaleX, scaleY);
    EXPECT_DOUBLE_EQ(scaleX, 200);
    EXPECT_DOUBLE_EQ(scaleY, 200);
    fit.GetOutputPixelSize(source, width, height);
    EXPECT_EQ(width, 2000u);
    EXPECT_EQ(height, 1000u);

    // The crop never locks to an aspect of a zero side.
    const amSizeSettings zero = Settings({{0, kUnitPixels, 0}, {1, kUnitPixels, 200}}, kSizeModeCrop);
    // The width of 0 counts as 1 px, which gives 1 / 200. An aspect of 0 would leave a crop with
    // no usable width.
    EXPECT_DOUBLE_EQ(zero.GetCropAspect(source), 1.0 / 200);

    // A value that is not a number is no set value.
    const amSizeSettings nan = Settings({{0, kUnitPixels, std::nan("")}}, kSizeModeFree);
    nan.GetOutputPixelSize(source, width, height);
    EXPECT_EQ(width, 1000u);
    // An empty source has no aspect to follow: not a number reaches the
    // clamp as 1.
    const amSizeSettings follow = Settings({{0, kUnitPixels, 100}}, kSizeModeHeightFollows);
    // The set width needs no source and stays 100. The height would be 100 * 0 / 0, which is not a
    // number, and comes out as 1, the smallest allowed side.
    follow.GetOutputPixelSize(Source(0, 0, 72), width, height);
    EXPECT_EQ(width, 100u);
    EXPECT_EQ(height, 1u);
}

TEST_F(SizeSettingsTest, MaximumDimensionAndLargeOutput)
{
    const BasicImageInfo source = Source(1000, 500, 72);
    struct Case {
        double width;
        bool large;
    };
    // The output counts as large only above 65500 px. The last row shows that the test uses the
    // rounded size: 65500.0000005 is within a millionth of 65500 and stays there, while a plain
    // comparison of the stored value would call it large.
    for (const Case& c : {Case{65500, false}, Case{65501, true}, Case{65500.0000005, false}}) {
        const amSizeSettings settings = Settings({{0, kUnitPixels, c.width}}, kSizeModeFree);
        EXPECT_EQ(settings.IsLargeOutput(source), c.large) << c.width;
    }
    // The height alone is enough; the width stays at the source's 1000.
    const amSizeSettings tall = Settings({{1, kUnitPixels, 70000}}, kSizeModeFree);
    EXPECT_TRUE(tall.IsLargeOutput(source));

    // Lowers the shared limit in the middle of the test. TearDown puts back the value from before
    // SetUp, so this needs no cleanup of its own.
    amSizeSettings::SetMaxOutputDimension(kDefaultMaxOutputDimension);
    EXPECT_EQ(amSizeSettings::GetMaxOutputDimension(), 30000.0);
    uint32_t width = 0, height = 0;
    Settings({{0, kUnitPixels, 40000}}, kSizeModeFree).GetOutputPixelSize(source, width, height);
    EXPECT_EQ(width, 30000u);
    // The same object was large a moment ago. Its 70000 px are now clamped to 30000, so the answer
    // depends on the limit at the time of the call and must not be cached in the settings.
    EXPECT_FALSE(tall.IsLargeOutput(source));
}

TEST_F(SizeSettingsTest, CropAspect)
{
    const BasicImageInfo source = Source(1000, 500, 72);
    const amSizeSettings crop = Settings({{0, kUnitPixels, 1600}, {1, kUnitPixels, 900}}, kSizeModeCrop);
    // The aspect comes from the stored sides, 1600 / 900, not from the source, whose own aspect is
    // 2.
    EXPECT_DOUBLE_EQ(crop.GetCropAspect(source), 1600.0 / 900);
    for (int mode : {kSizeModeFree, kSizeModeHeightFollows, kSizeModeFit, kSizeModeReset}) {
        const amSizeSettings other = Settings({{0, kUnitPixels, 1600}, {1, kUnitPixels, 900}}, mode);
        // -1 means that no aspect is locked. A caller has to test for it before using the result
        // as a ratio, even when both sides are set as here.
        EXPECT_EQ(other.GetCropAspect(source), -1) << mode;
    }
}

TEST(SizeSettings, SettersKeepTheUnitForNone)
{
    // A fresh object marks an unset value with -1 and the unit with kUnitNone. The two are
    // independent, which the steps below rely on: a slot may have either one without the other.
    amSizeSettings s;
    for (int slot = 0; slot < kSizeSlotCount; ++slot) {
        EXPECT_FALSE(s.IsSet(slot));
        EXPECT_EQ(s.GetValue(slot), -1.0);
        EXPECT_EQ(s.GetUnit(slot), kUnitNone);
    }
    s.SetWidth(kUnitPercent, 50);
    // Passing kUnitNone changes the number and keeps the unit, so the width goes from 50 % to 60
    // %.
    s.SetWidth(kUnitNone, 60);
    EXPECT_EQ(s.GetValue(kSlotPixelWidth), 60);
    EXPECT_EQ(s.GetWidthUnit(), kUnitPercent);
    s.SetHeight(kUnitPixels, 10);
    s.SetPrintWidth(kUnitCentimetre, 3);
    s.SetPrintHeight(kUnitPica, 4);
    EXPECT_EQ(s.GetHeightUnit(), kUnitPixels);
    EXPECT_EQ(s.GetPrintWidthUnit(), kUnitCentimetre);
    EXPECT_EQ(s.GetPrintHeightUnit(), kUnitPica);
    EXPECT_TRUE(s.HasWidthUnit() && s.HasHeightUnit() && s.HasPrintWidthUnit() && s.HasPrintHeightUnit());

    // A slot may keep its unit while the value is unset, and a unit setter
    // stores "none" as well.
    s.SetWidth(kUnitNone, -1);
    EXPECT_FALSE(s.IsSet(kSlotPixelWidth));
    EXPECT_EQ(s.GetWidthUnit(), kUnitPercent);
    // The print and pixel unit setters each write both sides of their pair. They also differ from
    // SetWidth in that kUnitNone is stored here instead of meaning "keep the old one".
    s.SetPrintUnit(kUnitNone);
    EXPECT_FALSE(s.HasPrintWidthUnit());
    EXPECT_FALSE(s.HasPrintHeightUnit());
    s.SetPixelUnit(kUnitMillimetre);
    EXPECT_EQ(s.GetWidthUnit(), kUnitMillimetre);
    EXPECT_EQ(s.GetHeightUnit(), kUnitMillimetre);

    // 7 and -1 lie outside the slots. Writes to them are ignored and reads answer like an unset
    // slot, so a bad index must not touch neighbouring memory.
    s.SetValue(7, kUnitPixels, 5);
    s.SetUnit(-1, kUnitPixels);
    EXPECT_EQ(s.GetValue(7), -1.0);
    EXPECT_EQ(s.GetUnit(-1), kUnitNone);

    s.SetMode(kSizeModeFit);
    // Clear empties values and units but leaves the mode. A caller that wants a full reset has to
    // set the mode as well.
    s.Clear();
    for (int slot = 0; slot < kSizeSlotCount; ++slot) {
        EXPECT_FALSE(s.IsSet(slot));
        EXPECT_EQ(s.GetUnit(slot), kUnitNone);
    }
    EXPECT_EQ(s.GetMode(), kSizeModeFit);
}

// A document that keeps width and height in one unit, as the main document
// does, to see which operations go through the virtual setters.
class CoupledSettings : public amSizeSettings {
public:
    // The counter belongs to the caller and has to outlive the object, since the destructor
    // increments it. Null turns the counting off.
    explicit CoupledSettings(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CoupledSettings() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    void SetWidth(int unit, double value) override
    {
        amSizeSettings::SetWidth(unit, value);
        // With kUnitNone the base keeps the width's unit, so the height's unit is written back
        // unchanged too. Passing kUnitNone on would erase it, because a unit setter stores "none".
        SetHeightUnit(unit == kUnitNone ? GetHeightUnit() : unit);
    }
    void SetPrintWidth(int unit, double value) override
    {
        amSizeSettings::SetPrintWidth(unit, value);
        SetPrintHeightUnit(unit == kUnitNone ? GetPrintHeightUnit() : unit);
    }
    void SetMode(int mode) override
    {
        amSizeSettings::SetMode(mode);
        // Counts calls that arrive through the virtual function, so a test can tell them from a
        // mode that was written directly.
        ++modeCalls;
    }
    int modeCalls = 0;

private:
    int* m_destroyed;
};

// The checks look at the opposite side's unit: only the overrides in CoupledSettings copy it
// there, so a height unit that changes after a width call proves the virtual setter ran.
TEST(SizeSettings, ByUnitSettersChooseTheSlotThroughTheVirtualSetters)
{
    CoupledSettings s;
    s.SetWidthByUnit(kUnitMillimetre, 50);
    EXPECT_EQ(s.GetValue(kSlotPrintWidth), 50);
    EXPECT_EQ(s.GetPrintHeightUnit(), kUnitMillimetre);
    EXPECT_FALSE(s.IsSet(kSlotPixelWidth));
    s.SetWidthByUnit(kUnitPercent, 120);
    EXPECT_EQ(s.GetValue(kSlotPixelWidth), 120);
    EXPECT_EQ(s.GetHeightUnit(), kUnitPercent);
    // A resolution unit is no length, so the value lands in the pixel width. Only print units lead
    // to the print slots; kUnitNone, tried further down, goes to the pixel slot as well.
    s.SetWidthByUnit(kUnitPixelsPerInch, 300);
    EXPECT_EQ(s.GetValue(kSlotPixelWidth), 300);
    s.SetHeightByUnit(kUnitPrintPercent, 70);
    EXPECT_EQ(s.GetValue(kSlotPrintHeight), 70);
    s.SetHeightByUnit(kUnitNone, 80);
    EXPECT_EQ(s.GetValue(kSlotPixelHeight), 80);

    // Direct slot access goes past them.
    CoupledSettings direct;
    direct.SetValue(kSlotPixelWidth, kUnitPixels, 10);
    EXPECT_EQ(direct.GetHeightUnit(), kUnitNone);
}

// The copy replaces the destination rather than merging into it: its earlier print width and that
// slot's unit are gone afterwards, although the source never set them.
TEST(SizeSettings, CopyToTakesSetSlotsAndMode)
{
    amSizeSettings source;
    source.SetValue(kSlotPixelWidth, kUnitPercent, 150);
    source.SetUnit(kSlotPixelHeight, kUnitPixels); // a unit without a value
    // 0 is a set value, as only -1 marks the slot empty, so this one has to be copied with its
    // unit.
    source.SetValue(kSlotDensityX, kUnitPixelsPerCm, 0);
    source.SetMode(kSizeModeFit);

    CoupledSettings destination;
    destination.SetValue(kSlotPrintWidth, kUnitInch, 5);
    destination.SetMode(kSizeModeCrop);
    // Taken after the test's own SetMode call, so that only calls made by CopyTo could raise the
    // count.
    const int callsBefore = destination.modeCalls;
    source.CopyTo(&destination);
    EXPECT_EQ(destination.GetValue(kSlotPixelWidth), 150);
    EXPECT_EQ(destination.GetWidthUnit(), kUnitPercent);
    EXPECT_FALSE(destination.IsSet(kSlotPixelHeight));
    EXPECT_EQ(destination.GetHeightUnit(), kUnitNone);
    EXPECT_FALSE(destination.IsSet(kSlotPrintWidth));
    EXPECT_EQ(destination.GetPrintWidthUnit(), kUnitNone);
    EXPECT_EQ(destination.GetValue(kSlotDensityX), 0);
    EXPECT_EQ(destination.GetUnit(kSlotDensityX), kUnitPixelsPerCm);
    EXPECT_EQ(destination.GetMode(), kSizeModeFit);
    // The mode arrives although the override did not run: CopyTo writes it directly. A derived
    // class that reacts to mode changes in SetMode is not told about a copy.
    EXPECT_EQ(destination.modeCalls, callsBefore);

    // A null destination is accepted and does nothing; the test passes by getting past this line.
    source.CopyTo(nullptr);
}

// Deletes a derived object through a pointer to the base. This needs the base destructor to be
// virtual; without it the derived part would not be destroyed properly and the delete would be
// undefined.
TEST(SizeSettings, DerivedSettingsAreDeletedWhole)
{
    int destroyed = 0;
    {
        std::unique_ptr<amSizeSettings> settings(new CoupledSettings(&destroyed));
        settings->SetWidth(kUnitPixels, 1);
    }
    EXPECT_EQ(destroyed, 1);
}

// Both getters walk their slots in order and take the first one that has a value as well as a
// unit. If there is none, the unit comes back as kUnitNone, which is what a caller should test.
TEST(SizeSettings, FirstSizeAndResolutionSetting)
{
    amSizeSettings s;
    int unit = 0;
    double value = 0;
    s.GetFirstSizeSetting(unit, value);
    EXPECT_EQ(unit, kUnitNone);
    s.GetResolutionSetting(unit, value);
    EXPECT_EQ(unit, kUnitNone);

    s.SetValue(kSlotPixelWidth, kUnitNone, 100); // set, but without a unit
    s.SetValue(kSlotPixelHeight, kUnitPercent, 40);
    s.SetValue(kSlotPrintWidth, kUnitInch, 3);
    // The pixel width is skipped for its missing unit, so the 40 % height wins over the print
    // width behind it.
    s.GetFirstSizeSetting(unit, value);
    EXPECT_EQ(unit, kUnitPercent);
    EXPECT_EQ(value, 40);

    s.SetUnit(kSlotDensityX, kUnitPixelsPerInch); // a unit without a value
    // The horizontal resolution has only a unit, so the vertical one answers.
    s.SetValue(kSlotDensityY, kUnitPixelsPerCm, 118);
    s.GetResolutionSetting(unit, value);
    EXPECT_EQ(unit, kUnitPixelsPerCm);
    EXPECT_EQ(value, 118);
}

TEST(SizeSettings, ConversionsHandOnToTheUnits)
{
    struct Case {
        // Says what the value is: pixels when true, a percentage of the reference when false. 640
        // px of 1280 is 50 %, and 25 % of 1280 is 320 px.
        bool isPixels;
        int unit;
        double value;
        double reference;
        double expected;
    };
    // A unit that is neither pixels nor a percentage gives -1, the same number that marks an unset
    // slot. A reference of 0 gives 0 instead of a division by zero.
    const Case cases[] = {
        {true, kUnitPixels, 640, 1280, 640},
        {true, kUnitPercent, 640, 1280, 50},
        {true, kUnitPrintPercent, 640, 1280, 50},
        {false, kUnitPercent, 100, 1280, 100},
        {false, kUnitPixels, 25, 1280, 320},
        {true, kUnitInch, 640, 1280, -1},
        {true, kUnitPercent, 640, 0, 0}, // no reference to be a percentage of
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(amSizeSettings::ConvertPixelValue(c.isPixels, c.unit, c.value, c.reference), c.expected)
            << c.isPixels << " " << c.unit << " " << c.value;

    // 254 ppi / 2.54 cm per inch is 100 per cm. 300 px at 300 ppi is one inch, or 25.4 mm, and 2
    // inch are 2 * 72 = 144 points.
    EXPECT_DOUBLE_EQ(amSizeSettings::ConvertResolution(kUnitPixelsPerInch, kUnitPixelsPerCm, 254), 100);
    EXPECT_DOUBLE_EQ(amSizeSettings::PixelsToLength(kUnitMillimetre, 300, 300), 25.4);
    EXPECT_DOUBLE_EQ(amSizeSettings::ConvertLength(kUnitInch, kUnitPoint, 2), 144);
}

TEST(SizeSettings, MakeProportionalKeepsTheEditedSide)
{
    CoupledSettings s;
    // Refills the slots that the previous call unset. It uses SetValue, which bypasses the coupled
    // setters, so each slot has exactly the unit written here.
    const auto fill = [&s] {
        s.SetValue(kSlotPixelWidth, kUnitPixels, 100);
        s.SetValue(kSlotPixelHeight, kUnitPixels, 50);
        s.SetValue(kSlotPrintWidth, kUnitInch, 1);
        s.SetValue(kSlotPrintHeight, kUnitInch, 2);
        s.SetValue(kSlotDensityX, kUnitPixelsPerInch, 300);
    };
    fill();
    // Editing either width keeps both widths, pixel and print, and drops both heights with their
    // units. The resolution belongs to no side and stays, and the mode becomes the one in which
    // the height follows.
    s.MakeProportional(kSlotPrintWidth);
    EXPECT_TRUE(s.IsSet(kSlotPixelWidth));
    EXPECT_TRUE(s.IsSet(kSlotPrintWidth));
    EXPECT_FALSE(s.IsSet(kSlotPixelHeight));
    EXPECT_FALSE(s.IsSet(kSlotPrintHeight));
    EXPECT_EQ(s.GetHeightUnit(), kUnitNone);
    EXPECT_EQ(s.GetPrintHeightUnit(), kUnitNone);
    EXPECT_TRUE(s.IsSet(kSlotDensityX));
    EXPECT_EQ(s.GetMode(), kSizeModeHeightFollows);

    fill();
    const int calls = s.modeCalls;
    s.MakeProportional(kSlotPixelHeight);
    EXPECT_FALSE(s.IsSet(kSlotPixelWidth));
    EXPECT_FALSE(s.IsSet(kSlotPrintWidth));
    EXPECT_TRUE(s.IsSet(kSlotPixelHeight));
    EXPECT_EQ(s.GetMode(), kSizeModeWidthFollows);
    // Unlike CopyTo, this sets the mode through the virtual SetMode, and exactly once, so a
    // derived class hears of the change.
    EXPECT_EQ(s.modeCalls, calls + 1);
}

// Covers the three states a pair can be in: both sides set, one side set and none set. Value and
// unit travel together only from a side that has a value.
TEST(SizeSettings, SwapWidthHeight)
{
    CoupledSettings s;
    s.SetValue(kSlotPixelWidth, kUnitPixels, 1600);
    s.SetValue(kSlotPixelHeight, kUnitPercent, 50);
    s.SetValue(kSlotPrintWidth, kUnitInch, 4); // print height unset, unit none
    s.SetUnit(kSlotDensityY, kUnitPixelsPerCm); // both resolutions unset
    s.SetMode(kSizeModeHeightFollows);

    s.SwapWidthHeight();
    EXPECT_EQ(s.GetValue(kSlotPixelWidth), 50);
    EXPECT_EQ(s.GetWidthUnit(), kUnitPercent);
    EXPECT_EQ(s.GetValue(kSlotPixelHeight), 1600);
    EXPECT_EQ(s.GetHeightUnit(), kUnitPixels);
    EXPECT_FALSE(s.IsSet(kSlotPrintWidth));
    EXPECT_EQ(s.GetPrintWidthUnit(), kUnitInch); // an unset side hands no unit over
    EXPECT_EQ(s.GetValue(kSlotPrintHeight), 4);
    EXPECT_EQ(s.GetPrintHeightUnit(), kUnitInch);
    EXPECT_EQ(s.GetUnit(kSlotDensityX), kUnitNone); // nothing moves between unset slots
    EXPECT_EQ(s.GetUnit(kSlotDensityY), kUnitPixelsPerCm);
    // The following side has to turn with the values: what was the leading width is now the
    // leading height. Without this the side just filled would be the one that gets recomputed.
    EXPECT_EQ(s.GetMode(), kSizeModeWidthFollows);

    // A second swap brings back the values and the mode, including the pair with only one side
    // set.
    s.SwapWidthHeight();
    EXPECT_EQ(s.GetValue(kSlotPixelWidth), 1600);
    EXPECT_EQ(s.GetWidthUnit(), kUnitPixels);
    EXPECT_EQ(s.GetValue(kSlotPixelHeight), 50);
    EXPECT_EQ(s.GetHeightUnit(), kUnitPercent);
    EXPECT_EQ(s.GetValue(kSlotPrintWidth), 4);
    EXPECT_FALSE(s.IsSet(kSlotPrintHeight));
    EXPECT_EQ(s.GetMode(), kSizeModeHeightFollows);

    // A set slot without a unit leaves the other slot's unit.
    amSizeSettings none;
    none.SetValue(kSlotDensityX, kUnitNone, 72);
    none.SetUnit(kSlotDensityY, kUnitPixelsPerInch);
    none.SetMode(kSizeModeFit);
    none.SwapWidthHeight();
    EXPECT_EQ(none.GetValue(kSlotDensityY), 72);
    EXPECT_EQ(none.GetUnit(kSlotDensityY), kUnitPixelsPerInch);
    // Only the two following modes have a mirrored partner; the fit mode treats the sides alike
    // and stays.
    EXPECT_EQ(none.GetMode(), kSizeModeFit);
}

// Compares whole strings, so the order, the unit words and the space after each option are fixed.
// Options come out in slot order, not in the order of setting.
TEST(SizeSettingsText, ToTextExact)
{
    struct Case {
        std::vector<Slot> slots;
        const char* text;
    };
    // Pixels are written as whole numbers, so 1599.6 becomes 1600. Other values get at most four
    // decimals without trailing zeros: 2.00004 is written as 2, but 2.00005 as 2.0001. A value of
    // 0 is written, while -1 counts as unset and leaves its option out. Each resolution slot
    // writes its own -res.
    const Case cases[] = {
        {{}, ""},
        {{{0, kUnitPixels, 1600}, {1, kUnitPercent, 50}}, "-w 1600pixels -h 50% "},
        {{{0, kUnitPixels, 1599.6}}, "-w 1600pixels "},
        {{{2, kUnitInch, 8.5}, {3, kUnitInch, 11}}, "-printw 8.5inch -printh 11inch "},
        {{{2, kUnitPrintPercent, 50}, {3, kUnitMillimetre, 1.0 / 3}}, "-printw 50% -printh 0.3333mm "},
        {{{2, kUnitCentimetre, 2.00004}, {3, kUnitPica, 2.00005}}, "-printw 2cm -printh 2.0001pica "},
        {{{3, kUnitPoint, 72}}, "-printh 72point "},
        {{{4, kUnitPixelsPerInch, 300}, {5, kUnitPixelsPerInch, 300}}, "-res 300dpi -res 300dpi "},
        {{{4, kUnitPixelsPerCm, 118.1102362}}, "-res 118.1102dpcm "},
        {{{5, kUnitDensityPercent, 50}}, "-res 50% "},
        {{{0, kUnitNone, 12.5}}, "-w 12.5 "},
        {{{0, kUnitPercent, 0}}, "-w 0% "},
        {{{1, kUnitPercent, 33.33333}, {0, kUnitPixels, -1}}, "-h 33.3333% "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Settings(c.slots, kSizeModeFree).ToText(), c.text) << c.text;
}

// Each slot in each unit that its option stores, written and read again.
void ExpectRoundTrips()
{
    struct Case {
        std::vector<Slot> slots;
        int mode;
    };
    // The values have at most four decimals, as ToText would cut off more and the exact comparison
    // would fail. Resolution rows fill slots 4 and 5 alike because reading -res sets both. The
    // text has no mode in it, so the expected mode follows from the sides: only widths means the
    // height follows, only heights the reverse, both or neither is free.
    const Case cases[] = {
        {{{0, kUnitPixels, 1600}}, kSizeModeHeightFollows},
        {{{0, kUnitPercent, 12.3456}}, kSizeModeHeightFollows},
        {{{1, kUnitPixels, 3}}, kSizeModeWidthFollows},
        {{{1, kUnitPercent, 250}}, kSizeModeWidthFollows},
        {{{2, kUnitPrintPercent, 75.5}}, kSizeModeHeightFollows},
        {{{2, kUnitInch, 8.5}}, kSizeModeHeightFollows},
        {{{2, kUnitMillimetre, 210}}, kSizeModeHeightFollows},
        {{{2, kUnitCentimetre, 2.54}}, kSizeModeHeightFollows},
        {{{2, kUnitPica, 6.25}}, kSizeModeHeightFollows},
        {{{2, kUnitPoint, 0.5}}, kSizeModeHeightFollows},
        {{{3, kUnitPrintPercent, 200}}, kSizeModeWidthFollows},
        {{{3, kUnitInch, 1.0625}}, kSizeModeWidthFollows},
        {{{3, kUnitMillimetre, 297}}, kSizeModeWidthFollows},
        {{{3, kUnitCentimetre, 29.7}}, kSizeModeWidthFollows},
        {{{3, kUnitPica, 12}}, kSizeModeWidthFollows},
        {{{3, kUnitPoint, 1000.125}}, kSizeModeWidthFollows},
        {{{0, kUnitPixels, 1600}, {1, kUnitPercent, 50}, {4, kUnitPixelsPerInch, 300}, {5, kUnitPixelsPerInch, 300}},
         kSizeModeFree},
        {{{2, kUnitInch, 4}, {3, kUnitCentimetre, 9}, {4, kUnitPixelsPerCm, 118.1102}, {5, kUnitPixelsPerCm, 118.1102}},
         kSizeModeFree},
        {{{4, kUnitDensityPercent, 50}, {5, kUnitDensityPercent, 50}}, kSizeModeFree},
        {{{0, kUnitPixels, 1600}, {3, kUnitMillimetre, 99.9999}}, kSizeModeFree},
    };
    for (const Case& c : cases) {
        const amSizeSettings original = Settings(c.slots, kSizeModeReset);
        const wxString text = original.ToText();
        amSizeSettings read;
        // Starts from a mode that no row expects, so the mode found afterwards must have been set
        // by FromText.
        read.SetMode(kSizeModeReset);
        read.FromText(text, 0);
        EXPECT_EQ(read.GetMode(), c.mode) << text;
        for (int slot = 0; slot < kSizeSlotCount; ++slot) {
            EXPECT_EQ(read.GetValue(slot), original.GetValue(slot)) << text << " slot " << slot;
            EXPECT_EQ(read.GetUnit(slot), original.GetUnit(slot)) << text << " slot " << slot;
        }
        // Writing the settings that were read has to give the same text, so saving repeatedly does
        // not drift.
        EXPECT_EQ(read.ToText(), text);
    }
}

TEST(SizeSettingsText, RoundTripsEveryUnit)
{
    ExpectRoundTrips();
}

TEST(SizeSettingsText, FromTextOptions)
{
    struct Case {
        const char* text;
        int flags;
        // Shows how options choose slots. -w 50mm goes to the print width because of its unit,
        // -printw without a usable unit counts as inch, and one -res fills both resolution slots.
        std::vector<Slot> expected; // every slot not listed stays unset
        int mode;
    };
    // A refused text leaves the mode at kSizeModeReset, whereas an empty text is a valid one
    // without sides and sets the free mode. Zero is refused unless kParseAcceptZero is given, and
    // a paper name needs kParseAcceptStandardSize.
    const Case cases[] = {
        {"-w 50mm", 0, {{2, kUnitMillimetre, 50}}, kSizeModeHeightFollows},
        {"-printw 20", 0, {{2, kUnitInch, 20}}, kSizeModeHeightFollows},
        {"-printw 50%", 0, {{2, kUnitPrintPercent, 50}}, kSizeModeHeightFollows},
        {"-printw 50pixels", 0, {{2, kUnitInch, 50}}, kSizeModeHeightFollows},
        {"-res 50%", 0, {{4, kUnitDensityPercent, 50}, {5, kUnitDensityPercent, 50}}, kSizeModeFree},
        {"-res 300", 0, {{4, kUnitPixelsPerInch, 300}, {5, kUnitPixelsPerInch, 300}}, kSizeModeFree},
        {"-res 300pixels", 0, {{4, kUnitPixelsPerInch, 300}, {5, kUnitPixelsPerInch, 300}}, kSizeModeFree},
        {"-h 120 -w 30%", 0, {{0, kUnitPercent, 30}, {1, kUnitPixels, 120}}, kSizeModeFree},
        {"-h 12.5 cm", 0, {}, kSizeModeReset}, // "cm" is a parameter the parser refuses
        {"-h \"12.5 cm\"", 0, {{3, kUnitCentimetre, 12.5}}, kSizeModeWidthFollows},
        {"--width=1600 --printheight=3cm --resolution=72dpi", 0,
         {{0, kUnitPixels, 1600}, {3, kUnitCentimetre, 3}, {4, kUnitPixelsPerInch, 72}, {5, kUnitPixelsPerInch, 72}},
         kSizeModeFree},
        {"-w 1600PIXELS", 0, {{0, kUnitPixels, 1600}}, kSizeModeHeightFollows},
        {"-w 0", 0, {}, kSizeModeReset},
        {"-w 0", kParseAcceptZero, {{0, kUnitPixels, 0}}, kSizeModeHeightFollows},
        {"-w a4", kParseAcceptStandardSize, {{2, kUnitMillimetre, 210}}, kSizeModeHeightFollows},
        {"-printh monarch", kParseAcceptStandardSize, {{3, kUnitInch, 3.875}}, kSizeModeWidthFollows},
        {"-w", 0, {}, kSizeModeReset},             // no value
        {"-x 5 -w 10", 0, {}, kSizeModeReset},     // an unknown option
        {"-w 10 extra", 0, {}, kSizeModeReset},    // a stray parameter
        {"", 0, {}, kSizeModeFree},                // nothing to read sets mode 0
    };
    // The names a4 and monarch are looked up among the standard sizes, which have to be loaded
    // before the loop and are cleared again after it.
    LoadStandardSizes();
    for (const Case& c : cases) {
        amSizeSettings s;
        s.SetMode(kSizeModeReset);
        s.FromText(c.text, c.flags);
        amSizeSettings expected = Settings(c.expected, c.mode);
        // Walks through all slots and not just the listed ones, so a value stored in a wrong slot
        // fails as well.
        for (int slot = 0; slot < kSizeSlotCount; ++slot) {
            EXPECT_DOUBLE_EQ(s.GetValue(slot), expected.GetValue(slot)) << c.text << " slot " << slot;
            EXPECT_EQ(s.GetUnit(slot), expected.GetUnit(slot)) << c.text << " slot " << slot;
        }
        EXPECT_EQ(s.GetMode(), c.mode) << c.text;
    }
    ClearStandardSizes();

    // A refused text is not reported.
    testing::internal::CaptureStderr();
    amSizeSettings refused;
    refused.FromText("-x 5 -w", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Earlier settings count: a height already set makes a width alone free.
    amSizeSettings earlier;
    earlier.SetValue(kSlotPrintHeight, kUnitInch, 5);
    // The mode is worked out from everything that is set after reading, not from this text alone.
    // With only -w it would have been kSizeModeHeightFollows, and the earlier print height would
    // have been ignored.
    earlier.FromText("-w 10", 0);
    EXPECT_EQ(earlier.GetMode(), kSizeModeFree);
    EXPECT_EQ(earlier.GetValue(kSlotPrintHeight), 5);
}

// Calls ParseOptions directly, because its result code is what the test wants to see. The option
// table has to be set before parsing, and the parser is used up within this call.
int ParseWith(amSizeSettings& settings, const wxString& text, int flags)
{
    wxCmdLineParser parser;
    parser.SetDesc(SizeOptionTable);
    parser.SetCmdLine(text);
    // Silences the wx log until the function returns, by its mere existence; it has to stay a
    // named object.
    wxLogNull quiet;
    // 0 means the syntax was accepted. An error code in the table therefore comes from
    // ParseOptions judging a value, not from the parser refusing the line.
    EXPECT_EQ(parser.Parse(false), 0) << text;
    return settings.ParseOptions(parser, flags);
}

TEST(SizeSettingsText, ErrorCodesKeepEarlierOptions)
{
    struct Case {
        const char* text;
        int result;
        std::vector<int> setSlots;
        int mode;
    };
    // Options are read in a fixed order, width, height, print width, print height, resolution, and
    // reading stops at the first bad one. What was stored before stays: -w 10 -h abc keeps slot 0
    // and never reaches -printw. The mode is set after the four sides and before the resolution,
    // so a bad -res still leaves the new mode, while a bad side leaves the old one.
    const Case cases[] = {
        {"-w abc -h 10", kSizeOptionBadWidth, {}, kSizeModeReset},
        {"-w 10 -h abc -printw 3", kSizeOptionBadHeight, {0}, kSizeModeReset},
        {"-w 10 -h 20 -printw , -printh 3", kSizeOptionBadPrintWidth, {0, 1}, kSizeModeReset},
        {"-printw 3 -printh -2", kSizeOptionBadPrintHeight, {2}, kSizeModeReset},
        {"-w 10 -res nope", kSizeOptionBadResolution, {0}, kSizeModeHeightFollows},
        {"-w 10 -res 0", kSizeOptionBadResolution, {0}, kSizeModeHeightFollows},
        {"-h 0mm", kSizeOptionBadHeight, {}, kSizeModeReset},
        // Numbers that are not finite are no sizes.
        {"-w inf", kSizeOptionBadWidth, {}, kSizeModeReset},
        {"-w nan", kSizeOptionBadWidth, {}, kSizeModeReset},
        {"-w 1e999", kSizeOptionBadWidth, {}, kSizeModeReset},
        {"-w 1e999mm", kSizeOptionBadWidth, {}, kSizeModeReset},
        {"-w -1e999", kSizeOptionBadWidth, {}, kSizeModeReset},
        {"-h infinity", kSizeOptionBadHeight, {}, kSizeModeReset},
        {"-printw infmm", kSizeOptionBadPrintWidth, {}, kSizeModeReset},
        {"-printh NaN%", kSizeOptionBadPrintHeight, {}, kSizeModeReset},
        {"-w 10 -res inf", kSizeOptionBadResolution, {0}, kSizeModeHeightFollows},
        {"-w 10 -h 20 -printw 3 -printh 4 -res 300", kSizeOptionsOk, {0, 1, 2, 3, 4, 5}, kSizeModeFree},
    };
    for (const Case& c : cases) {
        amSizeSettings s;
        s.SetMode(kSizeModeReset);
        EXPECT_EQ(ParseWith(s, c.text, 0), c.result) << c.text;
        for (int slot = 0; slot < kSizeSlotCount; ++slot) {
            const bool expected = std::find(c.setSlots.begin(), c.setSlots.end(), slot) != c.setSlots.end();
            EXPECT_EQ(s.IsSet(slot), expected) << c.text << " slot " << slot;
            // An unset slot reads as -1, which is finite, so this holds for refused values too.
            // 1e999 overflows a double to infinity and must not be stored.
            EXPECT_TRUE(std::isfinite(s.GetValue(slot))) << c.text << " slot " << slot;
        }
        EXPECT_EQ(s.GetMode(), c.mode) << c.text;
    }

    // FromText refuses them the same way, silently.
    amSizeSettings s;
    // Reading stops at the width, so the valid height behind it is not stored either, and the
    // output size falls back to the source's 640 x 480.
    s.FromText("-w inf -h 5", 0);
    EXPECT_FALSE(s.IsSet(kSlotPixelWidth));
    EXPECT_FALSE(s.IsSet(kSlotPixelHeight));
    uint32_t width = 0, height = 0;
    s.GetOutputPixelSize(Source(640, 480, 72), width, height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
}

TEST(SizeSettingsText, GermanLocaleKeepsThePoint)
{
    // Active until the end of the test. In this locale the decimal sign is a comma, which number
    // formatting from the C library would otherwise put into the text.
    GermanLocale german;
    if (!german.IsOk())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps.sh generates it)";
    EXPECT_EQ(Settings({{2, kUnitInch, 8.5}, {3, kUnitCentimetre, 1.0 / 3}}, kSizeModeFree).ToText(),
              "-printw 8.5inch -printh 0.3333cm ");
    EXPECT_EQ(Settings({{4, kUnitPixelsPerCm, 118.1102362}}, kSizeModeFree).ToText(), "-res 118.1102dpcm ");
    // Stored text has to be independent of the locale, so that settings written on one system read
    // the same on another. This repeats the round trips with the comma in force.
    ExpectRoundTrips();

    // What a German user types reads too.
    amSizeSettings typed;
    // Reading accepts the comma, writing does not produce it: 12,5mm is stored as 12.5 and written
    // with a point. The options also change places, since the pixel height comes before the print
    // width in slot order.
    typed.FromText("-printw 12,5mm -h 2,5%", 0);
    EXPECT_DOUBLE_EQ(typed.GetValue(kSlotPrintWidth), 12.5);
    EXPECT_EQ(typed.GetPrintWidthUnit(), kUnitMillimetre);
    EXPECT_DOUBLE_EQ(typed.GetValue(kSlotPixelHeight), 2.5);
    EXPECT_EQ(typed.GetHeightUnit(), kUnitPercent);
    EXPECT_EQ(typed.ToText(), "-h 2.5% -printw 12.5mm ");
}

} // namespace
