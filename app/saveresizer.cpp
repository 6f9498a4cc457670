#include "app/saveresizer.h"

#include <wx/log.h>

#include "app/savedialog.h"

SaveJob* CreateSaveDialogResizer(SaveDialog&)
{
    // The resize jobs are not part of this build yet.
    wxLogError("%s", "Saving is not available yet.");
    return nullptr;
}
