// What the resize-method section computes for the selected documents:
// the merged method with mixed rows, the state each row shows inside its
// group, the preset that matches, one changed row written into several
// documents ("Custom-made" remembering the user's value), and presets and
// whole methods given to the selection.
#include "app/methodselection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/checkbox.h>

#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/tests/documenttesting.h"

namespace {

// The rows of a page for a method: one value per descriptor row, each
// knowing its descriptor, as the page's widgets do.
class PageRows {
public:
    // Rows start switched on with the value 0; the method's real states and values arrive only
    // with Show. A raw pointer in rows stays valid while m_owned grows, because each value has its
    // own heap allocation.
    explicit PageRows(const Filter& method)
    {
        const std::vector<const FilterSettingInfo*>& infos = method.GetSettingInfos();
        for (size_t i = 0; i < infos.size(); ++i) {
            m_owned.push_back(std::make_unique<amMethodSettingValue>(infos[i], kSettingOn, 0.0f));
            rows.push_back(m_owned.back().get());
            indices.push_back(static_cast<int>(i));
        }
    }
    // Shows the method as the page would.
    void Show(const Filter& method) { ShowMethodValues(rows, indices, method); }
    amMethodSettingValue& operator[](size_t i) { return *rows[i]; }

    // rows and indices run in parallel: rows[k] stands for the setting indices[k]. As the
    // constructor fills them, indices[k] is k, so one LattixRow number serves both as page
    // position and as setting index. A test that removes a row has to remove it from both.
    std::vector<amMethodSettingValue*> rows;
    std::vector<int> indices;

private:
    // Owns the values that rows only points to.
    std::vector<std::unique_ptr<amMethodSettingValue>> m_owned;
};

// Rows of the Lattix method.
enum LattixRow : int {
    // The order carries meaning, since a group runs from its header to the next one: switching
    // kUnsharp reaches kIntensity and kRadius but leaves kDetail alone.
    kUnsharp = 0,
    kIntensity = 1,
    kRadius = 2,
    kFineTuning = 3,
    kDetail = 4,
    kStrength = 5,
    kSensitivity = 6,
    kAntiAliasing = 7,
};

// Holds the documents of a test and the selection made from them. Add only creates a document; it
// joins the selection with the next SelectAll, so a test that adds one later has to call SelectAll
// again.
class MethodSelection : public RegisteredMethods {
protected:
    // A null key leaves the document without a method being set. The returned pointer stays valid
    // when further documents are added, because the vector moves only the owning pointers.
    FilterDoc* Add(const char* key)
    {
        m_documents.push_back(std::make_unique<FilterDoc>());
        // The created method lives only to the end of this statement, so the document works with a
        // method of its own from then on.
        if (key)
            m_documents.back()->SetFilter(Create(key).get());
        return m_documents.back().get();
    }
    // Passes the documents in the order they were added, so the tests' methods[0] is that of the
    // document added first.
    void SelectAll()
    {
        std::vector<FilterDoc*> all;
        for (auto& d : m_documents)
            all.push_back(d.get());
        selection.Select(all);
    }
    // The result counts within GetListedPresets, which is the numbering the functions under test
    // take, and not within all presets of the method. An unknown name records a failure without
    // ending the test, and gives -1.
    static int ListedIndex(const Filter& method, const char* name)
    {
        const std::vector<amMethodPreset*> listed = method.GetListedPresets();
        for (size_t k = 0; k < listed.size(); ++k) {
            if (listed[k]->GetName() == name)
                return static_cast<int>(k);
        }
        ADD_FAILURE() << "no preset " << name;
        return -1;
    }
    // Relies on "Custom-made" being the last listed preset: with five listed presets it is index
    // 4.
    static int CustomMadeIndex(const Filter& method) { return static_cast<int>(method.GetListedPresets().size()) - 1; }

    // Declared before the selection, so the selection, which was given raw pointers to these
    // documents, is destroyed first.
    std::vector<std::unique_ptr<FilterDoc>> m_documents;
    TestSelection selection;
};

TEST_F(MethodSelection, OneDocumentOrEqualDocumentsShowNoMixedRow)
{
    // Nothing is selected yet, and without a document there is no merged method.
    EXPECT_EQ(MergeSelectedMethods(selection), nullptr);
    Add("lattix");
    SelectAll();
    std::unique_ptr<Filter> one = MergeSelectedMethods(selection);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetId(), MethodId("ltxs"));
    // Comparing the settings text covers the whole method at once instead of row by row.
    EXPECT_EQ(one->GetSettingsText(false), selection.GetFirstSelected()->GetFilter()->GetSettingsText(false));

