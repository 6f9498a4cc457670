/*
 * Decides which menu and tool commands may run, working from a plain snapshot of the window and
 * touching no widgets. ComputeFrameCommands turns the snapshot into flags, and IsCommandEnabled
 * maps a command id to its flag. IsStateCommand lists the same ids, so a command added to one
 * switch has to be added to the other. The help texts cover Preview, which Auto Preview can block.
 */
#include "app/menustate.h"

#include "app/commandids.h"
#include "foundation/translate.h"

FrameCommandState ComputeFrameCommands(const FrameState& state)
{
    FrameCommandState commands;
    // Zero or several selected documents both make this false and turn every flag off: with three
    // documents, undo stays off even if canUndo is true.
    const bool single = state.documentCount == 1;
    commands.saveAs = single;
    commands.preview = single && !state.autoPreview;
    commands.select = single;
    commands.imageCommands = single;
    commands.crop = single && state.hasSelection;
    commands.deselect = single && state.hasSelection;
    commands.undo = single && state.canUndo;
    commands.redo = single && state.canRedo;
    return commands;
}

bool IsStateCommand(int id)
{
    switch (id) {
    case kCmdSaveAs:
    case kCmdPreview:
    case kCmdSelect:
    case kCmdCrop:
    case kCmdDeselect:
    case kCmdFlipHorizontal:
    case kCmdFlipVertical:
    case kCmdRotateLeft:
    case kCmdRotateRight:
    case kCmdResetImage:
    case kCmdUndo:
    case kCmdRedo:
        return true;
    default:
        return false;
    }
}

bool IsCommandEnabled(const FrameCommandState& commands, int id)
{
    switch (id) {
    case kCmdSaveAs:
        return commands.saveAs;
    case kCmdPreview:
        return commands.preview;
    case kCmdSelect:
        return commands.select;
    case kCmdCrop:
        return commands.crop;
    case kCmdDeselect:
        return commands.deselect;
    case kCmdFlipHorizontal:
    case kCmdFlipVertical:
    case kCmdRotateLeft:
    case kCmdRotateRight:
    case kCmdResetImage:
        return commands.imageCommands;
    case kCmdUndo:
        return commands.undo;
    case kCmdRedo:
        return commands.redo;
    // Ids outside IsStateCommand's list report enabled.
    default:
        return true;
    }
}

wxString GetPreviewHelpText()
{
    return TranslateText("Updates the preview in the preview window, based on the current settings");
}

wxString GetPreviewDisabledHelpText()
{
    return GetPreviewHelpText() + "\n" +
           FormatTranslated(TranslateText("(Currently disabled because '%s' is on)"), TranslateText("Auto Preview"));
}

wxString GetPreviewToolHelp(bool autoPreview)
{
    return autoPreview ? GetPreviewDisabledHelpText() : GetPreviewHelpText();
}
