// The start-up task of the update reminder: runs after the start-up file
// has opened (priority 0) and, when the user asks to check now, posts the
// application's "Check for Updates" command to the main window.
#pragma once

#include "libs/wxkt/src/imageapp/doatstartuptask.h"

class ShowCheckForUpdatesTask : public DoAtStartupTask {
public:
    // `checkCommandId`: the menu command that runs the check.
    explicit ShowCheckForUpdatesTask(int checkCommandId);
    void Run(knImageApp& app) override;
    int GetCheckCommandId() const { return m_checkCommandId; }

private:
    int m_checkCommandId;
};