    Add("lattix");
    SelectAll();
    std::unique_ptr<Filter> two = MergeSelectedMethods(selection);
    for (int i = 0; i < two->GetSettingCount(); ++i)
        EXPECT_NE(two->GetSettingState(i), kSettingMixed) << "row " << i;
}

TEST_F(MethodSelection, RowsThatDifferInAnyFurtherDocumentAreMixed)
{
    Add("lattix");
    FilterDoc* second = Add("lattix");
    FilterDoc* third = Add("lattix");
    // The two differences sit in different documents: a merge that compared only the first two
    // would miss kAntiAliasing.
    second->GetFilter()->SetSettingValue(kDetail, 77);
    third->GetFilter()->SetSettingValue(kAntiAliasing, 1);
    // A state alone does not make a row mixed: values are compared.
    third->GetFilter()->SetSettingState(kUnsharp, kSettingOff);
    SelectAll();

    std::unique_ptr<Filter> merged = MergeSelectedMethods(selection);
    ASSERT_NE(merged, nullptr);
    const Filter& first = *selection.GetFirstSelected()->GetFilter();
    for (int i = 0; i < merged->GetSettingCount(); ++i) {
        const bool differs = i == kDetail || i == kAntiAliasing;
        EXPECT_EQ(merged->GetSettingState(i), differs ? kSettingMixed : first.GetSettingState(i)) << "row " << i;
        // A mixed row still carries the first document's value; only its state tells that the
        // documents disagree.
        EXPECT_EQ(merged->GetSettingValue(i), first.GetSettingValue(i)) << "row " << i;
    }
    // A mixed row matches no preset: the list shows "Custom-made".
    EXPECT_EQ(FindShownPreset(*merged, *merged), CustomMadeIndex(*merged));
}

TEST_F(MethodSelection, TheGroupWalkShowsMembersOffInsideASwitchedOffOrMixedGroup)
{
    struct Case {
        const char* name;
        int groupState;
        int expectedMemberState;
    };
    // A member never shows as mixed because of its header: both a switched-off and a mixed group
    // make it show as off.
    const Case cases[] = {
        {"group on", kSettingOn, kSettingOn},
        {"group off", kSettingOff, kSettingOff},
        {"group mixed", kSettingMixed, kSettingOff},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Filter> method = Create("lattix");
        method->SetSettingState(kUnsharp, c.groupState);
        method->SetSettingValue(kIntensity, 2.5f);
        // This row lies outside the kUnsharp group, so its own mixed state has to reach the page
        // whatever the group's state is.
        method->SetSettingState(kStrength, kSettingMixed);
        PageRows page(*method);
        // An odd value set before Show makes it visible whether Show overwrites the header's value
        // or leaves it.
        page[kUnsharp].SetValue(0.25f);
        page.Show(*method);

        EXPECT_EQ(page[kUnsharp].GetState(), c.groupState) << c.name;
        EXPECT_EQ(page[kUnsharp].GetValue(), 0.25f) << c.name << ": the header keeps its own value";
        EXPECT_EQ(page[kIntensity].GetState(), c.expectedMemberState) << c.name;
        // Only the state of a member is suppressed by its group; the value 2.5 is still handed to
        // the page, so it is there when the group is switched on again.
        EXPECT_EQ(page[kIntensity].GetValue(), 2.5f) << c.name;
        EXPECT_EQ(page[kRadius].GetState(), c.expectedMemberState) << c.name;
        // A header without a switch opens a group that is on.
        EXPECT_EQ(page[kDetail].GetState(), kSettingOn) << c.name;
        EXPECT_EQ(page[kStrength].GetState(), kSettingMixed) << c.name;
        EXPECT_EQ(page[kAntiAliasing].GetValue(), method->GetSettingValue(kAntiAliasing)) << c.name;
    }
}

