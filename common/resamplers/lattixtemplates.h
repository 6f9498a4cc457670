// The staircase templates of the Lattix engine's anti-aliasing.
//
// What it holds: six size classes i = 0..5 of step patterns L = i + 2
// pixels long. A base pattern is i + 3 wide and 3 high: -2 in row 0 and 1
// in rows 1 and 2 over columns 0..L-1, then -1 (row 1) and 1 (row 2) in
// column L, so it answers 255 (2L + 1) = 510 i + 1275 (the class threshold)
// on a quantised step whose lower edge turns one pixel later. A class has
// n = L / 2 (+1 for odd i) base templates, alike but anchored at (i + 1 -
// b, 1) for b = 0..n-1, each with a 3 x 3 filter that blends the anchor
// with the pixels above and below it: 2 (256 - g), g, g in its middle
// column, g = min(256, 0.9 (1 - (g0' + g1') / 2) 256) from the anchor's
// place along the step (computed in double precision, each cell
// truncated).
//
// Order (it decides ties, the first found wins): the n base templates,
// then their left-right mirrors in the same order, then three quarter
// turns of those 2n in succession (each turn of the previous 2n), 8n in
// all; a quarter turn makes a w x h template h x w, cell (x, y) moving to
// (y, w - 1 - x) and the anchor with it. Filters turn and mirror with
// their patterns.
//
// Built once, on first use, and only read afterwards.
#pragma once

#include <cstdint>
#include <vector>

namespace lattix {

constexpr int kStaircaseClasses = 6;
// The widest template: class 5, 8 x 3.
constexpr int kMaxTemplateCells = 24;
constexpr int kFilterSize = 3;
constexpr int kFilterCells = kFilterSize * kFilterSize;
// A filter's weights sum to about this.
constexpr int kFilterScale = 512;

struct StaircaseTemplate {
    int width = 0;
    int height = 0;
    // The pattern cell that sits on the pixel being tested.
    int anchorX = 0;
    int anchorY = 0;
    // width x height, row by row.
    int8_t pattern[kMaxTemplateCells] = {};
    // 3 x 3, row by row, centred on the pixel.
    int16_t filter[kFilterCells] = {};
};

struct StaircaseClass {
    // 510 i + 1275.
    int threshold = 0;
    std::vector<StaircaseTemplate> templates;
};

// The six classes, class i at index i.
const StaircaseClass* GetStaircaseClasses();

// For tests: the base filter of class i and base index b: the middle
// column's three values, top to bottom.
void BaseFilterColumn(int sizeClass, int base, int column[kFilterSize]);

} // namespace lattix
