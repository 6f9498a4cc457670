// An image reader: reads the header of an open stream into an ImageInfo
// and then delivers the image one row at a time, top row first.
//
// Use: FormatCodec::CreateDecoderFor (or OpenDecoderForFile), Open,
// ReadNextLine once per row, then DeleteDecoder (Close and delete). The
// owning forms FormatCodec::MakeDecoderFor and MakeDecoderForFile give a
// DecoderPtr, which closes and deletes the reader itself.
#pragma once

#include <cstdint>
#include <memory>

#include "formats/formatbase.h"

class PixelFormat;
class RowConverter;
class ScanLine;

class FormatDecoder : public FormatBase {
public:
    // ReadHeader modes.
    enum ReadMode : int {
        // Only the signature at the current position: is the file of this
        // format? No other effect, the image description is not touched.
        kModeProbe = 0,
        // Size, pixel format, resolution, ICC profile, Photoshop resources.
        kModeHeader = 1,
        // The header and the metadata.
        kModeMetadata = 2,
        // Everything needed to decode (used by Open).
        kModeDecode = 3,
    };

    FormatDecoder() = default;
    ~FormatDecoder() override;

    // Rows can be read in any order. Nothing in the system asks it.
    virtual bool IsRandomAccess() const { return false; }
    // Reads the header in the given mode into the image description. A
    // reader whose format knows no difference treats modes 1-3 alike.
    virtual bool ReadHeader(ReadMode mode) = 0;
    // Starts decoding after a full header.
    virtual bool Prepare() = 0;
    // Decodes the row into the line's buffer, in the pixel format of the
    // image description.
    virtual bool ReadLine(int row, ScanLine& line) = 0;
    // ReadLine at the current row.
    virtual bool ReadLineConverted(ScanLine& line);
    // A plain flag without meaning for the rest of the system; the GIF and
    // BMP readers answer true.
    virtual bool GetAuxiliaryFlag() const { return false; }

    // Puts the reader on a stream (not owned): state 1, no row buffer.
    void SetFile(QelFile* file);
    // Replaces the image description by a new default one.
    void ResetImageInfo();

    // Reads the whole header (mode 3) and prepares decoding. On failure the
    // reader is closed and in state 4.
    bool Open();
    // The next row in the line's pixel format, converted when it differs
    // from the file's. False after the last row (the file is not touched
    // then), when the row cannot be read or converted, or when the line is
    // narrower than the image. The current row advances in every case but
    // the first.
    bool ReadNextLine(ScanLine& out);
    // Reads the signature with reporting off and seeks back to where the
    // stream was, whatever the answer.
    bool ProbeHeader();

    // The converter, with its source profile, through which ReadNextLine
    // converts rows (not owned). Null, the default, is the process-wide
    // one of convertrow.h; a job that reads beside others on other threads
    // gives its reader a converter of its own.
    void SetRowConverter(RowConverter* converter) { m_rowConverter = converter; }
    RowConverter* GetRowConverter() const { return m_rowConverter; }

    // Used by readers inside ReadHeader. The alpha code stays as the reader
    // set it: unknown unless the file or its format says what alpha means.
    void SetImageInfo(int32_t width, int32_t height, const PixelFormat& format, double horizontalDpi,
                      double verticalDpi);
    // For formats whose alpha is straight (not premultiplied): marks an
    // image whose pixel format has alpha as unassociated.
    void MarkStraightAlpha();

    // Used by readers before they allocate for the size a header declares.
    // False, with the reason reported as an error, for a dimension above the
    // program's largest (kMaxImageDimension).
    bool CheckImageDimensions(int64_t width, int64_t height);
    // Reports, as an error, a file whose data is too little for the size it
    // declares, and answers false.
    bool ReportDataTooShort(int64_t width, int64_t height);
    // Reports that memory for the image could not be had; false.
    bool ReportOutOfMemory();

    // Deletes the image description and the row buffer, sets state 3 unless
    // the reader failed, and releases the format library. The stream stays
    // open. Always true.
    bool Close() override;

    ScanLine* GetRowBuffer() const { return m_rowBuffer; }

protected:
    void DeleteRowBuffer();

    ScanLine* m_rowBuffer = nullptr;
    RowConverter* m_rowConverter = nullptr;
};

// Closes and deletes a reader (null is allowed).
struct DecoderCloser {
    void operator()(FormatDecoder* decoder) const;
};
// A reader owned: closed and deleted when the pointer goes.
using DecoderPtr = std::unique_ptr<FormatDecoder, DecoderCloser>;

// Closes and deletes the reader and clears the pointer.
void DeleteDecoder(FormatDecoder** decoder);
