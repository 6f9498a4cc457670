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
            m_consumed += piece;
            out += piece;
            count -= piece;
        }
        return true;
    }
    // Bytes delivered so far, from the scan's start.
    uint64_t Consumed() const { return m_consumed; }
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
    uint64_t m_consumed = 0;
    bool m_bEnded = false;
};

// The codes of a frame, least significant bit first, from data sub-blocks.
// The stream ends at an empty sub-block, at the end of the file, or at a
// sub-block that is cut short (the decoder drops such a block whole). A
// sub-block is read only when a code needs its bits, as the decoder does.
class CodeReader {
public:
    explicit CodeReader(ScanSource& source) : m_source(source), m_blockEnd(source.Consumed()) {}

    // False at the end of the data.
    bool Next(int bits, uint32_t& code)
    {
        while (m_bitCount < bits) {
            if (m_blockPosition == m_blockLength) {
                if (m_bEnded)
                    return false;
                const int size = m_source.Byte();
                if (size <= 0 || !m_source.Read(m_block, static_cast<uint32_t>(size))) {
                    m_bEnded = true;
                    m_bTerminated = size == 0;
                    return false;
                }
                m_blockLength = static_cast<uint32_t>(size);
                m_blockPosition = 0;
                m_codeBytes += m_blockLength;
                m_blockEnd = m_source.Consumed();
            }
            m_bits |= static_cast<uint32_t>(m_block[m_blockPosition++]) << m_bitCount;
            m_bitCount += 8;
        }
        code = m_bits & ((1u << bits) - 1);
        m_bits >>= bits;
        m_bitCount -= bits;
        return true;
    }

    // Passes over the sub-blocks the codes did not need, to the empty one
    // that ends the frame. False when the file ends first.
    bool SkipRest()
    {
        if (m_bEnded)
            return m_bTerminated;
        for (;;) {
            const int size = m_source.Byte();
            if (size < 0)
                return false;
            if (size == 0)
                return true;
            if (!m_source.Skip(static_cast<uint32_t>(size)))
                return false;
            m_codeBytes += static_cast<uint32_t>(size);
        }
    }

    // Where the last sub-block a code needed ends.
    uint64_t BlockEnd() const { return m_blockEnd; }
    uint64_t CodeBytes() const { return m_codeBytes; }

private:
    ScanSource& m_source;
    uint8_t m_block[255] = {};
    uint32_t m_blockLength = 0;
    uint32_t m_blockPosition = 0;
    uint32_t m_bits = 0;
    int m_bitCount = 0;
    uint64_t m_blockEnd;
    uint64_t m_codeBytes = 0;
    bool m_bEnded = false;
    bool m_bTerminated = false;
};

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kTableSize = 1u << kMaxCodeBits;

// Follows the decoder's table: every code makes the string of an entry (or,
// for the code that is about to be defined, the previous string and its
// first character), and each new entry is one longer than the string before
// it. Once the table is full the decoder defines nothing more (and the
// toolkit's decoder gives up, which the walk notes). With an output the
// strings themselves are kept and written out, else only their lengths.
class CodeWalk {
public:
    CodeWalk(int initialBits, std::vector<uint8_t>* output)
        : m_clearCode(1u << initialBits), m_initialBits(initialBits), m_lengths(kTableSize, 1), m_output(output)
    {
        if (m_output) {
            m_prefix.assign(kTableSize, 0);
            m_suffix.assign(kTableSize, 0);
            m_first.assign(kTableSize, 0);
            m_string.reserve(kTableSize + 1);
            for (uint32_t i = 0; i < m_clearCode; ++i)
                m_suffix[i] = m_first[i] = static_cast<uint8_t>(i);
        }
        Clear();
    }

    // False for a code the table does not hold.
    bool Run(CodeReader& codes, uint64_t pixelCount)
    {
        const uint32_t endCode = m_clearCode + 1;
        uint32_t code = 0;
        while (m_total < pixelCount && codes.Next(m_bits, code)) {
            if (code == endCode)
                break;
            if (code == m_clearCode) {
                Clear();
                continue;
            }
            uint32_t length;
            if (code < m_clearCode) {
                length = 1;
            } else if (code < m_nextFree) {
                length = m_lengths[code];
            } else if (code == m_nextFree && m_previous >= 0) {
                length = m_lengths[m_previous] + 1u;
            } else {
                return false;
            }
            if (m_output)
                Emit(code, pixelCount);
            if (m_previous >= 0) {
                if (m_nextFree <= m_maxCode) {
                    m_lengths[m_nextFree] = static_cast<uint16_t>(m_lengths[m_previous] + 1u);
                    if (m_output) {
                        m_prefix[m_nextFree] = static_cast<uint16_t>(m_previous);
                        m_first[m_nextFree] = m_first[m_previous];
                        m_suffix[m_nextFree] = m_first[code < m_nextFree ? code : m_previous];
                    }
                    ++m_nextFree;
                    if (m_nextFree > m_maxCode && m_bits < kMaxCodeBits) {
                        ++m_bits;
                        m_maxCode = (1u << m_bits) - 1;
                    }
                } else {
                    m_bFullTableContinues = true;
                }
            }
            m_total += length;
            m_previous = code;
        }
        return true;
    }

    uint64_t Total() const { return m_total; }
    bool FullTableContinues() const { return m_bFullTableContinues; }

private:
    void Clear()
    {
        m_bits = m_initialBits + 1;
        m_nextFree = m_clearCode + 2;
        m_maxCode = (1u << m_bits) - 1;
        m_previous = -1;
    }

