#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/pixelformat.h"
#include "foundation/units.h"

namespace {

TEST(Units, GroupsKindsAndSlotsOfEveryCode)
{
    struct Case {
        UnitCode unit;
        UnitGroup group;
        bool percent;
        bool density;
        SizeSlot widthSlot;
        SizeSlot heightSlot;
    };
    // The last code is none that a bad stored number could become.
    const Case cases[] = {
        {kUnitPercent, kGroupPixel, true, false, kSlotPixelWidth, kSlotPixelHeight},
        {kUnitPixels, kGroupPixel, false, false, kSlotPixelWidth, kSlotPixelHeight},
        {kUnitPrintPercent, kGroupLength, true, false, kSlotPrintWidth, kSlotPrintHeight},
        {kUnitInch, kGroupLength, false, false, kSlotPrintWidth, kSlotPrintHeight},
        {kUnitMillimetre, kGroupLength, false, false, kSlotPrintWidth, kSlotPrintHeight},
        {kUnitCentimetre, kGroupLength, false, false, kSlotPrintWidth, kSlotPrintHeight},
        {kUnitPica, kGroupLength, false, false, kSlotPrintWidth, kSlotPrintHeight},
        {kUnitPoint, kGroupLength, false, false, kSlotPrintWidth, kSlotPrintHeight},
        {kUnitPixelsPerInch, kGroupDensity, false, true, kSlotDensityX, kSlotDensityY},
        {kUnitPixelsPerCm, kGroupDensity, false, true, kSlotDensityX, kSlotDensityY},
        {kUnitDensityPercent, kGroupDensity, true, true, kSlotDensityX, kSlotDensityY},
        {kUnitNone, kGroupNone, false, false, kSlotNone, kSlotNone},
        {static_cast<UnitCode>(-1), kGroupNone, false, false, kSlotNone, kSlotNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetUnitGroup(c.unit), c.group) << c.unit;
        EXPECT_EQ(IsPercentUnit(c.unit), c.percent) << c.unit;
        EXPECT_EQ(IsAbsoluteUnit(c.unit), !c.percent) << c.unit;
        EXPECT_EQ(IsDensityUnit(c.unit), c.density) << c.unit;
        EXPECT_EQ(IsValidUnit(c.unit), c.unit >= 0 && c.unit <= 10) << c.unit;
        EXPECT_EQ(UnitFromNumber(c.unit), IsValidUnit(c.unit) ? c.unit : kUnitNone) << c.unit;
        EXPECT_EQ(GetSizeSlotOfUnit(c.unit, true), c.widthSlot) << c.unit;
        EXPECT_EQ(GetSizeSlotOfUnit(c.unit, false), c.heightSlot) << c.unit;
        EXPECT_EQ(IsUnitInGroup(c.unit, kGroupPixelAndLength), c.unit >= 0 && c.unit < 8) << c.unit;
        if (c.group < kGroupNone) {
            EXPECT_TRUE(IsUnitInGroup(c.unit, c.group)) << c.unit;
        }
    }
    EXPECT_EQ(UnitFromNumber(12), kUnitNone);
}

TEST(Units, DefaultsAndSlotPartners)
{
    EXPECT_EQ(GetDefaultUnitOfGroup(kGroupPixel), kUnitPixels);
    EXPECT_EQ(GetDefaultUnitOfGroup(kGroupLength), kUnitInch);
    EXPECT_EQ(GetDefaultUnitOfGroup(kGroupDensity), kUnitPixelsPerInch);
    EXPECT_EQ(GetDefaultUnitOfGroup(kGroupPixelAndLength), kUnitPrintPercent);
    EXPECT_EQ(GetDefaultUnitOfGroup(kGroupNone), kUnitPixels);
    EXPECT_EQ(GetDefaultUnitOfGroup(static_cast<UnitGroup>(-2)), kUnitPixels);

    struct Case {
        SizeSlot slot;
        SizeSlot partner;
        SizeSlot pixelPrint;
        UnitGroup group;
    };
    const Case cases[] = {
        {kSlotPixelWidth, kSlotPixelHeight, kSlotPrintWidth, kGroupPixel},
        {kSlotPixelHeight, kSlotPixelWidth, kSlotPrintHeight, kGroupPixel},
        {kSlotPrintWidth, kSlotPrintHeight, kSlotPixelWidth, kGroupLength},
        {kSlotPrintHeight, kSlotPrintWidth, kSlotPixelHeight, kGroupLength},
        {kSlotDensityX, kSlotDensityY, kSlotDensityX, kGroupDensity},
        {kSlotDensityY, kSlotDensityX, kSlotDensityY, kGroupDensity},
        {kSlotNone, kSlotNone, kSlotNone, kGroupPixel},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPartnerSlot(c.slot), c.partner) << c.slot;
        EXPECT_EQ(GetPixelPrintPartnerSlot(c.slot), c.pixelPrint) << c.slot;
        EXPECT_EQ(GetSizeSlotGroup(c.slot), c.group) << c.slot;
        EXPECT_EQ(IsHorizontalSlot(c.slot), c.slot % 2 == 0) << c.slot;
    }
}

