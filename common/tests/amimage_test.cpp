/*
 * Checks a crop, mirror and turn transform, then the document image that shows files through it.
 * DocumentImageTest writes small images into a temporary folder, opens them through DocumentImage,
 * sets the transform and loads; the pixels read back are compared with SourceValues, which decodes
 * the same file without DocumentImage, or with results worked out by hand. NaiveView and SpanValue
 * are the slow reference for the orientation tests and CheckOrientations runs them against rows,
 * spans and single pixels. Later tests sample, draw, copy, blend and convert through profiles, and
 * the last one paints on the test's thread while SaveStyleReader reads the same image on another.
 */
#include "common/amimage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <thread>
#include <vector>

#include "cache/memcache.h"
#include "common/openimage.h"
#include "common/tests/sourceimagetesting.h"
#include "foundation/blitflags.h"
#include "foundation/qelimage.h"
#include "foundation/wxqelfile.h"

namespace {

using Grid = std::vector<std::vector<uint32_t>>;

// ---- The transform ------------------------------------------------------------------

TEST(ImageTransform, AspectLockLimitsTheCropAroundTheSelection)
{
    // The crop is 0.25 x 4000 = 1000 from the left and 2000 x 3000 in size. A 1:1 lock cuts the
    // height to 2000 and centres it: (3000 - 2000) / 2 = 500. The relative form divides by the
    // whole image, not by the crop, so y is 500 / 3000 = 1/6 and the height 2000 / 3000 = 2/3.
    ImageTransform t;
    t.ResetToSize(4000, 3000);
    t.SetRelativeCrop(FloatRect(0.25f, 0, 0.5f, 1));
    EXPECT_EQ(t.GetPixelCrop(), IntRect(1000, 0, 2000, 3000));
    t.SetAspect(1);
    EXPECT_EQ(t.GetAspectCropRect(), IntRect(1000, 500, 2000, 2000));
    // The argument decides whether the aspect lock counts: with it the size is the limited square,
    // without it the plain pixel crop.
    EXPECT_EQ(t.GetOrientedCropSize(true), CropSize(2000, 2000));
    EXPECT_EQ(t.GetOrientedCropSize(false), CropSize(2000, 3000));
    const ImageRect relative = t.GetAspectCropRelative();
    EXPECT_TRUE(relative.IsDefined());
    EXPECT_FALSE(relative.IsPixels());
    EXPECT_NEAR(relative.x, 0.25, 1e-6);
    EXPECT_NEAR(relative.y, 1.0 / 6, 1e-6);
    EXPECT_NEAR(relative.width, 0.5, 1e-6);
    EXPECT_NEAR(relative.height, 2.0 / 3, 1e-6);

    // A selection in the right half moves the limited crop, never out of
    // the pixel crop.
    t.SetSelection(DoubleRect(0.9, 0.9, 0.5, 0.5));
    // The square must end at 2000 + 1000 = 3000 on both axes, which is the right edge of the pixel
    // crop (1000 + 2000) and the bottom of the image.
    const IntRect moved = t.GetAspectCropRect();
    EXPECT_EQ(moved.width, 1000);
    EXPECT_EQ(moved.height, 1000);
    EXPECT_EQ(moved.x, 2000);
    EXPECT_EQ(moved.y, 2000);

    // Without a lock: the pixel crop.
    t.SetAspect(-1);
    EXPECT_EQ(t.GetAspectCropRect(), t.GetPixelCrop());
}

TEST(ImageTransform, CropsStayInsideTheImageWithAtLeastOnePixel)
{
    // On 10 x 8 pixels, x = 0.95 falls in the last column, 9, which leaves room for a width of 1
    // although 2 image widths are asked for. The negative y is pulled to 0, and 0.01 x 8 is less
    // than a pixel but still gives a height of 1.
    ImageTransform t;
    t.ResetToSize(10, 8);
    t.SetRelativeCrop(FloatRect(0.95f, -0.5f, 2, 0.01f));
    EXPECT_EQ(t.GetPixelCrop(), IntRect(9, 0, 1, 1));
    t.SetRelativeCrop(FloatRect(0, 0, 0, 0));
    EXPECT_EQ(t.GetPixelCrop(), IntRect(0, 0, 1, 1));
    // A lock of 100 on a 1 x 1 crop would round one side down to nothing, so the minimum of one
    // pixel has to hold after the aspect limit too.
    t.SetAspect(100);
    const IntRect limited = t.GetAspectCropRect();
    EXPECT_GE(limited.width, 1);
    EXPECT_GE(limited.height, 1);
    // With no size set there is no pixel to keep, so the one-pixel minimum does not apply and the
    // crop is 0 x 0.
    ImageTransform empty;
    EXPECT_EQ(empty.GetPixelCrop(), IntRect(0, 0, 0, 0));
}

TEST(ImageTransform, TurnsSnapToQuarterTurnsAndCancelOut)
{
    // Turns add up modulo 4: 1 - 2 = -1 is kept as 3, and 3 + 5 = 8 as 0 with only the mirror
    // left. A second mirror cancels the first, and four single turns end where they began, so the
    // command line must be empty again rather than name a turn of 0 or 360 degrees.
    ImageTransform t;
    t.ResetToSize(4000, 3000);
    t.Rotate(1, false);
    EXPECT_EQ(t.GetOrientedCropSize(true), CropSize(3000, 4000));
    EXPECT_EQ(t.GetOrientation(), kOrientTurnRight);
    EXPECT_EQ(t.ToCommandLine(), string("--rotate=\"90.00\" "));
    t.Rotate(-2, false);
    EXPECT_EQ(t.GetQuarterTurns(), 3);
    EXPECT_FLOAT_EQ(t.GetRotation(), 270);
    t.Rotate(5, true);
    EXPECT_EQ(t.GetOrientation(), kOrientMirror);
    EXPECT_EQ(t.ToCommandLine(), string("--fliphorz "));
    t.Rotate(0, true);
    EXPECT_EQ(t.ToCommandLine(), string(""));
    for (int i = 0; i < 4; ++i)
        t.Rotate(1, false);
    EXPECT_EQ(t.ToCommandLine(), string(""));
    EXPECT_EQ(t.GetOrientation(), kOrientNormal);
}

TEST(ImageTransform, CommandOptionsIgnoreTheLocale)
{
    ImageTransform t;
    t.ResetToSize(300, 200);
    t.SetRelativeCrop(FloatRect(0.125f, 0, 0.5f, 1));
    t.Rotate(3, true);
    // A null locale argument only asks for the current name. The answer is copied at once because
    // a later setlocale call may overwrite the string it points to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // In a locale with a decimal comma, printf-style output would give "0,125". If the locale is
    // not installed, setlocale returns null and changes nothing, so the checks below still run,
    // only with less to prove.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(t.ToCommandLine(), string("--crop=\"0.125;0;0.5;1\" --fliphorz --rotate=\"270.00\" "));
    // The locale belongs to the whole process, so it must be put back before other tests run. The
    // check above is an EXPECT, not an ASSERT, so a failure there cannot skip this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma)
        GTEST_LOG_(INFO) << "no comma locale installed; checked in the C locale only";
    // Seven decimals at most, trailing zeros dropped.
    t.SetRelativeCrop(FloatRect(1.0f / 3, 0.1f, 0.25f, 0.75f));
    EXPECT_EQ(t.ToCommandLine(), string("--crop=\"0.3333333;0.1;0.25;0.75\" --fliphorz --rotate=\"270.00\" "));
}

TEST(ImageTransform, OrientedRectanglesMapBackAndHashesFollowTheView)
{
    ImageTransform t;
    t.ResetToSize(40, 30);
    const DoubleRect r(0.125, 0.25, 0.5, 0.25);
    for (int turns = 0; turns < 4; ++turns) {
        for (bool flip : {false, true}) {
            ImageTransform u;
            u.ResetToSize(40, 30);
            u.Rotate(turns, flip);
            // The second argument selects the inverse mapping, from the view back to the unturned
            // image. The rectangle lies off centre and has unequal sides, so a mixed-up axis or a
            // wrong order of mirror and turn does not cancel out by chance.
            const DoubleRect there = u.OrientRelativeRect(r, false);
            const DoubleRect back = u.OrientRelativeRect(there, true);
            EXPECT_NEAR(back.x, r.x, 1e-12);
            EXPECT_NEAR(back.y, r.y, 1e-12);
            EXPECT_NEAR(back.width, r.width, 1e-12);
            EXPECT_NEAR(back.height, r.height, 1e-12);
        }
    }
    ImageTransform once;
    once.ResetToSize(40, 30);
    once.Rotate(1, false);
    const DoubleRect turned = once.OrientRelativeRect(r, false);
    EXPECT_DOUBLE_EQ(turned.x, 0.5);  // 1 - (y + h)
    EXPECT_DOUBLE_EQ(turned.y, 0.125);
    EXPECT_DOUBLE_EQ(turned.width, 0.25);
    EXPECT_DOUBLE_EQ(turned.height, 0.5);

    // The hash has to be equal for equal views and to change with what is shown. Without a lock
    // the selection has no effect on the crop, so it must not alter the hash; with a lock it moves
    // the crop and must.
    const uint32_t plain = t.GetHash();
    ImageTransform other;
    other.ResetToSize(40, 30);
    other.SetSelection(DoubleRect(0.5, 0.5, 0.1, 0.1));
    EXPECT_EQ(other.GetHash(), plain);  // the selection counts only with a lock
    other.SetAspect(2);
    const uint32_t locked = other.GetHash();
    EXPECT_NE(locked, plain);
    other.SetSelection(DoubleRect(0.4, 0.5, 0.1, 0.1));
    EXPECT_NE(other.GetHash(), locked);
    // Assign takes over the unlocked state as well, so the selection set above stops counting and
    // the hash returns to the plain one.
    other.Assign(t);
    EXPECT_EQ(other.GetHash(), plain);
    other.Rotate(0, true);
    EXPECT_NE(other.GetHash(), plain);
    EXPECT_NE(other.GetGeneration(), t.GetGeneration());
}

// ---- Oriented pixels ------------------------------------------------------------------

class DocumentImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The codecs must be registered before a file is opened. A failed ASSERT in SetUp keeps
        // the test body from running without a usable folder.
        EnsureTestCodecs();
        ASSERT_TRUE(folder.IsValid());
    }

    // The decoded source's pixel values, read without the document image.
    static Grid SourceValues(const std::string& path)
    {
        // An unreadable file gives an empty grid, and NaiveView indexes its source unchecked, so a
        // caller must know that the file decodes.
        wxQelFile* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
        std::unique_ptr<QelImage> image = OpenQelImage(file, "");
        file->Close();
        Grid grid;
        if (!image)
            return grid;
        for (int y = 0; y < image->GetHeight(); ++y) {
            grid.emplace_back();
            for (int x = 0; x < image->GetWidth(); ++x)
                grid.back().push_back(image->GetPixelValue(x, y));
        }
        return grid;
    }

    // Google Test builds a new fixture for each test, so the tests do not share a folder and may
    // reuse file names.
    TempFolder folder;
};