TEST_F(MethodSelection, TheShownPresetIsTheFirstMatchBeforeCustomMade)
{
    std::unique_ptr<Filter> method = Create("lattix");
    const int soft = ListedIndex(*method, "Photo - Soft");
    const amMethodPreset& preset = *method->GetListedPresets()[static_cast<size_t>(soft)];
    // Taking over a preset's values makes the method match it. One differing row, kDetail below,
    // is enough to lose the match and fall back to "Custom-made".
    method->CopyValuesFrom(preset);
    EXPECT_EQ(FindShownPreset(*method, *method), soft);
    method->SetSettingValue(kDetail, 6);
    EXPECT_EQ(FindShownPreset(*method, *method), CustomMadeIndex(*method));
}

TEST_F(MethodSelection, AChangedValueGoesIntoEveryDocumentAndCustomMadeRemembersIt)
{
    Add("lattix");
    Add("lattix");
    SelectAll();
    // These point at the documents' own methods, so what PushSettingToMethods writes can be read
    // back here directly.
    std::vector<Filter*> methods = SelectedMethods(&selection);
    PageRows page(*methods[0]);
    page.Show(*methods[0]);
    const int generic = FindShownPreset(*methods[0], *methods[0]);

    page[kStrength].SetValue(61);
    // The last argument is the list entry shown now, the result the entry to show next. With 61 in
    // kStrength no other preset fits, so the result is the index of "Custom-made".
    const int select =
        PushSettingToMethods(page.rows, page.indices, kStrength, wxCHK_UNCHECKED, true, methods, generic);
    EXPECT_EQ(select, CustomMadeIndex(*methods[0]));
    for (const Filter* method : methods)
        EXPECT_EQ(method->GetSettingValue(kStrength), 61.0f);
    // It belongs to the first document's method. The reference is kept, so the later checks see
    // what further pushes write into the same preset.
    const amMethodPreset& customMade = *methods[0]->GetListedPresets().back();
    EXPECT_EQ(customMade.GetSettingValue(kStrength), 61.0f);
    EXPECT_EQ(customMade.GetSettingState(kStrength), kSettingOn);

    // With "Custom-made" already shown the list stays as it is, and the
    // preset still follows.
    page[kDetail].SetValue(12);
    EXPECT_EQ(PushSettingToMethods(page.rows, page.indices, kDetail, wxCHK_UNCHECKED, true, methods, select), -1);
    EXPECT_EQ(customMade.GetSettingValue(kDetail), 12.0f);

    // Back to a preset's values: that preset is selected.
    const int text = ListedIndex(*methods[0], "Text");
    const amMethodPreset& textPreset = *methods[0]->GetListedPresets()[static_cast<size_t>(text)];
    // Prepares the first method to be one row away from "Text": only kAntiAliasing differs, so the
    // single push of 1 completes the match. The second method does not get these values, which
    // shows that the match is judged by the first one.
    methods[0]->CopyValuesFrom(textPreset);
    methods[0]->SetSettingValue(kAntiAliasing, 0);
    page[kAntiAliasing].SetValue(1);
    EXPECT_EQ(PushSettingToMethods(page.rows, page.indices, kAntiAliasing, wxCHK_CHECKED, true, methods, select),
              text);
    EXPECT_EQ(methods[1]->GetSettingValue(kAntiAliasing), 1.0f);
    // "Text" is the entry shown now. The undetermined box writes 0 into kAntiAliasing, which
    // breaks the match again.
    EXPECT_EQ(PushSettingToMethods(page.rows, page.indices, kAntiAliasing, wxCHK_UNDETERMINED, true, methods, text),
              CustomMadeIndex(*methods[0]));
    EXPECT_EQ(methods[0]->GetSettingValue(kAntiAliasing), 0.0f) << "undetermined writes off";
}