TEST(Units, SizeUnitGroupReadsUnsetAsPixelAndLength)
{
    EXPECT_EQ(GetSizeUnitGroup(), kGroupPixelAndLength);
    SetSizeUnitGroup(kGroupPixel);
    EXPECT_EQ(GetSizeUnitGroup(), kGroupPixel);
    SetSizeUnitGroup(kGroupNone);
    EXPECT_EQ(GetSizeUnitGroup(), kGroupPixelAndLength);
}

TEST(Units, LengthConversionAcrossAllLengthUnits)
{
    // Millimetres per unit, from the definitions: 1 in = 25.4 mm,
    // 1 pica = 1/6 in, 1 point = 1/72 in.
    struct Length {
        UnitCode unit;
        double millimetres;
    };
    const Length lengths[] = {{kUnitInch, 25.4},
                              {kUnitMillimetre, 1.0},
                              {kUnitCentimetre, 10.0},
                              {kUnitPica, 25.4 / 6},
                              {kUnitPoint, 25.4 / 72}};
    for (const Length& from : lengths) {
        for (const Length& to : lengths) {
            for (double value : {0.0, 1.0, 7.5, -2.0, 1234.5678}) {
                const double expected = value * from.millimetres / to.millimetres;
                const double converted = ConvertLength(from.unit, to.unit, value);
                EXPECT_NEAR(converted, expected, 1e-9 * (1 + std::fabs(expected)))
                    << from.unit << " -> " << to.unit << " of " << value;
                EXPECT_NEAR(ConvertLength(to.unit, from.unit, converted), value, 1e-9 * (1 + std::fabs(value)))
                    << "round trip " << from.unit << " <-> " << to.unit;
            }
        }
    }
    EXPECT_NEAR(ConvertLength(kUnitInch, kUnitMillimetre, 1), 25.4, 1e-12);
    EXPECT_NEAR(ConvertLength(kUnitPoint, kUnitCentimetre, 72), 2.54, 1e-12);
    // Not lengths: pixels and percent of the print size give 0; a target
    // that is no length takes inches.
    EXPECT_EQ(ConvertLength(kUnitPixels, kUnitInch, 100), 0.0);
    EXPECT_EQ(ConvertLength(kUnitPrintPercent, kUnitMillimetre, 50), 0.0);
    EXPECT_NEAR(ConvertLength(kUnitMillimetre, kUnitPixels, 50.8), 2.0, 1e-12);
    EXPECT_NEAR(ToInches(kUnitCentimetre, 5.08), 2.0, 1e-12);
    EXPECT_EQ(ToInches(kUnitPixelsPerInch, 300), 0.0);
}

TEST(Units, DensityConversion)
{
    const UnitCode ppi = kUnitPixelsPerInch;
    const UnitCode ppcm = kUnitPixelsPerCm;
    EXPECT_NEAR(ConvertDensity(ppi, ppcm, 300), 300 / 2.54, 1e-9);
    EXPECT_NEAR(ConvertDensity(ppi, ppcm, 300), 118.110236, 1e-6);
    EXPECT_EQ(ConvertDensity(ppcm, ppcm, 300), 300);
    EXPECT_EQ(ConvertDensity(ppi, ppi, 72), 72);
    EXPECT_NEAR(ConvertDensity(ppcm, ppi, 100), 254, 1e-9);
    for (double value : {1.0, 72.0, 300.0, 2400.0})
        EXPECT_NEAR(ConvertDensity(ppcm, ppi, ConvertDensity(ppi, ppcm, value)), value, 1e-9) << value;
    // A from-code that is no resolution counts as pixels per inch.
    EXPECT_NEAR(ConvertDensity(kUnitPixels, ppcm, 254), 100, 1e-9);
    EXPECT_EQ(ConvertDensity(kUnitInch, ppi, 254), 254);
}

TEST(Units, PercentAndLengthFromPixels)
{
    EXPECT_DOUBLE_EQ(ToPercent(200, 50), 25);
    EXPECT_DOUBLE_EQ(FromPercent(200, 25), 50);
    EXPECT_EQ(ToPercent(0, 50), 0);
    EXPECT_NEAR(LengthFromPixels(kUnitMillimetre, 300, 300), 25.4, 1e-12);
    EXPECT_NEAR(LengthFromPixels(kUnitPoint, 150, 300), 36, 1e-12);
    EXPECT_EQ(LengthFromPixels(kUnitInch, 300, 0), 0);
}

