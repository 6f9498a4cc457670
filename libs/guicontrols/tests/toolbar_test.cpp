/*
 * Tests how embedded PNG pictures become tool bitmaps and how the tool bar sets up its style and
 * its tools. Most pictures are drawn here, packed into the layout of an embedded record and passed
 * to LoadToolBitmap, whose result is turned back into an image to read single pixels. The tool bar
 * given to the loader decides the scaling through its tool bitmap size; without one the picture
 * keeps its own. The last tests use the real embedded pictures, and the final one also saves a
 * screenshot.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "controlstestsupport.h"
#include "embedded/guicontrolsimages.h"
#include "libs/guicontrols/toolbar.h"
#include "libs/guicontrols/toolbitmap.h"

namespace {

// An embedded record (length, then the PNG bytes) of the image.
std::vector<unsigned char> PngRecord(const wxImage& image)
{
    wxMemoryOutputStream stream;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(image.SaveFile(stream, wxBITMAP_TYPE_PNG));
    const size_t size = stream.GetSize();
    std::vector<unsigned char> record(4 + size);
    // The length is stored with its lowest byte first: 300, or 0x12C, becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        record[static_cast<size_t>(i)] = static_cast<unsigned char>(size >> (8 * i));
    stream.CopyTo(record.data() + 4, size);
    return record;
}

// Quarters of colour: red, green, blue, white.
wxImage Quadrants(int size, bool withAlpha)
{
    wxImage image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool right = x >= size / 2;
            const bool bottom = y >= size / 2;
            // White has all three components, so the bottom right quarter appears in each of the
            // three conditions.
            const unsigned char r = (!right && !bottom) || (right && bottom) ? 255 : 0;
            const unsigned char g = (right && !bottom) || (right && bottom) ? 255 : 0;
            const unsigned char b = (!right && bottom) || (right && bottom) ? 255 : 0;
            image.SetRGB(x, y, r, g, b);
        }
    }
    if (withAlpha) {
        // This call only allocates the channel without giving it defined values, so each pixel is
        // set to opaque below. The saved PNG then carries alpha although nothing in it is
        // transparent.
        image.SetAlpha();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.SetAlpha(x, y, 255);
    }
    return image;
}

// Wide enough for the five tools with their labels.
constexpr int kFrameWidth = 600;

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        m_frame = new wxFrame(nullptr, wxID_ANY, "tools", wxPoint(40, 40), wxSize(kFrameWidth, 160));
    }
    void TearDown() override
    {
        // Tool bars that a test does not destroy itself are children of the frame and go with it.
        m_frame->Destroy();
        PumpFor(10);
    }

    wxFrame* m_frame = nullptr;
};

TEST_F(ToolBarTest, PictureWithAlphaIsFlattenedAndMasked)
{
    wxImage image = Quadrants(32, true);
    // Four pixels of the red quarter cover the outcomes. Alpha 0 and 1 end up masked out. Alpha
    // 125 stays visible but mixed with a background, which is why a pure red source shows green
    // 88. Alpha 250 counts as opaque and keeps its 255, 0.
    image.SetAlpha(0, 0, 0);
    image.SetAlpha(1, 0, 1);
    image.SetAlpha(2, 0, 125);
    image.SetAlpha(3, 0, 250);
    const std::vector<unsigned char> record = PngRecord(image);
    const wxBitmap bitmap = LoadToolBitmap(record.data(), nullptr);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 32);
    EXPECT_EQ(bitmap.GetHeight(), 32);
    ASSERT_NE(bitmap.GetMask(), nullptr);
    const wxImage shown = bitmap.ConvertToImage();
    ASSERT_TRUE(shown.HasMask());
    EXPECT_TRUE(shown.IsTransparent(0, 0));
    EXPECT_TRUE(shown.IsTransparent(1, 0));
    EXPECT_FALSE(shown.IsTransparent(2, 0));
    EXPECT_EQ(shown.GetRed(2, 0), 215);
    EXPECT_EQ(shown.GetGreen(2, 0), 88);
    EXPECT_FALSE(shown.IsTransparent(3, 0));
    EXPECT_EQ(shown.GetRed(3, 0), 255);
    EXPECT_EQ(shown.GetGreen(3, 0), 0);
    EXPECT_FALSE(shown.IsTransparent(31, 31));
}

TEST_F(ToolBarTest, PictureWithoutAlphaIsUsedAsItIs)
{
    const std::vector<unsigned char> record = PngRecord(Quadrants(32, false));
    knToolBar* toolBar = new knToolBar(m_frame, 32);
    toolBar->SetToolBitmapSize(wxSize(32, 32));
    // Both runs must leave the picture alone: without a tool bar there is no size to fit, and with
    // this one the size is already 32.
    for (wxToolBar* bar : {static_cast<wxToolBar*>(nullptr), static_cast<wxToolBar*>(toolBar)}) {
        const wxBitmap bitmap = LoadToolBitmap(record.data(), bar);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), 32);
        // With no alpha in the picture there is nothing to mask out.
        EXPECT_EQ(bitmap.GetMask(), nullptr);
        // Half of 32 is 16, so column 15 is the last red one and column 16 the first green one;
        // any scaling would blend colours there.
        const wxImage shown = bitmap.ConvertToImage();
        // Unscaled: the quadrants' edges stay sharp.
        EXPECT_EQ(shown.GetRed(15, 0), 255);
        EXPECT_EQ(shown.GetRed(16, 0), 0);
        EXPECT_EQ(shown.GetGreen(16, 0), 255);
        EXPECT_EQ(shown.GetBlue(0, 16), 255);
        EXPECT_EQ(shown.GetRed(0, 16), 0);
    }
}

TEST_F(ToolBarTest, PictureIsScaledToTheToolBitmapHeight)
{
    struct Case {
        int picture;
        int toolHeight;
        int expected;
    };
    // Scaled up, scaled down and left as it is. Each case runs with and without alpha, since the
    // loader treats the two kinds differently but must give the same size.
    const Case cases[] = {{16, 32, 32}, {32, 16, 16}, {24, 24, 24}};
    for (const Case& c : cases) {
        knToolBar* toolBar = new knToolBar(m_frame, c.toolHeight);
        toolBar->SetToolBitmapSize(wxSize(c.toolHeight, c.toolHeight));
        for (bool alpha : {false, true}) {
            const std::vector<unsigned char> record = PngRecord(Quadrants(c.picture, alpha));
            const wxBitmap bitmap = LoadToolBitmap(record.data(), toolBar);
            ASSERT_TRUE(bitmap.IsOk());
            EXPECT_EQ(bitmap.GetWidth(), c.expected) << c.picture << " in " << c.toolHeight;
            EXPECT_EQ(bitmap.GetHeight(), c.expected) << c.picture << " in " << c.toolHeight;
        }
        toolBar->Destroy();
    }
}

TEST_F(ToolBarTest, BrokenRecordGivesNoBitmap)
{
    // A record whose PNG stops after its signature.
    const unsigned char truncated[] = {4, 0, 0, 0, 0x89, 'P', 'N', 'G'};
    // The length field says 4 and 4 bytes follow, so the record is consistent and only the picture
    // in it cannot be decoded. That and a null record both give an invalid bitmap, which callers
    // can test with IsOk.
    EXPECT_FALSE(LoadToolBitmap(truncated, nullptr).IsOk());
    EXPECT_FALSE(LoadToolBitmap(nullptr, nullptr).IsOk());
}

TEST_F(ToolBarTest, StyleFollowsTheBitmapSize)
{
    struct Case {
        int size;
        long style;
    };
    // The labels start just above 16: a size of 17 already gets wxTB_TEXT.
    const Case cases[] = {{16, wxTB_HORIZONTAL | wxTB_FLAT}, {17, wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT},
                          {32, wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT}};
    // Pins the numeric values of the toolkit's flags: 4 + 32 is 36, and wxTB_TEXT adds 256.
    EXPECT_EQ(wxTB_HORIZONTAL | wxTB_FLAT, 36);
    EXPECT_EQ(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, 292);
    for (const Case& c : cases) {
        knToolBar* toolBar = new knToolBar(m_frame, c.size);
        // Masked to the three flags in question, as the window may carry other style bits too.
        EXPECT_EQ(toolBar->GetWindowStyleFlag() & (wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT), c.style) << c.size;
        EXPECT_EQ(toolBar->GetName(), "toolbar");
        toolBar->Destroy();
    }
}

TEST_F(ToolBarTest, ToolsHaveNoDisabledBitmapOfTheirOwn)
{
    knToolBar* toolBar = new knToolBar(m_frame, 32);
    toolBar->SetToolBitmapSize(wxSize(32, 32));
    EXPECT_EQ(toolBar->GetToolBitmapSize(), wxSize(32, 32));
    const wxBitmap open = LoadToolBitmap(kEmbedded_toolbar_open, toolBar);
    const wxBitmap save = LoadToolBitmap(kEmbedded_toolbar_save, toolBar);
    toolBar->AddTool(5000, "Open", open, "Opens an image for resizing");
    // Position -1 appends and position 0 puts the tool in front, so the order becomes 5009, 5000,
    // 5004.
    toolBar->InsertTool(-1, 5004, "Save", save, "Resizes and saves the image", wxITEM_NORMAL);
    toolBar->InsertTool(0, 5009, "Help", open, "Displays the help file", wxITEM_CHECK);
    toolBar->Realize();
    ASSERT_EQ(toolBar->GetToolsCount(), 3u);
    EXPECT_EQ(toolBar->GetToolPos(5009), 0);
    EXPECT_EQ(toolBar->GetToolPos(5000), 1);
    EXPECT_EQ(toolBar->GetToolPos(5004), 2);
    for (int id : {5000, 5004, 5009}) {
        const wxToolBarToolBase* tool = toolBar->FindById(id);
        ASSERT_NE(tool, nullptr);
        // The tool carries only its normal picture, so the look of a disabled tool is left to the
        // toolkit. The help text passed in must arrive as the short help alone.
        EXPECT_FALSE(tool->GetDisabledBitmap().IsOk()) << id;
        EXPECT_TRUE(tool->GetLongHelp().empty()) << id;
        EXPECT_EQ(tool->GetClientData(), nullptr) << id;
    }
    EXPECT_EQ(toolBar->FindById(5004)->GetShortHelp(), "Resizes and saves the image");
    EXPECT_EQ(toolBar->FindById(5009)->GetLabel(), "Help");
    EXPECT_EQ(toolBar->FindById(5009)->GetKind(), wxITEM_CHECK);
}

// The main window's tool bar with its five pictures, one tool disabled, on
// the screen; the screenshot is for a person to look at.
TEST_F(ToolBarTest, MainToolBarOnTheScreen)
{
    knToolBar* toolBar = new knToolBar(m_frame, 32);
    toolBar->SetToolBitmapSize(wxSize(32, 32));
    struct Tool {
        int id;
        const char* label;
        const unsigned char* picture;
        bool separatorAfter;
    };
    const Tool tools[] = {
        {5000, "Open", kEmbedded_toolbar_open, false},
        {5004, "Save", kEmbedded_toolbar_save, true},
        {6277, "Preview", kEmbedded_toolbar_preview, true},
        {5009, "Help", kEmbedded_toolbar_help, true},
        {5014, "About", kEmbedded_toolbar_about, false},
    };
    for (const Tool& tool : tools) {
        const wxBitmap bitmap = LoadToolBitmap(tool.picture, toolBar);
        ASSERT_TRUE(bitmap.IsOk()) << tool.label;
        EXPECT_EQ(bitmap.GetWidth(), 32) << tool.label;
        EXPECT_EQ(bitmap.GetHeight(), 32) << tool.label;
        EXPECT_NE(bitmap.GetMask(), nullptr) << tool.label << ": the pictures have transparent corners";
        toolBar->AddTool(tool.id, tool.label, bitmap, tool.label);
        // The separator has to follow its tool at once, since tools and separators stand in the
        // order they are added.
        if (tool.separatorAfter)
            toolBar->AddSeparator();
    }
    m_frame->SetToolBar(toolBar);
    // Comes after all tools are added, because this is the call that builds and lays them out.
    toolBar->Realize();
    // Shows in the screenshot how a tool without a disabled bitmap of its own looks when it is
    // off.
    toolBar->EnableTool(6277, false);
    m_frame->Show();
    ParkPointer();
    // The toolkit's own tool bar sends no paint events to wait for.
    PumpFor(150);
    EXPECT_TRUE(SaveScreenshot(m_frame, "toolbar"));
    // The icons take 32 pixels; at least 10 more are expected for the line of text that a size
    // above 16 brings.
    EXPECT_GE(toolBar->GetSize().y, 32 + 10) << "labels under the icons";
}

} // namespace
