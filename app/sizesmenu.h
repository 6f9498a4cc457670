// The pop-up menu of standard sizes for a unit group, built from the
// loaded standard-size list as a plain tree first (tested without a
// display) and then as a toolkit menu whose item ids lead back to the
// list's entries.
//
// The list's rows shape the menu: a separator row puts a separator before
// the next item; a "+" row of the group opens a submenu; "-" closes it (a
// "+" row outside the group opens none, and its "-" only ends the group);
// any other row of the group becomes an item, and so does a percent size
// that is the same on both sides, in every group.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "foundation/units.h"

class wxMenu;

struct SizeMenuEntry {
    enum Kind : int { kItem, kSeparator, kSubmenu };

    Kind kind = kItem;
    wxString text;
    // The entry of the standard-size list (items).
    size_t index = 0;
    std::vector<SizeMenuEntry> children;
};

// The top level of the menu.
std::vector<SizeMenuEntry> BuildSizesMenuModel(UnitGroup group);

// A toolkit menu of the model; every item gets the id that newId returns,
// and each (id, list index) pair is handed to record.
wxMenu* CreateSizesMenu(const std::vector<SizeMenuEntry>& model, const std::function<int()>& newId,
                        const std::function<void(int, size_t)>& record);
