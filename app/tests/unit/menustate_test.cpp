/*
 * Checks the rules that enable the frame's commands, without a frame. A plain state (number of
 * documents, selection, auto preview, history) is turned into one flag per command or group, and
 * command ids are then looked up in those flags. The help text of the preview tool is checked as
 * well, since it depends on auto preview too.
 */
#include <gtest/gtest.h>

#include "app/commandids.h"
#include "app/menustate.h"
#include "foundation/translate.h"

namespace {

TEST(FrameCommands, EnablingFollowsDocumentsSelectionAndAutoPreview)
{
    struct Case {
        const char* name;
        FrameState state;
        FrameCommandState expected;
    };
    // Arguments follow the order of the table below: documents, selection, auto preview, undo,
    // redo.
    auto state = [](int documents, bool selection, bool autoPreview, bool undo, bool redo) {
        FrameState s;
        s.documentCount = documents;
        s.hasSelection = selection;
        s.autoPreview = autoPreview;
        s.canUndo = undo;
        s.canRedo = redo;
        return s;
    };
    // Crop and deselect share one argument because both need a selection, and the flip, rotate and
    // reset commands share the image flag.
    auto expect = [](bool save, bool preview, bool select, bool crop, bool image, bool undo, bool redo) {
        FrameCommandState c;
        c.saveAs = save;
        c.preview = preview;
        c.select = select;
        c.crop = crop;
        c.deselect = crop;
        c.imageCommands = image;
        c.undo = undo;
        c.redo = redo;
        return c;
    };
    // Commands need exactly one document. The rows for none and for several set undo and redo to
    // true and still expect them off, so history alone does not enable them. Preview also needs
    // auto preview to be off, as the two rows without selection or history show.
    const Case cases[] = {
        {"no document", state(0, false, false, true, true), expect(false, false, false, false, false, false, false)},
        {"one, auto preview on", state(1, false, true, false, false),
         expect(true, false, true, false, true, false, false)},
        {"one, auto preview off", state(1, false, false, false, false),
         expect(true, true, true, false, true, false, false)},
        {"one with a selection", state(1, true, true, false, false), expect(true, false, true, true, true, false, false)},
        {"one with history", state(1, false, true, true, true), expect(true, false, true, false, true, true, true)},
        {"several", state(2, true, false, true, true), expect(false, false, false, false, false, false, false)},
    };
    // Fields are compared one by one, so a failure names both the flag and the row.
    for (const Case& c : cases) {
        const FrameCommandState got = ComputeFrameCommands(c.state);
        EXPECT_EQ(got.saveAs, c.expected.saveAs) << c.name;
        EXPECT_EQ(got.preview, c.expected.preview) << c.name;
        EXPECT_EQ(got.select, c.expected.select) << c.name;
        EXPECT_EQ(got.crop, c.expected.crop) << c.name;
        EXPECT_EQ(got.deselect, c.expected.deselect) << c.name;
        EXPECT_EQ(got.imageCommands, c.expected.imageCommands) << c.name;
        EXPECT_EQ(got.undo, c.expected.undo) << c.name;
        EXPECT_EQ(got.redo, c.expected.redo) << c.name;
    }
}

TEST(FrameCommands, EveryEditCommandMapsToItsState)
{
    FrameState one;
    one.documentCount = 1;
    one.hasSelection = false;
    // Undo and redo are not set above, so the check that they are disabled relies on the defaults
    // of FrameState.
    const FrameCommandState commands = ComputeFrameCommands(one);
    for (int id : {kCmdFlipHorizontal, kCmdFlipVertical, kCmdRotateLeft, kCmdRotateRight, kCmdResetImage, kCmdSelect})
        EXPECT_TRUE(IsCommandEnabled(commands, id)) << id;
    for (int id : {kCmdCrop, kCmdDeselect, kCmdUndo, kCmdRedo})
        EXPECT_FALSE(IsCommandEnabled(commands, id)) << id;
    // Opening a file does not depend on the state, and a command of that kind counts as enabled
    // whatever the flags say.
    EXPECT_FALSE(IsStateCommand(kCmdOpen));
    EXPECT_TRUE(IsCommandEnabled(commands, kCmdOpen));
}

TEST(FrameCommands, PreviewHelpSaysWhyTheToolIsDisabled)
{
    // The texts compared below are those of language 0, so it is chosen first; one left over from
    // elsewhere could change them.
    SetUILanguage(0);
    EXPECT_EQ(GetPreviewToolHelp(false), "Updates the preview in the preview window, based on the current settings");
    // With auto preview on, the reason is added on a second line and the first line stays as it
    // was.
    EXPECT_EQ(GetPreviewToolHelp(true), "Updates the preview in the preview window, based on the current settings\n"
                                        "(Currently disabled because 'Auto Preview' is on)");
}

} // namespace
