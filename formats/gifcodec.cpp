#include "formats/gifcodec.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <wx/gifdecod.h>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/gifdecoderfeed.h"
#include "formats/imageinfo.h"
#include "formats/inputstreamqelfile.h"
#include "formats/scanline.h"
#include "foundation/pixelformat.h"
#include "foundation/qelfile.h"

namespace {

constexpr const char* kUnknownError = "Unknown error";

} // namespace

FormatDecoder* GifCodec::CreateDecoder() const
{
    return new GifDecoder;
}

FormatCodec* CreateGifCodec()
{
    return new GifCodec;
}

GifDecoder::GifDecoder() : m_gif(new wxGIFDecoder) {}

GifDecoder::~GifDecoder()
{
    m_gif->DecRef();
}

bool GifDecoder::ReadHeader(ReadMode mode)
{
    if (!m_file)
        return false;
    if (mode == kModeProbe) {
        knInputStreamQelFile stream(m_file);
        return m_gif->CanRead(stream);
    }
    if (!LoadFirstFrame())
        return false;

    const wxSize size = m_gif->GetFrameSize(m_frame);
    const PixelFormat format(m_gif->GetTransparentColourIndex(m_frame) >= 0 ? kPixelFormatArgb32 : kPixelFormatRgb24);
    if (!m_imageInfo)
        ResetImageInfo();
    const CodecSettings& settings = GetCodecSettings();
    // The alpha code stays unknown: GIF transparency is all or nothing.
    m_imageInfo->Set(size.GetWidth(), size.GetHeight(), format, settings.defaultHorizontalDpi,
                     settings.defaultVerticalDpi);
    // The image opens as far as its data goes; decoding says what is
    // missing.
    if (mode == kModeDecode && m_frameScan.truncated)
        Report(kCodecWarning, "File truncated");
    return true;
}

bool GifDecoder::LoadFirstFrame()
{
    m_bLoaded = false;
    m_gif->Destroy();
    const int64_t start = m_file->Tell();
    if (!ScanGifFirstFrame(m_file, m_frameScan))
        return Report(kCodecError, kUnknownError);
    if (!CheckImageDimensions(m_frameScan.width, m_frameScan.height))
        return false;
    // The decoder allocates the whole frame before it reads a code.
    if (!GifDataCanFillFrame(m_frameScan))
        return ReportDataTooShort(m_frameScan.width, m_frameScan.height);

    // The decoder reads the file only as far as the scan saw it read; a
    // code stream it would refuse, valid as it is (the table full and not
    // cleared), is given to it again as codes it takes.
    uint64_t fileBytes = m_frameScan.readEnd;
    std::vector<uint8_t> codes;
    if (m_frameScan.fullTableContinues) {
        try {
            std::vector<uint8_t> indices;
            if (!DecodeGifFrameIndices(m_file, start, m_frameScan, indices))
                return Report(kCodecError, kUnknownError);
            codes = EncodeGifLiterals(indices, m_frameScan.initialBits,
                                      static_cast<uint64_t>(m_frameScan.width) * m_frameScan.height);
        } catch (const std::bad_alloc&) {
            return ReportOutOfMemory();
        }
        fileBytes = m_frameScan.dataStart;
    }

    wxGIFErrorCode result = wxGIF_INVFORMAT;
    try {
        GifDecoderFeed feed(m_file, start, fileBytes, GifFeedEnding(std::move(codes)));
        result = m_gif->LoadGIF(feed);
    } catch (...) {
        // Memory ran short inside the decoder.
        result = wxGIF_MEMERR;
    }
    if (result == wxGIF_MEMERR) {
        m_gif->Destroy();
        return ReportOutOfMemory();
    }
    bool ok = (result == wxGIF_OK || result == wxGIF_TRUNCATED) && m_gif->GetFrameCount() > m_frame;
    if (ok) {
        // The decoder must have found the frame the scan found.
        const wxSize size = m_gif->GetFrameSize(m_frame);
        ok = size.GetWidth() > 0 && static_cast<uint32_t>(size.GetWidth()) == m_frameScan.width &&
             size.GetHeight() > 0 && static_cast<uint32_t>(size.GetHeight()) == m_frameScan.height &&
             m_gif->GetTransparentColourIndex(m_frame) == m_frameScan.transparentIndex &&
             m_gif->GetData(m_frame) && m_gif->GetPalette(m_frame);
    }
    if (!ok) {
        m_gif->Destroy();
        return Report(kCodecError, kUnknownError);
    }
    m_bLoaded = true;
    return true;
}

bool GifDecoder::ReadLine(int row, ScanLine& line)
{
    const PixelFormat& format = line.GetPixelFormat();
    if (!format.IsIndex(kPixelFormatRgb24) && !format.IsIndex(kPixelFormatArgb32))
        return false;
    if (!m_bLoaded || row < 0 || static_cast<uint32_t>(row) >= m_frameScan.height)
        return false;
    const uint32_t width = m_frameScan.width;
    uint8_t* out = line.GetData();
    if (!out || line.GetWidth() < 0 || static_cast<uint32_t>(line.GetWidth()) < width)
        return false;

    const uint8_t* indices = m_gif->GetData(m_frame) + static_cast<uint64_t>(row) * width;
    const uint8_t* palette = m_gif->GetPalette(m_frame);
    unsigned int colours = m_gif->GetNcolours(m_frame);
    if (colours > 256)
        colours = 256;
    const int transparent = m_gif->GetTransparentColourIndex(m_frame);
    const bool withAlpha = format.IsIndex(kPixelFormatArgb32);
    // Only what the code stream filled is read from the frame.
    const uint32_t filled = GifDecodedPixelsInRow(m_frameScan, static_cast<uint32_t>(row));

    for (uint32_t x = 0; x < width; ++x) {
        uint8_t blue = 0, green = 0, red = 0, alpha = 0;
        if (x < filled) {
            const unsigned int index = indices[x];
            if (index < colours) {
                red = palette[3 * index];
                green = palette[3 * index + 1];
                blue = palette[3 * index + 2];
            }
            alpha = static_cast<int>(index) == transparent ? 0 : 255;
        }
        *out++ = blue;
        *out++ = green;
        *out++ = red;
        if (withAlpha)
            *out++ = alpha;
    }
    return true;
}
