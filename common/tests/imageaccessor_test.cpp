// The accessor base: index wrapping, rows with extended borders, windows of
// rows that are reused when they move, and the row buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/imageaccessor.h"
#include "common/tests/memoryaccessor.h"

namespace {

TEST(WrapIndex, Modes)
{
    struct Case {
        int i, n, mode, expected;
    } cases[] = {
        {-1, 5, kBorderClamp, 0}, {-1, 5, kBorderWrap, 4}, {-1, 5, kBorderMirror, 1},
        {5, 5, kBorderMirror, 3}, {5, 5, kBorderClamp, 4}, {5, 5, kBorderWrap, 0},
        {8, 5, kBorderMirror, 0}, {9, 5, kBorderMirror, 1}, {-8, 5, kBorderMirror, 0},
        {-4, 5, kBorderMirror, 4}, {-5, 5, kBorderMirror, 3}, {13, 5, kBorderWrap, 3},
        {-13, 5, kBorderWrap, 2}, {2, 5, kBorderClamp, 2}, {2, 5, 7, 0}, {3, 5, -1, 0},
        {0, 1, kBorderMirror, 0}, {7, 1, kBorderMirror, 0}, {-9, 1, kBorderMirror, 0},
        {3, 1, kBorderWrap, 0}, {-2, 2, kBorderMirror, 0}, {3, 2, kBorderMirror, 1},
        {4, 0, kBorderClamp, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapIndex(c.i, c.n, c.mode), c.expected) << c.i << " " << c.n << " mode " << c.mode;
}

TEST(WrapIndex, MirrorDoesNotRepeatTheEdge)
{
    std::vector<int> seen;
    for (int i = -4; i <= 9; ++i)
        seen.push_back(WrapIndex(i, 4, kBorderMirror));
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3}));
}

// Pixels of 2 bytes that spell their column and row.
std::unique_ptr<MemoryAccessor> Labelled(int width, int height)
{
    auto image = std::make_unique<MemoryAccessor>(width, height, PixelFormat(11));
    image->Fill([](int x, int y, int i) { return i == 0 ? x : y; });
    return image;
}

std::vector<int> Columns(const std::vector<uint8_t>& row)
{
    std::vector<int> columns;
    for (size_t i = 0; i < row.size(); i += 2)
        columns.push_back(row[i]);
    return columns;
}

TEST(ReadRowExtended, EdgesRepeatAtBothEnds)
{
    struct Case {
        int width, x, count;
        std::vector<int> columns;
    } cases[] = {
        {2, -3, 5, {0, 0, 0, 0, 1}},
        {4, 2, 5, {2, 3, 3, 3, 3}},
        {3, -2, 7, {0, 0, 0, 1, 2, 2, 2}},
        {3, -6, 2, {0, 0}},
        {3, 5, 3, {2, 2, 2}},
        {5, 1, 3, {1, 2, 3}},
        {1, -2, 4, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto owned = Labelled(c.width, 3);
        MemoryAccessor& image = *owned;
        std::vector<uint8_t> row(static_cast<size_t>(c.count) * 2, 0xEE);
        ASSERT_TRUE(image.ReadRowExtended(c.x, 1, c.count, row.data(), nullptr));
        EXPECT_EQ(Columns(row), c.columns) << "width " << c.width << " x " << c.x;
        for (size_t i = 1; i < row.size(); i += 2)
            EXPECT_EQ(row[i], 1);
    }
}

TEST(ReadRowExtended, RowsOutsideTheImageAreClamped)
{
    const auto owned = Labelled(3, 4);
        MemoryAccessor& image = *owned;
    std::vector<uint8_t> row(6);
    for (auto [y, expected] : {std::pair{-1, 0}, std::pair{-20, 0}, std::pair{4, 3}, std::pair{99, 3}}) {
        ASSERT_TRUE(image.ReadRowExtended(0, y, 3, row.data(), nullptr));
        EXPECT_EQ(row[1], expected) << y;
    }
}

TEST(GetRows, AWindowIsReadOnceAndMovingItReadsOnlyTheNewRows)
{
    const auto owned = Labelled(6, 10);
        MemoryAccessor& image = *owned;
    const int key = 0;
    uint8_t* const* rows = image.GetRows(IntRect(1, 2, 4, 3), &key);
    ASSERT_TRUE(rows);
    EXPECT_EQ(image.readCalls, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i][0], 1);
        EXPECT_EQ(rows[i][1], 2 + i);
    }

    // The same window again reads nothing.
    rows = image.GetRows(IntRect(1, 2, 4, 3), &key);
    EXPECT_EQ(image.readCalls, 3);

    // One row down reads one row.
    rows = image.GetRows(IntRect(1, 3, 4, 3), &key);
    EXPECT_EQ(image.readCalls, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i][1], 3 + i) << i;

    // Two rows up reads two.
    rows = image.GetRows(IntRect(1, 1, 4, 3), &key);
    EXPECT_EQ(image.readCalls, 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i][1], 1 + i) << i;

    // Moving by the window's height or more, or sideways, reads all rows.
    rows = image.GetRows(IntRect(1, 4, 4, 3), &key);
    EXPECT_EQ(image.readCalls, 9);
    rows = image.GetRows(IntRect(0, 4, 4, 3), &key);
    EXPECT_EQ(image.readCalls, 12);
    EXPECT_EQ(rows[0][0], 0);
    EXPECT_EQ(rows[2][1], 6);
}

