/*
 * Builds the menu of standard sizes in two passes. The first walks the flat list once and keeps a
 * stack of open menus, so that start and end rows become nested entries. The second turns that
 * tree into toolkit menus and reports which id belongs to which list index.
 */
#include "app/sizesmenu.h"

#include <wx/menu.h>

#include "app/sizeedit.h"
#include "common/standardsizes.h"

std::vector<SizeMenuEntry> BuildSizesMenuModel(UnitGroup group)
{
    std::vector<SizeMenuEntry> root;
    // The open menus, innermost last; a "+" row outside the group opens
    // none and stands for the menu it was met in, so that its "-" returns
    // there and never above the top.
    std::vector<std::vector<SizeMenuEntry>*> open{&root};
    bool separatorPending = false;
    for (size_t i = 0; i < GetStandardSizeCount(); ++i) {
        const Dimension* size = GetStandardSize(i);
        if (!size)
            continue;
        std::vector<SizeMenuEntry>& current = *open.back();
        if (size->IsSeparator()) {
            separatorPending = true;
            continue;
        }
        const UnitCode unit = UnitFromNumber(size->GetUnit());
        if (size->IsSubmenuStart()) {
            separatorPending = false;
            if (!IsUnitInGroup(unit, group)) {
                // The same menu goes on the stack twice, so items in the skipped section land in
                // it and the closing row removes just the extra level.
                open.push_back(&current);
                continue;
            }
            SizeMenuEntry submenu;
            submenu.kind = SizeMenuEntry::kSubmenu;
            submenu.text = size->GetName().Mid(1);
            submenu.index = i;
            current.push_back(submenu);
            // The pointer stays valid because nothing is added to the parent while its submenu is
            // open; a push there could move the entry.
            open.push_back(&current.back().children);
            continue;
        }
        if (size->IsSubmenuEnd()) {
            separatorPending = false;
            if (open.size() > 1)
                open.pop_back();
            continue;
        }
        // A row skipped here leaves a waiting separator in place for the next item that is shown.
        if (!size->HasSize() || (!IsUnitInGroup(unit, group) && !IsEqualPercentSize(*size)))
            continue;
        // Placed only between an earlier entry and an item, so a menu never starts or ends with a
        // separator or shows two in a row.
        if (separatorPending && !current.empty()) {
            SizeMenuEntry separator;
            separator.kind = SizeMenuEntry::kSeparator;
            current.push_back(separator);
        }
        separatorPending = false;
        SizeMenuEntry item;
        item.text = size->GetMenuText();
        item.index = i;
        current.push_back(item);
    }
    return root;
}

wxMenu* CreateSizesMenu(const std::vector<SizeMenuEntry>& model, const std::function<int()>& newId,
                        const std::function<void(int, size_t)>& record)
{
    auto* menu = new wxMenu;
    for (const SizeMenuEntry& entry : model) {
        switch (entry.kind) {
        case SizeMenuEntry::kSeparator:
            menu->AppendSeparator();
            break;
        case SizeMenuEntry::kSubmenu:
            // The submenu is built completely first and then belongs to the menu it is appended
            // to; the top menu is left to the caller.
            menu->AppendSubMenu(CreateSizesMenu(entry.children, newId, record), entry.text);
            break;
        case SizeMenuEntry::kItem: {
            const int id = newId();
            menu->Append(id, entry.text);
            record(id, entry.index);
            break;
        }
        }
    }
    return menu;
}
