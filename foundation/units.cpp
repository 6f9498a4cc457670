#include "foundation/units.h"

#include "foundation/pixelformat.h"

#include <cmath>

#include "foundation/translate.h"

namespace {

UnitGroup g_sizeUnitGroup = kGroupNone;

// Lengths per inch of the length units; 0 for the others.
double LengthsPerInch(UnitCode unit)
{
    switch (unit) {
    case kUnitInch:
        return 1.0;
    case kUnitMillimetre:
        return 25.4;
    case kUnitCentimetre:
        return 2.54;
    case kUnitPica:
        return 6.0;
    case kUnitPoint:
        return 72.0;
    default:
        return 0.0;
    }
}

int RoundSide(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

} // namespace

UnitGroup GetUnitGroup(UnitCode unit)
{
    if (unit == kUnitPercent || unit == kUnitPixels)
        return kGroupPixel;
    if (unit >= kUnitPrintPercent && unit <= kUnitPoint)
        return kGroupLength;
    if (unit >= kUnitPixelsPerInch && unit <= kUnitDensityPercent)
        return kGroupDensity;
    return kGroupNone;
}

bool IsUnitInGroup(UnitCode unit, UnitGroup group)
{
    if (group == kGroupPixelAndLength)
        return unit >= 0 && unit < kUnitPixelsPerInch;
    return GetUnitGroup(unit) == group;
}

UnitCode GetDefaultUnitOfGroup(UnitGroup group)
{
    switch (group) {
    case kGroupLength:
        return kUnitInch;
    case kGroupDensity:
        return kUnitPixelsPerInch;
    case kGroupPixelAndLength:
        return kUnitPrintPercent;
    default:
        return kUnitPixels;
    }
}

UnitCode GetDefaultPixelUnit()
{
    return kUnitPixels;
}

UnitCode GetDefaultLengthUnit()
{
    return kUnitInch;
}

UnitCode GetDefaultDensityUnit()
{
    return kUnitPixelsPerInch;
}

bool IsValidUnit(int number)
{
    return number >= 0 && number < kUnitNone;
}

UnitCode UnitFromNumber(int number)
{
    return IsValidUnit(number) ? static_cast<UnitCode>(number) : kUnitNone;
}

bool IsPercentUnit(UnitCode unit)
{
    return unit == kUnitPercent || unit == kUnitPrintPercent || unit == kUnitDensityPercent;
}

bool IsAbsoluteUnit(UnitCode unit)
{
    return !IsPercentUnit(unit);
}

bool IsDensityUnit(UnitCode unit)
{
    return unit >= kUnitPixelsPerInch && unit <= kUnitDensityPercent;
}

SizeSlot GetSizeSlotOfUnit(UnitCode unit, bool horizontal)
{
    const UnitGroup group = GetUnitGroup(unit);
    if (group > kGroupDensity)
        return kSlotNone;
    return static_cast<SizeSlot>(group * 2 + (horizontal ? 0 : 1));
}

UnitGroup GetSizeSlotGroup(SizeSlot slot)
{
    if (slot == kSlotPrintWidth || slot == kSlotPrintHeight)
        return kGroupLength;
    if (slot == kSlotDensityX || slot == kSlotDensityY)
        return kGroupDensity;
    return kGroupPixel;
}

bool IsHorizontalSlot(SizeSlot slot)
{
    return slot % 2 == 0;
}

SizeSlot GetPartnerSlot(SizeSlot slot)
{
    if (slot < kSlotPixelWidth || slot > kSlotDensityY)
        return slot;
    return static_cast<SizeSlot>(slot ^ 1);
}

SizeSlot GetPixelPrintPartnerSlot(SizeSlot slot)
{
    switch (slot) {
    case kSlotPixelWidth:
        return kSlotPrintWidth;
    case kSlotPixelHeight:
        return kSlotPrintHeight;
    case kSlotPrintWidth:
        return kSlotPixelWidth;
    case kSlotPrintHeight:
        return kSlotPixelHeight;
    default:
        return slot;
    }
}

UnitGroup GetSizeUnitGroup()
{
    return g_sizeUnitGroup == kGroupNone ? kGroupPixelAndLength : g_sizeUnitGroup;
}

void SetSizeUnitGroup(UnitGroup group)
{
    g_sizeUnitGroup = group;
}

double ToPercent(double whole, double part)
{
    if (whole == 0)
        return 0;
    return part * 100.0 / whole;
}

double FromPercent(double whole, double percent)
{
    return whole * percent / 100.0;
}

double ToInches(UnitCode unit, double value)
{
    const double perInch = LengthsPerInch(unit);
    return perInch > 0 ? value / perInch : 0.0;
}

double ConvertLength(UnitCode fromUnit, UnitCode toUnit, double value)
{
    const double perInch = LengthsPerInch(toUnit);
    return ToInches(fromUnit, value) * (perInch > 0 ? perInch : 1.0);
}

double ConvertDensity(UnitCode fromUnit, UnitCode toUnit, double value)
{
    if (!IsDensityUnit(fromUnit))
        fromUnit = kUnitPixelsPerInch;
    if (fromUnit == toUnit)
        return value;
    if (fromUnit == kUnitPixelsPerInch)
        return value / 2.54;
    return value * 2.54;
}

double LengthFromPixels(UnitCode toUnit, double pixels, double pixelsPerInch)
{
    if (!(pixelsPerInch > 0))
        return 0;
    return ConvertLength(kUnitInch, toUnit, pixels / pixelsPerInch);
}

void FitKeepAspect(double& width, double& height, double boxWidth, double boxHeight, bool onlyIfLarger)
{
    if (width == 0 || height == 0)
        return;
    if (onlyIfLarger && width <= boxWidth && height <= boxHeight)
        return;
    const double heightAtBoxWidth = boxWidth * height / width;
    if (heightAtBoxWidth <= boxHeight) {
        width = boxWidth;
        height = heightAtBoxWidth;
    } else {
        width = boxHeight * width / height;
        height = boxHeight;
    }
}

void FitKeepAspectInt(int& width, int& height, int boxWidth, int boxHeight, bool onlyIfLarger)
{
    if (width == 0 || height == 0)
        return;
    if (onlyIfLarger && width <= boxWidth && height <= boxHeight)
        return;
    const double heightAtBoxWidth = static_cast<double>(boxWidth) * height / width;
    if (heightAtBoxWidth <= boxHeight) {
        height = RoundSide(heightAtBoxWidth);
        width = boxWidth;
    } else {
        width = RoundSide(static_cast<double>(boxHeight) * width / height);
        height = boxHeight;
    }
}

wxString GetUnitName(UnitCode unit, bool shortName)
{
    struct Names {
        const char* longName;
        const char* shortName;
    };
    static const Names kNames[] = {
        {"percent", "%"},     {"pixels", "pixels"},      {"percent", "%"},    {"inch", "inch"},
        {"mm", "mm"},         {"cm", "cm"},              {"pica", "pica"},    {"point", "point"},
        {"pixels/inch", "dpi"}, {"pixels/cm", "dpcm"}, {"percent", "%"},
    };
    if (!IsValidUnit(unit))
        return wxString();
    return shortName ? wxString(kNames[unit].shortName) : TranslateText(kNames[unit].longName);
}

int GetUnitChoices(UnitGroup group, bool withPercent, UnitCode units[kUnitNone])
{
    int count = 0;
    if (group == kGroupPixelAndLength && withPercent)
        units[count++] = kUnitPrintPercent;
    for (int number = 0; number < kUnitNone; ++number) {
        const UnitCode unit = static_cast<UnitCode>(number);
        if (!IsUnitInGroup(unit, group))
            continue;
        if (IsPercentUnit(unit) && (!withPercent || group == kGroupPixelAndLength))
            continue;
        units[count++] = unit;
    }
    return count;
}

uint64_t GetImageByteSize(int width, int height, const PixelFormat& format)
{
    double bytes = static_cast<double>(width) * static_cast<double>(height) *
                   static_cast<double>(format.GetBitsPerPixel()) / 8.0;
    if (!(bytes > 0))
        return 0;
    return static_cast<uint64_t>(bytes + 0.5);
}
