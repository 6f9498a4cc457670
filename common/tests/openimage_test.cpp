/*
 * Checks how image files are opened into memory, as one whole image or as an image kept in blocks
 * of lines, and what surrounds an open: the progress dialog and the cache of opened images. The
 * file tests write small images into a temporary folder, open them through the two helpers and
 * compare pixels, logged messages or dialog records. Progress state is shared by the whole
 * process, so a test installs a fake provider first and takes it away again at its end. That
 * provider also supplies the clock, which lets the tests move time by hand instead of waiting.
 */
#include "common/openimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "common/openprogress.h"
#include "common/tests/sourceimagetesting.h"
#include "foundation/qelimage.h"
#include "foundation/wxqelfile.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// Opens the path and reads it in the whole or the line form.
std::unique_ptr<QelImage> OpenWhole(const std::string& path, const char* format = "")
{
    wxQelFile* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    std::unique_ptr<QelImage> image = OpenQelImage(file, format);
    // The callers read pixels after this point, so the image has to hold its data itself and not
    // go back to the file.
    file->Close();
    return image;
}

// An empty format name leaves the choice of codec to the opener; a name asks for that one codec.
std::unique_ptr<LineImage> OpenLines(const std::string& path, const char* format = "")
{
    wxQelFile* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    std::unique_ptr<LineImage> image = OpenLineImage(file, format);
    file->Close();
    return image;
}

// The codecs have to be registered before a file is opened. Each test gets its own fixture object
// and so its own folder.
class OpenImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestCodecs();
        // A fatal failure in SetUp keeps the test body from running, so the bodies use the folder
        // without checking it.
        ASSERT_TRUE(folder.IsValid());
    }
    TempFolder folder;
};

} // namespace

TEST(LineImageLayout, BlocksHoldWholeLinesOfAbout256KB)
{
    struct Case {
        int width;
        int height;
        int formatIndex;
        uint32_t lineBytes;
        uint32_t linesPerBlock;
        uint64_t blocks;
    };
    // The expected lines per block are 262144 / lineBytes + 1 in whole numbers: 262144 / 3000 is
    // 87, giving 88, and 262144 / 2 + 1 is 131073. The block count follows the same pattern: 175 /
    // 88 + 1 is 2, while 176 / 88 + 1 is 3 although two blocks would hold 176 lines.
    const Case cases[] = {
        {1000, 176, 19, 3000, 88, 3},   // 88 lines of 3000 bytes: 264000 bytes a block
        {1000, 175, 19, 3000, 88, 2},
        {100000, 3, 19, 300000, 1, 4},  // a line longer than a block: one line each
        {13, 5, 7, 2, 131073, 1},       // packed pixels round the line up to whole bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::unique_ptr<LineImage> image = CreateLineImage(c.width, c.height, PixelFormat(c.formatIndex));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetLineBytes(), c.lineBytes);
        EXPECT_EQ(image->GetLinesPerBlock(), c.linesPerBlock);
        EXPECT_EQ(image->GetBlockCount(), c.blocks);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
    }
}

TEST(LineImageLayout, LinesAreAddressedInTheirBlocksAndNeverOutside)
{
    // At 88 lines a block, 200 lines reach into a third block. Line numbers below 256 fit into a
    // byte, so each line can be filled with its own number.
    std::unique_ptr<LineImage> image = CreateLineImage(1000, 200, PixelFormat(kPixelFormatBgr24));
    ASSERT_TRUE(image);
    for (int y = 0; y < 200; ++y)
        std::memset(image->GetLine(0, y), y, 3000);
    // Reading starts only after all lines are written, so lines that overlap in memory would show
    // a wrong number.
    for (int y = 0; y < 200; ++y) {
        const uint8_t* line = image->GetLine(0, y);
        EXPECT_EQ(line[0], y);
        EXPECT_EQ(line[2999], y);
    }
    // Line 88 starts the second block; pixel x lies x * 3 bytes in.
    EXPECT_EQ(image->GetLine(0, 89) - image->GetLine(0, 88), 3000);
    EXPECT_EQ(image->GetLine(10, 88) - image->GetLine(0, 88), 30);
    // Valid positions end at width - 1 and height - 1; the width or height itself already gives
    // null.
    EXPECT_EQ(image->GetLine(1000, 0), nullptr);
    EXPECT_EQ(image->GetLine(0, 200), nullptr);
    EXPECT_EQ(image->GetLine(-1, 0), nullptr);

    // An empty size or a default-constructed pixel format gives no image at all.
    EXPECT_FALSE(CreateLineImage(0, 10, PixelFormat(kPixelFormatBgr24)));
    EXPECT_FALSE(CreateLineImage(10, 0, PixelFormat(kPixelFormatBgr24)));
    EXPECT_FALSE(CreateLineImage(10, 10, PixelFormat()));
}

