// An image writer: opened on a stream with an ImageInfo, it picks the pixel
// format the file will hold, writes the header and takes one row at a time.
//
// Use: FormatCodec::CreateEncoder (or CreateEncoderForExtension), Open,
// WriteLine once per row, Close, then DeleteEncoder. From Open on the
// stream belongs to the writer, which closes it. The owning forms
// FormatCodec::MakeEncoder and MakeEncoderForExtension give an EncoderPtr,
// which deletes the writer; closing (which finishes the file) stays the
// owner's explicit step.
#pragma once

#include <cstdint>
#include <memory>

#include "formats/formatbase.h"

class PixelFormat;
class ScanLine;

class FormatEncoder : public FormatBase {
public:
    // The largest width or height of a writer without large-image support.
    static constexpr int32_t kLargeImageLimit = 65500;

    FormatEncoder() = default;

    // The writer takes the rows from the bottom of the image upwards; the
    // producer then hands it image row height - 1 - n as the n-th row.
    virtual bool IsBottomUp() const = 0;
    virtual int GetFormatCount() const = 0;
    // The accepted pixel formats, in order of preference for ties.
    virtual const PixelFormat* GetFormats() const = 0;
    virtual bool SupportsLargeImages() const { return true; }
    virtual bool WriteHeader() = 0;
    // One row already in the file's pixel format.
    virtual bool WriteLineData(const ScanLine& line) = 0;

    // Takes the stream (also on failure: it is then closed), copies the
    // description with the pixel format closest to the image's among the
    // accepted ones and writes the header. State 2 afterwards, also when
    // the header failed; the caller then closes the writer.
    bool Open(QelFile* file, const ImageInfo& info, double horizontalScale, double verticalScale);
    // Writes the next row, converted to the file's format when needed. A
    // failed write closes the writer in the failed state (the file is not
    // finished) and answers false; so does a line narrower than the image
    // and a row past the last.
    bool WriteLine(const ScanLine& line);
    // The next row to write is the last one.
    bool IsLastLine() const;
    // Finishes the file (through Release) unless the writer failed, closes
    // the stream and frees the description copy. True when the file was
    // finished; false for a failed writer or a failed finish, which leaves
    // the writer in state 4. Nothing happens once closed.
    bool Close() override;

    // The description copy holds an ICC profile whose colour space fits
    // the file's pixel format.
    bool HasCompatibleIccProfile() const;

    double GetHorizontalScale() const { return m_horizontalScale; }
    double GetVerticalScale() const { return m_verticalScale; }

protected:
    // Sets the copy's pixel format to the closest accepted one.
    void ChoosePixelFormat();

    double m_horizontalScale = 1.0;
    double m_verticalScale = 1.0;
};

// A writer owned: deleted, not closed, when the pointer goes (Close first).
using EncoderPtr = std::unique_ptr<FormatEncoder>;

// Deletes the writer and clears the pointer (Close first).
void DeleteEncoder(FormatEncoder** encoder);
