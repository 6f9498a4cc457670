// Conversion of the base library's 8-bit paths to and from the toolkit's
// strings. Both directions use the toolkit's file-name conversion (UTF-8
// here), never the locale's multibyte conversion: a process left in the "C"
// locale would otherwise lose every non-ASCII name.
#pragma once

#include <wx/string.h>

#include "foundation/qelstring.h"

wxString PathToWx(const char* path);
string PathFromWx(const wxString& path);