    // The string of the code, first character first; the code about to be
    // defined is the previous string and its own first character.
    void Emit(uint32_t code, uint64_t pixelCount)
    {
        m_string.clear();
        uint32_t entry = code;
        if (code == m_nextFree) {
            m_string.push_back(m_first[m_previous]);
            entry = static_cast<uint32_t>(m_previous);
        }
        while (entry >= m_clearCode) {
            m_string.push_back(m_suffix[entry]);
            entry = m_prefix[entry];
        }
        m_string.push_back(static_cast<uint8_t>(entry));
        for (auto it = m_string.rbegin(); it != m_string.rend() && m_output->size() < pixelCount; ++it)
            m_output->push_back(*it);
    }

    const uint32_t m_clearCode;
    const int m_initialBits;
    int m_bits = 0;
    uint32_t m_nextFree = 0;
    uint32_t m_maxCode = 0;
    int64_t m_previous = -1;
    uint64_t m_total = 0;
    bool m_bFullTableContinues = false;
    std::vector<uint16_t> m_lengths;
    std::vector<uint16_t> m_prefix;
    std::vector<uint8_t> m_suffix;
    std::vector<uint8_t> m_first;
    std::vector<uint8_t> m_string;
    std::vector<uint8_t>* m_output;
};

uint32_t PaletteBytes(int flags)
{
    return 3u * (2u << (flags & 0x07));
}

// Sub-blocks up to an empty one. False when the file ends first.
bool SkipSubBlocks(ScanSource& source)
{
    for (;;) {
        const int size = source.Byte();
        if (size < 0)
            return false;
        if (size == 0)
            return true;
        if (!source.Skip(static_cast<uint32_t>(size)))
            return false;
    }
}

// After the first frame: the blocks up to the trailer, only to learn
// whether the file is whole. False when it ends first.
bool ReachesTrailer(ScanSource& source)
{
    for (;;) {
        const int type = source.Byte();
        if (type < 0)
            return false;
        if (type == ';')
            return true;
        if (type == '!') {
            if (source.Byte() < 0 || !SkipSubBlocks(source))
                return false;
        } else if (type == ',') {
            uint8_t descriptor[9];
            if (!source.Read(descriptor, sizeof descriptor))
                return false;
            if ((descriptor[8] & 0x80) && !source.Skip(PaletteBytes(descriptor[8])))
                return false;
            if (source.Byte() < 0 || !SkipSubBlocks(source))
                return false;
        }
    }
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
            } else if (!SkipSubBlocks(source)) {
                // Comments and other extensions.
                return false;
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
            frame.initialBits = initialBits;
            frame.dataStart = source.Consumed();
            const uint64_t pixelCount = static_cast<uint64_t>(frame.width) * frame.height;
            CodeReader codes(source);
            CodeWalk walk(initialBits, nullptr);
            if (!walk.Run(codes, pixelCount))
                return false;
            frame.decodedPixels = walk.Total() < pixelCount ? walk.Total() : pixelCount;
            frame.fullTableContinues = walk.FullTableContinues();
            frame.readEnd = codes.BlockEnd();
            frame.frameCut = !codes.SkipRest();
            frame.codeBytes = codes.CodeBytes();
            frame.truncated = frame.frameCut || !ReachesTrailer(source);
            return true;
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

bool GifDataCanFillFrame(const GifFirstFrame& frame)
{
    if (frame.initialBits < 1)
        return false;
    const uint64_t codes = frame.codeBytes * 8 / static_cast<uint64_t>(frame.initialBits + 1);
    const uint64_t pixels = static_cast<uint64_t>(frame.width) * frame.height;
    return codes >= (pixels + kTableSize - 1) / kTableSize;
}

bool DecodeGifFrameIndices(QelFile* file, int64_t start, const GifFirstFrame& frame, std::vector<uint8_t>& indices)
{
    indices.clear();
    if (!file || frame.initialBits < 1 ||
        !file->SeekChecked(start + static_cast<int64_t>(frame.dataStart), QelFile::kFromStart))
        return false;
    indices.reserve(static_cast<size_t>(frame.decodedPixels));
    ScanSource source(file);
    CodeReader codes(source);
    CodeWalk walk(frame.initialBits, &indices);
    const bool ok = walk.Run(codes, frame.decodedPixels) && indices.size() == frame.decodedPixels;
    file->Seek(start, QelFile::kFromStart);
    return ok;
}

std::vector<uint8_t> EncodeGifLiterals(const std::vector<uint8_t>& indices, int initialBits, uint64_t pixels)
{
    const uint32_t clearCode = 1u << initialBits;
    const int bits = initialBits + 1;
    // After a clear code the table grows by one entry per code but the
    // first; at 2^(bits) - 1 entries the codes would widen.
    const uint64_t run = clearCode > 3 ? clearCode - 2 : 1;
    std::vector<uint8_t> data;
    std::vector<uint8_t> block;
    uint32_t pending = 0;
    int pendingBits = 0;
    auto flushBlock = [&]() {
        data.push_back(static_cast<uint8_t>(block.size()));
        data.insert(data.end(), block.begin(), block.end());
        block.clear();
    };
    auto put = [&](uint32_t code) {
        pending |= code << pendingBits;
        pendingBits += bits;
        while (pendingBits >= 8) {
            block.push_back(static_cast<uint8_t>(pending & 0xFF));
            pending >>= 8;
            pendingBits -= 8;
            if (block.size() == 255)
                flushBlock();
        }
    };
    const uint32_t mask = clearCode - 1;
    for (uint64_t i = 0; i < indices.size(); ++i) {
        if (i % run == 0)
            put(clearCode);
        put(indices[i] & mask);
    }
    if (indices.size() < pixels)
        put(clearCode + 1);
    if (pendingBits > 0) {
        block.push_back(static_cast<uint8_t>(pending & 0xFF));
        if (block.size() == 255)
            flushBlock();
    }
    if (!block.empty())
        flushBlock();
    data.push_back(0);
    return data;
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
