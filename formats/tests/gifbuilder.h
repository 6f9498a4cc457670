// Hand-built GIF files for the reader tests: blocks written one by one and
// code streams written code by code, so that a test can make exactly the
// file it needs, malformed ones included. Codes are written at the width a
// decoder reads them with (the width grows as the decoder's table fills).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifRgb {
    uint8_t red, green, blue;
};

// The code stream of one frame.
class GifCodes {
public:
    explicit GifCodes(int initialBits) : m_initialBits(initialBits) { Reset(); }

    int ClearCode() const { return 1 << m_initialBits; }
    int EndCode() const { return ClearCode() + 1; }
    // The code the decoder's table would define next.
    int NextFree() const { return m_nextFree; }

    GifCodes& Code(int code)
    {
        Put(static_cast<uint32_t>(code), m_bits);
        if (code == ClearCode()) {
            Reset();
        } else if (code != EndCode()) {
            if (m_bHasPrevious && m_nextFree <= MaxCode()) {
                ++m_nextFree;
                if (m_nextFree > MaxCode() && m_bits < 12)
                    ++m_bits;
            }
            m_bHasPrevious = true;
        }
        return *this;
    }
    // Every index as a code of its own: no compression, valid for any data.
    GifCodes& Literals(const std::vector<int>& indices)
    {
        for (int index : indices)
            Code(index);
        return *this;
    }
    int InitialBits() const { return m_initialBits; }
    // The packed bytes, the last byte padded with zero bits.
    std::string Bytes() const
    {
        std::string bytes = m_bytes;
        if (m_bitCount > 0)
            bytes += static_cast<char>(m_pending & 0xff);
        return bytes;
    }

private:
    int MaxCode() const { return (1 << m_bits) - 1; }
    void Reset()
    {
        m_bits = m_initialBits + 1;
        m_nextFree = ClearCode() + 2;
        m_bHasPrevious = false;
    }
    void Put(uint32_t code, int bits)
    {
        m_pending |= code << m_bitCount;
        m_bitCount += bits;
        while (m_bitCount >= 8) {
            m_bytes += static_cast<char>(m_pending & 0xff);
            m_pending >>= 8;
            m_bitCount -= 8;
        }
    }

    int m_initialBits;
    int m_bits = 0;
    int m_nextFree = 0;
    bool m_bHasPrevious = false;
    std::string m_bytes;
    uint32_t m_pending = 0;
    int m_bitCount = 0;
};

class GifBuilder {
public:
    // Header and logical screen, with a global colour table when colours
    // are given (padded with black to a power of two, at least 2).
    GifBuilder(const char* version, int screenWidth, int screenHeight, const std::vector<GifRgb>& colours = {})
    {
        m_bytes = std::string("GIF") + version;
        Word(screenWidth);
        Word(screenHeight);
        if (colours.empty()) {
            Byte(0);
        } else {
            Byte(0x80 | TableSizeBits(colours));
        }
        Byte(0); // background
        Byte(0); // aspect
        Table(colours);
    }

    GifBuilder& Transparent(int index)
    {
        Byte('!');
        Byte(0xF9);
        Byte(4);
        Byte(0x01);
        Word(0);
        Byte(index);
        Byte(0);
        return *this;
    }
    GifBuilder& Comment(const std::string& text)
    {
        Byte('!');
        Byte(0xFE);
        SubBlocks(text);
        return *this;
    }
    GifBuilder& Frame(int left, int top, int width, int height, const GifCodes& codes, bool interlaced = false,
                      const std::vector<GifRgb>& localColours = {})
    {
        Byte(',');
        Word(left);
        Word(top);
        Word(width);
        Word(height);
        int flags = interlaced ? 0x40 : 0;
        if (!localColours.empty())
            flags |= 0x80 | TableSizeBits(localColours);
        Byte(flags);
        Table(localColours);
        Byte(codes.InitialBits());
        SubBlocks(codes.Bytes());
        return *this;
    }
    GifBuilder& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    std::string End() const { return m_bytes + ";"; }
    std::string Unfinished() const { return m_bytes; }

private:
    static int TableSizeBits(const std::vector<GifRgb>& colours)
    {
        int bits = 0;
        while ((2u << bits) < colours.size())
            ++bits;
        return bits;
    }
    void Table(const std::vector<GifRgb>& colours)
    {
        if (colours.empty())
            return;
        const size_t entries = 2u << TableSizeBits(colours);
        for (size_t i = 0; i < entries; ++i) {
            const GifRgb colour = i < colours.size() ? colours[i] : GifRgb{0, 0, 0};
            Byte(colour.red);
            Byte(colour.green);
            Byte(colour.blue);
        }
    }
    void SubBlocks(const std::string& data)
    {
        for (size_t at = 0; at < data.size(); at += 255) {
            const std::string piece = data.substr(at, 255);
            Byte(static_cast<int>(piece.size()));
            m_bytes += piece;
        }
        Byte(0);
    }
    void Byte(int value) { m_bytes += static_cast<char>(value & 0xff); }
    void Word(int value)
    {
        Byte(value);
        Byte(value >> 8);
    }

    std::string m_bytes;
};
