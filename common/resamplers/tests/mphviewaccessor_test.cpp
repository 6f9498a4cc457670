// The 8-bit view of a 16-bit accessor: its format and borders, rows read
// (high byte, same key) and written (x257, so 8-bit rows survive the round
// trip), grain on the colour samples only, rows through the unsharp mask,
// and the notification after each row written.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/resamplers/mphviewaccessor.h"
#include "common/resamplers/unsharpmask.h"
#include "common/tests/memoryaccessor.h"

namespace {

// Remembers the keys it is called with.
class KeyedAccessor : public MemoryAccessor {
public:
    using MemoryAccessor::MemoryAccessor;
    bool ReadRow(int x, int y, int count, void* out, const void* key) override
    {
        readKey = key;
        return MemoryAccessor::ReadRow(x, y, count, out, key);
    }
    bool WriteRow(int x, int y, int count, const void* data, const void* key) override
    {
        writeKey = key;
        return MemoryAccessor::WriteRow(x, y, count, data, key);
    }
    const void* readKey = nullptr;
    const void* writeKey = nullptr;
};

class CountingView : public MphViewImageAccessor {
public:
    using MphViewImageAccessor::MphViewImageAccessor;
    void OnRowWritten(int y) override { announced.push_back(y); }
    std::vector<int> announced;
};

uint16_t Wide(MemoryAccessor& image, int x, int y, int s)
{
    uint16_t v;
    std::memcpy(&v, image.Pixel(x, y) + 2 * s, 2);
    return v;
}

TEST(MphView, FormatIsTheUnderlyingOneWithEightBitChannels)
{
    struct Case {
        int wide, narrow;
    } cases[] = {{kPixelFormatRgb48, kPixelFormatRgb24},         {kPixelFormatBgr48, kPixelFormatRgb24},
                 {kPixelFormatRgb64, kPixelFormatRgb24},         {kPixelFormatArgb64, kPixelFormatArgb32},
                 {kPixelFormatCmyk64, kPixelFormatCmyk32},       {kPixelFormatGray16, kPixelFormatGray8},
                 {kPixelFormatGrayAlpha16, kPixelFormatGrayAlpha8}};
    for (const Case& c : cases) {
        MemoryAccessor underlying(7, 5, PixelFormat(c.wide));
        MphViewImageAccessor view(underlying);
        EXPECT_EQ(view.GetPixelFormat().GetIndex(), c.narrow) << c.wide;
        EXPECT_EQ(view.GetWidth(), 7);
        EXPECT_EQ(view.GetHeight(), 5);
        EXPECT_EQ(view.GetColumnBorderMode(), kBorderClamp);
        EXPECT_EQ(view.GetRowBorderMode(), kBorderClamp);
    }
    MemoryAccessor cmyk(3, 3, PixelFormatCmyk16);
    MphViewImageAccessor view(cmyk);
    EXPECT_TRUE(view.GetPixelFormat() == PixelFormatCmyk8);
}

TEST(MphView, RowsNarrowToTheHighByteAndWidenBackExactly)
{
    KeyedAccessor underlying(4, 3, PixelFormat(kPixelFormatArgb64));
    underlying.Fill([](int x, int y, int i) { return (i % 2) ? 0x80 + x + y : 0xFF; });  // 0x80xy low bytes 0xFF
    MphViewImageAccessor view(underlying);
    const int key = 0;
    std::vector<uint8_t> row(4 * 4);
    ASSERT_TRUE(view.ReadRow(0, 1, 4, row.data(), &key));
    EXPECT_EQ(underlying.readKey, &key);
    for (int x = 0; x < 4; ++x)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(row[x * 4 + s], 0x80 + x + 1) << x << " " << s;  // 0x80FF reads as 0x80, no rounding

    // A row written through the view reads back as 8-bit x 257.
    std::vector<uint8_t> out = {0, 1, 127, 255, 10, 20, 30, 40, 200, 201, 202, 203, 7, 8, 9, 250};
    ASSERT_TRUE(view.WriteRow(0, 2, 4, out.data(), &key));
    EXPECT_EQ(underlying.writeKey, &key);
    for (int x = 0; x < 4; ++x)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(Wide(underlying, x, 2, s), out[x * 4 + s] * 257);
    std::vector<uint8_t> back(16);
    ASSERT_TRUE(view.ReadRow(0, 2, 4, back.data(), &key));
    EXPECT_EQ(back, out);

    // The view's windows read through the same conversion, edges clamped.
    uint8_t* const* rows = view.GetRows(IntRect(-2, -1, 8, 2), &key);
    ASSERT_NE(rows, nullptr);
    // Row -1 repeats row 0, columns -2 and -1 repeat column 0, columns 4
    // and 5 column 3.
    EXPECT_EQ(rows[0][0 * 4], 0x80);
    EXPECT_EQ(rows[0][1 * 4], 0x80);
    EXPECT_EQ(rows[0][3 * 4], 0x81);
    EXPECT_EQ(rows[1][7 * 4 + 1], 0x80 + 3 + 0);
    EXPECT_EQ(rows[1][6 * 4 + 2], 0x80 + 3 + 0);
}

TEST(MphView, GrainGoesToTheColourSamplesOfEachRow)
{
    // "Generic": 20 % artificial detail gives the amplitude trunc(0.2 x
    // 256.9) = 51 in 8-bit units.
    constexpr int kAmplitude = static_cast<int>(0.2f * 256.9f);
    ASSERT_EQ(kAmplitude, 51);
    constexpr int kX = 3, kY = 9, kWidth = 64;
    MemoryAccessor underlying(kWidth + kX, kY + 1, PixelFormat(kPixelFormatArgb64));
    CountingView view(underlying);
    view.SetGrain(kAmplitude);
    EXPECT_EQ(view.GetGrainAmplitude(), kAmplitude);
    std::vector<uint8_t> row(kWidth * 4);
    for (int x = 0; x < kWidth; ++x) {
        row[x * 4 + 0] = 100;
        row[x * 4 + 1] = 2;    // clamps at 0 below
        row[x * 4 + 2] = 254;  // and at 255 above
        row[x * 4 + 3] = static_cast<uint8_t>(x * 3);
    }
    ASSERT_TRUE(view.WriteRow(kX, kY, kWidth, row.data(), nullptr));
    int moved = 0;
    for (int x = 0; x < kWidth; ++x) {
        const int grain = GrainValue(kAmplitude, GrainSeed(kY, kX), x);
        EXPECT_EQ(Wide(underlying, kX + x, kY, 0), (100 + grain) * 257) << x;
        EXPECT_EQ(Wide(underlying, kX + x, kY, 1), std::max(0, 2 + grain) * 257) << x;
        EXPECT_EQ(Wide(underlying, kX + x, kY, 2), std::min(255, 254 + grain) * 257) << x;
        EXPECT_EQ(Wide(underlying, kX + x, kY, 3), x * 3 * 257) << "alpha " << x;
        moved += grain != 0;
    }
    EXPECT_GT(moved, kWidth / 2);
    // The caller's row is left as it was.
    EXPECT_EQ(row[0], 100);
    EXPECT_EQ(view.announced, std::vector<int>{kY});
}

TEST(MphView, WithAnUnsharpMaskRowsGoThroughIt)
{
    MemoryAccessor underlying(6, 8, PixelFormat(kPixelFormatRgb48));
    UnsharpMaskPostProcess mask(underlying);
    mask.SetRadius(1.0);
    mask.SetIntensity(1.0);
    ASSERT_TRUE(mask.SetUp(IntRect(0, 0, 6, 8), underlying.GetPixelFormat()));
    CountingView view(underlying);
    view.SetPostProcess(&mask);
    std::vector<uint8_t> row(6 * 3, 90);
    for (int y = 0; y < 8; ++y) {
        ASSERT_TRUE(view.WriteRow(0, y, 6, row.data(), nullptr));
        // The mask holds R = 1 row back until the last one.
        EXPECT_EQ(underlying.writeCalls, y == 7 ? 8 : y) << y;
    }
    EXPECT_EQ(view.announced, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(Wide(underlying, 5, y, 2), 90 * 257);
}

TEST(MphView, AFailedWriteIsReportedAndNotAnnounced)
{
    MemoryAccessor underlying(6, 8, PixelFormat(kPixelFormatRgb48));
    underlying.failWrites = true;
    CountingView view(underlying);
    std::vector<uint8_t> row(6 * 3, 90);
    EXPECT_FALSE(view.WriteRow(0, 0, 6, row.data(), nullptr));
    EXPECT_TRUE(view.announced.empty());
    EXPECT_FALSE(view.ReadRow(0, 9, 6, row.data(), nullptr));
}

} // namespace
