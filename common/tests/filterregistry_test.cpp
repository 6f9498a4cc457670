// The method registry: the eleven methods in menu order with their
// identities, descriptor rows and presets, the default method, configured
// copies, custom presets in the lists, the preview cache's lifetime, and
// every method running with the preview key of its rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/filterregistry.h"
#include "common/previewcache.h"
#include "common/resamplers/bicubic.h"
#include "common/resamplers/lattix.h"
#include "common/resamplers/lattixxl.h"
#include "common/tests/memoryaccessor.h"
#include "common/tests/registryfixture.h"
#include "common/tests/testjob.h"
#include "foundation/translate.h"

namespace {

using Registry = RegisteredMethods;

// Nine of the eleven methods share these three presets. The list must stay above kMethods: its
// entries copy this vector during static initialization, which runs in order of definition within
// a file, so a list defined lower down would still be unconstructed when it is copied.
const std::vector<std::string> kKernelPresets = {"With Unsharp masking", "Without Unsharp masking", "Custom-made"};

// What one method is expected to look like in the registry. The position in kMethods counts as
// well, since the test uses the array index as the menu position and as the method index.
struct MethodCase {
    uint32_t id;
    const char* key;
    const char* name;
    std::vector<std::string> rowLabels;
    std::vector<std::string> presets;
};

const std::vector<std::string> kKernelRows = {"Unsharp masking", "Intensity", "Radius"};

// Menu order, so moving an entry changes the expected index of each method after it. An id packs
// four characters with the first in the highest byte: the default method's test expects
// MethodId("ltxl") for the method listed here as 0x6C74786C.
const MethodCase kMethods[] = {
    {0x6C74786C, "lattixxl", "Lattix XL",
     {"Unsharp masking", "Intensity", "Radius", "Fine-tuning", "Sharpness", "Artificial Detail", "Edge Boost",
      "Detail Boost"},
     {"Generic", "Photo - Soft", "Photo - Detailed", "Graphics", "Reduce noise/artifacts", "Text", "Downsize",
      "Custom-made"}},
    {0x6C747873, "lattix", "Lattix",
     {"Unsharp masking", "Intensity", "Radius", "Fine-tuning", "Artificial Detail", "Strength", "Sensitivity",
      "Use anti-aliasing"},
     {"Generic", "Photo - Regular", "Photo - Detailed", "Photo - Soft", "Photo - Portrait", "Photo - Grained",
      "Graphics - Regular", "Graphics - Strong Edges", "Text", "Custom-made"}},
    {0x6C616E63, "lanczos", "Lanczos", kKernelRows, kKernelPresets},
    {MethodId("bicu"), "bicubic", "Bicubic", kKernelRows, kKernelPresets},
    {MethodId("bspl"), "bspline", "B-Spline", kKernelRows, kKernelPresets},
    {MethodId("ctmr"), "catmullrom", "Catmull-Rom", kKernelRows, kKernelPresets},
    {MethodId("mtch"), "mitchell", "Mitchell", kKernelRows, kKernelPresets},
    {MethodId("bell"), "bell", "Bell", kKernelRows, kKernelPresets},
    {MethodId("hrmt"), "hermite", "Hermite", kKernelRows, kKernelPresets},
    {MethodId("bili"), "bilinear", "Bilinear", kKernelRows, kKernelPresets},
    {0x6E6E2020, "nn", "Nearest Neighbour", kKernelRows, kKernelPresets},
};

TEST_F(Registry, ElevenMethodsInMenuOrderWithTheirRowsAndPresets)
{
    // An ASSERT, because the loop dereferences GetFilter(i) without a null check and must not
    // start when the count is wrong.
    ASSERT_EQ(GetFilterCount(), 11);
    for (int i = 0; i < 11; ++i) {
        const MethodCase& expected = kMethods[i];
        const Filter& method = *GetFilter(i);
        // Adds the method's key to any failure message inside this pass of the loop, since the
        // checks below don't name the method themselves.
        SCOPED_TRACE(expected.key);
        EXPECT_EQ(method.GetId(), expected.id);
        EXPECT_EQ(method.GetKey(), expected.key);
        EXPECT_EQ(method.GetName(), expected.name);
        EXPECT_EQ(method.GetMethodIndex(), i);

        std::vector<std::string> labels;
        for (const FilterSettingInfo* row : method.GetSettingInfos())
            labels.push_back(row->label);
        // Compares the labels in order, because the other tests address settings by row number.
        EXPECT_EQ(labels, expected.rowLabels);

        std::vector<std::string> names;
        for (const amMethodPreset* preset : method.GetAllPresets()) {
            names.push_back(preset->GetName().ToStdString());
            // A preset holds one value per descriptor row, group rows included, so the same index
            // addresses a row and its value. Lattix has eight rows, two of them groups, and its
            // presets hold eight values.
            EXPECT_EQ(preset->GetSettingCount(), static_cast<int>(labels.size()));
            EXPECT_EQ(preset->GetMethodIndex(), i);
        }
        EXPECT_EQ(names, expected.presets);
        // Each preset starts out listed, Custom-made among them.
        EXPECT_EQ(method.GetListedPresets().size(), names.size());
        // The prototype holds the first preset's values.
        EXPECT_TRUE(method.GetAllPresets().front()->Matches(method));
    }
    // 11 is one past the last index. Both ends of the range answer null instead of failing.
    EXPECT_EQ(GetFilter(11), nullptr);
    EXPECT_EQ(GetFilter(-1), nullptr);
}

TEST_F(Registry, DescriptorRowsOfTheLattixMethods)
{
    struct Row {
        int kind;
        // Compared exactly below, which works because these limits are small whole numbers that a
        // float holds without rounding.
        float minimum, maximum;
        const char* shortKey;
        const char* longKey;
    };
    const Row lattix[] = {
        {kSettingGroupWithSwitch, -1, 1, "nousm", "disable-unsharpmasking"}, {kSettingSlider, 0, 5, "in", "intensity"},
        {kSettingSlider, 0, 10, "ra", "radius"},   {kSettingGroup, -1, 1, "", ""},
        {kSettingSlider, 0, 100, "de", "detail"},  {kSettingSlider, 0, 100, "st", "strength"},
        {kSettingSlider, 0, 100, "se", "sensitivity"}, {kSettingCheckBox, 0, 1, "aa", "anti-aliasing"},
    };
    const Row xl[] = {
        {kSettingGroupWithSwitch, -1, 1, "nousm", "disable-unsharpmasking"}, {kSettingSlider, 0, 5, "in", "intensity"},
        {kSettingSlider, 0, 10, "ra", "radius"},   {kSettingGroup, -1, 1, "", ""},
        {kSettingSlider, 0, 100, "sh", "sharpness"}, {kSettingSlider, 0, 100, "de", "detail"},
        {kSettingSlider, 0, 100, "eb", "edgeboost"}, {kSettingSlider, 0, 100, "db", "detailboost"},
    };
    // The ASSERT leaves only this lambda, so a wrong row count for one method doesn't keep the
    // others from being checked. Since the count must match exactly, passing 3 for a kernel filter
    // also proves that it has no further rows.
    auto check = [](const Filter& method, const Row* rows, size_t count) {
        ASSERT_EQ(method.GetSettingInfos().size(), count);
        for (size_t i = 0; i < count; ++i) {
            const FilterSettingInfo& info = *method.GetSettingInfos()[i];
            EXPECT_EQ(info.visible, 1);
            EXPECT_EQ(info.kind, rows[i].kind) << i;
            EXPECT_EQ(info.minimum, rows[i].minimum) << i;
            EXPECT_EQ(info.maximum, rows[i].maximum) << i;
            EXPECT_EQ(info.GetShortKey(), rows[i].shortKey) << i;
            EXPECT_EQ(info.GetLongKey(), rows[i].longKey) << i;
        }
    };
    check(Method("lattix"), lattix, 8);
    check(Method("lattixxl"), xl, 8);
    // The kernel filters share the first three rows of the Lattix table.
    check(Method("mitchell"), lattix, 3);
}

TEST_F(Registry, PresetFlagsAndCustomMade)
{
    const Filter& method = Method("lattix");
    const std::vector<amMethodPreset*> presets = method.GetAllPresets();
    // Leaves out the last preset, Custom-made, whose flags differ. Writing i + 1 < size() avoids
    // the unsigned wrap that size() - 1 would give on an empty list.
    for (size_t i = 0; i + 1 < presets.size(); ++i)
        EXPECT_EQ(presets[i]->GetFlags(), amMethodPreset::kListed | amMethodPreset::kBuiltIn);
    const amMethodPreset& custom = *presets.back();
    EXPECT_EQ(custom.GetName(), "Custom-made");
    EXPECT_EQ(custom.GetFlags(), 7);
    // Custom-made starts with the values of the first preset, so choosing it before anything was
    // edited gives the same settings as Generic.
    EXPECT_TRUE(custom.Matches(*presets.front()));
}

TEST_F(Registry, EveryLattixPresetSharpensAndXlPresetsFollowTheirTable)
{
    for (const amMethodPreset* preset : Method("lattix").GetAllPresets()) {
        // The key reads like a negation, but its state is not inverted: on means that sharpening
        // is applied. "Without Unsharp masking" below has the same row switched off.
        EXPECT_TRUE(preset->IsSettingOnByKey("nousm")) << preset->GetName();
        for (int i = 0; i < preset->GetSettingCount(); ++i)
            EXPECT_EQ(preset->GetSettingState(i), kSettingOn);
    }
    const Filter& xl = Method("lattixxl");
    EXPECT_FALSE(xl.FindPreset("Generic", false)->IsSettingOnByKey("nousm"));
    const amMethodPreset* soft = xl.FindPreset("Photo - Soft", false);
    EXPECT_TRUE(soft->IsSettingOnByKey("nousm"));
    EXPECT_EQ(soft->GetSettingValueByKey("ra"), 2.5f);
    EXPECT_EQ(soft->GetSettingValueByKey("sh"), 75.0f);
    const amMethodPreset* without = Method("bell").FindPreset("Without Unsharp masking", false);
    // State and value are kept apart. Switching sharpening off leaves the row's value at 1 and the
    // radius at 2.5, so the numbers are still there when it is switched on again.
    EXPECT_EQ(without->GetSettingState(0), kSettingOff);
    EXPECT_EQ(without->GetSettingValue(0), 1.0f);
    EXPECT_EQ(without->GetSettingValueByKey("ra"), 2.5f);
}

TEST_F(Registry, DefaultMethodIsLattixXl)
{
    EXPECT_EQ(GetDefaultFilterIndex(), 0);
    // -1 asks for the default method, here index 0. The new filter already carries the values of
    // that method's Generic preset.
    std::unique_ptr<Filter> filter = CreateFilter(-1);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->GetId(), MethodId("ltxl"));
    EXPECT_TRUE(Method("lattixxl").FindPreset("Generic", false)->Matches(*filter));
    // Unlike -1, an index past the end doesn't fall back to the default method but gives no
    // filter.
    EXPECT_EQ(CreateFilter(11), nullptr);
}

