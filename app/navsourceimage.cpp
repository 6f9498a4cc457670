/*
 * Supplies the navigator with pixels from a document's image. Size, format and region calls
 * forward straight to that image, while a thumbnail request first asks PlanThumbnailRead for a
 * route and then fills the target directly or by way of a temporary image. The object holds just a
 * pointer, so the image must outlive it.
 */
#include "app/navsourceimage.h"

#include <algorithm>

#include "common/amimage.h"
#include "foundation/blitflags.h"
#include "foundation/qelimage.h"
#include "libs/guicontrols/imgnav.h"

ThumbnailReadPlan PlanThumbnailRead(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    ThumbnailReadPlan plan;
    // Equality counts as fitting: a 200 x 100 source for a 200 x 100 target is read directly. The
    // plan's width and height then stay 0, as no intermediate is made.
    if (sourceWidth <= targetWidth && sourceHeight <= targetHeight) {
        plan.direct = true;
        return plan;
    }
    // Each axis is capped on its own.
    plan.scaledRead = sourceWidth > kThumbnailIntermediateWidth || sourceHeight > kThumbnailIntermediateHeight;
    // A 6000 x 600 source gives 1200 x 600, so the intermediate need not keep the source's
    // proportions; the later stretch to the target rectangle sets the final shape.
    plan.width = std::min(sourceWidth, kThumbnailIntermediateWidth);
    plan.height = std::min(sourceHeight, kThumbnailIntermediateHeight);
    if (!plan.scaledRead) {
        plan.width = sourceWidth;
        plan.height = sourceHeight;
    }
    return plan;
}

// Null is replaced here because the size and read methods use m_image without testing it.
amNavSourceImage::amNavSourceImage(DocumentImage* image)
    : knNavSourceImage(nullptr), m_image(image ? image : &GetEmptyDocumentImage())
{
}

std::unique_ptr<knNavSourceImage> amNavSourceImage::Clone() const
{
    // The clone points at the same image and shares whatever state that image has.
    return std::make_unique<amNavSourceImage>(m_image);
}

bool amNavSourceImage::HasImage() const
{
    return m_image && m_image->IsOk();
}

int amNavSourceImage::GetWidth() const
{
    return m_image->GetCroppedSize().width;
}

int amNavSourceImage::GetHeight() const
{
    return m_image->GetCroppedSize().height;
}

PixelFormat amNavSourceImage::GetPixelFormat() const
{
    return m_image->GetDrawPixelFormat(PixelFormat(kNavDisplayFormat));
}

void amNavSourceImage::ReadRegion(const IntRect& source, QelImage& destination, int x, int y, unsigned flags)
{
    m_image->CopyToImage(source, destination, x, y, flags);
}

void amNavSourceImage::ReadScaledRegion(const FloatRect& source, QelImage& destination, int x, int y, int width,
                                        int height, unsigned flags)
{
    m_image->DrawScaled(source, destination, x, y, width, height, flags);
}

void amNavSourceImage::ReadThumbnail(QelImage& destination, int x, int y, int width, int height, unsigned flags)
{
    const CropSize size = m_image->GetCroppedSize();
    const FloatRect whole(0, 0, static_cast<float>(size.width), static_cast<float>(size.height));
    const ThumbnailReadPlan plan = PlanThumbnailRead(size.width, size.height, width, height);
    if (plan.direct) {
        ReadScaledRegion(whole, destination, x, y, width, height, flags);
        return;
    }
    QelImage intermediate(plan.width, plan.height, m_image->GetDrawPixelFormat(destination.GetFormat()));
    // An intermediate that could not be made leaves the target untouched.
    if (intermediate.IsEmpty())
        return;
    // The intermediate takes the pixels as they are, alpha included; only
    // the stretch into the target blends them.
    const unsigned copy = flags & ~kBlendAlpha;
    if (plan.scaledRead)
        ReadScaledRegion(whole, intermediate, 0, 0, plan.width, plan.height, copy);
    else
        ReadRegion(IntRect(0, 0, size.width, size.height), intermediate, 0, 0, copy);
    intermediate.StretchTo(destination, x, y, width, height, flags);
}

bool amNavSourceImage::IsReady()
{
    // More than a query: it asks the image to load and reports the result.
    return m_image->Load(PixelFormat(), true);
}
