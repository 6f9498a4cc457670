// Tool bitmaps from PNG pictures built into the program. Partly
// transparent pixels (the soft edges of a drawing) are mixed with a grey
// that suits the tool bar's background, and the fully transparent ones
// become a mask, so that the toolkit can also derive a disabled look.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>

class wxToolBar;

// Background that partly transparent pixels are mixed with when the caller
// passes no colour, and the colour that marks the masked pixels.
extern const wxColour kToolBackgroundColour; // 0xB0B0B0
extern const wxColour kToolMaskColour;       // magenta

// The picture of an embedded record (LoadEmbeddedImage: a 32-bit length,
// then the PNG bytes; the toolkit's PNG handler must be installed),
// scaled to a square of the tool bar's bitmap height when the tool bar has
// one that differs from the picture's width. A picture with alpha is
// flattened and masked. A null bitmap when the record does not decode.
wxBitmap LoadToolBitmap(const unsigned char* record, wxToolBar* toolBar);

// A copy without alpha: alpha 0 and 1 give the mask colour, 250 and more
// the pixel's own colour, anything between mixes the pixel with the
// background in the proportion (alpha - 1) : (250 - alpha). A null
// background means kToolBackgroundColour. An image without alpha is
// copied as it is.
wxImage FlattenToolImage(const wxImage& image, const wxColour& background, const wxColour& mask);
