/*
 * Reduces the sizes, resolutions and aspect choices of the selected documents to the single set of
 * values a panel can show. GatherShownSize first settles which pair to show, then one unit for it,
 * and only then reads the numbers in that unit, because values can be compared only in a common
 * unit. A disagreement about the unit empties the values, and a disagreement about one value
 * empties that value alone. The remaining functions work out the output's size in memory and the
 * texts and button that go with it.
 */
#include "app/sizedisplay.h"

#include <algorithm>
#include <cmath>

#include "app/sizeedit.h"
#include "common/filterdoc.h"
#include "foundation/numbertext.h"
#include "foundation/pixelformat.h"
#include "foundation/translate.h"

namespace {

// Formats of fewer bits are held as 24-bit pixels.
constexpr int kMinimumCountedBits = 24;
// Values this close count as the same.
constexpr double kSameValueTolerance = 1e-9;

// The tolerance is relative above 1 and absolute below: around 3000 two values may differ by
// 0.000003, around 0.5 by 0.000000001. This absorbs rounding from unit conversions.
bool SameValue(double a, double b)
{
    return std::fabs(a - b) <= kSameValueTolerance * std::max(1.0, std::fabs(a));
}

// The unit of a pair of slots: the one its sides carry (a side without
// one takes its partner's), the fallback when neither has one. Two sides
// with different units clear the flag.
UnitCode PairUnit(const FilterDoc& document, SizeSlot horizontal, UnitGroup group, UnitCode fallback,
                  bool& consistent)
{
    const UnitCode width = UnitFromNumber(document.GetUnit(horizontal));
    const UnitCode height = UnitFromNumber(document.GetUnit(GetPartnerSlot(horizontal)));
    const bool hasWidth = IsUnitInGroup(width, group);
    const bool hasHeight = IsUnitInGroup(height, group);
    if (hasWidth && hasHeight && width != height)
        consistent = false;
    // The width's unit wins even when the two differ, so the caller must look at the flag as well
    // as the result. The flag is only ever cleared here, so it has to start as true.
    if (hasWidth)
        return width;
    return hasHeight ? height : fallback;
}

// Shows the documents' common value, or none.
void Gather(const std::vector<double>& values, bool sameUnit, bool& has, double& value)
{
    has = sameUnit && !values.empty();
    // Each value is compared with the first one, not with its neighbour, so small differences
    // cannot add up along the list.
    for (double v : values)
        has = has && SameValue(v, values.front());
    value = has ? values.front() : 0;
}

} // namespace

bool ShowsPrintPair(const FilterDoc& document, UnitGroup sizeGroup, UnitCode sizeUnit)
{
    if (sizeGroup == kGroupLength)
        return true;
    if (sizeGroup == kGroupPixel)
        return false;
    // Reached only with a unit group that is neither lengths alone nor pixels alone. One side set
    // is enough, and a document with both pairs set shows its print size.
    if (document.IsSet(kSlotPrintWidth) || document.IsSet(kSlotPrintHeight))
        return true;
    if (document.IsSet(kSlotPixelWidth) || document.IsSet(kSlotPixelHeight))
        return false;
    return !IsUnitInGroup(sizeUnit, kGroupPixel);
}

