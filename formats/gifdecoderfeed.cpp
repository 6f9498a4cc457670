#include "formats/gifdecoderfeed.h"

#include <cstring>
#include <utility>

#include "formats/filebytes.h"
#include "foundation/qelfile.h"

namespace {

constexpr uint64_t kVersionOffset = 3;
constexpr char kFirstFrameVersion[3] = {'8', '7', 'a'};
constexpr uint8_t kEmptySubBlock = 0x00;
constexpr uint8_t kTrailer = 0x3B;

} // namespace

GifDecoderFeed::GifDecoderFeed(QelFile* file, int64_t start, uint64_t fileBytes, std::vector<uint8_t> tail)
    : m_file(file), m_start(start), m_fileBytes(fileBytes), m_tail(std::move(tail))
{
}

wxFileOffset GifDecoderFeed::GetLength() const
{
    return static_cast<wxFileOffset>(m_fileBytes + m_tail.size());
}

size_t GifDecoderFeed::OnSysRead(void* buffer, size_t size)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t given = 0;
    if (m_position < m_fileBytes && size > 0) {
        uint64_t piece = m_fileBytes - m_position;
        if (piece > size)
            piece = size;
        if (!m_file || !m_file->SeekChecked(m_start + static_cast<int64_t>(m_position), QelFile::kFromStart) ||
            !ReadFileBytes(m_file, out, piece)) {
            // Shown as the end: the decoder's block loop stops only there.
            m_lasterror = wxSTREAM_EOF;
            return 0;
        }
        for (uint64_t i = 0; i < sizeof kFirstFrameVersion; ++i) {
            const uint64_t at = kVersionOffset + i;
            if (at >= m_position && at < m_position + piece)
                out[at - m_position] = static_cast<uint8_t>(kFirstFrameVersion[i]);
        }
        m_position += piece;
        given += static_cast<size_t>(piece);
    }
    const uint64_t end = m_fileBytes + m_tail.size();
    if (given < size && m_position < end) {
        uint64_t piece = end - m_position;
        if (piece > size - given)
            piece = size - given;
        std::memcpy(out + given, m_tail.data() + (m_position - m_fileBytes), static_cast<size_t>(piece));
        m_position += piece;
        given += static_cast<size_t>(piece);
    }
    if (given == 0 && size > 0)
        m_lasterror = wxSTREAM_EOF;
    return given;
}

wxFileOffset GifDecoderFeed::OnSysSeek(wxFileOffset position, wxSeekMode mode)
{
    const int64_t length = static_cast<int64_t>(m_fileBytes + m_tail.size());
    int64_t target;
    switch (mode) {
    case wxFromStart:
        target = position;
        break;
    case wxFromCurrent:
        target = static_cast<int64_t>(m_position) + position;
        break;
    case wxFromEnd:
        target = length + position;
        break;
    default:
        return wxInvalidOffset;
    }
    // Past the end is the end: there is nothing more to read.
    if (target < 0)
        return wxInvalidOffset;
    m_position = static_cast<uint64_t>(target > length ? length : target);
    return static_cast<wxFileOffset>(m_position);
}

wxFileOffset GifDecoderFeed::OnSysTell() const
{
    return static_cast<wxFileOffset>(m_position);
}

std::vector<uint8_t> GifFeedEnding(std::vector<uint8_t> codeData)
{
    std::vector<uint8_t> ending = std::move(codeData);
    if (ending.empty())
        ending.push_back(kEmptySubBlock);
    ending.push_back(kTrailer);
    return ending;
}
