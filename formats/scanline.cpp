#include "formats/scanline.h"

#include "formats/imageinfo.h"
#include "foundation/convertrow.h"
#include "foundation/memory.h"

namespace {

uint64_t RowBytes(int32_t width, const PixelFormat& format)
{
    if (width <= 0)
        return 0;
    return (static_cast<uint64_t>(width) * static_cast<uint64_t>(format.GetBitsPerPixel()) + 7) / 8;
}

// Rows are addressed with 32-bit counts by the codecs.
constexpr uint64_t kMaxRowBytes = 0x7FFFFFFF;

uint8_t* AllocateRow(uint64_t bytes)
{
    if (bytes > kMaxRowBytes)
        return nullptr;
    // A zero-width line still gets a block so that callers see a row.
    return static_cast<uint8_t*>(QelAlloc(bytes ? static_cast<size_t>(bytes) : 1));
}

} // namespace

ScanLine::ScanLine(int32_t width, const PixelFormat& format, void* buffer, const Palette* palette)
{
    Create(width, format, buffer, palette);
}

ScanLine::ScanLine(const ImageInfo& info)
{
    CreateFor(info);
}

ScanLine::ScanLine(const ScanLine& other, const PixelFormat& format)
{
    Assign(other, format);
}

ScanLine::~ScanLine()
{
    Clear();
}

void ScanLine::FreeData()
{
    if (m_ownsData)
        QelFree(m_data);
    m_data = nullptr;
    m_ownsData = false;
}

bool ScanLine::Create(int32_t width, const PixelFormat& format, void* buffer, const Palette* palette)
{
    Clear();
    m_width = width;
    m_pixelFormat = format;
    if (palette && format.IsValid() && format.IsPaletted())
        m_palette = new Palette(*palette);
    if (buffer) {
        m_data = static_cast<uint8_t*>(buffer);
        m_ownsData = false;
        return true;
    }
    m_data = AllocateRow(RowBytes(width, format));
    m_ownsData = m_data != nullptr;
    return m_data != nullptr;
}

bool ScanLine::CreateFor(const ImageInfo& info)
{
    return Create(info.GetWidth(), info.GetPixelFormat(), nullptr,
                  IsPalettedImage(info) ? info.GetPalette() : nullptr);
}

void ScanLine::SetData(void* buffer)
{
    FreeData();
    m_data = static_cast<uint8_t*>(buffer);
}

void ScanLine::Clear()
{
    FreeData();
    delete m_palette;
    m_palette = nullptr;
    m_width = 0;
    m_pixelFormat = PixelFormat();
}

uint64_t ScanLine::GetByteSize() const
{
    return RowBytes(m_width, m_pixelFormat);
}

bool ScanLine::ConvertTo(const PixelFormat& format)
{
    if (format == m_pixelFormat)
        return true;
    if (!m_data && m_width > 0)
        return false;
    uint8_t* row = AllocateRow(RowBytes(m_width, format));
    if (!row)
        return false;
    if (m_width > 0 && !ConvertPixelRow(m_data, row, m_pixelFormat, format, false, m_width, nullptr)) {
        QelFree(row);
        return false;
    }
    m_pixelFormat = format;
    if (!(format.IsValid() && format.IsPaletted())) {
        delete m_palette;
        m_palette = nullptr;
    }
    FreeData();
    m_data = row;
    m_ownsData = true;
    return true;
}

bool ScanLine::Assign(const ScanLine& other, const PixelFormat& format)
{
    if (this == &other)
        return format.IsIndex(kPixelFormatNone) || format == m_pixelFormat ? true : ConvertTo(format);
    if (!Create(other.m_width, other.m_pixelFormat, nullptr, other.m_palette))
        return false;
    uint64_t bytes = other.GetByteSize();
    if (bytes && other.m_data)
        QelMemCopy(m_data, other.m_data, static_cast<size_t>(bytes));
    if (format.IsIndex(kPixelFormatNone) || format == other.m_pixelFormat)
        return true;
    return ConvertTo(format);
}

namespace {

// Byte tables for 1-, 2- and 4-bit fields, plain and inverted: built once,
// since readers call this for every row.
struct ReversalTables {
    uint8_t table[3][2][256];
    ReversalTables()
    {
        for (int depth = 0; depth < 3; ++depth) {
            const int bits = 1 << depth;
            const int fields = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (unsigned value = 0; value < 256; ++value) {
                unsigned reversed = 0;
                for (int f = 0; f < fields; ++f) {
                    unsigned field = (value >> (f * bits)) & mask;
                    reversed |= field << ((fields - 1 - f) * bits);
                }
                table[depth][0][value] = static_cast<uint8_t>(reversed);
                table[depth][1][value] = static_cast<uint8_t>(~reversed);
            }
        }
    }
};

} // namespace

void ReversePackedPixels(uint8_t* row, uint64_t byteCount, int bitsPerPixel, bool invert)
{
    if (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4)
        return;
    static const ReversalTables tables;
    const int depth = bitsPerPixel == 1 ? 0 : (bitsPerPixel == 2 ? 1 : 2);
    const uint8_t* table = tables.table[depth][invert ? 1 : 0];
    for (uint64_t i = 0; i < byteCount; ++i)
        row[i] = table[row[i]];
}
