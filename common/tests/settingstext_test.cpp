// The method settings text written and read: every built-in preset of
// every method round trips with short and long keys; values are clamped,
// check boxes read as 0 or 1, a group switch zeroes its group, and a text
// that does not parse changes nothing and prints nothing.
#include <gtest/gtest.h>

#include <wx/msgout.h>

#include "common/filterregistry.h"
#include "common/tests/registryfixture.h"

namespace {

using SettingsText = RegisteredMethods;

// States and values, one pair per row, as a text for failure messages.
std::string Describe(const amMethodSettings& settings)
{
    std::string text;
    for (int i = 0; i < settings.GetSettingCount(); ++i)
        text += "(" + std::to_string(settings.GetSettingState(i)) + "," +
                std::to_string(settings.GetSettingValue(i)) + ")";
    return text;
}

TEST_F(SettingsText, EveryBuiltInPresetOfEveryMethodRoundTrips)
{
    // The count guards the loops: with an empty registry or a method that lost its presets they
    // would check too little and still pass. The total expected at the end is 8 + 10 + 27 = 45.
    int presets = 0;
    for (int m = 0; m < GetFilterCount(); ++m) {
        const Filter& method = *GetFilter(m);
        for (const amMethodPreset* preset : method.GetAllPresets()) {
            for (bool longKeys : {false, true}) {
                const wxString text = preset->GetSettingsText(longKeys);
                // Each text gets a new filter, so the short form cannot pass on what the long form
                // left behind, or the reverse.
                std::unique_ptr<Filter> filter = CreateFilter(m);
                ASSERT_TRUE(filter);
                // Start from values that match no preset.
                for (int i = 0; i < filter->GetSettingCount(); ++i)
                    filter->GetSetting(i)->Set(kSettingMixed, 0.125f);
                // Any setting the text does not reach still holds the mixed state and 0.125 from
                // the loop above, so a skipped one cannot pass for a restored one.
                ASSERT_TRUE(filter->SetSettingsText(text)) << text;
                EXPECT_TRUE(preset->Matches(*filter))
                    << method.GetKey() << " " << preset->GetName() << ": " << text << " gave " << Describe(*filter);
                EXPECT_EQ(filter->GetSettingsText(longKeys), text);
                // The key length used for reading must leave no trace: settings read from short
                // keys also write the preset's long text, and the other way round.
                EXPECT_EQ(filter->GetSettingsText(!longKeys), preset->GetSettingsText(!longKeys));
            }
            ++presets;
        }
    }
    // 7 + 1 of Lattix XL, 9 + 1 of Lattix, 2 + 1 of each kernel filter.
    EXPECT_EQ(presets, 8 + 10 + 9 * 3);
}

TEST_F(SettingsText, TextsOfKnownPresets)
{
    // The switch is written only to turn unsharp masking off: "With Unsharp masking" of lanczos
    // has no switch, while "Without" of nn starts with -nousm. The intensity and radius are
    // written in both cases, so switching off does not lose them.
    struct Case {
        const char* method;
        const char* preset;
        bool longKeys;
        const char* text;
    } cases[] = {
        {"lattix", "Generic", false, "-in 1 -ra 2.5 -de 5 -st 50 -se 40 -aa 0"},
        {"lattix", "Text", true,
         "--intensity=3 --radius=3.5 --detail=0 --strength=100 --sensitivity=100 --anti-aliasing=1"},
        {"lattix", "Photo - Portrait", false, "-in 2.25 -ra 2.75 -de 15 -st 75 -se 65 -aa 0"},
        {"lattixxl", "Generic", false, "-nousm -in 1 -ra 2.5 -sh 90 -de 20 -eb 40 -db 30"},
        {"lattixxl", "Photo - Soft", false, "-in 1 -ra 2.5 -sh 75 -de 20 -eb 10 -db 10"},
        {"lattixxl", "Downsize", true,
         "--disable-unsharpmasking --intensity=1 --radius=2.5 --sharpness=10 --detail=0 --edgeboost=0 "
         "--detailboost=0"},
        {"lanczos", "With Unsharp masking", false, "-in 1 -ra 2.5"},
        {"nn", "Without Unsharp masking", false, "-nousm -in 1 -ra 2.5"},
    };
    for (const Case& c : cases) {
        const amMethodPreset* preset = Method(c.method).FindPreset(c.preset, false);
        ASSERT_TRUE(preset) << c.method << " " << c.preset;
        EXPECT_EQ(preset->GetSettingsText(c.longKeys), c.text) << c.method << " " << c.preset;
    }
}

TEST_F(SettingsText, NumbersHaveAtMostFourDecimalsInThePointFormat)
{
    // Four decimals are rounded, not cut: 2.123456 gives 2.1235 and 0.00001 gives 0. Trailing
    // zeros go only after the point, so 100 keeps its own.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.22f, "0.22"}, {1.0f, "1"}, {100.0f, "100"}, {2.123456f, "2.1235"}, {0.00001f, "0"}, {0.5f, "0.5"},
    };
    std::unique_ptr<Filter> filter = Create("lattix");
    for (const Case& c : cases) {
        // Index 1 is the intensity, after the switch at index 0. Setting it directly bypasses the
        // clamp of the parser, which would turn 100 into 5, so only the number format is tested
        // here.
        filter->SetSettingValue(1, c.value);
        // The " -ra" after the number pins its end; without it "-in 1" would also accept "-in
        // 1.0000".
        EXPECT_TRUE(filter->GetSettingsText(false).StartsWith(wxString("-in ") + c.text + " -ra"))
            << filter->GetSettingsText(false);
    }
}