// Crop first, then mirror, then turn clockwise: the view by hand.
Grid NaiveView(const Grid& source, const IntRect& crop, bool flip, int turns)
{
    // The order matters, since mirroring after a quarter turn would flip the other axis of the
    // image. The crop must lie inside the source and hold at least one pixel, because the turn
    // reads grid[0].
    Grid grid;
    for (int y = crop.y; y < crop.y + crop.height; ++y)
        grid.emplace_back(source[y].begin() + crop.x, source[y].begin() + crop.x + crop.width);
    if (flip)
        for (auto& row : grid)
            std::reverse(row.begin(), row.end());
    for (int t = 0; t < turns; ++t) {
        // One clockwise turn makes the left column, read from the bottom up, the new top row. A
        // grid of 3 rows and 5 columns becomes 5 rows of 3, and its new top left value is
        // grid[2][0].
        const size_t h = grid.size(), w = grid[0].size();
        Grid turned(w, std::vector<uint32_t>(h));
        for (size_t y = 0; y < w; ++y)
            for (size_t x = 0; x < h; ++x)
                turned[y][x] = grid[h - 1 - x][y];
        grid.swap(turned);
    }
    return grid;
}

// Field i of a span that starts at pixel x of the view (the pointer is the
// byte holding pixel x).
uint32_t SpanValue(const uint8_t* span, int x, int i, int bits)
{
    // Packed pixels are read from the low bits upwards. With 4 bits, x = 3 and i = 2 the span
    // starts in the upper half of its byte: 3 x 4 % 8 = 4, plus 2 x 4 gives bit 12, so byte 1 is
    // shifted by 4.
    if (bits < 8) {
        const int position = x * bits % 8 + i * bits;
        return (span[position / 8] >> (position % 8)) & ((1u << bits) - 1);
    }
    // Copying byte by byte allows for 3-byte pixels at odd addresses. Unused high bytes stay 0 on
    // a little-endian machine, as in the values GetPixelValue returns. At most 32 bits per pixel
    // fit into v.
    uint32_t v = 0;
    std::memcpy(&v, span + static_cast<size_t>(i) * (bits / 8), static_cast<size_t>(bits / 8));
    return v;
}

