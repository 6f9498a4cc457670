/*
 * Decodes source files into shared SourceLines objects, keeps them in image-cache entries and
 * serves single lines out of a slot buffer. An open runs from ImageCache::Open through the entry's
 * Open and OpenImage to Load, which leaves the pixels in the entry's m_source; the caller gets a
 * shared reference to them. Line requests take another path: LineOrBlockCache::GetLine picks a
 * slot, Merge works out the missing span and LoadLines has the document image fill it. Setup must
 * have run before GetLine, which otherwise gives null.
 */
#include "cache/memcache.h"

#include <algorithm>
#include <atomic>
#include <new>

#include <wx/log.h>

#include "common/amimage.h"
#include "common/openimage.h"
#include "formats/scanline.h"
#include "foundation/filesys.h"
#include "foundation/qelfile.h"
#include "foundation/qelimage.h"
#include "foundation/translate.h"
#include "foundation/units.h"

namespace {

// Counted up before use, so the first serial is 1 and 0 stays free for "no source" in
// LineCacheOwner.
std::atomic<uint64_t> g_sourceSerials{0};

bool SameFormat(const PixelFormat& a, const PixelFormat& b)
{
    return a.GetIndex() == b.GetIndex() && a.GetLcmsType() == b.GetLcmsType();
}

} // namespace

// ---- SourceLines -------------------------------------------------------------

SourceLines::SourceLines(std::shared_ptr<QelImage> image) : m_image(std::move(image)), m_serial(++g_sourceSerials)
{
    // A null image leaves width and height 0, and GetLinePointer then refuses every coordinate.
    if (m_image) {
        m_width = m_image->GetWidth();
        m_height = m_image->GetHeight();
        m_format = m_image->GetFormat();
    }
}

SourceLines::SourceLines(std::unique_ptr<LineImage> lines) : m_lines(std::move(lines)), m_serial(++g_sourceSerials)
{
    if (m_lines) {
        m_width = m_lines->GetWidth();
        m_height = m_lines->GetHeight();
        m_format = m_lines->GetPixelFormat();
    }
}

// Defined here because LineImage is only declared in the header, and unique_ptr needs the complete
// type to delete it.
SourceLines::~SourceLines() = default;

const uint8_t* SourceLines::GetLinePointer(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    if (m_lines)
        return m_lines->GetLine(x, y);
    if (!m_image || !m_image->GetPixels())
        return nullptr;
    // Widened to 64 bits before multiplying, as the offset can pass 2 GiB. With 24 bits, x = 5
    // lies 15 bytes into the line; with 1 bit, x = 13 gives byte 1, which holds that pixel's bit.
    return m_image->GetPixels() + static_cast<int64_t>(y) * m_image->GetBytesPerRow() +
           static_cast<int64_t>(x) * m_format.GetBitsPerPixel() / 8;
}

// ---- Entries -------------------------------------------------------------------

SourceImageInfo::~SourceImageInfo()
{
    CloseFile();
}

void SourceImageInfo::CloseFile()
{
    // Clearing the pointer makes a second call harmless: Load closes the file after decoding, and
    // Open and the destructor call this again.
    if (m_file)
        m_file->Close();
    m_file = nullptr;
}

const uint8_t* SourceImageInfo::GetLinePointer(int, int) const
{
    return nullptr;
}

bool SourceImageInfo::HasFile(const DocumentImage& image) const
{
    // An empty name matches nothing; a failed OpenImage leaves the entry in that state.
    return !m_fileName.IsEmpty() && m_fileName == image.GetPath();
}

bool SourceImageInfo::IsUnchanged() const
{
    const wxDateTime now = GetSourceFileTime(m_fileName, m_sourceKind);
    // With an unreadable time on either side there is nothing to compare: two unreadable times
    // count as unchanged, but one that became readable or unreadable since the open counts as a
    // change.
    if (!now.IsValid() || !m_fileTime.IsValid())
        return now.IsValid() == m_fileTime.IsValid();
    return now == m_fileTime;
}

