/*
 * Builds the side panel and keeps its resize-method section and the selected documents in step, in
 * both directions. Going in, OnUpdate leads to UpdateFromSelection, which merges the selected
 * methods and lets SyncFromFilter pick the page and fill its controls. Going out, a new page
 * passes through OnPageChanged, a single setting through PushSetting and a preset through
 * ApplyPreset, and each marks the selection modified. The chooser's by-user flag separates the two
 * directions, so that a page picked by the program does not write back. A method's registry index
 * doubles as its page index.
 */
#include "app/methodpanel.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "app/app.h"
#include "app/collapsiblepane.h"
#include "app/mainframe.h"
#include "app/methodselection.h"
#include "app/methodwidgets.h"
#include "app/newsizepanel.h"
#include "app/presets.h"
#include "app/previewglue.h"
#include "app/resizeprofiles.h"
#include "common/docselection.h"
#include "common/filter.h"
#include "common/filterregistry.h"
#include "common/updateviewhint.h"
#include "foundation/translate.h"
#include "libs/guicontrols/navigatorwindows.h"

namespace {

amMethodView* g_methodView = nullptr;
// A child window of the FullPanel, whose destructor nulls this pointer; UpdateFromSelection tests
// it before use for that reason.
wxButton* g_resizeProfilesButton = nullptr;

constexpr int kMainRowProportion = 3;
constexpr int kMainRowBorder = 4;
constexpr int kBottomSpacer = 2;
constexpr int kScrollRateY = 16;
constexpr int kInnerColumnBorder = 8;
constexpr int kOriginalViewBorder = 2;

// The method section.
constexpr int kChooserTopSpacer = 4;
constexpr int kProfilesButtonBorder = 5;
constexpr int kPresetsButtonWidth = 30;
// A page.
constexpr int kPresetsRowBorder = 8;
constexpr int kPresetsListGap = 6;
constexpr int kDelimiterIndent = 4;
constexpr int kDelimiterGap = 4;
constexpr int kRowSpacer = 3;
constexpr int kMemberIndent = 12;
// The pop-up's item maps start with room for this many items.
constexpr size_t kMenuMapBuckets = 100;
// SelectPreset codes.
constexpr int kPresetNone = -1;
constexpr int kPresetReenable = -2;

// The window whose sizers lay the section out: the side panel, or the
// section's own parent where it stands alone.
wxWindow* FindMainPanel(wxWindow* window)
{
    // The search begins with the window itself and climbs to the top. Without a MainPanel on the
    // way the direct parent is used, and that may be null, which RelayoutWindow accepts.
    for (wxWindow* w = window; w; w = w->GetParent()) {
        if (auto* panel = dynamic_cast<MainPanel*>(w))
            return panel;
    }
    return window ? window->GetParent() : nullptr;
}

bool MainFrameExists()
{
    LattixApp* app = GetLattixApp();
    return app && app->GetFrame() && !MainFrame::WasClosed();
}

} // namespace

// ---- MainPanel ----

MainPanel::MainPanel(wxWindow* parent, MainFrame* frame)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
{
    m_leftColumn = new wxScrolled<wxPanel>(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL | wxBORDER_NONE);
    // A horizontal rate of 0 turns off sideways scrolling, so the column scrolls vertically only,
    // in steps of 16 pixels.
    m_leftColumn->SetScrollRate(0, kScrollRateY);
    auto* inner = new wxBoxSizer(wxVERTICAL);

    auto* original = new amCollapsiblePane(m_leftColumn, wxID_ANY, TranslateText("Original Image"), "Original Image");
    auto* originalRow = new wxBoxSizer(wxHORIZONTAL);
    auto* originalView = new amOriginalView(original->GetPane());
    originalRow->Add(originalView->GetPanel(), 1, wxEXPAND | wxRIGHT, kOriginalViewBorder);
    amImageNavigator* navigator =
        CreateNavigator(this, kNavigationWindowWidth, kNavigationWindowHeight, original->GetPane());
    if (wxWindow* thumbnail = navigator->GetNavigationWindow())
        originalRow->Add(thumbnail, 0, wxALIGN_CENTER);
    original->GetPane()->SetSizer(originalRow);
    navigator->CreateToolWindow(true);
    inner->Add(original, 0, wxEXPAND);

    auto* sizeView = new amDestSizeView(m_leftColumn);
    inner->Add(sizeView->GetPanel(), 0, wxEXPAND);
    auto* methodView = new amMethodView(m_leftColumn);
    inner->Add(methodView->GetPanel(), 1, wxEXPAND);

    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    leftSizer->Add(inner, 1, wxEXPAND | wxRIGHT, kInnerColumnBorder);
    m_leftColumn->SetSizer(leftSizer);

    auto* mainRow = new wxBoxSizer(wxHORIZONTAL);
    mainRow->Add(m_leftColumn, 0, wxEXPAND | wxRIGHT, kMainRowBorder);
    mainRow->Add(navigator->GetOuterSizer(), 1, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND);
    column->Add(mainRow, kMainRowProportion, wxEXPAND | wxLEFT | wxRIGHT, kMainRowBorder);
    column->AddSpacer(kBottomSpacer);
    SetSizer(column);

    frame->SetViews(originalView, navigator, sizeView, methodView);
}

