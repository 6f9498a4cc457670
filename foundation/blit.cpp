// Writing single pixels with blending, and 1:1 copies of rectangles
// between images with format conversion.
#include "foundation/blend32.h"
#include "foundation/convertrow.h"
#include "foundation/memory.h"
#include "foundation/qelimage.h"

using namespace blend32;

void QelImage::BlendPixelArgb(int x, int y, uint32_t argb, unsigned flags)
{
    const uint32_t transparency = TransparencyOf(flags);
    if (transparency >= 256 || !CheckCoords(x, y, flags))
        return;
    if ((flags & (kBlendModeMask | kBlendAlpha)) == 0 && transparency == 0) {
        SetPixelArgb(x, y, argb);
        return;
    }
    const uint32_t present = GetPixelArgb(x, y);
    const uint32_t combined = Combine(BlendModeOf(flags), argb, present);
    uint32_t result = combined;
    if (flags & kBlendAlpha) {
        // The drawn colour's own alpha decides, not that of the combination.
        const uint32_t alpha = ScaledAlpha(argb >> 24, transparency);
        if (alpha == 0)
            return;
        result = Mix(combined, present, alpha + 1, 255 - alpha);
    } else if (transparency != 0) {
        result = Mix(combined, present, 256 - transparency, transparency);
    }
    SetPixelArgb(x, y, result);
}

void QelImage::BlendPixelArgb64(int x, int y, uint64_t argb, unsigned flags)
{
    const uint32_t transparency = TransparencyOf(flags);
    if (transparency >= 256)
        return;
    if (m_format.GetBitsPerChannel() <= 8 || BlendModeOf(flags) != BlendCopy) {
        const uint64_t argb32 = ConvertPixelValue(argb, kPixelFormatArgb64, kPixelFormatArgb32);
        BlendPixelArgb(x, y, static_cast<uint32_t>(argb32), flags);
        return;
    }
    if (!CheckCoords(x, y, flags))
        return;
    if ((flags & kBlendAlpha) == 0 && transparency == 0) {
        SetPixelArgb64(x, y, argb);
        return;
    }
    const uint64_t present = GetPixelArgb64(x, y);
    uint64_t ws, wp, scale;
    if (flags & kBlendAlpha) {
        const uint64_t alpha = ScaledAlpha(static_cast<uint32_t>(argb >> 48), transparency);
        if (alpha == 0)
            return;
        ws = alpha + 1;
        wp = 0xFFFF - alpha;
        scale = 16;
    } else {
        ws = 256 - transparency;
        wp = transparency;
        scale = 8;
    }
    uint64_t result = 0;
    for (int shift = 0; shift < 64; shift += 16) {
        const uint64_t c = (argb >> shift) & 0xFFFF, p = (present >> shift) & 0xFFFF;
        result |= ((c * ws + p * wp) >> scale) << shift;
    }
    SetPixelArgb64(x, y, result);
}

