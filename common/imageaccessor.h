// The row-level port through which the resize methods read source pixels
// and write destination pixels. A method sees only this interface: the
// size, rows read and written in the accessor's working pixel format, a
// reusable row buffer for writing, and per-caller windows of source rows
// with the borders extended.
//
// Border extension: a column or row outside the image is mapped into it by
// WrapIndex with the accessor's border modes (both clamp: the edge pixel
// repeats). Windows (GetRows) are kept per caller key, an opaque pointer
// chosen by the caller, one per concurrent user; the window list and its
// user count are guarded by a lock, rows themselves are read without one.
//
// Precision and limits: rows are copied as stored in the working format;
// window storage grows in 1024-byte steps and shrinks only when it exceeds
// 256 KiB (64 KiB for the row buffer) and the need falls below an eighth.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/pixelformat.h"
#include "foundation/qelthread.h"

enum BorderMode : int {
    kBorderMirror = 0,
    kBorderClamp = 1,
    kBorderWrap = 2,
};

// An index in 0..n-1 for any integer i (0 when n < 1):
// clamp: 0 below, n-1 above; wrap: i modulo n; mirror: period 2n-2, the
// edge pixel not repeated (..., 2, 1, 0, 1, 2, ..., n-2, n-1, n-2, ...);
// any other mode: 0.
int WrapIndex(int i, int n, int mode);

class ImageAccessor {
public:
    // A window or pending row position that holds nothing.
    static constexpr int kNoPosition = static_cast<int>(0x87654321u);
    // The working format until a concrete accessor sets its own.
    static constexpr int kDefaultFormat = 22;

    ImageAccessor();
    ImageAccessor(const ImageAccessor&) = delete;
    ImageAccessor& operator=(const ImageAccessor&) = delete;
    // Frees the row buffer and every window.
    virtual ~ImageAccessor();

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // One more user of the windows.
    virtual void AddCacheUser();
    // One user fewer: deletes the windows of the key, and all windows when
    // the last user leaves.
    virtual void ReleaseScanLineCache(const void* key);
    // A buffer for count pixels of the working format that FlushRowBuffer
    // will write at (x, y); null when it cannot be allocated.
    virtual void* GetRowBuffer(int x, int y, int count);
    // Writes the pending row buffer; false when none is pending or the
    // write failed.
    virtual bool FlushRowBuffer(const void* key);
    // count pixels of row y from column x into out.
    virtual bool ReadRow(int x, int y, int count, void* out, const void* key) = 0;
    virtual bool WriteRow(int x, int y, int count, const void* data, const void* key) = 0;

    const PixelFormat& GetPixelFormat() const { return m_pixelFormat; }
    int GetBytesPerPixel() const { return m_pixelFormat.GetBytesPerPixel(); }
    // Bytes held for the row buffer (0 before the first GetRowBuffer).
    int GetRowBufferCapacity() const { return m_rowBufferCapacity; }
    int GetColumnBorderMode() const { return m_columnMode; }
    int GetRowBorderMode() const { return m_rowMode; }

    // A window of request.height rows of request.width pixels from
    // (request.x, request.y), borders extended. The row pointers stay valid
    // until the next GetRows or ReleaseScanLineCache with the same key. Null
    // when the window cannot be allocated or the request is empty. A window
    // that moves by fewer rows than it holds reads only the new rows.
    uint8_t* const* GetRows(const IntRect& request, const void* key);
    // One span of width pixels with the borders extended.
    bool ReadRowExtended(int x, int y, int width, void* out, const void* key);

protected:
    PixelFormat m_pixelFormat{kDefaultFormat};

private:
    struct Window;

    // Ensures the window can hold count rows of width pixels; false when
    // its storage cannot be allocated.
    bool ReserveWindow(Window& window, int width, int count);
    Window& FindWindow(const void* key);

    int m_columnMode = kBorderClamp;
    int m_rowMode = kBorderClamp;
    std::vector<std::unique_ptr<Window>> m_windows;
    QelThreadLock m_cacheLock{"ImageAccessor::cacheLock"};
    int m_cacheUsers = 0;

    std::unique_ptr<uint8_t[]> m_rowBuffer;
    int m_rowBufferCapacity = 0;
    int m_pendingCount = 0;
    int m_pendingX = kNoPosition;
    int m_pendingY = kNoPosition;
};
