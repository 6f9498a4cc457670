#include "formats/inputstreamqelfile.h"

#include <algorithm>
#include <cstdint>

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
    // QelFile counts in 32 bits: larger requests go in pieces.
    auto* to = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(size - done, 0x40000000u));
        const uint32_t got = m_file->Read(to + done, piece);
        done += got;
        if (got != piece)
            break;
    }
    if (done == size)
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
