/*
 * Checks the panel that describes an original image in four lines of text: size, format,
 * dimensions and resolution. Each test makes a knOriginalView in a hidden or shown frame, hands it
 * or its panel an ImageInfo with a pair of units, and reads the labels back. Which units appear
 * depends on the arguments, on the running application's settings and on a global unit group. Some
 * tests change the last two, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "controlstestsupport.h"
#include "formats/imageinfo.h"
#include "foundation/pixelformat.h"
#include "foundation/units.h"
#include "libs/guicontrols/originalview.h"
#include "libs/wxkt/src/imageapp/gui/knimageapp.h"

namespace {


// 2.5 x 1024 x 1024 bytes, so the size line can show exactly "2.5 MB"; a megabyte here is
// 1,048,576 bytes.
constexpr uint64_t kTwoAndAHalfMegabytes = 2621440;

// Red, green and blue bytes, described as RGB/8.
ImageInfo Info(int width, int height, double dpi)
{
    ImageInfo info;
    // Both axes get the same resolution. Values of 0 or less are passed on as they are, which the
    // table of units below uses for files without a resolution.
    info.Set(width, height, PixelFormat(kPixelFormatBgr24), dpi, dpi);
    return info;
}

class OriginalViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = GetRunningImageApp();
        ASSERT_NE(m_app, nullptr);
        // Saved before a test can change them, so that TearDown can restore what the application
        // had.
        m_sizeUnit = m_app->GetSizeUnit();
        m_densityUnit = m_app->GetDensityUnit();
        m_frame = new wxFrame(nullptr, wxID_ANY, "original", wxPoint(40, 40), wxSize(320, 200));
    }
    void TearDown() override
    {
        m_app->SetSizeUnit(m_sizeUnit);
        m_app->SetDensityUnit(m_densityUnit);
        // The group is set back to this fixed value, not to a saved one. Left at kGroupPixel, it
        // would make the panels of later tests offer no lengths.
        SetSizeUnitGroup(kGroupPixelAndLength);
        m_frame->Destroy();
        // Destroy only marks a top-level window for deletion; the event loop has to run before it
        // is really gone, or it would linger into the next test.
        PumpFor(10);
    }

    knOriginalPanel* MakePanel(bool groupBox = true)
    {
        m_view.reset(new knOriginalView(m_frame, groupBox));
        return m_view->GetPanel();
    }

    static wxString Label(wxStaticText* text) { return text->GetLabel(); }

    knImageApp* m_app = nullptr;
    UnitCode m_sizeUnit = kUnitNone;
    UnitCode m_densityUnit = kUnitNone;
    wxFrame* m_frame = nullptr;
    // Still set when TearDown destroys the frame; it is released with the fixture afterwards.
    std::unique_ptr<knOriginalView> m_view;
};

TEST_F(OriginalViewTest, ShowsSizesFormatDimensionsAndResolution)
{
    knOriginalPanel* panel = MakePanel();
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->GetView(), m_view.get());
    // 18,000,000 bytes of pixels divided by 1,048,576 give the 17.17 MB of the size line. At 300
    // pixels per inch, 3000 pixels are 10 inches and 2000 are 6.67, rounded to two decimals.
    const ImageInfo info = Info(3000, 2000, 300);
    m_view->ShowImageInfo(&info, kTwoAndAHalfMegabytes, true, kUnitInch, kUnitPixelsPerInch);
    EXPECT_TRUE(panel->IsEnabled());
    EXPECT_TRUE(panel->GetSizeLine()->IsShown());
    // 3000 x 2000 x 3 bytes in memory.
    EXPECT_EQ(Label(panel->GetSizeLine()), "Size: 17.17 MB / 2.5 MB");
    EXPECT_EQ(Label(panel->GetFormatLine()), "RGB/8");
    EXPECT_EQ(Label(panel->GetDimensionsLine()), "10 x 6.67 inch");
    EXPECT_EQ(Label(panel->GetResolutionLine()), "300 pixels/inch");
    EXPECT_TRUE(panel->GetResolutionLine()->IsShown());
}

TEST_F(OriginalViewTest, DimensionsInEachUnit)
{
    struct Case {
        int width;
        int height;
        double dpi;
        UnitCode sizeUnit;
        UnitCode densityUnit;
        const char* dimensions;
        const char* resolution;
    };
    // The lengths follow from pixels / dpi. 3000 / 300 x 2.54 is 25.4 cm and 300 / 2.54 is 118.11
    // pixels/cm; 720 / 72 x 72 is 720 points; 100 / 254 x 25.4 is 10 mm. With the fallback of 96,
    // 960 pixels are 10 inches. Trailing zeros are dropped, so 10.00 reads "10".
    const Case cases[] = {
        {1000, 3000, 300, kUnitInch, kUnitPixelsPerInch, "3.33 x 10 inch", "300 pixels/inch"},
        {3000, 2000, 300, kUnitPixels, kUnitPixelsPerInch, "3000 x 2000 pixels", "300 pixels/inch"},
        {3000, 1500, 300, kUnitCentimetre, kUnitPixelsPerCm, "25.4 x 12.7 cm", "118.11 pixels/cm"},
        {720, 72, 72, kUnitPoint, kUnitPixelsPerInch, "720 x 72 point", "72 pixels/inch"},
        {100, 100, 254, kUnitMillimetre, kUnitPixelsPerCm, "10 x 10 mm", "100 pixels/cm"},
        // A file without a resolution reads as 96 pixels per inch.
        {960, 480, 0, kUnitInch, kUnitPixelsPerInch, "10 x 5 inch", "96 pixels/inch"},
        {960, 480, -1, kUnitInch, kUnitPixelsPerInch, "10 x 5 inch", "96 pixels/inch"},
    };
    knOriginalPanel* panel = MakePanel();
    // One panel serves all cases, so each call must also replace the text and units of the case
    // before.
    for (const Case& c : cases) {
        const ImageInfo info = Info(c.width, c.height, c.dpi);
        panel->ShowImageInfo(&info, 0, true, c.sizeUnit, c.densityUnit);
        EXPECT_EQ(Label(panel->GetDimensionsLine()), c.dimensions) << c.width << " " << c.sizeUnit;
        EXPECT_EQ(Label(panel->GetResolutionLine()), c.resolution) << c.dpi << " " << c.densityUnit;
        // Without a file size there is no " / ".
        EXPECT_EQ(Label(panel->GetSizeLine()).Find(" / "), wxNOT_FOUND);
    }
}

TEST_F(OriginalViewTest, WithoutImage)
{
    knOriginalPanel* panel = MakePanel();
    const ImageInfo info = Info(3000, 2000, 300);
    panel->ShowImageInfo(&info, kTwoAndAHalfMegabytes, true, kUnitInch, kUnitPixelsPerInch);
    // An image was shown first, so the dashes prove that its values are cleared and not merely
    // never set. The unit stays in the dimensions line, while the resolution shrinks to a single
    // dash.
    panel->ShowImageInfo(nullptr, 0, true, kUnitInch, kUnitPixelsPerInch);
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_EQ(Label(panel->GetSizeLine()), "Size: - / -");
    EXPECT_EQ(Label(panel->GetFormatLine()), "");
    EXPECT_EQ(Label(panel->GetDimensionsLine()), "- x - inch");
    EXPECT_EQ(Label(panel->GetResolutionLine()), "-");
    // Disabling is not final: the next image switches the panel on again.
    panel->ShowImageInfo(&info, 0, true, kUnitInch, kUnitPixelsPerInch);
    EXPECT_TRUE(panel->IsEnabled());
}

TEST_F(OriginalViewTest, WithoutDetailsTheSizeLineIsHidden)
{
    knOriginalPanel* panel = MakePanel(false);
    const ImageInfo info = Info(3000, 2000, 300);
    // With details off, the size line is hidden and the format left empty although both are known
    // here; the dimensions do not depend on details.
    panel->ShowImageInfo(&info, kTwoAndAHalfMegabytes, false, kUnitInch, kUnitPixelsPerInch);
    EXPECT_FALSE(panel->GetSizeLine()->IsShown());
    EXPECT_EQ(Label(panel->GetFormatLine()), "");
    EXPECT_EQ(Label(panel->GetDimensionsLine()), "10 x 6.67 inch");
    panel->ShowImageInfo(&info, kTwoAndAHalfMegabytes, true, kUnitInch, kUnitPixelsPerInch);
    EXPECT_TRUE(panel->GetSizeLine()->IsShown()) << "shown again once there is a size";
}

TEST_F(OriginalViewTest, OnlyPixelUnitsOffered)
{
    // Has to come before MakePanel, because the new panel is already expected to offer no lengths,
    // before any image is shown.
    SetSizeUnitGroup(kGroupPixel);
    knOriginalPanel* panel = MakePanel();
    EXPECT_FALSE(panel->OffersLengths());
    EXPECT_EQ(panel->GetSizeUnit(), kUnitPixels);
    EXPECT_FALSE(panel->GetResolutionLine()->IsShown());
    const ImageInfo info = Info(3000, 2000, 300);
    panel->ShowImageInfo(&info, 0, true, kUnitInch, kUnitPixelsPerInch);
    EXPECT_EQ(Label(panel->GetDimensionsLine()), "3000 x 2000 pixels") << "the length unit is ignored";
    EXPECT_FALSE(panel->GetResolutionLine()->IsShown());
}

TEST_F(OriginalViewTest, UnsetUnitsStandForTheApplicationsUnits)
{
    knOriginalPanel* panel = MakePanel();
    EXPECT_EQ(panel->GetSizeUnit(), kUnitInch);
    EXPECT_EQ(panel->GetResolutionUnit(), kUnitPixelsPerInch);
    const ImageInfo info = Info(3000, 1500, 300);

    m_app->SetSizeUnit(kUnitCentimetre);
    m_app->SetDensityUnit(kUnitPixelsPerCm);
    // The application's units were changed after the panel was made, so they must be looked up on
    // this call and not remembered from construction.
    panel->ShowImageInfo(&info, 0, true, kUnitNone, kUnitNone);
    EXPECT_EQ(Label(panel->GetDimensionsLine()), "25.4 x 12.7 cm");
    EXPECT_EQ(Label(panel->GetResolutionLine()), "118.11 pixels/cm");

    // A percent unit passed in also stands for the application's unit.
    m_app->SetSizeUnit(kUnitPixels);
    // The density unit of the application is still pixels per centimetre here; only its size unit
    // has moved to pixels.
    panel->ShowImageInfo(&info, 0, true, kUnitPercent, kUnitDensityPercent);
    EXPECT_EQ(Label(panel->GetDimensionsLine()), "3000 x 1500 pixels");

    // The application's unit is a percent too: the panel keeps its units
    // (a resolution cannot be written in percent).
    m_app->SetSizeUnit(kUnitPrintPercent);
    m_app->SetDensityUnit(kUnitDensityPercent);
    // Neither the arguments nor the application give a usable unit now. The expected pixels and
    // pixels/cm are left over from the calls above, so this step depends on their order.
    panel->ShowImageInfo(&info, 0, true, kUnitNone, kUnitDensityPercent);
    EXPECT_EQ(Label(panel->GetDimensionsLine()), "3000 x 1500 pixels");
    EXPECT_EQ(Label(panel->GetResolutionLine()), "118.11 pixels/cm");
}

TEST_F(OriginalViewTest, GroupBoxOrPlainBox)
{
    knOriginalPanel* boxed = MakePanel(true);
    // Found by window name, so the name "groupBox" is what tells the two layouts apart; the plain
    // view below must have no such child.
    wxWindow* box = boxed->FindWindow("groupBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), "Original size");
    EXPECT_EQ(box->GetToolTipText(), "Shows information about the original image");
    EXPECT_EQ(boxed->GetSizeLine()->GetName(), "staticText");
    EXPECT_EQ(boxed->GetSizeLine()->GetToolTipText(), "Uncompressed image size / file size");

    knOriginalView plainView(m_frame, false);
    EXPECT_EQ(plainView.GetPanel()->FindWindow("groupBox"), nullptr);
    // Before the first call to ShowImageInfo there is only the caption. The dashes of "Size: - /
    // -" appear once a null image has been shown.
    EXPECT_EQ(Label(plainView.GetPanel()->GetSizeLine()), "Size:");
}

TEST_F(OriginalViewTest, OnTheScreen)
{
    knOriginalPanel* panel = MakePanel();
    const ImageInfo info = Info(3000, 2000, 300);
    panel->ShowImageInfo(&info, kTwoAndAHalfMegabytes, true, kUnitInch, kUnitPixelsPerInch);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 0, wxEXPAND | wxALL, 6);
    m_frame->SetSizer(sizer);
    m_frame->Show();
    // The labels are filled in before this, so that the layout measures the final texts.
    m_frame->Layout();
    PumpFor(150);
    EXPECT_TRUE(SaveScreenshot(m_frame, "originalview"));
    // Each line fits the panel.
    for (wxStaticText* line : {panel->GetSizeLine(), panel->GetFormatLine(), panel->GetDimensionsLine(),
                               panel->GetResolutionLine()})
        EXPECT_GE(line->GetSize().x, line->GetBestSize().x) << line->GetLabel();
}

} // namespace
