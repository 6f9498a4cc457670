// The document's size and method in words, for the proposed names of resize
// profiles: "1600 pixels x 1200 pixels @ 300 dpi", "Lanczos (Sharp)".
// Numbers are written in the user's locale with trailing zeros dropped.
#include "common/filter.h"
#include "common/filterdoc.h"
#include "foundation/numbertext.h"
#include "foundation/translate.h"
#include "foundation/units.h"

namespace {

// Decimals of sizes and resolutions in a summary, at most; pixels have none.
constexpr int kSummaryDecimals = 4;
// Decimals of a slider value in a method summary, at most.
constexpr int kSettingDecimals = 2;

wxString Number(double value, int decimals)
{
    return FormatNumberText(1, 0, decimals, false, value);
}

// "50%" directly behind the number for a percent unit, else the number, a
// blank and the unit's long name.
wxString WithUnit(const wxString& number, int unit)
{
    const UnitCode code = UnitFromNumber(unit);
    if (IsPercentUnit(code))
        return number + "%";
    return number + " " + GetUnitName(code, false);
}

wxString StoredSlot(const FilterDoc& document, int slot)
{
    const int unit = document.GetUnit(slot);
    return WithUnit(Number(document.GetValue(slot), unit == kUnitPixels ? 0 : kSummaryDecimals), unit);
}

// One side: its own slot as stored, else its size computed from the other
// side's absolute setting, else nothing.
wxString SideSummary(const FilterDoc& document, bool horizontal)
{
    const SizeSlot pixelSlot = horizontal ? kSlotPixelWidth : kSlotPixelHeight;
    const SizeSlot printSlot = horizontal ? kSlotPrintWidth : kSlotPrintHeight;
    const SizeSlot otherPixelSlot = GetPartnerSlot(pixelSlot);
    const SizeSlot otherPrintSlot = GetPartnerSlot(printSlot);
    if (document.IsSet(pixelSlot))
        return StoredSlot(document, pixelSlot);
    if (document.IsSet(printSlot))
        return StoredSlot(document, printSlot);

    const int otherPixelUnit = document.GetUnit(otherPixelSlot);
    if (document.IsSet(otherPixelSlot) && !IsPercentUnit(UnitFromNumber(otherPixelUnit))) {
        uint32_t width = 0;
        uint32_t height = 0;
        document.GetOutputPixelSize(width, height);
        return WithUnit(Number(horizontal ? width : height, 0), otherPixelUnit);
    }
    const int otherPrintUnit = document.GetUnit(otherPrintSlot);
    if (document.IsSet(otherPrintSlot) && !IsPercentUnit(UnitFromNumber(otherPrintUnit))) {
        double width = 0;
        double height = 0;
        document.GetOutputPrintSize(&width, otherPrintUnit, &height, otherPrintUnit);
        return WithUnit(Number(horizontal ? width : height, kSummaryDecimals), otherPrintUnit);
    }
    return wxString();
}

} // namespace

wxString FilterDoc::GetSizeSummary() const
{
    const wxString width = SideSummary(*this, true);
    const wxString height = SideSummary(*this, false);
    wxString text;
    if (!width.empty() && !height.empty())
        text = width + " x " + height;
    else
        text = width.empty() ? height : width;

    if (IsSet(kSlotDensityX)) {
        const int unit = GetUnit(kSlotDensityX);
        if (!text.empty())
            text += " @ ";
        text += Number(GetValue(kSlotDensityX), kSummaryDecimals);
        if (unit != kUnitDensityPercent)
            text += " ";
        text += GetUnitName(UnitFromNumber(unit), true);
    }
    return text.empty() ? wxString("100%") : text;
}

wxString FilterDoc::GetMethodSummary() const
{
    const Filter* method = GetFilter();
    if (!method)
        return wxString();
    for (const amMethodPreset* preset : method->GetAllPresets()) {
        if (preset->Matches(*method))
            return method->GetName() + " (" + preset->GetDisplayName() + ")";
    }

    wxString text = method->GetName() + "(";
    for (int i = 0; i < method->GetSettingCount(); ++i) {
        const FilterSettingInfo* info = method->GetSetting(i)->GetInfo();
        if (!info)
            continue;
        const int state = method->GetSettingState(i);
        wxString item;
        if (info->kind == kSettingSlider && state == kSettingOn)
            item = Number(method->GetSettingValue(i), kSettingDecimals);
        else if (info->kind == kSettingCheckBox && state == kSettingOn)
            item = TranslateText(method->IsSettingOn(i) ? "Yes" : "No");
        else if (info->kind == kSettingGroupWithSwitch && state == kSettingOff)
            item = TranslateText("Yes");
        else
            continue;
        text += wxString::Format("%s:%s", info->GetShortKey(), item) + ", ";
    }
    if (text.EndsWith(", "))
        text.RemoveLast(2);
    return text + ")";
}
