// The application-shell services that the product registry and the web
// links need before the application class exists: the platform text sent
// to the maker's web services, the executable's location, the resources
// folder, and the distribution code of the "Oem" file.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// "gtk", the major and minor version of the GTK library the program runs
// with, then "-64": GTK 3.24 gives "gtk3.24-64". A process without GTK (a
// command-line tool) gives "gtk0.0-64".
wxString GetPlatformString();
wxString MakePlatformString(int gtkMajor, int gtkMinor);

// The environment variable that names the resources folder, for a copy run
// from somewhere else than its installation or build tree.
constexpr const char* kResourcesDirVariable = "AMPLIORA_RESOURCES";

// The running program's executable file; empty when it cannot be found.
wxString GetApplicationPath();

// The resources folder of a product. kRunningProduct stands for the
// running program: the first existing folder of GetResourcesDirCandidates,
// or empty when none exists. Another product's lies in its bundle in its
// installation folder ("Contents" / "Resources"); empty when the product has
// none.
wxString GetProductResourcesDir(int productId);

// Where the running program looks for its resources, in order: the folder
// named by $AMPLIORA_RESOURCES, the source tree's "resources" folder when the
// executable lies in the build tree it was built in, and
// <prefix>/share/ampliora for an executable installed as <prefix>/bin/...
wxArrayString GetResourcesDirCandidates(const wxString& executablePath, const wxString& overrideDir);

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