TEST_F(SettingsText, IntensitySevenIsClampedAndEveryStateTurnsOn)
{
    std::unique_ptr<Filter> filter = Create("lattix");
    // Switched off first, so that the states below prove that the second text turned the group on
    // again.
    ASSERT_TRUE(filter->SetSettingsText("-nousm"));
    ASSERT_TRUE(filter->SetSettingsText("-in 7"));
    EXPECT_EQ(filter->GetSettingValueByKey("in"), 5.0f);
    for (int i = 0; i < filter->GetSettingCount(); ++i)
        EXPECT_EQ(filter->GetSettingState(i), kSettingOn) << i;
    // The key is named after the option that disables, but the state reads the other way: on means
    // that unsharp masking is active.
    EXPECT_TRUE(filter->IsSettingOnByKey("nousm"));
    // The others keep their values.
    EXPECT_EQ(filter->GetSettingValueByKey("ra"), 2.5f);
    EXPECT_EQ(filter->GetSettingValueByKey("st"), 50.0f);
}

TEST_F(SettingsText, ValuesAreClampedToTheirRows)
{
    // A minus sign after an option is read as part of its value, so "-ra -3" clamps to 0 instead
    // of failing. The check box drops its fraction as well: 0.7 becomes 0 and 1.9 becomes 1.
    struct Case {
        const char* text;
        const char* key;
        float value;
    } cases[] = {
        {"-ra 11", "ra", 10}, {"-ra -3", "ra", 0}, {"--strength=250", "st", 100}, {"-se 33.3", "se", 33.3f},
        {"-aa 0.7", "aa", 0}, {"-aa 1", "aa", 1}, {"-aa 1.9", "aa", 1}, {"-aa 3", "aa", 1}, {"-aa -2", "aa", 0},
        {"--anti-aliasing=1", "aa", 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Filter> filter = Create("lattix");
        ASSERT_TRUE(filter->SetSettingsText(c.text)) << c.text;
        EXPECT_FLOAT_EQ(filter->GetSettingValueByKey(c.key), c.value) << c.text;
    }
}

TEST_F(SettingsText, SwitchingUnsharpMaskingOffZeroesItsGroup)
{
    std::unique_ptr<Filter> filter = Create("lattix");
    ASSERT_TRUE(filter->SetSettingsText("-nousm -in 2"));
    // The group is the first three settings: the switch, the intensity and the radius. The rest
    // stay on.
    const int states[] = {kSettingOff, kSettingOff, kSettingOff, kSettingOn,
                          kSettingOn,  kSettingOn,  kSettingOn,  kSettingOn};
    // The loop reads eight entries of the array above, so another count has to end the test here.
    ASSERT_EQ(filter->GetSettingCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(filter->GetSettingState(i), states[i]) << i;
    EXPECT_EQ(filter->GetSettingValue(0), 0.0f);
    EXPECT_EQ(filter->GetSettingValueByKey("in"), 2.0f);  // read, but off
    EXPECT_FALSE(filter->IsSettingOnByKey("nousm"));
    EXPECT_TRUE(filter->GetSettingsText(false).StartsWith("-nousm -in 2 -ra 2.5"));

    // The long switch does the same; a text without it turns the group on.
    ASSERT_TRUE(filter->SetSettingsText("-in 1"));
    EXPECT_TRUE(filter->IsSettingOnByKey("nousm"));
    ASSERT_TRUE(filter->SetSettingsText("--disable-unsharpmasking"));
    EXPECT_FALSE(filter->IsSettingOnByKey("nousm"));
    EXPECT_EQ(filter->GetSettingState(2), kSettingOff);
}

TEST_F(SettingsText, ATextThatDoesNotParseChangesNothing)
{
    const char* texts[] = {
        "-xx 1",          // an option the method does not have
        "-in",            // a missing value
        "-in 2 stray",    // a word that is no option
        "-sh 50",         // another method's option
        "--intensity",    // long form without value
    };
    for (const char* text : texts) {
        std::unique_ptr<Filter> filter = Create("lattix");
        // The start differs from a new filter in a state and two values. A parser that reset or
        // applied anything before it failed, such as the valid "-in 2" ahead of "stray", would
        // show in the description.
        ASSERT_TRUE(filter->SetSettingsText("-nousm -in 3 -aa 1"));
        const std::string before = Describe(*filter);
        EXPECT_FALSE(filter->SetSettingsText(text)) << text;
        EXPECT_EQ(Describe(*filter), before) << text;
    }
}

TEST_F(SettingsText, AnOptionThatIsNoNumberKeepsItsValue)
{
    std::unique_ptr<Filter> filter = Create("lattix");
    // Unlike a missing value, a word in place of a number does not fail the text: the intensity
    // stays at the 1 of a new filter and the radius after it is still read.
    ASSERT_TRUE(filter->SetSettingsText("-in abc -ra 4"));
    EXPECT_EQ(filter->GetSettingValueByKey("in"), 1.0f);
    EXPECT_EQ(filter->GetSettingValueByKey("ra"), 4.0f);
}

// Records everything the toolkit would print.
class RecordingOutput : public wxMessageOutput {
public:
    wxString text;

protected:
    // Messages are appended, so one from an early call is still there when the test looks at the
    // end.
    void Output(const wxString& message) override { text += message; }
};

TEST_F(SettingsText, ParsingPrintsNothingAndPutsTheMessageOutputBack)
{
    RecordingOutput recording;
    // The toolkit keeps only a pointer to this local object, so the previous output must be back
    // before the test returns. The checks in between are EXPECTs, which do not leave the function
    // early as an ASSERT would.
    wxMessageOutput* previous = wxMessageOutput::Set(&recording);
    std::unique_ptr<Filter> filter = Create("lattixxl");
    EXPECT_FALSE(filter->SetSettingsText("-xx 1"));
    EXPECT_FALSE(filter->SetSettingsText("-in"));
    EXPECT_TRUE(filter->SetSettingsText("-sh 20"));
    // Checked after two failed parses and one that succeeded, since the parser has to restore the
    // output on both ways out.
    EXPECT_EQ(wxMessageOutput::Get(), &recording);
    wxMessageOutput::Set(previous);
    EXPECT_TRUE(recording.text.empty()) << recording.text;
}

TEST_F(SettingsText, CommandLineNamesTheMethodAndQuotesItsSettings)
{
    // The inner quotes keep the settings, which contain spaces, together as the single argument of
    // -s.
    EXPECT_EQ(Create("lattix")->GetCommandLine(), "-m lattix -s \"-in 1 -ra 2.5 -de 5 -st 50 -se 40 -aa 0\"");
    EXPECT_EQ(Create("bilinear")->GetCommandLine(), "-m bilinear -s \"-in 1 -ra 2.5\"");
}

} // namespace
