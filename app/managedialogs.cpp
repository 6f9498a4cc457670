/*
 * Runs modal list dialogs in which stored resize profiles and a method's user-made presets are
 * renamed, deleted and, for profiles, reordered. The base dialog owns the list, the buttons and
 * the selected row. Its ShowModal asks the subclass for the names, and each later edit goes to the
 * subclass's virtual storage calls, which read the selected row back from the base. That row must
 * therefore be set before a storage call is made. Profiles use the row number as their index,
 * while presets go through a row-to-index table because only some of a method's presets are
 * listed.
 */
#include "app/managedialogs.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "app/askname.h"
#include "app/resizeprofiles.h"
#include "common/filter.h"
#include "foundation/translate.h"

namespace {

constexpr int kOuterBorder = 10;
constexpr int kListGap = 5;
constexpr int kButtonGap = 5;
constexpr int kButtonGroupGap = 10;
// Twice the scroll bar's width is kept free while it is shown.
constexpr int kScrollBarAllowance = 2;

// The built-in flag overrides the other two, so a preset that carries it is neither listed nor
// renamed here.
bool IsUsersPreset(const amMethodPreset& preset)
{
    return preset.HasFlags(amMethodPreset::kListed | amMethodPreset::kUserMade) &&
           !preset.HasFlags(amMethodPreset::kBuiltIn);
}

} // namespace

// ---- amListCtrlAutoSizeCol ----

amListCtrlAutoSizeCol::amListCtrlAutoSizeCol(wxWindow* parent, wxWindowID id, long style)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "listCtrl")
{
    // A report-mode list shows its items only through columns, so this one must exist before rows
    // are inserted, even though the dialog hides the header.
    InsertColumn(0, "item");
    Bind(wxEVT_SIZE, &amListCtrlAutoSizeCol::OnSize, this);
}

// With a control 200 wide and a scroll bar of 17, the column gets 166 while the bar is shown and
// 200 otherwise. The floor of 0 keeps a very narrow control from producing a negative width, which
// wxListCtrl could take for one of its special autosize values.
int amListCtrlAutoSizeCol::ColumnWidth(int controlWidth, bool scrollBarShown, int scrollBarWidth)
{
    int width = controlWidth;
    if (scrollBarShown)
        width -= kScrollBarAllowance * scrollBarWidth;
    return std::max(width, 0);
}

void amListCtrlAutoSizeCol::AutoSizeColumn()
{
    // More rows than fit on one page means the vertical scroll bar is showing, so the answer
    // changes with the row count as well as with the size.
    const bool scrollBar = GetItemCount() > GetCountPerPage();
    SetColumnWidth(0, ColumnWidth(GetSize().GetWidth(), scrollBar, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this)));
}

void amListCtrlAutoSizeCol::OnSize(wxSizeEvent& event)
{
    AutoSizeColumn();
    // Skipping lets the list control's own size handling run too.
    event.Skip();
}

// ---- amManageDialog ----

ManageButtonState ComputeManageButtons(int rowCount, int selected)
{
    // Covers both -1 and an empty list, since no row number is below a count of 0. With three rows
    // and row 0 selected only moving up is off; with a single row both moves are off.
    if (selected < 0 || selected >= rowCount)
        return {false, false, false, false};
    return {true, true, selected != 0, selected < rowCount - 1};
}

amManageDialog::amManageDialog()
    : wxDialog(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog")
{
    // Single selection matches the one m_selected index, and wxLC_EDIT_LABELS is what allows the
    // in-place editing that OnRename starts.
    m_list = new amListCtrlAutoSizeCol(
        this, wxID_ANY, wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS | wxBORDER_SUNKEN);
    m_rename = new wxButton(this, wxID_ANY, TranslateText("Rename"));
    m_delete = new wxButton(this, wxID_ANY, TranslateText("Delete..."));
    m_moveUp = new wxButton(this, wxID_ANY, TranslateText("Move Up"));
    m_moveDown = new wxButton(this, wxID_ANY, TranslateText("Move Down"));
    // The wxID_OK id lets wxDialog's standard handling end the modal loop, so no handler is bound
    // for this button. Edits have already been passed to the storage by then.
    m_close = new wxButton(this, wxID_OK, TranslateText("Close"));

    m_buttons = new wxBoxSizer(wxVERTICAL);
    m_buttons->Add(m_rename, 0, wxEXPAND | wxBOTTOM, kButtonGap);
    m_buttons->Add(m_delete, 0, wxEXPAND);
    m_buttons->AddSpacer(kButtonGroupGap);
    m_buttons->Add(m_moveUp, 0, wxEXPAND | wxBOTTOM, kButtonGap);
    m_buttons->Add(m_moveDown, 0, wxEXPAND);
    m_buttons->AddSpacer(kButtonGroupGap);
    m_buttons->AddStretchSpacer();
    m_buttons->Add(m_close, 0, wxEXPAND);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_list, 1, wxEXPAND | wxRIGHT, kListGap);
    row->Add(m_buttons, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(row, 1, wxEXPAND | wxALL, kOuterBorder);
    SetSizerAndFit(outer);
    SetMinSize(outer->GetMinSize());

    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &amManageDialog::OnItemSelected, this);
    m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, &amManageDialog::OnEndLabelEdit, this);
    m_rename->Bind(wxEVT_BUTTON, &amManageDialog::OnRename, this);
    m_delete->Bind(wxEVT_BUTTON, &amManageDialog::OnDelete, this);
    m_moveUp->Bind(wxEVT_BUTTON, &amManageDialog::OnMoveUp, this);
    m_moveDown->Bind(wxEVT_BUTTON, &amManageDialog::OnMoveDown, this);
}

