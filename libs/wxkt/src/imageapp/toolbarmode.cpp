/*
 * Converts between the stored number, the mode, the menu tick and the style, without keeping any
 * state.
 */
#include "libs/wxkt/src/imageapp/toolbarmode.h"

int ToolbarModeFromStored(int stored)
{
    switch (stored) {
    case 0:
    case 2:
    case 3:
        return stored;
    case -1:
    case -2:
    case -3:
        // -3 becomes mode 3; a stored 2 or 3 is taken as it stands above.
        return -stored;
    default:
        // 1 (a positive value of an earlier release), and anything outside
        // -3..3.
        return kToolbarMode2;
    }
}

bool IsStorableToolbarMode(int mode)
{
    return mode >= kToolbarHidden && mode <= kToolbarMode3;
}

int StoredFromToolbarMode(int mode)
{
    // Expects a mode that passed IsStorableToolbarMode, as the range is not checked here.
    return -mode;
}

long ToolbarStyleForMode(int mode)
{
    switch (mode) {
    case kToolbarMode1:
        return kToolbarStyleMode1;
    case kToolbarMode2:
        return kToolbarStyleMode2;
    case kToolbarMode3:
        return kToolbarStyleMode3;
    // Mode 0 and unknown modes both give the hidden style.
    default:
        return kToolbarStyleHidden;
    }
}

int ToolbarModeFromMenuCheck(bool checked)
{
    return checked ? kToolbarMode3 : kToolbarHidden;
}