TEST_F(MethodSelection, SwitchingAGroupOffAndOnKeepsTheValuesOfEveryDocument)
{
    Add("lattix");
    Add("lattix");
    SelectAll();
    std::vector<Filter*> methods = SelectedMethods(&selection);
    // Different values in the two documents tell whose value survives each step. The page is
    // filled from the first one and so shows 1.5.
    methods[0]->SetSettingValue(kIntensity, 1.5f);
    methods[1]->SetSettingValue(kIntensity, 3.5f);
    PageRows page(*methods[0]);
    page.Show(*methods[0]);

    // Switching off changes the states of the header and its members but no member's value, so 1.5
    // and 3.5 both remain stored.
    PushSettingToMethods(page.rows, page.indices, kUnsharp, wxCHK_UNCHECKED, true, methods, 0);
    for (const Filter* method : methods) {
        EXPECT_EQ(method->GetSettingState(kUnsharp), kSettingOff);
        EXPECT_EQ(method->GetSettingState(kIntensity), kSettingOff);
        EXPECT_EQ(method->GetSettingState(kRadius), kSettingOff);
        // The group ends at the next header.
        EXPECT_EQ(method->GetSettingState(kDetail), kSettingOn);
    }
    EXPECT_EQ(methods[0]->GetSettingValue(kIntensity), 1.5f);
    EXPECT_EQ(methods[1]->GetSettingValue(kIntensity), 3.5f);
    EXPECT_EQ(page[kIntensity].GetState(), kSettingOff);

    // On again: the first document's values reappear on the page; the
    // further documents take what the page shows.
    PushSettingToMethods(page.rows, page.indices, kUnsharp, wxCHK_CHECKED, true, methods, 0);
    EXPECT_EQ(methods[0]->GetSettingState(kIntensity), kSettingOn);
    EXPECT_EQ(methods[0]->GetSettingValue(kIntensity), 1.5f);
    EXPECT_EQ(page[kIntensity].GetState(), kSettingOn);
    EXPECT_EQ(page[kIntensity].GetValue(), 1.5f);
    EXPECT_EQ(methods[1]->GetSettingState(kIntensity), kSettingOn);
    // The second document had kept 3.5 while the group was off; switching on replaces it with the
    // 1.5 on the page.
    EXPECT_EQ(methods[1]->GetSettingValue(kIntensity), 1.5f);
    // The header's value follows its switch: 1 when on, 0 when off.
    EXPECT_EQ(methods[0]->GetSettingValue(kUnsharp), 1.0f);
}

TEST_F(MethodSelection, AnUndeterminedGroupSwitchStaysMixedOnlyInAThreeStateBox)
{
    Add("lattix");
    SelectAll();
    std::vector<Filter*> methods = SelectedMethods(&selection);
    PageRows page(*methods[0]);
    page.Show(*methods[0]);

    // The argument after the check state says whether the box has three states. With true,
    // undetermined is kept as mixed and the header's value is 1; with false, as in the second
    // call, it counts as unchecked and gives off and 0.
    PushSettingToMethods(page.rows, page.indices, kUnsharp, wxCHK_UNDETERMINED, true, methods, 0);
    EXPECT_EQ(methods[0]->GetSettingState(kUnsharp), kSettingMixed);
    EXPECT_EQ(methods[0]->GetSettingValue(kUnsharp), 1.0f);
    // In the method the members become mixed along with their header, although ShowMethodValues
    // shows the members of a mixed group as off.
    EXPECT_EQ(methods[0]->GetSettingState(kIntensity), kSettingMixed);
    EXPECT_EQ(page[kUnsharp].GetState(), kSettingMixed);

    PushSettingToMethods(page.rows, page.indices, kUnsharp, wxCHK_UNDETERMINED, false, methods, 0);
    EXPECT_EQ(methods[0]->GetSettingState(kUnsharp), kSettingOff);
    EXPECT_EQ(methods[0]->GetSettingValue(kUnsharp), 0.0f);
    EXPECT_EQ(methods[0]->GetSettingState(kRadius), kSettingOff);
}

TEST_F(MethodSelection, AMethodFromThePageTakesItsRowsAndTheSelectedPresetForTheRest)
{
    const int lattix = FindFilterIndexById(MethodId("ltxs"));
    std::unique_ptr<Filter> shown = Create("lattix");
    PageRows page(*shown);
    page.Show(*shown);
    // Only the page's rows are changed, not the method they were shown from, so 42 can reach the
    // new method only through the rows.
    page[kStrength].Set(kSettingOn, 42);
    page[kUnsharp].Set(kSettingOff, 0);
    // The page stands for every row but the last.
    page.rows.pop_back();
    page.indices.pop_back();
    const amMethodPreset* text = GetFilter(lattix)->GetListedPresets()[static_cast<size_t>(
        ListedIndex(*GetFilter(lattix), "Text"))];

    std::unique_ptr<Filter> made = CreateFilterFromRows(lattix, page.rows, page.indices, text);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), MethodId("ltxs"));
    EXPECT_EQ(made->GetSettingValue(kStrength), 42.0f);
    EXPECT_EQ(made->GetSettingState(kUnsharp), kSettingOff);
    EXPECT_EQ(made->GetSettingValue(kAntiAliasing), text->GetSettingValue(kAntiAliasing));
    // Valid method indices end at GetFilterCount() - 1, so the count itself yields no method.
    EXPECT_EQ(CreateFilterFromRows(GetFilterCount(), page.rows, page.indices, text), nullptr);
}