TEST_F(OpenImageTest, WholeAndLineFormsHoldTheSameRows)
{
    // A width of 37 makes rows of 111 bytes, which is no multiple of four, so padded rows would
    // fail the size check below.
    const std::string path = folder.File("rgb.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 37, 23));
    std::unique_ptr<QelImage> whole = OpenWhole(path);
    std::unique_ptr<LineImage> lines = OpenLines(path, "tif");
    ASSERT_TRUE(whole);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(whole->GetFormat().IsIndex(kPixelFormatBgr24));
    EXPECT_TRUE(lines->GetPixelFormat().IsIndex(kPixelFormatBgr24));
    // The sizes are asserted, not just expected, because the loops below read memory on the
    // strength of them.
    ASSERT_EQ(whole->GetWidth(), 37);
    ASSERT_EQ(lines->GetHeight(), 23);
    EXPECT_EQ(whole->GetBytesPerRow(), 37 * 3);  // rows of exactly the line's bytes
    for (int y = 0; y < 23; ++y) {
        const uint8_t* row = whole->GetPixels() + y * whole->GetBytesPerRow();
        EXPECT_EQ(std::memcmp(row, lines->GetLine(0, y), 37 * 3), 0) << "row " << y;
        for (int x = 0; x < 37; ++x) {
            // The pattern packs a pixel as 0xRRGGBB, so red is in bits 16 to 23.
            const uint32_t v = PixelRgb(x, y);
            // "24 bit BGR" holds red, green, blue in memory.
            ASSERT_EQ(row[3 * x], (v >> 16) & 0xFF);
            ASSERT_EQ(row[3 * x + 1], (v >> 8) & 0xFF);
            ASSERT_EQ(row[3 * x + 2], v & 0xFF);
        }
    }
}

TEST_F(OpenImageTest, PalettedImagesArriveInTwentyFourBitRgb)
{
    const std::string path = folder.File("colours.bmp");
    ASSERT_EQ(WritePalettedBmp(path, 6, 4, "#2050a0"), 0);
    std::unique_ptr<QelImage> image = OpenWhole(path);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->GetFormat().IsIndex(kPixelFormatRgb24));
    // "24 bit RGB": blue, green, red in memory.
    const uint8_t* plain = image->GetPixels();
    // The colour #2050a0 has red 0x20, green 0x50 and blue 0xa0, and is stored here from blue to
    // red.
    EXPECT_EQ(plain[0], 0xa0);
    EXPECT_EQ(plain[1], 0x50);
    EXPECT_EQ(plain[2], 0x20);
    // Two rows down and three bytes in is pixel (1, 2). Its first byte is blue and its third red.
    const uint8_t* red = image->GetPixels() + 2 * image->GetBytesPerRow() + 3;
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[2], 0xff);
}

TEST_F(OpenImageTest, UnrecognisedFilesAndUnknownFormatNamesAreRefused)
{
    const std::string path = folder.File("noise.bin");
    WriteBytes(path, std::string(400, 'x'));
    {
        ErrorLogCatcher log;
        EXPECT_FALSE(OpenWhole(path));
        EXPECT_TRUE(log.Logged("Unrecognized file format"));
    }
    {
        ErrorLogCatcher log;
        // A format name nobody registered ends in the same message as content that no codec
        // recognises.
        EXPECT_FALSE(OpenLines(path, "nosuchformat"));
        EXPECT_TRUE(log.Logged("Unrecognized file format"));
    }
    // A recognised file that is cut short fails without a message of this
    // layer and keeps nothing.
    const std::string cut = folder.File("cut.tif");
    ASSERT_TRUE(WriteRgbTiff(folder.File("whole.tif"), 64, 64));
    ASSERT_EQ(CutCopy(folder.File("whole.tif"), 2000, cut), 0);
    ErrorLogCatcher log;
    EXPECT_FALSE(OpenWhole(cut));
    EXPECT_FALSE(log.Logged("Unrecognized file format"));
    EXPECT_FALSE(log.Logged("Out of memory"));
}

// ---- The progress dialog -----------------------------------------------------------

