// The kernel filters inside real resize jobs: a document's 8-bit RGB TIFF
// resized into a memory target and saved as a TIFF file that ImageMagick
// reads back, against the plain formulas over the source widened to 16
// bits (x257) and narrowed again (>>8), on one and on several row threads.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/filename.h>

#include "common/filterdoc.h"
#include "common/resamplers/bicubic.h"
#include "common/resamplers/tests/kernelreference.h"
#include "common/resizebase.h"
#include "common/tests/jobtesting.h"
#include "common/tests/sourceimagetesting.h"
#include "foundation/qelimage.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/units.h"

namespace {

constexpr int kSourceWidth = 13;
constexpr int kSourceHeight = 9;

// The source as red, green, blue samples widened to 16 bits.
reference::Samples WideSource()
{
    reference::Samples samples{kSourceWidth, kSourceHeight, 3, {}};
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x) {
            const uint32_t v = PixelRgb(x, y);
            // Multiplying by 257 repeats the byte in both halves, so 0xFF becomes 0xFFFF and a
            // later shift by 8 returns the byte unchanged.
            for (int shift : {16, 8, 0})
                samples.data.push_back(static_cast<uint16_t>(((v >> shift) & 0xFF) * 257));
        }
    return samples;
}

// The expected 8-bit red, green, blue bytes of a resize.
std::string Expected(const std::string& key, const FloatRect& rect, int width, int height)
{
    const reference::Result result = reference::Resize(WideSource(), key, rect, width, height);
    std::string bytes;
    // The low byte is dropped, not rounded: 0x12FF becomes 0x12.
    for (uint16_t sample : result.samples.data)
        bytes += static_cast<char>(sample >> 8);
    return bytes;
}

// Gives each test a fresh source file and a document opened on it. An ASSERT that fails in this
// SetUp keeps the test body from running.
class KernelSave : public JobCodecs {
protected:
    void SetUp() override
    {
        JobCodecs::SetUp();
        ASSERT_TRUE(folder.IsValid());
        sourcePath = folder.File("source.tif");
        ASSERT_TRUE(WriteRgbTiff(sourcePath, kSourceWidth, kSourceHeight));
        document = std::make_unique<FilterDoc>();
        ASSERT_TRUE(document->OpenFile(wxString::FromUTF8(sourcePath)));
    }

    // Declared before the document, so it is destroyed after it.
    TempFolder folder;
    std::string sourcePath;
    std::unique_ptr<FilterDoc> document;
};

TEST_F(KernelSave, AMemoryJobGetsThePlainFormulasRows)
{
    FilterCatmullRom catmullRom;
    document->SetFilter(&catmullRom);
    // The fractions are exact in 1/4096 pixel, so converting them loses nothing. The rectangle
    // lies inside the source, yet the taps reach past it: the last output row sits at 30840 /
    // 4096, about 7.53, and reads rows 6 to 9, where row 9 repeats row 8.
    const FloatRect rect(1.5f, 0.75f, 10.25f, 7.5f);
    const int width = 31, height = 17;
    // Both thread counts are held to the same expected bytes, so the split into row threads must
    // not show in the result.
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        HookRecord record;
        QelImage target(width, height, PixelFormat(kPixelFormatBgr24));
        ASSERT_FALSE(target.IsEmpty());
        auto* job = new TestMemoryJob(record, true, false);
        job->SetTargetImage(&target);
        job->SetSourceRect(rect);
        job->SetDestinationRect(IntRect(0, 0, width, height));
        job->SetRowThreadCount(threads);
        ASSERT_TRUE(job->Start(document.get()));
        // The job runs on after Start, so the target may be read only after this wait. The job is
        // not touched again once Destroy is called.
        ASSERT_TRUE(record.finished.Wait());
        EXPECT_TRUE(job->IsSucceeded());
        job->Destroy();
        std::string bytes;
        // Copied row by row, as the stride may be longer than the 31 * 3 = 93 bytes of pixels. The
        // bytes are compared as they lie in memory.
        for (int y = 0; y < height; ++y)
            bytes.append(reinterpret_cast<const char*>(target.GetPixels() + y * target.GetBytesPerRow()), width * 3);
        EXPECT_EQ(bytes, Expected("catmullrom", rect, width, height));
    }
}

TEST_F(KernelSave, ASavedFileHoldsThePlainFormulasPixels)
{
    FilterLanczos lanczos;
    document->SetFilter(&lanczos);
    const std::string target = folder.File("big.tif");
    document->SetOutputFormat("tif");
    document->SetOutputFileName(wxFileName(wxString::FromUTF8(target)));
    // Both rounds save to the same path, so the second finds the first one's file there.
    document->SetFileExistsAction(kFileExistsOverwrite);
    document->SetWidth(kUnitPixels, 40);
    document->SetHeight(kUnitPixels, 21);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        // This default is shared state outside the fixture, unlike the per-job count of the memory
        // test, and is set back to 0 after the loop.
        SetDefaultRowThreadCount(threads);
        HookRecord record;
        TestSaveJob* job = new TestSaveJob(record, true);
        ASSERT_TRUE(job->Start(document.get()));
        ASSERT_TRUE(record.finished.Wait());
        EXPECT_TRUE(job->IsSucceeded());
        job->Destroy();
        // No source rectangle is set here, so the whole 13 x 9 image is expected to fill the 40 x
        // 21 output.
        EXPECT_EQ(MagickPixels(target, "rgb", 8),
                  Expected("lanczos", FloatRect(0, 0, kSourceWidth, kSourceHeight), 40, 21));
    }
    SetDefaultRowThreadCount(0);
}

} // namespace