bool LineOrQelImageInfo::Open(const DocumentImage& image)
{
    CloseFile();
    // Must be cleared before OpenImage, which otherwise returns at once with the old pixels. Name
    // and kind are set first because Load reads them from the entry.
    m_bOpened = false;
    m_fileName = image.GetPath();
    m_sourceKind = image.GetSourceKind();
    // Taken before decoding, so a file that gets a new time while it is being decoded no longer
    // matches at the next IsUnchanged.
    m_fileTime = GetSourceFileTime(m_fileName, m_sourceKind);
    return OpenImage(image);
}

bool LineOrQelImageInfo::OpenImage(const DocumentImage& image)
{
    if (m_bOpened)
        return true;
    m_bOpened = true;
    if (Load(image))
        return true;
    m_source.reset();
    wxLogError("%s", FormatTranslated(TranslateText("Could not open file '%s'."), m_fileName.c_str()));
    // Emptied only after the message above has used it. HasFile then no longer matches this entry.
    m_fileName = "";
    return false;
}

const uint8_t* LineOrQelImageInfo::GetLinePointer(int x, int y) const
{
    return m_source ? m_source->GetLinePointer(x, y) : nullptr;
}

bool QelImageInfo::Load(const DocumentImage& image)
{
    m_source.reset();
    OpenedImageCache& opened = GetOpenedImageCache();
    CachedImage* hit = opened.Find(m_fileName, m_sourceKind);
    if (hit) {
        // An unusable hit fails the load without another decoding attempt.
        if (!hit->IsUsable())
            return false;
        // The time and path alone do not prove that the pixels fit the
        // description just read: a mismatch decodes again.
        const std::shared_ptr<QelImage>& cached = hit->GetImage();
        if (cached->GetWidth() == image.GetWidth() && cached->GetHeight() == image.GetHeight() &&
            SameFormat(cached->GetFormat(), image.GetPixelFormat())) {
            // The pixels are shared, but the new SourceLines has a serial of its own, so a
            // LineCacheOwner made for an earlier one does not compare equal.
            m_source = std::make_shared<SourceLines>(cached);
            return true;
        }
        opened.Remove(m_fileName);
    }
    if (!m_file)
        m_file = OpenSourceFile(m_fileName);
    if (!m_file)
        return false;
    std::unique_ptr<QelImage> decoded = OpenQelImage(m_file, m_sourceKind);
    // Closed before the result is tested, so a failed decode leaves no open file behind.
    CloseFile();
    if (!decoded)
        return false;
    std::shared_ptr<QelImage> shared(std::move(decoded));
    // Has to come before the move below, which empties the local pointer.
    opened.Add(m_fileName, m_sourceKind, shared);
    m_source = std::make_shared<SourceLines>(std::move(shared));
    return true;
}

// Decodes without asking the opened-image cache, so each load reads the file. As with whole
// images, the file is closed whatever the result.
bool LineImageInfo::Load(const DocumentImage&)
{
    m_source.reset();
    if (!m_file)
        m_file = OpenSourceFile(m_fileName);
    if (!m_file)
        return false;
    std::unique_ptr<LineImage> lines = OpenLineImage(m_file, m_sourceKind);
    CloseFile();
    if (!lines)
        return false;
    m_source = std::make_shared<SourceLines>(std::move(lines));
    return true;
}

// ---- Image caches ----------------------------------------------------------------

const uint8_t* ImageCache::GetLinePointer(int x, int y) const
{
    auto* self = const_cast<ImageCache*>(this);
    return self->GetEntry(m_current).GetLinePointer(x, y);
}

SourceRef ImageCache::GetCurrentSource()
{
    // The shared reference is copied out under the lock and keeps the pixels alive after it is
    // released, even if the entry moves on to another file.
    QelThreadLocker hold(GetImageCacheLock(), __LINE__, __FILE__);
    return GetEntry(m_current).GetSource();
}

