/*
 * Turns a typed path and a filter index into a path and a format, without asking the user
 * anything. The file test is passed in, and the overwrite question is left to the caller through
 * askOverwrite.
 */
#include "libs/wxkt/src/imageapp/savename.h"

#include <wx/filename.h>

int FindFormatOfExtension(const WritableFormats& formats, const wxString& extension)
{
    if (extension.empty())
        return -1;
    for (size_t i = 0; i < formats.size(); ++i)
        for (const wxString& known : formats[i])
            if (known.CmpNoCase(extension) == 0)
                return static_cast<int>(i);
    return -1;
}

wxString ProposeSaveName(const wxString& fileName, const wxString& formatExtension)
{
    wxFileName name(fileName);
    name.SetExt(formatExtension);
    return name.GetFullPath();
}

bool ResolveSaveName(const wxString& chosenPath, int filterIndex, const WritableFormats& formats,
                     const std::function<bool(const wxString&)>& fileExists, SaveNameChoice& choice)
{
    if (formats.empty())
        return false;
    wxFileName name(chosenPath);
    const int typed = FindFormatOfExtension(formats, name.GetExt());
    int format = typed;
    // An unknown extension falls back to the filter, and a filter index out of range to format 0.
    if (format < 0)
        format = filterIndex >= 0 && static_cast<size_t>(filterIndex) < formats.size() ? filterIndex : 0;
    if (formats[static_cast<size_t>(format)].empty())
        return false;
    choice.formatExtension = formats[static_cast<size_t>(format)].front();
    choice.askOverwrite = false;
    // "photo.xyz" keeps its name and takes only the format from the filter; just a name without
    // any extension is completed and tested again.
    if (!name.HasExt()) {
        name.SetExt(choice.formatExtension);
        choice.askOverwrite = fileExists && fileExists(name.GetFullPath());
    }
    choice.path = name.GetFullPath();
    return true;
}
