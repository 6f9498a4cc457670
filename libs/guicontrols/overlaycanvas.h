// A picture that the preview windows compose in memory before they draw it
// in one piece. The toolkit's device contexts on GTK cannot combine a pen
// with the pixels below it (no XOR, no inversion), so the overlays that need
// that (the selection handles, the marching ants without copy mode, the
// render-progress line) are drawn here, pixel by pixel, with the real
// bitwise operations.
//
// Lines follow the toolkit's convention: a line from a to b covers a up to,
// not including, b. Only horizontal and vertical lines are drawn.
#pragma once

#include <cstdint>

#include "foundation/qelimage.h"

// How a drawn pixel combines with the one below it.
enum class OverlayFunction {
    Copy,    // the pen's colour
    Xor,     // the colour bits exclusive-or the pen's colour
    Invert,  // the colour bits inverted; the pen's colour does not matter
};

class OverlayCanvas {
public:
    explicit OverlayCanvas(QelImage& image) : m_image(image) {}

    QelImage& GetImage() { return m_image; }
    OverlayFunction GetFunction() const { return m_function; }
    void SetFunction(OverlayFunction function) { m_function = function; }
    // Solid pen of width 1 in 0xRRGGBB; ClearPen draws nothing afterwards.
    void SetPen(uint32_t rgb)
    {
        m_pen = rgb & 0xFFFFFF;
        m_hasPen = true;
    }
    void ClearPen() { m_hasPen = false; }
    bool HasPen() const { return m_hasPen; }
    uint32_t GetPen() const { return m_pen; }

    // From (x0, y0) toward (x1, y1), the end excluded.
    void DrawLine(int x0, int y0, int x1, int y1);
    void DrawPixel(int x, int y);

private:
    QelImage& m_image;
    OverlayFunction m_function = OverlayFunction::Copy;
    uint32_t m_pen = 0;
    bool m_hasPen = false;
};

// One pixel combined as the function says; alpha, where the image has it,
// stays as it is.
void OverlayPixel(QelImage& image, int x, int y, uint32_t rgb, OverlayFunction function);
