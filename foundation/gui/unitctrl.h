// A choice control listing the units of one unit group by their long
// names.
#pragma once

#include <wx/choice.h>

#include "foundation/units.h"

class knUnitCtrl : public wxChoice {
public:
    // Percent units are listed only with the flag. The group's default unit
    // is selected.
    knUnitCtrl(wxWindow* parent, int group, bool withPercent);

    int GetGroup() const { return m_group; }
    // The selected unit; kUnitNone when nothing is selected.
    int GetUnit() const;
    // kUnitNone clears the selection; a unit of another group selects the
    // group's default unit. A unit of the group that is not listed (a
    // percent unit without the flag) selects the default unit, or the first
    // entry when that is not listed either.
    void SetUnit(int unit);
    // The output-size slot of the selected unit; kSlotNone when nothing is
    // selected.
    int GetWidthSlot() const;
    int GetHeightSlot() const;

private:
    int EntryOfUnit(int unit) const;

    int m_group;
    int m_unitOfEntry[kUnitNone];
    int m_entryOfUnit[kUnitNone];
};
