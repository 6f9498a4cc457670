// The numeric input of one output-size dimension (a width, a height or a
// resolution) in a measurement unit: the number format and the range
// follow the unit, the value itself is left to the caller to convert.
#pragma once

#include "foundation/units.h"
#include "libs/guicontrols/editrange.h"

class knEditDimension : public knEditRange {
public:
    // The unit starts as the group's default unit; the range is 1 to the
    // reference size (pixels). Horizontal: the width of a width/height pair
    // and a resolution edit; not horizontal: the height.
    knEditDimension(wxWindow* parent, UnitGroup unitGroup, int referenceSize, bool horizontal);

    // Takes the unit and sets the format and the range for it: percent of
    // the base size, the length or the resolution that the reference size
    // gives at the resolution (pixels per inch), or 1 to the reference size
    // in pixels. Without a usable base size (0) the range stays as it was;
    // a zero or broken resolution counts as 96 pixels per inch.
    void SetUnit(UnitCode unit, double baseSize, double resolution);

    UnitCode GetUnit() const { return m_unit; }
    UnitGroup GetUnitGroup() const { return m_unitGroup; }
    int GetReferenceSize() const { return m_referenceSize; }
    bool IsHorizontal() const { return m_bHorizontal; }
    // The output-size slot that the unit's value goes to.
    SizeSlot GetUnitKind() const;

private:
    void UpdateFormat();

    UnitCode m_unit;
    UnitGroup m_unitGroup;
    int m_referenceSize;
    bool m_bHorizontal;
};
