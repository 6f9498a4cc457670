#include "formats/gifframescan.h"

#include <cstring>
#include <vector>

#include "foundation/qelfile.h"

namespace {

// Reads ahead in blocks. As with the toolkit's stream, a request for n bytes
// is met in full or not at all; after a failed request every later one
// fails too.
class ScanSource {
public:
    explicit ScanSource(QelFile* file) : m_file(file), m_buffer(kBlock) {}

    bool Read(void* to, uint32_t count)
    {
        auto* out = static_cast<uint8_t*>(to);
        while (count > 0) {
            if (m_position == m_length && !Refill())
                return false;
            uint32_t piece = m_length - m_position;
            if (piece > count)
                piece = count;
            std::memcpy(out, m_buffer.data() + m_position, piece);
            m_position += piece;
            out += piece;
            count -= piece;
        }
        return true;
    }
    // The next byte, or -1 at the end.
    int Byte()
    {
        uint8_t value = 0;
        return Read(&value, 1) ? value : -1;
    }
    bool Skip(uint32_t count)
    {
        uint8_t scratch[256];
        while (count > 0) {
            const uint32_t piece = count < sizeof scratch ? count : static_cast<uint32_t>(sizeof scratch);
            if (!Read(scratch, piece))
                return false;
            count -= piece;
        }
        return true;
    }

private:
    static constexpr uint32_t kBlock = 0x10000;

    bool Refill()
    {
        if (m_bEnded)
            return false;
        m_position = 0;
        m_length = m_file->Read(m_buffer.data(), kBlock);
        if (m_length < kBlock)
            m_bEnded = true;
        return m_length > 0;
    }

    QelFile* m_file;
    std::vector<uint8_t> m_buffer;
    uint32_t m_position = 0;
    uint32_t m_length = 0;
    bool m_bEnded = false;
};

// The codes of a frame, least significant bit first, from data sub-blocks.
// The stream ends at an empty sub-block, at the end of the file, or at a
// sub-block that is cut short (the decoder drops such a block whole).
class CodeReader {
public:
    explicit CodeReader(ScanSource& source) : m_source(source) {}

