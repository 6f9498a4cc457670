/*
 * Ties the update check together: it picks the server address, builds the request, fetches the
 * answer and has it parsed into the caller's record. The server override and the remembered
 * reminder frequency are kept in file-level variables shared by the functions here.
 */
#include "privlibs/update/update.h"

#include <string>

#include "foundation/settings.h"
#include "foundation/translate.h"
#include "libs/wxkt/src/about/builddate.h"
#include "libs/wxkt/src/app/appshell.h"
#include "libs/wxkt/src/product/productregistry.h"
#include "privlibs/update/updateschedule.h"

const char* const kDefaultUpdateServerAddress = "http://update.kanovel.example";

namespace {

wxString g_overrideAddress;
int g_overrideTimeout = kUpdateTimeoutSeconds;

bool g_frequencyRead = false;
int g_frequency = kDefaultReminderDays;

wxString WithoutTrailingSlash(wxString address)
{
    while (address.EndsWith("/"))
        address.RemoveLast();
    return address;
}

wxString MakerPage(const wxString& page)
{
    return wxString(kMakerWebAddress) + "/visit.php?page=" + page + GetProductQuery(kRunningProduct);
}

} // namespace

wxString GetUpdateServerAddress()
{
    if (!g_overrideAddress.empty())
        return WithoutTrailingSlash(g_overrideAddress);
    wxString address;
    if (ReadSettingString(kUpdateServerAddressKey, address) && !address.empty())
        return WithoutTrailingSlash(address);
    return kDefaultUpdateServerAddress;
}

void SetUpdateServerOverride(const wxString& address, int timeoutSeconds)
{
    g_overrideAddress = address;
    // Removing the override also restores the standard time limit, whatever timeout was passed
    // along.
    g_overrideTimeout = address.empty() ? kUpdateTimeoutSeconds : timeoutSeconds;
}

int GetUpdateTimeoutSeconds()
{
    return g_overrideTimeout;
}

wxString GetUpdateBuildText()
{
    const BuildDate date = GetBuildDate();
    // Without a valid date the raw build text is sent instead of a number.
    if (!date.IsValid())
        return wxString(GetBuildDateText());
    // Zero padding keeps the width fixed: 5 March 2024 becomes 20240305.
    return wxString::Format("%04d%02d%02d", date.year, date.month, date.day);
}

wxString BuildUpdateRequestUrl(const UpdateInfo& info)
{
    const int code = HasDistributionCode() ? GetDistributionCode() : kNoDistributionCode;
    return GetUpdateServerAddress() + "/check.php?" +
           BuildUpdateQuery(info, GetPlatformString(), GetLanguageCode(kCurrentLanguage), code);
}

void RequestUpdateInfo(UpdateInfo& info)
{
    // The answer fields must start empty because "info" lines are appended; a reused record would
    // keep the old ones. The request fields stay as the caller filled them.
    info.latestVersion.clear();
    info.page.clear();
    info.file.clear();
    info.size.clear();
    info.info.clear();
    info.upgrade.clear();
    // Set before the fetch, so the early return below already carries the right status.
    info.status = kUpdateNoAnswer;

    FetchLimits limits;
    limits.timeoutSeconds = GetUpdateTimeoutSeconds();
    std::string answer;
    if (FetchUpdateAnswer(BuildUpdateRequestUrl(info), limits, answer) != FetchResult::kOk)
        return;
    ParseUpdateAnswer(answer, info);
}

int GetReminderFrequency()
{
    if (!g_frequencyRead) {
        int days = kDefaultReminderDays;
        if (!ReadSettingInt(kReminderFrequencyKey, days))
            days = kDefaultReminderDays;
        // The limits apply on reading too: a stored 400 is used as 99.
        g_frequency = ClampReminderFrequency(days);
        g_frequencyRead = true;
    }
    return g_frequency;
}

void SetReminderFrequency(int days)
{
    g_frequency = ClampReminderFrequency(days);
    // Marks the value as read, or the next GetReminderFrequency would overwrite it with the
    // setting.
    g_frequencyRead = true;
}

void ForgetReminderFrequency()
{
    g_frequencyRead = false;
}

wxString GetGeneralDownloadPage()
{
    return MakerPage("download");
}

wxString GetUpgradeInformationPage()
{
    return MakerPage("upgrade");
}
