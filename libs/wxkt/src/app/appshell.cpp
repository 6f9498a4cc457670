#include "libs/wxkt/src/app/appshell.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include <wx/filename.h>
#include <wx/utils.h>

#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/product/productregistry.h"

namespace {

// The products whose copies may carry an "Oem" file: the releases of this
// program.
bool ReadsOemFile(int productId)
{
    return productId == 8 || productId == 9 || productId == 10;
}

wxString ExecutableFromProcessInfo()
{
    char buffer[4096];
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
    if (!name.IsAbsolute() || !name.FileExists())
        return wxString();
    return name.GetFullPath();
}

} // namespace

wxString GetPlatformString()
{
    int major = 0;
    int minor = 0;
    const wxOperatingSystemId system = wxGetOsVersion(&major, &minor);
    wxString version;
    if (system & wxOS_MAC)
        version = wxString::Format("%d.%d%s", major, minor, "i");
    else
        version = "XYZ0.0";
    return "cocoa" + version + "-64";
}

wxString GetApplicationPath()
{
    wxString path = ExecutableFromProcessInfo();
    if (path.empty())
        path = ExecutableFromLoadedImages();
    return path;
}

wxString GetProductResourcesDir(int productId)
{
    if (productId == kRunningProduct) {
        const wxString executable = GetApplicationPath();
        if (executable.empty())
            return wxString();
        wxFileName folder = wxFileName(executable);
        folder.SetFullName(wxString());
        if (folder.GetDirCount() > 0)
            folder.RemoveLastDir();
        folder.AppendDir("Resources");
        return folder.GetPath();
    }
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
