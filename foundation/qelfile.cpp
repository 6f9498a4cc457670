#include "foundation/qelfile.h"

#include "foundation/bufferedfile.h"

namespace {

// Lines are read in pieces of this size and the stream is put back after
// the line end, so a line costs one or two reads however long the file is.
constexpr uint32_t kLinePiece = 512;

const char* EndingBytes(int ending, uint32_t& length)
{
    switch (ending) {
    case QelFile::kEndingNul:
        length = 1;
        return "\0";
    case QelFile::kEndingCr:
        length = 1;
        return "\r";
    case QelFile::kEndingLf:
        length = 1;
        return "\n";
    case QelFile::kEndingCrLf:
        length = 2;
        return "\r\n";
    default:
        length = 0;
        return "";
    }
}

} // namespace

QelFile* QelFile::MakeBuffered()
{
    return new BufferedFile(this, m_mode);
}

int64_t QelFile::GetSize()
{
    int64_t position = Tell();
    if (position < 0)
        return -1;
    int64_t size = Seek(0, kFromEnd);
    Seek(position, kFromStart);
    return size;
}

bool QelFile::Truncate()
{
    return false;
}

string QelFile::DoGetFileName()
{
    return string();
}

void QelFile::Close()
{
    if (m_mapCount > 0) {
        m_mapCount = 0;
        DoUnmap();
    }
    DoClose();
}

const void* QelFile::Map()
{
    const void* address = DoMap();
    // A failed mapping is not counted, so that no Unmap is owed for it.
    if (address)
        ++m_mapCount;
    return address;
}

void QelFile::Unmap()
{
    if (m_mapCount == 0)
        return;
    if (--m_mapCount == 0)
        DoUnmap();
}

bool QelFile::SeekChecked(int64_t offset, int whence)
{
    int64_t base;
    switch (whence) {
    case kFromStart:
        base = 0;
        break;
    case kFromCurrent:
        base = Tell();
        break;
    case kFromEnd:
        base = GetSize();
        break;
    default:
        return false;
    }
    if (base < 0)
        return false;
    int64_t result = Seek(offset, whence);
    return result >= 0 && result == base + offset;
}

bool QelFile::IsEof()
{
    return Tell() == GetSize();
}

int32_t QelFile::ReadInt32()
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    Read(bytes, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                (static_cast<uint32_t>(bytes[2]) << 16) |
                                (static_cast<uint32_t>(bytes[3]) << 24));
}

uint32_t QelFile::WriteByte(uint8_t value)
{
    return Write(&value, 1);
}

string QelFile::ReadUntil(bool lineEnds)
{
    string text;
    int64_t pieceStart = Tell();
    if (pieceStart < 0)
        return text;
    char piece[kLinePiece];
    for (;;) {
        uint32_t got = Read(piece, kLinePiece);
        if (got == 0)
            return text;
        for (uint32_t i = 0; i < got; ++i) {
            char c = piece[i];
            bool end = c == 0 || (lineEnds && (c == '\n' || c == '\r'));
            if (!end)
                continue;
            text.Append(piece, i);
            int64_t consumed = i + 1;
            if (lineEnds && c != 0) {
                // CR LF and LF CR are one line end, also when the pair is
                // split between two pieces.
                char partner = c == '\n' ? '\r' : '\n';
                char next = 0;
                if (i + 1 < got)
                    next = piece[i + 1];
                else if (Read(&next, 1) != 1)
                    next = 0;
                if (next == partner)
                    ++consumed;
            }
            Seek(pieceStart + consumed, kFromStart);
            return text;
        }
        text.Append(piece, got);
        pieceStart += got;
    }
}

string QelFile::ReadLine()
{
    return ReadUntil(true);
}

string QelFile::ReadZeroTerminated()
{
    return ReadUntil(false);
}

int64_t QelFile::ReadLines(QelStringList& lines, int64_t maxCount, int flags)
{
    bool zeroTerminated = (flags & kReadZeroTerminated) != 0;
    int64_t count = 0;
    bool atEnd = false;
    while (maxCount < 0 || count < maxCount) {
        int64_t before = Tell();
        if (before < 0 || before >= GetSize()) {
            atEnd = before >= 0;
            break;
        }
        string line = zeroTerminated ? ReadZeroTerminated() : ReadLine();
        // A stream that stops delivering before its end would loop forever.
        if (Tell() <= before)
            break;
        lines.Add(line);
        ++count;
    }
    if (atEnd && (flags & kReadEmptyLineAtEnd) && (maxCount < 0 || count < maxCount)) {
        char last = 1;
        if (Seek(-1, kFromEnd) >= 0 && Read(&last, 1) == 1 && (last == 0 || last == '\n' || last == '\r')) {
            lines.Add("");
            ++count;
        }
    }
    return count;
}

uint32_t QelFile::WriteLine(const char* text, int ending)
{
    uint32_t length = static_cast<uint32_t>(QelStrLen(text));
    uint32_t written = length ? Write(text, length) : 0;
    if (written != length)
        return written;
    uint32_t endingLength;
    const char* endingText = EndingBytes(ending, endingLength);
    if (endingLength)
        written += Write(endingText, endingLength);
    return written;
}

bool QelFile::WriteLines(const QelStringList& lines, uint64_t first, uint64_t count, int ending,
                         bool endingAfterLast)
{
    if (first >= lines.Count())
        return true;
    uint64_t available = lines.Count() - first;
    if (count > available)
        count = available;
    for (uint64_t i = 0; i < count; ++i) {
        const string& line = lines[first + i];
        bool last = i + 1 == count;
        int lineEnding = last && !endingAfterLast ? kEndingNone : ending;
        uint32_t endingLength;
        EndingBytes(lineEnding, endingLength);
        if (WriteLine(line.c_str(), lineEnding) != line.Length() + endingLength)
            return false;
    }
    return true;
}
