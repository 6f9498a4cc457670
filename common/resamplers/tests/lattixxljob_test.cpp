// The Lattix XL method inside real memory jobs over a document: a preview
// stores its rows from the job's target image as they grow and a second
// preview of the same document resumes from the cache with the same
// picture; a threaded job gives the same rows as an unthreaded one.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <wx/filename.h>

#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/previewcache.h"
#include "common/resamplers/lattixxl.h"
#include "common/resizebase.h"
#include "common/tests/jobtesting.h"
#include "common/tests/memoryaccessor.h"
#include "common/tests/sourceimagetesting.h"
#include "foundation/qelimage.h"
#include "foundation/tests/tempfolder.h"

namespace {

constexpr int kSourceWidth = 12;
constexpr int kSourceHeight = 20;
constexpr int kWidth = 2 * kSourceWidth;
constexpr int kHeight = 2 * kSourceHeight;  // 40 rows: stores after 1, 18 and 35

uint32_t Picture(int x, int y)
{
    if (x < 4)
        return ((x + y / 3) % 2) ? 0xF0E0D0 : 0x101828;
    if (x < 8)
        return 0xD2A082 + static_cast<uint32_t>((y % 3) * 0x010101);  // skin
    return static_cast<uint32_t>((x * 40) & 0xFF) << 16 | static_cast<uint32_t>((y * 25) & 0xFF) << 8 | 0x60;
}

class PreviewJob : public TestMemoryJob {
public:
    using TestMemoryJob::TestMemoryJob;
    bool IsPreview() const override { return preview; }
    bool preview = true;
};

class LattixXlJobs : public JobCodecs {
protected:
    void SetUp() override
    {
        JobCodecs::SetUp();
        UnregisterFilters();
        RegisterStandardFilters(nullptr);
        ASSERT_TRUE(m_folder.IsValid());
        const std::string path = m_folder.File("source.tif");
        ASSERT_TRUE(WriteRgbTiff(path, kSourceWidth, kSourceHeight, Picture));
        m_document = std::make_unique<FilterDoc>();
        ASSERT_TRUE(m_document->OpenFile(wxString::FromUTF8(path)));
    }
    void TearDown() override
    {
        m_document.reset();
        UnregisterFilters();
        JobCodecs::TearDown();
    }
    void UsePreset(const char* name)
    {
        std::unique_ptr<Filter> method = CreateFilter(0);
        ASSERT_EQ(method->GetKey(), "lattixxl");
        method->CopyValuesFrom(*method->FindPreset(name, false));
        m_document->SetFilter(method.get());
    }
    // Runs a memory job into a new target and answers it.
    std::unique_ptr<QelImage> Render(bool preview, bool threaded)
    {
        auto target = std::make_unique<QelImage>(kWidth, kHeight, PixelFormat(kPixelFormatBgr24));
        HookRecord record;
        auto* job = new PreviewJob(record, threaded, false);
        job->preview = preview;
        job->SetTargetImage(target.get());
        job->SetSourceRect(FloatRect(0, 0, kSourceWidth, kSourceHeight));
        job->SetDestinationRect(IntRect(0, 0, kWidth, kHeight));
        EXPECT_TRUE(job->Start(m_document.get()));
        EXPECT_TRUE(record.finished.Wait());
        EXPECT_TRUE(job->IsSucceeded());
        job->Destroy();
        return target;
    }
    uint32_t Key() const
    {
        return m_document->GetPreviewCacheKey(FloatRect(0, 0, kSourceWidth, kSourceHeight),
                                              IntRect(0, 0, kWidth, kHeight));
    }
    // The rows the cache restores for the key (into a scratch accessor).
    int CachedRows(uint32_t key) const
    {
        MemoryAccessor scratch(kWidth, kHeight, PixelFormat(kPixelFormatRgb48));
        return GetPreviewCache()->Restore(scratch, IntRect(0, 0, kWidth, kHeight), key);
    }

    static bool Same(const QelImage& a, const QelImage& b)
    {
        for (int y = 0; y < kHeight; ++y)
            if (std::memcmp(a.GetPixels() + y * a.GetBytesPerRow(), b.GetPixels() + y * b.GetBytesPerRow(),
                            static_cast<size_t>(kWidth) * 3) != 0)
                return false;
        return true;
    }

    TempFolder m_folder;
    std::unique_ptr<FilterDoc> m_document;
};

TEST_F(LattixXlJobs, APreviewResumesFromTheRowsItsTargetGaveTheCache)
{
    UsePreset("Graphics");
    const std::unique_ptr<QelImage> whole = Render(false, false);
    EXPECT_EQ(GetPreviewCache()->GetEntryCount(), 0);

    const std::unique_ptr<QelImage> first = Render(true, false);
    EXPECT_TRUE(Same(*whole, *first));
    EXPECT_EQ(CachedRows(Key()), 35);
    // Resumed after 35 rows, the preview stores again after its first new
    // row (a fresh one would store 1, 18 and 35 rows again).
    const std::unique_ptr<QelImage> resumed = Render(true, false);
    EXPECT_TRUE(Same(*whole, *resumed));
    EXPECT_EQ(CachedRows(Key()), 36);
}

TEST_F(LattixXlJobs, WithUnsharpMaskingThePreviewIsCachedWhole)
{
    UsePreset("Photo - Soft");
    const std::unique_ptr<QelImage> first = Render(true, true);
    EXPECT_EQ(CachedRows(Key()), kHeight);
    const std::unique_ptr<QelImage> again = Render(true, true);
    EXPECT_TRUE(Same(*first, *again));
    const std::unique_ptr<QelImage> unthreaded = Render(false, false);
    EXPECT_TRUE(Same(*first, *unthreaded));
}

} // namespace
