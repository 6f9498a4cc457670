// Arithmetic of the navigator control that needs no window: where the panes
// and split bars of a preview window lie, which split a pointer is over,
// the scroll-bar values and the centre a scroll position asks for, the zoom
// choice's levels, and the row of the render-progress line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry.h"

// Gap between a pane and the split bar on either side of it.
constexpr int kPaneGap = 3;
// Width of a split bar in pixels.
constexpr int kSplitBarWidth = 6;
// How far from a split line (in pixels) a pointer still grabs it.
constexpr int kSplitHitDistance = 9;

// The rectangle of pane record i of a window of client size w x h, whose
// records begin at the given fractions of the width.
IntRect PaneRectangle(const std::vector<float>& fractions, size_t i, int w, int h);
// The split bar before record i (i >= 1).
IntRect SplitBarRectangle(const std::vector<float>& fractions, size_t i, int w, int h);
// The pixel column of the split before record i.
int SplitColumn(const std::vector<float>& fractions, size_t i, int w);
// The first split within reach of x, or -1.
int FindSplitAt(const std::vector<float>& fractions, int x, int w);
// The fraction a split drag gives, held within 0 ... 1.
float SplitFractionForDrag(int splitStartX, int screenX, int screenStartX, int w);
// The first record whose pane contains (x, y), else 0.
size_t PaneRecordAt(const std::vector<float>& fractions, int x, int y, int w, int h);

struct ScrollBarValues {
    int position = 0;
    int thumb = 0;
    int range = 0;
    int page = 0;
    bool operator==(const ScrollBarValues& o) const
    {
        return position == o.position && thumb == o.thumb && range == o.range && page == o.page;
    }
};
// One axis: visible start v (output fraction), window side, output side, zoom.
ScrollBarValues ScrollBarFor(double visibleStart, uint32_t windowSide, uint32_t outputSide, double zoom);
// The centre (output fraction) that a scroll position asks for, or the keep
// marker when the bar has no range.
double CentreForScroll(int position, int thumb, int range);

// The zoom choice.
constexpr int kZoomLevelCount = 9;
extern const double kZoomLevels[kZoomLevelCount];
// "25%" ... "400%".
std::string ZoomLevelLabel(double level);
// The entry whose level truncates to 1 (100%).
int DefaultZoomEntry();

// The row of the render-progress line for h finished rows.
int ProgressRow(int rowsDone, double zoom, double visibleTop);

// Whether drawing a rectangle of an image converts only that part: when the
// image's area over the part's area (integer division) exceeds 2.
bool DrawsOnlyPart(int64_t imageArea, int64_t partArea);
