#include "formats/filebytes.h"

#include "foundation/memory.h"
#include "foundation/qelfile.h"

bool ReadFileBytes(QelFile* file, void* destination, uint64_t count)
{
    auto* out = static_cast<uint8_t*>(destination);
    while (count > 0) {
        const uint32_t piece = count > 0x40000000 ? 0x40000000 : static_cast<uint32_t>(count);
        if (file->Read(out, piece) != piece)
            return false;
        out += piece;
        count -= piece;
    }
    return true;
}

bool FileByteSource::Refill()
{
    m_position = 0;
    m_length = m_file->Read(m_window, sizeof(m_window));
    return m_length > 0;
}

bool FileByteSource::Take(uint8_t* destination, uint32_t count)
{
    while (count > 0) {
        if (m_position == m_length && !Refill())
            return false;
        uint32_t piece = m_length - m_position;
        if (piece > count)
            piece = count;
        QelMemCopy(destination, m_window + m_position, piece);
        m_position += piece;
        destination += piece;
        count -= piece;
    }
    return true;
}