namespace {

// Opens running on this thread. The progress dialog of a long open lets the
// toolkit paint, and a paint that asks for pixels must not start a second
// open inside the first.
thread_local int t_opensRunning = 0;

// Counts down in the destructor, so every way out of ImageCache::Open restores the count.
struct OpenRunning {
    OpenRunning() { ++t_opensRunning; }
    ~OpenRunning() { --t_opensRunning; }
};

} // namespace

bool ImageCache::Open(const DocumentImage& image, bool force, SourceRef& source)
{
    // Tested before the lock is asked for. The count is per thread, so an open on another thread
    // is not refused here but goes on to the lock.
    if (t_opensRunning > 0) {
        source.reset();
        return false;
    }
    QelThreadLocker hold(GetImageCacheLock(), __LINE__, __FILE__);
    OpenRunning running;
    const uint32_t count = GetEntryCount();
    if (count == 0) {
        source.reset();
        return false;
    }
    if (!force) {
        for (uint32_t i = 0; i < count; ++i) {
            SourceImageInfo& entry = GetEntry(i);
            // A document that already reads this entry's pixels keeps them without a look at the
            // disk; with other pixels or none, the file time decides.
            if (entry.HasFile(image) && entry.GetSource() &&
                (entry.GetSource() == source || entry.IsUnchanged())) {
                m_current = i;
                source = entry.GetSource();
                return true;
            }
        }
    } else {
        // Otherwise QelImageInfo::Load could find the earlier decoded image there and never read
        // the file.
        GetOpenedImageCache().Remove(image.GetPath());
    }
    const uint32_t previous = m_current;
    // Entries are replaced in turn: with two, index 0 gives 1 and then 0 again. Both caches of
    // this program have one entry, so the index stays 0 and each newly opened file replaces the
    // last.
    m_current = (m_current + 1) % count;
    SourceImageInfo& entry = GetEntry(m_current);
    if (entry.Open(image)) {
        source = entry.GetSource();
        return source != nullptr;
    }
    // Only the index goes back; the entry that was tried has already lost what it held.
    m_current = previous;
    source.reset();
    return false;
}

QelImageCache& GetQelImageCache()
{
    // Built on the first call; the language makes that initialisation thread-safe.
    static QelImageCache cache;
    return cache;
}

LineImageCache& GetLineImageCache()
{
    static LineImageCache cache;
    return cache;
}

QelThreadLock& GetImageCacheLock()
{
    static QelThreadLock lock("mc:ic");
    return lock;
}

uint64_t GetSourceByteSize(int width, int height, const PixelFormat& format)
{
    if (width <= 0 || height <= 0)
        return 0;
    return GetImageByteSize(width, height, format);
}

ImageCache& ChooseImageCache(int width, int height, const PixelFormat& format)
{
    // The limit itself belongs to the line cache: 4096 x 2048 pixels of 4 bytes are exactly
    // 33554432 bytes and go there, one row less stays whole. An empty size counts as 0 bytes and
    // also stays whole.
    if (GetSourceByteSize(width, height, format) < kLineImageThreshold)
        return GetQelImageCache();
    return GetLineImageCache();
}

uint64_t SelectImageCache(DocumentImage& image)
{
    image.SetImageCache(&ChooseImageCache(image.GetWidth(), image.GetHeight(), image.GetPixelFormat()));
    return GetSourceByteSize(image.GetWidth(), image.GetHeight(), image.GetPixelFormat());
}

bool ReloadInImageCache(DocumentImage& image)
{
    return image.ReloadIntoCache();
}

QelFile* OpenSourceFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    FileSys* fileSys = CreateFileSys();
    if (!fileSys)
        return nullptr;
    QelFile* file = fileSys->OpenRead(path);
    // The file system object is needed for this one call only; the file stays open for the caller,
    // which closes it.
    DeleteFileSys(&fileSys);
    return file;
}

