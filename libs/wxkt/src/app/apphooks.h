// What the framework asks the running program about itself: its product id
// in the product registry, its OEM brand, its version and where its "Oem"
// file lies. The application class answers through its own overridable
// operations and installs forwarding functions here when it is built;
// until then (command-line tools, tests) the defaults answer: no product,
// no OEM brand, no version, and the "Oem" file in the resources folder.
#pragma once

#include <wx/string.h>

// The product id that means "no product".
constexpr int kNoProduct = 0xFFFFFF;
// The product id that every lookup by id reads as the running program.
constexpr int kRunningProduct = 30;

struct AppHooks {
    int (*productId)() = nullptr;
    wxString (*oemName)() = nullptr;
    wxString (*version)() = nullptr;
    wxString (*oemFile)() = nullptr;
};

// Replaces the installed hooks; a null member answers with its default.
// Also installs the settings store's hooks, so that the store names its
// files after the product and the OEM brand these hooks answer.
void SetAppHooks(const AppHooks& hooks);
const AppHooks& GetAppHooks();

int GetAppProductId();
wxString GetAppOemName();
wxString GetAppVersion();
// The full path of the file "Oem" that holds the distribution code.
wxString GetAppOemFile();
