// The Edit menu's Undo and Redo items as the document's command processor
// labels and enables them.
#include <gtest/gtest.h>

#include <memory>

#include <wx/menu.h>

#include "common/filterdoc.h"
#include "common/imagecommands.h"
#include "foundation/translate.h"

namespace {

// A snapshot of one menu item. It doesn't follow later changes, so the tests take a new one for
// each check.
struct ItemState {
    wxString label;
    bool enabled;
};

ItemState Item(const wxMenu& menu, int id)
{
    // A missing item gives a label that no test expects, so the comparison fails with a readable
    // message instead of a null access. Its enabled flag is false, which a check for a disabled
    // item would accept, so the label has to be checked too.
    const wxMenuItem* item = menu.FindItem(id);
    if (!item)
        return {"(missing)", false};
    return {item->GetItemLabel(), item->IsEnabled()};
}

TEST(CommandMenu, UndoAndRedoItemsFollowTheHistory)
{
    SetUILanguage(0);
    wxMenu menu;
    menu.Append(wxID_UNDO, "&Undo");
    menu.Append(wxID_REDO, "&Redo");
    FilterDoc document;
    knCommandProcessor* processor = document.GetImageCommandProcessor();
    processor->SetEditMenu(&menu);
    // Fills in the labels before any command has run, replacing the "&Undo" and "&Redo" given
    // above. The part after the tab is the shortcut.
    processor->SetMenuStrings();
    EXPECT_EQ(Item(menu, wxID_UNDO).label, "Undo\tCtrl+Z");
    EXPECT_FALSE(Item(menu, wxID_UNDO).enabled);
    EXPECT_EQ(Item(menu, wxID_REDO).label, "Redo\tCtrl+Y");
    EXPECT_FALSE(Item(menu, wxID_REDO).enabled);

    // No second call of SetMenuStrings is needed: running a command updates the items.
    ASSERT_TRUE(document.RotateRight(nullptr));
    EXPECT_EQ(Item(menu, wxID_UNDO).label, "Undo Rotate Right\tCtrl+Z");
    EXPECT_TRUE(Item(menu, wxID_UNDO).enabled);
    EXPECT_FALSE(Item(menu, wxID_REDO).enabled);

    ASSERT_TRUE(processor->Undo());
    EXPECT_EQ(Item(menu, wxID_UNDO).label, "Undo\tCtrl+Z");
    EXPECT_FALSE(Item(menu, wxID_UNDO).enabled);
    EXPECT_EQ(Item(menu, wxID_REDO).label, "Redo Rotate Right\tCtrl+Y");
    EXPECT_TRUE(Item(menu, wxID_REDO).enabled);

    // Redo puts Rotate Right back, then the flip goes on top, and the label names the newest
    // command.
    ASSERT_TRUE(processor->Redo());
    ASSERT_TRUE(document.FlipHorizontal(nullptr));
    EXPECT_EQ(Item(menu, wxID_UNDO).label, "Undo Flip Horizontal\tCtrl+Z");

    // After Reset Image nothing can be undone or redone, and the item says
    // so plainly.
    ASSERT_TRUE(document.ResetImage());
    EXPECT_EQ(Item(menu, wxID_UNDO).label, "Undo\tCtrl+Z");
    EXPECT_FALSE(Item(menu, wxID_UNDO).enabled);
    EXPECT_EQ(Item(menu, wxID_REDO).label, "Redo\tCtrl+Y");
    EXPECT_FALSE(Item(menu, wxID_REDO).enabled);
    // The menu is a local object that the processor only borrows, so it is detached before both go
    // out of scope.
    processor->SetEditMenu(nullptr);
}

TEST(CommandMenu, AnEditMenuWithoutTheItemsIsLeftAlone)
{
    wxMenu menu;
    menu.Append(wxID_COPY, "&Copy");
    FilterDoc document;
    knCommandProcessor* processor = document.GetImageCommandProcessor();
    processor->SetEditMenu(&menu);
    // Running a command updates the labels, which here must neither add the missing items nor
    // touch Copy.
    ASSERT_TRUE(document.RotateLeft(nullptr));
    EXPECT_EQ(menu.GetMenuItemCount(), 1u);
    EXPECT_EQ(Item(menu, wxID_COPY).label, "&Copy");
    processor->SetEditMenu(nullptr);

    // Without a menu the processor only keeps its texts.
    EXPECT_EQ(processor->GetUndoMenuText(), "Undo Rotate Left\tCtrl+Z");
}

} // namespace
