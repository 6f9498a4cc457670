// What the image accessors and the resize methods need of the resize job
// that runs them: the output's scan line and encoder, the document's
// source image, the preview choice with its cache key, the abort poll and
// the way to stop the job after a failure, and how many rows a method may
// compute at once. The resize job class implements it; tests implement it
// with a small job of their own.
#pragma once

#include <cstdint>

#include "foundation/geometry.h"

class DocumentImage;
class FormatEncoder;
class ScanLine;

// The number of output rows a method computes in parallel when a job does
// not say otherwise: a count of 1 or more once set, else (0 or less) the
// number of processor cores. Read by any thread; set at start-up.
void SetDefaultRowThreadCount(int count);
// Always 1 or more.
int GetDefaultRowThreadCount();

class ResizeJob {
public:
    ResizeJob() = default;
    ResizeJob(const ResizeJob&) = delete;
    ResizeJob& operator=(const ResizeJob&) = delete;

    // The scan line that output row y is converted into before it goes to
    // the encoder: a file job's one output line, a memory job's line over
    // row y of its target image. Null when there is none.
    virtual ScanLine* GetScanLine(int y) = 0;
    virtual ~ResizeJob();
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
    // How many output rows the method may compute at once (1 or more):
    // the process-wide default unless the job sets its own.
    virtual int GetRowThreadCount() const;
};
