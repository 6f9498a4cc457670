#include "foundation/languagechange.h"

#include "foundation/settings.h"
#include "foundation/translate.h"

namespace {

int g_chosen = -1;
int g_languageAtFirstChange = -1;

} // namespace

int GetChosenLanguage()
{
    return g_chosen >= 0 ? g_chosen : GetUILanguage();
}

bool ChangeInterfaceLanguage(int language, const LanguageChangeAsker& ask)
{
    if (language < 0 || language >= GetLanguageCount())
        return false;
    // Compared with the language chosen for the next start, not the one
    // running: going back to the running language after choosing another
    // must be stored too.
    const wxString code = GetLanguageCode(language);
    if (code == GetLanguageCode(GetChosenLanguage()))
        return false;
    if (g_languageAtFirstChange < 0)
        g_languageAtFirstChange = GetUILanguage();

    // The message (and the toolkit's buttons) in the new language.
    SetUILanguage(LanguageFromLocale(code, true));
    const bool displayable = CanDisplayLanguage(GetUILanguage());
    wxString message;
    if (displayable)
        message = TranslateText("This setting will be effective the next time the program is run.");
    else
        message = FormatTranslated(
            TranslateText("Your current regional setting does not seem capable of displaying text in "
                          "this language.\nAre you sure you want to select %s?\n\nIf you choose Yes, it "
                          "will be effective the next time the program is run."),
            GetLanguageNativeName(language));
    const bool accepted = ask && ask(!displayable, message);
    SetUILanguage(g_languageAtFirstChange);

    if (!accepted)
        return false;
    StoreLanguage(code);
    g_chosen = language;
    return true;
}
