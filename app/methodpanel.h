// The main window's side panel (MainPanel): the left column with the
// original image, the new size and the resize-method section, beside the
// image navigator.
//
// The resize-method section (FullPanel) belongs to the method view
// (amMethodView). It shows a method chooser with one page per registered
// method; a page holds the method's presets list and one group of controls
// per setting. The view keeps the section in step with the methods of the
// selected documents (disabled with no page when nothing is selected,
// enabled with no page when they use different methods, else the first
// document's method with the settings that differ shown as mixed), and
// every change the user makes there (a method, a preset, one setting) goes
// into all selected documents. The view is reachable process-wide through
// TheMethodView.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/choicebk.h>
#include <wx/docview.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "foundation/ptrlist.h"

class Filter;
class MainFrame;
class TriStateContainer;
class amCollapsiblePane;
class amFilterDocSelection;
class amMethodSettingValue;
class amMethodView;
class amPresetCombo;
class wxBoxSizer;
class wxButton;
class wxMenu;
class wxStaticText;

// The navigation (thumbnail) window's size in the "Original Image" pane.
constexpr int kNavigationWindowWidth = 149;
constexpr int kNavigationWindowHeight = 100;
// Window ids of the method chooser and of each page's presets list.
constexpr int kMethodChooserId = 14191;
constexpr int kPresetListId = 14192;
// The hint the method view passes on after it followed the selection.
constexpr int32_t kHintMethodFollowed = 0x20008;

class MainPanel : public wxPanel {
public:
    // Creates the original-size view, the navigator, the new-size view and
    // the method view, in that order, and stores them in the frame.
    MainPanel(wxWindow* parent, MainFrame* frame);

    wxScrolled<wxPanel>* GetLeftColumn() const { return m_leftColumn; }

private:
    wxScrolled<wxPanel>* m_leftColumn = nullptr;
};

// Lays the window's sizers out again by a size change of one pixel and
// back, while the navigator's preview windows ignore size changes.
void RelayoutWindow(wxWindow* window);

class amChoicebook : public wxChoicebook {
public:
    explicit amChoicebook(wxWindow* parent);

    // Selects the page; -1 shows no page and an empty drop-down. A page
    // change made with byUser false writes nothing into the documents.
    void SelectPage(int index, bool byUser);
    bool IsChangeByUser() const { return m_bChangeByUser; }
    // The index of the page shown, or -1.
    int GetShownPage() const;
    // Forgets the best size, which follows the page shown.
    void DropCachedBestSize();

protected:
    wxSize DoGetBestSize() const override;

private:
    // While no page is shown the book still counts one page as selected;
    // choosing that one in the drop-down shows it and reports the change.
    void OnChoice(wxCommandEvent& event);
    void ShowSelectedPage(bool notify);

    mutable int m_bestWidth = 0;
    mutable int m_bestHeight = 0;
    bool m_bChangeByUser = true;
    bool m_bNoPage = false;
};

class amResizeMethodPanel : public wxPanel {
public:
    amResizeMethodPanel(wxWindow* parent, amMethodView* view, Filter* method);
    ~amResizeMethodPanel() override;

    // The registry's method of the page.
    Filter* GetMethod() const { return m_method; }
    amPresetCombo* GetPresetCombo() const { return m_presets; }
    wxStaticText* GetPresetsLabel() const { return m_presetsLabel; }
    // The setting groups in row order, and the descriptor row of each.
    int GetWidgetCount() const { return static_cast<int>(m_widgets.Count()); }
    TriStateContainer* GetWidget(int i) const;
    std::vector<amMethodSettingValue*> GetWidgetValues() const;
    const std::vector<int>& GetWidgetRows() const { return m_rows; }