bool ConvertScanLine(const ScanLine& line, const PixelFormat& format, void* destination)
{
    if (!line.GetDataConst() || !destination)
        return false;
    return line.GetPixelFormat().ConvertRow(line.GetDataConst(), destination, format, true, line.GetWidth(), true,
                                            false);
}

// ---- Line slots --------------------------------------------------------------------

void LineCacheInfo::Clear()
{
    // The slot keeps its m_line address. Key -1 matches no request, since GetLine turns away
    // negative lines.
    m_first = 0;
    m_count = 0;
    m_key = -1;
}

// A slot describes one unbroken span, here with inclusive ends: b to e is requested, d to h is
// loaded. The new span is recorded before anything is read, so the caller must clear the slot when
// the read fails.
bool LineCacheInfo::Merge(const LineRequest& request, LineRequest& read, bool& secondLoad)
{
    secondLoad = false;
    const int32_t b = request.x;
    const int32_t e = request.x + request.count - 1;
    read.y = request.y;
    if (m_key != request.y || m_count <= 0) {
        m_key = request.y;
        m_first = b;
        m_count = request.count;
        read = request;
        return true;
    }
    const int32_t d = m_first;
    const int32_t h = m_first + m_count - 1;
    if (b >= d && e <= h)
        return false;
    // The old span is dropped even when the request starts right behind it: with 100 to 199
    // loaded, ten pixels from 200 leave only 200 to 209.
    if (b > h) {
        m_first = b;
        m_count = request.count;
        read = request;
        return true;
    }
    if (b < d) {
        // Before the span, overlapping its start, or around it: read up to
        // the span's start (a gap included) and keep its end.
        read.x = b;
        // With 100 to 199 loaded, a request for 0 to 49 reads 0 to 99 and leaves 0 to 199. A
        // request for 50 to 249 reads 50 to 99 and sets the flag; the recorded span still ends at
        // 199.
        read.count = d - b;
        secondLoad = e > h;
        m_first = b;
        m_count = h - b + 1;
        return true;
    }
    // Overlapping the end: d <= b <= h < e.
    read.x = h + 1;
    // With 100 to 199 loaded, a request for 150 to 249 reads 50 pixels from 200, and the count
    // becomes 150.
    read.count = e - h;
    m_count = e - d + 1;
    return true;
}

// ---- Line caches ----------------------------------------------------------------------

LineOrBlockCache::LineOrBlockCache() = default;
LineOrBlockCache::~LineOrBlockCache() = default;

void LineOrBlockCache::Setup(uint32_t width, const PixelFormat& format, uint32_t budget)
{
    // Format, slots and buffer stay as they are; width 0 alone makes GetLine refuse every request.
    if (!format.IsCustom() && format.GetIndex() == 0) {
        m_width = 0;
        return;
    }
    if (budget != 0)
        m_budget = budget;
    m_pixelFormat = format;
    m_bitsPerPixel = format.IsValid() ? static_cast<uint32_t>(format.GetBitsPerPixel()) : 0;
    if (width != 0)
        m_width = width;

    // Depends on the format and width set above.
    const uint32_t lineBytes = GetLineBytes();
    m_slotCount = 0;
    if (lineBytes != 0) {
        // Rounded up, so the buffer may exceed the budget by less than one line: 4194304 bytes in
        // lines of 3000 give 1399 slots, or 4197000 bytes.
        const uint64_t wanted = (static_cast<uint64_t>(m_budget) + lineBytes - 1) / lineBytes;
        m_slotCount = static_cast<uint32_t>(std::min<uint64_t>(GetMaxSlots(), wanted));
    }
    const uint64_t needed = static_cast<uint64_t>(m_slotCount) * lineBytes;
    if (needed > m_bufferSize) {
        // Freed before the larger one is allocated, so both never exist together. Nothing needs
        // copying, as the slots are emptied below.
        m_buffer.reset();
        m_bufferSize = 0;
        if (needed <= UINT32_MAX)
            m_buffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(needed)]);
        if (m_buffer)
            m_bufferSize = static_cast<uint32_t>(needed);
        else
            m_slotCount = 0;
    } else if (!m_buffer && m_bufferSize != 0) {
        m_buffer.reset(new (std::nothrow) uint8_t[m_bufferSize]);
        if (!m_buffer) {
            m_bufferSize = 0;
            m_slotCount = 0;
        }
    }
    // Old spans would describe pixels of another width or format. The cast relies on GetSlotInfo
    // handing out LineCacheInfo objects, as LineCache does.
    for (uint32_t i = 0; i < m_slotCount; ++i)
        static_cast<LineCacheInfo&>(GetSlotInfo(i)).Clear();
}

