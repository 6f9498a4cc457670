/*
 * Carries an update check from the request to its message, and chooses at start-up between the
 * check question and stored upgrade text. The two halves meet in the settings: a check stores its
 * time and any upgrade text, and later starts read them to decide what is due. A single flag keeps
 * a second check from starting inside a running one.
 */
#include "privlibs/update/gui/updatecheck.h"

#include <cstdint>
#include <ctime>

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "foundation/settings.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/app/apphooks.h"
#include "libs/wxkt/src/app/gui/knapp.h"
#include "libs/wxkt/src/app/gui/messageboxes.h"
#include "libs/wxkt/src/app/gui/openurl.h"
#include "privlibs/update/gui/updatedialogs.h"
#include "privlibs/update/update.h"
#include "privlibs/update/updateschedule.h"
#include "privlibs/update/upgradeinfo.h"

namespace {

// Guards against re-entry through the event loop on the GUI thread, not against other threads, so
// a plain bool is enough.
bool g_checkRunning = false;

// Clears the flag on every way out of the check. Copying is deleted because a copy's destructor
// would clear the flag while the check still runs.
class CheckRunning {
public:
    CheckRunning() { g_checkRunning = true; }
    ~CheckRunning() { g_checkRunning = false; }
    CheckRunning(const CheckRunning&) = delete;
    CheckRunning& operator=(const CheckRunning&) = delete;
};

int64_t NowSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

wxString AppName()
{
    return wxTheApp ? wxTheApp->GetAppName() : wxString();
}

// Reports through the toolkit's log as coming from the check itself; the
// toolkit shows errors and messages in a box.
void LogFromCheck(wxLogLevel level, const wxString& text)
{
    wxLogger(level, __FILE__, __LINE__, "DoCheckForUpdatesDialog", wxLOG_COMPONENT).Log("%s", text);
}

} // namespace

wxWindow* GetUpdateCheckWindow()
{
    // With a knApp running, its main frame is returned even when that is null; the top window
    // serves only when no knApp runs.
    if (knApp* app = knApp::GetRunning())
        return app->GetMainFrame();
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxString GetRunningVersion()
{
    return GetAppVersion();
}

bool IsUpdateCheckRunning()
{
    return g_checkRunning;
}

void DoCheckForUpdatesDialog(const wxString& product, const wxString& version, const wxString& oem)
{
    // The request waits with the event loop running, so the command can
    // come again while it runs.
    if (g_checkRunning)
        return;
    // Lives until the function returns, so a check asked for while the result's question is open
    // is ignored too.
    CheckRunning running;

    UpdateInfo info;
    info.product = product;
    info.version = version;
    info.build = GetUpdateBuildText();
    info.oem = oem;
    {
        // The block ends the busy message before an error box or question appears.
        wxBusyInfo busy(TranslateText("Checking for updates..."), GetUpdateCheckWindow());
        RequestUpdateInfo(info);
    }

    // Both stores come before any dialog, so the result is kept even if the program ends while a
    // question is open.
    if (StoresCheckTime(info.status))
        StoreLastCheckForUpdate();
    // An answer without upgrade text leaves the stored one in place, and an unchanged text is not
    // written again.
    if (!info.upgrade.empty() && info.upgrade != LoadUpgradeInfo())
        StoreUpgradeInfo(info.upgrade);

    if (info.status == kUpdateNoAnswer || info.status == kUpdateShortAnswer) {
        LogFromCheck(wxLOG_Error, TranslateText("Unable to connect to the server."));
        return;
    }
    if (info.status == kUpdateFound) {
        const wxString message = TranslateText("An update has been found.\n\nDo you want to go to the download page?");
        bool yes;
        if (!info.info.empty()) {
            knUpdateDialog dialog(message, info.info);
            yes = dialog.ShowModal() == wxID_YES;
        } else {
            yes = AskYesNo(message);
        }
        if (yes)
            OpenURL(ChooseDownloadPage(info.page, GetGeneralDownloadPage()));
        return;
    }
    LogFromCheck(wxLOG_Message, TranslateText("There are no updates."));
}

bool IsUpgradeInformationDue()
{
    const UpgradeInfoDue due = CheckUpgradeInfoDue(NowSeconds(), LoadUpgradeData());
    // Without a stored moment, this start writes the first one, from which later starts measure.
    if (due.storeFirstMoment)
        StoreUpgradeData(due.firstMomentSeconds);
    return due.due;
}

void ShowUpgradeInformation()
{
    const UpgradeMessage upgrade = DecodeUpgradeInfo(LoadUpgradeInfo());
    // Leaves before the new moment is stored, so an empty message does not use up the waiting
    // time.
    if (!IsUpgradeMessageShown(upgrade))
        return;
    const wxString caption = FormatTranslated(TranslateText("%s Upgrade Information"), AppName());
    if (upgrade.kind == kUpgradeInformation) {
        wxMessageBox(upgrade.message, caption, wxOK | wxICON_INFORMATION | wxCENTRE, nullptr);
    } else {
        wxString message = upgrade.message;
        if (upgrade.kind == kUpgradeVisitQuestion)
            message += "\n\n" + TranslateText("Would you like to visit our website for more information or a trial version?");
        // wxMessageBox returns wxYES, unlike ShowModal in the other dialogs, which returns
        // wxID_YES.
        if (wxMessageBox(message, caption, wxYES_NO | wxICON_QUESTION | wxCENTRE, nullptr) == wxYES)
            OpenURL(GetUpgradeInformationPage());
    }
    // Written after the box has closed, whichever button was pressed, so the pause counts from the
    // answer.
    StoreUpgradeData(NextUpgradeMoment(NowSeconds()));
}

bool CheckForUpdatesAtStartup()
{
    bool asked = false;
    bool checkNow = false;
    if (IsReminderDue(NowSeconds(), LoadLastAskedCheckForUpdate(), LoadLastCheckForUpdate(),
                      GetReminderFrequency())) {
        // Stored first, so that the question comes at most once a day even
        // when the program ends while it is shown.
        StoreLastAskedCheckForUpdate();
        knAskUpdateDialog dialog(GetUpdateCheckWindow());
        asked = true;
        checkNow = dialog.ShowModal() == wxID_YES;
    }
    // At most one of the two prompts appears per start. After a question the due test is not even
    // called, so no first moment is stored in that start.
    if (!asked && IsUpgradeInformationDue())
        ShowUpgradeInformation();
    return checkNow;
}