// wxWidgets lays sizers out on a size event, and setting an unchanged size may send none. A
// 300x200 window therefore goes to 301x200 and back to 300x200, frozen meanwhile so that the step
// is not drawn. The navigator's suspension ends before the second SetSize, so its windows can
// react to the final size.
void RelayoutWindow(wxWindow* window)
{
    if (!window)
        return;
    wxImageNavigator::SetSuspendResize(true);
    window->Freeze();
    const wxSize size = window->GetSize();
    window->SetSize(size.GetWidth() + 1, size.GetHeight());
    wxImageNavigator::SetSuspendResize(false);
    window->SetSize(size);
    window->Thaw();
}

// ---- amChoicebook ----

amChoicebook::amChoicebook(wxWindow* parent)
    : wxChoicebook(parent, kMethodChooserId, wxDefaultPosition, wxDefaultSize, wxCHB_DEFAULT, "choicebook")
{
    if (wxChoice* choice = GetChoiceCtrl()) {
        choice->SetToolTip(TranslateText("Selects the resize method that will be used to resize the image"));
        // Bound on the drop-down itself, so OnChoice runs before the event travels up to
        // wxChoicebook's own handler, which does the normal page change.
        choice->Bind(wxEVT_CHOICE, &amChoicebook::OnChoice, this);
    }
}

int amChoicebook::GetShownPage() const
{
    return m_bNoPage ? -1 : GetSelection();
}

void amChoicebook::SelectPage(int index, bool byUser)
{
    // Holds only while this call runs. SetSelection sends its page event before it returns, so
    // OnPageChanged reads the flag in time, and the reset at the end makes later choices count as
    // the user's.
    m_bChangeByUser = byUser;
    if (index < 0 || static_cast<size_t>(index) >= GetPageCount()) {
        // Hiding the page by hand leaves the base class's selection as it was, so m_bNoPage has to
        // record that nothing is shown.
        if (wxWindow* page = GetCurrentPage())
            page->Hide();
        if (wxChoice* choice = GetChoiceCtrl())
            choice->SetSelection(wxNOT_FOUND);
        m_bNoPage = true;
    } else if (index == GetSelection()) {
        // SetSelection does nothing for the page already selected, so one hidden by SelectPage(-1)
        // must be shown by hand. No event is sent on this path, whatever byUser says.
        ShowSelectedPage(false);
    } else {
        m_bNoPage = false;
        SetSelection(static_cast<size_t>(index));
    }
    m_bChangeByUser = true;
}

void amChoicebook::ShowSelectedPage(bool notify)
{
    const int index = GetSelection();
    m_bNoPage = false;
    if (index == wxNOT_FOUND)
        return;
    if (wxChoice* choice = GetChoiceCtrl())
        choice->SetSelection(index);
    if (wxWindow* page = GetCurrentPage()) {
        page->SetSize(GetPageRect());
        page->Show();
    }
    if (!notify)
        return;
    // The base class sees no change here and sends no event, so one is built by hand, with no old
    // page. Its object has to be the book, because OnPageChanged compares it with the chooser.
    wxBookCtrlEvent changed(wxEVT_CHOICEBOOK_PAGE_CHANGED, GetId(), index, wxNOT_FOUND);
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
}