TEST(RegistryOrder, DefaultMethodFollowsThePreferenceAndTheLastRegistration)
{
    // The registry is shared by the whole process and this test has no fixture, so it empties the
    // registry before it starts and again when it is done. Methods left over from another test
    // would shift all the positions below.
    UnregisterFilters();
    // An empty registry also answers 0, so this index alone doesn't prove that a method exists.
    EXPECT_EQ(GetDefaultFilterIndex(), 0);
    RegisterFilter(new FilterLanczos, nullptr);
    RegisterFilter(new FilterBilinear, nullptr);
    EXPECT_EQ(GetDefaultFilterIndex(), 0);  // no preferred id
    RegisterFilter(new FilterLattix, nullptr);
    // Lattix is a preferred method and wins over the two registered before it. The positions are 0
    // Lanczos, 1 Bilinear, 2 Lattix.
    EXPECT_EQ(GetDefaultFilterIndex(), 2);
    RegisterFilter(new FilterLattixXl, nullptr);
    // A second object with the same id gets a place of its own, so Lattix XL now stands at 3 and
    // 4.
    RegisterFilter(new FilterLattixXl, nullptr);
    EXPECT_EQ(GetDefaultFilterIndex(), 4);  // 'ltxl' before 'ltxs', the later of two
    EXPECT_EQ(FindFilterIndexById(MethodId("ltxs")), 2);
    // An unknown id gives -1, the same number that CreateFilter takes as a request for the default
    // method. Callers have to tell the two apart before passing the result on.
    EXPECT_EQ(FindFilterIndexById(MethodId("none")), -1);
    UnregisterFilters();
}