TEST(ProgressDialog, AppearsAfterASecondAndUpdatesAtMostOnceASecond)
{
    // The provider's clock stands still until the test adds to it, so the limits can be checked to
    // the millisecond.
    FakeProgressProvider provider;
    ProgressScope scope(provider);
    StartProgressDialog("Opening image...", true);
    provider.now += 999;
    EXPECT_TRUE(UpdateProgressDialog(0.1f));
    EXPECT_TRUE(provider.records.empty());
    provider.now += 1;
    EXPECT_TRUE(UpdateProgressDialog(0.25f));
    ASSERT_EQ(provider.records.size(), 1u);
    // The records are held through pointers, so this reference does not depend on where the list
    // keeps its elements.
    const FakeProgressProvider::Record& r = *provider.records[0];
    EXPECT_EQ(r.title, "Progress");
    EXPECT_EQ(r.message, "Opening image...");
    EXPECT_EQ(r.range, 32000);
    EXPECT_EQ(r.style, 39);  // modal, auto-hide, smooth and the abort button
    ASSERT_EQ(r.values.size(), 1u);
    // A quarter of the range: 0.25 * 32000.
    EXPECT_EQ(r.values[0], 8000);

    // The next second counts from the update that was shown, not from the start of the operation.
    provider.now += 999;
    EXPECT_TRUE(UpdateProgressDialog(0.5f));
    EXPECT_EQ(r.values.size(), 1u);
    provider.now += 1;
    EXPECT_TRUE(UpdateProgressDialog(1.0f / 3));
    ASSERT_EQ(r.values.size(), 2u);
    // A third of 32000 is 10666.67, and the fraction is dropped.
    EXPECT_EQ(r.values[1], 10666);  // truncated

    // Pulsing: once every 100 ms.
    provider.now += 1000;
    // A negative progress pulses the bar and is recorded as -1. Of the three calls, the one after
    // 99 ms is swallowed, which leaves two pulses.
    EXPECT_TRUE(UpdateProgressDialog(-1));
    provider.now += 99;
    EXPECT_TRUE(UpdateProgressDialog(-1));
    provider.now += 1;
    EXPECT_TRUE(UpdateProgressDialog(-1));
    EXPECT_EQ(r.values, (std::vector<int>{8000, 10666, -1, -1}));

    // Done: the dialog closes and further updates show nothing.
    EXPECT_TRUE(UpdateProgressDialog(1));
    EXPECT_TRUE(r.closed);
    EXPECT_FALSE(IsProgressDialogShown());
    provider.now += 5000;
    // Once finished, the operation stays finished: even five seconds later an update opens no new
    // dialog and still answers true, which means carry on.
    EXPECT_TRUE(UpdateProgressDialog(0.5f));
    EXPECT_EQ(provider.records.size(), 1u);
}

TEST(ProgressDialog, ShowsNothingWhenOffOnOtherThreadsOrWithoutAbortButton)
{
    FakeProgressProvider provider;
    {
        ProgressScope scope(provider);
        StartProgressDialog("Scanning", false);
        provider.now += 5000;
        // Starts as false so that the true checked below can only come from the worker's call. The
        // join makes it valid to read.
        bool answer = false;
        std::thread worker([&]() { answer = UpdateProgressDialog(0.5f); });
        worker.join();
        EXPECT_TRUE(answer);
        EXPECT_TRUE(provider.records.empty());
        // The same call at the same clock time opens the dialog on this thread, so it was the
        // thread alone that held it back.
        EXPECT_TRUE(UpdateProgressDialog(0.5f));
        ASSERT_EQ(provider.records.size(), 1u);
        // One less than the 39 of the dialog with an abort button: only the lowest bit is missing.
        EXPECT_EQ(provider.records[0]->style, 38);
        // A new operation closes the dialog of the last one.
        StartProgressDialog("Again", true);
        EXPECT_TRUE(provider.records[0]->closed);
    }
    // Set without a ProgressScope, the provider alone does not switch the dialogs on, so the one
    // record from the block above stays the only one.
    SetProgressDialogProvider(&provider);
    StartProgressDialog("Off", true);
    provider.now += 5000;
    EXPECT_TRUE(UpdateProgressDialog(0.5f));
    EXPECT_EQ(provider.records.size(), 1u);
    // The provider is a local variable; left installed, it would be a dangling pointer for later
    // progress calls.
    SetProgressDialogProvider(nullptr);
}

