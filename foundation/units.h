// Measurement units of output sizes: the unit codes and their groups, the
// six output-size value slots, length and resolution conversion, the
// aspect-preserving fit and the unit names.
#pragma once

#include <cstdint>

#include <wx/string.h>

// Stored files and settings hold the numbers; UnitFromNumber reads one.
enum UnitCode : int {
    kUnitPercent = 0,      // of the pixel size
    kUnitPixels = 1,
    kUnitPrintPercent = 2, // of the print size
    kUnitInch = 3,
    kUnitMillimetre = 4,
    kUnitCentimetre = 5,
    kUnitPica = 6,
    kUnitPoint = 7,
    kUnitPixelsPerInch = 8,
    kUnitPixelsPerCm = 9,
    kUnitDensityPercent = 10, // of the resolution
    kUnitNone = 11,
};

// Groups: 0 pixel, 1 length, 2 resolution, 3 every unit below 8 (pixel
// and length units together), 4 none.
enum UnitGroup : int {
    kGroupPixel = 0,
    kGroupLength = 1,
    kGroupDensity = 2,
    kGroupPixelAndLength = 3,
    kGroupNone = 4,
};

// Slots of the six values of an output size: group * 2 for the horizontal
// value, group * 2 + 1 for the vertical one.
enum SizeSlot : int {
    kSlotPixelWidth = 0,
    kSlotPixelHeight = 1,
    kSlotPrintWidth = 2,
    kSlotPrintHeight = 3,
    kSlotDensityX = 4,
    kSlotDensityY = 5,
    kSlotNone = 6,
};

// Whether a stored number is a unit code (0-10; kUnitNone is none).
bool IsValidUnit(int number);
// The unit of a stored number; kUnitNone for a number that is no unit.
UnitCode UnitFromNumber(int number);

// A code outside the enumeration (none, or a cast of a bad number) is in
// group 4 and no kind, and has slot 6.
UnitGroup GetUnitGroup(UnitCode unit);
bool IsUnitInGroup(UnitCode unit, UnitGroup group);
// 0 gives pixels, 1 inch, 2 pixels per inch, 3 percent of the print size;
// any other group counts as 0.
UnitCode GetDefaultUnitOfGroup(UnitGroup group);
UnitCode GetDefaultPixelUnit();
UnitCode GetDefaultLengthUnit();
UnitCode GetDefaultDensityUnit();

bool IsPercentUnit(UnitCode unit);
bool IsAbsoluteUnit(UnitCode unit);
bool IsDensityUnit(UnitCode unit);

SizeSlot GetSizeSlotOfUnit(UnitCode unit, bool horizontal);
UnitGroup GetSizeSlotGroup(SizeSlot slot);
bool IsHorizontalSlot(SizeSlot slot);
SizeSlot GetPartnerSlot(SizeSlot slot);
SizeSlot GetPixelPrintPartnerSlot(SizeSlot slot);

// The unit group offered for output sizes; 3 until the application sets
// it (4 reads as 3).
UnitGroup GetSizeUnitGroup();
void SetSizeUnitGroup(UnitGroup group);

// Percent of a whole; 0 of a whole of 0.
double ToPercent(double whole, double part);
double FromPercent(double whole, double percent);
// A length in inches; 0 for a code that is no length.
double ToInches(UnitCode unit, double value);
double ConvertLength(UnitCode fromUnit, UnitCode toUnit, double value);
// Between pixels per inch and pixels per centimetre; a from-code that is no
// resolution counts as pixels per inch.
double ConvertDensity(UnitCode fromUnit, UnitCode toUnit, double value);
// The length of a number of pixels at a resolution (0 without one).
double LengthFromPixels(UnitCode toUnit, double pixels, double pixelsPerInch);

// Scales the size to the largest one of the same aspect inside the box;
// with onlyIfLarger a size that already fits stays. A size with a side of
// 0 has no aspect and stays as it is.
void FitKeepAspect(double& width, double& height, double boxWidth, double boxHeight, bool onlyIfLarger);
void FitKeepAspectInt(int& width, int& height, int boxWidth, int boxHeight, bool onlyIfLarger);

class PixelFormat;
// width x height x bits per pixel / 8, rounded; in floating point so that
// huge images do not overflow.
uint64_t GetImageByteSize(int width, int height, const PixelFormat& format);

// The long names are translated, the short ones ("%", "dpi") are not.
wxString GetUnitName(UnitCode unit, bool shortName);

// The units a unit chooser of the group lists, in order: percent units
// only with the flag and then only once (in group 3 percent of the print
// size replaces percent of the pixel size). Returns the count written.
int GetUnitChoices(UnitGroup group, bool withPercent, UnitCode units[kUnitNone]);
