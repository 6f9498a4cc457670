// The preview cache: least-recently-used eviction at eleven entries,
// restore order, replacement, and the refusal to restore an entry of a
// colliding key into a destination of another size or pixel format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/filterregistry.h"
#include "common/previewcache.h"
#include "common/resamplers/bicubic.h"
#include "common/tests/memoryaccessor.h"

namespace {

// Drives a PreviewCache through in-memory accessors and checks what comes back by key. Rendered
// fills a source whose bytes depend on place and render, StoreKeys puts its top three rows under
// each key in turn, and Restore copies them into a destination, returning the number of rows
// written or 0 when it refuses. The order of calls carries the meaning: storing or restoring a key
// moves it to the front of GetKeys, and eviction takes from the back. The last test reaches the
// cache through the filter registry, which has one after a filter is registered and none after
// UnregisterFilters.
constexpr int kWidth = 5;
constexpr int kHeight = 7;

// A rendered preview: every byte tells its position and the render.
std::unique_ptr<MemoryAccessor> Rendered(int render, int width = kWidth, int height = kHeight)
{
    auto image = std::make_unique<MemoryAccessor>(width, height, PixelFormat(25));
    image->Fill([render](int x, int y, int i) { return render * 64 + y * 8 + x + i; });
    return image;
}

// Stores in the order listed, so the last key ends up at the front. Three rows go in for each key,
// which is why restoring such an entry returns 3 even into a target of seven rows.
void StoreKeys(PreviewCache& cache, std::initializer_list<uint32_t> keys)
{
    for (uint32_t key : keys) {
        auto source = Rendered(static_cast<int>(key));
        cache.Store(*source, IntRect(0, 0, kWidth, 3), key);
    }
}

TEST(PreviewCache, TheTwelfthKeyEvictsTheLeastRecentlyUsed)
{
    PreviewCache cache;
    StoreKeys(cache, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(cache.GetEntryCount(), 11);
    StoreKeys(cache, {12});
    EXPECT_EQ(cache.GetEntryCount(), 11);
    EXPECT_EQ(cache.GetKeys(), (std::vector<uint32_t>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));

    MemoryAccessor destination(kWidth, kHeight, PixelFormat(25));
    EXPECT_EQ(cache.Restore(destination, IntRect(0, 0, kWidth, kHeight), 1), 0);
    // A restore moves its entry to the front, so it survives the next
    // eviction.
    EXPECT_EQ(cache.Restore(destination, IntRect(0, 0, kWidth, kHeight), 2), 3);
    // The order is now 2, 12, 11 and so on down to 3, so key 13 pushes out 3 and not 2.
    StoreKeys(cache, {13});
    const std::vector<uint32_t> keys = cache.GetKeys();
    EXPECT_EQ(keys.front(), 13u);
    EXPECT_EQ(keys[1], 2u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 3u), 0);
}

TEST(PreviewCache, RestoreWritesTheStoredRowsInOrder)
{
    PreviewCache cache;
    auto source = Rendered(1, 6, 9);
    cache.Store(*source, IntRect(1, 2, 4, 3), 42);
    MemoryAccessor destination(4, 5, PixelFormat(25));
    // The target has room for four rows but only three are stored, so row 4 stays unwritten.
    // Target pixel (0, 1) must match source pixel (1, 2).
    EXPECT_EQ(cache.Restore(destination, IntRect(0, 1, 4, 4), 42), 3);
    EXPECT_EQ(destination.writtenRows, (std::vector<int>{1, 2, 3}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(std::memcmp(destination.Pixel(x, y + 1), source->Pixel(x + 1, y + 2), 6), 0) << x << "," << y;
}

TEST(PreviewCache, StoringAKeyAgainReplacesItsEntry)
{
    PreviewCache cache;
    auto first = Rendered(1);
    auto second = Rendered(2);
    cache.Store(*first, IntRect(0, 0, kWidth, 2), 9);
    cache.Store(*second, IntRect(0, 0, kWidth, 6), 9);
    EXPECT_EQ(cache.GetEntryCount(), 1);
    MemoryAccessor destination(kWidth, kHeight, PixelFormat(25));
    EXPECT_EQ(cache.Restore(destination, IntRect(0, 0, kWidth, kHeight), 9), 6);
    // Row 5 lies beyond the two rows of the first entry, so a match there shows that the new
    // height was taken over along with the new pixels.
    EXPECT_EQ(std::memcmp(destination.Pixel(0, 5), second->Pixel(0, 5), kWidth * 6), 0);
}

TEST(PreviewCache, NoRowsStoreNothing)
{
    PreviewCache cache;
    StoreKeys(cache, {1});
    auto source = Rendered(3);
    // A height of 0 must leave the three rows under key 1 as they are and add no entry for key 2.
    cache.Store(*source, IntRect(0, 0, kWidth, 0), 1);
    cache.Store(*source, IntRect(0, 0, kWidth, 0), 2);
    EXPECT_EQ(cache.GetKeys(), std::vector<uint32_t>{1});
    MemoryAccessor destination(kWidth, kHeight, PixelFormat(25));
    EXPECT_EQ(cache.Restore(destination, IntRect(0, 0, kWidth, kHeight), 1), 3);
}

// The stored entry is five pixels wide, three rows high and in format 25. The last two cases match
// it in width and format but overrun the destination: columns 3 + 5 exceed 7, and rows 2 + 3
// exceed 4.
TEST(PreviewCache, ACollidingKeyOfAnotherShapeRestoresNothing)
{
    struct Case {
        const char* what;
        int destinationWidth, destinationHeight, format;
        IntRect target;
    } cases[] = {
        {"narrower target", 3, kHeight, 25, IntRect(0, 0, 3, kHeight)},
        {"wider target", 8, kHeight, 25, IntRect(0, 0, 8, kHeight)},
        {"fewer rows", kWidth, 2, 25, IntRect(0, 0, kWidth, 2)},
        {"other pixel format", kWidth, kHeight, 27, IntRect(0, 0, kWidth, kHeight)},
        {"8-bit format", kWidth, kHeight, 20, IntRect(0, 0, kWidth, kHeight)},
        {"target past the right edge", kWidth + 2, kHeight, 25, IntRect(3, 0, kWidth, kHeight)},
        {"target past the bottom", kWidth, 4, 25, IntRect(0, 2, kWidth, 4)},
    };
    for (const Case& c : cases) {
        PreviewCache cache;
        StoreKeys(cache, {5});
        MemoryAccessor destination(c.destinationWidth, c.destinationHeight, PixelFormat(c.format));
        EXPECT_EQ(cache.Restore(destination, c.target, 5), 0) << c.what;
        // The refusal has to come before the first row is written, or part of a wrong preview
        // would remain.
        EXPECT_EQ(destination.writeCalls, 0) << c.what;
    }
}

TEST(PreviewCache, ClearForgetsEveryEntry)
{
    PreviewCache cache;
    StoreKeys(cache, {1, 2, 3});
    cache.Clear();
    EXPECT_EQ(cache.GetEntryCount(), 0);
    MemoryAccessor destination(kWidth, kHeight, PixelFormat(25));
    EXPECT_EQ(cache.Restore(destination, IntRect(0, 0, kWidth, kHeight), 2), 0);
}

TEST(PreviewCache, TheRegistryOwnsOneCacheAndClearsItOnReload)
{
    UnregisterFilters();
    RegisterFilter(new FilterBell, nullptr);
    PreviewCache* cache = GetPreviewCache();
    ASSERT_NE(cache, nullptr);
    StoreKeys(*cache, {1, 2});
    ClearPreviewCache();
    EXPECT_EQ(cache->GetEntryCount(), 0);
    UnregisterFilters();
    EXPECT_EQ(GetPreviewCache(), nullptr);
    // With no cache left, clearing must simply do nothing.
    ClearPreviewCache();
}

} // namespace
