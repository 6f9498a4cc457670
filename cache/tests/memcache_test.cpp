/*
 * Tests the image caches and the line cache against small TIFF files whose pixels come from a
 * known function, so each row read can be compared with a computed one. The first three tests need
 * no files: they check the choice of cache, the slot sizing and the span arithmetic. The others
 * load document images from a temporary folder, then rewrite, swap or cut the files to see which
 * decoded pixels are served afterwards. Where a test sets file times itself, it decides whether a
 * rewrite is visible by time.
 */
#include "cache/memcache.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/amimage.h"
#include "common/openimage.h"
#include "common/tests/sourceimagetesting.h"

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's files. The process-wide
// caches do outlive a test.
class SourceCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestCodecs();
        ASSERT_TRUE(folder.IsValid());
    }
    TempFolder folder;
};

uint32_t Inverted(int x, int y)
{
    // Differs from PixelRgb at every pixel, since no whole number is half of the odd 0xFFFFFF; old
    // and new content cannot be confused.
    return 0xFFFFFF - PixelRgb(x, y);
}

// Bytes of view row y as the document image serves them.
std::string Row(DocumentImage& image, int y)
{
    const CropSize size = image.GetCroppedSize();
    const uint8_t* p = image.GetPixels(0, y, size.width);
    // A failed read becomes an empty string, which compares unequal to any real row instead of
    // crashing.
    if (!p)
        return std::string();
    const int bits = image.GetWorkingPixelFormat().GetBitsPerPixel();
    // Rounded up to whole bytes for formats whose rows end within a byte.
    return std::string(reinterpret_cast<const char*>(p), (static_cast<size_t>(size.width) * bits + 7) / 8);
}

// Red, green, blue of the fixture pixel as "24 bit BGR" lies in memory.
std::string ExpectedRow(int width, int y, uint32_t (*pixel)(int, int) = PixelRgb)
{
    std::string row;
    for (int x = 0; x < width; ++x) {
        const uint32_t v = pixel(x, y);
        // The casts keep the low eight bits, so each shift picks out one colour component.
        row += static_cast<char>(v >> 16);
        row += static_cast<char>(v >> 8);
        row += static_cast<char>(v);
    }
    return row;
}

} // namespace

TEST(ImageCacheChoice, ImagesOf32MiBAndMoreAreHeldAsLines)
{
    // Exactly at the limit: 4096 x 2048 x 4 is 33554432 bytes. The next line, one row shorter, has
    // 33538048 and stays whole.
    EXPECT_EQ(&ChooseImageCache(4096, 2048, PixelFormat(kPixelFormatRgb32)), &GetLineImageCache());
    EXPECT_EQ(&ChooseImageCache(4096, 2047, PixelFormat(kPixelFormatRgb32)), &GetQelImageCache());
    EXPECT_EQ(GetSourceByteSize(4096, 2048, PixelFormat(kPixelFormatRgb32)), 33554432u);
    // Sizes are computed in 64 bits.
    EXPECT_EQ(GetSourceByteSize(300000, 300000, PixelFormat(kPixelFormatArgb64)), 720000000000u);
    // 720000000000 bytes do not fit in 32 bits; a wrapped size could fall below the limit and
    // choose the wrong cache.
    EXPECT_EQ(&ChooseImageCache(300000, 300000, PixelFormat(kPixelFormatArgb64)), &GetLineImageCache());
    EXPECT_EQ(GetSourceByteSize(0, 10, PixelFormat(kPixelFormatRgb32)), 0u);
}

