#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/frame.h>

#include "foundation/gui/unitctrl.h"

namespace {

class UnitCtrlTest : public ::testing::Test {
protected:
    void SetUp() override { m_frame = new wxFrame(nullptr, wxID_ANY, "units"); }
    void TearDown() override { m_frame->Destroy(); }

    wxFrame* m_frame = nullptr;
};

TEST_F(UnitCtrlTest, EntriesOfEachGroup)
{
    struct Case {
        UnitGroup group;
        bool withPercent;
        std::vector<const char*> labels;
        UnitCode selectedUnit;
    };
    const Case cases[] = {
        {kGroupPixel, false, {"pixels"}, kUnitPixels},
        {kGroupPixel, true, {"percent", "pixels"}, kUnitPixels},
        {kGroupLength, false, {"inch", "mm", "cm", "pica", "point"}, kUnitInch},
        {kGroupLength, true, {"percent", "inch", "mm", "cm", "pica", "point"}, kUnitInch},
        {kGroupDensity, false, {"pixels/inch", "pixels/cm"}, kUnitPixelsPerInch},
        {kGroupDensity, true, {"pixels/inch", "pixels/cm", "percent"}, kUnitPixelsPerInch},
        // Percent of the print size in place of percent of the pixel size.
        {kGroupPixelAndLength, true, {"percent", "pixels", "inch", "mm", "cm", "pica", "point"}, kUnitPrintPercent},
        // The group's default (percent of the print size) is not listed.
        {kGroupPixelAndLength, false, {"pixels", "inch", "mm", "cm", "pica", "point"}, kUnitPixels},
    };
    for (const Case& c : cases) {
        knUnitCtrl* control = new knUnitCtrl(m_frame, c.group, c.withPercent);
        EXPECT_EQ(control->GetName(), "choice");
        ASSERT_EQ(control->GetCount(), c.labels.size()) << "group " << c.group << " percent " << c.withPercent;
        for (size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(control->GetString(static_cast<unsigned>(i)), c.labels[i]) << "group " << c.group;
        EXPECT_EQ(control->GetUnit(), c.selectedUnit) << "group " << c.group << " percent " << c.withPercent;
        control->Destroy();
    }
}

TEST_F(UnitCtrlTest, SetUnitAndSlots)
{
    knUnitCtrl* control = new knUnitCtrl(m_frame, kGroupPixelAndLength, true);
    struct Case {
        UnitCode set;
        UnitCode unit;
        SizeSlot widthSlot;
        SizeSlot heightSlot;
    };
    const Case cases[] = {
        {kUnitCentimetre, kUnitCentimetre, kSlotPrintWidth, kSlotPrintHeight},
        {kUnitPixels, kUnitPixels, kSlotPixelWidth, kSlotPixelHeight},
        {kUnitPrintPercent, kUnitPrintPercent, kSlotPrintWidth, kSlotPrintHeight},
        // another group: the default unit
        {kUnitPixelsPerCm, kUnitPrintPercent, kSlotPrintWidth, kSlotPrintHeight},
        // of the group but not listed: the default unit
        {kUnitPercent, kUnitPrintPercent, kSlotPrintWidth, kSlotPrintHeight},
        // no unit: no selection
        {kUnitNone, kUnitNone, kSlotNone, kSlotNone},
        {kUnitPoint, kUnitPoint, kSlotPrintWidth, kSlotPrintHeight},
    };
    for (const Case& c : cases) {
        control->SetUnit(c.set);
        EXPECT_EQ(control->GetUnit(), c.unit) << c.set;
        EXPECT_EQ(control->GetWidthSlot(), c.widthSlot) << c.set;
        EXPECT_EQ(control->GetHeightSlot(), c.heightSlot) << c.set;
    }
    control->SetUnit(kUnitNone);
    EXPECT_EQ(control->GetSelection(), wxNOT_FOUND);

    knUnitCtrl* density = new knUnitCtrl(m_frame, kGroupDensity, false);
    density->SetUnit(kUnitPixelsPerCm);
    EXPECT_EQ(density->GetUnit(), kUnitPixelsPerCm);
    EXPECT_EQ(density->GetWidthSlot(), kSlotDensityX);
    EXPECT_EQ(density->GetHeightSlot(), kSlotDensityY);
    density->SetUnit(kUnitDensityPercent);
    EXPECT_EQ(density->GetUnit(), kUnitPixelsPerInch);
}

} // namespace