TEST(GetRows, WindowsAtTheBordersAndPerKey)
{
    const auto owned = Labelled(3, 4);
        MemoryAccessor& image = *owned;
    const int first = 0;
    const int second = 0;
    uint8_t* const* top = image.GetRows(IntRect(-1, -2, 5, 3), &first);
    ASSERT_TRUE(top);
    uint8_t* const* bottom = image.GetRows(IntRect(0, 3, 2, 2), &second);
    ASSERT_TRUE(bottom);
    // Both windows stay valid beside each other.
    const int columns[] = {0, 0, 1, 2, 2};
    const int topRows[] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(top[i][c * 2], columns[c]);
            EXPECT_EQ(top[i][c * 2 + 1], topRows[i]);
        }
    EXPECT_EQ(bottom[0][1], 3);
    EXPECT_EQ(bottom[1][1], 3);

    // Releasing the last user frees the windows: the next request reads
    // again.
    image.AddCacheUser();
    image.ReleaseScanLineCache(&first);
    const int before = image.readCalls;
    image.GetRows(IntRect(0, 3, 2, 2), &second);
    EXPECT_EQ(image.readCalls, before + 2);

    EXPECT_EQ(image.GetRows(IntRect(0, 0, 0, 3), &first), nullptr);
    EXPECT_EQ(image.GetRows(IntRect(0, 0, 3, 0), &first), nullptr);
}

TEST(GetRows, ANarrowerRequestKeepsTheRowsAndAWiderOneReadsAgain)
{
    const auto owned = Labelled(8, 6);
        MemoryAccessor& image = *owned;
    const int key = 0;
    image.GetRows(IntRect(2, 1, 5, 2), &key);
    EXPECT_EQ(image.readCalls, 2);
    uint8_t* const* rows = image.GetRows(IntRect(2, 1, 3, 2), &key);
    EXPECT_EQ(image.readCalls, 2);
    EXPECT_EQ(rows[1][4], 4);
    rows = image.GetRows(IntRect(2, 1, 6, 2), &key);
    EXPECT_EQ(image.readCalls, 4);
    EXPECT_EQ(rows[0][10], 7);
}

TEST(GetRows, StorageThatHasBecomeMuchTooLargeIsGivenBack)
{
    // Rows of 80000 bytes: four of them need more than 256 KiB.
    MemoryAccessor image(40000, 4, PixelFormat(11));
    const int key = 0;
    ASSERT_TRUE(image.GetRows(IntRect(0, 0, 40000, 4), &key));
    EXPECT_EQ(image.readCalls, 4);
    // A quarter of the width still needs more than an eighth: the storage
    // and the rows are kept.
    ASSERT_TRUE(image.GetRows(IntRect(0, 0, 10000, 4), &key));
    EXPECT_EQ(image.readCalls, 4);
    // A tenth needs less than an eighth: new storage, rows read again.
    ASSERT_TRUE(image.GetRows(IntRect(0, 0, 4000, 4), &key));
    EXPECT_EQ(image.readCalls, 8);

    // Below the threshold storage is never given back.
    MemoryAccessor small(1000, 4, PixelFormat(11));
    ASSERT_TRUE(small.GetRows(IntRect(0, 0, 1000, 4), &key));
    ASSERT_TRUE(small.GetRows(IntRect(0, 0, 10, 4), &key));
    EXPECT_EQ(small.readCalls, 4);
}

TEST(RowBuffer, GrowsInStepsAndShrinksOnlyWhenLargeAndMostlyUnused)
{
    MemoryAccessor image(4, 1, PixelFormat(25));  // 6 bytes per pixel
    struct Step {
        int count;
        int capacity;
    } steps[] = {
        {1, 1024},        // the smallest step
        {100, 1024},      // fits
        {1000, 6144},     // grows to a multiple of 1024
        {10, 6144},       // small buffers stay
        {40000, 240640},  // above 64 KiB
        {6000, 240640},   // needs more than an eighth: kept
        {5000, 30720},    // needs less than an eighth: given back
    };
    for (const Step& step : steps) {
        EXPECT_NE(image.GetRowBuffer(0, 0, step.count), nullptr);
        EXPECT_EQ(image.GetRowBufferCapacity(), step.capacity) << step.count;
    }
}

TEST(RowBuffer, FlushWritesThePendingRowOnce)
{
    MemoryAccessor image(4, 3, PixelFormat(25));
    auto* buffer = static_cast<uint8_t*>(image.GetRowBuffer(1, 2, 3));
    ASSERT_TRUE(buffer);
    for (int i = 0; i < 18; ++i)
        buffer[i] = static_cast<uint8_t>(i + 1);
    EXPECT_TRUE(image.FlushRowBuffer(nullptr));
    EXPECT_EQ(image.writtenRows, std::vector<int>{2});
    EXPECT_EQ(image.Pixel(1, 2)[0], 1);
    EXPECT_EQ(image.Pixel(3, 2)[5], 18);
    EXPECT_FALSE(image.FlushRowBuffer(nullptr));
    EXPECT_EQ(image.writeCalls, 1);
    EXPECT_EQ(image.GetRowBuffer(0, 0, 0), nullptr);
    // A larger row gets a larger buffer.
    EXPECT_NE(image.GetRowBuffer(0, 0, 4000), nullptr);
}

} // namespace
