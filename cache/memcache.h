// The source-image caches. A document image never decodes pixels itself: it
// names its file and asks one of two process-wide image caches to hold the
// decoded source, the whole-image cache for images below 32 MiB
// uncompressed, the line-image cache for larger ones. The decoded pixels
// are shared (SourceLines): a document image keeps the source it loaded for
// as long as it reads it, even when the cache entry moves on to another
// file. Lines are then read cropped, oriented and converted through a
// LineCache, a direct-mapped cache of single lines within a 4 MiB budget;
// each document image has line caches of its own (amimage.h).
//
// The image caches are shared between threads and serialised by one lock,
// taken around every open; decoding happens under it.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/datetime.h>

#include "foundation/pixelformat.h"
#include "foundation/qelstring.h"
#include "foundation/qelthread.h"

class DocumentImage;
class LineImage;
class QelFile;
class QelImage;
class ScanLine;

// Images of this many bytes or more are held as lines.
constexpr uint64_t kLineImageThreshold = 33554432; // 32 MiB
constexpr uint32_t kLineCacheBudget = 4194304;      // 4 MiB
constexpr uint32_t kLineCacheSlots = 4096;

// The decoded pixels of one opened source.
class SourceLines {
public:
    explicit SourceLines(std::shared_ptr<QelImage> image);
    explicit SourceLines(std::unique_ptr<LineImage> lines);
    ~SourceLines();
    SourceLines(const SourceLines&) = delete;
    SourceLines& operator=(const SourceLines&) = delete;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const PixelFormat& GetPixelFormat() const { return m_format; }
    // Address of pixel x of line y (x x bits per pixel / 8 bytes into the
    // line); null outside the image.
    const uint8_t* GetLinePointer(int x, int y) const;
    // A number no other decoded source of this process has.
    uint64_t GetSerial() const { return m_serial; }

private:
    std::shared_ptr<QelImage> m_image;
    std::unique_ptr<LineImage> m_lines;
    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format;
    uint64_t m_serial;
};

using SourceRef = std::shared_ptr<const SourceLines>;

class Cache {
public:
    Cache() = default;
    virtual ~Cache() = default;
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    virtual uint32_t GetEntryCount() const = 0;
    virtual uint32_t GetBudget() const { return m_budget; }
    uint32_t GetCurrentIndex() const { return m_current; }

protected:
    uint32_t m_current = 0;
    uint32_t m_budget = 0;
};

// One entry of an image cache: a file and, once opened, its pixels.
class SourceImageInfo {
public:
    SourceImageInfo() = default;
    virtual ~SourceImageInfo();
    SourceImageInfo(const SourceImageInfo&) = delete;
    SourceImageInfo& operator=(const SourceImageInfo&) = delete;

    // Makes the entry hold the document image's file.
    virtual bool Open(const DocumentImage& image) = 0;
    virtual const uint8_t* GetLinePointer(int x, int y) const;
    virtual bool OpenImage(const DocumentImage& image) = 0;

    // The entry's file name equals the document image's path (exactly).
    bool HasFile(const DocumentImage& image) const;
    // The file's modification time is still the one it had when the entry
    // opened it (always true for times that cannot be read).
    bool IsUnchanged() const;
    const string& GetFileName() const { return m_fileName; }
    const string& GetSourceKind() const { return m_sourceKind; }
    // The pixels the entry holds, or null.
    virtual SourceRef GetSource() const = 0;

protected:
    void CloseFile();

    string m_fileName;
    string m_sourceKind;
    QelFile* m_file = nullptr;
    wxDateTime m_fileTime;
};

class LineOrQelImageInfo : public SourceImageInfo {
public:
    // Closes the file, clears the opened flag, takes file name and kind from
    // the document image and opens the image.
    bool Open(const DocumentImage& image) override;
    // At once when already opened; otherwise loads. A failure logs "Could
    // not open file '%s'." and empties the file name, so that the next Open
    // tries again.
    bool OpenImage(const DocumentImage& image) override;
    const uint8_t* GetLinePointer(int x, int y) const override;
    SourceRef GetSource() const override { return m_source; }
    bool IsOpened() const { return m_bOpened; }

protected:
    virtual bool Load(const DocumentImage& image) = 0;

    bool m_bOpened = false;
    SourceRef m_source;
};

// Whole images, shared with the opened-image cache.
class QelImageInfo : public LineOrQelImageInfo {
protected:
    // Takes the decoded image from the opened-image cache when it holds the
    // unchanged file with the document image's size and format; otherwise
    // decodes the file and hands the image to that cache.
    bool Load(const DocumentImage& image) override;
};

// Images held as lines; never kept in the opened-image cache.
class LineImageInfo : public LineOrQelImageInfo {
protected:
    bool Load(const DocumentImage& image) override;
};

class ImageCache : public Cache {
public:
    // The line pointer of the current entry.
    virtual const uint8_t* GetLinePointer(int x, int y) const;
    // Makes an entry hold the document image's file: without force an entry
    // that already has it, else the next entry, opened anew (a forced open
    // also drops the file from the opened-image cache). `source` holds what
    // the document image reads now: an entry with other pixels is taken
    // only while its file is unchanged on disk. On success the entry's
    // pixels go to `source`; on failure `source` is emptied and the current
    // index stays. An open asked for while another runs on the same thread
    // (a paint during the progress dialog) fails at once.
    bool Open(const DocumentImage& image, bool force, SourceRef& source);
    virtual SourceImageInfo& GetEntry(uint32_t index) = 0;
    // The pixels of the current entry.
    SourceRef GetCurrentSource();
};

