/*
 * Turns horizontal and vertical lines into calls on an OverlayCanvas. DrawLine orders the end
 * points, chooses the drawing function and colour, and passes half-open runs to DrawSegment,
 * taking them from DashSegments when the line is dashed. The constructor remembers the canvas's
 * function and Finish puts it back, so Finish has to come after the last line.
 */
#include "libs/guicontrols/selectionlinepainter.h"

#include <algorithm>
#include <utility>

std::vector<DashSegment> DashSegments(int s, int e, int phase)
{
    std::vector<DashSegment> dashes;
    const int k = phase % kDashPeriod;  // keeps the sign of the phase
    // The starts are 64-bit because stepping an int past e could overflow near its limits. With s
    // 10, e 30 and phase 3 they are 7, 15 and 23, which gives [10, 11), [15, 19) and [23, 27).
    for (int64_t start = static_cast<int64_t>(s) - k; start < e; start += kDashPeriod) {
        const int64_t begin = std::max<int64_t>(start, s);
        const int64_t end = std::min<int64_t>(start + kDashLength, e);
        if (begin < end)
            dashes.push_back(DashSegment{static_cast<int>(begin), static_cast<int>(end)});
    }
    return dashes;
}

SelectionLinePainter::SelectionLinePainter(OverlayCanvas& canvas, bool copyMode)
    : m_canvas(canvas), m_copyMode(copyMode), m_savedFunction(canvas.GetFunction())
{
}

SelectionLinePainter::~SelectionLinePainter()
{
    Finish();
}

void SelectionLinePainter::Finish()
{
    // The destructor calls this again after an explicit Finish, and the second call must not touch
    // the canvas.
    if (m_finished)
        return;
    m_finished = true;
    m_canvas.SetFunction(m_savedFunction);
    m_canvas.ClearPen();
}

void SelectionLinePainter::SetColour(uint32_t rgb)
{
    if (rgb == m_colour)
        return;
    m_colour = rgb;
    m_canvas.SetPen(rgb);
}

// A line that is neither horizontal nor vertical draws nothing.
void SelectionLinePainter::DrawSegment(int x0, int y0, int x1, int y1, const DashSegment& segment)
{
    // The canvas's lines leave out their end point, so the segment's own
    // half-open run is exactly what it covers.
    if (y0 == y1)
        m_canvas.DrawLine(segment.begin, y0, segment.end, y1);
    else if (x0 == x1)
        m_canvas.DrawLine(x0, segment.begin, x1, segment.end);
}

void SelectionLinePainter::DrawLine(int x0, int y0, int x1, int y1, int phase)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    const bool horizontal = y0 == y1;
    const int s = horizontal ? x0 : y0;
    const int e = horizontal ? x1 : y1;

    if (phase == kSolidLine) {
        const OverlayFunction saved = m_canvas.GetFunction();
        m_canvas.SetFunction(OverlayFunction::Xor);
        SetColour(kSolidLineGrey);
        DrawSegment(x0, y0, x1, y1, DashSegment{s, e});
        m_canvas.SetFunction(saved);
        return;
    }
    if (m_copyMode) {
        // Copy mode sets no function of its own and paints with the one already on the canvas.
        // White covers the whole run first, so the gaps between the black dashes show white.
        SetColour(kDashWhite);
        DrawSegment(x0, y0, x1, y1, DashSegment{s, e});
        SetColour(kDashBlack);
        for (const DashSegment& dash : DashSegments(s, e, phase))
            DrawSegment(x0, y0, x1, y1, dash);
        return;
    }
    const OverlayFunction saved = m_canvas.GetFunction();
    m_canvas.SetFunction(OverlayFunction::Invert);
    SetColour(kDashBlack);
    for (const DashSegment& dash : DashSegments(s, e, phase))
        DrawSegment(x0, y0, x1, y1, dash);
    m_canvas.SetFunction(saved);
}
