/*
 * Decoding runs through DoOpen, which picks a decoder, reads the image's size and format,
 * allocates one destination in the delivered format and then moves a single scan line from row to
 * row while the decoder fills it. The two Open functions wrap it with a temporary ImageOpener and
 * hand out whichever image it produced. Independently of that path, OpenedImageCache holds shared
 * whole images in the order they were added and matches them by the file's current modification
 * time and path. Nothing here connects the two: a caller looks in the cache, opens on a miss and
 * adds the result itself.
 */
#include "common/openimage.h"

#include <new>

#include <wx/filename.h>
#include <wx/log.h>

#include "common/openprogress.h"
#include "formats/codecregistry.h"
#include "formats/formatcodec.h"
#include "formats/formatdecoder.h"
#include "formats/imagesize.h"
#include "formats/scanline.h"
#include "foundation/numbertext.h"
#include "foundation/qelfile.h"
#include "foundation/qelimage.h"
#include "foundation/translate.h"
#include "foundation/units.h"

namespace {

// Predefined format into which paletted sources are delivered ("24 bit
// RGB", blue, green, red in memory).
constexpr int kPalettedDeliveryFormat = kPixelFormatRgb24;

// Lines are addressed with 32-bit counts.
constexpr uint64_t kMaxLineBytes = 0xFFFFFFFFu;

void LogOutOfMemory(int32_t width, int32_t height, const PixelFormat& format, bool lines)
{
    const wxString size = FormatByteSize(GetImageByteSize(width, height, format));
    const wxString ofLines = lines ? " of lines" : "";
    wxLogError("%s", FormatTranslated(TranslateText("Out of memory (allocating %s%s, %u x %u pixels)"), size,
                                      ofLines, static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
}

} // namespace

// ---- LineImage -----------------------------------------------------------

LineImage::~LineImage()
{
    Free();
}

void LineImage::Free()
{
    m_blocks.clear();
    m_lineBytes = 0;
    m_linesPerBlock = 0;
}

uint32_t LineImage::LinesPerBlockFor(uint32_t lineBytes)
{
    if (lineBytes == 0)
        return 0;
    // The sum is widened to 64 bits so that it cannot wrap. A block holds at least one line and
    // exceeds 262144 bytes by at most one line: 3000-byte lines give 265144 / 3000 = 88 lines
    // (264000 bytes), and a 300000-byte line gets a block to itself.
    return static_cast<uint32_t>((static_cast<uint64_t>(lineBytes) + kLineBlockBytes) / lineBytes);
}

bool LineImage::Allocate(int32_t width, int32_t height, const PixelFormat& format)
{
    Free();
    const uint64_t lineBytes = CheckedRowBytes(width, format.GetBitsPerPixel());
    if (height <= 0 || lineBytes == 0 || lineBytes > kMaxLineBytes)
        return false;
    const uint32_t linesPerBlock = LinesPerBlockFor(static_cast<uint32_t>(lineBytes));
    const uint64_t blockBytes = static_cast<uint64_t>(linesPerBlock) * lineBytes;
    const uint64_t blockCount = static_cast<uint64_t>(height) / linesPerBlock + 1;
    if (blockBytes > SIZE_MAX)
        return false;
    try {
        // With the capacity reserved here, emplace_back below never has to grow the vector, so the
        // only allocation left to check is that of each block.
        m_blocks.reserve(blockCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint64_t i = 0; i < blockCount; ++i) {
        uint8_t* block = new (std::nothrow) uint8_t[static_cast<size_t>(blockBytes)];
        if (!block) {
            Free();
            return false;
        }
        m_blocks.emplace_back(block);
    }
    // The layout is recorded only once every block exists. After a failure m_linesPerBlock is
    // still 0 from Free, which makes GetLine return null even if an earlier Allocate left a width
    // and height behind.
    m_lineBytes = static_cast<uint32_t>(lineBytes);
    m_linesPerBlock = linesPerBlock;
    Set(width, height, format, 0, 0);
    return true;
}

uint8_t* LineImage::GetLine(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_linesPerBlock == 0)
        return nullptr;
    const uint32_t block = static_cast<uint32_t>(y) / m_linesPerBlock;
    const uint64_t offset = static_cast<uint64_t>(static_cast<uint32_t>(y) % m_linesPerBlock) * m_lineBytes +
                            static_cast<uint64_t>(x) * static_cast<uint64_t>(GetBitsPerPixel()) / 8;
    return m_blocks[block].get() + offset;
}

std::unique_ptr<LineImage> CreateLineImage(int32_t width, int32_t height, const PixelFormat& format)
{
    auto image = std::make_unique<LineImage>();
    if (!image->Allocate(width, height, format))
        return nullptr;
    return image;
}

// ---- Opening ---------------------------------------------------------------

ImageOpener::~ImageOpener()
{
    Release();
}

void ImageOpener::Release()
{
    scanLine.reset();
    DeleteDecoder(&decoder);
}

PixelFormat DeliveredPixelFormat(const PixelFormat& fileFormat)
{
    if (fileFormat.IsValid() && fileFormat.IsPaletted())
        return PixelFormat(kPalettedDeliveryFormat);
    return fileFormat;
}

bool DoOpen(ImageOpener& opener, QelFile* file, bool wholeImage)
{
    // Old results are dropped before the first check, so a failed open, even one with a null file,
    // never leaves an earlier image in the opener.
    opener.Release();
    opener.image.reset();
    opener.lineImage.reset();
    if (!file)
        return false;

    if (!opener.formatName.IsEmpty()) {
        // A given format name is binding: when no codec has that extension the decoder stays null
        // and the open fails, without falling back to detection from the content.
        FormatCodec* codec = FindCodecByExtension(opener.formatName);
        opener.decoder = codec ? codec->CreateDecoderFor(file) : nullptr;
    } else {
        opener.decoder = OpenDecoderForFile(file);
    }
    if (!opener.decoder) {
        wxLogError("%s", TranslateText("Unrecognized file format"));
        return false;
    }
    if (!opener.decoder->Open())
        return false;

    const ImageInfo* info = opener.decoder->GetImageInfo();
    if (!info)
        return false;
    const int32_t width = info->GetWidth();
    const int32_t height = info->GetHeight();
    const PixelFormat sourceFormat = info->GetPixelFormat();
    const PixelFormat format = DeliveredPixelFormat(sourceFormat);
    const uint64_t rowBytes = CheckedRowBytes(width, format.GetBitsPerPixel());
    if (width <= 0 || height <= 0 || rowBytes == 0 || !format.IsValid())
        return false;

    std::unique_ptr<QelImage> image;
    std::unique_ptr<LineImage> lines;
    if (wholeImage) {
        // The row length is passed to QelImage::New as an int, so a longer row leaves the image
        // null and is reported below as out of memory.
        if (rowBytes <= static_cast<uint64_t>(INT32_MAX))
            image.reset(QelImage::New(width, height, format, static_cast<int>(rowBytes)));
    } else {
        lines = CreateLineImage(width, height, format);
    }
    if (!image && !lines) {
        LogOutOfMemory(width, height, format, !wholeImage);
        return false;
    }

    // The palette has to come from the source's info, because the delivered format of a paletted
    // source is no longer paletted.
    const Palette* palette = sourceFormat.IsPaletted() ? info->GetPalette() : nullptr;
    auto lineAt = [&](int32_t y) -> uint8_t* {
        // The row index is widened before multiplying, since the offset can pass 32 bits: row
        // 40000 of 120000-byte rows starts at 4800000000.
        if (image)
            return image->GetPixels() + static_cast<int64_t>(y) * image->GetBytesPerRow();
        return lines->GetLine(0, y);
    };
    opener.scanLine = std::make_unique<ScanLine>(width, format, lineAt(0), palette);

    StartProgressDialog(TranslateText("Opening image..."), true);
    for (int32_t y = 0; y < height; ++y) {
        opener.scanLine->SetData(lineAt(y));
        // The fraction counts the line about to be read, so a 4-line image reports 0.25, 0.5, 0.75
        // and 1. The value 1 already ends the progress operation, so the last line is read with
        // the dialog closed and can no longer be aborted.
        const float done = static_cast<float>(y + 1) / static_cast<float>(height);
        if (!UpdateProgressDialog(done) || !opener.decoder->ReadNextLine(*opener.scanLine)) {
            EndProgressDialog();
            // The scan line points into the local image, which is destroyed on return, so it must
            // not outlive this call. The partly filled image never reaches the opener.
            opener.scanLine.reset();
            return false;
        }
    }
    EndProgressDialog();
    opener.scanLine.reset();
    opener.image = std::move(image);
    opener.lineImage = std::move(lines);
    return true;
}

std::unique_ptr<LineImage> OpenLineImage(QelFile* file, const char* formatName)
{
    ImageOpener opener;
    opener.formatName = formatName ? formatName : "";
    // The result can be ignored: on failure lineImage is null, and that is what the caller gets.
    DoOpen(opener, file, false);
    opener.Release();
    return std::move(opener.lineImage);
}

std::unique_ptr<QelImage> OpenQelImage(QelFile* file, const char* formatName)
{
    ImageOpener opener;
    opener.formatName = formatName ? formatName : "";
    DoOpen(opener, file, true);
    opener.Release();
    return std::move(opener.image);
}

// ---- The opened-image cache -------------------------------------------------

wxDateTime GetSourceFileTime(const char* path, const char* sourceKind)
{
    if (!path || !*path || (sourceKind && *sourceKind))
        return wxDateTime();
    // Keeps wxWidgets from logging errors during the file queries; a path without a file just
    // gives an invalid time.
    wxLogNull quiet;
    wxFileName name(wxString::FromUTF8(path));
    if (!name.FileExists())
        return wxDateTime();
    return name.GetModificationTime();
}

namespace {

wxString FullPath(const char* path)
{
    return wxFileName(wxString::FromUTF8(path)).GetFullPath();
}

} // namespace

CachedImage::CachedImage(const char* path, const wxDateTime& time, std::shared_ptr<QelImage> image)
    : m_path(path), m_time(time), m_image(std::move(image))
{
}

bool CachedImage::IsUsable() const
{
    return m_image && m_image->GetWidth() != 0;
}

uint64_t CachedImage::GetByteCount() const
{
    if (!m_image)
        return 0;
    // The bytes per row may be negative, so the magnitude counts: 100 rows of -3000 bytes are
    // 300000 bytes.
    const int64_t row = m_image->GetBytesPerRow();
    return static_cast<uint64_t>(m_image->GetHeight()) * static_cast<uint64_t>(row < 0 ? -row : row);
}

OpenedImageCache::OpenedImageCache(uint64_t budget) : m_budget(budget) {}

OpenedImageCache::~OpenedImageCache()
{
    Clear();
}

void OpenedImageCache::Clear()
{
    m_entries.DeleteAll();
    m_bytesInUse = 0;
}

void OpenedImageCache::RemoveAt(uint64_t index)
{
    // The size is read while the entry still exists. The subtraction stops at 0, because a wrapped
    // unsigned total would make Add evict every entry.
    const uint64_t bytes = m_entries[index]->GetByteCount();
    m_bytesInUse = bytes > m_bytesInUse ? 0 : m_bytesInUse - bytes;
    m_entries.DeleteAt(index);
}

CachedImage* OpenedImageCache::Find(const char* path, const char* sourceKind)
{
    if (!path || !*path)
        return nullptr;
    const wxDateTime time = GetSourceFileTime(path, sourceKind);
    if (!time.IsValid())
        return nullptr;
    const wxString fullPath = FullPath(path);
    for (uint64_t i = 0; i < m_entries.Count(); ++i) {
        CachedImage* entry = m_entries[i];
        // Entries that Add stored with an invalid time, such as those with a source kind, never
        // match but still use budget. The time is compared first, which spares building a path for
        // most mismatches.
        if (entry->GetTime().IsValid() && entry->GetTime() == time &&
            FullPath(entry->GetPath()) == fullPath)
            return entry;
    }
    return nullptr;
}

void OpenedImageCache::Add(const char* path, const char* sourceKind, std::shared_ptr<QelImage> image)
{
    auto* entry = new CachedImage(path ? path : "", GetSourceFileTime(path, sourceKind), std::move(image));
    const uint64_t bytes = entry->GetByteCount();
    // With the default budget of 44040192 and 40000000 bytes in use, adding 10000000 evicts a
    // 6000000-byte oldest entry and then fits at 44000000. Add does not look for an existing entry
    // of the same path; a forced reload calls Remove first.
    while (!m_entries.IsEmpty() && m_bytesInUse + bytes > m_budget)
        RemoveAt(0);
    m_entries.Append(entry);
    m_bytesInUse += bytes;
}

void OpenedImageCache::Remove(const char* path)
{
    if (!path || !*path)
        return;
    const wxString fullPath = FullPath(path);
    // Going backwards keeps the indexes still to be visited valid after a removal. Times are not
    // compared, so entries of older versions of the file go too.
    for (uint64_t i = m_entries.Count(); i-- > 0;) {
        if (FullPath(m_entries[i]->GetPath()) == fullPath)
            RemoveAt(i);
    }
}

OpenedImageCache& GetOpenedImageCache()
{
    static OpenedImageCache cache;
    return cache;
}
