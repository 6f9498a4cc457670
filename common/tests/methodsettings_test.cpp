// Setting values, their comparison, the on test, groups, the settings hash
// and lookups by key, on a small table of rows of every kind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/methodsettings.h"
#include "foundation/hash.h"

namespace {

// The tests address these rows by position: 0 and 3 are group headers, 1 and 4 sliders, 2 the
// check box. Adding or moving a row changes the group sizes, the hash order and the first index
// past the end that are expected below.
const FilterSettingInfo kRows[] = {
    {1, "Switch group", kSettingGroupWithSwitch, -1, 1, 0, "sw", "switch"},
    {1, "Slider", kSettingSlider, 0, 5, 0, "sl", "slider"},
    {1, "Box", kSettingCheckBox, 0, 1, 0, "cb", "box"},
    {1, "Plain group", kSettingGroup, -1, 1, 0, "", ""},
    {1, "Other slider", kSettingSlider, 0, 100, 0, "os", "other"},
};

class Settings : public amMethodSettings {
public:
    Settings()
    {
        // The loop must bind by reference: each value is given the address of its table row, and a
        // later test compares that address with an element of kRows.
        for (const FilterSettingInfo& row : kRows)
            AppendSetting(std::make_unique<amMethodSettingValue>(&row, kSettingOn, 1.0f));
    }
};

// Counts the hook runs.
class CountingValue : public amMethodSettingValue {
public:
    using amMethodSettingValue::amMethodSettingValue;
    // Replaces the base hook without calling it, so the counter is its only effect.
    void Update() override { ++updates; }
    int updates = 0;
};

// Rebuilds an expected settings hash from outside the class: it starts at 0 and folds in the four
// raw bytes of each float, in list order. The same values in another order are therefore a
// different input.
uint32_t HashOfFloats(std::initializer_list<float> values)
{
    uint32_t hash = 0;
    for (float v : values) {
        unsigned char bytes[4];
        std::memcpy(bytes, &v, 4);
        hash = HashCombine(hash, bytes, 4);
    }
    return hash;
}

TEST(MethodSettings, SettingIsOnForAnIntegerPartOfOneAndAnyStateButOff)
{
    // Only the integer part of the value counts: 1.9 is cut to 1 and is on, while 0.99 is cut to 0
    // and 2.0 stays 2, so both are off.
    struct Case {
        int state;
        float value;
        bool on;
    } cases[] = {
        {kSettingOn, 1.9f, true}, {kSettingMixed, 1.0f, true}, {kSettingOff, 1.0f, false},
        {kSettingOn, 0.99f, false}, {kSettingOn, 2.0f, false}, {kSettingOn, -1.0f, false},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.GetSetting(1)->SetState(c.state);
        settings.SetSettingValue(1, c.value);
        EXPECT_EQ(settings.IsSettingOn(1), c.on) << c.state << " " << c.value;
    }
}

TEST(MethodSettings, ValuesCompareByStateAloneWhenOffOrForGroupHeaders)
{
    // States are plain numbers here: 0 is off, 1 on and 2 mixed. Two values that are off are equal
    // even at 1 and 4, as nothing but the state is compared.
    struct Case {
        const FilterSettingInfo* row;
        int stateA;
        float valueA;
        int stateB;
        float valueB;
        bool equal;
    } cases[] = {
        {&kRows[1], 0, 1.0f, 0, 4.0f, true},   // two sliders off
        {&kRows[1], 1, 1.0f, 1, 4.0f, false},  // on with different values
        {&kRows[1], 1, 2.5f, 1, 2.5f, true},
        {&kRows[1], 1, 2.5f, 2, 2.5f, false},  // on and mixed
        {&kRows[0], 1, 1.0f, 1, 0.0f, true},   // group switches with equal states
        {&kRows[3], 1, 1.0f, 1, -1.0f, true},
        {&kRows[0], 1, 1.0f, 2, 1.0f, false},
        {&kRows[0], 0, 1.0f, 1, 1.0f, false},
    };
    for (const Case& c : cases) {
        amMethodSettingValue a(c.row, c.stateA, c.valueA);
        amMethodSettingValue b(c.row, c.stateB, c.valueB);
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.row->label << " " << c.stateA << "/" << c.stateB;
    }
}

TEST(MethodSettings, SetRunsTheHookAndPlainSettersDoNot)
{
    CountingValue value(&kRows[1], kSettingOn, 1.0f);
    value.SetValue(2.0f);
    value.SetState(kSettingOff);
    EXPECT_EQ(value.updates, 0);
    value.Set(kSettingOn, 3.0f);
    EXPECT_EQ(value.updates, 1);
    EXPECT_EQ(value.GetState(), kSettingOn);
    EXPECT_EQ(value.GetValue(), 3.0f);

    // SetSettingState keeps the value and runs the hook; SetSettingValue
    // stores plainly.
    amMethodSettings settings;
    auto owned = std::make_unique<CountingValue>(&kRows[1], kSettingOn, 4.0f);
    // The raw pointer is taken before the move, which leaves the unique_ptr empty. The object then
    // lives as long as the settings that own it.
    CountingValue* held = owned.get();
    settings.AppendSetting(std::move(owned));
    settings.SetSettingState(0, kSettingMixed);
    EXPECT_EQ(held->updates, 1);
    EXPECT_EQ(held->GetValue(), 4.0f);
    settings.SetSettingValue(0, 2.0f);
    EXPECT_EQ(held->updates, 1);
    settings.SetSetting(0, amMethodSettingValue(&kRows[1], kSettingOff, 0.5f));
    // The object already in the list took over the state and value and ran its hook; it was not
    // replaced by the one passed in.
    EXPECT_EQ(held->updates, 2);
    EXPECT_EQ(held->GetState(), kSettingOff);
    EXPECT_EQ(held->GetValue(), 0.5f);
}

TEST(MethodSettings, IndexOutOfRangeIsHarmless)
{
    Settings settings;
    // With five rows, 5 is the first index past the end. The count checked after the loop shows
    // that the setters did not append a row either.
    for (int i : {-1, 5, 1000}) {
        EXPECT_EQ(settings.GetSettingState(i), 0);
        EXPECT_EQ(settings.GetSettingValue(i), 0.0f);
        EXPECT_FALSE(settings.IsSettingOn(i));
        EXPECT_EQ(settings.GetGroupSize(i), 0);
        EXPECT_EQ(settings.GetSetting(i), nullptr);
        settings.SetSettingState(i, 0);
        settings.SetSettingValue(i, 3.0f);
    }
    EXPECT_EQ(settings.GetSettingCount(), 5);
}

TEST(MethodSettings, GroupSizeCountsRowsUpToTheNextHeader)
{
    Settings settings;
    EXPECT_EQ(settings.GetGroupSize(0), 2);  // slider and box
    EXPECT_EQ(settings.GetGroupSize(3), 1);  // up to the end
    // A valid row that is no header gives 0, just as an index out of range does.
    EXPECT_EQ(settings.GetGroupSize(1), 0);  // no header
}

TEST(MethodSettings, HashFoldsOnlyValuesThatAreOn)
{
    Settings settings;
    settings.SetSettingValue(1, 2.5f);
    settings.SetSettingValue(4, 40.0f);
    // The values stand in row order, so both group headers are folded in too, with their 1.0.
    EXPECT_EQ(settings.GetSettingsHash(), HashOfFloats({1.0f, 2.5f, 1.0f, 1.0f, 40.0f}));

    const uint32_t allOn = settings.GetSettingsHash();
    settings.GetSetting(1)->SetState(kSettingOff);
    settings.GetSetting(2)->SetState(kSettingMixed);
    // Rows 0, 3 and 4 are left. The mixed box drops out of the hash although the on test accepts a
    // mixed state.
    EXPECT_EQ(settings.GetSettingsHash(), HashOfFloats({1.0f, 1.0f, 40.0f}));
    // Values that are off do not count, whatever they hold.
    const uint32_t partly = settings.GetSettingsHash();
    settings.SetSettingValue(1, 4.0f);
    settings.SetSettingValue(2, 0.0f);
    EXPECT_EQ(settings.GetSettingsHash(), partly);
    EXPECT_NE(partly, allOn);

    amMethodSettings none;
    EXPECT_EQ(none.GetSettingsHash(), 0u);
}

TEST(MethodSettings, LookupByShortKey)
{
    Settings settings;
    settings.SetSettingValue(4, 42.0f);
    EXPECT_EQ(settings.GetSettingValueByKey("os"), 42.0f);
    EXPECT_TRUE(settings.IsSettingOnByKey("sw"));
    settings.GetSetting(0)->SetState(kSettingOff);
    EXPECT_FALSE(settings.IsSettingOnByKey("sw"));
    // A key that is not found reads as 0, which a caller cannot tell from a stored 0.
    EXPECT_EQ(settings.GetSettingValueByKey("other"), 0.0f);  // long keys are not looked up
    EXPECT_FALSE(settings.IsSettingOnByKey("nothing"));
}

TEST(MethodSettings, CopyValuesReplacesAndKeepsDescriptors)
{
    Settings source;
    source.SetSettingValue(1, 3.5f);
    source.GetSetting(2)->SetState(kSettingMixed);
    Settings target;
    target.CopyValuesFrom(source);
    ASSERT_EQ(target.GetSettingCount(), 5);
    EXPECT_EQ(target.GetSettingValue(1), 3.5f);
    EXPECT_EQ(target.GetSettingState(2), kSettingMixed);
    EXPECT_EQ(target.GetSetting(4)->GetInfo(), &kRows[4]);
    // The values are separate objects, while the descriptor behind them is the same table row.
    EXPECT_NE(target.GetSetting(1), source.GetSetting(1));
}

} // namespace
