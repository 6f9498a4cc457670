// A resize job for tests: a scan line per output row over a target image
// or one shared line, an encoder and a source image chosen by the test,
// and a record of the calls the accessors and methods make.
#pragma once

#include <cstdint>

#include "common/resizejob.h"
#include "formats/scanline.h"
#include "foundation/qelimage.h"

class TestJob : public ResizeJob {
public:
    // Over a target image the line is pointed at row y of it, as a memory
    // job does.
    ScanLine* GetScanLine(int y) override
    {
        lastScanLineRow = y;
        if (scanLine && target && y >= 0 && y < target->GetHeight())
            scanLine->SetData(target->GetPixels() + static_cast<int64_t>(y) * target->GetBytesPerRow());
        return scanLine;
    }
    FormatEncoder* GetEncoder() const override { return encoder; }
    DocumentImage* GetSourceImage() const override { return sourceImage; }
    bool IsPreview() const override { return preview; }
    uint32_t GetPreviewCacheKey(const FloatRect& sourceRect, const IntRect& destinationRect) const override
    {
        keySource = sourceRect;
        keyDestination = destinationRect;
        return previewKey;
    }
    bool CheckAbort() override { return stopped; }
    void StopWithFailure() override
    {
        succeeded = false;
        stopped = true;
    }

    ScanLine* scanLine = nullptr;
    QelImage* target = nullptr;
    FormatEncoder* encoder = nullptr;
    DocumentImage* sourceImage = nullptr;
    bool preview = false;
    uint32_t previewKey = 0;
    bool succeeded = true;
    bool stopped = false;
    int lastScanLineRow = -1;
    mutable FloatRect keySource;
    mutable IntRect keyDestination;
};
