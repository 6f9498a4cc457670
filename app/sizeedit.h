// What the new-size panel does to one document when the user edits its
// output size: a value typed into one slot (width, height, resolution), a
// new unit, another aspect mode, or a standard size from the menu. The
// panel calls these for each selected document; they change the size
// settings only, and the panel then tells the views.
#pragma once

#include "foundation/units.h"

class Dimension;
class FilterDoc;

// The aspect choices of the panel, in their order.
enum AspectChoice : int {
    kAspectConstrain = 0, // one side follows the other (modes 1 to 3)
    kAspectStretch = 1,   // mode 0
    kAspectCrop = 2,      // mode 4
};

// An edit of the panel: a value in one slot, or a new unit for the slots
// a unit control governs (both sides of a size pair, or the resolution).
struct SizeEditRequest {
    bool unitChange = false;
    SizeSlot slot = kSlotNone; // the edited slot of a value edit
    UnitCode unit = kUnitNone;
    double value = -1;

    static SizeEditRequest Value(SizeSlot slot, UnitCode unit, double value)
    {
        SizeEditRequest request;
        request.slot = slot;
        request.unit = unit;
        request.value = value;
        return request;
    }
    static SizeEditRequest Unit(UnitCode unit)
    {
        SizeEditRequest request;
        request.unitChange = true;
        request.unit = unit;
        return request;
    }
};

// What a width or height edit of the panel shows: its value (none when the
// edit is empty) and its unit.
struct ShownEdit {
    bool present = false;
    double value = 0;
    UnitCode unit = kUnitNone;
};

// A resolution in pixels per inch and back; a percent resolution is a
// share of the source's.
double ResolutionToPpi(double value, UnitCode unit, double sourcePpi);
double PpiToResolution(double ppi, UnitCode unit, double sourcePpi);

// Applies a value or unit edit:
// - a value edit makes its slot the last edited one (sizes only); a new
//   resolution scales the pixel sizes so that the print size stays; a
//   print value clears the pixel slots and a pixel value the print slots;
//   the slot takes the value; the partner slot of the same pair is
//   expressed in the new unit when it held a value; in a proportional mode
//   the side not edited follows the edited one again;
// - a unit edit expresses the size in the new unit: the pair of that unit
//   takes the current output size for every side that held a value, in
//   either pair; the other pair is cleared; a resolution is converted.
// Then the crop follows the output's proportions when the mode asks for it.
void ApplySizeEdit(FilterDoc& document, const SizeEditRequest& request);

// Sets the mode of the choice. Leaving a proportional mode for stretch or
// crop gives every side that was set a partner: the partner edit's value
// when it shows one in a unit of the partner's pair, else the side's own
// value in proportion to the cropped source (the same value for a percent
// unit).
void ApplyAspectChoice(FilterDoc& document, int choice, const ShownEdit& widthEdit, const ShownEdit& heightEdit);

// A size that is a percent of the same value on both sides ("Original
// Size"): it keeps the aspect mode.
bool IsEqualPercentSize(const Dimension& size);
// Applies a standard size: crop mode (unless an equal percent size), and
// the size in its unit as a print or a pixel size; a print size is turned
// to the orientation of the cropped image. In a unit group with lengths an
// equal percent size is a share of the print size and clears the
// resolution.
void ApplyStandardSizeToDocument(FilterDoc& document, const Dimension& size, UnitGroup sizeGroup);

// The aspect choice of a mode, -1 for a mode the panel does not offer.
int AspectChoiceOfMode(int mode);
