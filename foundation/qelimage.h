// In-memory raster image: a rectangle of pixels in one PixelFormat, either
// owning its pixel block or viewing pixels that belong to someone else
// (another image, a codec's buffer, a row of a larger strip). A view never
// frees what it shows; the owner must outlive every view of it.
//
// Rows: bytes per row is signed, negative when the rows run bottom-up in
// memory; pixel (x, y) starts at pixels + x * bits / 8 + y * bytes per row.
// Pixels of 1, 2 and 4 bits are packed low bits first within a byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/blitflags.h"
#include "foundation/geometry.h"
#include "foundation/pixelformat.h"

// The flag word of the pixel, sampling and drawing operations is described
// in blitflags.h; the single-pixel operations look only at its edge rule,
// kQelImageWrapEdges.

class QelImage {
public:
    // An empty image of format 21 ("32 bit RGB").
    QelImage();
    explicit QelImage(const PixelFormat& format);
    // A view of external pixels, as Attach.
    QelImage(void* pixels, int width, int height, const PixelFormat& format, int bytesPerRow = 0);
    // An owning image, as Create; empty when allocation fails.
    QelImage(int width, int height, const PixelFormat& format, int bytesPerRow = 0);
    virtual ~QelImage();

    // Null when creation fails.
    static QelImage* New(int width, int height, const PixelFormat& format, int bytesPerRow = 0);

    // Rows of formats below 8 bits per pixel are rounded up to whole bytes,
    // deeper ones to a multiple of 4 bytes.
    static int RowBytesFor(int width, const PixelFormat& format);

    // Frees what this image owned, then shows the given pixels without
    // owning them (0 bytes per row: computed). False, with an empty image,
    // for a negative size, rows shorter than their pixels, or a computed
    // row that does not fit an int.
    bool Attach(void* pixels, int width, int height, const PixelFormat& format, int bytesPerRow = 0);

    // Gives the image this shape with pixels of undefined contents. The
    // present block (and its contents) is kept when the image owns it, its
    // size is unchanged and the rows run in the same direction. False, with
    // an empty image, when allocation fails, a size is negative, the rows
    // are shorter than their pixels or a computed row does not fit an int.
    bool Create(int width, int height, const PixelFormat& format, int bytesPerRow = 0);
    bool SetSize(int width, int height, int bytesPerRow = 0);

    // Views: this image shows (part of) the other's pixels without owning
    // them. ViewRect does no clipping.
    QelImage& operator=(const QelImage& other);
    void ViewRect(const QelImage& other, int x, int y, int width, int height);

    QelImage(const QelImage&) = delete;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBytesPerRow() const { return m_bytesPerRow; }
    uint8_t* GetPixels() const { return m_pixels; }
    const PixelFormat& GetFormat() const { return m_format; }
    bool IsOwner() const { return m_owned != nullptr; }
    bool IsEmpty() const { return !m_pixels || m_width <= 0 || m_height <= 0; }

    // Brings a coordinate into the image: wrapped (true modulo) with
    // kQelImageWrapEdges, else clamped to the nearest edge.
    void ClampCoords(int& x, int& y, unsigned flags) const;
    // True when the pixel may be written: inside the image, or wrapped into
    // it with kQelImageWrapEdges.
    bool CheckCoords(int& x, int& y, unsigned flags) const;

    // Raw pixel values. Reading never fails (0 for an empty image); writing
    // outside the image does nothing unless the edges wrap.
    uint32_t GetPixelValue(int x, int y, unsigned flags = 0) const;
    uint64_t GetPixelValue64(int x, int y, unsigned flags = 0) const;
    void SetPixelValue(int x, int y, uint32_t value, unsigned flags = 0);
    // The value is a pixel of the image's own format.
    void SetPixelValue64(int x, int y, uint64_t value, unsigned flags = 0);

