// Resize profiles in the product's configuration: reading them in number
// order (skipping incomplete groups, numbering groups whose names are no
// numbers without clashing), the number of a new profile, renaming, moving
// and deleting with the groups they address, the stored proportion mode,
// and applying a profile to the selected documents.
#include "app/resizeprofiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <wx/fileconf.h>

#include "common/filterregistry.h"
#include "common/tests/documenttesting.h"
#include "foundation/settings.h"

namespace {

using Entries = std::vector<std::pair<const char*, const char*>>;

std::unique_ptr<wxFileConfig> Config()
{
    return std::unique_ptr<wxFileConfig>(GetAppConfig());
}

// A complete profile's entries.
Entries Profile(const char* name, const char* size = "-w 200% ", const char* method = "lanczos")
{
    return {{"Name", name}, {"Size", size}, {"MethodName", method}};
}

class ResizeProfiles : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ClearResizeProfiles();
        if (auto config = Config())
            config->DeleteAll();
    }
    void TearDown() override
    {
        ClearResizeProfiles();
        if (auto config = Config())
            config->DeleteAll();
        DocumentTest::TearDown();
    }

    // The configuration returns the groups sorted by name, whatever the
    // order they were written in.
    static void WriteGroups(const std::vector<std::pair<const char*, Entries>>& groups)
    {
        auto config = Config();
        ASSERT_TRUE(config);
        for (const auto& group : groups) {
            for (const auto& entry : group.second)
                config->Write(wxString("/Resize Profiles/") + group.first + "/" + entry.first, entry.second);
        }
    }
    static bool HasGroup(const wxString& group) { return Config()->HasGroup("/Resize Profiles/" + group); }
    static wxString Read(const wxString& group, const char* entry)
    {
        wxString text;
        Config()->Read("/Resize Profiles/" + group + "/" + entry, &text);
        return text;
    }
    // The profiles as "number:name", in list order.
    static std::vector<wxString> Listed()
    {
        std::vector<wxString> rows;
        for (int i = 0; i < GetResizeProfileCount(); ++i) {
            const ResizeProfile* p = GetResizeProfile(i);
            rows.push_back(wxString::Format("%u:", static_cast<unsigned>(p->GetNumber())) + p->GetName());
        }
        return rows;
    }
};

TEST_F(ResizeProfiles, ListedInNumberOrderAndANewOneTakesTheNextNumber)
{
    LoadResizeProfiles();
    EXPECT_EQ(GetResizeProfileCount(), 0);
    EXPECT_EQ(NextResizeProfileNumber(), 0u);

    WriteGroups({{"10", Profile("ten")}, {"2", Profile("two")}, {"7", Profile("seven")}});
    LoadResizeProfiles();
    EXPECT_EQ(Listed(), (std::vector<wxString>{"2:two", "7:seven", "10:ten"}));
    EXPECT_EQ(NextResizeProfileNumber(), 11u);
    EXPECT_EQ(FindResizeProfile("seven"), 1);
    EXPECT_EQ(FindResizeProfile("Seven"), -1);
}

TEST_F(ResizeProfiles, PastTheLastNumberANewProfileTakesTheFirstFreeOne)
{
    WriteGroups({{"0", Profile("zero")}, {"4294967295", Profile("last")}});
    LoadResizeProfiles();
    EXPECT_EQ(Listed(), (std::vector<wxString>{"0:zero", "4294967295:last"}));
    EXPECT_EQ(NextResizeProfileNumber(), 1u);
    // One past the last is no number: such a group is numbered anew.
    WriteGroups({{"4294967296", Profile("beyond")}});
    LoadResizeProfiles();
    EXPECT_EQ(Listed(), (std::vector<wxString>{"0:zero", "1:beyond", "4294967295:last"}));
}

TEST_F(ResizeProfiles, IncompleteGroupsAreSkippedKeptAndNeverOverwritten)
{
    WriteGroups({{"1", Profile("good")},
                 {"2", {{"Size", "-w 50% "}, {"MethodName", "lanczos"}}},
                 {"3", Profile("")},
                 {"4", {{"Name", "no size"}, {"MethodName", "lanczos"}}},
                 {"5", Profile("misspelt method", "-w 50% ", "lanczoz")},
                 {"6", {{"Name", "no method"}, {"Size", "-w 50% "}}}});
    LoadResizeProfiles();
    EXPECT_EQ(Listed(), (std::vector<wxString>{"1:good"}));
    for (const char* group : {"2", "3", "4", "5", "6"})
        EXPECT_TRUE(HasGroup(group)) << group;
    // After the gap: past every group, so that a profile of a method this
    // build lacks stays as it is.
    EXPECT_EQ(NextResizeProfileNumber(), 7u);
}

