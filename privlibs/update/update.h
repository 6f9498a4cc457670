// The update check: asks the maker's update server whether a newer version
// exists. This part makes the request and reads the answer; the dialogs and
// the start-up reminder that run it are in gui/updatecheck.h.
#pragma once

#include <wx/string.h>

#include "privlibs/update/updateanswer.h"
#include "privlibs/update/updatefetch.h"

// The update server as shipped. The product's settings may name another
// under kUpdateServerAddressKey.
extern const char* const kDefaultUpdateServerAddress;
constexpr const char* kUpdateServerAddressKey = "UpdateServerAddress";
// The reminder frequency in days (0: no reminder).
constexpr const char* kReminderFrequencyKey = "CheckForUpdateReminderFreq";

// The server's base address without a trailing "/": the override when one
// is set, else the setting, else the shipped address.
wxString GetUpdateServerAddress();
// An address (and time limit) that wins over the settings, for tests; an
// empty address removes the override.
void SetUpdateServerOverride(const wxString& address, int timeoutSeconds = kUpdateTimeoutSeconds);
int GetUpdateTimeoutSeconds();

// The text sent as "build": the build's date as yyyymmdd.
wxString GetUpdateBuildText();
// The base address, "/check.php?" and the record's query.
wxString BuildUpdateRequestUrl(const UpdateInfo& info);

// The HTTP request and the reading of its answer: clears and sets the
// record's answer fields and its status. A request that fails, runs out of
// time, brings more than an answer can be, or would start while another
// runs, gives kUpdateNoAnswer.
void RequestUpdateInfo(UpdateInfo& info);

// The reminder frequency in days, read from the settings once per process
// and clamped to 0-99 (30 when nothing is stored).
int GetReminderFrequency();
// Replaces the remembered frequency (clamped); the caller stores it.
void SetReminderFrequency(int days);
// Makes the next GetReminderFrequency read the settings again.
void ForgetReminderFrequency();

// The maker's general download page, opened when an answer names no page
// that may be opened, and the upgrade information page.
wxString GetGeneralDownloadPage();
wxString GetUpgradeInformationPage();
