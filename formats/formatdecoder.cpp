#include "formats/formatdecoder.h"

#include "formats/codecmessages.h"
#include "formats/imageinfo.h"
#include "formats/imagesize.h"
#include "formats/scanline.h"
#include "foundation/convertrow.h"
#include "foundation/formatpositional.h"
#include "foundation/qelfile.h"
#include "foundation/rowconverter.h"

FormatDecoder::~FormatDecoder()
{
    DeleteRowBuffer();
}

void FormatDecoder::DeleteRowBuffer()
{
    delete m_rowBuffer;
    m_rowBuffer = nullptr;
}

bool FormatDecoder::ReadLineConverted(ScanLine& line)
{
    return ReadLine(m_currentRow, line);
}

void FormatDecoder::SetFile(QelFile* file)
{
    m_file = file;
    m_state = kStateOpened;
    m_bReleased = false;
    DeleteRowBuffer();
}

void FormatDecoder::ResetImageInfo()
{
    DeleteImageInfo();
    m_imageInfo = new ImageInfo;
}

bool FormatDecoder::Open()
{
    ResetImageInfo();
    DeleteRowBuffer();
    m_currentRow = 0;
    m_bReleased = false;

    bool ok = m_file && ReadHeader(kModeDecode) && Prepare();
    if (ok) {
        // The row buffer is sized from header values; ScanLine refuses rows
        // it cannot address or allocate.
        m_rowBuffer = new ScanLine;
        ok = (m_rowBuffer->CreateFor(*m_imageInfo) && m_rowBuffer->GetDataConst()) || ReportOutOfMemory();
    }
    if (ok) {
        m_state = kStateReady;
        return true;
    }
    m_state = kStateFailed;
    Close();
    return false;
}

bool FormatDecoder::ReadNextLine(ScanLine& out)
{
    if (!m_imageInfo || !m_rowBuffer || m_currentRow >= m_imageInfo->GetHeight())
        return false;

    const int32_t width = m_imageInfo->GetWidth();
    bool ok = out.GetDataConst() && out.GetWidth() >= width;
    if (ok) {
        const PixelFormat& target = out.GetPixelFormat();
        const PixelFormat& source = m_rowBuffer->GetPixelFormat();
        if (target == source) {
            ok = ReadLineConverted(out);
        } else {
            ok = ReadLineConverted(*m_rowBuffer);
            if (ok && target.IsIndex(kPixelFormatBgr24) && source.IsIndex(kPixelFormatRgb24)) {
                const uint8_t* from = m_rowBuffer->GetDataConst();
                uint8_t* to = out.GetData();
                for (int32_t x = 0; x < width; ++x, from += 3, to += 3) {
                    to[0] = from[2];
                    to[1] = from[1];
                    to[2] = from[0];
                }
            } else if (ok) {
                const void* palette = nullptr;
                if (source.IsValid() && source.IsPaletted() && m_rowBuffer->GetPalette())
                    palette = m_rowBuffer->GetPalette()->GetEntries();
                ok = m_rowConverter ? m_rowConverter->ConvertPixelRow(m_rowBuffer->GetDataConst(), out.GetData(),
                                                                      source, target, true, width, palette)
                                    : ConvertPixelRow(m_rowBuffer->GetDataConst(), out.GetData(), source, target,
                                                      true, width, palette);
            }
        }
    }
    ++m_currentRow;
    return ok;
}

bool FormatDecoder::ProbeHeader()
{
    if (!m_file)
        return false;
    bool previous = SetReportErrors(false);
    int64_t position = m_file->Tell();
    bool ok = ReadHeader(kModeProbe);
    SetReportErrors(previous);
    m_file->Seek(position, QelFile::kFromStart);
    return ok;
}

void FormatDecoder::SetImageInfo(int32_t width, int32_t height, const PixelFormat& format, double horizontalDpi,
                                 double verticalDpi)
{
    if (!m_imageInfo)
        m_imageInfo = new ImageInfo;
    m_imageInfo->Set(width, height, format, horizontalDpi, verticalDpi);
}

void FormatDecoder::MarkStraightAlpha()
{
    if (m_imageInfo && m_imageInfo->GetPixelFormat().IsValid() && m_imageInfo->GetPixelFormat().HasAlpha())
        m_imageInfo->SetAlphaCode(ImageInfo::kAlphaUnassociated);
}

bool FormatDecoder::CheckImageDimensions(int64_t width, int64_t height)
{
    if (IsWithinMaxImageDimension(width, height))
        return true;
    const string text = FormatPositional("Image too large: %0l x %1l pixels (at most %2l in either direction)", width,
                                         height, kMaxImageDimension);
    return Report(kCodecError, text.c_str());
}

bool FormatDecoder::ReportDataTooShort(int64_t width, int64_t height)
{
    const string text =
        FormatPositional("Damaged file: its data cannot hold an image of %0l x %1l pixels", width, height);
    return Report(kCodecError, text.c_str());
}

bool FormatDecoder::ReportOutOfMemory()
{
    return Report(kCodecError, "Out of memory");
}

bool FormatDecoder::Close()
{
    DeleteImageInfo();
    DeleteRowBuffer();
    if (m_state != kStateFailed)
        m_state = kStateClosed;
    ReleaseOnce();
    return true;
}

void DecoderCloser::operator()(FormatDecoder* decoder) const
{
    if (!decoder)
        return;
    decoder->Close();
    delete decoder;
}

void DeleteDecoder(FormatDecoder** decoder)
{
    if (!decoder)
        return;
    DecoderCloser()(*decoder);
    *decoder = nullptr;
}