TEST_F(ResizeProfiles, TheMethodIsFoundByKeyOrNameAndTakesItsStoredSettings)
{
    std::unique_ptr<Filter> settings = Create("bicubic");
    settings->SetSettingState(0, kSettingOff);
    const wxString text = settings->GetSettingsText(false);
    WriteGroups({{"1", {{"Name", "by name"}, {"Size", "-w 1600pixels -h 1200pixels "}, {"MethodName", "Bicubic"},
                        {"MethodSettings", text.utf8_str().data()}}},
                 {"2", {{"Name", "bad text"}, {"Size", "-w 50% "}, {"MethodName", "lanczos"},
                        {"MethodSettings", "-nosuchoption 3"}}}});
    LoadResizeProfiles();
    ASSERT_EQ(GetResizeProfileCount(), 2);
    const ResizeProfile& byName = *GetResizeProfile(0);
    ASSERT_NE(byName.GetFilter(), nullptr);
    EXPECT_EQ(byName.GetFilter()->GetKey(), "bicubic");
    EXPECT_EQ(byName.GetFilter()->GetSettingsText(false), text);
    EXPECT_EQ(byName.GetSizeSettings().GetValue(kSlotPixelWidth), 1600);
    EXPECT_EQ(byName.GetSizeSettings().GetUnit(kSlotPixelHeight), kUnitPixels);
    // A text that does not parse leaves the default preset's values.
    const ResizeProfile& badText = *GetResizeProfile(1);
    EXPECT_TRUE(badText.GetFilter()->GetDefaultPreset()->Matches(*badText.GetFilter()));
}

TEST_F(ResizeProfiles, AGroupNamedOtherwiseGetsANumberNoGroupHasAndKeepsItsGroup)
{
    WriteGroups({{"1", Profile("one")}, {"abc", Profile("letters")}, {"2", Profile("two")}, {"07", Profile("padded")}});
    LoadResizeProfiles();
    // The configuration returns the groups by name: "07" (no plain number)
    // runs on from 0 past the groups 1 and 2 to 3; "abc" runs on from 2 past
    // 3, which "07" has now, to 4.
    EXPECT_EQ(Listed(), (std::vector<wxString>{"1:one", "2:two", "3:padded", "4:letters"}));
    EXPECT_EQ(NextResizeProfileNumber(), 5u);

    // Each operation addresses the profile's own group.
    EXPECT_TRUE(RenameResizeProfile(3, "renamed"));
    EXPECT_EQ(Read("abc", "Name"), "renamed");
    EXPECT_EQ(Read("2", "Name"), "two");
    DeleteResizeProfile(2);
    EXPECT_FALSE(HasGroup("07"));
    EXPECT_TRUE(HasGroup("abc"));
    EXPECT_EQ(Listed(), (std::vector<wxString>{"1:one", "2:two", "4:renamed"}));

    // Moving "renamed" up (the dialog has selected row 1 already): it takes
    // group 2, "two" moves to group 4, and the lettered group is gone.
    MoveResizeProfile(1, true);
    EXPECT_EQ(Listed(), (std::vector<wxString>{"1:one", "2:renamed", "4:two"}));
    EXPECT_FALSE(HasGroup("abc"));

    LoadResizeProfiles();
    EXPECT_EQ(Listed(), (std::vector<wxString>{"1:one", "2:renamed", "4:two"}));
    EXPECT_EQ(Read("2", "MethodName"), "lanczos");
}

TEST_F(ResizeProfiles, MovingExchangesPlacesAndNumbersAndTheStoredOrderFollows)
{
    WriteGroups({{"2", Profile("a", "-w 100pixels ")}, {"7", Profile("b", "-w 200pixels ")}, {"10", Profile("c")}});
    LoadResizeProfiles();
    // The first one down: the dialog shows it in row 1, its neighbour is
    // row 0.
    MoveResizeProfile(1, false);
    EXPECT_EQ(Listed(), (std::vector<wxString>{"2:b", "7:a", "10:c"}));
    EXPECT_EQ(Read("2", "Size"), "-w 200pixels ");
    EXPECT_EQ(Read("7", "Size"), "-w 100pixels ");

    // Back up again, and the rows outside the list change nothing.
    MoveResizeProfile(0, true);
    MoveResizeProfile(2, true);
    MoveResizeProfile(0, false);
    LoadResizeProfiles();
    EXPECT_EQ(Listed(), (std::vector<wxString>{"2:a", "7:b", "10:c"}));
}

