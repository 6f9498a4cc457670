#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "foundation/blitflags.h"
#include "foundation/qelimage.h"
#include "foundation/tests/tightimage.h"

namespace {

uint32_t BlendOnePixel(uint32_t present, uint32_t colour, unsigned flags)
{
    QelImage image(1, 1, PixelFormat(22));
    image.SetPixelValue(0, 0, present);
    image.BlendPixelArgb(0, 0, colour, flags);
    return image.GetPixelValue(0, 0);
}

}  // namespace

// Results worked out from the blend-mode table with a separate script and
// checked by hand for a few channels: e.g. mode 2 on the first pair gives
// green 0xE0 - 0x30 = 0xB0 and clips red and blue to 0; mode 9 gives red
// 0xA0 x 0x70 / 256 = 0x46.
TEST(BlendPixelArgb, EachModeOnPixelPairs)
{
    struct Pair {
        uint32_t source, present;
        uint32_t result[16];
    };
    const Pair pairs[] = {
        {0xC0A030F0, 0x8070E020,
         {0xC0A030F0, 0x00FFFFFF, 0x0000B000, 0x00888888, 0x00101010, 0x00D0B030, 0xC0F0F0F0, 0x80202020,
          0x40D0D0D0, 0x00462A1E, 0x80703020, 0xC0A0E0F0, 0, 0, 0, 0}},
        {0x10FF0080, 0xF001FF80,
         {0x10FF0080, 0x00FFFFFF, 0x0000FF00, 0x00807F80, 0x0000FF00, 0x0002FF00, 0xF0FFFF80, 0x10010080,
          0xE0FEFF00, 0x00000040, 0x10010080, 0xF0FFFF80, 0, 0, 0, 0}},
    };
    for (const Pair& p : pairs)
        for (unsigned mode = 0; mode < 16; ++mode) {
            SCOPED_TRACE(testing::Message() << std::hex << p.source << " over " << p.present << " mode " << std::dec
                                            << mode);
            EXPECT_EQ(BlendOnePixel(p.present, p.source, mode), p.result[mode]);
        }
}

// ((A + 1) x combined + (255 - A) x present) / 256 per channel, the alpha
// byte included; worked out by hand, e.g. red (129 x 255) / 256 = 128.
TEST(BlendPixelArgb, AlphaWeightingAndTransparency)
{
    struct Case {
        uint32_t present, source;
        unsigned flags;
        uint32_t result;
    };
    const Case cases[] = {
        {0xFF00FF00, 0x80FF0040, kBlendAlpha, 0xBF807E20},
        // Transparency 128 halves the alpha first: A = 64.
        {0xFF00FF00, 0x80FF0040, kBlendAlpha | WithTransparency(0, 128), 0xDE40BE10},
        {0x12345678, 0x00FFFFFF, kBlendAlpha, 0x12345678},  // alpha 0 draws nothing
        {0x12345678, 0xFF102030, kBlendAlpha, 0xFF102030},  // alpha 255 replaces
        // The combination (here saturated addition, alpha 0) is what gets
        // weighted, by the drawn colour's alpha.
        {0xFF40A0F0, 0x80806040, BlendAdd | kBlendAlpha, 0x7E80CFF7},
        // Transparency without alpha: (c x (256 - t) + p x t) / 256.
        {0x00204080, 0xFFC08040, WithTransparency(0, 64), 0xBF987050},
        // Nothing to blend: the colour as it is.
        {0x12345678, 0x00C0FFEE, 0, 0x00C0FFEE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source << " flags " << c.flags);
        EXPECT_EQ(BlendOnePixel(c.present, c.source, c.flags), c.result);
    }
}