TEST(RegistryOrder, RegisteringAPrototypeTwiceAnswersItsPosition)
{
    UnregisterFilters();
    EXPECT_EQ(GetPreviewCache(), nullptr);
    auto* lanczos = new FilterLanczos;
    // The answer is a position counted from one, so that 0 can mean failure, as for the null
    // prototype below. The index for GetFilter is this number minus one.
    EXPECT_EQ(RegisterFilter(lanczos, nullptr), 1);
    // The preview cache appears with the first registration and is gone again after
    // UnregisterFilters, so a pointer to it must not be kept across that call.
    EXPECT_NE(GetPreviewCache(), nullptr);
    EXPECT_EQ(RegisterFilter(new FilterBell, nullptr), 2);
    // The same object is recognized by its address. It keeps position 1, the count stays at 2, and
    // its presets are not built a second time, which would make more than three.
    EXPECT_EQ(RegisterFilter(lanczos, nullptr), 1);
    EXPECT_EQ(GetFilterCount(), 2);
    EXPECT_EQ(lanczos->GetAllPresets().size(), 3u);
    EXPECT_EQ(RegisterFilter(nullptr, nullptr), 0);
    UnregisterFilters();
    EXPECT_EQ(GetFilterCount(), 0);
    EXPECT_EQ(GetPreviewCache(), nullptr);
}