TEST(LineCacheSetup, SlotsFillTheBudgetUpToTheirNumber)
{
    LineCache cache;
    EXPECT_EQ(cache.GetBudget(), 4194304u);
    cache.Setup(1000, PixelFormat(kPixelFormatBgr24), 0);  // lines of 3000 bytes
    // 4194304 / 3000 is a little over 1398, rounded up.
    EXPECT_EQ(cache.GetEntryCount(), 1399u);
    EXPECT_EQ(cache.GetLineBytes(), 3000u);
    EXPECT_EQ(cache.GetBufferSize(), 1399u * 3000u);
    cache.Setup(100, PixelFormat(kPixelFormatGray8), 0);  // lines of 100 bytes
    // The budget would allow 41944 lines of 100 bytes, so the slot limit applies. They need 409600
    // bytes, which the existing buffer already holds.
    EXPECT_EQ(cache.GetEntryCount(), 4096u);
    // The buffer never shrinks.
    EXPECT_EQ(cache.GetBufferSize(), 1399u * 3000u);
    cache.Setup(13, PixelFormat(kPixelFormatGray1), 0);  // packed: 2 bytes a line
    // 13 bits round up to 2 bytes.
    EXPECT_EQ(cache.GetLineBytes(), 2u);
    // The empty format only clears the width.
    cache.Setup(500, PixelFormat(), 0);
    EXPECT_EQ(cache.GetWidth(), 0u);
    // Setup returned before it stored the format, so the previous one remains.
    EXPECT_TRUE(cache.GetPixelFormat().IsIndex(kPixelFormatGray1));
    cache.Setup(10, PixelFormat(kPixelFormatBgr24), 3000);
    EXPECT_EQ(cache.GetBudget(), 3000u);
    // Ten pixels of 3 bytes make lines of 30, and 3000 / 30 is 100. A budget other than 0 replaces
    // the one from the constructor.
    EXPECT_EQ(cache.GetEntryCount(), 100u);
}

TEST(LineCacheMerge, RequestsWidenTheLoadedSpanAndReadOnlyWhatIsMissing)
{
    // One row of the table: the slot before, the request, the read Merge should ask for, and the
    // slot afterwards.
    struct Case {
        const char* name;
        int key, first, count;        // slot before
        int x, y, requestCount;       // request
        bool read;
        int readX, readCount;
        bool second;
        int newFirst, newCount;
    };
    // In "over the start", 100 to 199 is loaded and 80 to 119 requested: only 80 to 99 is read,
    // and the slot then covers 80 to 199, 120 pixels. "after" and "just past the end" show that a
    // request beyond the span replaces it.
    const Case cases[] = {
        {"empty slot", -1, 0, 0, 10, 5, 20, true, 10, 20, false, 10, 20},
        {"another line", 4, 0, 100, 10, 5, 20, true, 10, 20, false, 10, 20},
        {"inside", 5, 100, 100, 120, 5, 30, false, 0, 0, false, 100, 100},
        {"exactly the span", 5, 100, 100, 100, 5, 100, false, 0, 0, false, 100, 100},
        {"around", 5, 100, 100, 50, 5, 200, true, 50, 50, true, 50, 150},
        {"before with a gap", 5, 100, 100, 0, 5, 50, true, 0, 100, false, 0, 200},
        {"after", 5, 100, 100, 250, 5, 10, true, 250, 10, false, 250, 10},
        {"over the start", 5, 100, 100, 80, 5, 40, true, 80, 20, false, 80, 120},
        {"over the end", 5, 100, 100, 150, 5, 100, true, 200, 50, false, 100, 150},
        {"just past the end", 5, 100, 100, 200, 5, 10, true, 200, 10, false, 200, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No buffer is needed, because Merge only calculates and never touches m_line.
        LineCacheInfo slot;
        slot.m_key = c.key;
        slot.m_first = c.first;
        slot.m_count = c.count;
        LineRequest request;
        request.x = c.x;
        request.y = c.y;
        request.count = c.requestCount;
        LineRequest read;
        // Starts as true so that the check below proves Merge resets it, even when nothing has to
        // be read.
        bool second = true;
        EXPECT_EQ(slot.Merge(request, read, second), c.read);
        // When nothing is to be read, Merge leaves the position and count of the read unset, so
        // they are not compared.
        if (c.read) {
            EXPECT_EQ(read.x, c.readX);
            EXPECT_EQ(read.count, c.readCount);
            EXPECT_EQ(read.y, c.y);
        }
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(slot.m_key, c.y);
        EXPECT_EQ(slot.m_first, c.newFirst);
        EXPECT_EQ(slot.m_count, c.newCount);
    }
}

TEST_F(SourceCacheTest, LinesShareSlotsByLineNumberAndHoldTheRightPixels)
{
    const std::string path = folder.File("lines.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 300, 12));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    ASSERT_TRUE(image->IsOk());
    // The cache fills its lines through the image, which therefore has to be loaded first.
    ASSERT_TRUE(image->Load(PixelFormat(kPixelFormatBgr24), false));

    // A line cache of three slots of 900 bytes, filled by the image.
    LineCache cache(3 * 900);
    cache.Setup(300, PixelFormat(kPixelFormatBgr24), 0);
    // Lines of 300 pixels take 900 bytes, so the budget of 2700 gives three slots.
    ASSERT_EQ(cache.GetEntryCount(), 3u);
    auto get = [&](int x, int y, int count) {
        LineRequest request;
        request.x = x;
        request.y = y;
        request.count = count;
        return cache.GetLine(*image, request);
    };
    const uint8_t* line = get(100, 4, 100);
    ASSERT_TRUE(line);
    // Pixel 100 starts at byte 300, and 100 pixels take another 300 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line), 300), ExpectedRow(300, 4).substr(300, 300));
    // Lies before the loaded 100 to 199 with a gap between, so 0 to 99 is read and the slot covers
    // 0 to 199.
    line = get(0, 4, 50);
    ASSERT_TRUE(line);
    const LineCacheInfo& slot = cache.GetLineSlot(1);
    EXPECT_EQ(slot.m_key, 4);
    EXPECT_EQ(slot.m_first, 0);
    EXPECT_EQ(slot.m_count, 200);
    // Compares 200 pixels although 50 were asked for: the filled gap and the older part must be
    // right as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line), 600), ExpectedRow(300, 4).substr(0, 600));

    // Line 7 takes the slot of line 4.
    line = get(0, 7, 300);
    ASSERT_TRUE(line);
    EXPECT_EQ(slot.m_key, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line), 900), ExpectedRow(300, 7));

    // Nothing outside the lines.
    EXPECT_FALSE(get(-1, 0, 10));
    // 290 + 11 is 301, one pixel past the width.
    EXPECT_FALSE(get(290, 0, 11));
    EXPECT_FALSE(get(0, -1, 10));
    // The image has 12 lines, 0 to 11. GetLine does not know the height, so this one has to fail
    // when the image is asked to fill the line.
    EXPECT_FALSE(get(0, 12, 10));
    EXPECT_FALSE(get(0, 0, 0));
}

