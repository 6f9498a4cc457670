// GIF reading: files made at test time with ImageMagick and compared with
// its own decoding of the first frame, copies cut short with head -c, and
// hand-built files for what ImageMagick does not write (frames outside the
// screen, indices beyond the palette, broken code streams).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/stream.h>

#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/gifcodec.h"
#include "formats/imageinfo.h"
#include "formats/inputstreamqelfile.h"
#include "formats/rawcodec.h"
#include "formats/scanline.h"
#include "formats/tests/codectesting.h"
#include "formats/tests/gifbuilder.h"
#include "foundation/memfile.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/wxqelfile.h"

namespace {

struct Rgba {
    int red, green, blue, alpha;
    bool operator==(const Rgba& other) const
    {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
};

std::ostream& operator<<(std::ostream& out, const Rgba& p)
{
    return out << "(" << p.red << "," << p.green << "," << p.blue << "," << p.alpha << ")";
}

// ImageMagick's decoding of the first frame, as RGBA bytes.
std::vector<Rgba> MagickFirstFrame(const std::string& path)
{
    const std::string bytes = MagickPixels(path + "[0]", "rgba", 8);
    std::vector<Rgba> pixels;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        auto at = [&](size_t k) { return static_cast<int>(static_cast<uint8_t>(bytes[i + k])); };
        pixels.push_back({at(0), at(1), at(2), at(3)});
    }
    return pixels;
}

struct Decoded {
    bool opened = false;
    int format = 0;
    int width = 0;
    int height = 0;
    int alphaCode = 0;
    double dpi = 0;
    std::vector<Rgba> pixels;
    std::string message;
};

// Opens a GIF reader on the stream and reads every row in the reader's own
// format ("24 bit RGB" or "32 bit ARGB", blue first in memory).
Decoded DecodeStream(QelFile* file)
{
    Decoded result;
    ClearLastCodecMessage();
    GifCodec codec;
    FormatDecoder* decoder = codec.CreateDecoderFor(file);
    result.opened = decoder->Open();
    result.message = GetLastCodecMessage().c_str();
    if (result.opened) {
        const ImageInfo& info = *decoder->GetImageInfo();
        result.format = info.GetPixelFormat().GetIndex();
        result.width = info.GetWidth();
        result.height = info.GetHeight();
        result.alphaCode = info.GetAlphaCode();
        result.dpi = info.GetHorizontalDpi();
        ScanLine line;
        line.CreateFor(info);
        const int channels = result.format == 22 ? 4 : 3;
        for (int y = 0; y < result.height; ++y) {
            EXPECT_TRUE(decoder->ReadNextLine(line)) << "row " << y;
            const uint8_t* row = line.GetDataConst();
            for (int x = 0; x < result.width; ++x, row += channels)
                result.pixels.push_back({row[2], row[1], row[0], channels == 4 ? row[3] : 255});
        }
    }
    DeleteDecoder(&decoder);
    return result;
}

Decoded DecodeFile(const std::string& path)
{
    auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    EXPECT_TRUE(file->IsOpen()) << path;
    Decoded result = DecodeStream(file);
    file->Close();
    return result;
}

Decoded DecodeBytes(const std::string& bytes)
{
    MemFile* file = MemFileWith(bytes);
    Decoded result = DecodeStream(file);
    file->Close();
    return result;
}

// Pixels compared with ImageMagick's: where it is transparent only the
// alpha counts (the colour of a transparent pixel is the palette's, which
// ImageMagick may change).
void ExpectSamePixels(const Decoded& decoded, const std::vector<Rgba>& expected)
{
    ASSERT_EQ(decoded.pixels.size(), expected.size());
    int mismatches = 0;
    for (size_t i = 0; i < expected.size() && mismatches < 5; ++i) {
        const Rgba& got = decoded.pixels[i];
        const Rgba& want = expected[i];
        const bool same = want.alpha == 0 ? got.alpha == 0 : got == Rgba{want.red, want.green, want.blue, 255};
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << "pixel " << i % decoded.width << "," << i / decoded.width << ": " << got << " against "
                          << want;
        }
    }
}

class GifFilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    std::string Make(const std::string& name, const std::string& arguments)
    {
        const std::string path = m_folder.File(name);
        EXPECT_EQ(0, RunTool("/usr/bin/convert " + arguments + " '" + path + "'")) << arguments;
        return path;
    }

    TempFolder m_folder;
};

struct MagickCase {
    const char* name;
    std::string arguments;
    bool transparent;
};

// Dithered, so that the palette has many entries and the codes do not
// repeat much; no pixel is black.
const char* const kDithered = "-size 64x48 xc: -sparse-color Barycentric '0,0 red 63,0 yellow 0,47 blue'";

} // namespace

TEST_F(GifFilesTest, FirstFrameMatchesImageMagick)
{
    const std::string dithered = kDithered;
    const MagickCase cases[] = {
        {"gradient", "-size 40x30 gradient:red-blue", false},
        {"dithered", dithered, false},
        {"interlaced", dithered + " -interlace GIF", false},
        {"two colours", "-size 33x17 pattern:checkerboard", false},
        {"transparent", "-size 40x30 gradient:orange-navy -alpha set \\( -size 16x12 xc:none \\) -geometry +5+7 -compose Copy "
                        "-composite",
         true},
        {"animated", "-size 30x20 xc:orange -size 30x20 xc:navy -size 30x20 gradient:white-black", false},
        {"animated, transparent first",
         "-size 30x20 xc:none -fill red -draw 'rectangle 3,3 12,9' -size 30x20 xc:navy", true},
    };
    for (const MagickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make("case" + std::to_string(&c - cases) + ".gif", c.arguments);
        const std::vector<Rgba> expected = MagickFirstFrame(path);
        ASSERT_FALSE(expected.empty());
        const Decoded decoded = DecodeFile(path);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.format, c.transparent ? 22 : 20);
        // All or nothing: the alpha code stays unknown.
        EXPECT_EQ(decoded.alphaCode, ImageInfo::kAlphaUnknown);
        EXPECT_EQ(decoded.dpi, 96.0);
        ExpectSamePixels(decoded, expected);
        if (c.transparent) {
            int clear = 0;
            for (const Rgba& p : decoded.pixels)
                clear += p.alpha == 0;
            EXPECT_GT(clear, 0);
            EXPECT_LT(clear, static_cast<int>(decoded.pixels.size()));
        }
    }
}

// The rows of `whole` in decoding order: every 8th from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1 for interlaced files.
std::vector<int> DecodingOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    return rows;
}

// A copy cut short either fails as an unknown format or opens with the
// pixels that arrived: in decoding order, a run of the whole file's pixels
// and then nothing but black (transparent black with a transparent index).
TEST_F(GifFilesTest, CopiesCutShortOpenWithWhatArrived)
{
    struct Source {
        const char* name;
        std::string arguments;
        bool interlaced;
    };
    const Source sources[] = {
        {"plain", kDithered, false},
        {"interlaced", std::string(kDithered) + " -interlace GIF", true},
        {"transparent", std::string(kDithered) + " -alpha set \\( -size 20x20 xc:none \\) -geometry +30+10 -compose Copy -composite",
         false},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const std::string whole = Make(std::string(source.name) + ".gif", source.arguments);
        const std::vector<Rgba> expected = MagickFirstFrame(whole);
        const Decoded full = DecodeFile(whole);
        ASSERT_TRUE(full.opened);
        ExpectSamePixels(full, expected);
        const long size = static_cast<long>(ReadBytes(whole).size());

        // Cuts in the header, the screen, the palette and through the codes,
        // down to the missing trailer.
        const long cuts[] = {3, 12, 100, size / 2, size * 3 / 4, size - 2, size - 1};
        int opened = 0;
        for (long cut : cuts) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(size));
            const std::string path = m_folder.File("cut.gif");
            ASSERT_EQ(0, CutCopy(whole, static_cast<size_t>(cut), path));
            ASSERT_EQ(ReadBytes(path).size(), static_cast<size_t>(cut));
            const Decoded decoded = DecodeFile(path);
            if (!decoded.opened) {
                EXPECT_EQ(decoded.message, "Unknown error");
                EXPECT_LT(cut, size / 2) << "a file cut in its codes still opens";
                continue;
            }
            ++opened;
            ASSERT_EQ(decoded.width, full.width);
            ASSERT_EQ(decoded.height, full.height);
            EXPECT_EQ(decoded.format, full.format);
            const Rgba fill{0, 0, 0, decoded.format == 22 ? 0 : 255};
            bool ended = false;
            long arrived = 0;
            for (int y : DecodingOrder(full.height, source.interlaced)) {
                for (int x = 0; x < full.width; ++x) {
                    const size_t i = static_cast<size_t>(y) * full.width + x;
                    if (!ended && decoded.pixels[i] == full.pixels[i]) {
                        ++arrived;
                        continue;
                    }
                    ended = true;
                    ASSERT_EQ(decoded.pixels[i], fill) << "pixel " << x << "," << y;
                }
            }
            const long all = static_cast<long>(full.pixels.size());
            if (cut >= size - 1) {
                EXPECT_EQ(arrived, all) << "only the trailer is missing";
            } else if (cut >= size / 2 && cut <= size * 3 / 4) {
                EXPECT_TRUE(arrived > 0 && arrived < all) << arrived;
            }
        }
        EXPECT_EQ(opened, 4);
    }
}