ShownSizeValues GatherShownSize(const std::vector<FilterDoc*>& documents, UnitGroup sizeGroup,
                                UnitCode sizeControlUnit, UnitCode resolutionControlUnit)
{
    ShownSizeValues shown;
    if (documents.empty())
        return shown;

    // The first document sets the expectation. As soon as another one differs, the documents no
    // longer decide, and the size control's unit picks the pair for all of them.
    bool print = ShowsPrintPair(*documents.front(), sizeGroup, sizeControlUnit);
    for (const FilterDoc* document : documents) {
        if (ShowsPrintPair(*document, sizeGroup, sizeControlUnit) != print) {
            print = !IsUnitInGroup(sizeControlUnit, kGroupPixel);
            break;
        }
    }
    shown.printPair = print;
    const UnitGroup pairGroup = print ? kGroupLength : kGroupPixel;
    const SizeSlot widthSlot = print ? kSlotPrintWidth : kSlotPixelWidth;
    // The control's unit may belong to the other pair, such as pixels when the print size is
    // shown; then the group's default unit takes its place.
    const UnitCode sizeFallback =
        IsUnitInGroup(sizeControlUnit, pairGroup) ? sizeControlUnit : GetDefaultUnitOfGroup(pairGroup);

    // One unit serves width and height: a unit that differs anywhere
    // empties both.
    bool sameUnit = true;
    const UnitCode unit = PairUnit(*documents.front(), widthSlot, pairGroup, sizeFallback, sameUnit);
    // The order of the operands matters: PairUnit may clear sameUnit during the call, and the flag
    // is read afterwards. With a width in one unit and a height in another, the returned unit can
    // equal the expected one, and only the cleared flag tells the difference. The flag also
    // carries an earlier mismatch through the loop.
    for (const FilterDoc* document : documents)
        sameUnit = PairUnit(*document, widthSlot, pairGroup, sizeFallback, sameUnit) == unit && sameUnit;
    shown.sizeUnit = sameUnit ? unit : sizeFallback;

    std::vector<double> widths, heights, resolutions;
    for (const FilterDoc* document : documents) {
        double w = 0, h = 0;
        if (print)
            document->GetOutputPrintSize(&w, shown.sizeUnit, &h, shown.sizeUnit);
        else
            document->GetOutputPixelDimensions(&w, shown.sizeUnit, &h, shown.sizeUnit);
        widths.push_back(w);
        heights.push_back(h);
    }
    // If the units differ, the numbers just read were taken in the fallback unit, and Gather drops
    // them. Width and height are judged separately, so documents of equal width but different
    // heights still show the width.
    Gather(widths, sameUnit, shown.hasWidth, shown.width);
    Gather(heights, sameUnit, shown.hasHeight, shown.height);

    // Depends on the unit group, not on the pair shown: a group with both kinds of units offers
    // the resolution even while the pixel size is shown.
    shown.offersResolution = sizeGroup != kGroupPixel;
    if (shown.offersResolution) {
        const UnitCode densityFallback = IsUnitInGroup(resolutionControlUnit, kGroupDensity)
                                             ? resolutionControlUnit
                                             : GetDefaultUnitOfGroup(kGroupDensity);
        bool sameDensityUnit = true;
        const UnitCode densityUnit =
            PairUnit(*documents.front(), kSlotDensityX, kGroupDensity, densityFallback, sameDensityUnit);
        // Same pattern as for the size unit, with the flag read after the call that may clear it.
        for (const FilterDoc* document : documents)
            sameDensityUnit =
                PairUnit(*document, kSlotDensityX, kGroupDensity, densityFallback, sameDensityUnit) == densityUnit &&
                sameDensityUnit;
        shown.resolutionUnit = sameDensityUnit ? densityUnit : densityFallback;
        for (const FilterDoc* document : documents) {
            double r = 0;
            document->GetOutputResolution(&r, shown.resolutionUnit);
            resolutions.push_back(r);
        }
        Gather(resolutions, sameDensityUnit, shown.hasResolution, shown.resolution);
    }

    shown.aspectChoice = AspectChoiceOfMode(documents.front()->GetMode());
    for (const FilterDoc* document : documents)
        if (AspectChoiceOfMode(document->GetMode()) != shown.aspectChoice)
            shown.aspectChoice = -1;
    return shown;
}

uint64_t GetOutputByteSize(FilterDoc& document)
{
    uint32_t width = 0, height = 0;
    document.GetOutputPixelSize(width, height);
    PixelFormat format = document.GetSourcePixelFormat();
    // Changes only the format used for counting: a 1000 x 800 output from an 8-bit source counts
    // as 1000 * 800 * 3 = 2400000 bytes.
    if (format.GetBitsPerPixel() < kMinimumCountedBits)
        format = PixelFormat(kPixelFormatRgb24);
    return GetImageByteSize(static_cast<int>(width), static_cast<int>(height), format);
}

// The byte count is ignored unless a single document is shown, so callers may pass any value for
// several.
wxString FormatNewSizeTitle(bool single, uint64_t bytes)
{
    wxString title = TranslateText("New size");
    if (single)
        title << " (" << FormatByteSize(bytes) << ")";
    return title;
}

bool ShouldShowAdjustButton(int documentCount, int mode)
{
    return documentCount == 1 && mode == kSizeModeCrop;
}
