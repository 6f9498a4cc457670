/*
 * Start-up tasks that act on the application handed to Run: one opens its file directly, the other
 * posts a menu command.
 */
#include "libs/wxkt/src/imageapp/gui/startuptasks.h"

#include "libs/wxkt/src/imageapp/gui/knimageapp.h"

OpenAtStartupTask::OpenAtStartupTask(const wxString& fileName, bool example)
    : DoAtStartupTask(kOpenAtStartupPriority), m_fileName(fileName), m_example(example)
{
}

void OpenAtStartupTask::Run(knImageApp& app)
{
    app.OpenImageDocument(m_fileName, m_example);
}

DoMenuCommandTask::DoMenuCommandTask(int commandId) : DoAtStartupTask(kMenuCommandPriority), m_commandId(commandId) {}

void DoMenuCommandTask::Run(knImageApp& app)
{
    // AddPendingEvent queues a copy, so this local event may go when Run returns.
    wxCommandEvent command(wxEVT_MENU, m_commandId);
    app.AddPendingEvent(command);
}