amManageDialog::~amManageDialog() = default;

int amManageDialog::ShowModal()
{
    // The title comes from a pure virtual method, which the base constructor could not call, so it
    // is set here.
    SetTitle(GetTitle());
    std::vector<wxString> names;
    FillNames(names);
    m_list->DeleteAllItems();
    for (size_t i = 0; i < names.size(); ++i)
        m_list->InsertItem(static_cast<long>(i), names[i]);
    if (names.empty()) {
        m_selected = -1;
        UpdateButtons();
    } else {
        SelectRow(0);
    }
    // The move buttons are hidden through their sizer, and Layout then closes the space they took.
    if (!CanMove()) {
        m_buttons->Hide(m_moveUp);
        m_buttons->Hide(m_moveDown);
        Layout();
    }
    // Done after the rows are in, because their count decides whether room is left for the scroll
    // bar.
    m_list->AutoSizeColumn();
    return wxDialog::ShowModal();
}

// The row argument is ignored here, so confirming an unchanged label counts as taken and simply
// leaves the row as it was.
bool amManageDialog::IsNameTaken(const wxString& name, int)
{
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (GetRowLabel(row) == name)
            return true;
    }
    return false;
}

wxString amManageDialog::GetRowLabel(int row) const
{
    return m_list->GetItemText(row);
}

void amManageDialog::UpdateButtons()
{
    const ManageButtonState state = ComputeManageButtons(m_list->GetItemCount(), m_selected);
    m_rename->Enable(state.rename);
    m_delete->Enable(state.remove);
    m_moveUp->Enable(state.moveUp);
    m_moveDown->Enable(state.moveDown);
}

// A row outside the list is still stored, and UpdateButtons then disables everything that needs a
// selection.
void amManageDialog::SelectRow(int row)
{
    m_selected = row;
    if (row >= 0 && row < m_list->GetItemCount()) {
        m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_list->EnsureVisible(row);
    }
    UpdateButtons();
}

void amManageDialog::OnItemSelected(wxListEvent& event)
{
    m_selected = static_cast<int>(event.GetIndex());
    UpdateButtons();
}

void amManageDialog::OnEndLabelEdit(wxListEvent& event)
{
    if (event.IsEditCancelled())
        return;
    const int row = static_cast<int>(event.GetIndex());
    wxString name = event.GetLabel();
    name.Trim(true).Trim(false);
    // Trimming comes first, so a name made only of spaces is refused as empty.
    if (name.empty() || IsNameTaken(name, row)) {
        event.Veto();
        return;
    }
    // RenameItem takes its row from GetSelectedRow(), so the edited row has to become the selected
    // one before the call.
    if (row >= 0 && row < m_list->GetItemCount())
        m_selected = row;
    if (!RenameItem(name))
        event.Veto();
}

void amManageDialog::OnRename(wxCommandEvent&)
{
    if (m_selected >= 0 && m_selected < m_list->GetItemCount())
        m_list->EditLabel(m_selected);
}

void amManageDialog::OnDelete(wxCommandEvent&)
{
    const int count = m_list->GetItemCount();
    if (count == 0 || m_selected < 0 || m_selected >= count)
        return;
    const int answer = wxMessageBox(TranslateText("Are you sure you want to delete the selected preset?"),
                                    GetAppCaption(), wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, this);
    // Answering No or Cancel leaves both the list and the storage untouched.
    if (answer != wxYES)
        return;
    // The storage call comes first, while m_selected still names the confirmed row. The copy keeps
    // that row number for the list even if removing the row changes the selection.
    const int deleted = m_selected;
    DeleteItem();
    m_list->DeleteItem(deleted);
    const int left = m_list->GetItemCount();
    if (left == 0) {
        m_selected = -1;
        UpdateButtons();
        return;
    }
    // The row that slid into the gap is selected, or the new last one: deleting row 2 of three
    // leaves two rows and selects row 1.
    SelectRow(std::min(deleted, left - 1));
}