const uint8_t* LineOrBlockCache::GetLine(DocumentImage& image, const LineRequest& request)
{
    // The sum is taken in 64 bits so that it cannot overflow, and a slot count of 0 must not reach
    // the modulo in GetSlot. There is no upper limit for y here; a line past the end has to fail
    // in LoadLines.
    if (request.count <= 0 || request.x < 0 || request.y < 0 ||
        static_cast<int64_t>(request.x) + request.count > static_cast<int64_t>(m_width) || m_slotCount == 0 ||
        !m_buffer)
        return nullptr;
    LineCacheInfo& slot = GetSlot(request);
    LineRequest read;
    bool secondLoad = false;
    if (slot.Merge(request, read, secondLoad)) {
        bool ok = LoadLines(image, slot, read);
        if (ok && secondLoad)
            ok = LoadLines(image, slot, request);
        if (!ok) {
            // Merge has already recorded the span as loaded, so without this the next request
            // would be served unread bytes.
            slot.Clear();
            return nullptr;
        }
    }
    // The pointer holds only until another line takes the slot or Setup runs again.
    return slot.m_line + static_cast<uint64_t>(m_bitsPerPixel) * static_cast<uint64_t>(request.x) / 8;
}

// All slot records exist from the start, which keeps every index below GetMaxSlots valid; the
// pixel buffer waits for Setup.
LineCache::LineCache(uint32_t budget) : m_slots(new LineCacheInfo[kLineCacheSlots])
{
    m_budget = budget;
}

uint32_t LineCache::GetLineBytes() const
{
    // Rounded up to whole bytes: 13 pixels of 1 bit take 2. A line too long for 32 bits gives 0,
    // and Setup then makes no slots.
    const uint64_t bytes = (static_cast<uint64_t>(m_bitsPerPixel) * m_width + 7) / 8;
    return bytes > UINT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

LineCacheInfo& LineCache::GetSlot(const LineRequest& request)
{
    const uint32_t index = static_cast<uint32_t>(request.y) % m_slotCount;
    m_current = index;
    LineCacheInfo& slot = m_slots[index];
    if (slot.m_key == request.y)
        return slot;
    slot.m_line = m_buffer.get() + static_cast<uint64_t>(index) * GetLineBytes();
    slot.Clear();
    return slot;
}

bool LineCache::LoadLines(DocumentImage& image, LineCacheInfo& slot, const LineRequest& span)
{
    // Each span lands at its own place within the line, so separately read pieces join up: x = 50
    // at 24 bits starts at byte 150.
    uint8_t* destination = slot.m_line + static_cast<uint64_t>(span.x) * m_bitsPerPixel / 8;
    return image.FillLines(*this, span, destination);
}

void SetupLineCache(DocumentImage& image)
{
    image.ResetLineCache();
}

const uint8_t* GetCachedLine(DocumentImage& image, const LineRequest& request)
{
    return image.GetPixels(request.x, request.y, request.count);
}
