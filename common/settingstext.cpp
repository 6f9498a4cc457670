// The method settings text both ways. Writing: one option per row in row
// order, separated by single blanks; a slider's value with at most four
// decimals in the point format, a check box as 0 or 1, a switched-off group
// as its key alone, a group without switch not at all. Reading: the
// toolkit's command-line parser over the rows, with its message output
// silenced, so that a text that does not parse is reported only through
// the result.
#include <algorithm>
#include <mutex>

#include <wx/cmdline.h>
#include <wx/msgout.h>

#include "common/methodsettings.h"
#include "foundation/numbertext.h"

namespace {

constexpr int kSettingsTextDecimals = 4;

wxString FormatSettingNumber(float value)
{
    return FormatNumberText(1, 0, kSettingsTextDecimals, true, value);
}

// Swallows what the parser would print about a text it cannot read.
class QuietMessageOutput : public wxMessageOutput {
protected:
    void Output(const wxString&) override {}
};

// Puts the quiet output in place for the lifetime of the object. The
// toolkit's message output is one for the process, so two parsers take
// turns.
class QuietParsing {
public:
    QuietParsing() : m_lock(Mutex())
    {
        static QuietMessageOutput quiet;
        m_previous = wxMessageOutput::Set(&quiet);
    }
    ~QuietParsing() { wxMessageOutput::Set(m_previous); }
    QuietParsing(const QuietParsing&) = delete;
    QuietParsing& operator=(const QuietParsing&) = delete;

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::lock_guard<std::mutex> m_lock;
    wxMessageOutput* m_previous = nullptr;
};

} // namespace

wxString amMethodSettings::GetSettingsText(bool longKeys) const
{
    wxString text;
    for (int i = 0; i < GetSettingCount(); ++i) {
        const FilterSettingInfo* info = m_values[static_cast<size_t>(i)]->GetInfo();
        if (!info)
            continue;
        const wxString valuePrefix = longKeys ? "--" + info->GetLongKey() + "=" : "-" + info->GetShortKey() + " ";
        switch (info->kind) {
        case kSettingSlider:
            text += valuePrefix + FormatSettingNumber(GetSettingValue(i)) + " ";
            break;
        case kSettingCheckBox:
            text += valuePrefix + wxString::Format("%d ", IsSettingOn(i) ? 1 : 0);
            break;
        case kSettingGroupWithSwitch:
            if (!IsSettingOn(i))
                text += (longKeys ? "--" + info->GetLongKey() : "-" + info->GetShortKey()) + " ";
            break;
        default:
            break;
        }
    }
    text.Trim(true);
    return text;
}

bool amMethodSettings::SetSettingsText(const wxString& text)
{
    wxCmdLineParser parser;
    for (const auto& value : m_values) {
        const FilterSettingInfo* info = value->GetInfo();
        if (!info)
            continue;
        if (info->kind == kSettingSlider || info->kind == kSettingCheckBox)
            parser.AddOption(info->GetShortKey(), info->GetLongKey(), "Param", wxCMD_LINE_VAL_STRING,
                             wxCMD_LINE_PARAM_OPTIONAL);
        else if (info->kind == kSettingGroupWithSwitch)
            parser.AddSwitch(info->GetShortKey(), info->GetLongKey(), "Switch");
    }
    parser.SetCmdLine(text);
    {
        QuietParsing quiet;
        if (parser.Parse(false) != 0)
            return false;
    }

    for (auto& value : m_values)
        value->SetState(kSettingOn);
    for (size_t i = 0; i < m_values.size(); ++i) {
        amMethodSettingValue& value = *m_values[i];
        const FilterSettingInfo* info = value.GetInfo();
        if (!info)
            continue;
        switch (info->kind) {
        case kSettingGroup:
            value.SetValue(1.0f);
            break;
        case kSettingSlider:
        case kSettingCheckBox: {
            wxString option;
            double number = 0;
            if (!parser.Found(info->GetShortKey(), &option) || !ParseNumber(option, number))
                break;
            float clamped = std::min(std::max(static_cast<float>(number), info->minimum), info->maximum);
            if (info->kind == kSettingCheckBox)
                clamped = static_cast<int>(clamped) != 0 ? 1.0f : 0.0f;
            value.SetValue(clamped);
            break;
        }
        case kSettingGroupWithSwitch:
            if (parser.Found(info->GetShortKey())) {
                value.SetState(kSettingOff);
                value.SetValue(0.0f);
                const int size = GetGroupSize(static_cast<int>(i));
                for (int row = 1; row <= size; ++row)
                    m_values[i + static_cast<size_t>(row)]->SetState(kSettingOff);
            } else {
                value.SetValue(1.0f);
            }
            break;
        default:
            break;
        }
    }
    return true;
}
