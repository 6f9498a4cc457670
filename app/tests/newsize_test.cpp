/*
 * Drives the size panel of the running application through its own controls and compares the texts
 * and buttons it shows with the values the document holds. The fixture starts on a 300 x 200 image
 * in a frame of fixed size, so the expected numbers can be worked out by hand. Choices and menu
 * items are set from code and their events sent afterwards. The crop window is modal and blocks
 * the test, so a dialog answer sets up a timer that steps it from inside its own event loop;
 * results are kept in variables and checked once AdjustCrop has returned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/batch.h"
#include "app/collapsiblepane.h"
#include "app/cropcontrol.h"
#include "app/cropwindow.h"
#include "app/mainframe.h"
#include "app/newsizepanel.h"
#include "app/sizedisplay.h"
#include "app/sizeedit.h"
#include "app/tests/appdriver.h"
#include "common/filterdoc.h"
#include "common/standardsizes.h"
#include "common/updateviewhint.h"
#include "foundation/gui/unitctrl.h"
#include "foundation/tests/tempfolder.h"
#include "libs/guicontrols/editdimension.h"

namespace {

// The buffer of utf8_str() lives to the end of the return statement, long enough for the string to
// copy its bytes. Comparing std::string lets a failed check print readable text.
std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// Steps a modal window through actions, one per tick of a timer, so that
// simulated input has reached the window before the next step; gives up
// (Cancel) after a time limit.
class ModalDriver : public wxTimer {
public:
    using Step = std::function<bool()>; // true: go on to the next step

    ModalDriver(wxDialog* dialog, std::vector<Step> steps) : m_dialog(dialog), m_steps(std::move(steps))
    {
        // The timer runs from construction, so the driver is made only when the window's event
        // loop is there to deliver the ticks.
        Start(kTickMs);
    }

    // Runs at most one step per tick. A step that returns false is called again on the next tick,
    // which makes it a way to wait for a condition.
    void Notify() override
    {
        if (++m_ticks > kGiveUpTicks) {
            ADD_FAILURE() << "the crop window was not driven to its end";
            Stop();
            m_dialog->EndModal(wxID_CANCEL);
            return;
        }
        // The last step usually ends the dialog, so after it only the driver's own members are
        // touched, and the timer stops within the same tick.
        if (m_next < m_steps.size() && m_steps[m_next]())
            ++m_next;
        if (m_next == m_steps.size())
            Stop();
    }

private:
    static constexpr int kTickMs = 60;
    // 200 ticks of 60 ms give the steps about 12 seconds together; the tick after that cancels the
    // window, so a stuck step fails the test instead of hanging it.
    static constexpr int kGiveUpTicks = 200;

    // Not owned; used only to cancel a window that is still running.
    wxDialog* m_dialog;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_ticks = 0;
};

class NewSizePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartOnNewImage(m_folder.File("meadow.png"), 300, 200));
        m_frame = TheApp().GetFrame();
        ASSERT_NE(m_frame, nullptr);
        // The crop window's expected size, 750 x 540, is derived from this 1000 x 720.
        m_frame->SetSize(40, 40, 1000, 720);
        m_panel = m_frame->GetSizeView()->GetPanel();
        m_document = TheApp().GetCurrentDocument();
        ASSERT_NE(m_document, nullptr);
        // Parks the pointer in the screen's corner, outside the frame placed at 40, 40, and lets
        // the resulting events pass before the test body begins.
        wxUIActionSimulator().MouseMove(1, 1);
        PumpFor(100);
    }

    // Setting the unit and telling the panel are two steps: the choice event is built by hand, and
    // ProcessWindowEvent runs its handlers before it returns.
    void ChooseUnit(knUnitCtrl* control, UnitCode unit)
    {
        control->SetUnit(unit);
        wxCommandEvent event(wxEVT_CHOICE, control->GetId());
        event.SetEventObject(control);
        event.SetInt(control->GetSelection());
        control->ProcessWindowEvent(event);
    }

    // Picks a size by its name without popping the menu up. The menu is built first, then the ids
    // are walked upwards from kSizesMenuFirstId until one has no size index; the matching id is
    // sent to the panel as a menu event.
    void ChooseStandardSize(const wxString& name)
    {
        std::unique_ptr<wxMenu> menu(m_panel->BuildSizesMenu(kGroupPixelAndLength));
        for (int id = kSizesMenuFirstId; m_panel->GetMenuSizeIndex(id) >= 0; ++id) {
            const Dimension* size = GetStandardSize(static_cast<size_t>(m_panel->GetMenuSizeIndex(id)));
            if (size->GetName() != name)
                continue;
            wxCommandEvent event(wxEVT_MENU, id);
            m_panel->ProcessWindowEvent(event);
            return;
        }
        ADD_FAILURE() << "no menu item for " << Utf8(name);
    }

    // Asks the document, not the edits, so a test sees whether an input got past the panel.
    uint32_t OutputWidth() const
    {
        uint32_t width = 0, height = 0;
        m_document->GetOutputPixelSize(width, height);
        return width;
    }

    TempFolder m_folder;
    MainFrame* m_frame = nullptr;
    amDestSizePanel* m_panel = nullptr;
    // Not owned; the test that takes the current document away sets it to null.
    FilterDoc* m_document = nullptr;
};

TEST_F(NewSizePanel, TypingAWidthChangesTheOutputSizeAndTheTitle)
{
    // Pixels first, so that the edit's text can be compared with the image's own width.
    ChooseUnit(m_panel->GetSizeUnitCtrl(), kUnitPixels);
    PumpFor(50);
    // The same size, now in pixels.
    EXPECT_EQ(m_panel->GetWidthEdit()->GetUnit(), kUnitPixels);
    EXPECT_EQ(Utf8(m_panel->GetWidthEdit()->GetEdit()->GetValue()), "300");
    EXPECT_EQ(OutputWidth(), 300u);
    const wxString before = m_panel->GetPane()->GetLabel();
    EXPECT_EQ(before, FormatNewSizeTitle(true, GetOutputByteSize(*m_document)));

    wxTextCtrl* field = m_panel->GetWidthEdit()->GetEdit();
    field->SetFocus();
    // With the old text selected, the typed digits replace "300" instead of being inserted into
    // it.
    field->SelectAll();
    PumpFor(50);
    wxUIActionSimulator typing;
    typing.Text("450");
    // The keys arrive one by one, so the width may pass through 4 and 45; the test waits for the
    // full 450. The height then follows the proportions: 450 * 200 / 300 = 300.
    ASSERT_TRUE(PumpUntil([&] { return OutputWidth() == 450; }));
    uint32_t width = 0, height = 0;
    m_document->GetOutputPixelSize(width, height);
    EXPECT_EQ(height, 300u);
    // The height edit follows, the width keeps what was typed.
    EXPECT_EQ(Utf8(m_panel->GetHeightEdit()->GetEdit()->GetValue()), "300");
    EXPECT_EQ(Utf8(field->GetValue()), "450");
    const wxString after = m_panel->GetPane()->GetLabel();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, FormatNewSizeTitle(true, GetOutputByteSize(*m_document)));
    // rfind with start position 0 can match only at the very beginning, so this tests the prefix.
    EXPECT_EQ(Utf8(after).rfind("New size (", 0), 0u) << Utf8(after);
}

TEST_F(NewSizePanel, StretchFillsTheHeightFromTheWidthsProportions)
{
    ChooseUnit(m_panel->GetSizeUnitCtrl(), kUnitPixels);
    m_panel->GetWidthEdit()->SetValue(true, 600);
    ASSERT_EQ(OutputWidth(), 600u);
    // With the height emptied, only the width is left to compute from: 600 * 200 / 300 = 400.
    m_panel->GetHeightEdit()->SetText(wxString());
    wxChoice* aspect = m_panel->GetAspectChoice();
    aspect->SetSelection(kAspectStretch);
    wxCommandEvent event(wxEVT_CHOICE, aspect->GetId());
    event.SetEventObject(aspect);
    aspect->ProcessWindowEvent(event);
    // Stretching leaves the two sides free of each other and cuts nothing off, so the button for
    // adjusting a crop stays hidden.
    EXPECT_EQ(m_document->GetMode(), kSizeModeFree);
    EXPECT_NEAR(m_document->GetValue(kSlotPixelHeight), 400, 1e-9);
    EXPECT_EQ(Utf8(m_panel->GetHeightEdit()->GetEdit()->GetValue()), "400");
    EXPECT_FALSE(m_panel->GetAdjustButton()->IsShown());
}

TEST_F(NewSizePanel, StandardSizeCropsAndOffersTheAdjustment)
{
    EXPECT_FALSE(m_panel->GetAdjustButton()->IsShown());
    ChooseStandardSize("US Letter");
    EXPECT_EQ(m_document->GetMode(), kSizeModeCrop);
    // A landscape picture: the letter turned.
    EXPECT_DOUBLE_EQ(m_document->GetValue(kSlotPrintWidth), 11);
    EXPECT_DOUBLE_EQ(m_document->GetValue(kSlotPrintHeight), 8.5);
    // Only a menu event was sent; the aspect choice, the button and the unit have to follow the
    // document by themselves.
    EXPECT_EQ(m_panel->GetAspectChoice()->GetSelection(), kAspectCrop);
    EXPECT_TRUE(m_panel->GetAdjustButton()->IsShown());
    EXPECT_EQ(m_panel->GetWidthEdit()->GetUnit(), kUnitInch);
}

TEST_F(NewSizePanel, WithoutADocumentThePanelIsOffAndEmpty)
{
    TheApp().GetBatchDoc()->SetCurrentDocument(nullptr, true);
    // The fixture's pointer must not be used once the document is no longer the current one.
    m_document = nullptr;
    TheApp().GetBatchDoc()->UpdateAllViews(nullptr, nullptr);
    EXPECT_FALSE(m_panel->IsEnabled());
    // The edits must be emptied, not left with the numbers of the last document, and the title
    // loses its size in brackets.
    EXPECT_EQ(Utf8(m_panel->GetWidthEdit()->GetEdit()->GetValue()), "");
    EXPECT_EQ(Utf8(m_panel->GetHeightEdit()->GetEdit()->GetValue()), "");
    EXPECT_EQ(Utf8(m_panel->GetPane()->GetLabel()), "New size");
    EXPECT_FALSE(m_panel->GetAdjustButton()->IsShown());
    EXPECT_FALSE(m_frame->GetOriginalView()->GetPanel()->IsEnabled());
}

TEST_F(NewSizePanel, OriginalViewShowsTheImageAndIgnoresOtherChanges)
{
    knOriginalPanel* original = m_frame->GetOriginalView()->GetPanel();
    EXPECT_TRUE(original->IsEnabled());
    EXPECT_NE(Utf8(original->GetDimensionsLine()->GetLabel()), "-");
    const wxString before = original->GetDimensionsLine()->GetLabel();
    // A method change leaves the view alone, even when the size changed.
    m_document->GetSourceImage()->GetTransform().Rotate(1, false);
    // The hint goes straight to this one view. The picture is already turned, so a refresh at this
    // point would change the line and be noticed.
    amUpdateViewHint method(kHintMethodChanged);
    m_frame->GetOriginalView()->OnUpdate(nullptr, &method);
    EXPECT_EQ(original->GetDimensionsLine()->GetLabel(), before);
    amUpdateViewHint image(kHintImageChanged);
    m_frame->GetOriginalView()->OnUpdate(nullptr, &image);
    // Shows that the turn does alter the text, so the unchanged line above was due to the hint and
    // not to equal dimensions.
    EXPECT_NE(original->GetDimensionsLine()->GetLabel(), before);
}

TEST_F(NewSizePanel, CropWindowShowsTheCropAsTheTurnedViewHasIt)
{
    ImageTransform& transform = m_document->GetSourceImage()->GetTransform();
    // The view turned right (200 x 300) and cropped square at its top: the
    // left of the unturned picture.
    ASSERT_TRUE(m_document->RotateRight(nullptr));
    // A square size puts the document into a square crop; the selection set next is given in
    // fractions of the unturned picture, 2/3 of 300 by all of 200, which is 200 x 200 pixels.
    ApplyStandardSizeToDocument(*m_document, Dimension("Square", 10, 10, kUnitCentimetre), GetSizeUnitGroup());
    transform.SetSelection(DoubleRect(0, 0, 2.0 / 3, 1));
    m_document->GetSourceImage()->ResetLineCache();
    amUpdateViewHint changed(kHintImageChanged | kHintSizeChanged);
    TheApp().GetBatchDoc()->UpdateAllViews(nullptr, &changed);
    const IntRect before = transform.GetAspectCropRect();
    ASSERT_EQ(before, IntRect(0, 0, 200, 200));

    // Filled by a step while AdjustCrop is still running, so both variables are declared outside
    // the callbacks that refer to them.
    DoubleRect shown;
    std::unique_ptr<ModalDriver> driver;
    DialogAnswer answer([&](wxDialog* dialog) {
        auto* window = dynamic_cast<CropWindow*>(dialog);
        // For another kind of dialog the control is null; the first step then stays false and the
        // driver gives up with a failure instead of using a null pointer.
        CropControl* control = window ? window->GetCropControl() : nullptr;
        // Deferred until the window's event loop runs. The pointers are captured by value because
        // the callback's locals are gone by then.
        dialog->CallAfter([&, dialog, window, control] {
            driver = std::make_unique<ModalDriver>(
                dialog, std::vector<ModalDriver::Step>{
                            [control] { return control && control->GetSelectionRect().HasImageRect(); },
                            [&, window, control] {
                                shown = control->GetSelection();
                                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                                click.SetEventObject(window->GetOkButton());
                                window->GetOkButton()->ProcessWindowEvent(click);
                                return true;
                            },
                        });
        });
        return wxID_NONE;
    });
    // Returns only after the driver's last step has pressed OK.
    m_panel->AdjustCrop();
    driver.reset();
    ASSERT_EQ(answer.GetShownCount(), 1);
    // In the turned view, 200 wide and 300 high, the 200 x 200 square spans the full width and 200
    // / 300 of the height.
    EXPECT_NEAR(shown.x, 0, 1e-9);
    EXPECT_NEAR(shown.y, 0, 1e-9);
    EXPECT_NEAR(shown.width, 1, 1e-9);
    EXPECT_NEAR(shown.height, 2.0 / 3, 1e-9);
    // Back through the turn: the same crop.
    EXPECT_EQ(transform.GetAspectCropRect(), before);
}

class CropAdjustment : public NewSizePanel {
protected:
    // Opens the crop window from "Adjust...", drags its bottom-right handle
    // by (dx, dy) with the simulated mouse and ends with the button.
    void DragAndEnd(int dx, int dy, int endId, const wxString& name)
    {
        m_name = name;
        ChooseStandardSize("US Letter");
        ASSERT_TRUE(m_panel->GetAdjustButton()->IsShown());
        CropControl* control = nullptr;
        wxDialog* window = nullptr;
        std::unique_ptr<ModalDriver> driver;
        wxPoint start;
        wxUIActionSimulator mouse;
        // Runs before the window is shown modally: it notes what can be read at once and leaves
        // the mouse work to the driver. Returning wxID_NONE keeps the dialog open for the steps.
        DialogAnswer answer([&](wxDialog* dialog) {
            window = dialog;
            auto* crop = dynamic_cast<CropWindow*>(dialog);
            control = crop ? crop->GetCropControl() : nullptr;
            m_shownTitle = dialog->GetTitle();
            m_shownSize = dialog->GetSize();
            // The dialog is copied, being a parameter of the outer callback; control and window
            // are variables of DragAndEnd, which outlive the modal loop, and are captured by
            // reference.
            dialog->CallAfter([&, dialog] {
                driver = std::make_unique<ModalDriver>(
                    dialog, std::vector<ModalDriver::Step>{
                                // The picture has its place once painted.
                                [&] { return control && control->GetSelectionRect().HasImageRect(); },
                                [&] {
                                    m_before = control->GetSelection();
                                    const DoubleRect r = control->GetSelectionRect().GetPixelRect();
                                    // The handle's place is known in the control's client
                                    // coordinates, while the simulator moves the pointer in screen
                                    // coordinates. Press, two moves and release then take a tick
                                    // each, so the control handles one before the next; for (-120,
                                    // -60) the first move goes to (-60, -30).
                                    start = control->ClientToScreen(
                                        wxPoint(static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height)));
                                    mouse.MouseMove(start);
                                    return true;
                                },
                                [&] { return mouse.MouseDown(); },
                                [&] { return mouse.MouseMove(start + wxPoint(dx / 2, dy / 2)); },
                                [&] { return mouse.MouseMove(start + wxPoint(dx, dy)); },
                                [&] { return mouse.MouseUp(); },
                                [&] {
                                    // Painted after the drag.
                                    m_screenshot = SaveScreenshot(window, "cropwindow-" + m_name);
                                    // Goes on even if no picture could be saved; the test checks
                                    // m_screenshot afterwards.
                                    return true;
                                },
                                [&] {
                                    // Read before the button is pressed, while the control still
                                    // exists.
                                    m_dragged = control->GetSelection();
                                    wxButton* button = endId == wxID_OK
                                                           ? static_cast<CropWindowBase*>(window)->GetOkButton()
                                                           : static_cast<CropWindowBase*>(window)->GetCancelButton();
                                    wxCommandEvent click(wxEVT_BUTTON, endId);
                                    click.SetEventObject(button);
                                    button->ProcessWindowEvent(click);
                                    return true;
                                },
                            });
            });
            return wxID_NONE;
        });
        // Taken after the standard size has set its crop and before the window can change it.
        m_cropBefore = m_document->GetSourceImage()->GetTransform().GetAspectCropRect();
        m_lockBefore = m_document->GetSourceImage()->GetTransform().GetAspect();
        m_panel->AdjustCrop();
        driver.reset();
        ASSERT_EQ(answer.GetShownCount(), 1);
    }

    wxString m_name;
    bool m_screenshot = false;
    wxString m_shownTitle;
    wxSize m_shownSize;
    // Selections in fractions of the shown picture, where 1 is a full side; m_cropBefore is in
    // image pixels.
    DoubleRect m_before, m_dragged;
    IntRect m_cropBefore;
    double m_lockBefore = 0;
};

TEST_F(CropAdjustment, DraggingAHandleWithTheMouseMovesTheCrop)
{
    // Up and to the left, towards the middle of the picture, so the bottom-right handle shrinks
    // the selection while the top-left corner stays.
    DragAndEnd(-120, -60, wxID_OK, "ok");
    EXPECT_TRUE(m_screenshot);
    EXPECT_EQ(Utf8(m_shownTitle), "Adjust Crop");
    // Three quarters of the main window.
    EXPECT_EQ(m_shownSize.x, 750);
    EXPECT_EQ(m_shownSize.y, 540);
    // The drag made the selection smaller, with its proportions.
    EXPECT_LT(m_dragged.width, m_before.width - 0.05);
    EXPECT_NEAR(m_dragged.width / m_dragged.height, m_before.width / m_before.height, 1e-6);
    EXPECT_DOUBLE_EQ(m_dragged.x, m_before.x);
    EXPECT_DOUBLE_EQ(m_dragged.y, m_before.y);

    const ImageTransform& transform = m_document->GetSourceImage()->GetTransform();
    EXPECT_DOUBLE_EQ(transform.GetAspect(), m_lockBefore);
    const IntRect after = transform.GetAspectCropRect();
    EXPECT_LT(after.width, m_cropBefore.width - 20);
    // The crop has whole pixels, so its proportions match only roughly: 259 / 200 is 1.295 where
    // 11 / 8.5 is 1.294.
    EXPECT_NEAR(static_cast<double>(after.width) / after.height,
                static_cast<double>(m_cropBefore.width) / m_cropBefore.height, 0.02);
    // The crop's top-left corner is where the selection's is.
    EXPECT_NEAR(after.x, m_dragged.x * 300, 1.0);
    EXPECT_NEAR(after.y, m_dragged.y * 200, 1.0);
}

TEST_F(CropAdjustment, CancelLeavesTheCrop)
{
    DragAndEnd(-120, -60, wxID_CANCEL, "cancel");
    // Proves that the drag took effect in the window, so the unchanged crop below comes from
    // Cancel and not from a missed handle.
    EXPECT_LT(m_dragged.width, m_before.width - 0.05);
    const ImageTransform& transform = m_document->GetSourceImage()->GetTransform();
    EXPECT_EQ(transform.GetAspectCropRect(), m_cropBefore);
    EXPECT_DOUBLE_EQ(transform.GetAspect(), m_lockBefore);
}

} // namespace
