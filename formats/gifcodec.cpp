#include "formats/gifcodec.h"

#include <cstring>

#include <wx/gifdecod.h>

#include "formats/codecmessages.h"
#include "formats/codecsettings.h"
#include "formats/imageinfo.h"
#include "formats/inputstreamqelfile.h"
#include "formats/scanline.h"
#include "foundation/pixelformat.h"
#include "foundation/qelfile.h"

namespace {

constexpr const char* kUnknownError = "Unknown error";

// The stream the toolkit decoder loads from. It shows the file as a GIF87a:
// the decoder then stops after the first frame, so it never decodes the
// frames of an animation that are not used (and whose code streams were
// not scanned). And since the decoder's block loop ends only at the end of
// the stream, a failed read is reported as the end, not as an error the
// loop would retry for ever.
class FirstFrameStream : public knInputStreamQelFile {
public:
    FirstFrameStream(QelFile* file, int64_t start) : knInputStreamQelFile(file), m_versionAt(start + 3) {}

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        const int64_t from = GetQelFile() ? GetQelFile()->Tell() : 0;
        const size_t got = knInputStreamQelFile::OnSysRead(buffer, size);
        if (got == 0 && size > 0) {
            m_lasterror = wxSTREAM_EOF;
            return 0;
        }
        static const char kVersion[3] = {'8', '7', 'a'};
        for (int i = 0; i < 3; ++i) {
            const int64_t at = m_versionAt + i - from;
            if (at >= 0 && static_cast<uint64_t>(at) < got)
                static_cast<char*>(buffer)[at] = kVersion[i];
        }
        return got;
    }

private:
    int64_t m_versionAt;
};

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
        return Report(kCodecError, kUnknownError);

    const wxSize size = m_gif->GetFrameSize(m_frame);
    const PixelFormat format(m_gif->GetTransparentColourIndex(m_frame) >= 0 ? kPixelFormatArgb32 : kPixelFormatRgb24);
    if (!m_imageInfo)
        ResetImageInfo();
    const CodecSettings& settings = GetCodecSettings();
    // The alpha code stays unknown: GIF transparency is all or nothing.
    m_imageInfo->Set(size.GetWidth(), size.GetHeight(), format, settings.defaultHorizontalDpi,
                     settings.defaultVerticalDpi);
    return true;
}

bool GifDecoder::LoadFirstFrame()
{
    m_bLoaded = false;
    m_gif->Destroy();
    const int64_t start = m_file->Tell();
    if (!ScanGifFirstFrame(m_file, m_frameScan))
        return false;

    wxGIFErrorCode result = wxGIF_INVFORMAT;
    try {
        FirstFrameStream stream(m_file, start);
        result = m_gif->LoadGIF(stream);
    } catch (...) {
        // Memory ran short inside the decoder.
        result = wxGIF_MEMERR;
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
        return false;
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
