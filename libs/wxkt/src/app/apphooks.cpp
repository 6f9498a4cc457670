#include "libs/wxkt/src/app/apphooks.h"

#include <wx/filename.h>

#include "libs/wxkt/src/app/appshell.h"

namespace {

AppHooks g_hooks;

} // namespace

void SetAppHooks(const AppHooks& hooks)
{
    g_hooks = hooks;
}

const AppHooks& GetAppHooks()
{
    return g_hooks;
}

int GetAppProductId()
{
    return g_hooks.productId ? g_hooks.productId() : kNoProduct;
}

wxString GetAppOemName()
{
    return g_hooks.oemName ? g_hooks.oemName() : wxString();
}

wxString GetAppVersion()
{
    return g_hooks.version ? g_hooks.version() : wxString();
}

wxString GetAppOemFile()
{
    if (g_hooks.oemFile)
        return g_hooks.oemFile();
    const wxString resources = GetProductResourcesDir(kRunningProduct);
    if (resources.empty())
        return wxString();
    return wxFileName(resources, "Oem").GetFullPath();
}