void amChoicebook::OnChoice(wxCommandEvent& event)
{
    // Say page 2 was hidden and the user picks entry 2: the base class would compare 2 with 2 and
    // do nothing. The page is shown and reported here, and without Skip the event ends.
    if (m_bNoPage && event.GetSelection() == GetSelection()) {
        ShowSelectedPage(true);
        return;
    }
    m_bNoPage = false;
    event.Skip();
}

void amChoicebook::DropCachedBestSize()
{
    // Both caches must go: the zeros make DoGetBestSize measure again, and InvalidateBestSize
    // makes wxWidgets call it again.
    m_bestWidth = 0;
    m_bestHeight = 0;
    InvalidateBestSize();
}

wxSize amChoicebook::DoGetBestSize() const
{
    // A measured size stays in use, even after another page is selected, until DropCachedBestSize;
    // SyncFromFilter calls that when it changes the page.
    if (m_bestWidth > 0 || m_bestHeight > 0)
        return wxSize(m_bestWidth, m_bestHeight);
    wxWindow* page = m_bNoPage ? nullptr : GetCurrentPage();
    if (!page)
        return GetControllerSize();
    const wxSize best = CalcSizeFromPage(page->GetBestSize());
    m_bestWidth = best.GetWidth();
    m_bestHeight = best.GetHeight();
    return best;
}

// ---- amResizeMethodPanel ----

wxBEGIN_EVENT_TABLE(amResizeMethodPanel, wxPanel)
    EVT_EDITRANGE_CHANGED(wxID_ANY, amResizeMethodPanel::OnEditChanged)
    EVT_CHECKBOX(wxID_ANY, amResizeMethodPanel::OnCheckBox)
    EVT_CHOICE(kPresetListId, amResizeMethodPanel::OnPresetChosen)
wxEND_EVENT_TABLE()

amResizeMethodPanel::amResizeMethodPanel(wxWindow* parent, amMethodView* view, Filter* method)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_view(view), m_method(method)
{
    m_presetsLabel = new wxStaticText(this, wxID_ANY, TranslateText("Presets:"), wxDefaultPosition, wxDefaultSize, 0,
                                      "staticText");
    m_presets = new amPresetCombo(this);
    m_presets->SetToolTip(TranslateText("Selects the resize method's pre-customized settings"));

    auto* presetsRow = new wxBoxSizer(wxHORIZONTAL);
    presetsRow->Add(m_presetsLabel, 0, wxALIGN_CENTER_VERTICAL);
    presetsRow->Add(m_presets, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, kPresetsListGap);

    m_pageSizer = new wxBoxSizer(wxVERTICAL);
    m_pageSizer->Add(presetsRow, 0, wxEXPAND | wxTOP | wxBOTTOM, kPresetsRowBorder);
    m_settingsSizer = new wxBoxSizer(wxVERTICAL);
    m_pageSizer->Add(m_settingsSizer, 0, wxEXPAND);
    m_pageSizer->AddStretchSpacer();

    BuildWidgets();
    FillPresets();
    // The fit happens while the settings are still shown, so the page's minimum size has room for
    // them. Only then are they hidden, until ShowSettings.
    SetSizerAndFit(m_pageSizer);
    m_pageSizer->Show(m_settingsSizer, false);
}

amResizeMethodPanel::~amResizeMethodPanel()
{
    // The controls know their groups: they go first.
    DestroyChildren();
    // Left to wxPanel's destructor, the controls would outlive the groups, since a base class is
    // destroyed after the members.
    m_widgets.DeleteAll();
}

