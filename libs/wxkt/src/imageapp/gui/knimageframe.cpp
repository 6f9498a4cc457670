/*
 * Ties an image program's main window to the stored settings and to the file dialogs. The geometry
 * belongs to each frame, while the recent-images history, its menu and the command ids are
 * file-level variables shared by the static methods, so AddToRecentImages has no effect until
 * CreateRecentImagesMenu has made the history. Menu commands go from the handlers bound here to
 * the running knImageApp, which opens the image or restyles the tool bar. The two Ask methods fill
 * a FileDialogRequest, pass it to the dialog runner and remember the folder once a choice is
 * accepted.
 */
#include "libs/wxkt/src/imageapp/gui/knimageframe.h"

#include <climits>
#include <memory>

#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sysopt.h>

#include "formats/codecregistry.h"
#include "formats/formatcodec.h"
#include "foundation/settings.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/app/gui/messageboxes.h"
#include "libs/wxkt/src/imageapp/gui/filedialogs.h"
#include "libs/wxkt/src/imageapp/gui/knimageapp.h"
#include "libs/wxkt/src/imageapp/rememberedfolders.h"
#include "libs/wxkt/src/imageapp/savename.h"
#include "libs/wxkt/src/imageapp/toolbarmode.h"
#include "libs/wxkt/src/imageapp/windowgeometry.h"

const char* const kRecentImagesGroup = "/Recent Images";

namespace {

constexpr const char* kToolbarKey = "ViewToolbar";

// Owned by this file: made in CreateRecentImagesMenu, deleted there on a repeated call or by the
// frame's destructor. Null means there is no history.
wxFileHistory* g_history = nullptr;
wxMenu* g_recentMenu = nullptr;
int g_clearMenuId = -1;
int g_toolbarItemId = -1;

wxString FromUtf8(const char* text)
{
    return wxString::FromUTF8(text ? text : "");
}

// Rewrites the group from the history in memory. The old group is deleted first, so that after
// "Clear Menu" (count 0) no entries stay behind in the settings.
void SaveRecentImages()
{
    if (!g_history)
        return;
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (!config)
        return;
    if (config->HasGroup(kRecentImagesGroup))
        config->DeleteGroup(kRecentImagesGroup);
    if (g_history->GetCount() > 0) {
        // wxFileHistory writes its keys relative to the current path, so the group has to be set
        // before Save.
        config->SetPath(kRecentImagesGroup);
        g_history->Save(*config);
        config->SetPath("/");
    }
}

// The "Toolbar" item's command, bound on the application.
class ViewToolBarMenu : public wxEvtHandler {
public:
    void OnToggle(wxCommandEvent& event)
    {
        // A tick gives mode 3, which is stored as -3 and shown with style 64; modes 1 and 2 cannot
        // come from this item.
        const int mode = ToolbarModeFromMenuCheck(event.IsChecked());
        // This call only stores the mode; the application's hook below is what changes the tool
        // bar on screen.
        knImageFrame::ShowToolBar(mode);
        if (knImageApp* app = GetRunningImageApp())
            app->ShowToolBar(ToolbarStyleForMode(mode));
    }
};

ViewToolBarMenu* ToolbarHandler()
{
    // Bind keeps just the pointer it is given, so the handler must stay alive as long as the
    // application can send it events.
    static std::unique_ptr<ViewToolBarMenu> handler;
    if (!handler)
        handler = std::make_unique<ViewToolBarMenu>();
    return handler.get();
}

bool OnAnyDisplay(const wxPoint& point)
{
    return wxDisplay::GetFromPoint(point) != wxNOT_FOUND;
}

// ResolveSaveName uses the dialog's filter index as a position in this list, so its order has to
// match the save filter's. A codec without extensions still gets an (empty) entry, which keeps the
// later positions in step.
WritableFormats CollectWritableFormats()
{
    WritableFormats formats;
    for (uint64_t i = 0; i < GetCodecCount(); ++i) {
        const FormatCodec* codec = GetCodec(i);
        if (!codec || codec->IsHidden() || !codec->CanEncode())
            continue;
        const QelStringList extensions = codec->GetExtensions();
        std::vector<wxString> list;
        for (uint64_t e = 0; e < extensions.Count(); ++e)
            list.push_back(FromUtf8(extensions[e].c_str()));
        formats.push_back(list);
    }
    return formats;
}

} // namespace

knImageFrame::knImageFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                           const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style, "frame")
{
}

// The null pointer and the -1 make later calls and menu handlers do nothing. g_toolbarItemId keeps
// its value, because that command is bound on the application and not on the frame.
knImageFrame::~knImageFrame()
{
    delete g_history;
    g_history = nullptr;
    g_recentMenu = nullptr;
    g_clearMenuId = -1;
    // A geometry already stored under some name is enough; otherwise it goes under the empty name.
    if (!m_windowSettingsSaved)
        SaveWindowSettings(wxString());
}

