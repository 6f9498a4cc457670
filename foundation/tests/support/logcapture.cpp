#include "foundation/tests/support/logcapture.h"

LogCapture::LogCapture() : m_previous(wxLog::SetActiveTarget(this)) {}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(m_previous);
}

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    entries.push_back({level, message, wxString::FromUTF8(info.filename ? info.filename : ""), info.line,
                       wxString::FromUTF8(info.func ? info.func : "")});
}