TEST_F(Registry, CloneIsAnIndependentCopyOfTheSameMethod)
{
    std::unique_ptr<Filter> original = Create("lattix");
    ASSERT_TRUE(original->SetSettingsText("-in 3.5 -aa 1"));
    std::unique_ptr<Filter> copy = original->Clone();
    ASSERT_TRUE(copy);
    // Clone is called through the base class, so the cast checks that the copy has the concrete
    // type and not just equal settings.
    EXPECT_NE(dynamic_cast<FilterLattix*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetMethodIndex(), original->GetMethodIndex());
    EXPECT_EQ(copy->GetSettingsText(false), original->GetSettingsText(false));
    // Index 1 is the Intensity row, the one with the key "in". Changing it in the copy must leave
    // the original's 3.5 alone.
    copy->SetSettingValue(1, 1.0f);
    EXPECT_EQ(original->GetSettingValueByKey("in"), 3.5f);

    // A configured object has the index but no values until it gets some.
    std::unique_ptr<Filter> bare = original->CreateConfigured();
    EXPECT_EQ(bare->GetMethodIndex(), original->GetMethodIndex());
    EXPECT_EQ(bare->GetSettingCount(), 0);
    bare->ApplyDefaultPreset();
    EXPECT_EQ(bare->GetSettingCount(), 8);
    // Applying again replaces the values instead of adding more.
    bare->ApplyDefaultPreset();
    EXPECT_EQ(bare->GetSettingCount(), 8);
    original->CopySettingsTo(*bare);
    EXPECT_EQ(bare->GetSettingCount(), 8);
    EXPECT_EQ(bare->GetSettingValueByKey("in"), 3.5f);

    // The unique_ptr gives up the object first, because DeleteFilter destroys it and a second
    // owner would destroy it again. The pointer is passed by reference and comes back null.
    Filter* raw = copy.release();
    DeleteFilter(raw);
    EXPECT_EQ(raw, nullptr);
}

TEST_F(Registry, DefaultPresetByStoredNameElseTheFirstListed)
{
    // This is the registered prototype itself, not a copy, so the default name set here also
    // affects the filters created from it afterwards.
    Filter& method = Method("lattix");
    EXPECT_EQ(method.GetDefaultPreset()->GetName(), "Generic");
    method.SetDefaultPresetName("Text");
    EXPECT_EQ(method.GetDefaultPreset()->GetName(), "Text");
    std::unique_ptr<Filter> filter = Create("lattix");
    EXPECT_EQ(filter->GetSettingValueByKey("aa"), 1.0f);
    // A stored name can outlive its preset. A name that matches nothing falls back to the first
    // listed preset instead of giving null.
    method.SetDefaultPresetName("Gone since the last version");
    EXPECT_EQ(method.GetDefaultPreset()->GetName(), "Generic");
    method.SetDefaultPresetName("");
    EXPECT_EQ(method.GetDefaultPreset()->GetName(), "Generic");
}

