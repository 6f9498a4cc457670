#include "app/tests/e2e/steps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <wx/button.h>
#include <wx/choicebk.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "app/app.h"
#include "app/mainframe.h"
#include "app/methodpanel.h"
#include "app/newsizepanel.h"
#include "app/previewglue.h"
#include "app/savedialog.h"
#include "app/tests/e2e/programrun.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "foundation/gui/unitctrl.h"
#include "foundation/translate.h"
#include "libs/guicontrols/editdimension.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// The window's size for the scenarios: the side panel's sections all in
// view beside a large preview.
// Clicks on the saving dialog's "Close" before the test gives up on it.
constexpr int kCloseClicks = 3;
// How long one click is given to close it.
constexpr int kCloseWaitMs = 5000;
constexpr int kClosePollMs = 50;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 900;

wxChoice* MethodList()
{
    MainFrame* frame = Script::Frame();
    amMethodView* view = frame ? frame->GetMethodView() : nullptr;
    return view ? view->GetPanel()->GetChooser()->GetChoiceCtrl() : nullptr;
}

} // namespace

FilterDoc* CurrentDocument()
{
    LattixApp* app = GetLattixApp();
    return app ? app->GetCurrentDocument() : nullptr;
}

amDestSizePanel* SizePanel()
{
    MainFrame* frame = Script::Frame();
    amDestSizeView* view = frame ? frame->GetSizeView() : nullptr;
    return view ? view->GetPanel() : nullptr;
}

wxWindow* WidthField()
{
    amDestSizePanel* panel = SizePanel();
    return panel ? panel->GetWidthEdit()->GetEdit() : nullptr;
}

wxWindow* ActivePreview()
{
    MainFrame* frame = Script::Frame();
    amImageNavigator* navigator = frame ? frame->GetNavigator() : nullptr;
    return navigator ? reinterpret_cast<wxWindow*>(navigator->GetActivePreviewWindow()) : nullptr;
}

void ArrangeWindow(Script& script)
{
    script.Gui([] { Script::Frame()->SetSize(0, 0, kWindowWidth, kWindowHeight); });
    script.WaitUntil([] { return Script::Frame()->GetSize() == wxSize(kWindowWidth, kWindowHeight); },
                     "the window's new size");
}

std::pair<unsigned, unsigned> OutputSize(Script& script)
{
    return script.Gui([] {
        uint32_t width = 0;
        uint32_t height = 0;
        if (FilterDoc* document = CurrentDocument())
            document->GetOutputPixelSize(width, height);
        return std::pair<unsigned, unsigned>(width, height);
    });
}

void SetWidth(Script& script, const std::string& width)
{
    script.TypeInto(WidthField, width);
    // The field applies what it reads at every key; the panel shows the
    // value once it has taken it.
    const double expected = std::stod(width);
    script.WaitUntil([expected] { return SizePanel()->GetWidthEdit()->GetValue() == expected; },
                     "the new width " + width);
}

void ChooseSizeUnit(Script& script, const wxString& unit)
{
    ASSERT_TRUE(script.ChooseFromList([] { return static_cast<wxChoice*>(SizePanel()->GetSizeUnitCtrl()); }, unit));
}

void ChooseMethod(Script& script, const wxString& name)
{
    ASSERT_TRUE(script.ChooseFromList(MethodList, name));
    EXPECT_TRUE(script.WaitUntil(
        [name] {
            FilterDoc* document = CurrentDocument();
            return document && document->GetFilter() && document->GetFilter()->GetName() == name;
        },
        "the document to take the method " + Utf8(name)));
}

std::string MethodName(Script& script)
{
    return script.Gui([] {
        FilterDoc* document = CurrentDocument();
        return document && document->GetFilter() ? Utf8(document->GetFilter()->GetName()) : std::string();
    });
}

bool WaitForPreview(Script& script, int ms)
{
    return script.WaitUntil(
        [] {
            MainFrame* frame = Script::Frame();
            amImageNavigator* navigator = frame ? frame->GetNavigator() : nullptr;
            // A change asks for a render at once; the frame's tick starts it
            // after a quiet moment, and the tick after its end shows the
            // whole region and leaves the navigator idle. Every step that
            // changes the document waits until the change was taken, so
            // idle with nothing asked means rendered.
            return navigator && !navigator->IsRenderRequested() && !navigator->IsRendering() &&
                   navigator->GetRenderStatus() == kRenderIdle;
        },
        "the preview to be rendered", ms);
}

std::string SaveAs(Script& script, const std::string& path, const std::string& extension,
                   const std::string& screenshot, SaveCommand command)
{
    script.AnswerFileDialog(path, extension);
    if (command == SaveCommand::kKeyboard) {
        // The keys go to the window under the pointer (there is no window
        // manager to give the focus).
        const wxRect bar = script.Gui([] { return Script::Frame()->GetStatusBar()->GetScreenRect(); });
        script.MoveTo(wxPoint(bar.x + bar.width / 2, bar.y + bar.height / 2));
        script.Key("s", wxMOD_CONTROL);
    } else {
        const wxString file = script.Gui([] { return Script::Frame()->GetMenuBar()->GetMenuLabelText(0); });
        if (!script.ChooseMenu(file, wxID_SAVEAS))
            return std::string();
    }
    SaveDialog* dialog = script.WaitForDialog<SaveDialog>("the saving dialog");
    if (!dialog)
        return std::string();
    const wxString abort = script.Gui([] { return TranslateText("Abort"); });
    std::string label;
    script.WaitUntil(
        [&] {
            auto* shown = dynamic_cast<SaveDialog*>(Script::OpenDialog());
            if (!shown || shown->IsRunning() || shown->GetAbortButton()->GetLabelText() == abort)
                return false;
            label = Utf8(shown->GetAbortButton()->GetLabelText());
            return true;
        },
        "the save to end", 60000);
    if (!screenshot.empty())
        script.Screenshot([] { return static_cast<wxWindow*>(Script::OpenDialog()); }, screenshot);
    // On a busy display GTK can lose a click that comes while the dialog
    // lays itself out again after its button became "Close"; a person
    // would click again.
    const auto closed = [] { return Script::OpenDialog() == nullptr; };
    for (int click = 1; click < kCloseClicks; ++click) {
        script.ClickDialogButton(wxID_OK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseWaitMs);
        while (!script.Gui(closed, "the saving dialog closing") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(kClosePollMs));
        if (script.Gui(closed, "the saving dialog closing"))
            return label;
        std::fprintf(stderr, "e2e: the saving dialog stayed open after a click on Close; clicking again\n");
    }
    script.ClickDialogButton(wxID_OK);
    script.WaitUntil(closed, "the saving dialog to close");
    return label;
}
