/*
 * Checks the list of standard sizes and the text parsers around it: how rows group into submenus,
 * which names are translated, how a size is written in a menu, and how typed text becomes a
 * number, a unit or a row of the list. The list and the interface language are global, so the
 * fixture loads the list in English before a test and empties it afterwards. Tests on the fixture
 * read that list directly or through a parser; the plain TESTs pass their own values. Most tests
 * run a local table of cases through one loop, and start values in the output variables show
 * whether a failed parse left them alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "common/standardsizes.h"
#include "foundation/tests/support/germanlocale.h"
#include "foundation/translate.h"
#include "foundation/units.h"

namespace {

constexpr int kGerman = 7;

// The built-in sizes loaded in English for each test, emptied after it.
class StandardSizesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is set before loading, so that the names come out in English whatever was
        // active before.
        SetUILanguage(0);
        LoadStandardSizes();
    }
    void TearDown() override
    {
        // Loading appends to the list, so rows left here would stand in front of the next test's
        // own and shift the indexes it checks.
        ClearStandardSizes();
        SetUILanguage(0);
    }

    // The first entry of that name in list order.
    static const Dimension* Named(const wxString& name)
    {
        // Compares the whole name as stored, with case, blanks and a leading "+" or "-", unlike
        // FindStandardSizeByName, which is lenient. Where names repeat, as "B4" does, the later
        // rows can't be reached through this helper.
        for (size_t i = 0; i < GetStandardSizeCount(); ++i)
            if (GetStandardSize(i)->GetName() == name)
                return GetStandardSize(i);
        return nullptr;
    }
};

TEST_F(StandardSizesTest, TableShapesTheMenus)
{
    ASSERT_EQ(GetStandardSizeCount(), kStandardSizeCount);
    // An index one past the end gives null; the checks on the emptied list rely on the same rule.
    EXPECT_EQ(GetStandardSize(kStandardSizeCount), nullptr);
    const Dimension* first = GetStandardSize(0);
    EXPECT_EQ(first->GetName(), "Original Size");
    EXPECT_EQ(first->GetUnit(), kUnitPercent);
    EXPECT_EQ(first->GetWidth(), 100);
    EXPECT_EQ(first->GetHeight(), 100);

    // Submenus in order, each closed before the next opens.
    struct Submenu {
        const char* name;
        int unit;
        int entries; // rows with a size inside it
    };
    // The unit is compared with that of the opening row itself, not with the units of the rows
    // inside the submenu.
    const Submenu submenus[] = {
        {"+Sheets", kUnitMillimetre, 30},    {"+Envelopes", kUnitMillimetre, 20}, {"+Photos", kUnitMillimetre, 11},
        {"+High-Definition (16:9)", kUnitPixels, 8}, {"+HXGA", kUnitPixels, 6}, {"+QXGA", kUnitPixels, 7},
        {"+XGA", kUnitPixels, 13},           {"+VGA", kUnitPixels, 12},           {"+Desktop", kUnitPixels, 23},
        {"+NTSC/PAL", kUnitPixels, 7},
    };
    // Index of the submenu that is open or comes next. It advances only at a closing row, so an
    // opening row and its closing row are checked against the same element.
    size_t next = 0;
    int separators = 0;
    int entries = 0;
    // Starts at 1 because row 0, "Original Size", stands before the first submenu and was checked
    // above.
    for (size_t i = 1; i < GetStandardSizeCount(); ++i) {
        const Dimension* row = GetStandardSize(i);
        if (row->IsSubmenuStart()) {
            ASSERT_LT(next, std::size(submenus));
            EXPECT_EQ(row->GetName(), submenus[next].name);
            EXPECT_EQ(row->GetUnit(), submenus[next].unit) << row->GetName();
            EXPECT_FALSE(row->HasSize());
            // Restarting the count here drops any sizes met between two submenus. Separators have
            // their own counter and don't add to the entries either.
            entries = 0;
        } else if (row->IsSubmenuEnd()) {
            EXPECT_EQ(entries, submenus[next].entries) << submenus[next].name;
            ++next;
        } else if (row->IsSeparator()) {
            ++separators;
        } else {
            EXPECT_TRUE(row->HasSize());
            EXPECT_GT(row->GetWidth(), 0) << row->GetName();
            EXPECT_GT(row->GetHeight(), 0) << row->GetName();
            ++entries;
        }
    }
    // Equal only if every expected submenu was also closed, since an opening row alone doesn't
    // move the index.
    EXPECT_EQ(next, std::size(submenus));
    EXPECT_EQ(separators, 4);

    struct Row {
        const char* name;
        double width;
        double height;
        int unit;
    };
    // The fractional sizes are multiples of 1/8, which a double holds exactly, so the loop below
    // can compare with EXPECT_EQ and needs no tolerance.
    const Row rows[] = {
        {"US Letter", 8.5, 11, kUnitInch},         {"Ledger", 17, 11, kUnitInch},
        {"Executive", 7.25, 10.5, kUnitInch},      {"ARCH E1", 30, 42, kUnitInch},
        {"A3 Extension", 483, 329, kUnitMillimetre}, {"B4", 250, 353, kUnitMillimetre},
        {"#11", 4.5, 10.375, kUnitInch},            {"DL ", 110, 220, kUnitMillimetre},
        {"B6", 176, 125, kUnitMillimetre},          {"US Std Fanfold", 14.875, 11, kUnitInch},
        {"6 3/4 Envelope", 3.625, 6.5, kUnitInch},  {"Digital Photo (3:4)", 11, 15, kUnitCentimetre},
        {"Panorama Photo", 25, 75, kUnitCentimetre}, {"8K UHDTV", 7680, 4320, kUnitPixels},
        {"WXGA (~16:9)", 1366, 768, kUnitPixels},   {"HD+", 1600, 900, kUnitPixels},
        {"QQVGA (4:3)", 160, 120, kUnitPixels},     {"PAL D1/DV Square Pix", 768, 576, kUnitPixels},
    };
    for (const Row& r : rows) {
        const Dimension* size = Named(r.name);
        ASSERT_NE(size, nullptr) << r.name;
        EXPECT_EQ(size->GetWidth(), r.width) << r.name;
        EXPECT_EQ(size->GetHeight(), r.height) << r.name;
        EXPECT_EQ(size->GetUnit(), r.unit) << r.name;
    }
    EXPECT_EQ(Named("DL"), nullptr); // the name keeps its trailing blank

    // Four digital photo sizes of one name, and the second WXGA (~16:9).
    const double photos[][2] = {{11, 15}, {13, 17}, {15, 20}, {20, 27}};
    size_t photo = 0;
    int wxgaWide = 0;
    for (size_t i = 0; i < GetStandardSizeCount(); ++i) {
        const Dimension* row = GetStandardSize(i);
        if (row->GetName() == "Digital Photo (3:4)") {
            // Stops before a fifth row of this name would read past the end of the expected sizes.
            ASSERT_LT(photo, std::size(photos));
            EXPECT_EQ(row->GetWidth(), photos[photo][0]);
            EXPECT_EQ(row->GetHeight(), photos[photo][1]);
            ++photo;
        }
        if (row->GetName() == "WXGA (~16:9)")
            wxgaWide += static_cast<int>(row->GetWidth());
    }
    EXPECT_EQ(photo, 4u);
    // The sum, 2726, checks both rows at once without depending on their order. A missing row, a
    // third one or a changed width would alter it.
    EXPECT_EQ(wxgaWide, 1366 + 1360);

    // Loading appends; clearing empties the list.
    LoadStandardSizes(StandardSizeTable, 2);
    EXPECT_EQ(GetStandardSizeCount(), kStandardSizeCount + 2);
    // The two appended rows are table rows 0 and 1, so the second of them, "+Sheets", lands at the
    // old count plus 1.
    EXPECT_EQ(GetStandardSize(kStandardSizeCount + 1)->GetName(), "+Sheets");
    ClearStandardSizes();
    EXPECT_EQ(GetStandardSizeCount(), 0u);
    EXPECT_EQ(GetStandardSize(0), nullptr);
}

TEST_F(StandardSizesTest, NamesTranslatedWhereTheRowAsks)
{
    // SetUp has already loaded the English names. Without this the German rows would be appended
    // behind them and index 1 would still be English.
    ClearStandardSizes();
    SetUILanguage(kGerman);
    if (TranslateText("Sheets") == "Sheets")
        GTEST_SKIP() << "the German row has no translation of \"Sheets\"";
    LoadStandardSizes();
    // Only the text after the "+" is translated; the sign stays in front because it marks the row
    // as the start of a submenu.
    EXPECT_EQ(GetStandardSize(1)->GetName(), "+" + TranslateText("Sheets"));
    EXPECT_NE(Named("+" + TranslateText("Envelopes")), nullptr);
    EXPECT_NE(Named(TranslateText("Monarch Envelope")), nullptr);
    // Makes sure the lookup above proves something: if the translation equalled the English name,
    // an untranslated list would pass too.
    EXPECT_NE(TranslateText("Monarch Envelope"), "Monarch Envelope");
    EXPECT_NE(Named("ANSI A"), nullptr);
    EXPECT_NE(Named("-"), nullptr);

    // Found by its name in the user's language.
    const Dimension* monarch = FindStandardSizeByName(TranslateText("Monarch Envelope"));
    ASSERT_NE(monarch, nullptr);
    EXPECT_EQ(monarch->GetWidth(), 3.875);

    // Without the flag a name stays English, also one that has a translation.
    const StandardSizeRow rows[] = {
        {"Envelopes", false, 1, 2, kUnitInch},
        {"+Envelopes", false, 0, 0, kUnitMillimetre},
        {"-Envelopes", true, 0, 0, kUnitNone},
        {"", true, 0, 0, kUnitNone},
    };
    ClearStandardSizes();
    LoadStandardSizes(rows, std::size(rows));
    ASSERT_EQ(GetStandardSizeCount(), 4u);
    EXPECT_EQ(GetStandardSize(0)->GetName(), "Envelopes");
    EXPECT_EQ(GetStandardSize(1)->GetName(), "+Envelopes");
    EXPECT_EQ(GetStandardSize(2)->GetName(), "-" + TranslateText("Envelopes"));
    // An empty name must stay empty even with the translation flag on, because the empty name
    // together with kUnitNone is what makes a row a separator.
    EXPECT_TRUE(GetStandardSize(3)->IsSeparator());
}

TEST_F(StandardSizesTest, MenuTexts)
{
    struct Case {
        const char* name;
        const char* text;
    };
    // The text is the name, a blank, and the size in parentheses. "DL " therefore shows two
    // blanks, its own trailing one and the one before the parenthesis.
    const Case cases[] = {
        {"Original Size", "Original Size (100 x 100 percent)"},
        {"US Letter", "US Letter (8 1/2 x 11 inch)"},
        {"Executive", "Executive (7 1/4 x 10 1/2 inch)"},
        {"#9", "#9 (3 7/8 x 8 7/8 inch)"},
        {"6 3/4 Envelope", "6 3/4 Envelope (3 5/8 x 6 1/2 inch)"},
        {"A4", "A4 (210 x 297 mm)"},
        {"DL ", "DL  (110 x 220 mm)"},
        {"Digital Photo (3:4)", "Digital Photo (3:4) (11 x 15 cm)"},
        {"Full HD", "Full HD (1920 x 1080 pixels)"},
    };
    for (const Case& c : cases) {
        const Dimension* size = Named(c.name);
        ASSERT_NE(size, nullptr) << c.name;
        EXPECT_EQ(size->GetMenuText(), c.text);
    }
    // Without a name the parentheses go too, leaving the bare size.
    EXPECT_EQ(Dimension("", 8.5, 11, kUnitInch).GetMenuText(), "8 1/2 x 11 inch");
    // Each number is formatted by itself: 1.2 has no common fraction and stays decimal, while 0.75
    // next to it becomes "0 3/4".
    EXPECT_EQ(Dimension("", 1.2, 0.75, kUnitCentimetre).GetMenuText(), "1.2 x 0 3/4 cm");
}

TEST(FormatFraction, CommonFractionsElseDecimals)
{
    struct Case {
        double value;
        const char* text;
    };
    // A fraction is used only on an exact match. Other values are rounded to at most three
    // decimals without trailing zeros, so 12.0005 gives "12.001" and 2.2 stays "2.2". A zero whole
    // part is written before a fraction, as in "0 1/2".
    const Case cases[] = {
        {8.5, "8 1/2"},     {3.875, "3 7/8"},   {11, "11"},         {7.25, "7 1/4"},   {0.5, "0 1/2"},
        {10.375, "10 3/8"}, {14.875, "14 7/8"}, {0.75, "0 3/4"},    {2.2, "2.2"},      {0.125, "0 1/8"},
        {1.0 / 3, "0 1/3"}, {4.0 / 3, "1.333"}, // 4/3 - 1 is not the double nearest 1/3
        {1.123456, "1.123"}, {0, "0"},           {12.0005, "12.001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFraction(c.value), c.text) << c.value;
    // Infinity and 1e12 are both beyond a 32-bit int, so a whole part taken through such an int
    // would fail here.
    EXPECT_EQ(FormatFraction(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(FormatFraction(1e12), "1000000000000");
}

TEST(FormatFraction, GermanLocaleDecimals)
{
    GermanLocale german;
    if (!german.IsOk())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps.sh generates it)";
    // The locale's comma appears only where decimals are written; fractions look the same in both
    // languages.
    EXPECT_EQ(FormatFraction(2.2), "2,2");
    EXPECT_EQ(FormatFraction(8.5), "8 1/2");
    EXPECT_EQ(Dimension("A", 1.25, 2.05, kUnitMillimetre).GetMenuText(), "A (1 1/4 x 2,05 mm)");
}

TEST(ParseUnitName, WordsAndContexts)
{
    struct Case {
        const char* word;
        int context;
        int unit;
    };
    // A word may be shortened, as "perc" for percent, but not lengthened: "inches" is unknown.
    // Unknown words, and units that don't fit the context, give the context's default: pixels for
    // kUnitContextPixel and kUnitContextAnySize, inches for print, pixels per inch for resolution.
    // So "dpi" in print gives inches. The meaning of "%" also depends on the context.
    const Case cases[] = {
        {"", kUnitContextPixel, kUnitPixels},
        {"pixels", kUnitContextPixel, kUnitPixels}, // no word begins with it
        {"p", kUnitContextPixel, kUnitPixels},
        {"pi", kUnitContextPixel, kUnitPixels},
        {"pic", kUnitContextPixel, kUnitPica},
        {"po", kUnitContextPixel, kUnitPoint},
        {"pr", kUnitContextPixel, kUnitPrintPercent},
        {"print%", kUnitContextPixel, kUnitPrintPercent},
        {"printpercentage", kUnitContextPixel, kUnitPrintPercent},
        {"%", kUnitContextPixel, kUnitPercent},
        {"perc", kUnitContextPixel, kUnitPercent},
        {"m", kUnitContextPixel, kUnitMillimetre},
        {"milimeter", kUnitContextPixel, kUnitMillimetre},
        {"c", kUnitContextPixel, kUnitCentimetre},
        {"centimeter", kUnitContextPixel, kUnitCentimetre},
        {"in", kUnitContextPixel, kUnitInch},
        {"inches", kUnitContextPixel, kUnitPixels},
        {"d", kUnitContextPixel, kUnitPixelsPerInch},
        {"dpi", kUnitContextPixel, kUnitPixelsPerInch},
        {"dotspercm", kUnitContextPixel, kUnitPixelsPerCm},
        {"dpcm", kUnitContextPixel, kUnitPixelsPerCm},
        {"MM", kUnitContextPixel, kUnitPixels}, // compared as given
        {"xyz", kUnitContextPixel, kUnitPixels},
        {"%", kUnitContextPrint, kUnitPrintPercent},
        {"", kUnitContextPrint, kUnitInch},
        {"mm", kUnitContextPrint, kUnitMillimetre},
        {"pr%", kUnitContextPrint, kUnitPrintPercent},
        {"dpi", kUnitContextPrint, kUnitInch},
        {"%", kUnitContextResolution, kUnitDensityPercent},
        {"pr%", kUnitContextResolution, kUnitDensityPercent},
        {"pixels", kUnitContextResolution, kUnitPixelsPerInch},
        {"mm", kUnitContextResolution, kUnitPixelsPerInch},
        {"dpcm", kUnitContextResolution, kUnitPixelsPerCm},
        {"%", kUnitContextAnySize, kUnitPrintPercent},
        {"", kUnitContextAnySize, kUnitPixels},
        {"cm", kUnitContextAnySize, kUnitCentimetre},
    };
    for (const Case& c : cases) {
        // A start value that would show up in the comparison if the parser returned without
        // writing a unit; it has to write one for unknown words too.
        int unit = -5;
        ParseUnitName(c.word, unit, c.context);
        EXPECT_EQ(unit, c.unit) << "'" << c.word << "' context " << c.context;
    }
}

TEST_F(StandardSizesTest, NumbersWithUnitWords)
{
    struct Case {
        const char* text;
        int flags;
        bool ok;
        double value; // 7, the starting value, when nothing is read
        const char* word;
    };
    // The word comes back in lower case, which matters because ParseUnitName compares as given and
    // would not know "DPI". kParseAcceptZero admits a bare "0" but not "0mm", and no flag admits a
    // negative number. Mixed fractions such as "1 1/2", which FormatFraction writes, are not read.
    // With kParseAcceptStandardSize a size name yields its width and the word of its unit. Numbers
    // too large for a double, such as 1e999, are refused, while 1e300 passes.
    const Case cases[] = {
        {"12.5 mm", 0, true, 12.5, "mm"},
        {"12.5mm", 0, true, 12.5, "mm"},
        {"  300 DPI ", 0, true, 300, "dpi"},
        {"50%", 0, true, 50, "%"},
        {"50 %", 0, true, 50, "%"},
        {"50pr%", 0, true, 50, "pr"},
        {"1600", 0, true, 1600, ""},
        {"1 1/2 inch", 0, false, 7, "inch"},
        {"0", 0, false, 7, ""},
        {"0", kParseAcceptZero, true, 0, ""},
        {"0mm", kParseAcceptZero, false, 7, "mm"},
        {"-3", kParseAcceptZero, false, 7, ""},
        {"-3mm", 0, false, 7, "mm"},
        {"mm", 0, false, 7, "mm"},
        {"monarch", kParseAcceptStandardSize, true, 3.875, "inch"},
        {"Monarch Envelope", kParseAcceptStandardSize, true, 3.875, "inch"},
        {"monarch", 0, false, 7, "monarch"},
        {"ansi", kParseAcceptStandardSize, false, 7, "ansi"},
        {"a4", kParseAcceptStandardSize, true, 210, "mm"},
        {"a4", 0, true, 4, "a"}, // without the flag, a number and a word
        {"original size", kParseAcceptStandardSize, true, 100, "percent"},
        {"full hd", kParseAcceptStandardSize, true, 1920, "pixels"},
        {"sheets", kParseAcceptStandardSize, false, 7, "sheets"},
        {"inf", kParseAcceptStandardSize, false, 7, "inf"},
        {"-inf", 0, false, 7, ""},
        {"nan", kParseAcceptZero, false, 7, ""},
        {"NaN%", 0, false, 7, "%"},
        {"infinity", 0, false, 7, ""},
        {"1e999", 0, false, 7, ""},
        {"1e999mm", 0, false, 7, ""},
        {"1,5e999", 0, false, 7, ""},
        {"1e300", 0, true, 1e300, ""},
    };
    for (const Case& c : cases) {
        double value = 7;
        // Must be overwritten even when no unit follows: the "1600" row expects an empty word.
        wxString word = "stale";
        EXPECT_EQ(ParseNumberWithUnit(c.text, value, word, c.flags), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // The word is compared only when a number was read; in the failing rows that column is not
        // tested.
        if (c.ok) {
            EXPECT_EQ(word, c.word) << c.text;
        }
        EXPECT_TRUE(std::isfinite(value)) << c.text;
    }
    double value = 7;
    wxString word;
    EXPECT_FALSE(ParseNumberWithUnit("", value, word, kParseAcceptZero));
    // Empty text is the exception among the failures: it sets the value to 0, where the failing
    // rows above leave 7 in place.
    EXPECT_EQ(value, 0);
}

TEST_F(StandardSizesTest, SizeAndResolutionValues)
{
    struct Case {
        const char* text;
        int context;
        int flags;
        int result;
        double value;
        int unit; // 99 and -5 stay when nothing is read
    };
    // A bare number takes the default unit of its context, so "20" means inches in print and "640"
    // pixels on screen. A size name brings its own unit: "a4" gives 210 mm even where inches are
    // the default.
    const Case cases[] = {
        {"12.5 mm", kUnitContextPixel, 0, 0, 12.5, kUnitMillimetre},
        {"640", kUnitContextPixel, 0, 0, 640, kUnitPixels},
        {"50%", kUnitContextPixel, 0, 0, 50, kUnitPercent},
        {"20", kUnitContextPrint, 0, 0, 20, kUnitInch},
        {"50%", kUnitContextPrint, 0, 0, 50, kUnitPrintPercent},
        {"a4", kUnitContextPrint, kParseAcceptStandardSize, 0, 210, kUnitMillimetre},
        {"full hd", kUnitContextPixel, kParseAcceptStandardSize, 0, 1920, kUnitPixels},
        {"x", kUnitContextPixel, 0, kParseValueFailed, 99, -5},
        {"0", kUnitContextPrint, 0, kParseValueFailed, 99, -5},
        {"inf", kUnitContextPixel, 0, kParseValueFailed, 99, -5},
    };
    for (const Case& c : cases) {
        double value = 99;
        int unit = -5;
        // The result is 0 on success. On kParseValueFailed both outputs must keep what the caller
        // put in, so a caller can preset its defaults.
        EXPECT_EQ(ParseSizeValue(c.text, value, unit, c.context, c.flags), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
    }

    const struct {
        const char* text;
        int result;
        double value;
        int unit;
    } resolutions[] = {
        {"300", 0, 300, kUnitPixelsPerInch},   {"300dpi", 0, 300, kUnitPixelsPerInch},
        {"118 dpcm", 0, 118, kUnitPixelsPerCm}, {"50%", 0, 50, kUnitDensityPercent},
        {"72 pixels", 0, 72, kUnitPixelsPerInch}, {"0", kParseValueFailed, 99, -5},
    };
    for (const auto& c : resolutions) {
        double value = 99;
        int unit = -5;
        // Takes no context argument, but units resolve as they do under kUnitContextResolution:
        // "%" becomes density percent, and "pixels", which is no resolution unit, falls back to
        // pixels per inch.
        EXPECT_EQ(ParseResolutionValue(c.text, value, unit, 0), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
    }
}

TEST_F(StandardSizesTest, FindByName)
{
    struct Case {
        const char* text;
        const char* name; // null: nothing found
        double width;
    };
    // Case, blanks and punctuation don't count, so "MONARCH-envelope!" matches. A full match wins
    // over a prefix, and the first in the list wins among equals. Otherwise the text must begin a
    // name, and the shortest length at which it does decides: one name there is the result,
    // several give null, as for "ansi". Text inside a name is not enough, so "photo" doesn't find
    // "Panorama Photo". Input with no letters or digits, such as "  ( ) ", finds nothing.
    const Case cases[] = {
        {"Monarch Envelope", "Monarch Envelope", 3.875},
        {"MONARCH-envelope!", "Monarch Envelope", 3.875},
        {"monarch", "Monarch Envelope", 3.875}, // a prefix no other name of its length has
        {"italy", "Italy Envelope", 110},
        {"german", "German Std Fanfold", 8.5}, // the shorter name is alone at its length first
        {"8k", "8K UHDTV", 7680},
        {"a4", "A4", 210},
        {"b4", "B4", 250},                   // the first of two equal names
        {"dl", "DL ", 110},
        {"digital photo 3:4", "Digital Photo (3:4)", 11},
        {"hd", "HD+", 1600},                 // "HD+" reduces to "hd" too and comes first
        {"ntsc", "NTSC", 352},
        {"original", "Original Size", 100},
        {"ansi", nullptr, 0},  // five names of the same length begin with it
        {"wxga", nullptr, 0},
        // Submenu, closing and separator rows carry no size.
        {"sheets", nullptr, 0},
        {"+Sheets", nullptr, 0},
        {"photo", nullptr, 0},
        {"desktop", nullptr, 0},
        {"-", nullptr, 0},
        {"+", nullptr, 0},
        {"", nullptr, 0},
        {"  ( ) ", nullptr, 0},
        {"zzz", nullptr, 0},
    };
    for (const Case& c : cases) {
        const Dimension* found = FindStandardSizeByName(c.text);
        // Handled apart because the checks below dereference the result; the message reads the
        // name only if something was found by mistake.
        if (!c.name) {
            EXPECT_EQ(found, nullptr) << c.text << " found " << (found ? found->GetName() : wxString());
            continue;
        }
        ASSERT_NE(found, nullptr) << c.text;
        EXPECT_EQ(found->GetName(), c.name) << c.text;
        EXPECT_EQ(found->GetWidth(), c.width) << c.text;
        EXPECT_TRUE(found->HasSize()) << c.text;
    }

    ClearStandardSizes();
    EXPECT_EQ(FindStandardSizeByName("a4"), nullptr);
}

TEST(Dimension, RowKinds)
{
    struct Case {
        const char* name;
        int unit;
        bool separator;
        bool start;
        bool end;
    };
    // The kind depends on name and unit together: "-" closes a submenu only with kUnitNone, and
    // with kUnitInch it is an ordinary size that happens to be called "-".
    const Case cases[] = {
        {"", kUnitNone, true, false, false},     {"-", kUnitNone, false, false, true},
        {"+Sheets", kUnitMillimetre, false, true, false}, {"A4", kUnitMillimetre, false, false, false},
        {"", kUnitInch, false, false, false}, // a size without a name
        {"-", kUnitInch, false, false, false},
    };
    for (const Case& c : cases) {
        // Every case gets the same nonzero width and height, which shows that the numbers don't
        // decide the kind: "+Sheets" at 1 x 2 still has no size.
        const Dimension d(c.name, 1, 2, c.unit);
        EXPECT_EQ(d.IsSeparator(), c.separator) << c.name << " " << c.unit;
        EXPECT_EQ(d.IsSubmenuStart(), c.start) << c.name << " " << c.unit;
        EXPECT_EQ(d.IsSubmenuEnd(), c.end) << c.name << " " << c.unit;
        EXPECT_EQ(d.HasSize(), !c.separator && !c.start && !c.end) << c.name << " " << c.unit;
    }
}

} // namespace