void knImageFrame::SetRepresentedFile(const wxString& path)
{
    m_representedFile = path;
    SetRepresentedFilename(path);
}

void knImageFrame::SaveWindowSettings(const wxString& name)
{
    m_windowSettingsSaved = true;
    const wxString text = FormatWindowGeometry(GetRect(), IsMaximized(), wxGetClientDisplayRect());
    WriteSettingString(WindowSettingsKey(name), text);
}

void knImageFrame::RestoreWindowSettings(const wxString& name, bool show)
{
    wxString text;
    ReadSettingString(WindowSettingsKey(name), text, kDefaultWindowGeometry);
    const WindowFractions fractions = ParseWindowGeometry(text);
    const wxRect rect = FractionsToRect(fractions, wxGetClientDisplayRect());
    // Tests the top left and top right corners: for x = 100 and width = 800 these are at 100 and
    // 899. One of them on a display is enough to use the stored place; with neither, as after a
    // monitor was removed, the frame is maximized instead.
    if (!OnAnyDisplay(rect.GetTopLeft()) && !OnAnyDisplay(wxPoint(rect.x + rect.width - 1, rect.y))) {
        Maximize(true);
    } else {
        Move(rect.x, rect.y);
        // With wxSIZE_USE_EXISTING the default coordinates keep the position that Move has just
        // set.
        SetSize(wxDefaultCoord, wxDefaultCoord, rect.width, rect.height, wxSIZE_USE_EXISTING);
        if (fractions.maximize)
            Maximize(true);
    }
    // Comes last, so that the frame first appears with its final geometry. With show false the
    // visibility is left as it is.
    if (show)
        Show(true);
}

void knImageFrame::CreateRecentImagesMenu(wxFrame* frame, wxMenu* menu)
{
    if (!frame || !menu)
        return;
    int separators = 0;
    int insertAt = -1;
    // Walks up from the last item. With separators at positions 5 and 8, 8 is the first found and
    // 5 the second, so the submenu goes in at 6. With fewer than two separators nothing is
    // inserted and no history is made.
    for (int position = static_cast<int>(menu->GetMenuItemCount()) - 1; position >= 0; --position) {
        if (!menu->FindItemByPosition(static_cast<size_t>(position))->IsSeparator())
            continue;
        if (++separators == 2) {
            insertAt = position + 1;
            break;
        }
    }
    if (insertAt < 0)
        return;

    wxMenu* recent = new wxMenu;
    menu->Insert(static_cast<size_t>(insertAt), wxID_ANY, TranslateText("Recent Images"), recent);

    delete g_history;
    g_history = new wxFileHistory(kRecentImageCount, kRecentImageFirstId);
    {
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        if (config) {
            config->SetPath(kRecentImagesGroup);
            g_history->Load(*config);
        }
    }
    // "Clear Menu" is appended before the files, so it stays at the top of the submenu and the
    // entries follow it.
    g_clearMenuId = recent->Append(wxID_ANY, TranslateText("Clear Menu"))->GetId();
    g_recentMenu = recent;
    g_history->UseMenu(recent);
    g_history->AddFilesToMenu(recent);

    frame->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            if (!g_history)
                return;
            // Each removal moves the remaining entries up, so index 0 is removed until none is
            // left.
            while (g_history->GetCount() > 0)
                g_history->RemoveFileFromHistory(0);
            SaveRecentImages();
        },
        g_clearMenuId);
    frame->Bind(
        wxEVT_MENU,
        [](wxCommandEvent& event) {
            // The ids run from 5051 to 5059, both ends included in the binding: id 5053 is entry
            // 2. An id beyond the current count is ignored.
            const size_t index = static_cast<size_t>(event.GetId() - kRecentImageFirstId);
            knImageApp* app = GetRunningImageApp();
            if (!g_history || !app || index >= g_history->GetCount())
                return;
            // A copy: opening adds the file to the history, which moves the
            // entries.
            const wxString file = g_history->GetHistoryFile(index);
            app->OpenImageDocument(file, false);
        },
        kRecentImageFirstId, kRecentImageFirstId + kRecentImageCount - 1);
    frame->Bind(wxEVT_MENU_OPEN, [](wxMenuEvent& event) {
        // Lets other handlers see the menu opening too.
        event.Skip();
        if (g_recentMenu && g_history && g_clearMenuId != -1)
            g_recentMenu->Enable(g_clearMenuId, g_history->GetCount() > 0);
    });
}

void knImageFrame::AddToRecentImages(const wxString& path)
{
    if (!g_history)
        return;
    g_history->AddFileToHistory(path);
    // Stored at once, because the destructor deletes the history without writing it.
    SaveRecentImages();
}

wxFileHistory* knImageFrame::GetRecentImages()
{
    return g_history;
}

int knImageFrame::GetClearRecentImagesId()
{
    return g_clearMenuId;
}

