/*
 * Manages the pixel memory of a raster image and reads and writes single pixels in it. Create
 * allocates a block, while Attach and ShowPixels only point at existing pixels. m_pixels marks
 * where row 0 starts and m_owned marks the block to free, so the two can differ for bottom-up rows
 * and for views into the image's own block. Reads bring their coordinates into range with
 * ClampCoords and writes test theirs with CheckCoords, because PixelAddress and StoreValue check
 * nothing themselves. The colour accessors convert to or from a raw pixel value and leave the
 * memory access to the raw accessors.
 */
#include "foundation/qelimage.h"

#include <climits>

#include "foundation/convertrow.h"
#include "foundation/memory.h"

namespace {

// The % operator truncates toward zero, so negative remainders are shifted up: -1 with size 5
// gives -1, then 4. The size must not be 0.
int Wrap(int value, int size)
{
    int r = value % size;
    return r < 0 ? r + size : r;
}

int Clamp(int value, int size)
{
    if (value < 0)
        return 0;
    return value >= size ? size - 1 : value;
}

int64_t Magnitude(int value)
{
    // Widened before negating, because the magnitude of INT_MIN does not fit an int.
    return value < 0 ? -static_cast<int64_t>(value) : value;
}

}  // namespace

QelImage::QelImage() : m_format(kPixelFormatRgb32) {}

QelImage::QelImage(const PixelFormat& format) : m_format(format) {}

// The result of Attach is dropped here, so a caller recognises failure by IsEmpty.
QelImage::QelImage(void* pixels, int width, int height, const PixelFormat& format, int bytesPerRow)
{
    Attach(pixels, width, height, format, bytesPerRow);
}

QelImage::QelImage(int width, int height, const PixelFormat& format, int bytesPerRow)
    : m_format(format)
{
    Create(width, height, format, bytesPerRow);
}

QelImage::~QelImage()
{
    FreeOwned();
}

QelImage* QelImage::New(int width, int height, const PixelFormat& format, int bytesPerRow)
{
    auto* image = new QelImage(format);
    // A zero width or height counts as success in Create, so the caller then gets an image without
    // pixels, not null.
    if (!image->Create(width, height, format, bytesPerRow)) {
        delete image;
        return nullptr;
    }
    return image;
}

void DeleteQelImage(QelImage*& image)
{
    delete image;
    image = nullptr;
}

static int64_t RowBytes64(int width, const PixelFormat& format)
{
    const int64_t bits = static_cast<int64_t>(width) * format.GetBitsPerPixel();
    // Nine 1-bit pixels take (9 + 7) / 8 = 2 bytes. Three 24-bit pixels are 72 bits, which round
    // up to 3 words of 32 bits, or 12 bytes.
    return format.GetBitsPerPixel() < 8 ? (bits + 7) / 8 : ((bits + 31) / 32) * 4;
}

int QelImage::RowBytesFor(int width, const PixelFormat& format)
{
    const int64_t bytes = RowBytes64(width, format);
    // A row too long for an int gives 0. Attach and Create rule that case out beforehand with
    // UsableRowBytes.
    return bytes > INT_MAX ? 0 : static_cast<int>(bytes);
}

void QelImage::FreeOwned()
{
    QelFree(m_owned);
    m_owned = nullptr;
    m_ownedSize = 0;
}

bool QelImage::OwnsAddress(const uint8_t* address) const
{
    // False whenever nothing is owned, so a plain view does not claim the pixels it shows.
    return m_owned && address >= m_owned && address < m_owned + m_ownedSize;
}

// Rows must hold their pixels: a distance between rows smaller than a row
// would let the rows overlap (and the last one reach past the block), and a
// computed row that does not fit an int cannot be addressed at all.
static bool UsableRowBytes(int width, const PixelFormat& format, int bytesPerRow)
{
    if (width < 0)
        return false;
    if (bytesPerRow == 0)
        return RowBytes64(width, format) <= INT_MAX;
    // An explicit distance needs only whole bytes, not the 4-byte rounding of computed rows: three
    // 24-bit pixels accept 9 or -9.
    const int64_t needed = (static_cast<int64_t>(width) * format.GetBitsPerPixel() + 7) / 8;
    return Magnitude(bytesPerRow) >= needed;
}

void QelImage::MakeEmpty(const PixelFormat& format)
{
    FreeOwned();
    m_width = m_height = m_bytesPerRow = 0;
    m_pixels = nullptr;
    m_format = format;
}

bool QelImage::Attach(void* pixels, int width, int height, const PixelFormat& format, int bytesPerRow)
{
    if (height < 0 || !UsableRowBytes(width, format, bytesPerRow)) {
        MakeEmpty(format);
        return false;
    }
    // The owned block goes even if the new pixels lie inside it, so callers must not pass such an
    // address. ShowPixels is the variant that handles it.
    FreeOwned();
    m_width = width;
    m_height = height;
    m_format = format;
    // With a negative distance, pixels must be the address of row 0, which is then the highest row
    // in memory.
    m_bytesPerRow = bytesPerRow != 0 ? bytesPerRow : RowBytesFor(width, format);
    m_pixels = static_cast<uint8_t*>(pixels);
    return true;
}