TEST(Units, FitKeepAspect)
{
    struct Case {
        double width, height, boxWidth, boxHeight;
        bool onlyIfLarger;
        double fitWidth, fitHeight;
    };
    const Case cases[] = {
        {4000, 3000, 1000, 1000, false, 1000, 750},
        {3000, 4000, 1000, 1000, false, 750, 1000},
        {800, 600, 1000, 1000, true, 800, 600},
        {800, 600, 1000, 1000, false, 1000, 750},
        {100, 50, 1000, 100, false, 200, 100},
        {1000, 500, 1000, 500, true, 1000, 500},
        {1200, 600, 1000, 1000, true, 1000, 500},
        // No aspect without both sides: unchanged.
        {0, 300, 1000, 1000, false, 0, 300},
        {300, 0, 1000, 1000, false, 300, 0},
        {0, 0, 1000, 1000, true, 0, 0},
    };
    for (const Case& c : cases) {
        double width = c.width;
        double height = c.height;
        FitKeepAspect(width, height, c.boxWidth, c.boxHeight, c.onlyIfLarger);
        EXPECT_DOUBLE_EQ(width, c.fitWidth) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(height, c.fitHeight) << c.width << "x" << c.height;
    }

    struct IntCase {
        int width, height, boxWidth, boxHeight;
        bool onlyIfLarger;
        int fitWidth, fitHeight;
    };
    const IntCase intCases[] = {
        {4000, 3000, 1000, 1000, false, 1000, 750},
        {333, 1000, 100, 100, false, 33, 100},    // 33.3
        {1000, 335, 100, 100, false, 100, 34},    // 33.5 rounds up
        {3, 1000, 100, 100, false, 0, 100},       // 0.3
        {50, 40, 100, 100, true, 50, 40},
        {0, 40, 100, 100, false, 0, 40},
    };
    for (const IntCase& c : intCases) {
        int width = c.width;
        int height = c.height;
        FitKeepAspectInt(width, height, c.boxWidth, c.boxHeight, c.onlyIfLarger);
        EXPECT_EQ(width, c.fitWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.fitHeight) << c.width << "x" << c.height;
    }
}

TEST(Units, Names)
{
    const char* longNames[] = {"percent", "pixels", "percent", "inch", "mm", "cm",
                               "pica", "point", "pixels/inch", "pixels/cm", "percent"};
    const char* shortNames[] = {"%", "pixels", "%", "inch", "mm", "cm", "pica", "point", "dpi", "dpcm", "%"};
    // Indexed by the codes kUnitPercent ... kUnitDensityPercent.
    for (int number = 0; number <= 10; ++number) {
        const UnitCode unit = UnitFromNumber(number);
        EXPECT_EQ(GetUnitName(unit, false), longNames[number]) << unit;
        EXPECT_EQ(GetUnitName(unit, true), shortNames[number]) << unit;
    }
    EXPECT_EQ(GetUnitName(kUnitNone, false), "");
    EXPECT_EQ(GetUnitName(static_cast<UnitCode>(-1), true), "");
}

TEST(Units, ChoicesOfEachGroup)
{
    struct Case {
        UnitGroup group;
        bool withPercent;
        std::vector<UnitCode> units;
    };
    const Case cases[] = {
        {kGroupPixel, false, {kUnitPixels}},
        {kGroupPixel, true, {kUnitPercent, kUnitPixels}},
        {kGroupLength, false, {kUnitInch, kUnitMillimetre, kUnitCentimetre, kUnitPica, kUnitPoint}},
        {kGroupLength, true, {kUnitPrintPercent, kUnitInch, kUnitMillimetre, kUnitCentimetre, kUnitPica, kUnitPoint}},
        {kGroupDensity, false, {kUnitPixelsPerInch, kUnitPixelsPerCm}},
        {kGroupDensity, true, {kUnitPixelsPerInch, kUnitPixelsPerCm, kUnitDensityPercent}},
        {kGroupPixelAndLength, false,
         {kUnitPixels, kUnitInch, kUnitMillimetre, kUnitCentimetre, kUnitPica, kUnitPoint}},
        {kGroupPixelAndLength, true,
         {kUnitPrintPercent, kUnitPixels, kUnitInch, kUnitMillimetre, kUnitCentimetre, kUnitPica, kUnitPoint}},
        {kGroupNone, true, {}},
    };
    for (const Case& c : cases) {
        UnitCode units[kUnitNone];
        const int count = GetUnitChoices(c.group, c.withPercent, units);
        EXPECT_EQ(std::vector<UnitCode>(units, units + count), c.units)
            << "group " << c.group << " percent " << c.withPercent;
    }
}

} // namespace

TEST(GetImageByteSize, RoundsBitsToBytes)
{
    struct Case {
        int width, height, format;
        uint64_t bytes;
    };
    const Case cases[] = {
        {3, 1, 2, 0},                 // 3 bits round down to 0 bytes (0.375 + 0.5)
        {5, 1, 2, 1},                 // 5 bits: 0.625 rounds up
        {100, 100, 19, 30000},        // 24 bits per pixel
        {100000, 100000, 27, 80000000000ull},  // 64-bit ARGB: beyond 32 bits
        {0, 100, 19, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetImageByteSize(c.width, c.height, PixelFormat(c.format)), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
}