TEST_F(SourceCacheTest, WholeImageAndLineCachesServeIdenticalRows)
{
    const std::string path = folder.File("both.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 41, 29));
    QelImageCache wholeCache;
    LineImageCache lineCache;
    std::unique_ptr<DocumentImage> whole = DocumentImage::Create(path.c_str());
    std::unique_ptr<DocumentImage> lines = DocumentImage::Create(path.c_str());
    // Set by hand, because a file this small would be given the whole-image cache by its size;
    // this way both kinds of cache read the same file.
    whole->SetImageCache(&wholeCache);
    lines->SetImageCache(&lineCache);
    for (int turns = 0; turns < 4; ++turns) {
        for (DocumentImage* image : {whole.get(), lines.get()}) {
            // The first round reads the image as stored; each later one adds a turn to the
            // transform, so several orientations are compared.
            image->GetTransform().Rotate(turns == 0 ? 0 : 1, turns == 2);
            ASSERT_TRUE(image->Load(PixelFormat(kPixelFormatBgr48), false));
        }
        ASSERT_EQ(whole->GetCroppedSize(), lines->GetCroppedSize());
        for (int y = 0; y < whole->GetCroppedSize().height; ++y)
            ASSERT_EQ(Row(*whole, y), Row(*lines, y)) << "turns " << turns << " row " << y;
    }
    // After the last round a row is as long as the source is high: 29 pixels of 6 bytes. It also
    // shows that the rows compared above were not empty strings from failed reads.
    EXPECT_EQ(Row(*whole, 0).size(), 29u * 6u);
}

TEST_F(SourceCacheTest, OpeningTheSameFileAgainReusesTheDecodedImage)
{
    const std::string path = folder.File("again.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 16, 8));
    QelImageCache cache;
    std::unique_ptr<DocumentImage> first = DocumentImage::Create(path.c_str());
    first->SetImageCache(&cache);
    ASSERT_TRUE(first->Load(PixelFormat(kPixelFormatBgr24), false));
    // Kept as a bare address just to recognise the object again; the cache entry keeps it alive.
    const SourceLines* decoded = cache.GetCurrentSource().get();
    ASSERT_TRUE(decoded);
    const std::string row = Row(*first, 3);

    std::unique_ptr<DocumentImage> second = DocumentImage::Create(path.c_str());
    second->SetImageCache(&cache);
    ASSERT_TRUE(second->Load(PixelFormat(kPixelFormatBgr24), false));
    // The second document had no pixels of its own, so the entry was accepted on its unchanged
    // file time. A new decode would have made another object.
    EXPECT_EQ(cache.GetCurrentSource().get(), decoded);
    EXPECT_EQ(Row(*second, 3), row);
    EXPECT_EQ(Row(*first, 3), row);
}

TEST_F(SourceCacheTest, ARewrittenFileWithANewTimeDecodesAgain)
{
    const std::string path = folder.File("rewritten.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 16, 8));
    // The times are set explicitly, so the rewrites differ in time however quickly they follow
    // each other.
    ASSERT_TRUE(SetFileTime(path, 1600000000));
    std::unique_ptr<DocumentImage> first = DocumentImage::Create(path.c_str());
    ASSERT_TRUE(first->Load(PixelFormat(kPixelFormatBgr24), false));
    EXPECT_EQ(Row(*first, 2), ExpectedRow(16, 2));

    ASSERT_TRUE(WriteRgbTiff(path, 16, 8, Inverted));
    ASSERT_TRUE(SetFileTime(path, 1600000100));
    // The first document keeps showing what it loaded until it is
    // reloaded.
    ASSERT_TRUE(first->Load(PixelFormat(kPixelFormatBgr24), false));
    EXPECT_EQ(Row(*first, 2), ExpectedRow(16, 2));

    // A new document of the file sees the new content, whether the image
    // cache still holds the file or has moved on to another one.
    std::unique_ptr<DocumentImage> second = DocumentImage::Create(path.c_str());
    // This document holds no source yet, so the entry's file time is compared, found changed, and
    // the file is decoded again.
    ASSERT_TRUE(second->Load(PixelFormat(kPixelFormatBgr24), false));
    EXPECT_EQ(Row(*second, 2), ExpectedRow(16, 2, Inverted));

    ASSERT_TRUE(WriteRgbTiff(path, 16, 8));
    ASSERT_TRUE(SetFileTime(path, 1600000200));
    const std::string other = folder.File("other.tif");
    ASSERT_TRUE(WriteRgbTiff(other, 5, 5));
    // Loading another file takes over the cache's single entry, so the entry no longer helps any
    // document of the first file.
    ASSERT_TRUE(DocumentImage::Create(other.c_str())->Load(PixelFormat(kPixelFormatBgr24), false));
    std::unique_ptr<DocumentImage> third = DocumentImage::Create(path.c_str());
    // Both documents already hold their pixels and must keep them, although the entry now belongs
    // to another file and the disk has newer content.
    ASSERT_TRUE(second->Load(PixelFormat(kPixelFormatBgr24), false));
    ASSERT_TRUE(first->Load(PixelFormat(kPixelFormatBgr24), false));
    EXPECT_EQ(Row(*first, 2), ExpectedRow(16, 2));
    ASSERT_TRUE(third->Load(PixelFormat(kPixelFormatBgr24), false));
    // Three documents of one path now stand side by side, each with the content the file had when
    // that document first loaded it.
    EXPECT_EQ(Row(*third, 2), ExpectedRow(16, 2));
    EXPECT_EQ(Row(*second, 2), ExpectedRow(16, 2, Inverted));
}

TEST_F(SourceCacheTest, AForcedReloadDecodesAgainEvenWithTheSameTime)
{
    const std::string path = folder.File("reload.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 16, 8));
    ASSERT_TRUE(SetFileTime(path, 1600000000));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    ASSERT_TRUE(image->Load(PixelFormat(kPixelFormatBgr24), false));
    ASSERT_EQ(Row(*image, 5), ExpectedRow(16, 5));

    ASSERT_TRUE(WriteRgbTiff(path, 16, 8, Inverted));
    // The same time as before, so IsUnchanged sees no difference; only the forced open gets the
    // new pixels.
    ASSERT_TRUE(SetFileTime(path, 1600000000));
    ASSERT_TRUE(image->ReloadIntoCache());
    EXPECT_EQ(Row(*image, 5), ExpectedRow(16, 5, Inverted));
}

TEST_F(SourceCacheTest, ACachedImageOfAnotherSizeIsNotTaken)
{
    const std::string path = folder.File("resized.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 16, 8));
    ASSERT_TRUE(SetFileTime(path, 1600000000));
    // The temporary document is gone after this statement, but its decoded 16 x 8 image stays
    // behind in the caches.
    ASSERT_TRUE(DocumentImage::Create(path.c_str())->Load(PixelFormat(kPixelFormatBgr24), false));

    // Same time, other size: the description read now wins.
    ASSERT_TRUE(WriteRgbTiff(path, 20, 6, Inverted));
    ASSERT_TRUE(SetFileTime(path, 1600000000));
    const std::string other = folder.File("between.tif");
    ASSERT_TRUE(WriteRgbTiff(other, 5, 5));
    // Moves the image cache on to another file, so the next load of the first one gets as far as
    // the opened-image cache, where the size comparison has to reject the old image.
    ASSERT_TRUE(DocumentImage::Create(other.c_str())->Load(PixelFormat(kPixelFormatBgr24), false));
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    // The document has read its description from the rewritten file, while the cached image still
    // has width 16.
    ASSERT_EQ(image->GetWidth(), 20);
    ASSERT_TRUE(image->Load(PixelFormat(kPixelFormatBgr24), false));
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(Row(*image, y), ExpectedRow(20, y, Inverted));
}

TEST_F(SourceCacheTest, AFileThatCannotBeDecodedFailsAndIsTriedAgain)
{
    const std::string path = folder.File("broken.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 64, 64));
    // Created while the file is intact, so the description is good and only the decoding can fail
    // later.
    std::unique_ptr<DocumentImage> image = DocumentImage::Create(path.c_str());
    ASSERT_TRUE(image->IsOk());
    // The header stays, the pixels go.
    ASSERT_EQ(CutCopy(path, 1000, path + ".cut"), 0);
    // Puts the cut copy in place of the original under the same path.
    ASSERT_EQ(std::rename((path + ".cut").c_str(), path.c_str()), 0);
    // A cache of its own lets the test look at the entry after the failure.
    QelImageCache cache;
    image->SetImageCache(&cache);
    {
        // The block limits the catcher to the load that is meant to fail.
        ErrorLogCatcher log;
        EXPECT_FALSE(image->Load(PixelFormat(kPixelFormatBgr24), false));
        EXPECT_TRUE(log.Logged("Could not open file '" + path + "'."));
    }
    EXPECT_FALSE(image->IsLoaded());
    EXPECT_EQ(image->GetPixels(0, 0, 4), nullptr);
    // With the name gone, HasFile cannot match, so the next load opens the file anew.
    EXPECT_TRUE(cache.GetEntry(0).GetFileName().IsEmpty());

    ASSERT_TRUE(WriteRgbTiff(path, 64, 64));
    EXPECT_TRUE(image->Load(PixelFormat(kPixelFormatBgr24), false));
    // The last row shows that the restored file was decoded to its end.
    EXPECT_EQ(Row(*image, 63), ExpectedRow(64, 63));
}
