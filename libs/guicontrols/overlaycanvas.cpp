/*
 * Combines a pen colour with the pixels already in an image. DrawLine clips a run and hands each
 * pixel to DrawPixel, which applies the canvas's pen and function through OverlayPixel; that
 * function checks the bounds again, so single pixels may lie outside the image.
 */
#include "libs/guicontrols/overlaycanvas.h"

#include <algorithm>

void OverlayPixel(QelImage& image, int x, int y, uint32_t rgb, OverlayFunction function)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return;
    const uint32_t present = image.GetPixelArgb(x, y);
    const uint32_t alpha = present & 0xFF000000u;
    uint32_t colour = present & 0xFFFFFFu;
    switch (function) {
    case OverlayFunction::Copy: colour = rgb & 0xFFFFFFu; break;
    // Drawing the same colour twice restores the pixel: 0x123456 with 0xFFFFFF gives 0xEDCBA9, and
    // once more gives 0x123456.
    case OverlayFunction::Xor: colour ^= rgb & 0xFFFFFFu; break;
    case OverlayFunction::Invert: colour = ~colour & 0xFFFFFFu; break;
    }
    image.SetPixelArgb(x, y, alpha | colour);
}

void OverlayCanvas::DrawPixel(int x, int y)
{
    if (m_hasPen)
        OverlayPixel(m_image, x, y, m_pen, m_function);
}

void OverlayCanvas::DrawLine(int x0, int y0, int x1, int y1)
{
    if (!m_hasPen)
        return;
    // The covered pixels as a half-open run [a, b) along the line, clipped
    // to the image so that far-out lines cost nothing.
    auto run = [](int from, int to, int size, int& a, int& b) {
        // Both directions leave out the end: 2 to 5 covers 2, 3, 4, while 5 to 2 covers 5, 4, 3,
        // the run [3, 6). Equal ends cover nothing.
        if (to >= from) {
            a = from;
            b = to;
        } else {
            a = to + 1;
            b = from + 1;
        }
        a = std::max(a, 0);
        b = std::min(b, size);
    };
    int a = 0, b = 0;
    if (y0 == y1) {
        if (y0 < 0 || y0 >= m_image.GetHeight())
            return;
        run(x0, x1, m_image.GetWidth(), a, b);
        for (int x = a; x < b; ++x)
            DrawPixel(x, y0);
    } else if (x0 == x1) {
        if (x0 < 0 || x0 >= m_image.GetWidth())
            return;
        run(y0, y1, m_image.GetHeight(), a, b);
        for (int y = a; y < b; ++y)
            DrawPixel(x0, y);
    }
}
