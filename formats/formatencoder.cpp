#include "formats/formatencoder.h"

#include "formats/choosepixelformat.h"
#include "formats/codecmessages.h"
#include "formats/imageinfo.h"
#include "formats/scanline.h"

bool FormatEncoder::Open(QelFile* file, const ImageInfo& info, double horizontalScale, double verticalScale)
{
    // A writer opened again starts from nothing.
    DeleteImageInfo();
    m_file = file;
    m_horizontalScale = horizontalScale;
    m_verticalScale = verticalScale;
    m_bReleased = false;
    m_state = kStateFailed;

    if (!SupportsLargeImages() &&
        (info.GetWidth() > kLargeImageLimit || info.GetHeight() > kLargeImageLimit)) {
        Report(kCodecError, "Image is too large for image format");
        CloseFile();
        return false;
    }

    m_imageInfo = new ImageInfo(info);
    m_currentRow = 0;
    ChoosePixelFormat();
    bool ok = WriteHeader();
    m_state = kStateReady;
    return ok;
}

void FormatEncoder::ChoosePixelFormat()
{
    const PixelFormat& own = m_imageInfo->GetPixelFormat();
    PixelFormat chosen = ChooseClosestPixelFormat(GetFormats(), GetFormatCount(), own);
    // Setting the same format again would replace the palette by a blank one.
    if (!(chosen == own))
        m_imageInfo->SetPixelFormat(chosen);
}

bool FormatEncoder::WriteLine(const ScanLine& line)
{
    if (m_state != kStateReady || !m_imageInfo || m_currentRow >= m_imageInfo->GetHeight())
        return false;

    const PixelFormat& fileFormat = m_imageInfo->GetPixelFormat();
    bool ok = line.GetDataConst() && line.GetWidth() >= m_imageInfo->GetWidth();
    if (ok) {
        if (line.GetPixelFormat() == fileFormat) {
            ok = WriteLineData(line);
        } else {
            ScanLine converted(line, fileFormat);
            // A copy that could not be converted keeps the line's own
            // format and must not reach the file.
            ok = converted.GetDataConst() && converted.GetPixelFormat() == fileFormat &&
                 WriteLineData(converted);
        }
    }
    ++m_currentRow;
    if (!ok) {
        m_state = kStateFailed;
        Close();
    }
    return ok;
}

bool FormatEncoder::IsLastLine() const
{
    return m_imageInfo && m_currentRow + 1 == m_imageInfo->GetHeight();
}

bool FormatEncoder::Close()
{
    if (m_state == kStateClosed)
        return true;
    // A failed writer that was already cleaned up.
    if (m_bReleased)
        return false;
    const bool failed = m_state == kStateFailed;
    if (!failed)
        m_state = kStateClosed;
    // In the failed state the codec frees its library state without
    // finishing the file; the description copy is freed in both cases.
    const bool finished = ReleaseOnce();
    CloseFile();
    DeleteImageInfo();
    if (failed)
        return false;
    if (!finished) {
        m_state = kStateFailed;
        return false;
    }
    return true;
}

bool FormatEncoder::HasCompatibleIccProfile() const
{
    if (!m_imageInfo)
        return false;
    const IccProfile* profile = m_imageInfo->GetIccProfile();
    return profile && profile->GetData() && profile->GetSize() > 0 &&
           m_imageInfo->IsIccProfileCompatible(profile->GetData(), profile->GetSize());
}

void DeleteEncoder(FormatEncoder** encoder)
{
    if (!encoder || !*encoder)
        return;
    EncoderPtr owned(*encoder);
    *encoder = nullptr;
}