TEST_F(ResizeProfiles, RenameWritesOnlyTheNameDeleteOnlyTheGroup)
{
    WriteGroups({{"4", Profile("old", "-w 3in ")}, {"5", Profile("other")}});
    LoadResizeProfiles();
    EXPECT_TRUE(RenameResizeProfile(0, "new"));
    EXPECT_FALSE(RenameResizeProfile(2, "nowhere"));
    EXPECT_EQ(Read("4", "Name"), "new");
    EXPECT_EQ(Read("4", "Size"), "-w 3in ");
    EXPECT_FALSE(Config()->HasEntry("/Resize Profiles/4/Mode")) << "the other entries are not rewritten";

    DeleteResizeProfile(7);
    EXPECT_EQ(GetResizeProfileCount(), 2);
    DeleteResizeProfile(0);
    EXPECT_FALSE(HasGroup("4"));
    EXPECT_TRUE(HasGroup("5"));
    LoadResizeProfiles();
    EXPECT_EQ(Listed(), (std::vector<wxString>{"5:other"}));
}

TEST_F(ResizeProfiles, ASavedProfileKeepsItsModeAndOlderGroupsTakeTheModeOfTheirSides)
{
    ResizeProfile profile;
    profile.SetNumber(3);
    profile.SetName("square crop");
    profile.GetSizeSettings().SetWidth(kUnitPixels, 500);
    profile.GetSizeSettings().SetHeight(kUnitPixels, 500);
    profile.GetSizeSettings().SetMode(kSizeModeCrop);
    profile.SetFilter(Create("mitchell"));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(Read("3", "Size"), "-w 500pixels -h 500pixels ");
    EXPECT_EQ(Read("3", "MethodName"), "mitchell");
    EXPECT_EQ(Read("3", "MethodSettings"), profile.GetFilter()->GetSettingsText(false));

    // Without a (known) mode the size text decides: both sides free, one
    // side with the other following.
    WriteGroups({{"8", Profile("older", "-w 500pixels -h 500pixels ")},
                 {"9", {{"Name", "odd mode"}, {"Size", "-w 5in "}, {"MethodName", "bell"}, {"Mode", "17"}}}});
    LoadResizeProfiles();
    ASSERT_EQ(GetResizeProfileCount(), 3);
    EXPECT_EQ(GetResizeProfile(0)->GetSizeSettings().GetMode(), kSizeModeCrop);
    EXPECT_EQ(GetResizeProfile(1)->GetSizeSettings().GetMode(), kSizeModeFree);
    EXPECT_EQ(GetResizeProfile(2)->GetSizeSettings().GetMode(), kSizeModeHeightFollows);
}

TEST_F(ResizeProfiles, AppliedToTwoDocumentsBothTakeSizeModeAndMethod)
{
    ResizeProfile profile;
    profile.SetNumber(0);
    profile.SetName("square");
    profile.GetSizeSettings().SetWidth(kUnitPixels, 300);
    profile.GetSizeSettings().SetHeight(kUnitPixels, 300);
    profile.GetSizeSettings().SetMode(kSizeModeCrop);
    std::unique_ptr<Filter> method = Create("hermite");
    method->SetSettingState(0, kSettingOff);
    profile.SetFilter(method->Clone());
    ASSERT_TRUE(profile.Save());
    LoadResizeProfiles();

    auto a = Open(Blank("a.tif", 400, 200));
    auto b = Open(Blank("b.tif", 100, 300), "lattix");
    a->SetMode(kSizeModeHeightFollows);
    TestSelection selection;
    selection.Select({a.get(), b.get()});
    AttachedViews views(selection, 1);
    selection.Modify(false);

    EXPECT_FALSE(ApplyResizeProfile(1, selection));
    ASSERT_TRUE(ApplyResizeProfile(0, selection));
    for (FilterDoc* d : {static_cast<FilterDoc*>(a.get()), static_cast<FilterDoc*>(b.get())}) {
        EXPECT_EQ(d->GetValue(kSlotPixelWidth), 300);
        EXPECT_EQ(d->GetValue(kSlotPixelHeight), 300);
        EXPECT_EQ(d->GetMode(), kSizeModeCrop);
        // The crop follows the mode: locked to the square output.
        EXPECT_DOUBLE_EQ(d->GetSourceImage()->GetTransform().GetAspect(), 1.0);
        ASSERT_NE(d->GetFilter(), nullptr);
        EXPECT_EQ(d->GetFilter()->GetCommandLine(), method->GetCommandLine());
        EXPECT_NE(d->GetFilter(), GetResizeProfile(0)->GetFilter());
    }
    EXPECT_TRUE(selection.IsModified());
    EXPECT_EQ(views[0].codes, (std::vector<int32_t>{kHintProfileApplied}));

    TestSelection nothing;
    nothing.Select({});
    EXPECT_FALSE(ApplyResizeProfile(0, nothing));
}

} // namespace