// Turns the method's setting descriptors into controls. Null and hidden rows and rows of other
// kinds are skipped, so a widget's index may differ from its descriptor row, and m_rows keeps the
// link: with rows 0 to 2 and row 1 hidden, m_rows holds 0 and 2. Widgets and rows must be appended
// together.
void amResizeMethodPanel::BuildWidgets()
{
    if (!m_method)
        return;
    const std::vector<amMethodPreset*> presets = m_method->GetAllPresets();
    const amMethodPreset* first = presets.empty() ? nullptr : presets.front();
    const std::vector<const FilterSettingInfo*>& infos = m_method->GetSettingInfos();
    for (size_t i = 0; i < infos.size(); ++i) {
        const FilterSettingInfo* info = infos[i];
        if (!info || !info->visible)
            continue;
        const wxString label = TranslateText(wxString::FromUTF8(info->label ? info->label : ""));
        TriStateContainer* widget = nullptr;
        switch (info->kind) {
        case kSettingGroup:
            widget = new LineDelimiterContainer(info, this, label, kDelimiterIndent, kDelimiterGap);
            break;
        case kSettingGroupWithSwitch:
            widget = new CheckedDelimiterContainer(info, this, label, kDelimiterIndent, kDelimiterGap);
            break;
        case kSettingSlider:
            widget = new CommonValue(info, info->minimum, info->maximum, this, label + ":");
            break;
        case kSettingCheckBox:
            widget = new TriStateCheckBoxContainer(info, this, label);
            break;
        default:
            continue;
        }
        const int row = static_cast<int>(i);
        widget->Set(kSettingOn, first ? first->GetSettingValue(row) : 0.0f);
        m_widgets.Append(widget);
        m_rows.push_back(row);
        if (m_widgets.Count() > 1)
            m_settingsSizer->AddSpacer(kRowSpacer);
        if (info->kind == kSettingSlider || info->kind == kSettingCheckBox)
            widget->GetSizer()->Insert(0, kMemberIndent, kMemberIndent);
        m_settingsSizer->Add(widget->GetSizer(), 0, wxEXPAND);
    }
}

TriStateContainer* amResizeMethodPanel::GetWidget(int i) const
{
    if (i < 0 || static_cast<uint64_t>(i) >= m_widgets.Count())
        return nullptr;
    return m_widgets.Get(static_cast<uint64_t>(i));
}

// The pointers stay owned by m_widgets, and their order matches m_rows; callers pass the two lists
// on together.
std::vector<amMethodSettingValue*> amResizeMethodPanel::GetWidgetValues() const
{
    std::vector<amMethodSettingValue*> values;
    for (uint64_t i = 0; i < m_widgets.Count(); ++i)
        values.push_back(m_widgets.Get(i));
    return values;
}

void amResizeMethodPanel::SelectPreset(int index)
{
    if (index == kPresetNone) {
        m_presets->SetSelection(wxNOT_FOUND);
        Enable(false);
        m_bNoPresetSelection = true;
        return;
    }
    if (index == kPresetReenable) {
        // Without an earlier -1 there is nothing to undo. Only the label and the list are enabled
        // here; the page itself is enabled by SyncFromFilter.
        if (m_bNoPresetSelection) {
            m_presetsLabel->Enable(true);
            m_presets->Enable(true);
            m_bNoPresetSelection = false;
        }
        return;
    }
    if (index < 0 || static_cast<unsigned>(index) >= m_presets->GetCount())
        return;
    m_presets->SetSelection(index);
    if (m_bNoPresetSelection) {
        m_presetsLabel->Enable(true);
        m_presets->Enable(true);
        m_bNoPresetSelection = false;
    }
}

void amResizeMethodPanel::ShowSettings()
{
    if (m_pageSizer->IsShown(m_settingsSizer))
        return;
    m_pageSizer->Show(m_settingsSizer, true);
    Layout();
}

bool amResizeMethodPanel::AreSettingsShown() const
{
    return m_pageSizer->IsShown(m_settingsSizer);
}

// Maps the control that sent an event to its group: by the check box for a group that has one, by
// the edit control for a slider. -1 means the control belongs to no group, and the handlers then
// skip the event.
int amResizeMethodPanel::FindWidgetOf(const wxObject* control) const
{
    for (uint64_t i = 0; i < m_widgets.Count(); ++i) {
        TriStateContainer* widget = m_widgets.Get(i);
        if (widget->GetCheckBox() && widget->GetCheckBox() == control)
            return static_cast<int>(i);
        if (auto* value = dynamic_cast<CommonValue*>(widget)) {
            if (value->GetEdit() == control)
                return static_cast<int>(i);
        }
    }
    return -1;
}

void amResizeMethodPanel::OnEditChanged(wxCommandEvent& event)
{
    const int i = FindWidgetOf(event.GetEventObject());
    if (i < 0) {
        event.Skip();
        return;
    }
    PushSetting(i);
}

