#include "libs/wxkt/src/app/apphooks.h"

#include <wx/filename.h>

#include "foundation/settings.h"
#include "libs/wxkt/src/app/appshell.h"
#include "libs/wxkt/src/product/productregistry.h"

namespace {

AppHooks g_hooks;

// The settings store's product configuration name: the registry's name for
// the running product, empty when the program is no registered product.
wxString RegistryConfigName()
{
    InitProductRegistry();
    const ktProduct* product = FindProduct(GetAppProductId());
    return product ? product->GetConfigName() : wxString();
}

} // namespace

void SetAppHooks(const AppHooks& hooks)
{
    g_hooks = hooks;
    // The settings store stands below the framework and asks it for these
    // two names through hooks of its own. Until the hooks here are set,
    // both answer as the store's defaults do (no product, no OEM brand),
    // so installing them here, where they can first differ, is enough.
    SetProductConfigNameHook(RegistryConfigName);
    SetOemNameHook(GetAppOemName);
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