TEST_F(OpenImageTest, LongOpensShowTheDialogAndAnAbortFreesEverything)
{
    const std::string path = folder.File("tall.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 8, 60));
    {
        // Every reading of the clock takes 100 ms: the dialog comes at the
        // tenth line and is updated once a second after that.
        FakeProgressProvider provider;
        provider.step = 100;
        ProgressScope scope(provider);
        EXPECT_TRUE(OpenWhole(path));
        ASSERT_EQ(provider.records.size(), 1u);
        const FakeProgressProvider::Record& r = *provider.records[0];
        EXPECT_TRUE(r.closed);
        // At 100 ms a reading, 60 lines take about six seconds, which leaves room for at least
        // four updates a second apart.
        ASSERT_GE(r.values.size(), 4u);
        for (size_t i = 1; i < r.times.size(); ++i)
            EXPECT_GE(r.times[i] - r.times[i - 1], 1000);
    }
    // Both forms have to give up when the dialog reports an abort: the caller gets null, and the
    // dialog is closed rather than left to the next operation.
    for (bool whole : {true, false}) {
        FakeProgressProvider provider;
        provider.step = 100;
        provider.abortAfter = 2;
        ProgressScope scope(provider);
        if (whole)
            EXPECT_FALSE(OpenWhole(path));
        else
            EXPECT_FALSE(OpenLines(path));
        ASSERT_EQ(provider.records.size(), 1u);
        EXPECT_TRUE(provider.records[0]->closed);
        EXPECT_FALSE(IsProgressDialogShown());
    }
}

// ---- The opened-image cache ---------------------------------------------------------

namespace {

// The size should be a multiple of 1024, as the division drops the rest: 30 MiB become 30720 rows.
std::shared_ptr<QelImage> ImageOfBytes(uint64_t bytes)
{
    // Rows of 1024 gray bytes.
    const int rows = static_cast<int>(bytes / 1024);
    return std::shared_ptr<QelImage>(QelImage::New(1024, rows, PixelFormat(kPixelFormatGray8)));
}

} // namespace

TEST_F(OpenImageTest, OpenedImagesAreEvictedOldestFirst)
{
    std::vector<std::string> paths;
    // The files have to exist because entries are matched by modification time. Their content does
    // not matter, as the cache is handed the images directly.
    for (int i = 0; i < 4; ++i) {
        paths.push_back(folder.File("f" + std::to_string(i)));
        WriteBytes(paths.back(), "x");
    }
    OpenedImageCache cache;
    // This is 42 MiB, the figure behind the sizes chosen below.
    EXPECT_EQ(cache.GetBudget(), 44040192u);
    cache.Add(paths[0].c_str(), "", ImageOfBytes(30 * kMiB));
    cache.Add(paths[1].c_str(), "", ImageOfBytes(10 * kMiB));
    EXPECT_EQ(cache.GetBytesInUse(), 40 * kMiB);
    // 40 + 5 MiB would exceed the 42, so the oldest image, of 30 MiB, goes and 10 + 5 remain.
    cache.Add(paths[2].c_str(), "", ImageOfBytes(5 * kMiB));
    ASSERT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(cache.GetEntry(0)->GetPath(), paths[1]);
    EXPECT_EQ(cache.GetEntry(1)->GetPath(), paths[2]);
    EXPECT_EQ(cache.GetBytesInUse(), 15 * kMiB);
    EXPECT_FALSE(cache.Find(paths[0].c_str(), ""));
    EXPECT_TRUE(cache.Find(paths[1].c_str(), ""));

    // An image larger than the whole budget empties the cache and is kept.
    cache.Add(paths[3].c_str(), "", ImageOfBytes(43 * kMiB));
    ASSERT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(cache.GetBytesInUse(), 43 * kMiB);
    EXPECT_TRUE(cache.Find(paths[3].c_str(), ""));
}

TEST_F(OpenImageTest, EntriesMatchThePathAndItsModificationTime)
{
    const std::string path = folder.File("a.tif");
    ASSERT_TRUE(WriteRgbTiff(path, 4, 4));
    // Fixed times 100 seconds apart keep the test independent of the clock and of how finely the
    // file system stores times.
    ASSERT_TRUE(SetFileTime(path, 1500000000));
    OpenedImageCache cache;
    cache.Add(path.c_str(), "", ImageOfBytes(1024));
    EXPECT_TRUE(cache.Find(path.c_str(), ""));
    EXPECT_FALSE(cache.Find("", ""));
    // A source kind never matches by time.
    EXPECT_FALSE(cache.Find(path.c_str(), "tif"));
    // Touched: a new time, no match.
    ASSERT_TRUE(SetFileTime(path, 1500000100));
    EXPECT_FALSE(cache.Find(path.c_str(), ""));
    ASSERT_TRUE(SetFileTime(path, 1500000000));
    // The failed lookup did not drop the entry: with its old time back, the file matches again.
    EXPECT_TRUE(cache.Find(path.c_str(), ""));
    cache.Remove(path.c_str());
    EXPECT_FALSE(cache.Find(path.c_str(), ""));
    EXPECT_EQ(cache.GetBytesInUse(), 0u);
}
