// The small line painter of the selection rectangle and the render-progress
// line: solid lines exclusive-or grey, and dashed lines that march with a
// phase, either white with black dashes (copy mode) or inverted dashes.
// It paints on an OverlayCanvas for the length of one paint.
#pragma once

#include <cstdint>
#include <vector>

#include "libs/guicontrols/overlaycanvas.h"

constexpr int kDashPeriod = 8;
constexpr int kDashLength = 4;
// The phase of a solid line.
constexpr int kSolidLine = -1;
constexpr uint32_t kSolidLineGrey = 0x808080;
constexpr uint32_t kDashWhite = 0xFFFFFF;
constexpr uint32_t kDashBlack = 0x000000;
// A colour that no request uses, so that the first SetColour always sets a pen.
constexpr uint32_t kNoPenColour = 0xFE00FE;

// A half-open run [begin, end) along a line.
struct DashSegment {
    int begin;
    int end;
    bool operator==(const DashSegment& o) const { return begin == o.begin && end == o.end; }
};

// The dashes of a line from s to e (s <= e): starts from s - (phase % 8)
// in steps of 8, each dash [max(start, s), min(start + 4, e)) when not empty.
std::vector<DashSegment> DashSegments(int s, int e, int phase);

class SelectionLinePainter {
public:
    SelectionLinePainter(OverlayCanvas& canvas, bool copyMode);
    ~SelectionLinePainter();
    SelectionLinePainter(const SelectionLinePainter&) = delete;
    SelectionLinePainter& operator=(const SelectionLinePainter&) = delete;

    void SetColour(uint32_t rgb);
    // Phase kSolidLine draws a solid grey exclusive-or line.
    void DrawLine(int x0, int y0, int x1, int y1, int phase);
    // Restores the canvas's function and leaves it without a pen.
    void Finish();

private:
    void DrawSegment(int x0, int y0, int x1, int y1, const DashSegment& segment);

    uint32_t m_colour = kNoPenColour;
    OverlayCanvas& m_canvas;
    bool m_copyMode;
    OverlayFunction m_savedFunction;
    bool m_finished = false;
};
