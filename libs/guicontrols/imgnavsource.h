// The image source the navigator reads its pictures from. The base class
// serves a plain QelImage that it does not own; the application derives a
// source that serves its document's image (cropped and oriented, loaded on
// first use).
//
// The navigator passes either no flags or kBlendAlpha, so that a source with
// alpha is drawn over a checkerboard.
#pragma once

#include <memory>

#include "foundation/geometry.h"
#include "foundation/pixelformat.h"
#include "foundation/qelimage.h"

class knNavSourceImage {
public:
    explicit knNavSourceImage(QelImage* image = nullptr) : m_image(image) {}
    virtual ~knNavSourceImage();

    // A new source over the same image.
    virtual std::unique_ptr<knNavSourceImage> Clone() const;
    // An image is there and its width is not 0.
    virtual bool HasImage() const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual PixelFormat GetPixelFormat() const;
    // Copies the rectangle 1:1 to (x, y) of the destination.
    virtual void ReadRegion(const IntRect& source, QelImage& destination, int x, int y, unsigned flags);
    // Scales the rectangle into the destination rectangle, nearest pixel.
    virtual void ReadScaledRegion(const FloatRect& source, QelImage& destination, int x, int y, int width,
                                  int height, unsigned flags);
    // Scales the whole image into the destination rectangle.
    virtual void ReadThumbnail(QelImage& destination, int x, int y, int width, int height, unsigned flags);
    // Whether the source can be read now.
    virtual bool IsReady();

    // The whole image 1:1 at (x, y).
    void ReadWhole(QelImage& destination, int x, int y, unsigned flags);

    const QelImage* GetImage() const { return m_image; }

protected:
    QelImage* m_image;
};
