#include "formats/formatbase.h"

#include "formats/codecmessages.h"
#include "formats/imageinfo.h"
#include "foundation/qelfile.h"

FormatBase::~FormatBase()
{
    DeleteImageInfo();
}

bool FormatBase::SetReportErrors(bool report)
{
    bool previous = m_bReportErrors;
    m_bReportErrors = report;
    return previous;
}

bool FormatBase::Report(int code, const char* text)
{
    if (!m_bReportErrors)
        return code != kCodecError;
    if (text)
        SetLastMessage(text);
    return ReportCodecMessage(code, text);
}

void FormatBase::SetLastMessage(const char* text)
{
    m_lastMessage = text ? text : "";
}

void FormatBase::CloseFile()
{
    if (m_file) {
        QelFile* file = m_file;
        m_file = nullptr;
        file->Close();
    }
}

void FormatBase::DeleteImageInfo()
{
    delete m_imageInfo;
    m_imageInfo = nullptr;
}

bool FormatBase::ReleaseOnce()
{
    if (m_bReleased)
        return true;
    m_bReleased = true;
    return Release();
}
