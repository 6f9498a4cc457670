/*
 * Serves image rows to callers that scan an image, and takes rows back for writing. GetRows finds
 * the window of the caller's key, makes its storage fit, keeps rows that overlap the last request
 * and has ReadRowExtended load the rest, with WrapIndex mapping positions outside the image. For
 * writing, GetRowBuffer hands out a buffer and remembers its place until FlushRowBuffer passes it
 * to WriteRow. The lock guards the list of windows but not their contents, so two threads must not
 * use one key at once.
 */
#include "common/imageaccessor.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Storage steps and the sizes above which storage that has become much too
// large is given back.
constexpr size_t kStorageStep = 1024;
constexpr size_t kWindowShrinkThreshold = 262144;
constexpr size_t kRowBufferShrinkThreshold = 65536;
constexpr size_t kShrinkRatio = 8;

size_t RoundUpToStep(size_t bytes)
{
    return (bytes + kStorageStep - 1) / kStorageStep * kStorageStep;
}

// True when storage is too small, or when it is above the threshold and more than eight times the
// need. A row buffer of 102400 bytes is kept for a need of 12800 but dropped for 12799.
bool TooLargeToKeep(size_t need, size_t capacity, size_t threshold)
{
    return need > capacity || (capacity > threshold && need < capacity / kShrinkRatio);
}

} // namespace

int WrapIndex(int i, int n, int mode)
{
    if (n < 1)
        return 0;
    switch (mode) {
    case kBorderClamp:
        return i < 0 ? 0 : (i >= n ? n - 1 : i);
    case kBorderWrap: {
        const int m = i % n;
        // The remainder takes the sign of i: with n = 5, -1 % 5 is -1, which becomes 4.
        return m < 0 ? m + n : m;
    }
    case kBorderMirror: {
        // The edge pixel is not repeated. With n = 4 the period is 6: index 4 gives 2, and -1
        // gives remainder 5 and then 1. A single pixel has period 0 and must be answered before
        // the division.
        const int period = 2 * n - 2;
        if (period == 0)
            return 0;
        int m = i % period;
        if (m < 0)
            m += period;
        return m < n ? m : period - m;
    }
    default:
        return 0;
    }
}

// The window of one caller key. The storage block holds `count` row
// pointers followed by `count` rows of `width` pixels.
struct ImageAccessor::Window {
    const void* key = nullptr;
    int width = 0;
    int count = 0;
    int x = kNoPosition;
    int y = kNoPosition;
    std::unique_ptr<uint8_t[]> storage;
    size_t capacity = 0;

    uint8_t** Rows() const { return reinterpret_cast<uint8_t**>(storage.get()); }
    void MarkEmpty()
    {
        x = kNoPosition;
        y = kNoPosition;
    }
};

ImageAccessor::ImageAccessor() = default;

ImageAccessor::~ImageAccessor()
{
    QelThreadLocker lock(m_cacheLock, __LINE__, __FILE__);
    m_windows.clear();
}

void ImageAccessor::AddCacheUser()
{
    QelThreadLocker lock(m_cacheLock, __LINE__, __FILE__);
    ++m_cacheUsers;
}

void ImageAccessor::ReleaseScanLineCache(const void* key)
{
    QelThreadLocker lock(m_cacheLock, __LINE__, __FILE__);
    if (m_cacheUsers > 0)
        --m_cacheUsers;
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [key](const std::unique_ptr<Window>& window) { return window->key == key; }),
                    m_windows.end());
    // Once no user is left, windows under other keys go as well. Rows handed out by GetRows point
    // into this storage and end with it.
    if (m_cacheUsers == 0)
        m_windows.clear();
}

void* ImageAccessor::GetRowBuffer(int x, int y, int count)
{
    const int bytesPerPixel = GetBytesPerPixel();
    if (count <= 0 || bytesPerPixel <= 0)
        return nullptr;
    const size_t need = static_cast<size_t>(count) * static_cast<size_t>(bytesPerPixel);
    if (m_rowBuffer && TooLargeToKeep(need, static_cast<size_t>(m_rowBufferCapacity), kRowBufferShrinkThreshold)) {
        m_rowBuffer.reset();
        m_rowBufferCapacity = 0;
    }
    if (!m_rowBuffer) {
        const size_t capacity = RoundUpToStep(need);
        if (capacity > static_cast<size_t>(INT32_MAX))
            return nullptr;
        m_rowBuffer.reset(new (std::nothrow) uint8_t[capacity]);
        m_rowBufferCapacity = m_rowBuffer ? static_cast<int>(capacity) : 0;
        if (!m_rowBuffer)
            return nullptr;
    }
    m_pendingX = x;
    m_pendingY = y;
    m_pendingCount = count;
    return m_rowBuffer.get();
}

bool ImageAccessor::FlushRowBuffer(const void* key)
{
    if (m_pendingX == kNoPosition || !m_rowBuffer)
        return false;
    const bool written = WriteRow(m_pendingX, m_pendingY, m_pendingCount, m_rowBuffer.get(), key);
    // Cleared even when the write failed, so a second flush writes nothing and answers false. The
    // buffer is kept for the next row.
    m_pendingX = kNoPosition;
    return written;
}

