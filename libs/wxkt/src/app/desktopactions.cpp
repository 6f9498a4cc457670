/*
 * Shows a file or folder on the desktop by starting helper programs through the launcher.
 * RevealInFinder normalizes the path, then either opens a folder directly or asks the file manager
 * over the session bus, with opening the folder as the fallback.
 */
#include "libs/wxkt/src/app/desktopactions.h"

#include <wx/filename.h>

#include "libs/wxkt/src/app/launcher.h"

namespace {

bool IsUnreservedPathByte(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
}

} // namespace

wxString MakeFileUri(const wxString& absolutePath)
{
    static const char kHex[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = absolutePath.utf8_str();
    std::string uri = "file://";
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(utf8.data()[i]);
        if (IsUnreservedPathByte(byte)) {
            uri += static_cast<char>(byte);
        } else {
            // Each byte is escaped on its own, high half first: a blank (0x20) becomes %20 and "é"
            // (C3 A9) becomes %C3%A9.
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0x0F];
        }
    }
    return wxString::FromUTF8(uri.c_str());
}

wxString NormalizeRevealPath(const wxString& path)
{
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    return name.GetFullPath();
}

// --print-reply makes dbus-send wait for the answer and exit with non-zero on an error, which the
// fallback in RevealInFinder relies on.
std::vector<wxString> ShowItemsArguments(const wxString& fileUri)
{
    // dbus-send splits array elements at commas; the address has none
    // (MakeFileUri escapes them).
    return {"dbus-send",
            "--session",
            "--print-reply=literal",
            "--dest=org.freedesktop.FileManager1",
            "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1.ShowItems",
            "array:string:" + fileUri,
            "string:"};
}

std::vector<wxString> OpenFolderArguments(const wxString& folder)
{
    return {"xdg-open", folder};
}

bool RevealInFinder(const wxString& path)
{
    const wxFileName name(NormalizeRevealPath(path));
    const wxString folder = name.GetPath();
    if (!name.HasName() && !name.HasExt())
        return GetLauncher().Launch(OpenFolderArguments(folder.empty() ? wxString("/") : folder));
    const wxString file = name.GetFullPath();
    // The callback holds its own copy of the folder, since it may run after this function has
    // returned. True therefore means that a program was started, not that the file was shown.
    const bool started = GetLauncher().Launch(ShowItemsArguments(MakeFileUri(file)), [folder](int exitCode) {
        if (exitCode != 0)
            GetLauncher().Launch(OpenFolderArguments(folder));
    });
    return started || GetLauncher().Launch(OpenFolderArguments(folder));
}
