/*
 * Serves image sizes, format and pixels by forwarding each request to a QelImage held by pointer.
 * Without an image the sizes are 0 and the reads leave the destination untouched, so callers need
 * no null check of their own.
 */
#include "libs/guicontrols/imgnavsource.h"

namespace {

// What a source without an image answers for its format.
constexpr int kNoImageFormat = 19;

}  // namespace

knNavSourceImage::~knNavSourceImage() = default;

std::unique_ptr<knNavSourceImage> knNavSourceImage::Clone() const
{
    // The clone shares the pointer, so the image must outlive both sources. A derived class has to
    // override this, or its clone is a plain base source.
    return std::make_unique<knNavSourceImage>(m_image);
}

bool knNavSourceImage::HasImage() const
{
    return m_image && m_image->GetWidth() != 0;
}

int knNavSourceImage::GetWidth() const
{
    return m_image ? m_image->GetWidth() : 0;
}

int knNavSourceImage::GetHeight() const
{
    return m_image ? m_image->GetHeight() : 0;
}

PixelFormat knNavSourceImage::GetPixelFormat() const
{
    return m_image ? m_image->GetFormat() : PixelFormat(kNoImageFormat);
}

void knNavSourceImage::ReadRegion(const IntRect& source, QelImage& destination, int x, int y, unsigned flags)
{
    if (m_image)
        m_image->BlitRect(source, destination, x, y, flags);
}

void knNavSourceImage::ReadScaledRegion(const FloatRect& source, QelImage& destination, int x, int y, int width,
                                        int height, unsigned flags)
{
    if (m_image)
        m_image->StretchRectNearest(DoubleRect(source), destination, x, y, width, height, flags);
}

void knNavSourceImage::ReadThumbnail(QelImage& destination, int x, int y, int width, int height, unsigned flags)
{
    if (m_image)
        m_image->StretchTo(destination, x, y, width, height, flags);
}

bool knNavSourceImage::IsReady()
{
    return true;
}

void knNavSourceImage::ReadWhole(QelImage& destination, int x, int y, unsigned flags)
{
    // Sizes and copying go through virtual calls, so a derived source that overrides them is read
    // at its own dimensions.
    ReadRegion(IntRect(0, 0, GetWidth(), GetHeight()), destination, x, y, flags);
}