TEST(BlendPixelArgb, EdgesClipOrWrapAndOtherFormats)
{
    TightImage image(3, 2, PixelFormat(20));
    image->BlendPixelArgb(-1, 0, 0xFF112233, 0);
    image->BlendPixelArgb(3, 1, 0xFF112233, BlendAdd);
    image->BlendPixelArgb(0, -1, 0xFF112233, kBlendAlpha);
    for (uint8_t b : image.Bytes())
        EXPECT_EQ(b, 0);
    image->BlendPixelArgb(-1, 0, 0xFF112233, kQelImageWrapEdges);
    EXPECT_EQ(image->GetPixelValue(2, 0), 0x112233u);

    // In 565 the colour goes through the format's own rule: red and blue
    // keep 5 bits, green 6.
    QelImage small(1, 1, PixelFormat(18));
    small.SetPixelValue(0, 0, 0);
    small.BlendPixelArgb(0, 0, 0xFFFF8040, BlendOr);
    EXPECT_EQ(small.GetPixelValue(0, 0), (31u << 11) | (0x20u << 5) | 8u);
}

// The 64-bit form weighs by A + 1 and 0xFFFF - A over 65536; by hand:
// red 0x8001 x 0xFFFF >> 16 = 0x8000, green 0x7FFF x 0xFFFF >> 16 = 0x7FFE.
TEST(BlendPixelArgb64, SixteenBitAlphaAndReductionToEightBits)
{
    QelImage deep(1, 1, PixelFormat(27));
    deep.SetPixelValue64(0, 0, 0xFFFF'0000'FFFF'0000ull);
    deep.BlendPixelArgb64(0, 0, 0x8000'FFFF'0000'1000ull, kBlendAlpha);
    EXPECT_EQ(deep.GetPixelValue64(0, 0), 0xBFFF'8000'7FFE'0800ull);

    deep.SetPixelValue64(0, 0, 0x1234'5678'9ABC'DEF0ull);
    deep.BlendPixelArgb64(0, 0, 0x0000'FFFF'FFFF'FFFFull, kBlendAlpha);
    EXPECT_EQ(deep.GetPixelValue64(0, 0), 0x1234'5678'9ABC'DEF0ull);
    deep.BlendPixelArgb64(0, 0, 0x0102'0304'0506'0708ull, 0);
    EXPECT_EQ(deep.GetPixelValue64(0, 0), 0x0102'0304'0506'0708ull);

    // An 8-bit destination takes the colour's high bytes and the 8-bit rule.
    QelImage narrow(1, 1, PixelFormat(22));
    narrow.SetPixelValue(0, 0, 0xFF00FF00);
    narrow.BlendPixelArgb64(0, 0, 0x8000'FFFF'0000'4000ull, kBlendAlpha);
    EXPECT_EQ(narrow.GetPixelValue(0, 0), 0xBF807E20u);
}

// A source of 6 x 5 with a distinct value per pixel, blitted so that its
// pixel (2, 3) lands on the destination's origin.
TEST(BlitRect, NegativePositionsShiftTheSource)
{
    TightImage source(6, 5, PixelFormat(21));
    FillPattern(*source);
    TightImage destination(6, 5, PixelFormat(21));
    source->BlitTo(*destination, -2, -3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            uint32_t expected = x < 4 && y < 2 ? PatternArgb(x + 2, y + 3) : 0;
            EXPECT_EQ(destination->GetPixelValue(x, y), expected) << x << ", " << y;
        }
}

// Every path, with rectangles that hang over each edge of the source and of
// the destination. The images sit in blocks of exactly their pixels, so the
// sanitizer tree catches any read or write outside them. The expected
// destination is worked out pixel by pixel: the converted source pixel
// where the rectangle, the source and the destination all overlap, the
// untouched background elsewhere.
TEST(BlitRect, ClipsToSourceAndDestinationOnEveryPath)
{
    struct Path {
        const char* name;
        PixelFormat in, out;
        unsigned flags;
        // The destination value for a source colour (pattern, format 22
        // layout) over the background value.
        std::function<uint64_t(uint32_t, uint64_t)> expected;
    };
    auto byte = [](uint32_t v, int n) { return (v >> (8 * n)) & 0xFF; };
    const Path paths[] = {
        {"byte copy", 21, 21, 0, [](uint32_t s, uint64_t) { return s; }},
        {"byte copy 24", 20, 20, 0, [](uint32_t s, uint64_t) { return s & 0xFFFFFF; }},
        {"32-bit copy with transparency", 21, 21, WithTransparency(0, 128),
         [byte](uint32_t s, uint64_t d) {
             uint64_t r = 0;
             for (int n = 0; n < 4; ++n)
                 r |= ((byte(s, n) * 128 + byte(static_cast<uint32_t>(d), n) * 128) / 256) << (8 * n);
             return r;
         }},
        {"32-bit add", 22, 22, BlendAdd,
         [byte](uint32_t s, uint64_t d) {
             uint64_t r = 0;
             for (int n = 0; n < 4; ++n) {
                 uint32_t c = byte(s, n) + byte(static_cast<uint32_t>(d), n);
                 r |= static_cast<uint64_t>(c > 255 ? 255 : c) << (8 * n);
             }
             return r;
         }},
        {"swap into 24 bit BGR", 21, 19, 0,
         [byte](uint32_t s, uint64_t) { return byte(s, 2) | byte(s, 1) << 8 | byte(s, 0) << 16; }},
        {"per pixel into 555", 21, 16, 0,
         [byte](uint32_t s, uint64_t) { return (byte(s, 2) >> 3) << 10 | (byte(s, 1) >> 3) << 5 | byte(s, 0) >> 3; }},
        // 4-bit gray level g reads as g x 0x111111 and writes back as the
        // 8-bit level 17 g.
        {"per pixel from packed gray", 9, 10, 0, [](uint32_t s, uint64_t) { return (s & 15) * 17; }},
        // 16-bit gray narrowed to its high byte.
        {"narrowing 16-bit channels", 11, 10, 0, [](uint32_t s, uint64_t) { return (s >> 8) & 0xFF; }},
        {"per pixel XOR", 20, 20, BlendXor,
         [](uint32_t s, uint64_t d) { return (s ^ d) & 0xFFFFFF; }},
        {"widening to 64 bits", 22, 27, 0,
         [byte](uint32_t s, uint64_t) {
             return byte(s, 0) * 257 | byte(s, 1) * 257 << 16 | static_cast<uint64_t>(byte(s, 2) * 257) << 32 |
                    static_cast<uint64_t>(byte(s, 3) * 257) << 48;
         }},
    };
    struct Geometry {
        IntRect source;
        int x, y;
    };
    const int sw = 5, sh = 4, dw = 6, dh = 5;
    const Geometry geometries[] = {
        {{0, 0, sw, sh}, 0, 0},
        {{3, 0, 10, 2}, 1, 1},           // past the source's right edge
        {{0, 2, 2, 10}, 0, 0},           // past the source's bottom
        {{-2, -1, 4, 3}, 1, 1},          // before the source's origin
        {{0, 0, sw, sh}, dw - 2, dh - 1},  // past the destination's far edges
        {{1, 1, 3, 3}, -2, -2},          // before the destination's origin
        {{-3, -3, 100, 100}, -1, 2},     // everything at once
        {{0, 0, INT_MAX, INT_MAX}, 3, 3},
        {{sw, 0, 2, 2}, 0, 0},           // nothing of the source
        {{0, 0, 2, 2}, dw, 0},           // nothing of the destination
        {{0, 0, -1, -1}, 0, 0},          // the missing rectangle
    };
    for (const Path& path : paths) {
        for (const Geometry& g : geometries) {
            SCOPED_TRACE(testing::Message() << path.name << ": source (" << g.source.x << ", " << g.source.y << ", "
                                            << g.source.width << ", " << g.source.height << ") at " << g.x << ", "
                                            << g.y);
            TightImage source(sw, sh, path.in);
            for (int y = 0; y < sh; ++y)
                for (int x = 0; x < sw; ++x)
                    source->SetPixelValue(x, y, PatternArgb(x, y) - (static_cast<uint32_t>(x) << 28));
            TightImage destination(dw, dh, path.out, 0x5A);
            const uint64_t background = destination->GetPixelValue64(0, 0);
            source->BlitRect(g.source, *destination, g.x, g.y, path.flags);
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                    const int64_t sx = static_cast<int64_t>(g.source.x) + x - g.x;
                    const int64_t sy = static_cast<int64_t>(g.source.y) + y - g.y;
                    const bool inside = sx >= g.source.x && sy >= g.source.y &&
                                        sx < static_cast<int64_t>(g.source.x) + g.source.width &&
                                        sy < static_cast<int64_t>(g.source.y) + g.source.height && sx >= 0 &&
                                        sy >= 0 && sx < sw && sy < sh;
                    const uint32_t colour = inside ? PatternArgb(static_cast<int>(sx), static_cast<int>(sy)) -
                                                         (static_cast<uint32_t>(sx) << 28)
                                                   : 0;
                    const uint64_t expected = inside ? path.expected(colour, background) : background;
                    ASSERT_EQ(destination->GetPixelValue64(x, y), expected) << x << ", " << y;
                }
        }
    }
}

TEST(BlitRect, EmptyImagesAndTransparency256)
{
    TightImage source(3, 3, PixelFormat(21), 0x77);
    TightImage destination(3, 3, PixelFormat(21), 0x11);
    QelImage empty(PixelFormat(21));
    empty.BlitTo(*destination, 0, 0);
    source->BlitTo(empty, 0, 0);
    TightImage zeroWide(0, 3, PixelFormat(21));
    zeroWide->BlitTo(*destination, 0, 0);
    source->BlitTo(*zeroWide, 0, 0);
    for (unsigned flags : {0u, unsigned(BlendAdd), kBlendAlpha, unsigned(BlendXor)}) {
        source->BlitTo(*destination, 0, 0, flags | kDrawNothing);
        source->BlitTo(*destination, 1, 1, flags | kDrawNothing | kQelImageWrapEdges);
    }
    for (uint8_t b : destination.Bytes())
        EXPECT_EQ(b, 0x11);
}

// A byte copy of packed pixels would misplace pixels that do not start on a
// byte boundary and overwrite the neighbours sharing the last byte.
TEST(BlitRect, PackedPixelsAtAnyBitOffset)
{
    for (int depth : {7, 8, 9}) {  // 1, 2 and 4 bits of gray
        SCOPED_TRACE(testing::Message() << "format " << depth);
        const PixelFormat format(depth);
        const uint32_t top = (1u << format.GetBitsPerPixel()) - 1;
        TightImage source(5, 2, format);
        for (int x = 0; x < 5; ++x) {
            source->SetPixelValue(x, 0, top);
            source->SetPixelValue(x, 1, static_cast<uint32_t>(x) & top);
        }
        TightImage destination(16, 2, format);
        source->BlitRect(IntRect(1, 0, 4, 2), *destination, 3, 0, 0);
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 3 && x < 7;
            EXPECT_EQ(destination->GetPixelValue(x, 0), inside ? top : 0u) << x;
            EXPECT_EQ(destination->GetPixelValue(x, 1), inside ? static_cast<uint32_t>(x - 2) & top : 0u) << x;
        }
    }
}

// Within one image the copy must not read rows it has already overwritten.
TEST(BlitRect, OverlappingCopyWithinOneImage)
{
    TightImage image(4, 6, PixelFormat(21));
    FillPattern(*image);
    image->BlitRect(IntRect(0, 0, 4, 4), *image, 1, 2, 0);
    for (int y = 2; y < 6; ++y)
        for (int x = 1; x < 4; ++x)
            EXPECT_EQ(image->GetPixelValue(x, y), PatternArgb(x - 1, y - 2)) << x << ", " << y;
}

// By hand from the 32-bit rules: with alpha 0x80 copy weighs 129 : 127;
// add scales the source by (A + 1) / 256 = 65 / 256 for alpha 0x40 and by
// (256 - t) / 256 for transparency t.
TEST(BlitRect, ThirtyTwoBitLoops)
{
    struct Case {
        uint32_t source, present;
        unsigned flags;
        uint32_t result;
    };
    const Case cases[] = {
        {0x80FF0040, 0xFF00FF00, kBlendAlpha, 0xBF807E20},
        {0x00FF0040, 0xFF00FF00, kBlendAlpha, 0xFF00FF00},
        {0xFFC08040, 0x00204080, WithTransparency(0, 64), 0xBF987050},
        {0x80C08040, 0x40604080, BlendAdd, 0xC0FFC0C0},
        {0x80C08040, 0x40604080, BlendAdd | WithTransparency(0, 128), 0x80C080A0},
        {0x40C08040, 0x40604080, BlendAdd | kBlendAlpha, 0x50906090},
        {0x00C08040, 0x40604080, BlendAdd | kBlendAlpha, 0x40604080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source << " flags " << c.flags);
        TightImage source(1, 1, PixelFormat(22));
        source->SetPixelValue(0, 0, c.source);
        TightImage destination(1, 1, PixelFormat(22));
        destination->SetPixelValue(0, 0, c.present);
        source->BlitTo(*destination, 0, 0, c.flags);
        EXPECT_EQ(destination->GetPixelValue(0, 0), c.result);
    }
    // A source without alpha ignores the alpha bit: a plain copy.
    TightImage opaque(1, 1, PixelFormat(21));
    opaque->SetPixelValue(0, 0, 0x00C08040);
    TightImage destination(1, 1, PixelFormat(21));
    opaque->BlitTo(*destination, 0, 0, kBlendAlpha);
    EXPECT_EQ(destination->GetPixelValue(0, 0), 0x00C08040u);
}

// Two 16-bit channels in 32 bits ("16 bit alpha-grayscale") must not go
// through the byte-lane loops. By hand through the 8-bit colour rule: gray
// 0x0100 reads as 0x01, halved over gray 0 gives 0, written back as gray 0
// with alpha 0xFF x 257. Byte lanes would give 0xFFFF007F.
TEST(BlitRect, SixteenBitChannelsInThirtyTwoBitsAreNotBytes)
{
    TightImage source(1, 1, PixelFormat(13));
    source->SetPixelValue(0, 0, 0xFFFF0100);
    TightImage destination(1, 1, PixelFormat(13));
    destination->SetPixelValue(0, 0, 0xFFFF00FF);
    source->BlitTo(*destination, 0, 0, WithTransparency(0, 128));
    EXPECT_EQ(destination->GetPixelValue(0, 0), 0xFFFF0000u);
}

// Narrowing 16-bit channels keeps the full value up to the last step.
TEST(BlitRect, SixteenBitSourcesIntoEightBits)
{
    TightImage source(2, 1, PixelFormat(27));
    source->SetPixelValue64(0, 0, 0xFFFF'12FF'3400'56AAull);
    source->SetPixelValue64(1, 0, 0x8000'FFFF'0000'4000ull);
    TightImage destination(2, 1, PixelFormat(22));
    source->BlitTo(*destination, 0, 0);
    EXPECT_EQ(destination->GetPixelValue(0, 0), 0xFF123456u);
    destination->SetPixelValue(1, 0, 0xFF00FF00);
    source->BlitRect(IntRect(1, 0, 1, 1), *destination, 1, 0, kBlendAlpha);
    EXPECT_EQ(destination->GetPixelValue(1, 0), 0xBF807E20u);
}
