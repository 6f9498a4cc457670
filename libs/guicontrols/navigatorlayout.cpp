/*
 * Turns pane fractions, pointer positions and scroll values into pixels, and pixels back into
 * fractions, without touching a window. SplitColumn is the base of the pane, bar and hit-test
 * functions, so what is drawn and what can be grabbed agree. ScrollBarFor and CentreForScroll are
 * the two directions of the scroll-bar conversion.
 */
#include "libs/guicontrols/navigatorlayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "libs/guicontrols/imgnavbase.h"
#include "libs/guicontrols/selectiongeometry.h"

const double kZoomLevels[kZoomLevelCount] = {0.25, 0.5, 1, 1.25, 1.5, 1.75, 2, 3, 4};

namespace {

// An index past the last record means the right edge of the window.
float FractionOf(const std::vector<float>& fractions, size_t i)
{
    return i < fractions.size() ? fractions[i] : 1.0f;
}

}  // namespace

int SplitColumn(const std::vector<float>& fractions, size_t i, int w)
{
    return ClampToInt(static_cast<double>(w) * FractionOf(fractions, i));
}

// With fractions 0 and 0.5 and w = 200, the panes span columns 0 to 96 and 103 to 199, and the bar
// fills 97 to 102.
IntRect PaneRectangle(const std::vector<float>& fractions, size_t i, int w, int h)
{
    const int left = i == 0 ? 0 : SplitColumn(fractions, i, w) + kPaneGap;
    const int right = i + 1 >= fractions.size() ? w : SplitColumn(fractions, i + 1, w) - kPaneGap;
    return IntRect(left, 0, right - left, h);
}

IntRect SplitBarRectangle(const std::vector<float>& fractions, size_t i, int w, int h)
{
    const int previousRight = SplitColumn(fractions, i, w) - kPaneGap;
    return IntRect(previousRight, 0, kSplitBarWidth, h);
}

int FindSplitAt(const std::vector<float>& fractions, int x, int w)
{
    for (size_t i = 1; i < fractions.size(); ++i)
        if (std::abs(static_cast<int64_t>(x) - SplitColumn(fractions, i, w)) <= kSplitHitDistance)
            return static_cast<int>(i);
    return -1;
}

// Start column 100, pointer moved from 500 to 550, w = 200: 150 / 200 gives 0.75.
float SplitFractionForDrag(int splitStartX, int screenX, int screenStartX, int w)
{
    if (w <= 0)
        return 0;
    const double f = (static_cast<double>(splitStartX) + screenX - screenStartX) / w;
    return static_cast<float>(std::min(std::max(f, 0.0), 1.0));
}

size_t PaneRecordAt(const std::vector<float>& fractions, int x, int y, int w, int h)
{
    for (size_t i = 0; i < fractions.size(); ++i)
        if (RectContains(PaneRectangle(fractions, i, w, h), IntPoint(x, y)))
            return i;
    return 0;
}

ScrollBarValues ScrollBarFor(double visibleStart, uint32_t windowSide, uint32_t outputSide, double zoom)
{
    ScrollBarValues values;
    const double zoomed = static_cast<double>(outputSide) * zoom;
    values.position = ClampToInt(zoomed * visibleStart);
    values.thumb = ClampToInt(windowSide);
    values.range = ClampToInt(zoomed);
    values.page = values.thumb;
    return values;
}

// Position 500, thumb 400 and range 2000 give (500 + 200) / 2000 = 0.35.
double CentreForScroll(int position, int thumb, int range)
{
    if (range <= 0)
        return kKeepCentre;
    return (static_cast<double>(position) + thumb / 2) / range;
}

std::string ZoomLevelLabel(double level)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.0f", level * 100);
    return std::string(number) + "%";
}

// 0.25 and 0.5 truncate to 0, so entry 2 is the first match; 1.25 would match too but comes later.
int DefaultZoomEntry()
{
    for (int i = 0; i < kZoomLevelCount; ++i)
        if (static_cast<int>(kZoomLevels[i]) == 1)
            return i;
    return 0;
}

int ProgressRow(int rowsDone, double zoom, double visibleTop)
{
    return ClampToInt((rowsDone - 2) * zoom + visibleTop);
}

// Areas 1000 and 333 give 3 and so true; 1000 and 334 give 2 and so false.
bool DrawsOnlyPart(int64_t imageArea, int64_t partArea)
{
    return partArea > 0 && imageArea / partArea > 2;
}