namespace {

// A rectangle of pixels to copy after clipping: the source origin, the
// destination origin and the size.
struct BlitSpan {
    int sx, sy, dx, dy, width, height;
};

// Cuts the span so that it lies inside both images; false when nothing is
// left. Reading outside the source would run off its rows (or off the
// block) in the byte-copy paths, so the source is clipped as well as the
// destination.
bool ClipSpan(BlitSpan& s, int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
{
    auto clip = [](int& from, int& to, int& length, int fromSize, int toSize) {
        if (length <= 0)
            return false;
        int64_t f = from, t = to, n = length;
        if (f < 0) {
            t -= f;
            n += f;
            f = 0;
        }
        if (t < 0) {
            f -= t;
            n += t;
            t = 0;
        }
        if (f + n > fromSize)
            n = fromSize - f;
        if (t + n > toSize)
            n = toSize - t;
        if (n <= 0)
            return false;
        from = static_cast<int>(f);
        to = static_cast<int>(t);
        length = static_cast<int>(n);
        return true;
    };
    return clip(s.sx, s.dx, s.width, sourceWidth, destinationWidth) &&
           clip(s.sy, s.dy, s.height, sourceHeight, destinationHeight);
}

}  // namespace

void QelImage::BlitRect(const IntRect& source, QelImage& destination, int x, int y, unsigned flags) const
{
    if (IsEmpty() || destination.IsEmpty())
        return;
    const uint32_t transparency = TransparencyOf(flags);
    if (transparency >= 256)
        return;
    BlitSpan span{source.x, source.y, x, y, source.width, source.height};
    if (!ClipSpan(span, m_width, m_height, destination.m_width, destination.m_height))
        return;

    const PixelFormat& in = m_format;
    const PixelFormat& out = destination.m_format;
    const unsigned mode = BlendModeOf(flags);
    const bool alpha = (flags & kBlendAlpha) && in.HasAlpha();
    if (!alpha)
        flags &= ~kBlendAlpha;
    const bool plain = mode == BlendCopy && transparency == 0 && !alpha;
    const int bits = in.GetBitsPerPixel();

    if (plain && in.EqualsIgnoringAlpha(out)) {
        if (bits < 8) {
            // Packed pixels rarely start on a byte boundary on both sides, and
            // a whole-byte copy would also overwrite the neighbours that share
            // the last byte: copy the values.
            for (int j = 0; j < span.height; ++j)
                for (int i = 0; i < span.width; ++i)
                    destination.StoreValue(span.dx + i, span.dy + j, GetPixelValue(span.sx + i, span.sy + j));
            return;
        }
        const size_t rowBytes = (static_cast<size_t>(bits) * span.width + 7) / 8;
        const uint8_t* from = PixelAddress(span.sx, span.sy);
        uint8_t* to = destination.PixelAddress(span.dx, span.dy);
        // Within one image (or two views of it) the rows may overlap: copy
        // the rows in falling address order when the destination lies above.
        if ((to > from) == (destination.m_bytesPerRow > 0)) {
            for (int j = span.height - 1; j >= 0; --j)
                QelMemMove(to + static_cast<ptrdiff_t>(j) * destination.m_bytesPerRow,
                           from + static_cast<ptrdiff_t>(j) * m_bytesPerRow, rowBytes);
        } else {
            for (int j = 0; j < span.height; ++j)
                QelMemMove(to + static_cast<ptrdiff_t>(j) * destination.m_bytesPerRow,
                           from + static_cast<ptrdiff_t>(j) * m_bytesPerRow, rowBytes);
        }
        return;
    }

    if (in.EqualsIgnoringAlpha(out) && IsFourBytes(in) && (mode == BlendCopy || mode == BlendAdd) &&
        (!alpha || IsArgb32(in))) {
        for (int j = 0; j < span.height; ++j) {
            const uint8_t* s = PixelAddress(span.sx, span.sy + j);
            uint8_t* d = destination.PixelAddress(span.dx, span.dy + j);
            for (int i = 0; i < span.width; ++i, s += 4, d += 4) {
                uint32_t value = Load32(d);
                if (Apply(mode, alpha, transparency, Load32(s), value))
                    Store32(d, value);
            }
        }
        return;
    }

    if (in.GetBitsPerChannel() == 16 && out.GetBitsPerChannel() == 8) {
        // Narrowing keeps the full-depth value until the last step.
        const bool blend = (flags & (kBlendModeMask | kBlendAlpha)) != 0 || transparency != 0;
        const int outBits = out.GetBitsPerPixel();
        if (!blend && outBits <= 32) {
            for (int j = 0; j < span.height; ++j) {
                const uint8_t* s = PixelAddress(0, span.sy + j);
                uint8_t* d = destination.PixelAddress(0, span.dy + j);
                for (int i = 0; i < span.width; ++i)
                    StoreRowValue(d, span.dx + i, outBits,
                                  static_cast<uint32_t>(
                                      ConvertPixelValue(LoadRowValue64(s, span.sx + i, bits), in, out)));
            }
            return;
        }
        for (int j = 0; j < span.height; ++j)
            for (int i = 0; i < span.width; ++i) {
                const uint64_t value = GetPixelValue64(span.sx + i, span.sy + j);
                if (blend)
                    destination.BlendPixelArgb64(span.dx + i, span.dy + j,
                                                 ConvertPixelValue(value, in, PixelFormat(kPixelFormatArgb64)), flags);
                else
                    destination.StoreValue(span.dx + i, span.dy + j, ConvertPixelValue(value, in, out));
            }
        return;
    }

    if (plain && IsRgb32(in) && IsBgr24(out)) {
        for (int j = 0; j < span.height; ++j) {
            const uint8_t* s = PixelAddress(span.sx, span.sy + j);
            uint8_t* d = destination.PixelAddress(span.dx, span.dy + j);
            for (int i = 0; i < span.width; ++i, s += 4, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        return;
    }

    const bool nothingToBlend = (flags & (kBlendModeMask | kBlendAlpha)) == 0 && transparency == 0;
    const int outBits = out.GetBitsPerPixel();
    const bool wide = bits > 32 || outBits > 32;
    if (nothingToBlend && !wide) {
        // Each pixel through 32-bit ARGB, as reading and writing it one by one
        // would, with the rows looked up once.
        for (int j = 0; j < span.height; ++j) {
            const uint8_t* s = PixelAddress(0, span.sy + j);
            uint8_t* d = destination.PixelAddress(0, span.dy + j);
            for (int i = 0; i < span.width; ++i)
                StoreRowValue(d, span.dx + i, outBits,
                              ArgbToPixel(PixelToArgb(LoadRowValue(s, span.sx + i, bits), in), out));
        }
        return;
    }
    for (int j = 0; j < span.height; ++j)
        for (int i = 0; i < span.width; ++i) {
            if (wide && nothingToBlend)
                destination.StoreValue(span.dx + i, span.dy + j,
                                       ConvertPixelValue(GetPixelValue64(span.sx + i, span.sy + j), in, out));
            else
                destination.BlendPixelArgb(span.dx + i, span.dy + j, GetPixelArgb(span.sx + i, span.sy + j), flags);
        }
}

void QelImage::BlitTo(QelImage& destination, int x, int y, unsigned flags) const
{
    BlitRect(IntRect(0, 0, m_width, m_height), destination, x, y, flags);
}
