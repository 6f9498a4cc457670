// The two accessors of a resize job: the source accessor over the
// document's source image and the destination accessor into the job's
// encoder (an in-memory preview target or a file).
//
// Both work in the document image's working format widened to 16 bits per
// channel, so every row between a method and these accessors holds 16-bit
// samples: 8-bit samples are widened by x257 (255 reads as 65535) and
// narrowed by >>8 without rounding (0x80FF writes as 0x80); 16-bit samples
// are copied. Where an 8-bit format and its 16-bit twin lay the colour
// channels out in opposite memory order ("24 bit BGR" holds red first,
// "48 bit RGB" blue first), red and blue change places, so that the same
// picture in either 8-bit order gives the same rows. Other depths go
// through the accessor's own row converter, without a profile.
//
// Edges: columns left of 0 repeat pixel 0, columns at or beyond the width
// the last pixel; rows are clamped. When the job's encoder stores rows
// bottom-up, row y is read as row height - 1 - y, so destination row 0 is
// the first row the file stores.
#pragma once

#include <cstdint>
#include <vector>

#include "common/imageaccessor.h"
#include "foundation/rowconverter.h"

class DocumentImage;
class FormatEncoder;
class QelImage;
class ResizeJob;

class ImageAccessorBase : public ImageAccessor {
public:
    // Reads the job's encoder and the working format of the job's source
    // image.
    explicit ImageAccessorBase(ResizeJob& job);
    ~ImageAccessorBase() override;

    // Clamps y into the image, then ReadRow16.
    bool ReadRow(int x, int y, int count, void* out, const void* key) override;
    virtual bool ReadRow16(int x, int y, int count, void* out, const void* key) = 0;

    ResizeJob& GetJob() const { return m_job; }
    FormatEncoder* GetEncoder() const { return m_encoder; }

protected:
    bool IsBottomUp() const;
    // Pixels x..x+count-1 of a row of rowWidth pixels in the given format,
    // edges repeated, widened into the working format.
    bool WidenSpan(const uint8_t* row, const PixelFormat& format, int rowWidth, int x, int count, void* out);
    // count pixels of a working-format row into the given format.
    bool NarrowPixels(const void* data, void* out, const PixelFormat& format, int count);

private:
    bool ConvertOther(const void* source, void* destination, const PixelFormat& input,
                      const PixelFormat& output, int count);

    ResizeJob& m_job;
    FormatEncoder* m_encoder;
    // This accessor's own conversion, without a profile, so that jobs on
    // different threads never share one.
    RowConverter m_converter;
    std::vector<uint8_t> m_scratch;
};

class ImageAccessorSourceImage : public ImageAccessorBase {
public:
    explicit ImageAccessorSourceImage(ResizeJob& job);
    ~ImageAccessorSourceImage() override;

    // The cropped, oriented size of the source image.
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool ReadRow16(int x, int y, int count, void* out, const void* key) override;
    // The source is read only: writing does nothing.
    bool WriteRow(int x, int y, int count, const void* data, const void* key) override;

private:
    DocumentImage* m_image;
    PixelFormat m_sourceFormat;
    int m_width = 0;
    int m_height = 0;
};

class ImageAccessorDestEncoder : public ImageAccessorBase {
public:
    // The target image of a preview job (null for a file job).
    ImageAccessorDestEncoder(ResizeJob& job, QelImage* targetImage);
    ~ImageAccessorDestEncoder() override;

    // The size of the encoder's description.
    int GetWidth() const override;
    int GetHeight() const override;
    // Reads back the target image; false without one.
    bool ReadRow16(int x, int y, int count, void* out, const void* key) override;
    // Converts the row into the job's scan line for row y and writes it as
    // the encoder's next line (x is not used: rows arrive in order, whole,
    // from row 0). A failed write stops the job as failed; every later
    // write then answers false at once.
    bool WriteRow(int x, int y, int count, const void* data, const void* key) override;

private:
    bool Fail();

    QelImage* m_target;
    bool m_bWriteFailed = false;
};

// The destination of file-writing jobs.
class ImageAccessorDestSave : public ImageAccessorDestEncoder {
public:
    explicit ImageAccessorDestSave(ResizeJob& job) : ImageAccessorDestEncoder(job, nullptr) {}
};
