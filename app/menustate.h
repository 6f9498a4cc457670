// Which of the main window's commands can run, from the state of the
// document selection and the preview. The frame applies it to its menus
// and tools through update-UI events, so that keyboard accelerators follow
// the same state as the items (GTK ignores the accelerator of a disabled
// item).
#pragma once

#include <wx/string.h>

struct FrameState {
    int documentCount = 0;     // selected documents
    bool hasSelection = false; // the navigator has a selection rectangle
    bool autoPreview = true;   // the "Auto Preview" item is checked
    bool canUndo = false;      // the current document's history
    bool canRedo = false;
};

struct FrameCommandState {
    bool saveAs = false;
    bool preview = false;
    bool select = false;
    bool crop = false;
    bool deselect = false;
    bool imageCommands = false; // flips, rotations and reset
    bool undo = false;
    bool redo = false;
};

FrameCommandState ComputeFrameCommands(const FrameState& state);

// Whether the command id is one whose enabling ComputeFrameCommands
// decides, and its answer for it.
bool IsStateCommand(int id);
bool IsCommandEnabled(const FrameCommandState& commands, int id);

// The Preview tool's short help: the normal text, or with Auto Preview on
// the note that says why the tool is disabled.
wxString GetPreviewHelpText();
wxString GetPreviewDisabledHelpText();
wxString GetPreviewToolHelp(bool autoPreview);
