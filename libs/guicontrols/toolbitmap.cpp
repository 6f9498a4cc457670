/*
 * Turns an embedded PNG into a bitmap whose transparency is a one-colour mask instead of an alpha
 * channel. LoadToolBitmap scales first and flattens afterwards, so that partly transparent pixels
 * produced by the scaling are mixed too. The colour that FlattenToolImage writes into transparent
 * pixels must be the one the wxMask is then built from.
 */
#include "libs/guicontrols/toolbitmap.h"

#include <cstring>

#include <wx/toolbar.h>

#include "libs/wxkt/src/app/gui/embeddedimage.h"

const wxColour kToolBackgroundColour(0xB0, 0xB0, 0xB0);
const wxColour kToolMaskColour(255, 0, 255);

namespace {

// Alpha values up to this one count as fully transparent.
constexpr int kTransparentAlpha = 1;
// From this alpha on a pixel keeps its own colour.
constexpr int kOpaqueAlpha = 250;
// Weight of the pixel against the background: alpha - 1 out of 249.
constexpr int kMixRange = kOpaqueAlpha - 1;

// The caller passes weights from 1 to 248, so the result stays within a byte. For alpha 125 the
// weight is 124, and a pixel value of 40 over 176 gives (4960 + 22000) / 249 = 108.
unsigned char Mix(unsigned char pixel, unsigned char background, int weight)
{
    return static_cast<unsigned char>((weight * pixel + (kMixRange - weight) * background) / kMixRange);
}

} // namespace

wxImage FlattenToolImage(const wxImage& image, const wxColour& background, const wxColour& mask)
{
    if (!image.IsOk())
        return wxImage();
    wxImage result = image.Copy();
    if (!image.HasAlpha())
        return result;
    // Only the copy loses its alpha; the loop below still reads the source's.
    result.ClearAlpha();
    const wxColour& back = background.IsOk() ? background : kToolBackgroundColour;
    const unsigned char backRgb[3] = {back.Red(), back.Green(), back.Blue()};
    const unsigned char maskRgb[3] = {mask.Red(), mask.Green(), mask.Blue()};
    const unsigned char* alpha = image.GetAlpha();
    unsigned char* rgb = result.GetData();
    const size_t pixels = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
    for (size_t i = 0; i < pixels; ++i, rgb += 3) {
        const int a = alpha[i];
        if (a <= kTransparentAlpha) {
            std::memcpy(rgb, maskRgb, 3);
        } else if (a < kOpaqueAlpha) {
            for (int c = 0; c < 3; ++c)
                rgb[c] = Mix(rgb[c], backRgb[c], a - 1);
        }
    }
    return result;
}

wxBitmap LoadToolBitmap(const unsigned char* record, wxToolBar* toolBar)
{
    wxImage image = LoadEmbeddedImage(record, wxBITMAP_TYPE_PNG);
    if (!image.IsOk())
        return wxBitmap();
    if (toolBar) {
        const int height = toolBar->GetToolBitmapSize().GetHeight();
        // For a height of 24, a picture 16 wide becomes 24 by 24 and one 24 wide is left alone.
        if (height != -1 && height > 0 && height != image.GetWidth())
            image.Rescale(height, height, wxIMAGE_QUALITY_NORMAL);
    }
    if (!image.HasAlpha())
        return wxBitmap(image);
    wxBitmap bitmap(FlattenToolImage(image, wxNullColour, kToolMaskColour));
    // The bitmap takes ownership of the wxMask.
    bitmap.SetMask(new wxMask(bitmap, kToolMaskColour));
    return bitmap;
}
