// Small helpers of the codecs that parse files themselves: little-endian
// fields and fields in the byte order a file declares, exact reads of any length, and byte-wise reading of compressed
// data through a window.
#pragma once

#include <cstdint>

class QelFile;

inline uint16_t GetLittle16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t GetLittle32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Fields of files that declare their byte order (TIFF's "MM" and "II").
inline uint16_t GetOrdered16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : GetLittle16(p);
}

inline uint32_t GetOrdered32(const uint8_t* p, bool bigEndian)
{
    if (bigEndian)
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    return GetLittle32(p);
}

inline void PutLittle16(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutLittle32(uint8_t* p, uint32_t value)
{
    PutLittle16(p, value);
    PutLittle16(p + 2, value >> 16);
}

// Reads exactly `count` bytes (any count: the stream reads at most 32-bit
// counts at a time). False when the stream ends first.
bool ReadFileBytes(QelFile* file, void* destination, uint64_t count);

// Reads the stream from its position on through a window of its own, so
// that one-byte reads do not each reach the stream. The stream's position
// runs ahead of what was taken.
class FileByteSource {
public:
    explicit FileByteSource(QelFile* file) : m_file(file) {}
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    bool Next(uint8_t& value)
    {
        if (m_position == m_length && !Refill())
            return false;
        value = m_window[m_position++];
        return true;
    }
    // False when the stream ends before `count` bytes.
    bool Take(uint8_t* destination, uint32_t count);

private:
    bool Refill();

    QelFile* m_file;
    uint8_t m_window[0x10000];
    uint32_t m_position = 0;
    uint32_t m_length = 0;
};
