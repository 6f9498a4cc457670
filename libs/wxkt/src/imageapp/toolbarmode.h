// The main window's tool-bar modes: 0 hidden, 1-3 shown in one of three
// styles. The setting "ViewToolbar" holds the mode negated (0, -1, -2,
// -3); other values come from earlier releases or damage and give mode 2.
#pragma once

enum ToolbarMode {
    kToolbarHidden = 0,
    kToolbarMode1 = 1,
    kToolbarMode2 = 2,
    kToolbarMode3 = 3,
};

// The style the application's tool-bar hook receives for each mode.
constexpr long kToolbarStyleHidden = 0;
constexpr long kToolbarStyleMode1 = 16;
constexpr long kToolbarStyleMode2 = 32;
constexpr long kToolbarStyleMode3 = 64;

// The value read when "ViewToolbar" is missing.
constexpr int kDefaultStoredToolbarValue = 1;

int ToolbarModeFromStored(int stored);
// The value stored for a mode; only modes 0-3 are stored.
int StoredFromToolbarMode(int mode);
bool IsStorableToolbarMode(int mode);
long ToolbarStyleForMode(int mode);
// The mode the "Toolbar" menu item gives: 3 when ticked, 0 when not.
int ToolbarModeFromMenuCheck(bool checked);
