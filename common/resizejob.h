// What the image accessors and the resize methods need of the resize job
// that runs them: the output's scan line and encoder, the document's
// source image, the preview choice with its cache key, the abort poll and
// the way to stop the job after a failure. The resize job class implements
// it; tests implement it with a small job of their own.
#pragma once

#include <cstdint>

#include "foundation/geometry.h"

class DocumentImage;
class FormatEncoder;
class ScanLine;

class ResizeJob {
public:
    ResizeJob() = default;
    ResizeJob(const ResizeJob&) = delete;
    ResizeJob& operator=(const ResizeJob&) = delete;
    virtual ~ResizeJob();

    // The scan line that output row y is converted into before it goes to
    // the encoder: a file job's one output line, a memory job's line over
    // row y of its target image. Null when there is none.
    virtual ScanLine* GetScanLine(int y) = 0;
    // The job's open encoder, or null. It decides whether rows run
    // bottom-up and how large the output is.
    virtual FormatEncoder* GetEncoder() const = 0;
    // The document's source image, or null.
    virtual DocumentImage* GetSourceImage() const = 0;
    virtual bool IsPreview() const = 0;
    // The document's preview key for the two rectangles.
    virtual uint32_t GetPreviewCacheKey(const FloatRect& sourceRect, const IntRect& destinationRect) const = 0;
    // Polled by the methods while they work; true when they must stop.
    virtual bool CheckAbort() = 0;
    // After a failure the job must end: clears its success flag and sets
    // its stop flag, so that the method stops at its next poll.
    virtual void StopWithFailure() = 0;
};
