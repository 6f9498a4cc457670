/*
 * Fixes the names under which settings are stored and the reading of stored unit names, since
 * settings written by one run have to be understood by the next.
 */
#include <gtest/gtest.h>

#include "app/appsettings.h"

namespace {

// The table is indexed by the enumerators, so changing the order of only one of the two would
// store a value under another setting's key.
TEST(AppSettingsKeys, TheFiveKeysInTheirNumbers)
{
    EXPECT_STREQ(AppSettingKeys[kSettingAutoPreview], "AutoPreview");
    EXPECT_STREQ(AppSettingKeys[kSettingOutputFormat], "OutputFormat");
    EXPECT_STREQ(AppSettingKeys[kSettingSizeUnit], "SizeUnit");
    EXPECT_STREQ(AppSettingKeys[kSettingDensityUnit], "DensityUnit");
    EXPECT_STREQ(AppSettingKeys[kSettingShowResizeMethodSettings], "ShowResizeMethodSettings");
}

TEST(StoredUnits, ShortNamesOfTheGroupParseAndOthersLeaveTheUnit)
{
    struct Case {
        const char* text;
        // Decides what a text means: "%" is kUnitPrintPercent among the sizes but
        // kUnitDensityPercent among the densities.
        UnitGroup group;
        bool parses;
        UnitCode unit;
    };
    const Case cases[] = {
        {"pixels", kGroupPixelAndLength, true, kUnitPixels},
        {"inch", kGroupPixelAndLength, true, kUnitInch},
        {"cm", kGroupPixelAndLength, true, kUnitCentimetre},
        {"%", kGroupPixelAndLength, true, kUnitPrintPercent},
        {"dpcm", kGroupDensity, true, kUnitPixelsPerCm},
        {"dpi", kGroupDensity, true, kUnitPixelsPerInch},
        {"%", kGroupDensity, true, kUnitDensityPercent},
        // A resolution is no size and a size no resolution.
        {"dpi", kGroupPixelAndLength, false, kUnitNone},
        {"mm", kGroupDensity, false, kUnitNone},
        {"furlong", kGroupPixelAndLength, false, kUnitNone},
        {"", kGroupPixelAndLength, false, kUnitNone},
    };
    for (const Case& c : cases) {
        // Set anew for each case. A text that does not parse must leave it alone, which is why the
        // failing rows expect kUnitNone.
        UnitCode unit = kUnitNone;
        EXPECT_EQ(ParseStoredUnitName(c.text, c.group, unit), c.parses) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
    }
}

} // namespace
