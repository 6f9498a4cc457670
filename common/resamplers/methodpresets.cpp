// The settings rows and built-in presets of the eleven methods. The nine
// kernel filters share one table; each Lattix method has its own. The
// registry appends "Custom-made" after the built-in presets.
#include "common/resamplers/bicubic.h"
#include "common/resamplers/lattix.h"
#include "common/resamplers/lattixxl.h"

namespace {

// visible, label, kind, minimum, maximum, reserved, short key, long key
const FilterSettingInfo GeneralFilterSettings[] = {
    {1, "Unsharp masking", kSettingGroupWithSwitch, -1, 1, 0, "nousm", "disable-unsharpmasking"},
    {1, "Intensity", kSettingSlider, 0, 5, 0, "in", "intensity"},
    {1, "Radius", kSettingSlider, 0, 10, 0, "ra", "radius"},
};

// Row order is a contract with FilterLattix::BuildSettings, whose presets supply one pair per row
// by position: a row added, removed or moved here needs the same change in every pair list there.
// The "Fine-tuning" heading has no keys, yet it counts as a row and takes a pair too.
const FilterSettingInfo LattixFilterSettings[] = {
    {1, "Unsharp masking", kSettingGroupWithSwitch, -1, 1, 0, "nousm", "disable-unsharpmasking"},
    {1, "Intensity", kSettingSlider, 0, 5, 0, "in", "intensity"},
    {1, "Radius", kSettingSlider, 0, 10, 0, "ra", "radius"},
    {1, "Fine-tuning", kSettingGroup, -1, 1, 0, "", ""},
    {1, "Artificial Detail", kSettingSlider, 0, 100, 0, "de", "detail"},
    {1, "Strength", kSettingSlider, 0, 100, 0, "st", "strength"},
    {1, "Sensitivity", kSettingSlider, 0, 100, 0, "se", "sensitivity"},
    {1, "Use anti-aliasing", kSettingCheckBox, 0, 1, 0, "aa", "anti-aliasing"},
};

// Eight rows again, but the last four differ from LattixFilterSettings, so a pair list written for
// one table gives wrong values in the other.
const FilterSettingInfo LattixXlFilterSettings[] = {
    {1, "Unsharp masking", kSettingGroupWithSwitch, -1, 1, 0, "nousm", "disable-unsharpmasking"},
    {1, "Intensity", kSettingSlider, 0, 5, 0, "in", "intensity"},
    {1, "Radius", kSettingSlider, 0, 10, 0, "ra", "radius"},
    {1, "Fine-tuning", kSettingGroup, -1, 1, 0, "", ""},
    {1, "Sharpness", kSettingSlider, 0, 100, 0, "sh", "sharpness"},
    {1, "Artificial Detail", kSettingSlider, 0, 100, 0, "de", "detail"},
    {1, "Edge Boost", kSettingSlider, 0, 100, 0, "eb", "edgeboost"},
    {1, "Detail Boost", kSettingSlider, 0, 100, 0, "db", "detailboost"},
};

// Takes the array by reference so that N is deduced from the table itself. A pointer does not
// compile here, which keeps a decayed array from giving a wrong count.
template <size_t N>
constexpr int RowCount(const FilterSettingInfo (&)[N])
{
    return static_cast<int>(N);
}

} // namespace

void FilterGeneralInterpolation::BuildSettings()
{
    AddSettingRows(GeneralFilterSettings, RowCount(GeneralFilterSettings));
    // Both presets carry the same intensity 1 and radius 2.5. Only the first number of each pair
    // differs, and it changes in all three rows of the group together.
    AddBuiltInPreset("With Unsharp masking", {{1, 1.0f}, {1, 1.0f}, {1, 2.5f}});
    AddBuiltInPreset("Without Unsharp masking", {{0, 1.0f}, {0, 1.0f}, {0, 2.5f}});
}

void FilterLattix::BuildSettings()
{
    AddSettingRows(LattixFilterSettings, RowCount(LattixFilterSettings));
    // Holds only what varies between the presets. The unsharp masking and "Fine-tuning" rows are
    // the same for each and are filled in by the loop.
    struct Row {
        const char* name;
        float intensity, radius, detail, strength, sensitivity, antiAliasing;
    };
    static const Row presets[] = {
        {"Generic", 1, 2.5f, 5, 50, 40, 0},
        {"Photo - Regular", 2, 2, 10, 50, 40, 0},
        {"Photo - Detailed", 2.5f, 3, 5, 65, 60, 0},
        {"Photo - Soft", 1, 2, 5, 30, 35, 0},
        {"Photo - Portrait", 2.25f, 2.75f, 15, 75, 65, 0},
        {"Photo - Grained", 1.5f, 1.75f, 30, 40, 25, 0},
        {"Graphics - Regular", 1, 2.5f, 10, 75, 70, 0},
        {"Graphics - Strong Edges", 2.25f, 2.75f, 10, 90, 85, 0},
        {"Text", 3, 3.5f, 0, 100, 100, 1},
    };
    // Expands a Row into the eight pairs of LattixFilterSettings, in table order. "Text" becomes
    // {1, 1}, {1, 3}, {1, 3.5}, {1, 1}, {1, 0}, {1, 100}, {1, 100}, {1, 1}.
    for (const Row& p : presets)
        AddBuiltInPreset(p.name, {{1, 1}, {1, p.intensity}, {1, p.radius}, {1, 1}, {1, p.detail},
                                  {1, p.strength}, {1, p.sensitivity}, {1, p.antiAliasing}});
}

void FilterLattixXl::BuildSettings()
{
    AddSettingRows(LattixXlFilterSettings, RowCount(LattixXlFilterSettings));
    struct Row {
        const char* name;
        // An int, because it fills the first place of three pairs, not a slider value.
        int unsharpMasking;
        float sharpness, detail, edgeBoost, detailBoost;
    };
    static const Row presets[] = {
        {"Generic", 0, 90, 20, 40, 30},
        {"Photo - Soft", 1, 75, 20, 10, 10},
        {"Photo - Detailed", 1, 95, 20, 35, 45},
        {"Graphics", 0, 100, 0, 80, 10},
        {"Reduce noise/artifacts", 0, 0, 15, 0, 60},
        {"Text", 0, 100, 0, 100, 0},
        {"Downsize", 0, 10, 0, 0, 0},
    };
    // The switch is repeated over the three unsharp masking rows, with intensity 1 and radius 2.5
    // kept even when it is 0. "Generic" starts {0, 1}, {0, 1}, {0, 2.5}, then {1, 1} for the
    // heading and 90, 20, 40, 30.
    for (const Row& p : presets)
        AddBuiltInPreset(p.name, {{p.unsharpMasking, 1}, {p.unsharpMasking, 1}, {p.unsharpMasking, 2.5f}, {1, 1},
                                  {1, p.sharpness}, {1, p.detail}, {1, p.edgeBoost}, {1, p.detailBoost}});
}
