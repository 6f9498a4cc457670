/*
 * Shortens version texts, composes window titles from them and keeps the process-wide choice of
 * showing the whole version.
 */
#include "libs/wxkt/src/app/apptitle.h"

namespace {

bool g_showVersionInTitle = true;

} // namespace

wxString MakeDisplayVersion(const wxString& version)
{
    if (!version.EndsWith(".0"))
        return version;
    return version.BeforeLast('.');
}

wxString MakeTitleText(const wxString& fullProductName, const wxString& displayVersion, bool showVersion)
{
    if (showVersion)
        return fullProductName + " " + displayVersion;
    // The empty test comes first because it guards the access to character 0. "6.1" adds " 6",
    // while "1.2" leaves the bare name.
    if (displayVersion.empty() || displayVersion[0] == '1')
        return fullProductName;
    return fullProductName + " " + displayVersion[0];
}

bool ShowVersionInTitle()
{
    return g_showVersionInTitle;
}

void SetShowVersionInTitle(bool show)
{
    g_showVersionInTitle = show;
}

bool IsNoVersionArgument(const wxArrayString& arguments)
{
    return arguments.size() >= 2 && arguments[1] == "--noversion";
}
