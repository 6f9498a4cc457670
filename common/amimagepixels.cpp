// Pixel access of the document image: oriented spans for the line caches,
// single pixels, bicubic sampling, and scaled and 1:1 drawing into display
// images.
//
// Orientation. A pixel (X, Y) of the oriented crop (x0, y0, w, h) comes
// from the source pixel (x0 + ox (w - 1) + a X + c Y, y0 + oy (h - 1) +
// b X + d Y), with the coefficients of kOrientationTable per orientation
// code. Codes 0, 2, 4 and 6 read one source line per view line (forwards or
// backwards), the odd codes one source column. Formats of 1, 2 and 4 bits
// per pixel are packed low bits first; spans of them are unpacked into an
// aligned row before conversion and packed back at their bit offset, so a
// span may start at any pixel.
//
// Sampling positions are fixed point with 12 fractional bits.
#include "common/amimage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cache/memcache.h"
#include "common/amimagereader.h"
#include "foundation/blitflags.h"
#include "foundation/convertrow.h"
#include "foundation/qelimage.h"

namespace {

// ox and oy are 0 or 1 and pick the crop corner that view pixel (0, 0) comes from; a and b are the
// source step for one pixel to the right, c and d the step for one line down. In each row exactly
// one of a and b is nonzero, so a view line follows a source line or a source column and never a
// diagonal.
struct OrientationRow {
    int ox, oy, a, b, c, d;
};

// Worked example for code 1 with a crop at (0, 0), 3 wide and 2 high, which gives a view 2 wide
// and 3 high: view (0, 0) comes from source (0, 1), view (1, 0) from (0, 0) and view (0, 1) from
// (1, 1). The order of the rows is the orientation code, which indexes the table directly.
constexpr OrientationRow kOrientationTable[8] = {
    {0, 0, 1, 0, 0, 1},   // as stored
    {0, 1, 0, -1, 1, 0},  // 90 degrees clockwise
    {1, 1, -1, 0, 0, -1}, // 180 degrees
    {1, 0, 0, 1, -1, 0},  // 90 degrees anticlockwise
    {1, 0, -1, 0, 0, 1},  // mirrored
    {1, 1, 0, -1, -1, 0}, // mirrored, then 90 degrees clockwise
    {0, 1, 1, 0, 0, -1},  // mirrored, then 180 degrees
    {0, 0, 0, 1, 1, 0},   // mirrored, then 90 degrees anticlockwise
};

constexpr int kFixedShift = 12;
constexpr int64_t kFixedOne = 1 << kFixedShift;
// Bits 5-7 of the flags: smoothing asked.
constexpr unsigned kSmoothingBits = kSampleInterpolate;
// Bit 20: transparency of 256, load only.
constexpr unsigned kLoadOnly = 1u << 20;

// The pixel layouts this code can move: whole bytes, or 1, 2 or 4 bits.
bool IsMovableDepth(int bits)
{
    // Depths of 8, 24 or 48 bits pass, 0 and 12 do not. The callers rely on this to use inBits / 8
    // as a byte count once the packed depths are handled.
    return bits == 1 || bits == 2 || bits == 4 || (bits >= 8 && bits % 8 == 0);
}

// Rounds up to whole bytes, so five pixels of 2 bits (10 bits) take 2 bytes.
size_t RowBytes(int count, int bits)
{
    return (static_cast<size_t>(count) * static_cast<size_t>(bits) + 7) / 8;
}

// Meant for the packed depths only: 1, 2 and 4 bits give 1, 3 and 15.
unsigned PackedMask(int bits)
{
    return (1u << bits) - 1;
}

// Field of the pixel at a bit position of a packed row.
unsigned ReadPacked(const uint8_t* row, uint64_t bitPosition, int bits)
{
    return (row[bitPosition / 8] >> (bitPosition % 8)) & PackedMask(bits);
}

// Changes only the bits of the one pixel and keeps its neighbours in the same byte, which lets a
// span begin or end in the middle of a byte. With 2 bits at position 10, the byte is row[1], the
// shift 2 and the bits replaced are 0x0C.
void WritePacked(uint8_t* row, uint64_t bitPosition, int bits, unsigned value)
{
    const unsigned shift = static_cast<unsigned>(bitPosition % 8);
    uint8_t& byte = row[bitPosition / 8];
    byte = static_cast<uint8_t>((byte & ~(PackedMask(bits) << shift)) | ((value & PackedMask(bits)) << shift));
}

// C++ division rounds towards zero, which would make positions just left of or above the image
// fall into pixel 0. This rounds down instead: -1 / 4096 gives -1 here, not 0.
int64_t FloorDiv(int64_t value, int64_t divisor)
{
    int64_t q = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --q;
    return q;
}

// Positions 0 to 4095 are pixel 0, 4096 starts pixel 1 and -1 belongs to pixel -1.
int FixedToPixel(int64_t position)
{
    return static_cast<int>(FloorDiv(position, kFixedOne));
}

// The size must be at least 1, as std::clamp needs a lower bound no greater than the upper one.
int ClampIndex(int64_t value, int size)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, size - 1));
}

} // namespace

