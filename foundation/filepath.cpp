#include "foundation/filepath.h"

#include <wx/strconv.h>

wxString PathToWx(const char* path)
{
    return wxString(path ? path : "", *wxConvFileName);
}

string PathFromWx(const wxString& path)
{
    return string(path.fn_str().data());
}
