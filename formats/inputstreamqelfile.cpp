#include "formats/inputstreamqelfile.h"

#include <cstdint>

#include "formats/filebytes.h"
#include "foundation/qelfile.h"

knInputStreamQelFile::knInputStreamQelFile(QelFile* file) : m_file(file) {}

wxFileOffset knInputStreamQelFile::GetLength() const
{
    return m_file ? m_file->GetSize() : wxInvalidOffset;
}

size_t knInputStreamQelFile::OnSysRead(void* buffer, size_t size)
{
    if (!m_file) {
        m_lasterror = wxSTREAM_READ_ERROR;
        return 0;
    }
    if (ReadFileBytes(m_file, buffer, size))
        return size;
    // At the end also when a seek went past it.
    m_lasterror = m_file->Tell() >= m_file->GetSize() ? wxSTREAM_EOF : wxSTREAM_READ_ERROR;
    return 0;
}

wxFileOffset knInputStreamQelFile::OnSysSeek(wxFileOffset position, wxSeekMode mode)
{
    if (!m_file)
        return wxInvalidOffset;
    int whence;
    switch (mode) {
    case wxFromStart:
        whence = QelFile::kFromStart;
        break;
    case wxFromCurrent:
        whence = QelFile::kFromCurrent;
        break;
    case wxFromEnd:
        whence = QelFile::kFromEnd;
        break;
    default:
        return wxInvalidOffset;
    }
    const int64_t landed = m_file->Seek(position, whence);
    return landed < 0 ? wxInvalidOffset : landed;
}

wxFileOffset knInputStreamQelFile::OnSysTell() const
{
    return m_file ? m_file->Tell() : wxInvalidOffset;
}
