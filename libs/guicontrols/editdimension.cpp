/*
 * Turns one size in pixels, m_referenceSize, into the upper limit of a numeric input in the
 * current unit. SetUnit stores the unit first, because UpdateFormat reads it, and then sets the
 * range by the kind of unit. Neither step changes the stored value or the shown text; the next
 * SetValue clamps to the new range and writes in the new format, so callers set the converted
 * value after SetUnit.
 */
#include "libs/guicontrols/editdimension.h"

#include <cmath>

#include <wx/valtext.h>

#include "foundation/units.h"
#include "libs/guicontrols/usableresolution.h"

namespace {

// The number formats: (minimum integer digits, minimum decimals, decimals).
struct NumberFormat {
    int minIntegerDigits;
    int minDecimals;
    int decimals;
};
constexpr NumberFormat kInitialFormat = {0, 2, 4};
constexpr NumberFormat kLengthFormat = {0, 0, 4};
constexpr NumberFormat kPercentFormat = {0, 1, 2};
constexpr NumberFormat kWholeFormat = {0, 0, 0};

constexpr double kInitialMaximum = 100;
constexpr double kPercentOfWhole = 100;
// The resolution range: pixels per inch that a size of one millionth of
// the base gives.
constexpr double kResolutionScale = 1000000;

bool IsUsableBase(double baseSize)
{
    return std::isfinite(baseSize) && baseSize > 0;
}

} // namespace

knEditDimension::knEditDimension(wxWindow* parent, UnitGroup unitGroup, int referenceSize, bool horizontal)
    : knEditRange(parent, wxID_ANY, kInitialFormat.minIntegerDigits, kInitialFormat.minDecimals,
                  kInitialFormat.decimals, 0, 0, kInitialMaximum, 1),
      m_unit(GetDefaultUnitOfGroup(unitGroup)),
      m_unitGroup(unitGroup),
      m_referenceSize(referenceSize),
      m_bHorizontal(horizontal)
{
    UpdateFormat();
    SetRange(1, referenceSize);
    // The filter acts on the characters typed into the field.
    GetEdit()->SetValidator(wxTextValidator(wxFILTER_NUMERIC));
}

void knEditDimension::UpdateFormat()
{
    NumberFormat format = kWholeFormat;
    // The density group is tested before percent, so kUnitDensityPercent there gets up to four
    // decimals, not two. The :: reaches the free function, which the member GetUnitGroup() hides.
    if (::GetUnitGroup(m_unit) == kGroupLength || m_unitGroup == kGroupDensity)
        format = kLengthFormat;
    else if (IsPercentUnit(m_unit))
        format = kPercentFormat;
    SetFormat(format.minIntegerDigits, format.minDecimals, format.decimals);
}

void knEditDimension::SetUnit(UnitCode unit, double baseSize, double resolution)
{
    m_unit = unit;
    UpdateFormat();
    const double n = m_referenceSize;
    const double ppi = UsableResolution(resolution);
    if (IsPercentUnit(unit)) {
        // A reference of 3000 on a base of 1500 ends the range at 200 percent.
        if (IsUsableBase(baseSize))
            SetRange(0, n * kPercentOfWhole / baseSize);
    } else if (::GetUnitGroup(unit) == kGroupLength) {
        SetRange(0, LengthFromPixels(unit, n, ppi));
    } else if (IsDensityUnit(unit)) {
        // A base of 3000 at 300 pixels per inch allows up to 100000 pixels per inch.
        if (IsUsableBase(baseSize))
            SetRange(1, ConvertDensity(kUnitPixelsPerInch, unit, ppi * kResolutionScale / baseSize));
    } else if (unit == kUnitPixels) {
        SetRange(1, n);
    }
}

// For kUnitInch this is slot 2 when horizontal and 3 when not.
SizeSlot knEditDimension::GetUnitKind() const
{
    return GetSizeSlotOfUnit(m_unit, m_bHorizontal);
}
