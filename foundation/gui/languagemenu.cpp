#include "foundation/gui/languagemenu.h"

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/module.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include "foundation/translate.h"

namespace {

struct LanguageMenuState {
    bool inserted = false;
    wxMenu* submenu = nullptr;
    std::vector<int> itemIds; // by language
    LanguageMenu* handler = nullptr;
};

LanguageMenuState& MenuState()
{
    static LanguageMenuState state;
    return state;
}

void CheckLanguageItem(int language)
{
    LanguageMenuState& state = MenuState();
    if (!state.submenu || language < 0 || language >= static_cast<int>(state.itemIds.size()))
        return;
    state.submenu->Check(state.itemIds[static_cast<size_t>(language)], true);
}

// Takes the handler off the application object before the application
// goes.
class LanguageMenuModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override
    {
        LanguageMenuState& state = MenuState();
        if (!state.handler)
            return;
        if (wxTheApp) {
            const auto range = std::minmax(state.itemIds.front(), state.itemIds.back());
            wxTheApp->Unbind(wxEVT_MENU, &LanguageMenu::OnLanguageCommand, state.handler, range.first,
                             range.second);
        }
        delete state.handler;
        state.handler = nullptr;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(LanguageMenuModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(LanguageMenuModule, wxModule);

} // namespace

LanguageMenu::~LanguageMenu() = default;

void LanguageMenu::OnLanguageCommand(wxCommandEvent& event)
{
    const int language = GetLanguageOfCommand(event.GetId());
    if (language < 0) {
        event.Skip();
        return;
    }
    if (!ChangeInterfaceLanguage(language, AskLanguageChange))
        CheckLanguageItem(GetChosenLanguage());
}

bool InsertLanguageMenu(wxMenu* menu, int firstId, int maxCount)
{
    LanguageMenuState& state = MenuState();
    if (state.inserted || !menu)
        return false;
    state.inserted = true;

    int count = GetLanguageCount();
    if (maxCount > 0 && maxCount < count)
        count = maxCount;
    wxMenu* submenu = new wxMenu;
    for (int language = 0; language < count; ++language) {
        const int id = firstId == -1 ? wxID_ANY : firstId + 1 + language;
        wxMenuItem* item = submenu->AppendRadioItem(id, GetLanguageNativeName(language));
        state.itemIds.push_back(item->GetId());
    }
    menu->Insert(0, firstId == -1 ? wxID_ANY : firstId, TranslateText("Languages"), submenu);
    state.submenu = submenu;
    CheckLanguageItem(GetUILanguage());

    if (!state.itemIds.empty() && wxTheApp) {
        state.handler = new LanguageMenu;
        // Ids of the toolkit's choosing may run downwards.
        const auto range = std::minmax(state.itemIds.front(), state.itemIds.back());
        wxTheApp->Bind(wxEVT_MENU, &LanguageMenu::OnLanguageCommand, state.handler, range.first,
                       range.second);
    }
    return true;
}

int GetLanguageOfCommand(int commandId)
{
    const std::vector<int>& ids = MenuState().itemIds;
    for (size_t language = 0; language < ids.size(); ++language)
        if (ids[language] == commandId)
            return static_cast<int>(language);
    return -1;
}

bool AskLanguageChange(bool question, const wxString& message)
{
    if (!wxIsMainThread())
        return false;
    const wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    if (!question) {
        wxMessageBox(message, caption, wxOK | wxICON_INFORMATION | wxCENTRE);
        return true;
    }
    return wxMessageBox(message, caption, wxYES_NO | wxCANCEL | wxICON_EXCLAMATION | wxCENTRE) == wxYES;
}