TEST_F(Registry, CustomPresetsGoBeforeCustomMade)
{
    Filter& method = Method("bell");
    auto preset = std::make_unique<amMethodPreset>(method, "Mine");
    // The copy comes before the change to Intensity, since copying afterwards would overwrite the
    // 4.0.
    preset->CopyValuesFrom(method);
    preset->SetSettingValue(1, 4.0f);
    // Ownership moves to the method. The returned pointer is only borrowed, and it serves below to
    // recognize the preset in the lists.
    amMethodPreset* added = method.AddCustomPreset(std::move(preset));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetFlags(), amMethodPreset::kUserMade | amMethodPreset::kListed);
    std::vector<amMethodPreset*> all = method.GetAllPresets();
    ASSERT_EQ(all.size(), 4u);
    // Bell has three presets of its own, so the new one makes four. It takes index 2 and pushes
    // Custom-made to 3, which keeps Custom-made last.
    EXPECT_EQ(all[2], added);
    EXPECT_EQ(all[3]->GetName(), "Custom-made");

    // Selected by flags: user-made and not built-in.
    std::vector<amMethodPreset*> user = method.GetPresetsByFlags(amMethodPreset::kUserMade,
                                                                  amMethodPreset::kUserMade | amMethodPreset::kBuiltIn);
    // The second argument picks the bits to look at and the first gives the values they must have.
    // Custom-made also falls out, so one preset is left.
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0], added);

    EXPECT_EQ(method.FindPreset("Mine", false), added);
    // Upper and lower case count unless the third argument is true, as in the next search.
    EXPECT_EQ(method.FindPreset("mine", false), nullptr);
    EXPECT_EQ(method.FindPreset("MINE", true, true), added);
    EXPECT_EQ(method.FindListedPreset("Custom-made", true)->GetFlags(), 7);

    // An unlisted preset is found among all, not among the listed.
    added->SetFlags(amMethodPreset::kUserMade);
    EXPECT_EQ(method.FindPreset("Mine", false), added);
    EXPECT_EQ(method.FindListedPreset("Mine", false), nullptr);
    // Four presets less the one just unlisted. Hiding a preset doesn't remove it from the method.
    EXPECT_EQ(method.GetListedPresets().size(), 3u);
}

TEST_F(Registry, PresetsAreFoundByDisplayNameOrStoredName)
{
    const Filter& method = Method("hermite");
    const amMethodPreset* with = method.FindPreset("With Unsharp masking", true);
    ASSERT_TRUE(with);
    // Compared with the translation and not with the English text, so the check holds in whichever
    // interface language is set.
    EXPECT_EQ(with->GetDisplayName(), TranslateText("With Unsharp masking"));
    EXPECT_EQ(method.FindPreset("Nothing like it", true), nullptr);
}

TEST_F(Registry, EveryMethodRunsWithThePreviewKeyOfItsRectangles)
{
    for (int m = 0; m < GetFilterCount(); ++m) {
        std::unique_ptr<Filter> filter = CreateFilter(m);
        MemoryAccessor source(4, 4, PixelFormat(25));
        // Neighbouring pixels differ by 40 across and 20 down, so the picture isn't flat in either
        // direction. The largest value is 180 plus i, at x = 3 and y = 3.
        source.Fill([](int x, int y, int i) { return x * 40 + y * 20 + i; });
        MemoryAccessor destination(8, 8, PixelFormat(25));
        TestJob job;
        job.preview = true;
        job.previewKey = 77;
        const FloatRect sourceRect(0, 0, 4, 4);
        const IntRect destinationRect(0, 0, 8, 8);
        EXPECT_TRUE(filter->Run(source, sourceRect, destination, destinationRect, job)) << filter->GetKey();
        EXPECT_TRUE(job.succeeded) << filter->GetKey();
        // The preview key has to belong to exactly the rectangles given to Run. If a method
        // altered them first, the key would stand for a different piece of the picture.
        EXPECT_EQ(job.keySource, sourceRect) << filter->GetKey();
        EXPECT_EQ(job.keyDestination, destinationRect) << filter->GetKey();
        // The run enlarges 4 by 4 pixels to 8 by 8, so eight written rows show that the whole
        // height was covered.
        EXPECT_EQ(destination.writtenRows.size(), 8u) << filter->GetKey();
    }
}