// An aspect of -1 means no lock, as in the transform tests.
struct CropCase {
    FloatRect relative;  // width < 0: uncropped
    double aspect;
};

// Every orientation and crop: rows, spans starting at each pixel and single
// pixels, in the source's own format, against the view by hand.
void CheckOrientations(const std::string& path, const Grid& source, const std::vector<CropCase>& crops)
{
    // The eight codes are the quarter turns 0 to 3 plus 4 for the mirror, the same numbering
    // GetOrientation uses. An ASSERT in this helper leaves only the helper, so the calling test
    // goes on to its next statement.
    for (const CropCase& crop : crops) {
        for (int code = 0; code < 8; ++code) {
            std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
            ASSERT_TRUE(image->IsOk());
            ImageTransform& t = image->GetTransform();
            if (crop.relative.width >= 0)
                t.SetRelativeCrop(crop.relative);
            t.SetAspect(crop.aspect);
            t.Rotate(code % 4, code >= 4);
            ASSERT_EQ(t.GetOrientation(), code);
            // An empty PixelFormat keeps the source's own format, so raw values can be compared
            // with the decoded source without any conversion.
            ASSERT_TRUE(image->Load(PixelFormat(), false));
            // The crop rectangle comes from the transform itself, so this checks which pixels the
            // crop shows, not where it lies; the transform tests cover that.
            const Grid expected = NaiveView(source, t.GetAspectCropRect(), code >= 4, code % 4);
            const CropSize size = image->GetCroppedSize();
            ASSERT_EQ(size.height, static_cast<int>(expected.size()));
            ASSERT_EQ(size.width, static_cast<int>(expected[0].size()));
            const int bits = image->GetWorkingPixelFormat().GetBitsPerPixel();
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    SCOPED_TRACE(testing::Message() << "code " << code << " crop " << crop.relative.x << ","
                                                    << crop.relative.y << " pixel " << x << "," << y);
                    // Starting at each x makes packed spans begin at different bits within a byte,
                    // and asking for the rest of the row makes them run to its last pixel.
                    const uint8_t* span = image->GetPixels(x, y, size.width - x);
                    ASSERT_TRUE(span);
                    for (int i = 0; x + i < size.width; ++i)
                        ASSERT_EQ(SpanValue(span, x, i, bits), expected[y][x + i]) << "span pixel " << i;
                    ASSERT_EQ(image->GetPixelValue(x, y, 0), expected[y][x]);
                }
            }
            // Read backwards, so the loaded spans grow at their start.
            image->ResetLineCache();
            // Each read asks for one pixel to the left of what is already loaded. A cache that
            // only extended to the right would return a wrong or stale pixel here.
            for (int y = size.height - 1; y >= 0; --y)
                for (int x = size.width - 1; x >= 0; --x)
                    ASSERT_EQ(SpanValue(image->GetPixels(x, y, 1), x, 0, bits), expected[y][x]);
        }
    }
}

TEST_F(DocumentImageTest, EveryOrientationOfAnRgbImageGivesTheRotatedAndMirroredPixels)
{
    const std::string path = folder.File("unique.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 5, 3));
    // The row count catches a failed decode before NaiveView indexes the grid.
    const Grid source = SourceValues(path);
    ASSERT_EQ(source.size(), 3u);
    // On 5 x 3 pixels the second case keeps columns 1 to 3, the third columns 2 to 4 of rows 1 and
    // 2, and the last lets the 1:1 lock cut a 3 x 3 square out of the middle.
    CheckOrientations(path, source,
                      {{FloatRect(0, 0, -1, -1), -1},
                       {FloatRect(0.2f, 0, 0.6f, 1), -1},
                       {FloatRect(0.4f, 1.0f / 3, 0.6f, 2.0f / 3), -1},
                       {FloatRect(0, 0, -1, -1), 1}});
}

TEST_F(DocumentImageTest, EveryOrientationOfPackedImagesKeepsTheBitOffsets)
{
    // 13 pixels end inside a byte at both depths (13 bits and 52 bits), so a mirrored or turned
    // row cannot be made by moving whole bytes. In the 4-bit image the 13 values of a row all
    // differ, because 5 x mod 16 repeats only after 16 steps.
    std::vector<std::vector<int>> bits1(5, std::vector<int>(13)), bits4(5, std::vector<int>(13));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) {
            bits1[y][x] = ((x * 7 + y * 3 + x * y) % 5) < 2 ? 1 : 0;
            bits4[y][x] = (x * 5 + y * 11) % 16;
        }
    const std::string path1 = folder.File("bits1.tif"), path4 = folder.File("bits4.tif");
    ASSERT_TRUE(WriteGrayTiff(path1, 13, 5, 1, bits1));
    ASSERT_TRUE(WriteGrayTiff(path4, 13, 5, 4, bits4));
    for (const std::string& path : {path1, path4}) {
        SCOPED_TRACE(path);
        std::unique_ptr<DocumentImage> probe = DocumentImage::Create(path.c_str());
        // If the decoder widened these files to whole bytes, the bit offsets would go untested and
        // the test would pass for nothing.
        ASSERT_LT(probe->GetPixelFormat().GetBitsPerPixel(), 8);
        // The crop starts at column 3 and is 9 pixels wide, so with 1 bit it begins at bit 3 of a
        // byte and ends in the next one.
        CheckOrientations(path, SourceValues(path),
                          {{FloatRect(0, 0, -1, -1), -1}, {FloatRect(3.0f / 13, 0.2f, 9.0f / 13, 0.6f), -1}});
    }
}

