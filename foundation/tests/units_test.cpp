#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/pixelformat.h"
#include "foundation/units.h"

namespace {

TEST(Units, GroupsKindsAndSlotsOfEveryCode)
{
    struct Case {
        int unit;
        int group;
        bool percent;
        bool density;
        int widthSlot;
        int heightSlot;
    };
    const Case cases[] = {
        {0, 0, true, false, 0, 1},   {1, 0, false, false, 0, 1},  {2, 1, true, false, 2, 3},
        {3, 1, false, false, 2, 3},  {4, 1, false, false, 2, 3},  {5, 1, false, false, 2, 3},
        {6, 1, false, false, 2, 3},  {7, 1, false, false, 2, 3},  {8, 2, false, true, 4, 5},
        {9, 2, false, true, 4, 5},   {10, 2, true, true, 4, 5},   {11, 4, false, false, 6, 6},
        {-1, 4, false, false, 6, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetUnitGroup(c.unit), c.group) << c.unit;
        EXPECT_EQ(IsPercentUnit(c.unit), c.percent) << c.unit;
        EXPECT_EQ(IsAbsoluteUnit(c.unit), !c.percent) << c.unit;
        EXPECT_EQ(IsDensityUnit(c.unit), c.density) << c.unit;
        EXPECT_EQ(IsValidUnit(c.unit), c.unit >= 0 && c.unit <= 10) << c.unit;
        EXPECT_EQ(GetSizeSlotOfUnit(c.unit, true), c.widthSlot) << c.unit;
        EXPECT_EQ(GetSizeSlotOfUnit(c.unit, false), c.heightSlot) << c.unit;
        EXPECT_EQ(IsUnitInGroup(c.unit, 3), c.unit >= 0 && c.unit < 8) << c.unit;
        if (c.group < 4) {
            EXPECT_TRUE(IsUnitInGroup(c.unit, c.group)) << c.unit;
        }
    }
}

TEST(Units, DefaultsAndSlotPartners)
{
    EXPECT_EQ(GetDefaultUnitOfGroup(0), 1);
    EXPECT_EQ(GetDefaultUnitOfGroup(1), 3);
    EXPECT_EQ(GetDefaultUnitOfGroup(2), 8);
    EXPECT_EQ(GetDefaultUnitOfGroup(3), 2);
    EXPECT_EQ(GetDefaultUnitOfGroup(4), 1);
    EXPECT_EQ(GetDefaultUnitOfGroup(-2), 1);

    const int partner[] = {1, 0, 3, 2, 5, 4, 6};
    const int pixelPrint[] = {2, 3, 0, 1, 4, 5, 6};
    const int slotGroup[] = {0, 0, 1, 1, 2, 2, 0};
    for (int slot = 0; slot <= 6; ++slot) {
        EXPECT_EQ(GetPartnerSlot(slot), partner[slot]) << slot;
        EXPECT_EQ(GetPixelPrintPartnerSlot(slot), pixelPrint[slot]) << slot;
        EXPECT_EQ(GetSizeSlotGroup(slot), slotGroup[slot]) << slot;
        EXPECT_EQ(IsHorizontalSlot(slot), slot % 2 == 0) << slot;
    }
}

TEST(Units, SizeUnitGroupReadsUnsetAsPixelAndLength)
{
    EXPECT_EQ(GetSizeUnitGroup(), 3);
    SetSizeUnitGroup(0);
    EXPECT_EQ(GetSizeUnitGroup(), 0);
    SetSizeUnitGroup(4);
    EXPECT_EQ(GetSizeUnitGroup(), 3);
}

TEST(Units, LengthConversionAcrossAllLengthUnits)
{
    // Millimetres per unit, from the definitions: 1 in = 25.4 mm,
    // 1 pica = 1/6 in, 1 point = 1/72 in.
    struct Length {
        int unit;
        double millimetres;
    };
    const Length lengths[] = {{3, 25.4}, {4, 1.0}, {5, 10.0}, {6, 25.4 / 6}, {7, 25.4 / 72}};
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
    EXPECT_NEAR(ConvertLength(3, 4, 1), 25.4, 1e-12);
    EXPECT_NEAR(ConvertLength(7, 5, 72), 2.54, 1e-12);
    // Not lengths: pixels and percent of the print size give 0; a target
    // that is no length takes inches.
    EXPECT_EQ(ConvertLength(1, 3, 100), 0.0);
    EXPECT_EQ(ConvertLength(2, 4, 50), 0.0);
    EXPECT_NEAR(ConvertLength(4, 1, 50.8), 2.0, 1e-12);
    EXPECT_NEAR(ToInches(5, 5.08), 2.0, 1e-12);
    EXPECT_EQ(ToInches(8, 300), 0.0);
}

TEST(Units, DensityConversion)
{
    EXPECT_NEAR(ConvertDensity(8, 9, 300), 300 / 2.54, 1e-9);
    EXPECT_NEAR(ConvertDensity(8, 9, 300), 118.110236, 1e-6);
    EXPECT_EQ(ConvertDensity(9, 9, 300), 300);
    EXPECT_EQ(ConvertDensity(8, 8, 72), 72);
    EXPECT_NEAR(ConvertDensity(9, 8, 100), 254, 1e-9);
    for (double value : {1.0, 72.0, 300.0, 2400.0})
        EXPECT_NEAR(ConvertDensity(9, 8, ConvertDensity(8, 9, value)), value, 1e-9) << value;
    // A from-code that is no resolution counts as pixels per inch.
    EXPECT_NEAR(ConvertDensity(1, 9, 254), 100, 1e-9);
    EXPECT_EQ(ConvertDensity(3, 8, 254), 254);
}

TEST(Units, PercentAndLengthFromPixels)
{
    EXPECT_DOUBLE_EQ(ToPercent(200, 50), 25);
    EXPECT_DOUBLE_EQ(FromPercent(200, 25), 50);
    EXPECT_EQ(ToPercent(0, 50), 0);
    EXPECT_NEAR(LengthFromPixels(4, 300, 300), 25.4, 1e-12);
    EXPECT_NEAR(LengthFromPixels(7, 150, 300), 36, 1e-12);
    EXPECT_EQ(LengthFromPixels(3, 300, 0), 0);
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
    for (int unit = 0; unit <= 10; ++unit) {
        EXPECT_EQ(GetUnitName(unit, false), longNames[unit]) << unit;
        EXPECT_EQ(GetUnitName(unit, true), shortNames[unit]) << unit;
    }
    EXPECT_EQ(GetUnitName(11, false), "");
    EXPECT_EQ(GetUnitName(-1, true), "");
}

TEST(Units, ChoicesOfEachGroup)
{
    struct Case {
        int group;
        bool withPercent;
        std::vector<int> units;
    };
    const Case cases[] = {
        {0, false, {1}},
        {0, true, {0, 1}},
        {1, false, {3, 4, 5, 6, 7}},
        {1, true, {2, 3, 4, 5, 6, 7}},
        {2, false, {8, 9}},
        {2, true, {8, 9, 10}},
        {3, false, {1, 3, 4, 5, 6, 7}},
        {3, true, {2, 1, 3, 4, 5, 6, 7}},
        {4, true, {}},
    };
    for (const Case& c : cases) {
        int units[kUnitNone];
        const int count = GetUnitChoices(c.group, c.withPercent, units);
        EXPECT_EQ(std::vector<int>(units, units + count), c.units)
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