// ---- Lines -----------------------------------------------------------------------

void DocumentImage::PrepareLines(Reader& reader, bool force)
{
    // The owner records what the cached lines depend on: source, width, format and transform. As
    // long as it matches, the lines stay; when one of these differs the cache is set up anew. A
    // changed colour profile is not part of this comparison, but Reader::SetSourceProfile resets
    // the owner, so that the next call here finds a mismatch.
    LineCacheOwner owner;
    owner.source = m_source ? m_source->GetSerial() : 0;
    owner.width = static_cast<uint32_t>(std::max(0, GetCropRectSize().width));
    owner.format = reader.format;
    owner.transformGeneration = m_transform.GetGeneration();
    if (force || owner != reader.lines->GetOwner()) {
        reader.lines->Setup(owner.width, reader.format, 0);
        reader.lines->SetOwner(owner);
    }
}

void DocumentImage::ResetLineCache()
{
    // Both readers serve the same source and transform, so both caches are dropped together, even
    // if their owners still match.
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    PrepareLines(*m_work, true);
    PrepareLines(*m_draw, true);
}

// The address of the cache tells which reader the span is for, and thereby the format and profile
// to convert with. The span is written in that reader's format at the bit offset of span.x.
bool DocumentImage::FillLines(LineCache& lines, const LineRequest& span, uint8_t* destination)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    if (&lines == m_work->lines.get())
        return ReadOrientedPixelsFor(*m_work, span.x, span.y, span.count, destination);
    if (&lines == m_draw->lines.get())
        return ReadOrientedPixelsFor(*m_draw, span.x, span.y, span.count, destination);
    // A line cache of someone else's (a job's own): its format, no profile.
    Reader reader;
    // This temporary reader has no lines and useProfile is false, so the conversion below depends
    // on the two pixel formats alone.
    reader.format = lines.GetPixelFormat();
    return ReadOrientedPixelsFor(reader, span.x, span.y, span.count, destination);
}

const uint8_t* DocumentImage::GetPixelsFor(Reader& reader, int x, int y, int count)
{
    if (!m_source)
        return nullptr;
    // The bounds are those of the oriented view, not of the source. The sum is made in 64 bits
    // because x + count could overflow an int.
    const CropSize view = GetCroppedSize();
    if (x < 0 || y < 0 || count <= 0 || y >= view.height || static_cast<int64_t>(x) + count > view.width)
        return nullptr;
    // The cache has to be checked before each request, since the transform, source or format may
    // have changed since the last one. The pointer returned belongs to the reader's line cache,
    // not to the caller.
    PrepareLines(reader, false);
    LineRequest request;
    request.x = x;
    request.y = y;
    request.count = count;
    return reader.lines->GetLine(*this, request);
}

const uint8_t* DocumentImage::GetPixels(int x, int y, int count)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    return GetPixelsFor(*m_work, x, y, count);
}

bool DocumentImage::ReadOrientedPixels(int x, int y, int count, uint8_t* destination)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    return ReadOrientedPixelsFor(*m_work, x, y, count, destination);
}

