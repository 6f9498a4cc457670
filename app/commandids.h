// The command ids of the main window's menus and tools. Where the toolkit
// has a stock id for a command, the id is that stock id, so that GTK gives
// the item its stock look and the toolkit's default handling applies.
#pragma once

#include <wx/defs.h>

enum MainCommandId : int {
    kCmdOpen = wxID_OPEN,                // 5000
    kCmdSaveAs = wxID_SAVEAS,            // 5004
    kCmdQuit = wxID_EXIT,                // 5006
    kCmdUndo = wxID_UNDO,                // 5007
    kCmdRedo = wxID_REDO,                // 5008
    kCmdHelp = wxID_HELP,                // 5009
    kCmdAbout = wxID_ABOUT,              // 5014
    kCmdOpenExampleImage = 6256,
    kCmdSelect = 6268,
    kCmdCrop = 6269,
    kCmdDeselect = 6270,
    kCmdFlipHorizontal = 6271,
    kCmdFlipVertical = 6272,
    kCmdRotateLeft = 6273,
    kCmdRotateRight = 6274,
    kCmdResetImage = 6275,
    kCmdPreview = 6277,
    kCmdAutoPreview = 6278,
    kCmdCheckForUpdates = 6279,
    kCmdSupport = 6281,
    kCmdVisitWebsite = 6282,
    kFrameTimerId = 6283,
};

static_assert(kCmdOpen == 5000 && kCmdSaveAs == 5004 && kCmdQuit == 5006 && kCmdUndo == 5007 &&
                  kCmdRedo == 5008 && kCmdHelp == 5009 && kCmdAbout == 5014,
              "the stock ids are the commands' ids");

// The main frame's timer period, in milliseconds.
constexpr int kFrameTimerMs = 300;
// The redo accelerator the command processor appends to its label.
constexpr const char* kRedoAccelerator = "\tCtrl+Shift+Z";
