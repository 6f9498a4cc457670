// The update check as the user meets it: the "Check for Updates" command,
// the reminder at start-up with its question, and the upgrade information
// that an earlier answer left. All of it runs on the GUI thread.
#pragma once

#include <wx/string.h>

class wxWindow;

// One complete check with its messages: a busy message while the request
// runs, then the found update (with the choice to open its download page),
// "There are no updates." or "Unable to connect to the server.". A check
// asked for while one runs is ignored.
void DoCheckForUpdatesDialog(const wxString& product, const wxString& version, const wxString& oem);
// Whether a check of DoCheckForUpdatesDialog is running.
bool IsUpdateCheckRunning();

// The start-up reminder: asks whether to check now when the reminder is
// due (storing the moment of the question first); otherwise shows the
// stored upgrade information when that is due. True when the user asked to
// check now; the caller then runs the check.
bool CheckForUpdatesAtStartup();

// The upgrade information's due test; stores the first moment when none
// is stored yet.
bool IsUpgradeInformationDue();
// Shows the stored upgrade information (nothing for an empty text or "_")
// and stores the moment from which it may be shown again.
void ShowUpgradeInformation();

// The window that the check's messages belong to: the application's main
// window, or the toolkit's top window.
wxWindow* GetUpdateCheckWindow();
// The running program's version text.
wxString GetRunningVersion();
