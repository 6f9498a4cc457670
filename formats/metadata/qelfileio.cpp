#include "formats/metadata/qelfileio.h"

#include <climits>
#include <cstring>

#include <wx/string.h>

#include "foundation/qelfile.h"

QelFileIo::QelFileIo(QelFile* file) : m_file(file), m_startPosition(0)
{
    if (m_file) {
        m_startPosition = m_file->Tell();
        m_file->Seek(0, QelFile::kFromStart);
    }
}

QelFileIo::~QelFileIo()
{
    if (m_file) {
        if (m_mapped)
            m_file->Unmap();
        m_file->Seek(m_startPosition, QelFile::kFromStart);
    }
}

long QelFileIo::write(const Exiv2::byte* data, long count)
{
    if (!m_file || count <= 0)
        return 0;
    uint32_t n = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<uint32_t>(count);
    return static_cast<long>(m_file->Write(data, n));
}

long QelFileIo::write(Exiv2::BasicIo&)
{
    return 0;
}

int QelFileIo::putb(Exiv2::byte data)
{
    if (!m_file || m_file->Write(&data, 1) != 1)
        return -1;
    return data;
}

Exiv2::DataBuf QelFileIo::read(long count)
{
    if (!m_file || count <= 0)
        return Exiv2::DataBuf();
    int64_t remaining = m_file->GetSize() - m_file->Tell();
    if (remaining <= 0)
        return Exiv2::DataBuf();
    long wanted = count;
    if (remaining < wanted)
        wanted = static_cast<long>(remaining);
    Exiv2::DataBuf buffer(wanted);
    long got = read(buffer.pData_, wanted);
    if (got < wanted) {
        // Keep what was read; the rest of the block holds nothing.
        Exiv2::DataBuf shorter(got > 0 ? got : 0);
        if (got > 0)
            std::memcpy(shorter.pData_, buffer.pData_, static_cast<size_t>(got));
        return shorter;
    }
    return buffer;
}

long QelFileIo::read(Exiv2::byte* buffer, long count)
{
    if (!m_file || count <= 0)
        return 0;
    uint32_t n = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<uint32_t>(count);
    return static_cast<long>(m_file->Read(buffer, n));
}

int QelFileIo::getb()
{
    Exiv2::byte b;
    if (!m_file || m_file->Read(&b, 1) != 1)
        return -1;
    return b;
}

void QelFileIo::transfer(Exiv2::BasicIo&) {}

int QelFileIo::seek(long offset, Position position)
{
    if (!m_file)
        return 1;
    switch (position) {
    case beg:
        return m_file->Seek(offset, QelFile::kFromStart) == offset ? 0 : 1;
    case cur:
        m_file->Seek(offset, QelFile::kFromCurrent);
        return 0;
    case end:
        m_file->Seek(offset, QelFile::kFromEnd);
        return 0;
    }
    return 1;
}

Exiv2::byte* QelFileIo::mmap(bool)
{
    if (!m_file)
        return nullptr;
    if (m_mapped)
        m_file->Unmap();
    const void* data = m_file->Map();
    m_mapped = data != nullptr;
    // Exiv2 only reads through the mapping of a source it does not write.
    return static_cast<Exiv2::byte*>(const_cast<void*>(data));
}

int QelFileIo::munmap()
{
    if (m_file && m_mapped)
        m_file->Unmap();
    m_mapped = false;
    return 0;
}

long QelFileIo::tell() const
{
    return m_file ? static_cast<long>(m_file->Tell()) : -1;
}

size_t QelFileIo::size() const
{
    if (!m_file)
        return 0;
    int64_t size = m_file->GetSize();
    return size > 0 ? static_cast<size_t>(size) : 0;
}

bool QelFileIo::eof() const
{
    return !m_file || m_file->IsEof();
}

std::string QelFileIo::path() const
{
    return m_file ? std::string(m_file->GetFileName().c_str()) : std::string();
}

#ifdef EXV_UNICODE_PATH
std::wstring QelFileIo::wpath() const
{
    return wxString::FromUTF8(path().c_str()).ToStdWstring();
}
#endif
