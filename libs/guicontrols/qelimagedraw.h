// Drawing QelImages on any toolkit device context. Images are converted to
// a 32-bit toolkit bitmap with alpha 255 and copied through a memory
// device context; a rectangle much smaller than its image converts only
// that part.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include "foundation/geometry.h"
#include "foundation/qelimage.h"

// Red, green and blue are the bytes 2, 1 and 0 of 4-byte pixels (format
// 22 and its kind) and the bytes 0, 1 and 2 of other pixels, stepping by
// the format's bytes per pixel (format 19: red first).
wxBitmap QelImageToBitmap(const QelImage& image);
// The same colours as a toolkit image without alpha.
wxImage QelImageToWxImage(const QelImage& image);
// A toolkit image back into a format-19 picture of the same size.
void WxImageToQelImage(const wxImage& from, QelImage& to);

void DrawQelImage(const QelImage& image, wxDC& dc, int x, int y);
// Draws the part r of the image, the image's origin at (x, y).
void DrawQelImageRect(const QelImage& image, wxDC& dc, const IntRect& r, int x, int y);
// Whether DrawQelImageRect converted only the part (for tests): the size
// of the last image it converted.
IntRect LastDrawnConversion();