bool QelImage::Create(int width, int height, const PixelFormat& format, int bytesPerRow)
{
    if (height < 0 || !UsableRowBytes(width, format, bytesPerRow)) {
        MakeEmpty(format);
        return false;
    }
    if (bytesPerRow == 0)
        bytesPerRow = RowBytesFor(width, format);
    // Both factors are at most 2^31, so the 64-bit product cannot overflow.
    const int64_t oldSize = static_cast<int64_t>(m_height) * Magnitude(m_bytesPerRow);
    const int64_t newSize = static_cast<int64_t>(height) * Magnitude(bytesPerRow);
    const bool sameDirection = (bytesPerRow < 0) == (m_bytesPerRow < 0);

    // Only the total size has to match, not the shape: 100 x 50 pixels with 400-byte rows and 200
    // x 25 with 800-byte rows both need 20000 bytes and share the block. For a size of 0 the
    // shortcut requires that nothing is owned, so a leftover block is released below.
    bool keep = oldSize == newSize && (newSize != 0 ? m_owned != nullptr && sameDirection : m_owned == nullptr);
    if (keep) {
        m_width = width;
        m_height = height;
        m_bytesPerRow = bytesPerRow;
        m_format = format;
        // Bottom-up rows start at the block's last row, which moves when the
        // row size changes.
        if (m_owned)
            m_pixels = bytesPerRow >= 0 ? m_owned : m_owned + static_cast<size_t>(Magnitude(bytesPerRow)) * (height - 1);
        return true;
    }

    m_width = width;
    m_height = height;
    m_bytesPerRow = bytesPerRow;
    m_format = format;
    // The old block is released before the new one is requested, so its contents are lost even
    // when the allocation fails.
    FreeOwned();
    m_pixels = nullptr;
    // The shape is kept without any pixels: a 0 x 10 image still reports a height of 10, and
    // IsEmpty is true.
    if (newSize == 0)
        return true;

    uint8_t* block = newSize > 0 ? static_cast<uint8_t*>(QelAlloc(static_cast<size_t>(newSize))) : nullptr;
    if (!block) {
        m_width = m_height = m_bytesPerRow = 0;
        return false;
    }
    m_owned = block;
    m_ownedSize = static_cast<size_t>(newSize);
    // With rows of -400 bytes and a height of 50, row 0 starts at block + 19600 and row 49 at
    // block + 0.
    m_pixels = bytesPerRow >= 0 ? block : block + static_cast<size_t>(Magnitude(bytesPerRow)) * (height - 1);
    return true;
}

bool QelImage::SetSize(int width, int height, int bytesPerRow)
{
    PixelFormat format = m_format;
    return Create(width, height, format, bytesPerRow);
}

QelImage& QelImage::operator=(const QelImage& other)
{
    if (this == &other)
        return *this;
    ShowPixels(other.m_pixels, other.m_width, other.m_height, other.m_format, other.m_bytesPerRow);
    return *this;
}

void QelImage::ViewRect(const QelImage& other, int x, int y, int width, int height)
{
    // A view stores no bit offset, so below 8 bits per pixel x has to be a multiple of the pixels
    // per byte for the view to start at that pixel.
    uint8_t* pixels = other.m_pixels + static_cast<int64_t>(x) * other.m_format.GetBitsPerPixel() / 8 +
                      static_cast<int64_t>(y) * other.m_bytesPerRow;
    ShowPixels(pixels, width, height, other.m_format, other.m_bytesPerRow);
}

void QelImage::ShowPixels(uint8_t* pixels, int width, int height, const PixelFormat& format, int bytesPerRow)
{
    // A view of (part of) this image's own block keeps the block alive;
    // freeing it would leave the view dangling.
    if (!OwnsAddress(pixels))
        FreeOwned();
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_format = format;
    m_bytesPerRow = bytesPerRow;
}

void QelImage::ClampCoords(int& x, int& y, unsigned flags) const
{
    // Without this exit Wrap would divide by zero and Clamp would return -1 for a size of 0.
    if (m_width <= 0 || m_height <= 0) {
        x = y = 0;
        return;
    }
    if (flags & kQelImageWrapEdges) {
        x = Wrap(x, m_width);
        y = Wrap(y, m_height);
    } else {
        x = Clamp(x, m_width);
        y = Clamp(y, m_height);
    }
}

// The coordinates are changed only when wrapping. Otherwise they are just tested, so a write
// outside is dropped instead of landing on the edge as a clamped read does.
bool QelImage::CheckCoords(int& x, int& y, unsigned flags) const
{
    if (IsEmpty())
        return false;
    if (flags & kQelImageWrapEdges) {
        x = Wrap(x, m_width);
        y = Wrap(y, m_height);
        return true;
    }
    return x >= 0 && x < m_width && y >= 0 && y < m_height;
}