bool ImageAccessor::ReadRowExtended(int x, int y, int width, void* out, const void* key)
{
    if (width <= 0)
        return true;
    const int w = GetWidth();
    const int h = GetHeight();
    const int64_t b = GetBytesPerPixel();
    if (w < 1 || h < 1 || b < 1)
        return false;
    auto* bytes = static_cast<uint8_t*>(out);

    // The cast turns a negative y into a huge number, so one comparison tests both bounds.
    const int row = static_cast<unsigned>(y) < static_cast<unsigned>(h) ? y : WrapIndex(y, h, m_rowMode);

    const int64_t start = x;
    const int64_t end = start + width;
    // Splits the request into a left border, an inner part and a right border. In an image 10
    // pixels wide, x = -2 with width 5 gives 2, 3 and 0, and x = 8 gives 0, 2 and 3. The 64-bit
    // values keep x + width from overflowing.
    const int64_t left = start < 0 ? std::min<int64_t>(width, -start) : 0;
    int64_t right = 0;
    if (end > w)
        right = start < w ? end - w : width;
    const int64_t inside = width - left - right;
    const int insideStart = static_cast<int>(std::max<int64_t>(start, 0));

    if (inside > 0 && !ReadRow(insideStart, row, static_cast<int>(inside), bytes + left * b, key))
        return false;

    auto fill = [&](int64_t j) {
        const int column = static_cast<int>(start + j);
        const int u = WrapIndex(column, w, m_columnMode);
        // A source pixel already read with the inner part is copied, which is why that part is
        // read first. For x = -2, width 5 and mirroring, column -2 maps to 2, found at pixel 4 of
        // the output. Others cost a read of one pixel.
        if (inside > 0 && u >= insideStart && u < insideStart + inside) {
            std::memcpy(bytes + j * b, bytes + (left + u - insideStart) * b, static_cast<size_t>(b));
            return true;
        }
        return ReadRow(u, row, 1, bytes + j * b, key);
    };
    for (int64_t j = 0; j < left; ++j) {
        if (!fill(j))
            return false;
    }
    for (int64_t j = width - right; j < width; ++j) {
        if (!fill(j))
            return false;
    }
    return true;
}

ImageAccessor::Window& ImageAccessor::FindWindow(const void* key)
{
    QelThreadLocker lock(m_cacheLock, __LINE__, __FILE__);
    for (const auto& window : m_windows) {
        if (window->key == key)
            return *window;
    }
    // Windows are allocated singly, so a reference handed out stays valid when another key makes
    // the vector grow.
    m_windows.push_back(std::make_unique<Window>());
    m_windows.back()->key = key;
    return *m_windows.back();
}

bool ImageAccessor::ReserveWindow(Window& window, int width, int count)
{
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(GetBytesPerPixel());
    const size_t need = static_cast<size_t>(count) * (rowBytes + sizeof(uint8_t*));
    if (window.storage && TooLargeToKeep(need, window.capacity, kWindowShrinkThreshold)) {
        window.storage.reset();
        window.capacity = 0;
    }
    bool layOut = true;
    if (!window.storage) {
        const size_t capacity = RoundUpToStep(need);
        window.storage.reset(new (std::nothrow) uint8_t[capacity]);
        window.capacity = window.storage ? capacity : 0;
        if (!window.storage) {
            window.MarkEmpty();
            return false;
        }
    } else if (width <= window.width && count == window.count) {
        // The rows keep their places and contents; only the requested width
        // of them is used.
        window.width = width;
        layOut = false;
    }
    if (layOut) {
        uint8_t** rows = window.Rows();
        uint8_t* first = window.storage.get() + static_cast<size_t>(count) * sizeof(uint8_t*);
        for (int i = 0; i < count; ++i)
            rows[i] = first + static_cast<size_t>(i) * rowBytes;
        window.width = width;
        window.count = count;
        window.MarkEmpty();
    }
    return true;
}

uint8_t* const* ImageAccessor::GetRows(const IntRect& request, const void* key)
{
    const int count = request.height;
    if (request.width <= 0 || count <= 0 || GetBytesPerPixel() <= 0)
        return nullptr;
    Window& window = FindWindow(key);
    if (!ReserveWindow(window, request.width, count))
        return nullptr;

    uint8_t** rows = window.Rows();
    int fillFrom = 0;
    int fillTo = count;
    if (window.y != kNoPosition && window.x == request.x) {
        const int64_t moved = static_cast<int64_t>(request.y) - window.y;
        if (moved == 0)
            return rows;
        if (moved > 0 && moved < count) {
            const int d = static_cast<int>(moved);
            // Only the row pointers move, not the pixels. With 4 rows, going down by 1 turns 0 1 2
            // 3 into 1 2 3 0 and loads the last; going up by 1 gives 3 0 1 2 and loads the first.
            std::rotate(rows, rows + d, rows + count);
            fillFrom = count - d;
        } else if (moved < 0 && -moved < count) {
            const int d = static_cast<int>(-moved);
            std::rotate(rows, rows + (count - d), rows + count);
            fillTo = d;
        }
    }
    for (int i = fillFrom; i < fillTo; ++i) {
        if (!ReadRowExtended(request.x, request.y + i, request.width, rows[i], key)) {
            // The pointers may already be rotated and some rows overwritten, so they no longer
            // match the stored position; the next request has to load every row.
            window.MarkEmpty();
            return nullptr;
        }
    }
    window.x = request.x;
    window.y = request.y;
    window.width = request.width;
    window.count = count;
    return rows;
}
