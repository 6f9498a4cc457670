/*
 * Tests knEditDimension, a number edit whose unit decides its range and its number format. The
 * tests build edits on a panel, mostly in a frame that is never shown, and walk tables of cases
 * through SetUnit and SetValue. They then compare the limits, value or text with figures worked
 * out by hand. Only the typing test shows the frame, since it sends real key presses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "controlstestsupport.h"
#include "foundation/units.h"
#include "libs/guicontrols/editdimension.h"

namespace {

constexpr int kMaxDimension = 300000;
constexpr int kMaxResolution = 38400;

class EditDimensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "dimensions", wxPoint(40, 40), wxSize(300, 120));
        m_panel = new wxPanel(m_frame);
    }
    void TearDown() override
    {
        // The frame takes its panel and any edit still on it along. Its destruction is deferred,
        // so events are pumped before the next test builds a new frame.
        m_frame->Destroy();
        PumpFor(10);
        ParkPointer();
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
};

TEST_F(EditDimensionTest, StartsInTheGroupsDefaultUnit)
{
    struct Case {
        UnitGroup group;
        bool horizontal;
        UnitCode unit;
        SizeSlot slot;
    };
    // The direction picks the slot within a group: the pixel group gives the width slot when
    // horizontal and the height slot when not.
    const Case cases[] = {
        {kGroupPixel, true, kUnitPixels, kSlotPixelWidth},
        {kGroupPixel, false, kUnitPixels, kSlotPixelHeight},
        {kGroupLength, true, kUnitInch, kSlotPrintWidth},
        {kGroupDensity, true, kUnitPixelsPerInch, kSlotDensityX},
        {kGroupPixelAndLength, false, kUnitPrintPercent, kSlotPrintHeight},
    };
    for (const Case& c : cases) {
        knEditDimension* edit = new knEditDimension(m_panel, c.group, kMaxDimension, c.horizontal);
        EXPECT_EQ(edit->GetUnit(), c.unit) << c.group;
        EXPECT_EQ(edit->GetUnitKind(), c.slot) << c.group;
        // No unit has been set yet, so the limits are still 1 and the reference passed to the
        // constructor, whatever the group.
        EXPECT_EQ(edit->GetMinValue(), 1) << c.group;
        EXPECT_EQ(edit->GetMaxValue(), kMaxDimension) << c.group;
        EXPECT_EQ(edit->GetStep(), 1);
        edit->Destroy();
    }
}

TEST_F(EditDimensionTest, NumberFormatFollowsTheUnit)
{
    struct Case {
        UnitGroup group;
        UnitCode unit;
        double value;
        const char* text;
    };
    // Pixels round to whole numbers, so 1234.6 reads 1235. Lengths show up to four decimals and
    // drop trailing zeros, so 10 stays 10. Percent shows up to two decimals but keeps at least
    // one, so 50 reads 50.0.
    const Case cases[] = {
        {kGroupPixelAndLength, kUnitInch, 3.333333, "3.3333"},
        {kGroupPixelAndLength, kUnitInch, 10, "10"},
        {kGroupPixelAndLength, kUnitMillimetre, 25.4, "25.4"},
        {kGroupPixelAndLength, kUnitPixels, 1234.6, "1235"},
        {kGroupPixelAndLength, kUnitPixels, 12, "12"},
        {kGroupPixelAndLength, kUnitPercent, 50, "50.0"},
        {kGroupPixelAndLength, kUnitPercent, 33.3333, "33.33"},
        {kGroupPixelAndLength, kUnitPercent, 12.5, "12.5"},
        // Percent of the print size counts among the lengths.
        {kGroupPixelAndLength, kUnitPrintPercent, 33.33333, "33.3333"},
        // Every unit of a resolution edit shows up to four decimals.
        {kGroupDensity, kUnitPixelsPerInch, 300, "300"},
        {kGroupDensity, kUnitPixelsPerCm, 118.110236, "118.1102"},
        {kGroupDensity, kUnitDensityPercent, 50, "50"},
    };
    for (const Case& c : cases) {
        knEditDimension* edit = new knEditDimension(m_panel, c.group, kMaxDimension, true);
        edit->SetUnit(c.unit, 4000, 300);
        // SetUnit brings its own range, so the wide one has to follow it and be in place before
        // the value is set.
        edit->SetRange(0, kMaxDimension);
        edit->SetValue(false, c.value);
        EXPECT_EQ(edit->GetEdit()->GetValue(), c.text) << "unit " << c.unit << " value " << c.value;
        edit->Destroy();
    }
}

TEST_F(EditDimensionTest, RangeFollowsTheUnit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        UnitGroup group;
        int reference;
        UnitCode unit;
        double base;
        double resolution;
        double minimum;
        double maximum;
    };
    // The pixel limit of 300000 is carried over into each unit: at 300 pixels per inch it is 1000
    // inches, 2540 centimetres or 72000 points, and on a base of 4000 it is 7500 percent. A
    // density percentage divides its reference by the resolution, and 38400 / 300 is 12800
    // percent. The pixels-per-inch rows do not follow that reference: 75000 is 300 x 250 and 24000
    // is 96 x 250.
    const Case cases[] = {
        {kGroupPixelAndLength, kMaxDimension, kUnitPixels, 4000, 300, 1, kMaxDimension},
        {kGroupPixelAndLength, kMaxDimension, kUnitPercent, 4000, 300, 0, 7500},
        {kGroupPixelAndLength, kMaxDimension, kUnitPrintPercent, 3000, 300, 0, 10000},
        {kGroupPixelAndLength, kMaxDimension, kUnitInch, 4000, 300, 0, 1000},
        {kGroupPixelAndLength, kMaxDimension, kUnitCentimetre, 4000, 300, 0, 2540},
        {kGroupPixelAndLength, kMaxDimension, kUnitPoint, 4000, 300, 0, 72000},
        // pixels per inch of a size of a millionth of the base
        {kGroupDensity, kMaxResolution, kUnitPixelsPerInch, 4000, 300, 1, 75000},
        {kGroupDensity, kMaxResolution, kUnitPixelsPerCm, 4000, 300, 1, 75000 / 2.54},
        {kGroupDensity, kMaxResolution, kUnitDensityPercent, 300, 300, 0, 12800},
        // A zero or broken resolution counts as 96 pixels per inch.
        {kGroupPixelAndLength, kMaxDimension, kUnitInch, 4000, 0, 0, 3125},
        {kGroupPixelAndLength, kMaxDimension, kUnitInch, 4000, -5, 0, 3125},
        {kGroupPixelAndLength, kMaxDimension, kUnitInch, 4000, nan, 0, 3125},
        {kGroupDensity, kMaxResolution, kUnitPixelsPerInch, 4000, 0, 1, 24000},
    };
    for (const Case& c : cases) {
        knEditDimension* edit = new knEditDimension(m_panel, c.group, c.reference, true);
        edit->SetUnit(c.unit, c.base, c.resolution);
        EXPECT_EQ(edit->GetUnit(), c.unit);
        EXPECT_DOUBLE_EQ(edit->GetMinValue(), c.minimum) << "unit " << c.unit << " resolution " << c.resolution;
        EXPECT_DOUBLE_EQ(edit->GetMaxValue(), c.maximum) << "unit " << c.unit << " resolution " << c.resolution;
        edit->Destroy();
    }
}

TEST_F(EditDimensionTest, WithoutABaseSizeTheRangeStays)
{
    for (UnitCode unit : {kUnitPercent, kUnitPrintPercent, kUnitPixelsPerInch, kUnitDensityPercent}) {
        knEditDimension* edit = new knEditDimension(m_panel, kGroupPixelAndLength, kMaxDimension, true);
        // Setting pixels first gives a known range of 1 to 300000, which the change to a base of 0
        // must leave alone while still taking the new unit.
        edit->SetUnit(kUnitPixels, 4000, 300);
        edit->SetValue(false, 2000);
        edit->SetUnit(unit, 0, 300);
        EXPECT_EQ(edit->GetUnit(), unit);
        EXPECT_EQ(edit->GetMinValue(), 1) << unit;
        EXPECT_EQ(edit->GetMaxValue(), kMaxDimension) << unit;
        // A division by the base of 0 would show up here as an infinite or undefined limit.
        EXPECT_TRUE(std::isfinite(edit->GetMaxValue()));
        EXPECT_EQ(edit->GetValue(), 2000) << "the value is left to the caller";
        edit->Destroy();
    }
    // No unit: the range stays too.
    knEditDimension* edit = new knEditDimension(m_panel, kGroupPixelAndLength, kMaxDimension, true);
    edit->SetUnit(kUnitInch, 4000, 300);
    // The resolution changes along with the unit so that a recalculation would be noticed: 300000
    // / 600 would give 500 inches, while the limit has to stay at 1000.
    edit->SetUnit(kUnitNone, 4000, 600);
    EXPECT_EQ(edit->GetMaxValue(), 1000);
}

TEST_F(EditDimensionTest, TypedLettersAreFilteredOut)
{
    knEditDimension* edit = new knEditDimension(m_panel, kGroupPixelAndLength, kMaxDimension, true);
    edit->SetPosition(wxPoint(10, 10));
    m_frame->Show();
    wxUIActionSimulator().MouseMove(m_frame->GetScreenPosition() + wxPoint(250, 100));
    edit->GetEdit()->SetFocus();
    // The simulated keys go to whichever window has the focus, so the test stops here if the edit
    // does not get it.
    ASSERT_TRUE(PumpUntil([edit] { return wxWindow::FindFocus() == edit->GetEdit(); }));
    wxUIActionSimulator().Text("2a5,x5");
    // The keys arrive as events, so the text is polled while events are pumped. Dropping a and x
    // from the typed text leaves 25,5.
    EXPECT_TRUE(PumpUntil([edit] { return edit->GetEdit()->GetValue() == "25,5"; }, 2000))
        << edit->GetEdit()->GetValue();
    // The comma is read as the decimal separator.
    EXPECT_EQ(edit->GetValue(), 25.5);
}

} // namespace