TEST_F(DocumentImageTest, PackedSourcesConvertToWholeBytesInEveryOrientation)
{
    std::vector<std::vector<int>> bits(5, std::vector<int>(13));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            bits[y][x] = (x + 2 * y) % 3 == 0;
    const std::string path = folder.File("convert.tif");
    ASSERT_TRUE(WriteGrayTiff(path, 13, 5, 1, bits));
    for (int code = 0; code < 8; ++code) {
        // Two images of one file are kept in different working formats, so the gray bytes can be
        // checked against the packed bits under the same crop and orientation.
        std::unique_ptr<DocumentImage> packed = DocumentImage::Create(path.c_str());
        std::unique_ptr<DocumentImage> gray = DocumentImage::Create(path.c_str());
        for (DocumentImage* image : {packed.get(), gray.get()}) {
            // The crop starts at column 1, so the conversion has to begin inside a source byte:
            // bit 1 must become byte 0 of the gray row.
            image->GetTransform().SetRelativeCrop(FloatRect(1.0f / 13, 0.2f, 11.0f / 13, 0.8f));
            image->GetTransform().Rotate(code % 4, code >= 4);
        }
        ASSERT_TRUE(packed->Load(PixelFormat(), false));
        ASSERT_TRUE(gray->Load(PixelFormat(kPixelFormatGray8), false));
        const CropSize size = gray->GetCroppedSize();
        for (int y = 0; y < size.height; ++y) {
            const uint8_t* row = gray->GetPixels(0, y, size.width);
            ASSERT_TRUE(row);
            for (int x = 0; x < size.width; ++x) {
                const uint32_t bit = packed->GetPixelValue(x, y, 0);
                // A set bit must become 255, not 1: widening to gray scales to the full range.
                ASSERT_EQ(row[x], bit ? 255 : 0) << "code " << code << " pixel " << x << "," << y;
                ASSERT_EQ(gray->GetPixelArgb(x, y, 0), packed->GetPixelArgb(x, y, 0));
            }
        }
    }
}

