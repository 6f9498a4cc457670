/*
 * Turns a text into a browser address and hands it to the installed launcher.
 */
#include "libs/wxkt/src/app/gui/openurl.h"

#include "libs/wxkt/src/app/launcher.h"

wxString MakeBrowserUrl(const wxString& text)
{
    wxString url = text.StartsWith("/") ? "file://" + text : text;
    url.Replace(" ", "%20");
    return url;
}

std::vector<wxString> OpenUrlArguments(const wxString& text)
{
    return {"xdg-open", MakeBrowserUrl(text)};
}

bool OpenURL(const wxString& text)
{
    return GetLauncher().Launch(OpenUrlArguments(text));
}