uint8_t* QelImage::PixelAddress(int x, int y) const
{
    return m_pixels + static_cast<int64_t>(x) * m_format.GetBitsPerPixel() / 8 +
           static_cast<int64_t>(y) * m_bytesPerRow;
}

uint32_t QelImage::GetPixelValue(int x, int y, unsigned flags) const
{
    // ClampCoords would turn any position in an empty image into (0, 0), where there may be no
    // memory to read.
    if (IsEmpty())
        return 0;
    ClampCoords(x, y, flags);
    const int bits = m_format.GetBitsPerPixel();
    const uint8_t* p = PixelAddress(x, y);
    switch (bits) {
    case 1:
    case 2:
    case 4: {
        // A 4-bit pixel at x = 3 lies in byte 3 * 4 / 8 = 1 with shift 4 * (3 % 2) = 4, the high
        // half of that byte.
        int shift = bits * (x % (8 / bits));
        return (p[0] >> shift) & ((1u << bits) - 1);
    }
    case 8: return p[0];
    case 16: return static_cast<uint32_t>(p[0] | p[1] << 8);
    case 24: return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    // Assembled byte by byte, lowest first, so neither alignment nor the host's byte order
    // matters. The casts keep the top byte from being shifted into the sign bit of an int.
    case 32: return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                    static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    default: return 0;
    }
}

uint64_t QelImage::GetPixelValue64(int x, int y, unsigned flags) const
{
    if (IsEmpty())
        return 0;
    const int bytes = m_format.GetBytesPerPixel();
    if (bytes <= 4)
        return GetPixelValue(x, y, flags);
    if (bytes != 6 && bytes != 8)
        return 0;
    ClampCoords(x, y, flags);
    const uint8_t* p = PixelAddress(x, y);
    uint64_t value = 0;
    // Starts at the highest byte, so the six bytes 11 22 33 44 55 66 (hex) become 0x665544332211.
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

// The coordinates must already have passed CheckCoords. Value bits beyond the pixel's width are
// dropped.
void QelImage::StoreValue(int x, int y, uint64_t value)
{
    const int bits = m_format.GetBitsPerPixel();
    uint8_t* p = PixelAddress(x, y);
    int bytes = 0;
    switch (bits) {
    case 1:
    case 2:
    case 4: {
        int shift = bits * (x % (8 / bits));
        unsigned mask = ((1u << bits) - 1) << shift;
        // Only this pixel's bits change. For 4 bits at x = 3 the mask is 0xF0, and the neighbour
        // in the low half survives.
        p[0] = static_cast<uint8_t>((p[0] & ~mask) | ((static_cast<unsigned>(value) << shift) & mask));
        return;
    }
    case 8: bytes = 1; break;
    case 16: bytes = 2; break;
    case 24: bytes = 3; break;
    case 32: bytes = 4; break;
    case 48: bytes = 6; break;
    case 64: bytes = 8; break;
    default: return;
    }
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void QelImage::SetPixelValue(int x, int y, uint32_t value, unsigned flags)
{
    // A 32-bit value cannot fill a deeper pixel, so such formats are left untouched.
    // SetPixelValue64 serves them.
    if (!CheckCoords(x, y, flags) || m_format.GetBitsPerPixel() > 32)
        return;
    StoreValue(x, y, value);
}

void QelImage::SetPixelValue64(int x, int y, uint64_t value, unsigned flags)
{
    if (!CheckCoords(x, y, flags))
        return;
    // The value already is a pixel of this format: store it as it is, also
    // for formats of up to 32 bits, whose trip through 8-bit ARGB would lose
    // the low byte of 16-bit samples.
    StoreValue(x, y, value);
}

// Formats of up to 32 bits take the direct conversion, deeper ones go through the 64-bit value.
// For an empty image the result is the conversion of pixel value 0.
uint32_t QelImage::GetPixelArgb(int x, int y, unsigned flags) const
{
    if (m_format.GetBitsPerPixel() <= 32)
        return PixelToArgb(GetPixelValue(x, y, flags), m_format);
    return static_cast<uint32_t>(ConvertPixelValue(GetPixelValue64(x, y, flags), m_format, kPixelFormatArgb32));
}

uint64_t QelImage::GetPixelArgb64(int x, int y, unsigned flags) const
{
    return ConvertPixelValue(GetPixelValue64(x, y, flags), m_format, PixelFormat(kPixelFormatArgb64));
}

void QelImage::SetPixelArgb(int x, int y, uint32_t argb, unsigned flags)
{
    // The colour is converted to the image's own format first, because both setters store their
    // value unconverted.
    if (m_format.GetBitsPerPixel() <= 32)
        SetPixelValue(x, y, ArgbToPixel(argb, m_format), flags);
    else
        SetPixelValue64(x, y, ConvertPixelValue(argb, PixelFormat(kPixelFormatArgb32), m_format), flags);
}

void QelImage::SetPixelArgb64(int x, int y, uint64_t argb, unsigned flags)
{
    SetPixelValue64(x, y, ConvertPixelValue(argb, PixelFormat(kPixelFormatArgb64), m_format), flags);
}
