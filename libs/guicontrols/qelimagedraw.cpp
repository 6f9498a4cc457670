/*
 * Converts pixels between QelImages and the toolkit's bitmaps and images, and draws them. Drawing
 * runs from DrawQelImage through DrawQelImageRect, which clips the rectangle and chooses between
 * part and whole, to DrawConverted, which builds a bitmap and copies it. The converters share
 * RgbOffsets for the byte order, and the drawing functions share the scratch view and the record
 * of the last conversion.
 */
#include "libs/guicontrols/qelimagedraw.h"

#include <wx/dcmemory.h>
#include <wx/rawbmp.h>

#include "libs/guicontrols/navigatorlayout.h"

namespace {

// Reused for the part of an image that DrawQelImageRect converts; the GUI
// thread alone draws.
QelImage g_scratchView;
IntRect g_lastConversion(0, 0, 0, 0);

void RgbOffsets(const QelImage& image, int& red, int& green, int& blue)
{
    if (image.GetFormat().GetBytesPerPixel() == 4) {
        red = 2;
        green = 1;
        blue = 0;
    } else {
        red = 0;
        green = 1;
        blue = 2;
    }
}

// The row number is widened before the multiplication, so on 64-bit systems the offset into a very
// large image does not overflow an int.
const uint8_t* RowOf(const QelImage& image, int y)
{
    return image.GetPixels() + static_cast<std::ptrdiff_t>(y) * image.GetBytesPerRow();
}

void DrawConverted(const QelImage& image, wxDC& dc, int x, int y)
{
    // Recorded before the conversion, so it changes even when no bitmap results; the position is
    // the one on the device context.
    g_lastConversion = IntRect(x, y, image.GetWidth(), image.GetHeight());
    wxBitmap bitmap = QelImageToBitmap(image);
    if (!bitmap.IsOk())
        return;
    wxMemoryDC memory(bitmap);
    dc.Blit(x, y, image.GetWidth(), image.GetHeight(), &memory, 0, 0);
}

}  // namespace

wxBitmap QelImageToBitmap(const QelImage& image)
{
    // Pixels under three bytes have no separate colour bytes to read; the invalid bitmap returned
    // here is what DrawConverted tests for.
    if (image.IsEmpty() || image.GetFormat().GetBytesPerPixel() < 3)
        return wxBitmap();
    wxBitmap bitmap(image.GetWidth(), image.GetHeight(), 32);
    wxAlphaPixelData data(bitmap);
    if (!data)
        return wxBitmap();
    int r = 0, g = 1, b = 2;
    RgbOffsets(image, r, g, b);
    const int step = image.GetFormat().GetBytesPerPixel();
    wxAlphaPixelData::Iterator rowStart(data);
    for (int y = 0; y < image.GetHeight(); ++y) {
        wxAlphaPixelData::Iterator p = rowStart;
        const uint8_t* s = RowOf(image, y);
        for (int x = 0; x < image.GetWidth(); ++x, ++p, s += step) {
            p.Red() = s[r];
            p.Green() = s[g];
            p.Blue() = s[b];
            p.Alpha() = 255;
        }
        // The row iterator moves down from its own untouched start, since p has run to the end of
        // the row.
        rowStart.OffsetY(data, 1);
    }
    return bitmap;
}

wxImage QelImageToWxImage(const QelImage& image)
{
    if (image.IsEmpty() || image.GetFormat().GetBytesPerPixel() < 3)
        return wxImage();
    // The false skips clearing the new image, as the loops below write every byte of it.
    wxImage result(image.GetWidth(), image.GetHeight(), false);
    int r = 0, g = 1, b = 2;
    RgbOffsets(image, r, g, b);
    const int step = image.GetFormat().GetBytesPerPixel();
    // The toolkit's image data has no padding between rows, so d runs on from row to row while the
    // source pointer is set anew for each.
    unsigned char* d = result.GetData();
    for (int y = 0; y < image.GetHeight(); ++y) {
        const uint8_t* s = RowOf(image, y);
        for (int x = 0; x < image.GetWidth(); ++x, s += step, d += 3) {
            d[0] = s[r];
            d[1] = s[g];
            d[2] = s[b];
        }
    }
    return result;
}

void WxImageToQelImage(const wxImage& from, QelImage& to)
{
    if (!from.IsOk() || to.IsEmpty() || to.GetFormat().GetBytesPerPixel() < 3)
        return;
    int r = 0, g = 1, b = 2;
    RgbOffsets(to, r, g, b);
    const int step = to.GetFormat().GetBytesPerPixel();
    // Only the common top left part is copied: a 100 x 80 source fills 60 x 80 of a 60 x 90
    // target, and the rest keeps its pixels.
    const int width = std::min(from.GetWidth(), to.GetWidth());
    const int height = std::min(from.GetHeight(), to.GetHeight());
    const unsigned char* data = from.GetData();
    for (int y = 0; y < height; ++y) {
        uint8_t* d = to.GetPixels() + static_cast<std::ptrdiff_t>(y) * to.GetBytesPerRow();
        const unsigned char* s = data + static_cast<size_t>(y) * from.GetWidth() * 3;
        for (int x = 0; x < width; ++x, s += 3, d += step) {
            d[r] = s[0];
            d[g] = s[1];
            d[b] = s[2];
        }
    }
}

void DrawQelImage(const QelImage& image, wxDC& dc, int x, int y)
{
    DrawQelImageRect(image, dc, IntRect(0, 0, image.GetWidth(), image.GetHeight()), x, y);
}

void DrawQelImageRect(const QelImage& image, wxDC& dc, const IntRect& r, int x, int y)
{
    if (image.IsEmpty())
        return;
    IntRect part = r;
    part.Intersect(IntRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (part.width <= 0 || part.height <= 0)
        return;
    // Areas are computed in 64 bits because 50000 x 50000 pixels already exceed a 32-bit int.
    const int64_t imageArea = static_cast<int64_t>(image.GetWidth()) * image.GetHeight();
    const int64_t partArea = static_cast<int64_t>(part.width) * part.height;
    if (DrawsOnlyPart(imageArea, partArea)) {
        g_scratchView.ViewRect(image, part.x, part.y, part.width, part.height);
        // The part keeps its place within the image: with the origin at (10, 10), a part starting
        // at (200, 50) lands at (210, 60).
        DrawConverted(g_scratchView, dc, x + part.x, y + part.y);
        // The scratch view outlives this call, so it is detached from pixels that belong to the
        // caller's image.
        g_scratchView.Attach(nullptr, 0, 0, image.GetFormat());
    } else {
        // Here the whole image is drawn, including pixels outside r, so a caller that needs a
        // strict limit must set a clipping region.
        DrawConverted(image, dc, x, y);
    }
}

IntRect LastDrawnConversion()
{
    return g_lastConversion;
}
