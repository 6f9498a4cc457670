#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sizesmenu.h"
#include "common/standardsizes.h"

namespace {

// The model as text: items by name (the part before " ("), "|" for a
// separator, "Name{...}" for a submenu.
std::string Describe(const std::vector<SizeMenuEntry>& entries)
{
    std::string text;
    for (const SizeMenuEntry& entry : entries) {
        if (!text.empty())
            text += ",";
        switch (entry.kind) {
        case SizeMenuEntry::kSeparator:
            text += "|";
            break;
        case SizeMenuEntry::kSubmenu:
            text += std::string(entry.text.utf8_str()) + "{" + Describe(entry.children) + "}";
            break;
        case SizeMenuEntry::kItem: {
            const std::string item(entry.text.utf8_str());
            text += item.substr(0, item.find(" ("));
            break;
        }
        }
    }
    return text;
}

class SizesMenu : public ::testing::Test {
protected:
    void TearDown() override { ClearStandardSizes(); }
};

TEST_F(SizesMenu, GroupsShowTheirOwnRowsAndEqualPercentSizes)
{
    const StandardSizeRow rows[] = {
        {"Original Size", false, 100, 100, kUnitPercent},
        {"+Sheets", false, 0, 0, kUnitMillimetre},
        {"", false, 0, 0, kUnitNone}, // a separator before the first item: none
        {"Letter", false, 8.5, 11, kUnitInch},
        {"", false, 0, 0, kUnitNone},
        {"A4", false, 210, 297, kUnitMillimetre},
        {"-", false, 0, 0, kUnitNone},
        {"+Screens", false, 0, 0, kUnitPixels},
        {"Full HD", false, 1920, 1080, kUnitPixels},
        {"-", false, 0, 0, kUnitNone},
        {"Half", false, 50, 50, kUnitPercent},
        {"Square", false, 500, 500, kUnitPixels},
        {"Wide", false, 200, 100, kUnitPercent},
    };
    LoadStandardSizes(rows, sizeof rows / sizeof rows[0]);
    EXPECT_EQ(Describe(BuildSizesMenuModel(kGroupPixelAndLength)),
              "Original Size,Sheets{Letter,|,A4},Screens{Full HD},Half,Square,Wide");
    // "Wide" is a percent size but not the same on both sides: pixels only.
    EXPECT_EQ(Describe(BuildSizesMenuModel(kGroupLength)), "Original Size,Sheets{Letter,|,A4},Half");
    // The "-" of the skipped Sheets group returns to the top, not above it:
    // the rows after it still reach the menu.
    EXPECT_EQ(Describe(BuildSizesMenuModel(kGroupPixel)), "Original Size,Screens{Full HD},Half,Square,Wide");
}

TEST_F(SizesMenu, StrayClosingRowsNeverLeaveTheTop)
{
    const StandardSizeRow rows[] = {
        {"-", false, 0, 0, kUnitNone},
        {"One", false, 10, 20, kUnitPixels},
        {"-", false, 0, 0, kUnitNone},
        {"-", false, 0, 0, kUnitNone},
        {"+Group", false, 0, 0, kUnitPixels},
        {"Two", false, 30, 40, kUnitPixels},
        {"-", false, 0, 0, kUnitNone},
        {"Three", false, 50, 60, kUnitPixels},
    };
    LoadStandardSizes(rows, sizeof rows / sizeof rows[0]);
    EXPECT_EQ(Describe(BuildSizesMenuModel(kGroupPixel)), "One,Group{Two},Three");
}

TEST_F(SizesMenu, ItemsLeadBackToTheirEntries)
{
    LoadStandardSizes();
    const std::vector<SizeMenuEntry> all = BuildSizesMenuModel(kGroupPixelAndLength);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].kind, SizeMenuEntry::kItem);
    EXPECT_EQ(GetStandardSize(all[0].index)->GetName(), "Original Size");
    // Every built-in group: the first item, then ten submenus.
    ASSERT_EQ(all.size(), 11u);
    const std::vector<SizeMenuEntry>& sheets = all[1].children;
    EXPECT_EQ(all[1].text, "Sheets");
    ASSERT_FALSE(sheets.empty());
    const Dimension* letter = GetStandardSize(sheets[0].index);
    EXPECT_EQ(letter->GetName(), "US Letter");
    EXPECT_EQ(sheets[0].text, letter->GetMenuText());

    // The pixel menu has none of the length groups.
    for (const SizeMenuEntry& entry : BuildSizesMenuModel(kGroupPixel)) {
        if (entry.kind != SizeMenuEntry::kSubmenu)
            continue;
        for (const SizeMenuEntry& item : entry.children) {
            if (item.kind == SizeMenuEntry::kItem) {
                EXPECT_EQ(GetStandardSize(item.index)->GetUnit(), kUnitPixels) << item.text.utf8_str();
            }
        }
    }
}

} // namespace
