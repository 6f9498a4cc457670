#include "libs/wxkt/src/app/gui/openurl.h"

#include <wx/utils.h>

wxString MakeBrowserUrl(const wxString& text)
{
    wxString url = text.StartsWith("/") ? "file://" + text : text;
    url.Replace(" ", "%20");
    return url;
}

bool OpenURL(const wxString& text)
{
    return wxLaunchDefaultBrowser(MakeBrowserUrl(text));
}