long knImageFrame::AppendToolbarMenuItem(wxMenu* menu)
{
    long stored = kDefaultStoredToolbarValue;
    {
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        if (config)
            stored = config->ReadLong(kToolbarKey, kDefaultStoredToolbarValue);
    }
    // The range is tested before the cast: where long has 64 bits, 4294967293 would typically
    // shrink to -3 and pass for mode 3. A missing setting reads as 1, which gives mode 2 and style
    // 32.
    const int mode = stored < INT_MIN || stored > INT_MAX ? kToolbarMode2
                                                          : ToolbarModeFromStored(static_cast<int>(stored));
    if (menu) {
        // The id and the binding are made once per process; further menus reuse the id, so that
        // one click is not handled twice.
        if (g_toolbarItemId == -1) {
            g_toolbarItemId = wxWindow::NewControlId();
            if (wxTheApp)
                wxTheApp->Bind(wxEVT_MENU, &ViewToolBarMenu::OnToggle, ToolbarHandler(), g_toolbarItemId);
        }
        wxMenuItem* item = menu->AppendCheckItem(g_toolbarItemId, TranslateText("Toolbar"));
        item->Check(mode != kToolbarHidden);
    }
    return ToolbarStyleForMode(mode);
}

int knImageFrame::GetToolbarMenuItemId()
{
    return g_toolbarItemId;
}

void knImageFrame::ShowToolBar(int mode)
{
    // Keeps values outside 0 to 3 out of the settings, since StoredFromToolbarMode negates
    // whatever it gets.
    if (!IsStorableToolbarMode(mode))
        return;
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    if (config)
        config->Write(kToolbarKey, StoredFromToolbarMode(mode));
}

bool knImageFrame::AskOpenFileNames(wxString& fileName)
{
    // The type chooser of another toolkit port; GTK always shows the filters.
    wxSystemOptions::SetOption("osx.openfiledialog.always-show-types", 1);
    // Copied into a string, because the buffer from utf8_str may be gone after this statement
    // while the label is still needed below.
    const string label(TranslateText("All Formats (%s)").utf8_str().data());
    FileDialogRequest request;
    request.kind = kOpenFileDialog;
    request.parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    request.title = TranslateText("Open Image");
    request.folder = StartFolderFor(kOpenFolder);
    request.wildcard = FromUtf8(BuildOpenFileFilter(label.c_str(), false).c_str());
    const FileDialogAnswer answer = GetFileDialogRunner()(request);
    // On cancel, both the caller's name and the remembered folder stay unchanged.
    if (!answer.ok || answer.path.empty())
        return false;
    RememberFolderOf(kOpenFolder, answer.path);
    fileName = answer.path;
    return true;
}

bool knImageFrame::AskSaveFileName(wxString& fileName, wxString& formatExtension)
{
    const WritableFormats formats = CollectWritableFormats();
    // Without a format the first extension of writable format 0 is taken. The caller's variable
    // keeps it even when the dialog is cancelled afterwards.
    if (formatExtension.empty()) {
        const QelStringList first = GetWritableExtensions(0);
        if (first.Count() > 0)
            formatExtension = FromUtf8(first[0].c_str());
    }
    FileDialogRequest request;
    request.kind = kSaveFileDialog;
    request.parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    request.title = TranslateText("Save As");
    request.folder = StartFolderFor(kSaveFolder);
    // Only the name part is proposed; the folder comes from the remembered ones, not from
    // fileName.
    request.defaultFile = wxFileName(ProposeSaveName(fileName, formatExtension)).GetFullName();
    request.wildcard = FromUtf8(BuildSaveFileFilter().c_str());
    request.filterIndex = FindWritableFormatIndex(formatExtension.utf8_str().data());

    // Repeats only while the user declines to overwrite; every other outcome returns.
    for (;;) {
        const FileDialogAnswer answer = GetFileDialogRunner()(request);
        if (!answer.ok)
            return false;
        const wxFileName chosen(answer.path);
        if (!chosen.IsOk() || !chosen.HasName())
            return false;
        SaveNameChoice choice;
        const auto exists = [](const wxString& path) { return wxFileName::FileExists(path); };
        if (!ResolveSaveName(answer.path, answer.filterIndex, formats, exists, choice))
            return false;
        // The toolkit asked about the name as typed; the added extension
        // names another file.
        if (choice.askOverwrite &&
            !AskYesNo(choice.path + "\n" + TranslateText("Do you want to overwrite it?"), request.parent)) {
            // Reopens the dialog with the completed name: "photo" under a PNG filter comes back as
            // "photo.png". As it now has an extension, ResolveSaveName adds none and the second
            // question is not asked again.
            request.folder = wxFileName(choice.path).GetPath();
            request.defaultFile = wxFileName(choice.path).GetFullName();
            request.filterIndex = answer.filterIndex;
            continue;
        }
        RememberFolderOf(kSaveFolder, choice.path);
        fileName = choice.path;
        formatExtension = choice.formatExtension;
        return true;
    }
}