    // -1 selects nothing and disables the page; -2 enables the presets
    // label and list again when they had no selection; another index
    // selects that entry (and enables them likewise); an index past the
    // entries is ignored.
    void SelectPreset(int index);
    // The settings appear when the page is first shown.
    void ShowSettings();
    bool AreSettingsShown() const;
    // Writes group i into the selected documents.
    void PushSetting(int i);
    // Asks for a name and stores the first selected document's values as a
    // custom preset of the page's method.
    void AddCustomPreset();
    // Fills the presets list again from the method's presets.
    void FillPresets();

private:
    void BuildWidgets();
    void OnEditChanged(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnPresetChosen(wxCommandEvent& event);
    int FindWidgetOf(const wxObject* control) const;

    amMethodView* m_view;
    Filter* m_method;
    wxStaticText* m_presetsLabel = nullptr;
    amPresetCombo* m_presets = nullptr;
    wxBoxSizer* m_settingsSizer = nullptr;
    wxBoxSizer* m_pageSizer = nullptr;
    DynList<TriStateContainer> m_widgets;
    std::vector<int> m_rows;
    bool m_bNoPresetSelection = false;

    wxDECLARE_EVENT_TABLE();
};

class FullPanel : public wxPanel {
public:
    FullPanel(amMethodView* view, wxWindow* parent);
    ~FullPanel() override;

    amMethodView* GetView() const { return m_view; }
    amChoicebook* GetChooser() const { return m_chooser; }
    amCollapsiblePane* GetPane() const { return m_pane; }
    wxButton* GetPresetsButton() const { return m_presetsButton; }
    amResizeMethodPanel* GetPage(int index) const;

    // The "..." pop-up: the presets of the selected documents' method and
    // of every other method; null when nothing is selected. Its item events
    // go to OnPresetMenu.
    std::unique_ptr<wxMenu> BuildPresetsMenu();
    // One item per listed preset of the method; in check mode radio items
    // with the matching preset (or "Custom-made") checked, otherwise plain
    // items without "Custom-made".
    void AppendPresetItems(const Filter& method, wxMenu* menu, bool checkMode);
    // Applies the preset of a menu item to the selected documents; false
    // for an id of no preset item.
    bool ApplyPresetMenuItem(int id);

private:
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnPresetsButton(wxCommandEvent& event);
    void OnPresetMenu(wxCommandEvent& event);
    void OnResizeProfilesButton(wxCommandEvent& event);

    amMethodView* m_view;
    wxWindow* m_parent;
    amCollapsiblePane* m_pane = nullptr;
    amChoicebook* m_chooser = nullptr;
    wxButton* m_presetsButton = nullptr;
    std::unordered_map<int, uint32_t> m_menuMethods;
    std::unordered_map<int, int> m_menuPresets;
};

class amMethodView : public wxView {
public:
    explicit amMethodView(wxWindow* parent);
    ~amMethodView() override;

    FullPanel* GetPanel() const { return m_panel; }
    void OnDraw(wxDC*) override {}
    // Follows the selection on hints with the method bit (and without a
    // hint).
    void OnUpdate(wxView* sender, wxObject* hint) override;

    // The view's document as the document selection, or null.
    amFilterDocSelection* GetSelection() const;
    // Reads the selection into the section; with a context, the other
    // views then get the hint 0x20008 with it.
    void UpdateFromSelection(void* context);
    // Shows the method's page with its values and matching preset.
    void SyncFromFilter(const Filter* method, void* context);
    // The presets-list entry applied to the selected documents.
    void ApplyPreset(int index);
    // A new method of the page shown, with the page's states and values.
    std::unique_ptr<Filter> CreateFilterFromPage() const;
    // The same, or the default method when no page is shown.
    std::unique_ptr<Filter> CreateCurrentFilter() const;
    void SelectPreset(int index);
    int GetPresetSelection() const;

    int GetCurrentPageIndex() const { return m_currentPage; }
    amResizeMethodPanel* GetCurrentPage() const;
    // The selection changed by the section: marked modified, and the hint
    // goes to the other views (sender this) or to all (sender null).
    void NotifyChange(int32_t code, bool toAllViews);

private:
    wxWindow* m_parent;
    FullPanel* m_panel;
    int m_currentPage = -1;
};

// The method view of the main window, or null.
amMethodView* TheMethodView();
// The "Resize Profiles..." button of the method section, or null.
wxButton* GetResizeProfilesButton();
