// The dialogs that rename, delete and reorder stored items: "Manage Resize
// Profiles" and "Manage Custom Presets". The list dialog owns a one-column
// list and the buttons; its subclasses keep the list and their storage in
// the same order (row k stands for the k-th stored item), so renaming and
// moving act on the selected row after the list has been changed, and
// deleting removes the stored item of the row the user confirmed.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/string.h>

class Filter;
class wxButton;
class wxBoxSizer;

// A single-column list whose column always fills the control, less twice
// the vertical scroll bar's width while one is shown.
class amListCtrlAutoSizeCol : public wxListCtrl {
public:
    amListCtrlAutoSizeCol(wxWindow* parent, wxWindowID id, long style);

    void AutoSizeColumn();
    // The column's width for a control of that width.
    static int ColumnWidth(int controlWidth, bool scrollBarShown, int scrollBarWidth);

private:
    void OnSize(wxSizeEvent& event);
};

// Which of the dialog's buttons are enabled for n rows and the selected
// row (-1: none).
struct ManageButtonState {
    bool rename;
    bool remove;
    bool moveUp;
    bool moveDown;
};
ManageButtonState ComputeManageButtons(int rowCount, int selected);

class amManageDialog : public wxDialog {
public:
    amManageDialog();
    ~amManageDialog() override;

    wxString GetTitle() const override = 0;
    // Fills the list from the storage and selects its first row (none when
    // the list is empty), then runs the modal loop.
    int ShowModal() override;

    // The operations on the storage.
    virtual bool CanMove() { return true; }
    virtual void FillNames(std::vector<wxString>& names) = 0;
    // False when the storage kept the old name; the row then keeps it too.
    virtual bool RenameItem(const wxString& name) = 0;
    virtual void MoveItem(bool) {}
    virtual void DeleteItem() = 0;
    // Whether the name may not be given to the row: by default when it
    // equals (letter case counted) the label of any row, the row's own
    // included.
    virtual bool IsNameTaken(const wxString& name, int row);

    amListCtrlAutoSizeCol* GetList() const { return m_list; }
    wxButton* GetRenameButton() const { return m_rename; }
    wxButton* GetDeleteButton() const { return m_delete; }
    wxButton* GetMoveUpButton() const { return m_moveUp; }
    wxButton* GetMoveDownButton() const { return m_moveDown; }
    wxButton* GetCloseButton() const { return m_close; }
    int GetSelectedRow() const { return m_selected; }

    void UpdateButtons();
    // The row's label.
    wxString GetRowLabel(int row) const;

protected:
    // The controls' events; each skips what it does not handle.
    virtual void OnItemSelected(wxListEvent& event);
    virtual void OnEndLabelEdit(wxListEvent& event);
    virtual void OnRename(wxCommandEvent& event);
    virtual void OnDelete(wxCommandEvent& event);
    virtual void OnMoveUp(wxCommandEvent& event);
    virtual void OnMoveDown(wxCommandEvent& event);

private:
    void SelectRow(int row);
    void MoveSelected(bool up);

    int m_selected = 0;
    amListCtrlAutoSizeCol* m_list = nullptr;
    wxButton* m_rename = nullptr;
    wxButton* m_delete = nullptr;
    wxButton* m_moveUp = nullptr;
    wxButton* m_moveDown = nullptr;
    wxButton* m_close = nullptr;
    wxBoxSizer* m_buttons = nullptr;
};

class amManageResizeProfilesDialog : public amManageDialog {
public:
    wxString GetTitle() const override;
    void FillNames(std::vector<wxString>& names) override;
    bool RenameItem(const wxString& name) override;
    void MoveItem(bool up) override;
    void DeleteItem() override;
};

class amManageCustomPresetsDialog : public amManageDialog {
public:
    // The method is not owned.
    explicit amManageCustomPresetsDialog(Filter* method);

    wxString GetTitle() const override;
    bool CanMove() override { return false; }
    void FillNames(std::vector<wxString>& names) override;
    bool RenameItem(const wxString& name) override;
    void DeleteItem() override;
    // Besides the rows' labels, a name that another preset of the method
    // has in any letter case is taken: the stored presets are told apart
    // without regard to case.
    bool IsNameTaken(const wxString& name, int row) override;

private:
    // The index in the method's presets of the row's preset, or -1.
    int PresetIndexOfRow(int row) const;

    Filter* m_method;
    std::vector<int> m_rowPresets;
};

// Renames a user's preset of the method (its index among all presets):
// the preset is saved under the new name first, and only then is the entry
// of the old name removed, so that a failure loses nothing. False when the
// preset is no user's preset or cannot be saved (the old name then stays).
bool RenameCustomPreset(Filter& method, int presetIndex, const wxString& name);