void amResizeMethodPanel::OnCheckBox(wxCommandEvent& event)
{
    const int i = FindWidgetOf(event.GetEventObject());
    if (i < 0) {
        event.Skip();
        return;
    }
    // A three-state box may report 2 for undetermined; that counts as 1.0 here, just as checked
    // does. PushSetting reads the exact state from the box itself.
    GetWidget(i)->SetValue(event.GetInt() != wxCHK_UNCHECKED ? 1.0f : 0.0f);
    PushSetting(i);
}

void amResizeMethodPanel::PushSetting(int i)
{
    TriStateContainer* widget = GetWidget(i);
    amFilterDocSelection* selection = m_view ? m_view->GetSelection() : nullptr;
    if (!widget || !selection)
        return;
    const std::vector<Filter*> methods = SelectedMethods(selection);
    if (methods.empty())
        return;
    wxCheckBox* box = widget->GetCheckBox();
    const int checkState = box ? static_cast<int>(box->Get3StateValue()) : wxCHK_UNCHECKED;
    const bool threeState = box && box->Is3State();
    // The values of all groups are passed along, with m_rows to find their descriptor rows, though
    // only group i has changed. A result of 0 or more is the presets entry to select now; a
    // negative one leaves the list as it is.
    const int select = PushSettingToMethods(GetWidgetValues(), m_rows, i, checkState, threeState, methods,
                                            m_presets->GetSelection());
    if (select >= 0)
        m_view->SelectPreset(select);
    // This view is left out: its controls already show what the user entered.
    m_view->NotifyChange(kHintMethodChanged, false);
}

// ---- FullPanel ----

FullPanel::FullPanel(amMethodView* view, wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_view(view), m_parent(parent)
{
    m_pane = new amCollapsiblePane(this, wxID_ANY, TranslateText("Resize method"), "ResizeMethod");
    m_pane->SetToolTip(TranslateText("Shows or hides resize method settings"));
    // Without the exact fit the theme's padding leaves no room for the
    // text in 30 pixels.
    m_presetsButton = new wxButton(m_pane, wxID_ANY, "...", wxDefaultPosition, wxSize(kPresetsButtonWidth, -1),
                                   wxBU_EXACTFIT, wxDefaultValidator, "button");
    m_presetsButton->SetToolTip(TranslateText("Selects the resize method's pre-customized settings"));
    m_pane->AddHeaderControl(m_presetsButton);

    wxWindow* paneWindow = m_pane->GetPane();
    m_chooser = new amChoicebook(paneWindow);
    auto* paneSizer = new wxBoxSizer(wxVERTICAL);
    paneSizer->AddSpacer(kChooserTopSpacer);
    paneSizer->Add(m_chooser, 0, wxEXPAND);
    paneWindow->SetSizer(paneSizer);

    // Pages are added in registry order, so a filter's index is also its page's index; GetPage and
    // SyncFromFilter depend on it.
    for (int i = 0; i < GetFilterCount(); ++i) {
        Filter* method = GetFilter(i);
        auto* page = new amResizeMethodPanel(m_chooser, m_view, method);
        m_chooser->AddPage(page, method->GetName(), false);
    }
    // Shows the default page but leaves the view's current page at -1, so the first SyncFromFilter
    // takes any page for a new one and reveals its settings.
    if (GetFilterCount() > 0)
        m_chooser->SelectPage(GetDefaultFilterIndex(), false);
    if (GetFilterCount() < 2) {
        if (wxChoice* choice = m_chooser->GetChoiceCtrl())
            choice->Hide();
    }

    g_resizeProfilesButton = new wxButton(this, wxID_ANY, TranslateText("Resize Profiles..."), wxDefaultPosition,
                                          wxDefaultSize, 0, wxDefaultValidator, "button");
    auto* profilesRow = new wxBoxSizer(wxHORIZONTAL);
    profilesRow->Add(g_resizeProfilesButton, 0, wxBOTTOM, kProfilesButtonBorder);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pane, 0, wxEXPAND);
    column->Add(profilesRow);
    SetSizer(column);
    column->SetSizeHints(this);

    m_menuMethods.reserve(kMenuMapBuckets);
    m_menuPresets.reserve(kMenuMapBuckets);
    // Bound after the pages are in, so that filling the chooser cannot reach OnPageChanged.
    Bind(wxEVT_CHOICEBOOK_PAGE_CHANGED, &FullPanel::OnPageChanged, this, kMethodChooserId);
    m_presetsButton->Bind(wxEVT_BUTTON, &FullPanel::OnPresetsButton, this);
    Bind(wxEVT_MENU, &FullPanel::OnPresetMenu, this);
    g_resizeProfilesButton->Bind(wxEVT_BUTTON, &FullPanel::OnResizeProfilesButton, this);
    g_resizeProfilesButton->Bind(wxEVT_MENU, &OnResizeProfilesMenu);

    RelayoutWindow(FindMainPanel(this));
}