namespace {

// Codec warnings reported while a test runs.
std::vector<std::string>& Warnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

void CollectWarning(const char* text)
{
    Warnings().push_back(text ? text : "");
}

// Where the blocks of a GIF's first frame lie, found by walking the file
// by the format's rules: the first data sub-block (after the initial code
// size), the end of that sub-block, and the end of the frame (after its
// empty sub-block). Zero when the file has no whole frame.
struct FrameLayout {
    size_t dataStart = 0;
    size_t firstBlockEnd = 0;
    size_t frameEnd = 0;
};

FrameLayout FirstFrameLayout(const std::string& gif)
{
    FrameLayout layout;
    auto byte = [&](size_t at) { return at < gif.size() ? static_cast<uint8_t>(gif[at]) : 0; };
    size_t at = 13;
    if (byte(10) & 0x80)
        at += 3u * (2u << (byte(10) & 7));
    auto skipBlocks = [&](size_t from) {
        while (from < gif.size() && byte(from) != 0)
            from += 1u + byte(from);
        return from + 1;
    };
    while (at < gif.size()) {
        if (byte(at) == '!') {
            at = skipBlocks(at + 2);
        } else if (byte(at) == ',') {
            const uint8_t flags = byte(at + 9);
            at += 10;
            if (flags & 0x80)
                at += 3u * (2u << (flags & 7));
            layout.dataStart = at + 1;
            layout.firstBlockEnd = layout.dataStart + 1 + byte(layout.dataStart);
            layout.frameEnd = skipBlocks(layout.dataStart);
            return layout;
        } else {
            return layout;
        }
    }
    return layout;
}

} // namespace