    // False at the end of the data.
    bool Next(int bits, uint32_t& code)
    {
        while (m_bitCount < bits) {
            if (m_blockPosition == m_blockLength) {
                const int size = m_source.Byte();
                if (size <= 0 || !m_source.Read(m_block, static_cast<uint32_t>(size)))
                    return false;
                m_blockLength = static_cast<uint32_t>(size);
                m_blockPosition = 0;
            }
            m_bits |= static_cast<uint32_t>(m_block[m_blockPosition++]) << m_bitCount;
            m_bitCount += 8;
        }
        code = m_bits & ((1u << bits) - 1);
        m_bits >>= bits;
        m_bitCount -= bits;
        return true;
    }

private:
    ScanSource& m_source;
    uint8_t m_block[255] = {};
    uint32_t m_blockLength = 0;
    uint32_t m_blockPosition = 0;
    uint32_t m_bits = 0;
    int m_bitCount = 0;
};

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kTableSize = 1u << kMaxCodeBits;

// Follows the decoder's table: every code makes the string of an entry (or,
// for the code that is about to be defined, the previous string and its
// first character), and each new entry is one longer than the string before
// it. Only the lengths are kept. False for a code the table does not hold.
bool CountDecodedPixels(ScanSource& source, int initialBits, uint64_t pixelCount, uint64_t& decoded)
{
    const uint32_t clearCode = 1u << initialBits;
    const uint32_t endCode = clearCode + 1;
    std::vector<uint16_t> lengths(kTableSize, 1);

    int bits = initialBits + 1;
    uint32_t nextFree = clearCode + 2;
    uint32_t maxCode = (1u << bits) - 1;
    int64_t previous = -1;
    uint64_t total = 0;
    CodeReader codes(source);
    uint32_t code = 0;

    while (total < pixelCount && codes.Next(bits, code)) {
        if (code == endCode)
            break;
        if (code == clearCode) {
            bits = initialBits + 1;
            nextFree = clearCode + 2;
            maxCode = (1u << bits) - 1;
            previous = -1;
            continue;
        }
        uint32_t length;
        if (code < clearCode) {
            length = 1;
        } else if (code < nextFree) {
            length = lengths[code];
        } else if (code == nextFree && previous >= 0) {
            length = lengths[previous] + 1u;
        } else {
            return false;
        }
        if (previous >= 0 && nextFree <= maxCode) {
            lengths[nextFree] = static_cast<uint16_t>(lengths[previous] + 1u);
            ++nextFree;
            if (nextFree > maxCode && bits < kMaxCodeBits) {
                ++bits;
                maxCode = (1u << bits) - 1;
            }
        }
        total += length;
        previous = code;
    }
    decoded = total < pixelCount ? total : pixelCount;
    return true;
}

uint32_t PaletteBytes(int flags)
{
    return 3u * (2u << (flags & 0x07));
}

bool Scan(ScanSource& source, GifFirstFrame& frame)
{
    uint8_t header[6];
    uint8_t screen[7];
    if (!source.Read(header, sizeof header) || std::memcmp(header, "GIF", 3) != 0)
        return false;
    if (!source.Read(screen, sizeof screen))
        return false;
    if ((screen[4] & 0x80) && !source.Skip(PaletteBytes(screen[4])))
        return false;

    int transparent = -1;
    for (;;) {
        const int type = source.Byte();
        if (type < 0 || type == ';')
            return false;
        if (type == '!') {
            const int label = source.Byte();
            if (label == 0xF9) {
                uint8_t control[6];
                if (!source.Read(control, sizeof control))
                    return false;
                transparent = (control[1] & 0x01) ? control[4] : -1;
            } else {
                // Comments and other extensions: sub-blocks up to an empty one.
                for (;;) {
                    const int size = source.Byte();
                    if (size < 0)
                        return false;
                    if (size == 0)
                        break;
                    if (!source.Skip(static_cast<uint32_t>(size)))
                        return false;
                }
            }
        } else if (type == ',') {
            uint8_t descriptor[9];
            if (!source.Read(descriptor, sizeof descriptor))
                return false;
            frame.width = descriptor[4] + 256u * descriptor[5];
            frame.height = descriptor[6] + 256u * descriptor[7];
            frame.interlaced = (descriptor[8] & 0x40) != 0;
            frame.transparentIndex = transparent;
            if (frame.width == 0 || frame.height == 0)
                return false;
            if ((descriptor[8] & 0x80) && !source.Skip(PaletteBytes(descriptor[8])))
                return false;
            const int initialBits = source.Byte();
            if (initialBits < 1 || initialBits > kMaxCodeBits - 1)
                return false;
            const uint64_t pixelCount = static_cast<uint64_t>(frame.width) * frame.height;
            return CountDecodedPixels(source, initialBits, pixelCount, frame.decodedPixels);
        }
        // Any other byte between blocks is passed over.
    }
}

} // namespace

bool ScanGifFirstFrame(QelFile* file, GifFirstFrame& frame)
{
    frame = GifFirstFrame();
    if (!file)
        return false;
    const int64_t start = file->Tell();
    bool ok = false;
    try {
        ScanSource source(file);
        ok = Scan(source, frame);
    } catch (...) {
        ok = false;
    }
    file->Seek(start, QelFile::kFromStart);
    return ok;
}

uint32_t GifDecodingRow(uint32_t row, uint32_t height, bool interlaced)
{
    if (!interlaced || row >= height)
        return row;
    // Passes: every 8th row from 0, every 8th from 4, every 4th from 2,
    // every 2nd from 1.
    const uint32_t pass1 = (height + 7) / 8;
    const uint32_t pass2 = (height + 3) / 8;
    const uint32_t pass3 = (height + 1) / 4;
    if (row % 8 == 0)
        return row / 8;
    if (row % 8 == 4)
        return pass1 + row / 8;
    if (row % 4 == 2)
        return pass1 + pass2 + row / 4;
    return pass1 + pass2 + pass3 + row / 2;
}

uint32_t GifDecodedPixelsInRow(const GifFirstFrame& frame, uint32_t row)
{
    if (row >= frame.height)
        return 0;
    const uint64_t before = static_cast<uint64_t>(GifDecodingRow(row, frame.height, frame.interlaced)) * frame.width;
    if (frame.decodedPixels <= before)
        return 0;
    const uint64_t filled = frame.decodedPixels - before;
    return filled < frame.width ? static_cast<uint32_t>(filled) : frame.width;
}
