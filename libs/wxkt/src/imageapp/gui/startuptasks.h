// The framework's kinds of start-up task.
#pragma once

#include <wx/string.h>

#include "libs/wxkt/src/imageapp/doatstartuptask.h"

// Opens a file (the command-line file, or the example image with the
// example flag set).
class OpenAtStartupTask : public DoAtStartupTask {
public:
    OpenAtStartupTask(const wxString& fileName, bool example);
    void Run(knImageApp& app) override;
    const wxString& GetFileName() const { return m_fileName; }
    bool IsExample() const { return m_example; }

private:
    wxString m_fileName;
    bool m_example;
};

// Posts a menu command to the application; the event loop handles it later.
class DoMenuCommandTask : public DoAtStartupTask {
public:
    explicit DoMenuCommandTask(int commandId);
    void Run(knImageApp& app) override;
    int GetCommandId() const { return m_commandId; }

private:
    int m_commandId;
};