// Cut at every offset, a GIF never lets the toolkit's decoder read past
// the data: before, a cut at a sub-block's length byte made it take the
// end of the file for a block length and overrun its buffer (the sanitizer
// tree shows it). A cut copy opens as far as its first frame's data goes,
// says that it is truncated, and shows exactly the first frame once the
// frame's data is whole.
TEST_F(GifFilesTest, CutAtEveryOffsetOpensAsFarAsItsData)
{
    struct Source {
        const char* name;
        std::string arguments;
        bool interlaced;
    };
    const char* dithered = "-size 24x20 xc: -sparse-color Barycentric '0,0 red 23,0 yellow 0,19 blue'";
    const Source sources[] = {
        {"animated", std::string(dithered) + " -size 24x20 xc:navy -size 24x20 gradient:white-black", false},
        {"interlaced", std::string(dithered) + " -interlace GIF", true},
    };
    SetCodecWarningCallback(&CollectWarning);
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const std::string path = Make(std::string(source.name) + ".gif", source.arguments);
        const std::string whole = ReadBytes(path);
        const FrameLayout layout = FirstFrameLayout(whole);
        ASSERT_GT(layout.frameEnd, layout.firstBlockEnd + 1) << "the frame spans several sub-blocks";
        ASSERT_LT(layout.frameEnd, whole.size());
        Warnings().clear();
        const Decoded full = DecodeBytes(whole);
        ASSERT_TRUE(full.opened);
        ExpectSamePixels(full, MagickFirstFrame(path));
        EXPECT_TRUE(Warnings().empty());
        const std::vector<int> order = DecodingOrder(full.height, source.interlaced);

        for (size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
            Warnings().clear();
            const Decoded decoded = DecodeBytes(whole.substr(0, cut));
            if (cut >= layout.firstBlockEnd) {
                ASSERT_TRUE(decoded.opened) << decoded.message;
            }
            if (!decoded.opened) {
                EXPECT_FALSE(decoded.message.empty());
                continue;
            }
            EXPECT_EQ(Warnings(), std::vector<std::string>{"File truncated"});
            ASSERT_EQ(decoded.pixels.size(), full.pixels.size());
            // In decoding order: the whole file's pixels, then black.
            bool ended = false;
            size_t arrived = 0;
            for (int y : order) {
                for (int x = 0; x < full.width; ++x) {
                    const size_t i = static_cast<size_t>(y) * full.width + x;
                    if (!ended && decoded.pixels[i] == full.pixels[i]) {
                        ++arrived;
                        continue;
                    }
                    ended = true;
                    ASSERT_EQ(decoded.pixels[i], (Rgba{0, 0, 0, 255})) << "pixel " << x << "," << y;
                }
            }
            if (cut >= layout.frameEnd - 1) {
                EXPECT_EQ(arrived, full.pixels.size());
            } else {
                EXPECT_LT(arrived, full.pixels.size());
            }
        }
    }
    SetCodecWarningCallback(nullptr);
}

TEST_F(GifFilesTest, DetectionFindsGifAfterTheRawCodec)
{
    ShutdownCodecs();
    RegisterCodec(&CreateRawCodec);
    RegisterCodec(&CreateGifCodec);
    const std::string gif = Make("a.gif", "-size 8x8 xc:red");
    const std::string png = Make("a.png", "-size 8x8 xc:red");
    for (const auto& [path, expected] : {std::pair<std::string, std::string>{gif, "GIF - Graphics Interchange Format"},
                                         {png, "<none>"}}) {
        auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
        FormatCodec* codec = DetectCodec(file);
        EXPECT_EQ(codec ? std::string(codec->GetDescription().c_str()) : "<none>", expected) << path;
        EXPECT_EQ(file->Tell(), 0);
        file->Close();
    }
    ShutdownCodecs();
}

namespace {

const std::vector<GifRgb> kFourColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

std::vector<Rgba> Expand(const std::vector<int>& indices, const std::vector<GifRgb>& palette, int transparent = -1)
{
    std::vector<Rgba> pixels;
    for (int i : indices) {
        const GifRgb c = i < static_cast<int>(palette.size()) ? palette[i] : GifRgb{0, 0, 0};
        pixels.push_back({c.red, c.green, c.blue, i == transparent ? 0 : 255});
    }
    return pixels;
}

} // namespace

