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
        int group;
        bool withPercent;
        std::vector<const char*> labels;
        int selectedUnit;
    };
    const Case cases[] = {
        {0, false, {"pixels"}, 1},
        {0, true, {"percent", "pixels"}, 1},
        {1, false, {"inch", "mm", "cm", "pica", "point"}, 3},
        {1, true, {"percent", "inch", "mm", "cm", "pica", "point"}, 3},
        {2, false, {"pixels/inch", "pixels/cm"}, 8},
        {2, true, {"pixels/inch", "pixels/cm", "percent"}, 8},
        // Percent of the print size in place of percent of the pixel size.
        {3, true, {"percent", "pixels", "inch", "mm", "cm", "pica", "point"}, 2},
        // The group's default (percent of the print size) is not listed.
        {3, false, {"pixels", "inch", "mm", "cm", "pica", "point"}, 1},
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
    knUnitCtrl* control = new knUnitCtrl(m_frame, 3, true);
    struct Case {
        int set;
        int unit;
        int widthSlot;
        int heightSlot;
    };
    const Case cases[] = {
        {5, 5, 2, 3},
        {1, 1, 0, 1},
        {2, 2, 2, 3},
        {9, 2, 2, 3},   // another group: the default unit
        {0, 2, 2, 3},   // of the group but not listed: the default unit
        {11, 11, 6, 6}, // no unit: no selection
        {7, 7, 2, 3},
    };
    for (const Case& c : cases) {
        control->SetUnit(c.set);
        EXPECT_EQ(control->GetUnit(), c.unit) << c.set;
        EXPECT_EQ(control->GetWidthSlot(), c.widthSlot) << c.set;
        EXPECT_EQ(control->GetHeightSlot(), c.heightSlot) << c.set;
    }
    control->SetUnit(11);
    EXPECT_EQ(control->GetSelection(), wxNOT_FOUND);

    knUnitCtrl* density = new knUnitCtrl(m_frame, 2, false);
    density->SetUnit(9);
    EXPECT_EQ(density->GetUnit(), 9);
    EXPECT_EQ(density->GetWidthSlot(), 4);
    EXPECT_EQ(density->GetHeightSlot(), 5);
    density->SetUnit(10);
    EXPECT_EQ(density->GetUnit(), 8);
}

} // namespace