// Fills a span in two stages: the source pixels are brought into a forward row in their own
// format, then that row is converted or copied into the reader's format. All checks come before
// the destination is touched. For packed output the destination is the byte that holds pixel x,
// and bits outside the span are kept.
bool DocumentImage::ReadOrientedPixelsFor(Reader& reader, int x, int y, int count, uint8_t* destination)
{
    const SourceLines* source = m_source.get();
    if (!source || !destination || count <= 0)
        return false;
    const PixelFormat& inFormat = source->GetPixelFormat();
    const PixelFormat& outFormat = reader.format;
    if (!inFormat.IsValid() || !outFormat.IsValid())
        return false;
    const int inBits = inFormat.GetBitsPerPixel();
    const int outBits = outFormat.GetBitsPerPixel();
    if (!IsMovableDepth(inBits) || !IsMovableDepth(outBits))
        return false;

    // The crop must lie in the decoded source (a file changed since its
    // description was read has no such guarantee).
    const IntRect crop = m_transform.GetAspectCropRect();
    if (crop.x < 0 || crop.y < 0 || crop.width <= 0 || crop.height <= 0 ||
        static_cast<int64_t>(crop.x) + crop.width > source->GetWidth() ||
        static_cast<int64_t>(crop.y) + crop.height > source->GetHeight())
        return false;
    const int code = m_transform.GetOrientation();
    const bool odd = code % 2 == 1;
    // A quarter turn swaps the sides, so for odd codes x runs over the height of the crop and y
    // over its width.
    const int viewWidth = odd ? crop.height : crop.width;
    const int viewHeight = odd ? crop.width : crop.height;
    if (x < 0 || y < 0 || y >= viewHeight || static_cast<int64_t>(x) + count > viewWidth)
        return false;

    const OrientationRow& t = kOrientationTable[code];
    // Source position of view pixel (x, y) and its step per view pixel.
    const int sx0 = crop.x + t.ox * (crop.width - 1) + t.a * x + t.c * y;
    const int sy0 = crop.y + t.oy * (crop.height - 1) + t.b * x + t.d * y;

    // The span in the source format, aligned at bit 0 (or read in place
    // when it lies forwards in whole bytes on one source line).
    const uint8_t* in = nullptr;
    // Only codes 0 and 6 step one pixel to the right in the source, so only their rows can be used
    // as they lie. Packed pixels are gathered even then, because the span may start inside a byte
    // while the converter gets a row that starts at bit 0.
    if (t.b == 0 && t.a == 1 && inBits % 8 == 0) {
        in = source->GetLinePointer(sx0, sy0);
    } else {
        reader.gathered.assign(RowBytes(count, inBits), 0);
        uint8_t* gathered = reader.gathered.data();
        const size_t pixelBytes = static_cast<size_t>(inBits / 8);
        for (int i = 0; i < count; ++i) {
            const int sx = sx0 + t.a * i;
            const int sy = sy0 + t.b * i;
            const uint8_t* pixel = source->GetLinePointer(sx, sy);
            if (!pixel)
                return false;
            if (inBits >= 8) {
                std::memcpy(gathered + i * pixelBytes, pixel, pixelBytes);
            } else {
                // The line pointer leads to the byte that holds the pixel, so only the bit
                // position within that byte is left to add: source pixel 5 at 2 bits starts at bit
                // 10 of the line, which is bit 2 here.
                const unsigned value = ReadPacked(pixel, static_cast<uint64_t>(sx) * inBits % 8, inBits);
                WritePacked(gathered, static_cast<uint64_t>(i) * inBits, inBits, value);
            }
        }
        in = gathered;
    }
    if (!in)
        return false;

    // Into the working format: whole bytes straight into the destination,
    // packed pixels through an aligned row placed at their bit offset.
    const bool convert = !SamePixelFormat(inFormat, outFormat) || reader.HasProfile();
    if (outBits % 8 == 0) {
        if (convert)
            return reader.Convert(in, destination, inFormat, count);
        std::memmove(destination, in, RowBytes(count, outBits));
        return true;
    }
    const uint8_t* aligned = in;
    if (convert) {
        reader.converted.assign(RowBytes(count, outBits), 0);
        if (!reader.Convert(in, reader.converted.data(), inFormat, count))
            return false;
        aligned = reader.converted.data();
    }
    // Pixel x = 3 at 4 bits starts at bit 12 of its line, so it goes to bit 4 of the first
    // destination byte. The row being read starts at bit 0, hence the different positions on the
    // two sides.
    const uint64_t offset = static_cast<uint64_t>(x) * outBits % 8;
    for (int i = 0; i < count; ++i)
        WritePacked(destination, offset + static_cast<uint64_t>(i) * outBits, outBits,
                    ReadPacked(aligned, static_cast<uint64_t>(i) * outBits, outBits));
    return true;
}