FullPanel::~FullPanel()
{
    g_resizeProfilesButton = nullptr;
}

amResizeMethodPanel* FullPanel::GetPage(int index) const
{
    // Callers use -1 for no page and rely on getting null for it.
    if (!m_chooser || index < 0 || static_cast<size_t>(index) >= m_chooser->GetPageCount())
        return nullptr;
    return dynamic_cast<amResizeMethodPanel*>(m_chooser->GetPage(static_cast<size_t>(index)));
}

void FullPanel::OnPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    if (!MainFrameExists() || event.GetEventObject() != m_chooser || !m_chooser->IsChangeByUser() || !m_view)
        return;
    amFilterDocSelection* selection = m_view->GetSelection();
    if (!selection)
        return;
    // The method takes its values from the page just chosen. If the selection does not accept it,
    // nothing is marked modified and no view is told.
    std::unique_ptr<Filter> method = m_view->CreateFilterFromPage();
    if (!GiveMethodToSelection(*selection, method.get()))
        return;
    method.reset();
    selection->Modify(true);
    // The non-null context makes UpdateFromSelection tell the other views; the same pass moves the
    // view's current page to the new one.
    m_view->UpdateFromSelection(m_chooser);
}

void FullPanel::OnResizeProfilesButton(wxCommandEvent& event)
{
    if (event.GetEventObject() != g_resizeProfilesButton) {
        event.Skip();
        return;
    }
    ShowResizeProfilesMenu(g_resizeProfilesButton);
}

// ---- amMethodView ----

amMethodView::amMethodView(wxWindow* parent) : m_parent(parent), m_panel(new FullPanel(this, parent))
{
    g_methodView = this;
}

amMethodView::~amMethodView()
{
    ClearResizeProfiles();
    if (g_methodView == this)
        g_methodView = nullptr;
}

amFilterDocSelection* amMethodView::GetSelection() const
{
    return wxDynamicCast(GetDocument(), amFilterDocSelection);
}

amResizeMethodPanel* amMethodView::GetCurrentPage() const
{
    return m_panel ? m_panel->GetPage(m_currentPage) : nullptr;
}

void amMethodView::OnUpdate(wxView*, wxObject* hint)
{
    void* context = nullptr;
    if (const amUpdateViewHint* code = wxDynamicCast(hint, amUpdateViewHint)) {
        if (!code->HasCode(kHintMethodChanged))
            return;
        context = code->GetContext();
    }
    UpdateFromSelection(context);
}

void amMethodView::UpdateFromSelection(void* context)
{
    amFilterDocSelection* selection = GetSelection();
    const int count = selection ? selection->GetSelectionCount() : 0;
    if (g_resizeProfilesButton)
        g_resizeProfilesButton->Enable(count > 0);
    if (!m_panel)
        return;

    const bool sameMethod = count > 0 && selection->HaveSameMethod();
    // Nothing selected disables the section, while different methods leave it enabled so that the
    // user can choose a common one.
    if (count == 0 || !sameMethod) {
        m_panel->Enable(count > 0);
        if (amResizeMethodPanel* page = GetCurrentPage()) {
            page->Enable(false);
            page->Hide();
        }
        m_panel->GetChooser()->SelectPage(-1, true);
        // Makes the next SyncFromFilter select its page again even if it is the same one as
        // before.
        m_currentPage = -1;
        RelayoutWindow(FindMainPanel(m_panel));
        if (count == 0)
            return;
    } else {
        std::unique_ptr<Filter> merged = MergeSelectedMethods(*selection);
        if (merged)
            SyncFromFilter(merged.get(), context);
    }
    // Reached for different methods too, but not with an empty selection. Passing this view as the
    // sender keeps the hint from coming back to OnUpdate here.
    if (context) {
        amUpdateViewHint hint(kHintMethodFollowed, context);
        if (selection)
            selection->UpdateAllViews(this, &hint);
    }
}

