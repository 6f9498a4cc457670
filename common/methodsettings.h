// The settings of a resize method: the static rows that describe each
// setting (FilterSettingInfo), one value per row (amMethodSettingValue),
// the ordered set of values a method or a preset holds (amMethodSettings),
// and named presets (amMethodPreset).
//
// A row is a group header with an enable switch, a group header without
// one, a slider or a check box. The rows after a header up to the next
// header belong to its group. A value has a tri-state state (0 off, 1 on,
// 2 mixed, as a tri-state check box) and a float.
//
// The settings text is the option text in which values travel in presets,
// resize profiles and document command texts: one option per row in row
// order, "-in 1" with the short key or "--intensity=1" with the long one,
// a switched-off group as its key alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

enum SettingKind : int {
    kSettingGroupWithSwitch = 0,
    kSettingGroup = 1,
    kSettingSlider = 2,
    kSettingCheckBox = 3,
};

enum SettingState : int {
    kSettingOff = 0,
    kSettingOn = 1,
    kSettingMixed = 2,
};

// One static descriptor row; the tables of the methods are never freed.
struct FilterSettingInfo {
    int visible;        // the method panel skips rows with 0
    const char* label;  // English; the panel translates it
    int kind;           // SettingKind
    float minimum;
    float maximum;
    int reserved;       // 0 in every row
    const char* shortKey;  // empty for a group without switch
    const char* longKey;

    bool IsHeader() const { return kind == kSettingGroupWithSwitch || kind == kSettingGroup; }
    wxString GetShortKey() const { return wxString::FromUTF8(shortKey ? shortKey : ""); }
    wxString GetLongKey() const { return wxString::FromUTF8(longKey ? longKey : ""); }
};

class amMethodSettingValue {
public:
    explicit amMethodSettingValue(const FilterSettingInfo* info = nullptr, int state = kSettingOn,
                                  float value = 0.0f)
        : m_state(state), m_value(value), m_info(info)
    {
    }
    // Copies state, value and descriptor.
    amMethodSettingValue(const amMethodSettingValue& other) = default;
    amMethodSettingValue& operator=(const amMethodSettingValue& other) = default;
    virtual ~amMethodSettingValue();

    // Run after Set; the setting widgets override it to show the value.
    virtual void Update() {}

    int GetState() const { return m_state; }
    float GetValue() const { return m_value; }
    void SetState(int state) { m_state = state; }
    void SetValue(float value) { m_value = value; }
    // Stores both, then runs Update.
    void Set(int state, float value);
    const FilterSettingInfo* GetInfo() const { return m_info; }

    // Two values that are both off are equal; group headers compare by
    // state alone; other rows by state and value.
    bool IsEqual(const amMethodSettingValue& other) const;

private:
    int m_state;
    float m_value;
    const FilterSettingInfo* m_info;
};

class amMethodSettings {
public:
    amMethodSettings() = default;
    virtual ~amMethodSettings();
    amMethodSettings(const amMethodSettings&) = delete;
    amMethodSettings& operator=(const amMethodSettings&) = delete;

    // The method's position in the registry; -1 before registration.
    int GetMethodIndex() const { return m_methodIndex; }
    void SetMethodIndex(int index) { m_methodIndex = index; }

    // Every accessor by index is safe for an index out of range.
    int GetSettingCount() const { return static_cast<int>(m_values.size()); }
    amMethodSettingValue* GetSetting(int i) const;
    int GetSettingState(int i) const;
    float GetSettingValue(int i) const;
    // Keeps the value and runs Set (so Update runs).
    void SetSettingState(int i, int state);
    // Plain store, no hook.
    void SetSettingValue(int i, float value);
    void SetSetting(int i, const amMethodSettingValue& other);
    // State non-zero and the value truncated to an integer equals 1.
    bool IsSettingOn(int i) const;
    // For a header row: the rows after it up to the next header or the end;
    // 0 for any other row.
    int GetGroupSize(int i) const;
    // Folds the float of every value whose state is 1, in row order, into
    // a 32-bit hash; values that are off or mixed do not count.
    uint32_t GetSettingsHash() const;
    // The first row with that short key; false / 0 when there is none.
    bool IsSettingOnByKey(const wxString& shortKey) const;
    float GetSettingValueByKey(const wxString& shortKey) const;

    // Takes ownership.
    void AppendSetting(std::unique_ptr<amMethodSettingValue> value);
    void ClearSettings() { m_values.clear(); }
    // Replaces the values by copies of the other's.
    void CopyValuesFrom(const amMethodSettings& other);

    // The settings text, with the long keys when asked.
    wxString GetSettingsText(bool longKeys) const;
    // Reads a settings text; a text that does not parse (an option these
    // settings lack, a missing value, a stray word) changes nothing and
    // answers false. Reports nothing but its result.
    bool SetSettingsText(const wxString& text);

private:
    int m_methodIndex = -1;
    std::vector<std::unique_ptr<amMethodSettingValue>> m_values;
};

class Filter;

class amMethodPreset : public amMethodSettings {
public:
    enum Flags : int {
        kUserMade = 1,
        kListed = 2,
        kBuiltIn = 4,
    };

    // A built-in, listed preset of the method with one value per descriptor
    // row of the method, each on with the value 0.
    amMethodPreset(const Filter& method, const wxString& name);
    ~amMethodPreset() override;

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    bool HasFlags(int flags) const { return (m_flags & flags) == flags; }
    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    // Translated for built-in presets.
    wxString GetDisplayName() const;
    // As many values as given and every pair equal.
    bool Matches(const amMethodSettings& values) const;

private:
    int m_flags = kListed | kBuiltIn;
    wxString m_name;
};