// ---- Single pixels -------------------------------------------------------------------

bool DocumentImage::ClampCoordinates(int& x, int& y, unsigned flags) const
{
    const CropSize view = GetCroppedSize();
    if (view.width <= 0 || view.height <= 0)
        return false;
    if (flags & kQelImageWrapEdges) {
        // The remainder of a negative number is negative in C++, so the width is added before a
        // second remainder: with a width of 10, x = -1 becomes -1, then 9.
        x = static_cast<int>(((x % view.width) + view.width) % view.width);
        y = static_cast<int>(((y % view.height) + view.height) % view.height);
    } else {
        x = std::clamp(x, 0, view.width - 1);
        y = std::clamp(y, 0, view.height - 1);
    }
    return true;
}

// Returns the raw value in the reader's format, without conversion. 0 also stands for an empty
// view, a line that could not be had and depths over 32 bits, so a caller cannot tell these from a
// pixel of value 0.
uint32_t DocumentImage::PixelValueFor(Reader& reader, int x, int y, unsigned flags)
{
    if (!ClampCoordinates(x, y, flags))
        return 0;
    // x is now the adjusted coordinate, and the bit offset below must use the same one as this
    // request.
    const uint8_t* p = GetPixelsFor(reader, x, y, 1);
    if (!p)
        return 0;
    const int bits = reader.format.GetBitsPerPixel();
    switch (bits) {
    case 1:
    case 2:
    case 4:
        return ReadPacked(p, static_cast<uint64_t>(x) * bits % 8, bits);
    case 8:
        return p[0];
    case 16: {
        uint16_t v;
        // Copied rather than read through a cast pointer, which would need an aligned address.
        std::memcpy(&v, p, 2);
        return v;
    }
    case 24:
        return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    case 32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

uint64_t DocumentImage::PixelValue64For(Reader& reader, int x, int y, unsigned flags)
{
    // Depths other than 48 and 64 bits take the 32 bit path; an invalid format is treated as depth
    // 0 and goes the same way.
    const int bits = reader.format.IsValid() ? reader.format.GetBitsPerPixel() : 0;
    if (bits != 48 && bits != 64)
        return PixelValueFor(reader, x, y, flags);
    if (!ClampCoordinates(x, y, flags))
        return 0;
    const uint8_t* p = GetPixelsFor(reader, x, y, 1);
    if (!p)
        return 0;
    if (bits == 64) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    // Three 16 bit words, the first in the low bits; the upper 16 bits of the result stay 0.
    uint16_t w[3];
    std::memcpy(w, p, 6);
    return w[0] | (static_cast<uint64_t>(w[1]) << 16) | (static_cast<uint64_t>(w[2]) << 32);
}

uint32_t DocumentImage::PixelArgbFor(Reader& reader, int x, int y, unsigned flags)
{
    const PixelFormat& format = reader.format;
    if (!format.IsValid())
        return 0;
    // Deep pixels do not fit the 32 bit value path, so they are fetched with 64 bits and reduced
    // to ARGB from there.
    if (format.GetBitsPerPixel() > 32)
        return static_cast<uint32_t>(
            ConvertPixelValue(PixelValue64For(reader, x, y, flags), format, PixelFormat(kDrawAlphaFormat)));
    return PixelToArgb(PixelValueFor(reader, x, y, flags), format);
}

// Weights the 4 by 4 pixels around the position, from one before the containing pixel to two after
// it. Neighbours outside the view are wrapped or clamped by ClampCoordinates, so edges need no
// special case.
uint32_t DocumentImage::SampleBicubicFor(Reader& reader, int x, int y, unsigned flags)
{
    // Rounding down keeps the fraction between 0 and 4095 for negative positions too: x = -1024
    // gives pixel -1 and fraction 3072, while x = 6144 gives pixel 1 and fraction 2048.
    const int ix = FixedToPixel(x), iy = FixedToPixel(y);
    const int fx = x - ix * static_cast<int>(kFixedOne);
    const int fy = y - iy * static_cast<int>(kFixedOne);
    const unsigned selector = KernelSelectorOf(flags);
    int64_t sums[4] = {0, 0, 0, 0};
    for (int j = -1; j <= 2; ++j) {
        // The kernel takes distances with 16 fractional bits, hence the factor 16 for the 12 bit
        // fraction. At fraction 2048 the four distances are -98304, -32768, 32768 and 98304, that
        // is -1.5, -0.5, 0.5 and 1.5 pixels.
        const int64_t wy = SampleKernelWeight(j * 65536 - fy * 16, selector);
        for (int i = -1; i <= 2; ++i) {
            const int64_t wx = SampleKernelWeight(i * 65536 - fx * 16, selector);
            const int64_t weight = FloorDiv(wx * wy, 1 << 10);
            if (weight == 0)
                continue;
            const uint32_t argb = PixelArgbFor(reader, ix + i, iy + j, flags);
            for (int c = 0; c < 4; ++c)
                sums[c] += static_cast<int64_t>((argb >> (8 * c)) & 0xFF) * weight;
        }
    }
    uint32_t result = 0;
    // The divisions by 1 << 10 and 1 << 18 together take off 28 bits, the scale of the product of
    // the two weights. The clamp keeps an overshoot of the weighted sum from spilling into the
    // next channel.
    for (int c = 0; c < 4; ++c)
        result |= static_cast<uint32_t>(std::clamp<int64_t>(FloorDiv(sums[c], 1 << 18), 0, 255)) << (8 * c);
    return result;
}

// The public pixel functions take the lock and read through the working reader, while the drawing
// functions use the draw reader. Each has its own format and lines, so drawing in a display format
// does not replace the working lines.
uint32_t DocumentImage::GetPixelValue(int x, int y, unsigned flags)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    return PixelValueFor(*m_work, x, y, flags);
}

uint64_t DocumentImage::GetPixelValue64(int x, int y, unsigned flags)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    return PixelValue64For(*m_work, x, y, flags);
}

