#include "foundation/gui/unitctrl.h"

knUnitCtrl::knUnitCtrl(wxWindow* parent, UnitGroup group, bool withPercent)
    : wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
               "choice"),
      m_group(group)
{
    for (int& entry : m_entryOfUnit)
        entry = wxNOT_FOUND;
    for (UnitCode& unit : m_unitOfEntry)
        unit = kUnitNone;
    const int count = GetUnitChoices(group, withPercent, m_unitOfEntry);
    for (int entry = 0; entry < count; ++entry) {
        Append(GetUnitName(m_unitOfEntry[entry], false));
        m_entryOfUnit[m_unitOfEntry[entry]] = entry;
    }
    SetUnit(GetDefaultUnitOfGroup(group));
}

int knUnitCtrl::EntryOfUnit(UnitCode unit) const
{
    return IsValidUnit(unit) ? m_entryOfUnit[unit] : wxNOT_FOUND;
}

UnitCode knUnitCtrl::GetUnit() const
{
    const int entry = GetSelection();
    if (entry == wxNOT_FOUND || entry < 0 || entry >= static_cast<int>(GetCount()))
        return kUnitNone;
    return m_unitOfEntry[entry];
}

void knUnitCtrl::SetUnit(UnitCode unit)
{
    if (unit == kUnitNone) {
        SetSelection(wxNOT_FOUND);
        return;
    }
    if (!IsUnitInGroup(unit, m_group))
        unit = GetDefaultUnitOfGroup(m_group);
    int entry = EntryOfUnit(unit);
    if (entry == wxNOT_FOUND)
        entry = EntryOfUnit(GetDefaultUnitOfGroup(m_group));
    if (entry == wxNOT_FOUND)
        entry = GetCount() > 0 ? 0 : wxNOT_FOUND;
    if (entry != GetSelection())
        SetSelection(entry);
}

SizeSlot knUnitCtrl::GetWidthSlot() const
{
    const UnitCode unit = GetUnit();
    return unit == kUnitNone ? kSlotNone : GetSizeSlotOfUnit(unit, true);
}

SizeSlot knUnitCtrl::GetHeightSlot() const
{
    const UnitCode unit = GetUnit();
    return unit == kUnitNone ? kSlotNone : GetSizeSlotOfUnit(unit, false);
}