TEST_F(MethodSelection, AMethodWithAListedPreset)
{
    const int lanczos = FindFilterIndexById(MethodId("lanc"));
    // The index is used for GetFilter next, so a method that was not found has to end the test
    // here.
    ASSERT_GE(lanczos, 0);
    const Filter& prototype = *GetFilter(lanczos);
    const int without = ListedIndex(prototype, "Without Unsharp masking");
    std::unique_ptr<Filter> made = CreateFilterWithPreset(lanczos, without);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(prototype.GetListedPresets()[static_cast<size_t>(without)]->Matches(*made));
    // As a preset index, -1 is no error but asks for the default preset. As a method index it is
    // refused, as the checks below show.
    std::unique_ptr<Filter> plain = CreateFilterWithPreset(lanczos, -1);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(prototype.GetDefaultPreset()->Matches(*plain));

    EXPECT_EQ(CreateFilterWithPreset(-1, 0), nullptr);
    EXPECT_EQ(CreateFilterWithPreset(GetFilterCount(), 0), nullptr);
    // 99 lies past the listed presets, and no method is made instead of falling back to the
    // default one.
    EXPECT_EQ(CreateFilterWithPreset(lanczos, 99), nullptr);
}

TEST_F(MethodSelection, APresetGoesToTheDocumentsOfTheFirstOnesMethodAndBecomesTheDefault)
{
    FilterDoc* a = Add("lattix");
    FilterDoc* b = Add("lattix");
    FilterDoc* other = Add("lanczos");
    SelectAll();
    // Taken before the preset is applied, as the proof that a document with another method is
    // passed over.
    const wxString otherBefore = other->GetFilter()->GetSettingsText(false);
    const int soft = ListedIndex(*a->GetFilter(), "Photo - Soft");

    // Here -1 is refused, whereas CreateFilterWithPreset takes it as the default preset. The next
    // call tries the first index past the end, since "Custom-made" is the last one.
    EXPECT_FALSE(ApplyListedPreset(selection, -1));
    EXPECT_FALSE(ApplyListedPreset(selection, CustomMadeIndex(*a->GetFilter()) + 1));
    ASSERT_TRUE(ApplyListedPreset(selection, soft));
    const amMethodPreset& preset = *a->GetFilter()->GetListedPresets()[static_cast<size_t>(soft)];
    EXPECT_TRUE(preset.Matches(*a->GetFilter()));
    EXPECT_TRUE(preset.Matches(*b->GetFilter()));
    EXPECT_EQ(other->GetFilter()->GetSettingsText(false), otherBefore);
    // The default is recorded at the registered method, not just in the selected documents.
    EXPECT_EQ(GetFilter(FindFilterIndexById(MethodId("ltxs")))->GetDefaultPresetName(), "Photo - Soft");

    TestSelection nothing;
    nothing.Select({});
    // An empty selection has no first document whose method could supply the preset.
    EXPECT_FALSE(ApplyListedPreset(nothing, soft));
}

TEST_F(MethodSelection, AWholeMethodGoesToEverySelectedDocumentAsACopy)
{
    FilterDoc* a = Add("lattix");
    FilterDoc* b = Add("lanczos");
    SelectAll();
    std::unique_ptr<Filter> bell = Create("bell");
    // Unlike a preset, a whole method replaces whatever method each document had, here two
    // different ones.
    ASSERT_TRUE(GiveMethodToSelection(selection, bell.get()));
    for (FilterDoc* d : {a, b}) {
        ASSERT_NE(d->GetFilter(), nullptr);
        // bell remains owned by the test, so a document holding the same pointer would be left
        // with a dangling one.
        EXPECT_NE(d->GetFilter(), bell.get());
        EXPECT_EQ(d->GetFilter()->GetKey(), "bell");
    }
    EXPECT_FALSE(GiveMethodToSelection(selection, nullptr));
}

} // namespace