void amMethodView::SyncFromFilter(const Filter* method, void*)
{
    if (!method || !m_panel)
        return;
    const int index = FindFilterIndexById(method->GetId());
    amResizeMethodPanel* page = m_panel->GetPage(index);
    if (!page)
        return;
    m_panel->Enable(true);
    // Enabled before the preset is selected, because SelectPreset may disable the page again.
    page->Enable(true);
    if (index != m_currentPage) {
        // A page shown by the program writes nothing into the documents.
        m_panel->GetChooser()->SelectPage(index, false);
        // Must be set before SelectPreset further down, which goes to the current page.
        m_currentPage = index;
        // The stored size belongs to the page shown before and would mislead the relayout below.
        m_panel->GetChooser()->DropCachedBestSize();
        page->ShowSettings();
        RelayoutWindow(FindMainPanel(m_panel));
    }
    // A method without listed presets gets its page disabled, though its values are still filled
    // in afterwards.
    if (method->GetListedPresets().empty())
        page->SelectPreset(kPresetNone);
    else
        SelectPreset(FindShownPreset(*method, *method));
    ShowMethodValues(page->GetWidgetValues(), page->GetWidgetRows(), *method);
}

void amMethodView::ApplyPreset(int index)
{
    amFilterDocSelection* selection = GetSelection();
    if (!selection || !ApplyListedPreset(*selection, index))
        return;
    // All views are told, this one included, since nothing here has put the preset's values into
    // the settings controls.
    NotifyChange(kHintMethodFollowed, true);
}

void amMethodView::NotifyChange(int32_t code, bool toAllViews)
{
    amFilterDocSelection* selection = GetSelection();
    if (!selection)
        return;
    selection->Modify(true);
    amUpdateViewHint hint(code);
    selection->UpdateAllViews(toAllViews ? nullptr : this, &hint);
}

std::unique_ptr<Filter> amMethodView::CreateFilterFromPage() const
{
    if (!m_panel)
        return nullptr;
    // Taken from the chooser because m_currentPage lags behind in OnPageChanged: when the user
    // goes from page 0 to page 2, it is still 0 while the chooser reports 2.
    const int index = m_panel->GetChooser()->GetShownPage();
    amResizeMethodPanel* page = m_panel->GetPage(index);
    if (!page)
        return nullptr;
    const std::vector<amMethodPreset*> listed = page->GetMethod()->GetListedPresets();
    const int selected = page->GetPresetCombo()->GetSelection();
    // The list's selection is used as an index into the listed presets: with three of them, 1
    // gives the second, while -1 or 3 gives no preset.
    const amMethodPreset* preset =
        selected >= 0 && static_cast<size_t>(selected) < listed.size() ? listed[static_cast<size_t>(selected)] : nullptr;
    return CreateFilterFromRows(index, page->GetWidgetValues(), page->GetWidgetRows(), preset);
}

std::unique_ptr<Filter> amMethodView::CreateCurrentFilter() const
{
    // With no page, as after an empty selection or differing methods, the registry's default
    // method is created instead.
    if (GetCurrentPage())
        return CreateFilterFromPage();
    return CreateFilter(GetDefaultFilterIndex());
}

void amMethodView::SelectPreset(int index)
{
    if (amResizeMethodPanel* page = GetCurrentPage())
        page->SelectPreset(index);
}

int amMethodView::GetPresetSelection() const
{
    amResizeMethodPanel* page = GetCurrentPage();
    return page ? page->GetPresetCombo()->GetSelection() : wxNOT_FOUND;
}

amMethodView* TheMethodView()
{
    return g_methodView;
}

wxButton* GetResizeProfilesButton()
{
    return g_resizeProfilesButton;
}
