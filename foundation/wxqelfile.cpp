/*
 * Keeps one wxFile behind every operation: the constructor opens it according to the mode, and
 * reading, writing, seeking and mapping all work on its descriptor, with one file position shared
 * by the streaming calls. Failures come back as short counts, -1 or null. The object must be
 * created with new, because DoClose ends by deleting it, and nothing may use the stream or a
 * mapped address after that.
 */
#include "foundation/wxqelfile.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include <wx/filefn.h>
#include <wx/log.h>

#include "foundation/filepath.h"

namespace {

// One system call moves at most this much; larger requests loop.
constexpr uint32_t kLargestPiece = 1u << 30;

} // namespace

wxQelFile::wxQelFile(const char* path, int mode, uint32_t creatorCode, uint32_t typeCode)
    : QelFile(mode), m_path(path)
{
    if (m_path.IsEmpty())
        return;
    if (mode == kModeCreateNew) {
        // The name must be new, and a symbolic link of that name is never
        // followed (O_EXCL refuses it too; O_NOFOLLOW says so outright).
        const int fd = open(PathToWx(m_path).fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            wxS_DEFAULT);
        if (fd >= 0) {
            m_file.Attach(fd);
            m_bCreated = true;
            m_creatorCode = creatorCode;
            m_typeCode = typeCode;
        }
        return;
    }
    wxFile::OpenMode openMode;
    switch (mode) {
    case kModeCreate:
        openMode = wxFile::write;
        break;
    case kModeRead:
        openMode = wxFile::read;
        break;
    case kModeReadWrite:
        openMode = wxFile::read_write;
        break;
    default:
        return;
    }
    wxLogNull noMessages;
    // wxFile::write empties an existing file, so here m_bCreated also covers a file that was there
    // before.
    if (m_file.Open(PathToWx(m_path), openMode, wxS_DEFAULT) && mode == kModeCreate) {
        m_bCreated = true;
        m_creatorCode = creatorCode;
        m_typeCode = typeCode;
    }
}

uint32_t wxQelFile::Read(void* destination, uint32_t count)
{
    if (!IsOpen() || count == 0)
        return 0;
    wxLogNull noMessages;
    auto* out = static_cast<char*>(destination);
    uint32_t total = 0;
    while (total < count) {
        ssize_t got = m_file.Read(out + total, std::min(count - total, kLargestPiece));
        // Zero is the end of the file and a negative result an error; both stop the loop, and the
        // bytes already read still count.
        if (got <= 0)
            break;
        total += static_cast<uint32_t>(got);
    }
    return total;
}

uint32_t wxQelFile::Write(const void* source, uint32_t count)
{
    if (!IsOpen() || count == 0)
        return 0;
    wxLogNull noMessages;
    const auto* in = static_cast<const char*>(source);
    uint32_t total = 0;
    while (total < count) {
        size_t written = m_file.Write(in + total, std::min(count - total, kLargestPiece));
        if (written == 0)
            break;
        total += static_cast<uint32_t>(written);
    }
    return total;
}

int64_t wxQelFile::Tell()
{
    if (!IsOpen())
        return -1;
    wxLogNull noMessages;
    return m_file.Tell();
}

int64_t wxQelFile::Seek(int64_t offset, int whence)
{
    if (!IsOpen())
        return -1;
    wxSeekMode seekMode;
    switch (whence) {
    case kFromStart:
        // The other two origins accept negative offsets: -10 from the end is the start of the last
        // ten bytes.
        if (offset < 0)
            return -1;
        seekMode = wxFromStart;
        break;
    case kFromCurrent:
        seekMode = wxFromCurrent;
        break;
    case kFromEnd:
        seekMode = wxFromEnd;
        break;
    default:
        return -1;
    }
    wxLogNull noMessages;
    return m_file.Seek(offset, seekMode);
}

const void* wxQelFile::DoMap()
{
    if (m_mapAddress)
        return m_mapAddress;
    if (!IsOpen())
        return nullptr;
    // The whole 64-bit length or nothing: a mapping must never be shorter
    // than the file it stands for.
    int64_t size = GetSize();
    // The sign is checked before the cast, which would turn a negative size into a huge one. Where
    // size_t has 32 bits, 5 GiB would otherwise be cut to 1 GiB.
    if (size <= 0 || static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max())
        return nullptr;
    void* address = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, m_file.fd(), 0);
    // MAP_FAILED is not null, and a non-null m_mapAddress means mapped here, so it must not be
    // stored.
    if (address == MAP_FAILED)
        return nullptr;
    m_mapAddress = address;
    m_mapLength = static_cast<size_t>(size);
    return m_mapAddress;
}

void wxQelFile::DoUnmap()
{
    if (!m_mapAddress)
        return;
    munmap(m_mapAddress, m_mapLength);
    m_mapAddress = nullptr;
    m_mapLength = 0;
}

void wxQelFile::DoClose()
{
    // Closing a descriptor does not end its mapping, so the pages are released separately.
    DoUnmap();
    if (IsOpen()) {
        wxLogNull noMessages;
        m_file.Close();
    }
    delete this;
}