uint32_t DocumentImage::GetPixelArgb(int x, int y, unsigned flags)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    return PixelArgbFor(*m_work, x, y, flags);
}

uint32_t DocumentImage::SampleBicubic(int x, int y, unsigned flags)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    return SampleBicubicFor(*m_work, x, y, flags);
}

// ---- Drawing ------------------------------------------------------------------------------

bool DocumentImage::DrawScaled(const FloatRect& source, QelImage& destination, int x, int y, int width, int height,
                               unsigned flags)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    Reader& reader = *m_draw;
    // The load comes before the early returns, so a draw that shows nothing still prepares the
    // reader. It also has to come before the decisions below, which depend on the reader's format.
    if (!LoadFor(reader, GetDrawPixelFormat(destination.GetFormat()), true, false))
        return false;
    if (TransparencyOf(flags) > 255)
        return true;
    const int destWidth = destination.GetWidth(), destHeight = destination.GetHeight();
    if (width <= 0 || height <= 0 || destination.IsEmpty() || x >= destWidth || y >= destHeight ||
        static_cast<int64_t>(x) + width <= 0 || static_cast<int64_t>(y) + height <= 0)
        return true;
    const CropSize view = GetCroppedSize();
    if (view.width <= 0 || view.height <= 0)
        return true;

    int64_t sx = static_cast<int64_t>(std::floor(source.x * kFixedOne + 0.5));
    int64_t sy = static_cast<int64_t>(std::floor(source.y * kFixedOne + 0.5));
    // The step is the source distance per destination pixel: 100 source pixels over 200 give 2048,
    // half a pixel, so destination pixel 3 reads position 6144 and thus column 1. Positions are
    // later computed as start plus n times step. A negative source extent gives a negative step,
    // which mirrors the drawing.
    const int64_t stepX = static_cast<int64_t>(std::floor(source.width * kFixedOne + 0.5)) / width;
    const int64_t stepY = static_cast<int64_t>(std::floor(source.height * kFixedOne + 0.5)) / height;
    // A part cut off at the left or top moves the source start by as many steps, so the visible
    // part keeps its place and scale. With x = -10 the drawing starts ten steps into the source.
    if (x < 0) {
        sx += static_cast<int64_t>(-x) * stepX;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sy += static_cast<int64_t>(-y) * stepY;
        height += y;
        y = 0;
    }
    width = std::min(width, destWidth - x);
    height = std::min(height, destHeight - y);

    const PixelFormat& drawFormat = reader.format;
    const PixelFormat& destFormat = destination.GetFormat();
    const bool sourceAlpha = m_info.GetPixelFormat().HasAlpha();
    const bool alphaApplies = (flags & kBlendAlpha) && drawFormat.HasAlpha();
    const int destBits = destFormat.GetBitsPerPixel();
    // Pixels may be copied unchanged only if the layouts agree apart from alpha and neither
    // smoothing, a blend mode nor alpha changes them. Packed destinations are left out because the
    // loop below moves whole bytes.
    const bool direct = drawFormat.EqualsIgnoringAlpha(destFormat) && (flags & kSmoothingBits) == 0 &&
                        BlendModeOf(flags) == 0 && !alphaApplies && destBits % 8 == 0 && destBits > 0;
    const bool alphaPath = !direct && drawFormat.IsIndex(kDrawAlphaFormat) && sourceAlpha && (flags & kBlendAlpha) &&
                           (destFormat.IsIndex(kPixelFormatBgr24) || destFormat.IsIndex(kPixelFormatRgb24));

    if (direct || alphaPath) {
        const size_t sourceBytes = static_cast<size_t>(drawFormat.GetBitsPerPixel() / 8);
        const size_t destBytes = static_cast<size_t>(destBits / 8);
        const int first = ClampIndex(FixedToPixel(sx), view.width);
        const int last = ClampIndex(FixedToPixel(sx + static_cast<int64_t>(width - 1) * stepX), view.width);
        // With a mirrored source the last column lies left of the first. Ordering them gives one
        // span that covers the whole row, so the cache is asked once per line and the columns are
        // found relative to low.
        const int low = std::min(first, last), high = std::max(first, last);
        for (int j = 0; j < height; ++j) {
            const int line = ClampIndex(FixedToPixel(sy + static_cast<int64_t>(j) * stepY), view.height);
            const uint8_t* pixels = GetPixelsFor(reader, low, line, high - low + 1);
            // A line that cannot be read leaves its destination row as it was, and the drawing
            // goes on with the next one.
            if (!pixels)
                continue;
            uint8_t* row = destination.GetPixels() + static_cast<int64_t>(y + j) * destination.GetBytesPerRow() +
                           static_cast<int64_t>(x) * destBytes;
            for (int n = 0; n < width; ++n, row += destBytes) {
                const int column = ClampIndex(FixedToPixel(sx + static_cast<int64_t>(n) * stepX), view.width);
                const uint8_t* s = pixels + static_cast<size_t>(column - low) * sourceBytes;
                if (direct) {
                    std::memcpy(row, s, std::min(sourceBytes, destBytes));
                    continue;
                }
                // "32 bit ARGB" lies as blue, green, red, alpha in memory;
                // format 19 takes red, green, blue, format 20 blue, green, red.
                const unsigned alpha = s[3];
                const bool redFirst = destFormat.IsIndex(kPixelFormatBgr24);
                for (int c = 0; c < 3; ++c) {
                    const unsigned value = redFirst ? s[2 - c] : s[c];
                    row[c] = static_cast<uint8_t>((row[c] * (255 - alpha) + value * alpha) / 256);
                }
            }
        }
        return true;
    }

    const bool smooth = (flags & kSmoothingBits) != 0;
    // The general path works pixel by pixel in ARGB and leaves blending and the destination format
    // to BlendPixelArgb. Smoothing passes the fixed point position on; otherwise the position is
    // first reduced to a pixel.
    for (int j = 0; j < height; ++j) {
        const int64_t py = sy + static_cast<int64_t>(j) * stepY;
        for (int n = 0; n < width; ++n) {
            const int64_t px = sx + static_cast<int64_t>(n) * stepX;
            const uint32_t argb = smooth ? SampleBicubicFor(reader, static_cast<int>(px), static_cast<int>(py), flags)
                                         : PixelArgbFor(reader, FixedToPixel(px), FixedToPixel(py), flags);
            destination.BlendPixelArgb(x + n, y + j, argb, flags);
        }
    }
    return true;
}