class QelImageCache : public ImageCache {
public:
    uint32_t GetEntryCount() const override { return 1; }
    SourceImageInfo& GetEntry(uint32_t) override { return m_entry; }

private:
    QelImageInfo m_entry;
};

class LineImageCache : public ImageCache {
public:
    uint32_t GetEntryCount() const override { return 1; }
    SourceImageInfo& GetEntry(uint32_t) override { return m_entry; }

private:
    LineImageInfo m_entry;
};

// The process-wide caches.
QelImageCache& GetQelImageCache();
LineImageCache& GetLineImageCache();
// Serialises every use of the image caches and the opened-image cache.
QelThreadLock& GetImageCacheLock();

// The uncompressed size of an image, rounded to the byte.
uint64_t GetSourceByteSize(int width, int height, const PixelFormat& format);
// The cache for an image of that size and format.
ImageCache& ChooseImageCache(int width, int height, const PixelFormat& format);
// Makes the document image use the cache for its full source size; returns
// the size.
uint64_t SelectImageCache(DocumentImage& image);
// Opens the document image's cache with force, so the file is read again.
bool ReloadInImageCache(DocumentImage& image);
// Opens the path for reading through the platform file system; null when
// it cannot be opened.
QelFile* OpenSourceFile(const char* path);
// Converts the pixels of the scan line into the destination in another
// format; false (nothing written) when the line has no data or the pair
// cannot be converted.
bool ConvertScanLine(const ScanLine& line, const PixelFormat& format, void* destination);

// A request for count pixels of line y from pixel x.
struct LineRequest {
    int x = 0;
    int y = 0;
    int count = 0;
};

class CacheInfo {
public:
    virtual ~CacheInfo() = default;
};

// One slot of the line cache.
class LineCacheInfo : public CacheInfo {
public:
    // First 0, count 0, key -1.
    virtual void Clear();
    // Turns the request into the span that must be read (into `read`) and
    // widens the loaded span; true when anything must be read. The
    // second-load flag is set when the whole request must be read again.
    virtual bool Merge(const LineRequest& request, LineRequest& read, bool& secondLoad);

    uint8_t* m_line = nullptr;
    int32_t m_first = 0;
    int32_t m_key = -1;
    int32_t m_count = 0;
};

// Whose lines a line cache holds: they are served only while all of these
// are unchanged.
struct LineCacheOwner {
    uint64_t source = 0;  // serial of the decoded source, 0 for none
    uint32_t width = 0;
    PixelFormat format;
    uint64_t transformGeneration = 0;

    bool operator==(const LineCacheOwner& o) const
    {
        return source == o.source && width == o.width && format.GetIndex() == o.format.GetIndex() &&
               format.GetLcmsType() == o.format.GetLcmsType() && transformGeneration == o.transformGeneration;
    }
    bool operator!=(const LineCacheOwner& o) const { return !(*this == o); }
};

class LineOrBlockCache : public Cache {
public:
    LineOrBlockCache();
    ~LineOrBlockCache() override;

    uint32_t GetEntryCount() const override { return m_slotCount; }
    // Sets the format (the empty format 0 only sets the width to 0), the
    // width (when not 0) and the budget (when not 0), sizes the shared
    // buffer (it only grows) and empties every slot in use.
    void Setup(uint32_t width, const PixelFormat& format, uint32_t budget);
    virtual uint32_t GetLineBytes() const = 0;
    virtual uint32_t GetMaxSlots() const = 0;
    virtual CacheInfo& GetSlotInfo(uint32_t index) = 0;
    // Pointer to pixel x of line y, loaded through the document image as
    // needed; null for a request outside the lines or without a buffer.
    virtual const uint8_t* GetLine(DocumentImage& image, const LineRequest& request);

    const PixelFormat& GetPixelFormat() const { return m_pixelFormat; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    uint32_t GetBufferSize() const { return m_bufferSize; }

    const LineCacheOwner& GetOwner() const { return m_owner; }
    void SetOwner(const LineCacheOwner& owner) { m_owner = owner; }

protected:
    virtual LineCacheInfo& GetSlot(const LineRequest& request) = 0;
    virtual bool LoadLines(DocumentImage& image, LineCacheInfo& slot, const LineRequest& span) = 0;

    PixelFormat m_pixelFormat;
    uint32_t m_width = 0;
    uint32_t m_slotCount = 0;
    uint32_t m_bitsPerPixel = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_bufferSize = 0;
    LineCacheOwner m_owner;
};

class LineCache : public LineOrBlockCache {
public:
    explicit LineCache(uint32_t budget = kLineCacheBudget);

    uint32_t GetLineBytes() const override;
    uint32_t GetMaxSlots() const override { return kLineCacheSlots; }
    CacheInfo& GetSlotInfo(uint32_t index) override { return m_slots[index]; }
    LineCacheInfo& GetLineSlot(uint32_t index) { return m_slots[index]; }

protected:
    LineCacheInfo& GetSlot(const LineRequest& request) override;
    bool LoadLines(DocumentImage& image, LineCacheInfo& slot, const LineRequest& span) override;

private:
    std::unique_ptr<LineCacheInfo[]> m_slots;
};

// Sets up the document image's working line cache for its working format
// and the width of its oriented crop.
void SetupLineCache(DocumentImage& image);
// Pointer to pixel x of line y of the document image's view in its working
// format, loaded if needed.
const uint8_t* GetCachedLine(DocumentImage& image, const LineRequest& request);
