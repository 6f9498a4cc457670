/*
 * Answers where the running program and its resources lie, which GTK it runs with and how the copy
 * was distributed. The executable's path comes from the process information or, failing that, the
 * loader; the resource candidates are derived from it, and the first that exists wins. The
 * distribution code depends on the product id and "Oem" path given by the application hooks, and
 * is kept after the first request.
 */
#include "libs/wxkt/src/app/appshell.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include <wx/filename.h>
#include <wx/utils.h>

#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/product/productregistry.h"

namespace {

// The folder under <prefix>/share of an installed copy.
constexpr const char* kExecutableFolderName = "ampliora";

// The products whose copies may carry an "Oem" file: the releases of this
// program.
bool ReadsOemFile(int productId)
{
    return productId == 8 || productId == 9 || productId == 10;
}

wxString ExecutableFromProcessInfo()
{
    char buffer[4096];
    // readlink writes no terminating zero, so one byte of the buffer is held back for it.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return wxString();
    buffer[length] = 0;
    return wxString::FromUTF8(buffer);
}

// The loader's record of the image that holds this code, which is linked
// into the executable itself.
wxString ExecutableFromLoadedImages()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&ExecutableFromLoadedImages), &info) || !info.dli_fname)
        return wxString();
    wxFileName name(wxString::FromUTF8(info.dli_fname));
    // For the main executable the loader may record the name it was started with, which can be
    // relative; such a name is refused, not guessed at.
    if (!name.IsAbsolute() || !name.FileExists())
        return wxString();
    return name.GetFullPath();
}

} // namespace

wxString MakePlatformString(int gtkMajor, int gtkMinor)
{
    return wxString::Format("gtk%d.%d-64", gtkMajor, gtkMinor);
}

wxString GetPlatformString()
{
    // The version of the library loaded into the process, which is what the
    // program runs with, not the one it was built against.
    using VersionQuery = unsigned (*)();
    // Looking the functions up at run time spares this code a link dependency on GTK; both are
    // null in a process that has not loaded it.
    const auto major = reinterpret_cast<VersionQuery>(dlsym(RTLD_DEFAULT, "gtk_get_major_version"));
    const auto minor = reinterpret_cast<VersionQuery>(dlsym(RTLD_DEFAULT, "gtk_get_minor_version"));
    if (!major || !minor)
        return MakePlatformString(0, 0);
    return MakePlatformString(static_cast<int>(major()), static_cast<int>(minor()));
}

wxString GetApplicationPath()
{
    wxString path = ExecutableFromProcessInfo();
    if (path.empty())
        path = ExecutableFromLoadedImages();
    return path;
}

wxArrayString GetResourcesDirCandidates(const wxString& executablePath, const wxString& overrideDir)
{
    wxArrayString candidates;
    if (!overrideDir.empty())
        candidates.Add(wxFileName::DirName(overrideDir).GetPath());
    if (executablePath.empty())
        return candidates;
    const wxFileName executable(executablePath);
#if defined(AMP_BINARY_DIR) && defined(AMP_SOURCE_DIR)
    // The trailing separator is kept for the comparison, so that a build tree /work/build does not
    // match an executable in /work/build2.
    const wxFileName buildTree = wxFileName::DirName(AMP_BINARY_DIR);
    const wxString buildPath = buildTree.GetPath(wxPATH_GET_SEPARATOR);
    if (executable.GetPath(wxPATH_GET_SEPARATOR).StartsWith(buildPath)) {
        wxFileName sourceResources = wxFileName::DirName(AMP_SOURCE_DIR);
        sourceResources.AppendDir("resources");
        candidates.Add(sourceResources.GetPath());
    }
#endif
    // /usr/local/bin/app gives /usr/local/bin, then /usr/local, then /usr/local/share/ampliora. An
    // executable directly in the root has no folder to remove and adds no candidate.
    wxFileName prefix = wxFileName::DirName(executable.GetPath());
    if (prefix.GetDirCount() > 0) {
        prefix.RemoveLastDir();
        prefix.AppendDir("share");
        prefix.AppendDir(kExecutableFolderName);
        candidates.Add(prefix.GetPath());
    }
    return candidates;
}

wxString GetProductResourcesDir(int productId)
{
    if (productId == kRunningProduct) {
        wxString overrideDir;
        wxGetEnv(kResourcesDirVariable, &overrideDir);
        for (const wxString& candidate : GetResourcesDirCandidates(GetApplicationPath(), overrideDir))
            if (wxFileName::DirExists(candidate))
                return candidate;
        return wxString();
    }
    // The path of another product is only composed, without a check that the folder exists.
    const wxString installDir = GetProductInstallDir(productId);
    if (installDir.empty())
        return wxString();
    wxFileName folder = wxFileName::DirName(installDir);
    folder.AppendDir(GetProductBundleName(productId));
    folder.AppendDir("Contents");
    folder.AppendDir("Resources");
    return folder.GetPath();
}

unsigned char ReadDistributionCode(const wxString& oemFile)
{
    if (oemFile.empty() || !wxFileName::FileExists(oemFile))
        return kDefaultDistributionCode;
    FILE* file = std::fopen(oemFile.fn_str(), "rb");
    if (!file)
        return kDefaultDistributionCode;
    unsigned char code = kDefaultDistributionCode;
    // Seeking to one byte before the end fails for an empty file, which leaves the default. fgetc
    // returns the byte as 0 to 255, so 0xA5 compares correctly whatever the sign of char.
    if (std::fseek(file, -1, SEEK_END) == 0) {
        const int last = std::fgetc(file);
        if (last == 'D' || last == kNoWebsiteDistributionCode)
            code = static_cast<unsigned char>(last);
    }
    std::fclose(file);
    return code;
}

unsigned char GetDistributionCode()
{
    // The first call fixes the answer for the whole process, so the application hooks must be
    // installed before it: without them the product id is kNoProduct, the file is not read and 'B'
    // stays.
    static bool read = false;
    static unsigned char code = kDefaultDistributionCode;
    if (!read) {
        read = true;
        if (ReadsOemFile(GetAppProductId()))
            code = ReadDistributionCode(GetAppOemFile());
    }
    return code;
}

bool HasDistributionCode()
{
    return GetDistributionCode() != kDefaultDistributionCode;
}
