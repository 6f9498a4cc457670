// The application-shell services that the product registry and the web
// links need before the application class exists: the platform text sent
// to the maker's web services, the executable's location, the resources
// folder of a product's bundle, and the distribution code of the "Oem"
// file.
#pragma once

#include <wx/string.h>

// "cocoa", the operating system's version as major.minor followed by "i"
// (or "XYZ0.0" on a system that is not macOS), then "-64". No separators:
// macOS 10.12 gives "cocoa10.12i-64".
wxString GetPlatformString();

// The running program's executable file; empty when it cannot be found.
wxString GetApplicationPath();

// The resources folder of a product's bundle ("Contents" / "Resources").
// kRunningProduct stands for the running program: one level above the
// executable's folder. Another product's is found in its installation
// folder; empty when the product has none.
wxString GetProductResourcesDir(int productId);

// The byte that marks how this copy of the program was distributed: 'B'
// unless the running product reads an "Oem" file whose last byte is 'D' or
// 0xA5. Read once per process.
unsigned char GetDistributionCode();
bool HasDistributionCode();

constexpr unsigned char kDefaultDistributionCode = 'B';
constexpr unsigned char kNoWebsiteDistributionCode = 0xA5;

// The code held by one "Oem" file: its last byte when that is 'D' or 0xA5,
// otherwise (also for a missing or empty file) 'B'.
unsigned char ReadDistributionCode(const wxString& oemFile);
