/*
 * Decides what name a save dialog proposes and adapts that to what the user does with it. A
 * counter read by ReadSaveNameCounter selects the proposal, LearnSaveNameCounter turns the chosen
 * path into a new value, and StoreSaveNameCounter persists it. The learnt value may fall outside
 * the stored range until it is stored, where it is clamped or the entry removed.
 */
#include "app/saveasnames.h"

#include <algorithm>
#include <memory>

#include <wx/fileconf.h>
#include <wx/filename.h>

#include "foundation/settings.h"
#include "foundation/translate.h"

namespace {

constexpr const char* kResizedFormat = "%s (resized)";
constexpr const char* kLargeOutputText = "The selected output format does not support large images.";
constexpr const char* kRecommendationText = "For this resolution or file size we recommend using PNG or TIFF.";
constexpr int kEnglishLanguage = 0;

} // namespace

wxString ProposeResizedName(const wxString& defaultOutputName, int counter)
{
    if (counter > kSaveNameSuffixLimit)
        return defaultOutputName;
    const wxFileName name(defaultOutputName);
    wxString proposal = FormatTranslated(TranslateText(kResizedFormat), name.GetName());
    if (name.HasExt())
        proposal << "." << name.GetExt();
    // The name was built without its folder, so a path in the default name has to be put back.
    if (!name.GetPath().empty())
        proposal = wxFileName(name.GetPath(), proposal).GetFullPath();
    return proposal;
}

wxString GetResizedSuffix()
{
    wxString suffix = TranslateText(kResizedFormat);
    suffix.Replace("%s", wxString());
    suffix.Trim(true).Trim(false);
    return suffix;
}

// The suffix test comes first: saving "a (resized).jpg" over itself lowers the counter, although
// the file is also the source. From 0, overwriting the source gives 2 and any other plain name
// then gives 3, which ends the suffix proposals; one name with the suffix brings it back to 2.
int LearnSaveNameCounter(int counter, const wxString& chosenPath, const wxString& sourcePath)
{
    const wxFileName chosen(chosenPath);
    int delta;
    if (chosen.GetName().Contains(GetResizedSuffix()))
        delta = -1;
    else if (!sourcePath.empty() && chosen == wxFileName(sourcePath))
        delta = 2;
    else
        delta = 1;
    return counter + delta;
}

SaveNameCounterAction GetSaveNameCounterAction(int oldCounter, int newCounter)
{
    // Tested before equality, so 0 staying 0 also asks for deletion; StoreSaveNameCounter then
    // finds no entry to remove.
    if (newCounter <= 0)
        return kCounterDelete;
    if (newCounter == oldCounter)
        return kCounterKeep;
    return kCounterWrite;
}

int ReadSaveNameCounter()
{
    int value = 0;
    if (!ReadSettingInt(kSaveNameCounterKey, value))
        return 0;
    return value;
}

void StoreSaveNameCounter(int oldCounter, int newCounter)
{
    switch (GetSaveNameCounterAction(oldCounter, newCounter)) {
    case kCounterKeep:
        return;
    case kCounterWrite:
        // At the limit, 3 + 1 = 4 counts as a change and is written as 3 again.
        WriteSettingInt(kSaveNameCounterKey, std::min(newCounter, kSaveNameCounterMax));
        return;
    case kCounterDelete: {
        // Deleting the configuration object writes the file.
        std::unique_ptr<wxFileConfig> config(GetAppConfig());
        if (config && config->HasEntry(kSaveNameCounterKey))
            config->DeleteEntry(kSaveNameCounterKey, true);
        return;
    }
    }
}

wxString BuildLargeOutputMessage()
{
    wxString message = TranslateText(kLargeOutputText);
    const wxString recommendation = TranslateText(kRecommendationText);
    // In another language, a text equal to the English one means there is no translation, and the
    // sentence is left out rather than mixed in.
    if (GetUILanguage() == kEnglishLanguage || recommendation != kRecommendationText)
        message << "\n\n" << recommendation;
    return message;
}
