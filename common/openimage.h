// Reading an image file completely into memory, through the codec layer,
// in one of two forms: a whole QelImage, or a LineImage that keeps its lines
// in strips of about 256 KB so that a very large image needs no single huge
// block. While lines are read the progress dialog "Opening image..." is
// shown (after a second) and lets the user abort. The opened-image cache
// keeps decoded whole images, so that opening the same unchanged file again
// costs nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/datetime.h>

#include "formats/imageinfo.h"
#include "foundation/ptrlist.h"
#include "foundation/qelstring.h"

class FormatDecoder;
class QelFile;
class QelImage;
class ScanLine;

// Largest block of lines (one more line may be added to it).
constexpr uint32_t kLineBlockBytes = 262144;

// The lines of an image in blocks of whole lines. Width, height and pixel
// format are those of BasicImageInfo (resolutions 0).
class LineImage : public BasicImageInfo {
public:
    LineImage() = default;
    ~LineImage() override;
    LineImage(const LineImage&) = delete;
    LineImage& operator=(const LineImage&) = delete;

    // Lays out the blocks for the size and allocates them; false (nothing
    // allocated) when a size is not positive, a line cannot be addressed
    // with 32-bit counts or memory is short.
    bool Allocate(int32_t width, int32_t height, const PixelFormat& format);

    // Address of pixel x of line y (x x bits per pixel / 8 bytes into the
    // line); null outside the image.
    uint8_t* GetLine(int x, int y) const;

    uint32_t GetLineBytes() const { return m_lineBytes; }
    uint32_t GetLinesPerBlock() const { return m_linesPerBlock; }
    uint64_t GetBlockCount() const { return m_blocks.size(); }
    // Lines per block for a line length: (line bytes + 262144) / line bytes.
    static uint32_t LinesPerBlockFor(uint32_t lineBytes);

private:
    void Free();

    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    uint32_t m_lineBytes = 0;
    uint32_t m_linesPerBlock = 0;
};

// A new line image with all blocks allocated, or null.
std::unique_ptr<LineImage> CreateLineImage(int32_t width, int32_t height, const PixelFormat& format);

// The working record of one open operation.
struct ImageOpener {
    ImageOpener() = default;
    ~ImageOpener();
    ImageOpener(const ImageOpener&) = delete;
    ImageOpener& operator=(const ImageOpener&) = delete;
    // Deletes the decoder and the scan line (the images stay).
    void Release();

    string formatName;  // a codec's extension, empty to detect from content
    FormatDecoder* decoder = nullptr;
    std::unique_ptr<QelImage> image;      // the whole form
    std::unique_ptr<LineImage> lineImage; // the line form
    std::unique_ptr<ScanLine> scanLine;
};

// Reads the whole stream (from its position; not closed, the caller keeps
// owning it) into a new image of the source's size and format (paletted
// formats become predefined format 20). Null on failure, after logging
// "Unrecognized file format" or the out-of-memory text; an unreadable
// header or line and an abort by the user fail silently.
std::unique_ptr<LineImage> OpenLineImage(QelFile* file, const char* formatName);
std::unique_ptr<QelImage> OpenQelImage(QelFile* file, const char* formatName);
// The operation behind both: fills the opener's image or line image.
bool DoOpen(ImageOpener& opener, QelFile* file, bool wholeImage);

// The predefined format in which lines of a source format are delivered:
// paletted formats become 20, all others stay.
PixelFormat DeliveredPixelFormat(const PixelFormat& fileFormat);

// The modification time of a path, invalid when it cannot be read or when
// a source kind is given (such sources are never matched by time).
wxDateTime GetSourceFileTime(const char* path, const char* sourceKind);

// One entry of the opened-image cache.
class CachedImage {
public:
    CachedImage(const char* path, const wxDateTime& time, std::shared_ptr<QelImage> image);
    // The entry's image has a non-zero width.
    bool IsUsable() const;
    const string& GetPath() const { return m_path; }
    const wxDateTime& GetTime() const { return m_time; }
    const std::shared_ptr<QelImage>& GetImage() const { return m_image; }
    uint64_t GetByteCount() const;

private:
    string m_path;
    wxDateTime m_time;
    std::shared_ptr<QelImage> m_image;
};

// Decoded whole images by (modification time, full path), oldest first,
// within a byte budget. An image is shared: an entry evicted while a
// document still reads it lives until that document lets it go. No lock of
// its own: the whole-image cache serialises its use.
class OpenedImageCache {
public:
    static constexpr uint64_t kDefaultBudget = 44040192; // 42 MiB

    explicit OpenedImageCache(uint64_t budget = kDefaultBudget);
    ~OpenedImageCache();
    OpenedImageCache(const OpenedImageCache&) = delete;
    OpenedImageCache& operator=(const OpenedImageCache&) = delete;

    // The first entry whose time and full path equal those of the path now;
    // null for an empty path or an invalid time.
    CachedImage* Find(const char* path, const char* sourceKind);
    // Evicts the oldest entries until the image fits (or none is left), then
    // appends it, even when it alone exceeds the budget.
    void Add(const char* path, const char* sourceKind, std::shared_ptr<QelImage> image);
    // Drops every entry of the path (a forced reload decodes again).
    void Remove(const char* path);
    void Clear();

    uint64_t GetCount() const { return m_entries.Count(); }
    CachedImage* GetEntry(uint64_t index) const { return m_entries[index]; }
    uint64_t GetBytesInUse() const { return m_bytesInUse; }
    uint64_t GetBudget() const { return m_budget; }

private:
    void RemoveAt(uint64_t index);

    DynList<CachedImage> m_entries;
    uint64_t m_bytesInUse = 0;
    uint64_t m_budget;
};

// The process-wide opened-image cache.
OpenedImageCache& GetOpenedImageCache();
