// The frame base of the framework's image programs: window geometry
// remembered as fractions of the screen, the "Recent Images" submenu over a
// file history in the settings, the "Toolbar" item with its remembered
// mode, the represented file, and the "Open Image" and "Save As" dialogs
// with their remembered folders and the codec layer's format lists.
#pragma once

#include <wx/frame.h>

class wxFileHistory;
class wxMenu;

// The recent images' command ids, one per entry.
constexpr int kRecentImageFirstId = 5051;
constexpr int kRecentImageCount = 9;
// The settings group of the file history.
extern const char* const kRecentImagesGroup;

class knImageFrame : public wxFrame {
public:
    knImageFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE);
    // Deletes the file history; stores the geometry when it was not stored
    // since construction.
    ~knImageFrame() override;

    // The file the window stands for (empty: none). GTK shows no file in
    // the title bar; the frame keeps it for whoever asks.
    void SetRepresentedFile(const wxString& path);
    const wxString& GetRepresentedFile() const { return m_representedFile; }

    // Stores the geometry under "WindowSettings/<name>/Main".
    void SaveWindowSettings(const wxString& name = wxString());
    // Restores it (the default: 90 % of the screen, maximized) and shows the
    // frame when asked.
    void RestoreWindowSettings(const wxString& name = wxString(), bool show = false);
    bool AreWindowSettingsSaved() const { return m_windowSettingsSaved; }

    // Inserts "Recent Images" after the second separator from the end of the
    // menu, loads the history and binds its commands on the frame.
    static void CreateRecentImagesMenu(wxFrame* frame, wxMenu* menu);
    // Puts the path at the top of the history and stores it; nothing without
    // a history.
    static void AddToRecentImages(const wxString& path);
    // The history, or null before CreateRecentImagesMenu.
    static wxFileHistory* GetRecentImages();
    // The id of "Clear Menu", or -1.
    static int GetClearRecentImagesId();

    // Appends the "Toolbar" check item with the stored mode and binds it on
    // the application; returns the tool-bar style of that mode.
    static long AppendToolbarMenuItem(wxMenu* menu);
    static int GetToolbarMenuItemId();
    // Stores a mode 0-3 as "ViewToolbar"; other values are ignored.
    static void ShowToolBar(int mode);

    // The "Open Image" dialog; true with the chosen path.
    static bool AskOpenFileNames(wxString& fileName);
    // The "Save As" dialog: the name proposed from the file name with the
    // format's extension; true with the chosen name and the first extension
    // of its format.
    static bool AskSaveFileName(wxString& fileName, wxString& formatExtension);

private:
    bool m_windowSettingsSaved = false;
    wxString m_representedFile;
};