void amManageDialog::MoveSelected(bool up)
{
    const int count = m_list->GetItemCount();
    const int from = m_selected;
    const int to = up ? from - 1 : from + 1;
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    // The two labels trade places and the rows themselves stay. Moving row 2 up writes its label
    // into row 1 and the label of row 1 into row 2.
    const wxString label = GetRowLabel(from);
    m_list->SetItemText(from, GetRowLabel(to));
    m_list->SetItemText(to, label);
    m_list->SetItemState(from, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    SelectRow(to);
    // Called after SelectRow, so GetSelectedRow() inside MoveItem gives the row the item moved to,
    // not the one it left.
    MoveItem(up);
}

void amManageDialog::OnMoveUp(wxCommandEvent&)
{
    MoveSelected(true);
}

void amManageDialog::OnMoveDown(wxCommandEvent&)
{
    MoveSelected(false);
}

// ---- amManageResizeProfilesDialog ----

wxString amManageResizeProfilesDialog::GetTitle() const
{
    return TranslateText("Manage Resize Profiles");
}

// Names are added in index order without gaps, which is why the other methods can pass the
// selected row straight on as the profile index.
void amManageResizeProfilesDialog::FillNames(std::vector<wxString>& names)
{
    for (int i = 0; i < GetResizeProfileCount(); ++i)
        names.push_back(GetResizeProfile(i)->GetName());
}

bool amManageResizeProfilesDialog::RenameItem(const wxString& name)
{
    return RenameResizeProfile(GetSelectedRow(), name);
}

void amManageResizeProfilesDialog::MoveItem(bool up)
{
    MoveResizeProfile(GetSelectedRow(), up);
}

void amManageResizeProfilesDialog::DeleteItem()
{
    DeleteResizeProfile(GetSelectedRow());
}

// ---- amManageCustomPresetsDialog ----

amManageCustomPresetsDialog::amManageCustomPresetsDialog(Filter* method) : m_method(method) {}

wxString amManageCustomPresetsDialog::GetTitle() const
{
    return TranslateText("Manage Custom Presets");
}

void amManageCustomPresetsDialog::FillNames(std::vector<wxString>& names)
{
    // The table is rebuilt with the names, entry for entry, so a repeated ShowModal does not keep
    // rows from the last run.
    m_rowPresets.clear();
    if (!m_method)
        return;
    const std::vector<amMethodPreset*> presets = m_method->GetAllPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        if (!IsUsersPreset(*presets[i]))
            continue;
        names.push_back(presets[i]->GetDisplayName());
        m_rowPresets.push_back(static_cast<int>(i));
    }
}

int amManageCustomPresetsDialog::PresetIndexOfRow(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_rowPresets.size())
        return -1;
    return m_rowPresets[static_cast<size_t>(row)];
}

// The row's own preset is left out of the case-blind search, so "soft" can become "Soft" while
// another preset called "SOFT" blocks it. Unlisted presets count too, under both their stored and
// their displayed names.
bool amManageCustomPresetsDialog::IsNameTaken(const wxString& name, int row)
{
    if (amManageDialog::IsNameTaken(name, row))
        return true;
    if (!m_method)
        return false;
    const int own = PresetIndexOfRow(row);
    const std::vector<amMethodPreset*> presets = m_method->GetAllPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        if (static_cast<int>(i) == own)
            continue;
        if (presets[i]->GetName().IsSameAs(name, false) || presets[i]->GetDisplayName().IsSameAs(name, false))
            return true;
    }
    return false;
}

bool amManageCustomPresetsDialog::RenameItem(const wxString& name)
{
    return m_method && RenameCustomPreset(*m_method, PresetIndexOfRow(GetSelectedRow()), name);
}

void amManageCustomPresetsDialog::DeleteItem()
{
    const int row = GetSelectedRow();
    const int index = PresetIndexOfRow(row);
    if (!m_method || index < 0)
        return;
    if (!m_method->DeleteCustomPreset(index))
        return;
    // The presets after it moved up by one.
    m_rowPresets.erase(m_rowPresets.begin() + row);
    // With rows mapped to 2, 4 and 5, deleting the middle one leaves 2 and 5, and the 5 becomes 4.
    for (int& later : m_rowPresets) {
        if (later > index)
            --later;
    }
}

bool RenameCustomPreset(Filter& method, int presetIndex, const wxString& name)
{
    const std::vector<amMethodPreset*> presets = method.GetAllPresets();
    if (presetIndex < 0 || static_cast<size_t>(presetIndex) >= presets.size() || name.empty())
        return false;
    amMethodPreset& preset = *presets[static_cast<size_t>(presetIndex)];
    if (!IsUsersPreset(preset))
        return false;
    const wxString old = preset.GetName();
    // An identical name succeeds without touching the storage.
    if (old == name)
        return true;
    preset.SetName(name);
    if (!method.SaveCustomPreset(preset)) {
        // The preset object belongs to the method's own set, so a failed save must put its old
        // name back in memory as well.
        preset.SetName(old);
        return false;
    }
    // Saving under a name that differs only in letter case has already
    // replaced the old entry.
    if (!old.IsSameAs(name, false)) {
        // The old name is restored just for the removal, so that the preset carries the name of
        // the entry to be dropped, and the new one is set again afterwards.
        preset.SetName(old);
        method.RemoveCustomPresetFromConfig(presetIndex);
        preset.SetName(name);
    }
    return true;
}
