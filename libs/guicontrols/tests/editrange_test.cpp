/*
 * Exercises a numeric edit field with a spin button inside a live GTK window, from direct setter
 * calls up to simulated keys and mouse clicks. Each test gets a fresh frame whose handler records
 * the control's change events, so a test can compare the stored value, the visible text and the
 * events raised. Simulated input only takes effect once the event loop runs, so the tests pump
 * events after each action and before checking its result. Value and text are checked separately
 * because they may differ while the user is typing: the text stays as typed and the value is
 * already parsed and clamped.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "controlstestsupport.h"
#include "libs/guicontrols/editdimension.h"
#include "libs/guicontrols/editrange.h"

namespace {

// One step of the toolkit's own spin button, taken as a click on an arrow
// would take it; looked up in the loaded GTK library (the direction codes
// are those of GtkSpinType).
constexpr int kSpinStepForward = 0;
constexpr int kSpinStepBackward = 1;

void SpinStep(wxSpinButton* spin, int direction)
{
    using SpinFunction = void (*)(void*, int, double);
    // The static local makes the lookup happen once; later calls reuse the pointer. The function
    // type must match the C signature exactly, since nothing checks the cast.
    static const SpinFunction spinFunction =
        reinterpret_cast<SpinFunction>(dlsym(RTLD_DEFAULT, "gtk_spin_button_spin"));
    // ASSERT_NE returns from this helper only, so after a failed lookup the calling test goes on
    // and then fails on its own value checks.
    ASSERT_NE(spinFunction, nullptr);
    spinFunction(spin->GetHandle(), direction, 1);
}

// A shown frame with two edits and a button to take the focus, the pointer
// over it so that it gets the keyboard.
class EditRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame owns the panel and, through it, the controls, so the raw pointers kept here
        // must not be deleted one by one.
        m_frame = new wxFrame(nullptr, wxID_ANY, "edits", wxPoint(40, 40), wxSize(360, 160));
        m_panel = new wxPanel(m_frame);
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        // The arguments after the two zeros give 2 decimals, a start value of 10, the range 0 to
        // 1000 and a step of 1. Creation order also sets the tab order, which the Tab test depends
        // on: this edit, the second edit, then the button.
        m_edit = new knEditRange(m_panel, 101, 0, 0, 2, 10, 0, 1000, 1);
        m_other = new knEditRange(m_panel, 102, 0, 0, 2, 5, 0, 1000, 1);
        m_button = new wxButton(m_panel, wxID_ANY, "Other");
        sizer->Add(m_edit, 0, wxALL, 4);
        sizer->Add(m_other, 0, wxALL, 4);
        sizer->Add(m_button, 0, wxALL, 4);
        m_panel->SetSizer(sizer);
        m_frame->Layout();
        // Command events travel up from the control to its parents, so one handler on the frame
        // hears both edits and those a test adds to the panel. It reads the value from the control
        // while the event is handled, so a control that raised the event before storing the new
        // value would be caught.
        m_frame->Bind(knEVT_EDITRANGE_CHANGED, [this](wxCommandEvent& event) {
            m_events.push_back({event.GetId(), static_cast<knEditRange*>(event.GetEventObject())->GetValue()});
        });
        m_frame->Show();
        wxUIActionSimulator().MouseMove(m_frame->GetScreenPosition() + wxPoint(300, 120));
        PumpFor(30);
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion; pumping events afterwards lets it
        // really go before the next test builds its own frame.
        m_frame->Destroy();
        PumpFor(10);
        ParkPointer();
    }

    // Takes the focus to the inner text field, not the surrounding control, and waits for it,
    // since keys simulated before the focus has arrived would go elsewhere.
    void FocusEdit(knEditRange* edit)
    {
        edit->GetEdit()->SetFocus();
        ASSERT_TRUE(PumpUntil([edit] { return wxWindow::FindFocus() == edit->GetEdit(); }));
    }
    void Key(int key, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator().Char(key, modifiers);
        PumpFor(30);
    }
    wxString Text() const { return m_edit->GetEdit()->GetValue(); }

    // One received change event: the sender's window id and the value it held at that moment.
    struct Raised {
        int id;
        double value;
    };

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    knEditRange* m_edit = nullptr;
    knEditRange* m_other = nullptr;
    wxButton* m_button = nullptr;
    // Grows over the whole test; a test that counts the events of a single action clears it first.
    std::vector<Raised> m_events;
};

// Runs SetValue through clamping, silent changes and non-finite input. The stored value keeps its
// full precision and only the text is rounded: 12.345 stays 12.345 but shows as 12.35.
TEST_F(EditRangeTest, SetValueClampsAndRaisesTheEventOnChange)
{
    EXPECT_EQ(m_edit->GetValue(), 10);
    EXPECT_EQ(Text(), "10");
    EXPECT_TRUE(m_events.empty()) << "the initial value raises nothing";
    EXPECT_EQ(m_edit->GetEdit()->GetName(), "text");
    EXPECT_EQ(m_edit->GetSpin()->GetName(), "wxSpinButton");
    EXPECT_EQ(m_edit->GetName(), "panel");

    struct Case {
        bool notify;
        double set;
        double value;
        const char* text;
        bool event;
    };
    // The rows build on each other, so their order matters. 2000 raises nothing only because 5000
    // has already left the value at 1000, and NaN is expected to keep the 7.5 set two rows
    // earlier, while infinity clamps to the maximum.
    const Case cases[] = {
        {true, 12.345, 12.345, "12.35", true},
        {true, 5000, 1000, "1000", true},   // above the maximum
        {true, 2000, 1000, "1000", false},  // clamped to the same value
        {true, -3, 0, "0", true},           // below the minimum
        {false, 7.5, 7.5, "7.5", false},    // no notification
        {true, 7.5, 7.5, "7.5", false},     // unchanged
        {true, std::numeric_limits<double>::quiet_NaN(), 7.5, "7.5", false},
        {true, std::numeric_limits<double>::infinity(), 1000, "1000", true},
    };
    for (const Case& c : cases) {
        m_events.clear();
        // The text is rewritten even when the value does not change.
        m_edit->GetEdit()->ChangeValue("junk");
        m_edit->SetValue(c.notify, c.set);
        EXPECT_EQ(m_edit->GetValue(), c.value) << c.set;
        EXPECT_EQ(Text(), c.text) << c.set;
        // A fatal check, because the lines below index the first event.
        ASSERT_EQ(m_events.size(), c.event ? 1u : 0u) << c.set;
        if (c.event) {
            EXPECT_EQ(m_events[0].id, 101);
            EXPECT_EQ(m_events[0].value, c.value);
        }
    }
}

// Overrides the change hook to record the values it is given. Returning true, here for values
// above 50, marks the change as dealt with and keeps the event from being raised; false lets it go
// out.
class HandledEdit : public knEditRange {
public:
    using knEditRange::knEditRange;
    std::vector<double> seen;

protected:
    bool OnValueChanged(bool, double value) override
    {
        seen.push_back(value);
        return value > 50;
    }
};

TEST_F(EditRangeTest, HookCanTakeTheChange)
{
    // Of the three changes, 20 reaches the hook and then the frame, 70 stops at the hook, and 80
    // is set without notification, so it reaches neither but is still stored. As a child of the
    // panel the control is deleted with the frame.
    HandledEdit* edit = new HandledEdit(m_panel, 103, 0, 0, 0, 1, 0, 100, 1);
    edit->SetValue(true, 20);
    edit->SetValue(true, 70);
    edit->SetValue(false, 80);
    EXPECT_EQ(edit->seen, (std::vector<double>{20, 70}));
    ASSERT_EQ(m_events.size(), 1u) << "a handled change raises no event";
    EXPECT_EQ(m_events[0].value, 20);
    EXPECT_EQ(edit->GetValue(), 80);
}

// ParseText must read the whole text or fail, so 12.5.1 is refused instead of being cut to 12.5.
// It does not clamp: -3 comes back as -3 although the range starts at 0. Words for non-finite
// numbers and the overflowing 1e999 are refused too.
TEST_F(EditRangeTest, ParsesEitherDecimalSeparator)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {L"12.5", true, 12.5},
        {L"12,5", true, 12.5},
        {L"12\u066B5", true, 12.5},
        {L"-3", true, -3},
        {L"1e3", true, 1000},
        {L"", false, 0},
        {L"abc", false, 0},
        {L"12.5.1", false, 0},
        {L"nan", false, 0},
        {L"inf", false, 0},
        {L"-infinity", false, 0},
        {L"1e999", false, 0},
    };
    for (const Case& c : cases) {
        m_edit->GetEdit()->ChangeValue(c.text);
        // A marker that no row yields, used to show that a failed parse leaves the caller's
        // variable untouched.
        double value = -77;
        EXPECT_EQ(m_edit->ParseText(value), c.ok) << wxString(c.text);
        if (c.ok)
            EXPECT_EQ(value, c.value) << wxString(c.text);
        else
            EXPECT_EQ(value, -77) << wxString(c.text);
    }
}

TEST_F(EditRangeTest, CommaLocale)
{
    // Copied into a string because setlocale returns a pointer to storage that a later call may
    // overwrite.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The second spelling is tried only if the first fails. When both fail the locale has not
    // changed, so skipping here leaves nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    m_edit->SetValue(false, 12.25);
    EXPECT_EQ(Text(), "12,25");
    for (const char* text : {"3,5", "3.5"}) {
        m_edit->GetEdit()->ChangeValue(text);
        double value = 0;
        EXPECT_TRUE(m_edit->ParseText(value)) << text;
        EXPECT_EQ(value, 3.5) << text;
    }
    // The locale belongs to the whole process; left German, it would break later tests that expect
    // a decimal point. The checks above are non-fatal, so this line is reached even when one
    // fails.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(EditRangeTest, TypedTextSetsTheValueAndFocusLossRewritesIt)
{
    // SetText acts like typing: the text is parsed, the value follows and the event is raised, but
    // the text is not reformatted.
    m_edit->SetText("12,5");
    EXPECT_EQ(m_edit->GetValue(), 12.5);
    EXPECT_EQ(Text(), "12,5") << "the typed text stays while typing";
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].value, 12.5);

    // Out of range: the value is clamped, the text still as typed.
    m_edit->SetText("4000");
    EXPECT_EQ(m_edit->GetValue(), 1000);
    EXPECT_EQ(Text(), "4000");

    // Unreadable text changes nothing.
    m_events.clear();
    m_edit->SetText("12x");
    EXPECT_EQ(m_edit->GetValue(), 1000);
    EXPECT_TRUE(m_events.empty());

    // An empty text leaves nothing to spin from.
    m_edit->SetText("");
    EXPECT_FALSE(m_edit->GetSpin()->IsEnabled());
    m_edit->SetText("8");
    EXPECT_TRUE(m_edit->GetSpin()->IsEnabled());
    EXPECT_EQ(m_edit->GetValue(), 8);
}

TEST_F(EditRangeTest, TypingAndLeavingTheField)
{
    FocusEdit(m_edit);
    wxUIActionSimulator simulator;
    // The whole text is selected on focus, so typing replaces it.
    simulator.Text("25,5");
    ASSERT_TRUE(PumpUntil([this] { return Text() == "25,5"; })) << Text();
    EXPECT_EQ(m_edit->GetValue(), 25.5);

    // A half-typed text, then the focus moves on: the value is shown.
    simulator.Char('x');
    ASSERT_TRUE(PumpUntil([this] { return Text() == "25,5x"; })) << Text();
    // The trailing x made the text unreadable, so the value stayed at 25.5. Losing the focus
    // rewrites the text from that value, which also turns the typed comma into the locale's point.
    m_button->SetFocus();
    ASSERT_TRUE(PumpUntil([this] { return Text() == "25.5"; })) << Text();
    EXPECT_EQ(m_edit->GetValue(), 25.5);
}

TEST_F(EditRangeTest, SpaceIsSwallowedAndEscapeRestores)
{
    FocusEdit(m_edit);
    // Drops the selection that comes with the focus; otherwise the 7 would replace the 10 instead
    // of making 107.
    m_edit->GetEdit()->SetInsertionPointEnd();
    Key(WXK_SPACE);
    EXPECT_EQ(Text(), "10");
    Key('7');
    ASSERT_TRUE(PumpUntil([this] { return Text() == "107"; })) << Text();
    Key(WXK_SPACE);
    EXPECT_EQ(Text(), "107");
    // ChangeValue sends no text event, so the control still holds 107 and Escape has a value to
    // write back over the unreadable text.
    m_edit->GetEdit()->ChangeValue("1x");
    Key(WXK_ESCAPE);
    EXPECT_EQ(Text(), "107");
}

// Shift multiplies the step by 2, Control by 10 and Alt by 100, and the page keys add a factor of
// 10 of their own. The factors combine: Shift with Alt gives 2 * 100 = 200, Page Down with Control
// 10 * 10 = 100.
TEST_F(EditRangeTest, ArrowAndPageKeysStepWithModifiers)
{
    m_edit->SetValue(false, 500);
    FocusEdit(m_edit);
    struct Case {
        int key;
        int modifiers;
        double change;
    };
    const Case cases[] = {
        {WXK_UP, wxMOD_NONE, 1},
        {WXK_DOWN, wxMOD_NONE, -1},
        {WXK_UP, wxMOD_SHIFT, 2},
        {WXK_UP, wxMOD_CONTROL, 10},
        {WXK_UP, wxMOD_ALT, 100},
        {WXK_DOWN, wxMOD_SHIFT | wxMOD_ALT, -200},
        {WXK_UP, wxMOD_SHIFT | wxMOD_CONTROL, 20},
        {WXK_PAGEUP, wxMOD_NONE, 10},
        {WXK_PAGEDOWN, wxMOD_SHIFT, -20},
        {WXK_PAGEDOWN, wxMOD_CONTROL, -100},
        {WXK_PAGEUP, wxMOD_ALT, 1000}, // clamped below
    };
    double expected = 500;
    for (const Case& c : cases) {
        m_events.clear();
        // Mirrors the control's own clamping. The rows run 500, 501, 500, 502, 512, 612, 412, 432,
        // 442, 422, 322, and the last one would reach 1322 but stops at 1000.
        expected = std::min(1000.0, std::max(0.0, expected + c.change));
        Key(c.key, c.modifiers);
        EXPECT_TRUE(PumpUntil([&] { return m_edit->GetValue() == expected; }, 1000))
            << "key " << c.key << " modifiers " << c.modifiers << ": " << m_edit->GetValue() << " for " << expected;
        EXPECT_EQ(Text(), wxString::Format("%g", expected));
        EXPECT_EQ(m_events.size(), 1u) << "key " << c.key << " modifiers " << c.modifiers;
        // Takes up the real value again, so one wrong step does not make all the following rows
        // fail.
        expected = m_edit->GetValue();
    }
}

// Tab goes from one edit's text field straight to the next one's, without stopping at the spin
// button between them.
TEST_F(EditRangeTest, TabMovesToTheNextControl)
{
    FocusEdit(m_edit);
    Key(WXK_TAB);
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == m_other->GetEdit(); }))
        << "focus on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxString("nothing"));
    Key(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == m_edit->GetEdit(); }))
        << "focus on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxString("nothing"));
    // The last control of the row: the focus goes on to the button.
    FocusEdit(m_other);
    Key(WXK_TAB);
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == m_button; }))
        << "focus on " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxString("nothing"));
}

TEST_F(EditRangeTest, SpinButtonKeepsSpinningBothWays)
{
    Spin* spin = m_edit->GetSpin();
    m_edit->SetValue(false, 500);
    // Far more steps than the toolkit button's own range holds.
    const int steps = 3 * Spin::kRest;
    for (int i = 0; i < steps; ++i) {
        SpinStep(spin, kSpinStepForward);
        // Lets the control handle each step and bring the button back to its resting position
        // before the next one.
        PumpFor(2);
    }
    EXPECT_TRUE(PumpUntil([&] { return m_edit->GetValue() == 500 + steps; }, 1000)) << m_edit->GetValue();
    EXPECT_EQ(m_events.size(), static_cast<size_t>(steps));
    EXPECT_EQ(m_edit->GetValue(), 500 + steps) << "every step went up";
    for (int i = 0; i < 2 * steps; ++i) {
        SpinStep(spin, kSpinStepBackward);
        PumpFor(2);
    }
    EXPECT_TRUE(PumpUntil([&] { return m_edit->GetValue() == 500 - steps; }, 1000)) << m_edit->GetValue();
    // The button must end at rest, as that is what leaves it room to move either way.
    EXPECT_TRUE(PumpUntil([&] { return spin->GetValue() == Spin::kRest; }, 1000));
}

// Mouse events do not travel up to a parent by themselves, so the handler bound to the outer
// control sees this click only because the control passes it on from its field.
TEST_F(EditRangeTest, ClicksInTheFieldReachTheControlFirst)
{
    // The control's own handler (a derived class's, say) takes the click:
    // the field never sees it and does not take the focus.
    m_button->SetFocus();
    ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == m_button; }));
    int seen = 0;
    bool consume = true;
    m_edit->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
        ++seen;
        if (!consume)
            event.Skip();
    });
    wxTextCtrl* field = m_edit->GetEdit();
    const wxPoint middle(field->GetClientSize().x / 2, field->GetClientSize().y / 2);
    ClickAt(field, middle);
    // Nothing visible marks a click that was swallowed, so the test waits a fixed time before
    // checking that the focus stayed put.
    PumpFor(60);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(wxWindow::FindFocus(), m_button);
    // Passed on, the click reaches the field.
    consume = false;
    ClickAt(field, middle);
    EXPECT_TRUE(PumpUntil([field] { return wxWindow::FindFocus() == field; }));
    EXPECT_EQ(seen, 2);
}

// Creates the control by class name through its default constructor, so no window or child exists
// yet. The value is -1 and both child pointers are null, which RefreshText and ParseText have to
// cope with.
TEST_F(EditRangeTest, KnownToTheRunTimeTypeSystem)
{
    wxObject* made = wxCreateDynamicObject("knEditRange");
    ASSERT_NE(made, nullptr);
    knEditRange* edit = wxDynamicCast(made, knEditRange);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), -1.0);
    EXPECT_EQ(edit->GetEdit(), nullptr);
    EXPECT_EQ(edit->GetSpin(), nullptr);
    // Without a field there is nothing to write or read.
    edit->RefreshText();
    double value = 0;
    EXPECT_FALSE(edit->ParseText(value));
    // No parent has taken this object over, so the test deletes it itself.
    delete edit;
}

// The middle of an arrow of the toolkit's spin button: GTK 3 draws the
// two arrows side by side (down, up) in a wide button, one above the other
// (up, down) in a tall one.
wxPoint SpinArrow(wxSpinButton* spin, bool up)
{
    // A 60 by 30 button gives (45, 15) for up and (15, 15) for down; a 20 by 40 one gives (10, 10)
    // and (10, 30).
    const wxSize size = spin->GetClientSize();
    if (size.x > size.y)
        return wxPoint(up ? size.x * 3 / 4 : size.x / 4, size.y / 2);
    return wxPoint(size.x / 2, up ? size.y / 4 : size.y * 3 / 4);
}

// Uses real pointer clicks, unlike SpinStep, and waits after each one so that the next starts from
// a settled value: 10, 11, 12, 11.
TEST_F(EditRangeTest, ClickingTheSpinArrows)
{
    Spin* spin = m_edit->GetSpin();
    m_edit->SetValue(false, 10);
    ClickAt(spin, SpinArrow(spin, true));
    EXPECT_TRUE(PumpUntil([&] { return m_edit->GetValue() == 11; }, 1000)) << m_edit->GetValue();
    ClickAt(spin, SpinArrow(spin, true));
    EXPECT_TRUE(PumpUntil([&] { return m_edit->GetValue() == 12; }, 1000)) << m_edit->GetValue();
    ClickAt(spin, SpinArrow(spin, false));
    EXPECT_TRUE(PumpUntil([&] { return m_edit->GetValue() == 11; }, 1000)) << m_edit->GetValue();
    PumpFor(50);
    EXPECT_TRUE(SaveScreenshot(m_frame, "editrange"));
}

} // namespace
