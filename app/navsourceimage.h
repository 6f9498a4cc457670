// The navigator's picture source over a document's image: the cropped and
// oriented view of the source file, loaded on first use. A large source's
// thumbnail is read in two steps, first scaled into an intermediate image
// of at most 1200 x 800 pixels, then stretched into the thumbnail, so that
// the stretch never works over the whole source.
#pragma once

#include <memory>

#include "libs/guicontrols/imgnavsource.h"

class DocumentImage;

// The intermediate image's largest size.
constexpr int kThumbnailIntermediateWidth = 1200;
constexpr int kThumbnailIntermediateHeight = 800;

// How a thumbnail of a source is read into a target rectangle.
struct ThumbnailReadPlan {
    // Scaled straight into the target (the source fits in it).
    bool direct = false;
    // Else an intermediate image of this size, filled by a scaled read of
    // the whole source (or by a 1:1 read when it has the source's size).
    int width = 0;
    int height = 0;
    bool scaledRead = false;
};
ThumbnailReadPlan PlanThumbnailRead(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

class amNavSourceImage : public knNavSourceImage {
public:
    // The image (not owned; the empty document image for none).
    explicit amNavSourceImage(DocumentImage* image);

    std::unique_ptr<knNavSourceImage> Clone() const override;
    bool HasImage() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    PixelFormat GetPixelFormat() const override;
    void ReadRegion(const IntRect& source, QelImage& destination, int x, int y, unsigned flags) override;
    void ReadScaledRegion(const FloatRect& source, QelImage& destination, int x, int y, int width, int height,
                          unsigned flags) override;
    void ReadThumbnail(QelImage& destination, int x, int y, int width, int height, unsigned flags) override;
    bool IsReady() override;

    DocumentImage* GetDocumentImage() const { return m_image; }

private:
    DocumentImage* m_image;
};