TEST(KernelWeights, KernelsAtTheirKnots)
{
    // The unique_ptr makes a Case movable but not copyable. That is why the cases are pushed one
    // at a time: a braced list for the whole vector would have to copy them.
    struct Case {
        std::unique_ptr<FilterGeneralInterpolation> filter;
        int taps;
        std::vector<std::pair<double, double>> points;
    };
    std::vector<Case> cases;
    // The interval includes -0.5 and excludes 0.5. A point halfway between two pixels lies at -0.5
    // from one and 0.5 from the other, so exactly one of them gets the weight 1 and the sum stays
    // 1.
    cases.push_back({std::make_unique<FilterNearest>(), 2, {{-0.5, 1}, {0.5, 0}, {0.2, 1}, {-0.6, 0}}});
    cases.push_back({std::make_unique<FilterBilinear>(), 2, {{0, 1}, {0.25, 0.75}, {-0.5, 0.5}, {1, 0}}});
    cases.push_back({std::make_unique<FilterHermite>(), 2, {{0, 1}, {0.5, 0.5}, {1, 0}}});
    // 0.5 is where the two pieces meet: 0.75 - 0.5² and (1.5 - 0.5)² / 2 both give 0.5. The kernel
    // reaches 1.5 to each side, three pixels in all, yet uses four taps.
    cases.push_back({std::make_unique<FilterBell>(), 4, {{0, 0.75}, {0.5, 0.5}, {1, 0.125}, {1.5, 0}}});
    // On a pixel the weights add up to one: 8/9 in the middle and 1/18 on each side. The middle is
    // below 1, so this kernel softens a little even without a change of size.
    cases.push_back({std::make_unique<FilterMitchell>(), 4, {{0, 8.0 / 9.0}, {1, 1.0 / 18.0}, {2, 0}}});
    // The negative weight at 1.5 is what keeps edges crisp, and it can push results beyond the
    // range of the source pixels.
    cases.push_back({std::make_unique<FilterCatmullRom>(), 4, {{0, 1}, {1, 0}, {1.5, -0.0625}, {2, 0}}});
    cases.push_back({std::make_unique<FilterBSpline>(), 4, {{0, 2.0 / 3.0}, {1, 1.0 / 6.0}, {2, 0}}});
    cases.push_back({std::make_unique<FilterBicubic>(), 4, {{0, 1}, {1, 0}, {2, 0}}});
    // 3.5 lies outside the window of three pixels to each side. The product of the two sinc
    // functions isn't zero there, so this point checks that the kernel is cut off.
    cases.push_back({std::make_unique<FilterLanczos>(), 6, {{0, 1}, {1, 0}, {2, 0}, {3.5, 0}}});
    for (const Case& c : cases) {
        EXPECT_EQ(c.filter->GetTapCount(), c.taps) << c.filter->GetKey();
        // A small tolerance, because thirds and sines have no exact binary value.
        for (const auto& [x, weight] : c.points)
            EXPECT_NEAR(c.filter->GetWeight(x), weight, 1e-12) << c.filter->GetKey() << " at " << x;
    }
    // Lanczos between its zeros: sinc(0.5) * sinc(1/6).
    const double pi = 3.14159265358979323846;
    // The window is three times as wide as the kernel's own sinc, so 0.5 becomes 0.5 / 3 = 1/6
    // there. The weight is about 0.6366 * 0.9549 = 0.608.
    EXPECT_NEAR(FilterLanczos().GetWeight(0.5), (std::sin(pi / 2) / (pi / 2)) * (std::sin(pi / 6) / (pi / 6)),
                1e-12);
}

} // namespace
