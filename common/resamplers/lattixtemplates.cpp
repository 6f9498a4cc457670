/*
 * Generates step patterns and their blend filters for six size classes and hands out a pointer to
 * the finished list. BuildClass makes the base templates of one class, takes their filters from
 * BaseFilterColumn, and derives all the others with Mirrored and Turned, so a change to a base
 * reaches every template of its class. Data flows one way, from the class number to the table.
 */
#include "common/resamplers/lattixtemplates.h"

#include <algorithm>

namespace lattix {

namespace {

constexpr int kThresholdBase = 1275;
constexpr int kThresholdStep = 510;
constexpr int kPatternHeight = 3;
constexpr int8_t kStepRow = -2;
constexpr int8_t kBodyRow = 1;
constexpr int8_t kTurnAbove = -1;
constexpr int8_t kTurnBelow = 1;
constexpr double kFilterStrength = 0.9;
constexpr double kFilterUnit = 256.0;
constexpr int kQuarterTurns = 3;

int StepLength(int sizeClass)
{
    return sizeClass + 2;
}

// Half the step length, rounded up: an odd step has a middle pixel that needs a base of its own.
// Class 2 (L = 4) gets 2 bases, class 5 (L = 7) gets 3 + 1 = 4.
int BaseCount(int sizeClass)
{
    return StepLength(sizeClass) / 2 + (sizeClass % 2 != 0 ? 1 : 0);
}

// g of base b along a step of length L: the share the anchor keeps, from
// where it lies on the step (g0 at its start, g1 past it). Double
// precision, so that the exact cases stay exact (class 2, b = 0 gives
// 144).
double FilterShare(int length, int base)
{
    const double g1 = 0.5 - static_cast<double>(base + 1) / length;
    const double g0 = 0.5 - static_cast<double>(base) / length;
    // g1 is negative only for the last base of an odd step, which lies across the middle; g0 then
    // counts half and g1 not at all. Class 1, b = 1: g0 = 1/6, g1 = -1/6, g = 0.9 (1 - 1/24) 256 =
    // 220.8.
    const double a = g1 < 0 ? g0 * 0.5 : g0;
    const double b = g1 < 0 ? 0.0 : g1;
    const double g = kFilterStrength * (1.0 - 0.5 * (a + b)) * kFilterUnit;
    return std::min(g, kFilterUnit);
}

StaircaseTemplate Mirrored(const StaircaseTemplate& t)
{
    // Cells are read from t and written to the copy; mirroring in place would overwrite cells that
    // are still to be read.
    StaircaseTemplate m = t;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            m.pattern[y * t.width + (t.width - 1 - x)] = t.pattern[y * t.width + x];
    for (int y = 0; y < kFilterSize; ++y)
        for (int x = 0; x < kFilterSize; ++x)
            m.filter[y * kFilterSize + (kFilterSize - 1 - x)] = t.filter[y * kFilterSize + x];
    m.anchorX = t.width - 1 - t.anchorX;
    return m;
}

// A quarter turn: w x h becomes h x w, cell (x, y) moves to (y, w-1-x).
StaircaseTemplate Turned(const StaircaseTemplate& t)
{
    StaircaseTemplate r = t;
    r.width = t.height;
    r.height = t.width;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            r.pattern[(t.width - 1 - x) * r.width + y] = t.pattern[y * t.width + x];
    for (int y = 0; y < kFilterSize; ++y)
        for (int x = 0; x < kFilterSize; ++x)
            r.filter[(kFilterSize - 1 - x) * kFilterSize + y] = t.filter[y * kFilterSize + x];
    r.anchorX = t.anchorY;
    r.anchorY = t.width - 1 - t.anchorX;
    return r;
}

StaircaseClass BuildClass(int sizeClass)
{
    StaircaseClass c;
    c.threshold = kThresholdStep * sizeClass + kThresholdBase;
    const int length = StepLength(sizeClass);
    const int count = BaseCount(sizeClass);
    std::vector<StaircaseTemplate> bases;
    for (int b = 0; b < count; ++b) {
        StaircaseTemplate t;
        t.width = sizeClass + 3;
        t.height = kPatternHeight;
        for (int x = 0; x < length; ++x) {
            t.pattern[0 * t.width + x] = kStepRow;
            t.pattern[1 * t.width + x] = kBodyRow;
            t.pattern[2 * t.width + x] = kBodyRow;
        }
        t.pattern[1 * t.width + length] = kTurnAbove;
        t.pattern[2 * t.width + length] = kTurnBelow;
        t.anchorX = sizeClass + 1 - b;
        t.anchorY = 1;
        int column[kFilterSize];
        BaseFilterColumn(sizeClass, b, column);
        for (int y = 0; y < kFilterSize; ++y)
            t.filter[y * kFilterSize + 1] = static_cast<int16_t>(column[y]);
        bases.push_back(t);
    }
    std::vector<StaircaseTemplate> set = bases;
    // Walks bases rather than set, because push_back may move the elements of set and leave t
    // dangling.
    for (const StaircaseTemplate& t : bases)
        set.push_back(Mirrored(t));
    c.templates = set;
    // The set is turned in place, so each pass adds 90 degrees to the one before. The anchor (3,
    // 1) of class 2's first base goes to (1, 1), (1, 1) and (1, 3).
    for (int turn = 0; turn < kQuarterTurns; ++turn) {
        for (StaircaseTemplate& t : set)
            t = Turned(t);
        c.templates.insert(c.templates.end(), set.begin(), set.end());
    }
    return c;
}

} // namespace

void BaseFilterColumn(int sizeClass, int base, int column[kFilterSize])
{
    const double g = FilterShare(StepLength(sizeClass), base);
    // Truncation can leave the sum just short of 512: class 2, b = 0 gives 224 + 144 + 144 = 512,
    // class 0 gives 166 + 172 + 172 = 510.
    column[0] = static_cast<int>(2.0 * (kFilterUnit - g));
    column[1] = static_cast<int>(g);
    column[2] = static_cast<int>(g);
}

const StaircaseClass* GetStaircaseClasses()
{
    // The language lets one thread run this initialiser while others wait; the vector is const, so
    // the returned pointer stays valid.
    static const std::vector<StaircaseClass> classes = [] {
        std::vector<StaircaseClass> list;
        for (int i = 0; i < kStaircaseClasses; ++i)
            list.push_back(BuildClass(i));
        return list;
    }();
    return classes.data();
}

} // namespace lattix
