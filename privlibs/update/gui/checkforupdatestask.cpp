/*
 * Puts the start-up question and, on a yes, queues a menu command for the main frame instead of
 * running the check itself.
 */
#include "privlibs/update/gui/checkforupdatestask.h"

#include <wx/event.h>
#include <wx/window.h>

#include "libs/wxkt/src/imageapp/gui/knimageapp.h"
#include "privlibs/update/gui/updatecheck.h"

ShowCheckForUpdatesTask::ShowCheckForUpdatesTask(int checkCommandId)
    : DoAtStartupTask(kUpdateReminderPriority), m_checkCommandId(checkCommandId)
{
}

void ShowCheckForUpdatesTask::Run(knImageApp& app)
{
    if (!CheckForUpdatesAtStartup())
        return;
    // Handled later by the event loop, after the question has gone.
    wxWindow* frame = app.GetMainFrame();
    if (!frame)
        return;
    // AddPendingEvent queues a copy, so this local event may go out of scope when Run returns.
    wxCommandEvent command(wxEVT_MENU, m_checkCommandId);
    command.SetEventObject(frame);
    frame->GetEventHandler()->AddPendingEvent(command);
}
