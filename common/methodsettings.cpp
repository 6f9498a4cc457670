/*
 * Keeps one value per descriptor row and answers queries by row index or by short key. A key is
 * first turned into a row, then takes the index path through GetSetting, whose null for a bad
 * index becomes off, 0 or no action in its callers. Presets are filled in the order of the
 * method's descriptors, so matching can compare row by row.
 */
#include "common/methodsettings.h"

#include <cstring>

#include "common/filter.h"
#include "foundation/hash.h"
#include "foundation/translate.h"

amMethodSettingValue::~amMethodSettingValue() = default;

void amMethodSettingValue::Set(int state, float value)
{
    m_state = state;
    m_value = value;
    // Runs last, so that an override sees the new state and the new value together.
    Update();
}

bool amMethodSettingValue::IsEqual(const amMethodSettingValue& other) const
{
    if (m_state == kSettingOff && other.m_state == kSettingOff)
        return true;
    // Only this side's descriptor is asked, so both values should belong to the same row.
    if (m_info && m_info->IsHeader())
        return m_state == other.m_state;
    return m_state == other.m_state && m_value == other.m_value;
}

amMethodSettings::~amMethodSettings() = default;

amMethodSettingValue* amMethodSettings::GetSetting(int i) const
{
    if (i < 0 || i >= GetSettingCount())
        return nullptr;
    // The list keeps ownership. The pointer survives AppendSetting, but not ClearSettings or
    // CopyValuesFrom.
    return m_values[static_cast<size_t>(i)].get();
}

int amMethodSettings::GetSettingState(int i) const
{
    const amMethodSettingValue* value = GetSetting(i);
    return value ? value->GetState() : kSettingOff;
}

float amMethodSettings::GetSettingValue(int i) const
{
    const amMethodSettingValue* value = GetSetting(i);
    return value ? value->GetValue() : 0.0f;
}

void amMethodSettings::SetSettingState(int i, int state)
{
    if (amMethodSettingValue* value = GetSetting(i))
        value->Set(state, value->GetValue());
}

void amMethodSettings::SetSettingValue(int i, float value)
{
    if (amMethodSettingValue* setting = GetSetting(i))
        setting->SetValue(value);
}

void amMethodSettings::SetSetting(int i, const amMethodSettingValue& other)
{
    if (amMethodSettingValue* value = GetSetting(i))
        value->Set(other.GetState(), other.GetValue());
}

bool amMethodSettings::IsSettingOn(int i) const
{
    const amMethodSettingValue* value = GetSetting(i);
    // A mixed row with 1.9 counts as on; a row with 0.99 or 2 does not.
    return value && value->GetState() != kSettingOff && static_cast<int>(value->GetValue()) == 1;
}

int amMethodSettings::GetGroupSize(int i) const
{
    const amMethodSettingValue* header = GetSetting(i);
    if (!header || !header->GetInfo() || !header->GetInfo()->IsHeader())
        return 0;
    int size = 0;
    // For header, slider, check box, header, row 0 gives 2 and row 3 gives 0. A row without a
    // descriptor counts as a member.
    for (int row = i + 1; row < GetSettingCount(); ++row) {
        const FilterSettingInfo* info = m_values[static_cast<size_t>(row)]->GetInfo();
        if (info && info->IsHeader())
            break;
        ++size;
    }
    return size;
}

uint32_t amMethodSettings::GetSettingsHash() const
{
    uint32_t hash = 0;
    for (const auto& value : m_values) {
        if (value->GetState() != kSettingOn)
            continue;
        const float number = value->GetValue();
        unsigned char bytes[sizeof number];
        // The exact bits are hashed, without row number or key; with no row on, the result stays
        // 0.
        std::memcpy(bytes, &number, sizeof number);
        hash = HashCombine(hash, bytes, sizeof bytes);
    }
    return hash;
}

namespace {

int FindByShortKey(const std::vector<std::unique_ptr<amMethodSettingValue>>& values, const wxString& key)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const FilterSettingInfo* info = values[i]->GetInfo();
        if (info && info->GetShortKey() == key)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

bool amMethodSettings::IsSettingOnByKey(const wxString& shortKey) const
{
    const int row = FindByShortKey(m_values, shortKey);
    return row >= 0 && IsSettingOn(row);
}

float amMethodSettings::GetSettingValueByKey(const wxString& shortKey) const
{
    const int row = FindByShortKey(m_values, shortKey);
    return row >= 0 ? GetSettingValue(row) : 0.0f;
}

void amMethodSettings::AppendSetting(std::unique_ptr<amMethodSettingValue> value)
{
    // Dropping null here lets the loops over the list dereference each element unchecked.
    if (value)
        m_values.push_back(std::move(value));
}

void amMethodSettings::CopyValuesFrom(const amMethodSettings& other)
{
    // Clearing the list would otherwise destroy the values about to be copied.
    if (&other == this)
        return;
    m_values.clear();
    m_values.reserve(other.m_values.size());
    // Each copy is a plain amMethodSettingValue, so an overridden Update is not carried over. The
    // method index stays as it was.
    for (const auto& value : other.m_values)
        m_values.push_back(std::make_unique<amMethodSettingValue>(*value));
}

amMethodPreset::amMethodPreset(const Filter& method, const wxString& name) : m_name(name)
{
    SetMethodIndex(method.GetMethodIndex());
    for (const FilterSettingInfo* info : method.GetSettingInfos())
        AppendSetting(std::make_unique<amMethodSettingValue>(info, kSettingOn, 0.0f));
}

amMethodPreset::~amMethodPreset() = default;

wxString amMethodPreset::GetDisplayName() const
{
    return (m_flags & kBuiltIn) ? TranslateText(m_name) : m_name;
}

bool amMethodPreset::Matches(const amMethodSettings& values) const
{
    // Equal counts also guarantee that GetSetting returns non-null on both sides below.
    if (values.GetSettingCount() != GetSettingCount())
        return false;
    for (int i = 0; i < GetSettingCount(); ++i) {
        if (!GetSetting(i)->IsEqual(*values.GetSetting(i)))
            return false;
    }
    return true;
}