TEST(GifHandBuilt, FramesAndPalettesAreReadWithinBounds)
{
    const std::vector<int> six = {0, 1, 2, 3, 2, 1};
    struct Case {
        const char* name;
        std::string bytes;
        int format;
        int width, height;
        std::vector<Rgba> pixels;
    };
    const std::vector<GifRgb> two = {{10, 20, 30}, {200, 100, 50}};
    const std::vector<int> wide = {0, 1, 77, 1, 0, 200};
    const Case cases[] = {
        // The frame lies far outside a 4 x 4 screen: the frame is the image.
        {"frame outside the screen",
         GifBuilder("89a", 4, 4, kFourColours).Frame(100, 50, 3, 2, GifCodes(2).Literals(six).Code(5)).End(), 20, 3,
         2, Expand(six, kFourColours)},
        {"local palette", GifBuilder("87a", 3, 2).Frame(0, 0, 3, 2, GifCodes(2).Literals(six).Code(5), false,
                                                          kFourColours).End(),
         20, 3, 2, Expand(six, kFourColours)},
        // Codes of 8 bits for a table of two colours: the other indices have
        // no colour and read as black.
        {"indices beyond the palette",
         GifBuilder("89a", 3, 2, two).Frame(0, 0, 3, 2, GifCodes(8).Literals(wide).Code(257)).End(), 20, 3, 2,
         Expand(wide, two)},
        {"transparent index beyond the palette",
         GifBuilder("89a", 3, 2, two).Transparent(200).Frame(0, 0, 3, 2, GifCodes(8).Literals(wide).Code(257)).End(),
         22, 3, 2, Expand(wide, two, 200)},
        {"no colour table", GifBuilder("89a", 3, 2).Frame(0, 0, 3, 2, GifCodes(2).Literals(six).Code(5)).End(), 20,
         3, 2, Expand(six, {})},
        // The code stream ends after four pixels: the rest of the frame was
        // never filled and reads as transparent black.
        {"code stream ends early",
         GifBuilder("89a", 3, 2, kFourColours).Transparent(3).Frame(0, 0, 3, 2, GifCodes(2).Literals({1, 2, 0, 1}).Code(5))
             .End(),
         22, 3, 2, {{0, 255, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        // Table codes: 6 is defined by its own use as "0 0", then used
        // again; the codes grow from 3 to 4 bits before the 2.
        {"table codes",
         GifBuilder("87a", 3, 2, kFourColours).Frame(0, 0, 3, 2, GifCodes(2).Code(0).Code(6).Code(6).Code(2).Code(5))
             .End(),
         20, 3, 2, Expand({0, 0, 0, 0, 0, 2}, kFourColours)},
        // A comment and an unknown extension before the frame are passed over.
        {"extensions", GifBuilder("89a", 3, 2, kFourColours).Comment("hello").Raw(std::string("!\x01\x02zz\0", 6)).Frame(
                           0, 0, 3, 2, GifCodes(2).Literals(six).Code(5)).End(),
         20, 3, 2, Expand(six, kFourColours)},
        // Only the first frame is decoded: broken frames after it (no width,
        // codes too wide for the decoder's table) do not matter.
        {"broken later frames",
         GifBuilder("89a", 3, 2, kFourColours).Frame(0, 0, 3, 2, GifCodes(2).Literals(six).Code(5))
             .Frame(0, 0, 0, 2, GifCodes(2).Literals(six).Code(5))
             .Frame(0, 0, 3, 2, GifCodes(12).Literals(six))
             .End(),
         20, 3, 2, Expand(six, kFourColours)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = DecodeBytes(c.bytes);
        ASSERT_TRUE(decoded.opened) << decoded.message;
        EXPECT_EQ(decoded.format, c.format);
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
        EXPECT_EQ(decoded.pixels, c.pixels);
    }
}

TEST(GifHandBuilt, FilesTheDecoderMustNotReadAreRefused)
{
    const std::vector<int> six = {0, 1, 2, 3, 2, 1};
    GifCodes beyond(2);
    beyond.Code(1).Code(beyond.NextFree() + 1).Code(5);
    GifCodes defineFirst(2);
    defineFirst.Code(4).Code(defineFirst.NextFree()).Code(5);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"no width", GifBuilder("87a", 3, 2, kFourColours).Frame(0, 0, 0, 2, GifCodes(2).Literals(six)).End()},
        {"no height", GifBuilder("89a", 3, 2, kFourColours).Frame(0, 0, 3, 0, GifCodes(2).Literals(six)).End()},
        {"initial code size 12", GifBuilder("89a", 3, 2, kFourColours).Frame(0, 0, 3, 2, GifCodes(12).Literals(six)).End()},
        {"initial code size 0", GifBuilder("89a", 3, 2, kFourColours).Raw(std::string(",\0\0\0\0\3\0\2\0\0\0\2\1\0\0;", 16))
                                    .Unfinished()},
        {"code beyond the table", GifBuilder("89a", 3, 2, kFourColours).Frame(0, 0, 3, 2, beyond).End()},
        {"table code first", GifBuilder("89a", 3, 2, kFourColours).Frame(0, 0, 3, 2, defineFirst).End()},
        {"no frame", GifBuilder("89a", 3, 2, kFourColours).Comment("nothing else").End()},
        {"not a GIF", "PNG\r\n\x1a\n and more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = DecodeBytes(c.bytes);
        EXPECT_FALSE(decoded.opened);
        EXPECT_EQ(decoded.message, "Unknown error");
    }
}

// A code stream may go on with a full table (4096 entries) without a clear
// code; ImageMagick and browsers read such files, the toolkit's decoder
// refuses them (and leaks the frame it was building). The reader gives the
// decoder the frame's pixels as codes it takes.
TEST_F(GifFilesTest, FullTableWithoutClearMatchesImageMagick)
{
    const int width = 64, height = 80;
    GifCodes codes(2);
    std::vector<int> literals;
    // Literals only: each code after the first defines an entry; 4091
    // codes fill the table.
    for (int i = 0; i < 4200; ++i)
        literals.push_back((i * 7 + i / 5) % 4);
    codes.Literals(literals);
    ASSERT_EQ(codes.NextFree(), 4096);
    // With the table full: entries of two pixels (entry k holds literals
    // k - 6 and k - 5), then literals up to the frame's end.
    int pixels = static_cast<int>(literals.size());
    for (int k : {7, 300, 4095}) {
        codes.Code(k);
        pixels += 2;
    }
    std::vector<int> rest;
    for (; pixels < width * height; ++pixels)
        rest.push_back(pixels % 3);
    codes.Literals(rest).Code(codes.EndCode());
    const std::string bytes = GifBuilder("89a", width, height, kFourColours).Frame(0, 0, width, height, codes).End();
    const std::string path = m_folder.File("fulltable.gif");
    WriteBytes(path, bytes);

    const std::vector<Rgba> expected = MagickFirstFrame(path);
    ASSERT_EQ(expected.size(), static_cast<size_t>(width * height));
    const Decoded decoded = DecodeFile(path);
    ASSERT_TRUE(decoded.opened) << decoded.message;
    EXPECT_EQ(decoded.width, width);
    ExpectSamePixels(decoded, expected);

    // Cut inside the codes that follow the full table: the pixels before
    // the cut, then black.
    const Decoded cut = DecodeBytes(bytes.substr(0, bytes.size() - 40));
    ASSERT_TRUE(cut.opened) << cut.message;
    ASSERT_EQ(cut.pixels.size(), expected.size());
    size_t arrived = 0;
    while (arrived < expected.size() && cut.pixels[arrived] == decoded.pixels[arrived])
        ++arrived;
    EXPECT_GT(arrived, 4200u);
    EXPECT_LT(arrived, expected.size());
    for (size_t i = arrived; i < expected.size(); ++i)
        ASSERT_EQ(cut.pixels[i], (Rgba{0, 0, 0, 255})) << i;
}

// A small file may declare a huge frame: one code stands for at most 4096
// pixels, so a frame the codes cannot fill is refused as damaged before
// the decoder allocates it (65000 x 65000 would be 4 GB of nothing). A
// frame the codes can fill opens even when they end early.
TEST(GifHandBuilt, FramesTheCodesCannotFillAreRefusedBeforeDecoding)
{
    GifCodes codes(2);
    for (int i = 0; i < 60; ++i)
        codes.Code(i % 4);
    codes.Code(codes.EndCode());
    struct Case {
        int width, height;
        bool opens;
    };
    // 61 codes of at least 3 bits fill 23 bytes: 61 codes, at most 249856
    // pixels.
    const Case cases[] = {{65000, 65000, false}, {5000, 1000, false}, {500, 400, true}, {20, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Decoded decoded =
            DecodeBytes(GifBuilder("89a", c.width, c.height, kFourColours).Frame(0, 0, c.width, c.height, codes).End());
        EXPECT_EQ(decoded.opened, c.opens) << decoded.message;
        if (!c.opens) {
            EXPECT_EQ(decoded.message, "Damaged file: its data cannot hold an image of " + std::to_string(c.width) +
                                           " x " + std::to_string(c.height) + " pixels");
        }
    }
}

TEST(GifHandBuilt, ProbeReadsTheSignatureAndRowsAreColourOnly)
{
    const std::vector<int> six = {0, 1, 2, 3, 2, 1};
    const std::string gif = GifBuilder("89a", 3, 2, kFourColours).Frame(0, 0, 3, 2, GifCodes(2).Literals(six).Code(5)).End();
    MemFile* file = MemFile::CreateEmpty();
    file->Write(("xx" + gif).data(), static_cast<uint32_t>(gif.size() + 2));
    GifCodec codec;
    FormatDecoder* decoder = codec.CreateDecoderFor(file);

    // The probe looks at the stream's position, and leaves it there.
    file->Seek(0, QelFile::kFromStart);
    EXPECT_FALSE(decoder->ProbeHeader());
    file->Seek(2, QelFile::kFromStart);
    EXPECT_TRUE(decoder->ProbeHeader());
    EXPECT_EQ(file->Tell(), 2);

    // Decoding from there too.
    ASSERT_TRUE(decoder->Open());
    EXPECT_TRUE(decoder->GetAuxiliaryFlag());
    ScanLine gray(3, PixelFormat(10), nullptr, nullptr);
    EXPECT_FALSE(decoder->ReadLine(0, gray));
    ScanLine argb(3, PixelFormat(22), nullptr, nullptr);
    ASSERT_TRUE(decoder->ReadLine(1, argb));
    const uint8_t* p = argb.GetDataConst();
    // Index 3 (white), 2 (blue), 1 (green); blue, green, red, alpha in memory.
    EXPECT_EQ(std::vector<int>(p, p + 12), (std::vector<int>{255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}));
    ScanLine narrow(2, PixelFormat(20), nullptr, nullptr);
    EXPECT_FALSE(decoder->ReadLine(0, narrow));
    EXPECT_FALSE(decoder->ReadLine(2, argb));
    DeleteDecoder(&decoder);
    file->Close();
}

TEST(InputStreamQelFile, ReadsAllOrNothingAndSeeksLikeTheStream)
{
    MemFile* file = MemFile::CreateEmpty();
    file->Write("abcdefgh", 8);
    file->Seek(2, QelFile::kFromStart);
    {
        knInputStreamQelFile stream(file);
        EXPECT_EQ(stream.GetLength(), 8);
        EXPECT_TRUE(stream.IsSeekable());
        EXPECT_EQ(stream.TellI(), 2);
        char buffer[8] = {};
        stream.Read(buffer, 3);
        EXPECT_EQ(stream.LastRead(), 3u);
        EXPECT_EQ(std::string(buffer, 3), "cde");
        EXPECT_EQ(stream.SeekI(-2, wxFromEnd), 6);
        EXPECT_EQ(stream.SeekI(-1, wxFromCurrent), 5);
        // Four asked, three there: nothing counts as read, and the stream
        // is at its end.
        stream.Read(buffer, 4);
        EXPECT_EQ(stream.LastRead(), 0u);
        EXPECT_TRUE(stream.Eof());
        EXPECT_EQ(stream.GetC(), wxEOF);
        EXPECT_EQ(stream.SeekI(1, wxFromStart), 1);
        EXPECT_FALSE(stream.Eof());
        EXPECT_EQ(stream.GetC(), 'b');
    }
    // The stream is not the adaptor's to close.
    char first = 0;
    EXPECT_EQ(file->Seek(0, QelFile::kFromStart), 0);
    EXPECT_EQ(file->Read(&first, 1), 1u);
    EXPECT_EQ(first, 'a');
    file->Close();
}