    // Colours: 32-bit ARGB (0xAARRGGBB) and 64-bit ARGB (format 27, 16 bits
    // per channel).
    uint32_t GetPixelArgb(int x, int y, unsigned flags = 0) const;
    uint64_t GetPixelArgb64(int x, int y, unsigned flags = 0) const;
    void SetPixelArgb(int x, int y, uint32_t argb, unsigned flags = 0);
    void SetPixelArgb64(int x, int y, uint64_t argb, unsigned flags = 0);

    // Sampling. Positions are 16.16 fixed point; pixels are read with the
    // flag word's edge rule and weighted by the kernel its low byte
    // selects, over the 4 x 4 pixels around the position.
    uint32_t InterpolateArgb(int64_t x, int64_t y, unsigned flags) const;
    // InterpolateArgb in the image's format.
    uint32_t InterpolatePixel8(int64_t x, int64_t y, unsigned flags) const;
    // A pixel value of the image's format; formats of 16 bits per channel
    // or more are interpolated per 16-bit field at full depth.
    uint64_t InterpolatePixel(int64_t x, int64_t y, unsigned flags) const;
    // Mean colour over an area given in 1/1024 pixel units, reads clamped
    // to the image; 0 for an empty area. The 64-bit form gives format 27.
    uint32_t AverageArea(int x, int y, int width, int height) const;
    uint64_t AverageArea64(int x, int y, int width, int height) const;

    // Writing one pixel with blend mode, alpha weighting and transparency.
    // The 64-bit form takes a colour of format 27.
    void BlendPixelArgb(int x, int y, uint32_t argb, unsigned flags);
    void BlendPixelArgb64(int x, int y, uint64_t argb, unsigned flags);

    // Copying and scaling from this image into another, with conversion.
    // The source rectangle is clipped to this image and to the destination.
    void BlitRect(const IntRect& source, QelImage& destination, int x, int y, unsigned flags) const;
    void BlitTo(QelImage& destination, int x, int y, unsigned flags = 0) const;
    // Scales the source rectangle onto width x height destination pixels at
    // (x, y): a blit at 1:1, nearest (or interpolated) sampling when
    // enlarging, box or area averages when reducing.
    void StretchRect(const DoubleRect& source, QelImage& destination, int x, int y, int width, int height,
                     unsigned flags) const;
    // Nearest or, with interpolation bits, interpolated sampling in 16.16
    // steps. Destination pixels whose sample falls outside this image are
    // left alone unless the edges wrap.
    void StretchRectNearest(const DoubleRect& source, QelImage& destination, int x, int y, int width,
                            int height, unsigned flags) const;
    void StretchTo(QelImage& destination, int x, int y, int width, int height, unsigned flags = 0) const;

    // Drawing in 32-bit ARGB. DrawRect outlines the rectangle, or fills it
    // with kDrawFilled; the lines run from the smaller coordinate to the
    // larger, both included.
    void DrawRect(int x, int y, int width, int height, uint32_t argb, unsigned flags);
    void DrawHLine(int x1, int x2, int y, uint32_t argb, unsigned flags);
    void DrawVLine(int x, int y1, int y2, uint32_t argb, unsigned flags);

private:
    void FreeOwned();
    // No pixels, nothing owned, the given format.
    void MakeEmpty(const PixelFormat& format);
    bool OwnsAddress(const uint8_t* address) const;
    void ShowPixels(uint8_t* pixels, int width, int height, const PixelFormat& format, int bytesPerRow);
    uint8_t* PixelAddress(int x, int y) const;
    void StoreValue(int x, int y, uint64_t value);

    int m_width = 0;
    int m_height = 0;
    int m_bytesPerRow = 0;
    uint8_t* m_pixels = nullptr;
    PixelFormat m_format;
    uint8_t* m_owned = nullptr;
    size_t m_ownedSize = 0;
};

// Deletes the image a pointer holds and clears the pointer.
void DeleteQelImage(QelImage*& image);
