// Keeps the messages logged while it lives, in place of the active log
// target, with where each one came from.
#pragma once

#include <vector>

#include <wx/log.h>
#include <wx/string.h>

class LogCapture : public wxLog {
public:
    struct Entry {
        wxLogLevel level;
        wxString text;
        // The source file, line and function that logged it.
        wxString file;
        int line;
        wxString function;
    };
    LogCapture();
    ~LogCapture() override;

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
};