TEST_F(DocumentImageTest, TheLinesFollowTheViewWithoutAnExplicitReset)
{
    const std::string path = folder.File("view.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 6, 4));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    ASSERT_TRUE(image->Load(PixelFormat(), false));
    const Grid source = SourceValues(path);
    EXPECT_EQ(image->GetPixelValue(0, 0, 0), source[0][0]);
    // Nothing is reset or loaded between the steps: changing the transform must be enough to drop
    // the old lines. After one turn, the top left of the view is the bottom left of the source,
    // row 3 of column 0.
    image->GetTransform().Rotate(1, false);
    EXPECT_EQ(image->GetPixelValue(0, 0, 0), source[3][0]);
    // The crop is given in source terms, before the turn: columns 3 to 5 of rows 2 and 3. Its
    // bottom left pixel, source[3][3], comes to the top left, and the 3 x 2 crop appears as 2 x 3.
    image->GetTransform().SetRelativeCrop(FloatRect(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(image->GetPixelValue(0, 0, 0), source[3][3]);
    EXPECT_EQ(image->GetCroppedSize(), CropSize(2, 3));
    // Another working format: its own lines.
    image->SetWorkingPixelFormat(PixelFormat(kPixelFormatBgr48));
    // An 8-bit value widens to 16 bits by x 257, so 0xFF becomes 0xFFFF. Lines still cached in the
    // narrower format would fail this.
    const uint64_t wide = image->GetPixelValue64(0, 0, 0);
    EXPECT_EQ(wide & 0xFFFF, ((source[3][3] & 0xFF) * 257));
}

TEST_F(DocumentImageTest, AnAbortedHugeOpenNeverShowsItsLinesLater)
{
    // Both images are 7 pixels wide and the second one's values are shifted by 100, so one of its
    // rows left in the shared cache would fit the small image and show up in the comparison.
    const std::string small = folder.File("small.tif"), huge = folder.File("huge.tif");
    ASSERT_TRUE(WriteRgbTiff(small, 7, 5));
    ASSERT_TRUE(WriteRgbTiff(huge, 7, 40, [](int x, int y) { return PixelRgb(x + 100, y + 100); }));
    std::unique_ptr<DocumentImage> first = DocumentImage::Create(small.c_str());
    ASSERT_TRUE(first->Load(PixelFormat(), false));
    const Grid expected = SourceValues(small);
    EXPECT_EQ(first->GetPixelValue(2, 2, 0), expected[2][2]);

    {
        FakeProgressProvider provider;
        provider.step = 200;
        provider.abortAfter = 1;
        ProgressScope scope(provider);
        std::unique_ptr<DocumentImage> big = DocumentImage::Create(huge.c_str());
        // The image that is aborted gets the line cache explicitly, so that lines read before the
        // abort could reach it.
        big->SetImageCache(&GetLineImageCache());
        ErrorLogCatcher log;
        EXPECT_FALSE(big->Load(PixelFormat(), false));
        EXPECT_FALSE(big->IsLoaded());
        // After the abort, reads must answer with null and 0 and not try the open again; the
        // single progress record confirms that they did not.
        EXPECT_EQ(big->GetPixels(0, 0, 7), nullptr);
        EXPECT_EQ(big->GetPixelValue(0, 0, 0), 0u);
        EXPECT_EQ(provider.records.size(), 1u);
    }
    std::unique_ptr<DocumentImage> again = DocumentImage::Create(small.c_str());
    ASSERT_TRUE(again->Load(PixelFormat(), false));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(again->GetPixelValue(x, y, 0), expected[y][x]);
}

TEST_F(DocumentImageTest, APaintDuringALongOpenDrawsNothingAndStartsNoSecondOpen)
{
    const std::string path = folder.File("slow.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 9, 40));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    // The canvas is filled with a known gray, padding included, to show afterwards that the
    // refused paints left it alone.
    QelImage canvas(9, 40, PixelFormat(kPixelFormatBgr24));
    std::memset(canvas.GetPixels(), 0x33, static_cast<size_t>(canvas.GetBytesPerRow()) * 40);
    FakeProgressProvider provider;
    provider.step = 200;
    int paints = 0;
    // The callback runs from inside Load on the same thread, like a repaint handled while a
    // progress window is up. Draws and reads must give up at once there, neither waiting for the
    // load nor using half-read lines.
    provider.onUpdate = [&]() {
        ++paints;
        EXPECT_FALSE(image->DrawScaled(FloatRect(0, 0, 9, 40), canvas, 0, 0, 9, 40, 0));
        EXPECT_EQ(image->GetPixels(0, 0, 9), nullptr);
    };
    {
        ProgressScope scope(provider);
        ASSERT_TRUE(image->Load(PixelFormat(), false));
    }
    // Without this, an open that never reported progress would pass with no paint tried.
    EXPECT_GT(paints, 0);
    EXPECT_EQ(canvas.GetPixelArgb(4, 20) & 0xFFFFFF, 0x333333u);
    ASSERT_TRUE(image->DrawScaled(FloatRect(0, 0, 9, 40), canvas, 0, 0, 9, 40, 0));
    EXPECT_EQ(canvas.GetPixelArgb(4, 20) & 0xFFFFFF, image->GetPixelArgb(4, 20, 0) & 0xFFFFFF);
}

TEST_F(DocumentImageTest, PalettedSourcesAreDescribedInTwentyFourBitRgb)
{
    const std::string path = folder.File("palette.bmp");
    // This writer returns 0 for success, unlike the TIFF writers, which return true.
    ASSERT_EQ(WritePalettedBmp(path, 5, 4, "#103050"), 0);
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    ASSERT_TRUE(image->IsOk());
    // The image is described in the format its pixels are delivered in, while the file's own
    // format stays available separately. The working format is invalid until the first load
    // chooses one.
    EXPECT_TRUE(image->GetPixelFormat().IsIndex(kPixelFormatRgb24));
    EXPECT_TRUE(image->GetFilePixelFormat().IsPaletted());
    EXPECT_FALSE(image->GetWorkingPixelFormat().IsValid());
    ASSERT_TRUE(image->Load(PixelFormat(), false));
    EXPECT_TRUE(image->GetWorkingPixelFormat().IsIndex(kPixelFormatRgb24));
    EXPECT_EQ(image->GetPixelArgb(4, 3, 0) & 0xFFFFFF, 0x103050u);
    // A later load without a format keeps the working format it has.
    image->SetWorkingPixelFormat(PixelFormat(kPixelFormatBgr48));
    ASSERT_TRUE(image->Load(PixelFormat(), false));
    EXPECT_TRUE(image->GetWorkingPixelFormat().IsIndex(kPixelFormatBgr48));
}

TEST_F(DocumentImageTest, DescriptionsAndCroppedSizes)
{
    const std::string path = folder.File("info.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 40, 30));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    ASSERT_TRUE(image->IsOk());
    EXPECT_EQ(image->GetWidth(), 40);
    EXPECT_GT(image->GetFileSize(), 40 * 30 * 3);
    // The left half is 20 x 30 and the 1:1 lock cuts it to 20 x 20. Without the lock the quarter
    // turn swaps 20 x 30 into 30 x 20, so the two size queries differ.
    image->GetTransform().SetRelativeCrop(FloatRect(0, 0, 0.5f, 1));
    image->GetTransform().SetAspect(1);
    image->GetTransform().Rotate(1, false);
    EXPECT_EQ(image->GetCroppedSize(), CropSize(20, 20));
    EXPECT_EQ(image->GetCropRectSize(), CropSize(30, 20));
    const ImageInfo info = image->GetCroppedImageInfo(false);
    EXPECT_EQ(info.GetWidth(), 30);
    EXPECT_EQ(info.GetHeight(), 20);
    EXPECT_EQ(image->GetCroppedBasicInfo(true).GetWidth(), 20);
    EXPECT_DOUBLE_EQ(image->GetCroppedBasicInfo(true).GetHorizontalDpi(), 72);
    EXPECT_EQ(image->GetWidth(), 40);  // the detailed read keeps the size

    ErrorLogCatcher log;
    // Create returns an object even when the file cannot be opened; IsOk tells the difference, and
    // the sizes are then 0 x 0.
    std::unique_ptr<DocumentImage> missing = DocumentImage::Create(folder.File("none.tif").c_str());
    EXPECT_FALSE(missing->IsOk());
    EXPECT_EQ(missing->GetCroppedSize(), CropSize(0, 0));
    EXPECT_TRUE(log.Logged("Could not open file '" + folder.File("none.tif") + "'."));
    std::unique_ptr<DocumentImage> kind = DocumentImage::Create(folder.File("none.tif").c_str(), "tif");
    EXPECT_TRUE(log.Logged("Could not open document."));
    EXPECT_FALSE(missing->Load(PixelFormat(kPixelFormatBgr24), false));
    EXPECT_FALSE(GetEmptyDocumentImage().IsOk());

    // Assign copies another file's image, nothing for the same path.
    std::unique_ptr<DocumentImage> copy = DocumentImage::Create(path.c_str());
    // The two have the same path, so the crop set on the other image is not taken over and the
    // full 40 x 30 remains. The assignment to the missing image below has a different path and
    // copies path, crop and turn.
    copy->Assign(*image);
    EXPECT_EQ(copy->GetCroppedSize(), CropSize(40, 30));
    missing->Assign(*image);
    EXPECT_EQ(missing->GetCroppedSize(), CropSize(20, 20));
    EXPECT_EQ(missing->GetPath(), image->GetPath());
}

TEST_F(DocumentImageTest, EmptyViewsSampleNothingAndCoordinatesWrapOrClamp)
{
    const std::string path = folder.File("clamp.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 6, 4));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    int x = -1, y = -1;
    // Wrapping counts from the far edge: -1 becomes 6 - 1 = 5 and 4 - 1 = 3, and later 13 becomes
    // 13 - 2 x 6 = 1. Clamping stops at the nearest edge. Only the size is needed, so the image is
    // not loaded here.
    ASSERT_TRUE(image->ClampCoordinates(x, y, kQelImageWrapEdges));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 3);
    x = -1, y = 9;
    ASSERT_TRUE(image->ClampCoordinates(x, y, 0));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 3);
    x = 13;
    ASSERT_TRUE(image->ClampCoordinates(x, y, kQelImageWrapEdges));
    EXPECT_EQ(x, 1);

    // A width of 0 leaves no coordinate to wrap or clamp to, so the call has to report failure and
    // the readers must return 0 before they touch a pixel.
    DocumentImage& empty = GetEmptyDocumentImage();
    x = -1, y = -1;
    EXPECT_FALSE(empty.ClampCoordinates(x, y, kQelImageWrapEdges));
    EXPECT_EQ(empty.GetPixelValue(-1, -1, kQelImageWrapEdges), 0u);
    EXPECT_EQ(empty.GetPixelArgb(3, 3, kQelImageWrapEdges), 0u);
    EXPECT_EQ(empty.SampleBicubic(-4096, 4096, kQelImageWrapEdges | kSampleCubic), 0u);
    QelImage canvas(4, 4, PixelFormat(kPixelFormatBgr24));
    EXPECT_FALSE(empty.DrawScaled(FloatRect(0, 0, 4, 4), canvas, 0, 0, 4, 4, 0));
    EXPECT_FALSE(empty.CopyToImage(IntRect(0, 0, 4, 4), canvas, 0, 0, 0));
}

TEST_F(DocumentImageTest, AFailedReloadLeavesTheImageEmpty)
{
    const std::string path = folder.File("vanishing.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 6, 4));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    ASSERT_TRUE(image->Load(PixelFormat(kPixelFormatBgr24), false));
    ASSERT_TRUE(image->GetPixels(0, 0, 6));
    // Where the platform refuses to delete an open file, this also requires that a loaded image
    // does not keep its file open.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ErrorLogCatcher log;
    // The lines were valid just before, so the checks below show that a failed reload also drops
    // them instead of going on to show the old picture with a size of 0.
    EXPECT_FALSE(image->ReloadIntoCache());
    EXPECT_FALSE(image->IsOk());
    EXPECT_FALSE(image->IsLoaded());
    EXPECT_EQ(image->GetPixels(0, 0, 6), nullptr);
    EXPECT_EQ(image->GetCroppedSize(), CropSize(0, 0));
    QelImage canvas(4, 4, PixelFormat(kPixelFormatBgr24));
    EXPECT_FALSE(image->DrawScaled(FloatRect(0, 0, 4, 4), canvas, 0, 0, 4, 4, 0));
}

// ---- Sampling and drawing ---------------------------------------------------------------

uint32_t Uniform(int, int)
{
    return 0x4080C0;
}

// The largest difference of the four channels.
int ChannelDistance(uint32_t a, uint32_t b)
{
    int largest = 0;
    // The channels are masked before the subtraction, so a borrow cannot run into the next one;
    // 0xFF3F80C0 against 0xFF4080C0 gives 1.
    for (int c = 0; c < 32; c += 8)
        largest = std::max(largest, std::abs(static_cast<int>((a >> c) & 0xFF) - static_cast<int>((b >> c) & 0xFF)));
    return largest;
}

TEST_F(DocumentImageTest, BicubicSamplingReproducesPixelsAndFlatAreas)
{
    const std::string flat = folder.File("flat.tif"), varied = folder.File("varied.tif");
    ASSERT_TRUE(WriteRgbTiff(flat, 8, 8, Uniform));
    ASSERT_TRUE(WriteRgbTiff(varied, 8, 8));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(flat.c_str());
    ASSERT_TRUE(image->Load(PixelFormat(), false));
    // The weights are cut to whole units before they are summed, so a flat
    // area may come out one level darker between pixels, never more.
    for (unsigned kernel : {kSampleLinear, kSampleCubic, kSampleBSpline})
        for (int p : {0, 1000, 4096 * 3 + 2047, 4096 * 7 + 4095}) {
            const uint32_t argb = image->SampleBicubic(p, 4096 * 7 - p, kernel);
            EXPECT_LE(ChannelDistance(argb, 0xFF4080C0u), 1) << kernel << " " << p;
        }
    // On a whole position the result must be exact, without the tolerance of one level.
    EXPECT_EQ(image->SampleBicubic(4096 * 2, 4096 * 5, kSampleCubic), 0xFF4080C0u);
    std::unique_ptr<DocumentImage> other = DocumentImage::Create(varied.c_str());
    ASSERT_TRUE(other->Load(PixelFormat(), false));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(other->SampleBicubic(x * 4096, y * 4096, kSampleLinear), other->GetPixelArgb(x, y, 0));
}

TEST_F(DocumentImageTest, ScaledDrawsCopyNearestPixelsOfTheView)
{
    const std::string path = folder.File("draw.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 5, 3));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    image->GetTransform().Rotate(1, false);  // a 3 x 5 view
    // The image is loaded in 48 bits while the canvases have 8 bits per channel, so drawing has to
    // use a format of its own.
    ASSERT_TRUE(image->Load(PixelFormat(kPixelFormatBgr48), false));
    for (int format : {kPixelFormatBgr24, kPixelFormatRgb32}) {
        SCOPED_TRACE(format);
        QelImage canvas(6, 10, PixelFormat(format));
        // The view is doubled in both directions, so canvas pixels 2n and 2n + 1 both come from
        // view pixel n, hence the halved coordinates below.
        ASSERT_TRUE(image->DrawScaled(FloatRect(0, 0, 3, 5), canvas, 0, 0, 6, 10, 0));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(canvas.GetPixelArgb(x, y) & 0xFFFFFF, image->GetPixelArgb(x / 2, y / 2, 0) & 0xFFFFFF)
                    << x << "," << y;
        // Drawing never changes the working format a job reads in.
        EXPECT_TRUE(image->GetWorkingPixelFormat().IsIndex(kPixelFormatBgr48));
    }
    // Partly outside: the source moves with the cut, the rest is left.
    QelImage canvas(4, 4, PixelFormat(kPixelFormatBgr24));
    std::memset(canvas.GetPixels(), 0x11, static_cast<size_t>(canvas.GetBytesPerRow()) * 4);
    // Drawn at its own size from (-1, 2), view pixel (x, y) lands at (x - 1, y + 2). Canvas (0, 2)
    // therefore shows view (1, 0), and the drawing ends before column 2.
    ASSERT_TRUE(image->DrawScaled(FloatRect(0, 0, 3, 5), canvas, -1, 2, 3, 5, 0));
    EXPECT_EQ(canvas.GetPixelArgb(0, 2) & 0xFFFFFF, image->GetPixelArgb(1, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(canvas.GetPixelArgb(1, 3) & 0xFFFFFF, image->GetPixelArgb(2, 1, 0) & 0xFFFFFF);
    EXPECT_EQ(canvas.GetPixelArgb(2, 2) & 0xFFFFFF, 0x111111u);
    EXPECT_EQ(canvas.GetPixelArgb(0, 1) & 0xFFFFFF, 0x111111u);
    // Load only: nothing drawn.
    QelImage untouched(4, 4, PixelFormat(kPixelFormatBgr24));
    std::memset(untouched.GetPixels(), 0x22, static_cast<size_t>(untouched.GetBytesPerRow()) * 4);
    // Success with nothing drawn lets a caller have the pixels ready without needing them painted.
    ASSERT_TRUE(image->DrawScaled(FloatRect(0, 0, 3, 5), untouched, 0, 0, 4, 4, kDrawNothing));
    EXPECT_EQ(untouched.GetPixelArgb(1, 1) & 0xFFFFFF, 0x222222u);
    // Smoothing of a flat area keeps its colour.
    const std::string flat = folder.File("flatdraw.tif");
    ASSERT_TRUE(WriteRgbTiff(flat, 4, 4, Uniform));
    std::unique_ptr<DocumentImage> plain = DocumentImage::Create(flat.c_str());
    QelImage smooth(9, 9, PixelFormat(kPixelFormatRgb24));
    // No Load comes before this draw: DrawScaled loads what it needs by itself. Scaling 4 to 9
    // puts most samples between pixels, where the cut weights may cost one level.
    ASSERT_TRUE(plain->DrawScaled(FloatRect(0, 0, 4, 4), smooth, 0, 0, 9, 9, kSampleCubic));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_LE(ChannelDistance(smooth.GetPixelArgb(x, y), 0xFF4080C0u), 1);
}

TEST_F(DocumentImageTest, SourcesWithAlphaBlendOverTheDestination)
{
    const std::string path = folder.File("alpha.tif");
    ASSERT_TRUE(WriteRgbaTiff(path, 2, 1, {0x80FF0000u, 0xFF00FF00u}));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    ASSERT_TRUE(image->GetPixelFormat().HasAlpha());
    // The destination has no alpha, yet the source has to be read with it, or the blend would have
    // nothing to weigh by.
    EXPECT_TRUE(image->GetDrawPixelFormat(PixelFormat(kPixelFormatBgr24)).IsIndex(kPixelFormatArgb32));
    for (int format : {kPixelFormatBgr24, kPixelFormatRgb24}) {
        SCOPED_TRACE(format);
        QelImage canvas(2, 1, PixelFormat(format));
        canvas.SetPixelArgb(0, 0, 0xFF404040);
        canvas.SetPixelArgb(1, 0, 0xFF404040);
        ASSERT_TRUE(image->DrawScaled(FloatRect(0, 0, 2, 1), canvas, 0, 0, 2, 1, kBlendAlpha));
        // (d x (255 - A) + s x A) / 256 per byte.
        const uint32_t half = canvas.GetPixelArgb(0, 0) & 0xFFFFFF;
        // Here A is 128, so red is (64 x 127 + 255 x 128) / 256 = 159 and green 64 x 127 / 256 =
        // 31, both cut down. Dividing by 256 rather than 255 also makes an opaque 255 come out as
        // 254 in the second pixel.
        EXPECT_EQ(half >> 16, (0x40u * 127 + 255 * 128) / 256);
        EXPECT_EQ((half >> 8) & 0xFF, (0x40u * 127) / 256);
        const uint32_t full = canvas.GetPixelArgb(1, 0) & 0xFFFFFF;
        EXPECT_EQ((full >> 8) & 0xFF, 255u * 255 / 256);
        EXPECT_EQ(full >> 16, 0u);
    }
}

TEST_F(DocumentImageTest, CopiesAreClippedToTheViewAndTheDestination)
{
    const std::string path = folder.File("copy.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 5, 3));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    // A mirror followed by a half turn leaves the columns in place and reverses the rows.
    image->GetTransform().Rotate(2, true);  // a vertical mirror
    ASSERT_TRUE(image->Load(PixelFormat(), false));
    for (int format : {kPixelFormatBgr24, kPixelFormatArgb32, kPixelFormatBgr48}) {
        SCOPED_TRACE(format);
        QelImage canvas(3, 3, PixelFormat(format));
        // The pixel marks the row that the clipped copy must not reach: the view has only two rows
        // from row 1 on, while the canvas has three.
        canvas.SetPixelArgb(2, 2, 0xFF123456);
        ASSERT_TRUE(image->CopyToImage(IntRect(1, 1, 9, 9), canvas, -1, 0, 0));
        // Source column 2 onwards lands at 0; rows 1 and 2 at 0 and 1.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(canvas.GetPixelArgb(x, y) & 0xFFFFFF, image->GetPixelArgb(x + 2, y + 1, 0) & 0xFFFFFF);
        EXPECT_EQ(canvas.GetPixelArgb(2, 2) & 0xFFFFFF, 0x123456u);
    }
}

TEST_F(DocumentImageTest, EachImageConvertsWithItsOwnProfile)
{
    const std::string tagged = folder.File("linear.tif"), plain = folder.File("plain.tif");
    ASSERT_TRUE(WriteRgbTiffWithProfile(tagged, 4, 3, 0x808080, LinearRgbProfile()));
    ASSERT_TRUE(WriteRgbTiff(plain, 4, 3, [](int, int) { return 0x808080u; }));
    std::unique_ptr<DocumentImage> a = DocumentImage::Create(tagged.c_str());
    std::unique_ptr<DocumentImage> b = DocumentImage::Create(plain.c_str());
    ASSERT_TRUE(a->GetInfo().GetIccProfile());
    ASSERT_TRUE(a->Load(PixelFormat(kPixelFormatBgr24), true));
    ASSERT_TRUE(b->Load(PixelFormat(kPixelFormatBgr24), true));
    // The reads alternate between the two images, so a conversion shared between them would show
    // the wrong profile in one of them.
    for (int round = 0; round < 2; ++round) {
        const uint32_t converted = a->GetPixelArgb(round, round, 0) & 0xFF;
        // The linear value 128 / 255 = 0.50 corresponds to about 0.735 on the sRGB curve, and
        // 0.735 x 255 is about 188. The margin of 3 allows for rounding in the colour conversion.
        EXPECT_NEAR(static_cast<int>(converted), 188, 3);
        EXPECT_EQ(b->GetPixelArgb(round, round, 0) & 0xFFFFFF, 0x808080u);
    }
    // The process-wide conversion has no profile of theirs.
    const uint8_t gray[3] = {0x80, 0x80, 0x80};
    uint8_t out[3] = {0, 0, 0};
    ASSERT_TRUE(
        PixelFormat(kPixelFormatBgr24).ConvertRow(gray, out, PixelFormat(kPixelFormatRgb24), true, 1, true, true));
    EXPECT_EQ(out[0], 0x80);
    // Without the profile flag the same image reads its raw values.
    ASSERT_TRUE(a->Load(PixelFormat(kPixelFormatBgr24), false));
    EXPECT_EQ(a->GetPixelArgb(1, 1, 0) & 0xFFFFFF, 0x808080u);
    // Drawing for the display applies the profile, whatever a job reads in.
    QelImage canvas(4, 3, PixelFormat(kPixelFormatBgr24));
    ASSERT_TRUE(a->DrawScaled(FloatRect(0, 0, 4, 3), canvas, 0, 0, 4, 3, 0));
    EXPECT_NEAR(static_cast<int>(canvas.GetPixelArgb(2, 2) & 0xFF), 188, 3);
    // The draw has just used converted pixels; the working lines must still hold the raw values.
    EXPECT_EQ(a->GetPixelArgb(1, 1, 0) & 0xFFFFFF, 0x808080u);
}

// ---- Threads ------------------------------------------------------------------------------

// Reads every row in 48-bit RGB again and again, as a save job does, and
// counts rows that differ from the expected ones.
class SaveStyleReader : public QelThread {
public:
    // Only references are kept, so the image and the rows must outlive the thread.
    SaveStyleReader(DocumentImage& image, const std::vector<std::string>& rows)
        : QelThread("savereader"), m_image(image), m_rows(rows)
    {
    }
    // The counters are plain integers written by the reader thread, so they may be read only after
    // WaitForEnd.
    int mismatches = 0;
    int rowsRead = 0;
    // The reader starts once the painter paints, so that the two always
    // overlap, however the threads are scheduled.
    void Go() { m_go = true; }

protected:
    void Run() override
    {
        // The wait is bounded at about ten seconds or somewhat more, after which the reader starts
        // anyway, so a painter that never calls Go cannot hang the test.
        for (int wait = 0; !m_go && wait < kGateMilliseconds; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int pass = 0; pass < 40 && !TestDestroy(); ++pass) {
            if (!m_image.Load(PixelFormat(kPixelFormatBgr48), false)) {
                // A failed load counts once and its rows are not counted as read, so the row total
                // falls short as well.
                ++mismatches;
                continue;
            }
            const CropSize size = m_image.GetCroppedSize();
            for (int y = 0; y < size.height; ++y) {
                const uint8_t* row = m_image.GetPixels(0, y, size.width);
                ++rowsRead;
                // The pointer is used after GetPixels has returned, so the row must stay unchanged
                // in memory while the other thread paints.
                if (!row || std::memcmp(row, m_rows[y].data(), m_rows[y].size()) != 0)
                    ++mismatches;
            }
        }
    }

private:
    static constexpr int kGateMilliseconds = 10000;
    // Atomic because the painting thread sets it while the reader polls it.
    std::atomic<bool> m_go{false};
    DocumentImage& m_image;
    const std::vector<std::string>& m_rows;
};

TEST_F(DocumentImageTest, PaintingWhileAJobReadsTheSameImageLeavesTheJobsRowsIntact)
{
    const std::string path = folder.File("shared.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 300, 90));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    image->GetTransform().Rotate(1, true);
    std::vector<std::string> rows;
    {
        // The expected rows come from a separate image that nobody paints. They are copied with an
        // explicit length, since pixel bytes may be 0, and must not depend on the reference, which
        // ends with this block.
        std::unique_ptr<DocumentImage> reference = DocumentImage::Create(path.c_str());
        reference->GetTransform().Rotate(1, true);
        ASSERT_TRUE(reference->Load(PixelFormat(kPixelFormatBgr48), false));
        const CropSize size = reference->GetCroppedSize();
        for (int y = 0; y < size.height; ++y)
            rows.emplace_back(reinterpret_cast<const char*>(reference->GetPixels(0, y, size.width)),
                              static_cast<size_t>(size.width) * 6);
    }
    ASSERT_TRUE(image->Load(PixelFormat(kPixelFormatBgr48), false));
    SaveStyleReader reader(*image, rows);
    ASSERT_EQ(reader.Start(), QelThreadNoError);
    QelImage canvas(45, 150, PixelFormat(kPixelFormatBgr24));
    int draws = 0;
    // HasEntered covers the moment after Start when the thread may not count as running yet. The
    // loop uses EXPECT throughout: an ASSERT would leave the test and destroy the image and rows
    // while the reader still uses them.
    while (reader.IsRunning() || !reader.HasEntered()) {
        reader.Go();
        // The navigator asks whether the image is ready and paints it.
        EXPECT_TRUE(image->Load(PixelFormat(), true));
        EXPECT_TRUE(image->DrawScaled(FloatRect(0, 0, 90, 300), canvas, 0, 0, 45, 150, draws % 2 ? kSampleLinear : 0));
        // The part stays inside the 90 x 300 view, since 49 + 40 = 89 and 199 + 40 = 239, and it
        // fits the 45 x 150 canvas, so each copy has something to do.
        IntRect part(draws % 50, draws % 200, 40, 40);
        EXPECT_TRUE(image->CopyToImage(part, canvas, 0, 0, 0));
        ++draws;
    }
    // The end of the thread makes its counters readable. The full total of 40 passes x 300 rows
    // shows that no pass was skipped or cut short.
    reader.WaitForEnd();
    EXPECT_EQ(reader.mismatches, 0);
    EXPECT_EQ(reader.rowsRead, 40 * 300);
    EXPECT_GT(draws, 0);
}

} // namespace
