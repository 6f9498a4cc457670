// A choice control listing the units of one unit group by their long
// names.
#pragma once

#include <wx/choice.h>

#include "foundation/units.h"

class knUnitCtrl : public wxChoice {
public:
    // Percent units are listed only with the flag. The group's default unit
    // is selected.
    knUnitCtrl(wxWindow* parent, UnitGroup group, bool withPercent);

    UnitGroup GetGroup() const { return m_group; }
    // The selected unit; kUnitNone when nothing is selected.
    UnitCode GetUnit() const;
    // kUnitNone clears the selection; a unit of another group selects the
    // group's default unit. A unit of the group that is not listed (a
    // percent unit without the flag) selects the default unit, or the first
    // entry when that is not listed either.
    void SetUnit(UnitCode unit);
    // The output-size slot of the selected unit; kSlotNone when nothing is
    // selected.
    SizeSlot GetWidthSlot() const;
    SizeSlot GetHeightSlot() const;

private:
    int EntryOfUnit(UnitCode unit) const;

    UnitGroup m_group;
    UnitCode m_unitOfEntry[kUnitNone];
    int m_entryOfUnit[kUnitNone];
};