bool DocumentImage::CopyToImage(const IntRect& source, QelImage& destination, int x, int y, unsigned flags)
{
    QelThreadLocker hold(m_lock, __LINE__, __FILE__);
    Reader& reader = *m_draw;
    if (!LoadFor(reader, GetDrawPixelFormat(destination.GetFormat()), true, false))
        return false;
    if (flags & kLoadOnly)
        return true;
    const CropSize view = GetCroppedSize();
    int sx = source.x, sy = source.y;
    int64_t width = source.width, height = source.height;
    // Never outside the view, nor outside the destination: a cut on one
    // side moves the other by as much.
    if (sx < 0) {
        x -= sx;
        width += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        height += sy;
        sy = 0;
    }
    if (x < 0) {
        sx -= x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        height += y;
        y = 0;
    }
    // Both starts are now at least 0, so only the far ends remain to be limited. A rectangle
    // wholly outside ends with a width or height of 0 or less and draws nothing.
    width = std::min<int64_t>({width, static_cast<int64_t>(destination.GetWidth()) - x,
                               static_cast<int64_t>(view.width) - sx});
    height = std::min<int64_t>({height, static_cast<int64_t>(destination.GetHeight()) - y,
                                static_cast<int64_t>(view.height) - sy});
    if (width <= 0 || height <= 0 || destination.IsEmpty())
        return true;

    const PixelFormat& drawFormat = reader.format;
    const PixelFormat& destFormat = destination.GetFormat();
    const int drawBits = drawFormat.GetBitsPerPixel(), destBits = destFormat.GetBitsPerPixel();
    const bool alphaApplies = (flags & kBlendAlpha) && drawFormat.HasAlpha();
    // Whole rows are copied at once here, so besides the layout the pixel sizes must be equal.
    const bool direct = drawFormat.EqualsIgnoringAlpha(destFormat) && BlendModeOf(flags) == 0 &&
                        TransparencyOf(flags) == 0 && !alphaApplies && destBits % 8 == 0 && destBits > 0 &&
                        drawBits == destBits;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (direct) {
        const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(destBits / 8);
        for (int j = 0; j < h; ++j) {
            const uint8_t* pixels = GetPixelsFor(reader, sx, sy + j, w);
            if (!pixels)
                continue;
            uint8_t* row = destination.GetPixels() + static_cast<int64_t>(y + j) * destination.GetBytesPerRow() +
                           static_cast<int64_t>(x) * (destBits / 8);
            std::memcpy(row, pixels, bytes);
        }
        return true;
    }
    // Going through ARGB would cut deep channels to 8 bits, so values are converted directly
    // between the two formats. This holds only without flags, as blending is done on ARGB values.
    const bool deep = (drawBits > 32 || destBits > 32) && flags == 0;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (deep) {
                const uint64_t value = PixelValue64For(reader, sx + i, sy + j, 0);
                destination.SetPixelValue64(x + i, y + j, ConvertPixelValue(value, drawFormat, destFormat));
            } else {
                destination.BlendPixelArgb(x + i, y + j, PixelArgbFor(reader, sx + i, sy + j, flags), flags);
            }
        }
    }
    return true;
}
