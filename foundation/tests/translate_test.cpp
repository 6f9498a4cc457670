#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "foundation/tests/support/testhome.h"
#include "foundation/translate.h"
#include "foundation/translationdata.h"

namespace {

const TranslationTable& Table()
{
    return GetTranslationTable();
}

wxString Key(int index)
{
    return wxString::FromUTF8(Table().rows[0][index]);
}

// The keys that differ from a neighbour only in case.
bool HasCaseTwin(int index)
{
    const int count = Table().textCount;
    return (index > 0 && Key(index).IsSameAs(Key(index - 1), false)) ||
           (index + 1 < count && Key(index).IsSameAs(Key(index + 1), false));
}

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override { SetUILanguage(0); }
    void TearDown() override
    {
        SetUILanguage(0);
        FlushCommonConfig();
        ClearTestConfigDir();
    }
};

TEST(TranslationTable, EnglishRowIsSortedForTheLookup)
{
    const TranslationTable& table = Table();
    ASSERT_EQ(table.languageCount, 25);
    ASSERT_GT(table.textCount, 0);
    for (int i = 0; i + 1 < table.textCount; ++i) {
        const int order = CompareTranslationKey(table.rows[0][i], Key(i + 1));
        EXPECT_LE(order, 0) << Key(i) << " / " << Key(i + 1);
        // Keys that compare equal may differ only in case.
        if (order == 0) {
            EXPECT_TRUE(Key(i).IsSameAs(Key(i + 1), false));
            EXPECT_NE(Key(i), Key(i + 1)) << "duplicate key " << Key(i);
        }
    }
}

TEST(TranslationTable, EveryKeyFindsItself)
{
    const TranslationTable& table = Table();
    for (int i = 0; i < table.textCount; ++i) {
        const int found = FindTranslationIndex(table, Key(i));
        if (HasCaseTwin(i))
            EXPECT_TRUE(Key(found).IsSameAs(Key(i), false)) << Key(i);
        else
            EXPECT_EQ(found, i) << Key(i);
    }
}

TEST(TranslationTable, CaseOnlyPairsAreFoundWhateverTheCase)
{
    for (const char* text : {"best fit", "BEST FIT", "Best Fit", "original size", "Original Size"}) {
        const int found = FindTranslationIndex(Table(), text);
        ASSERT_GE(found, 0) << text;
        EXPECT_TRUE(Key(found).IsSameAs(text, false)) << text;
    }
}

TEST(TranslationLookup, HalvingFindsEveryKeyOfTablesOfAnySize)
{
    for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 255, 256, 257, 511, 512, 513, 1025}) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) {
            char key[16];
            std::snprintf(key, sizeof(key), "k%05d", i);
            texts.push_back(key);
        }
        std::vector<const char*> keys;
        for (const std::string& text : texts)
            keys.push_back(text.c_str());
        TranslationTable table = {};
        table.languageCount = 1;
        table.textCount = count;
        table.rows[0] = keys.data();

        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(FindTranslationIndex(table, texts[i]), i) << "count " << count;
            ASSERT_EQ(FindTranslationIndex(table, wxString(texts[i]).Upper()), i) << "count " << count;
        }
        EXPECT_EQ(FindTranslationIndex(table, "a"), -1) << "count " << count;
        EXPECT_EQ(FindTranslationIndex(table, "k00000x"), -1) << "count " << count;
        EXPECT_EQ(FindTranslationIndex(table, "z"), -1) << "count " << count;
        EXPECT_EQ(FindTranslationIndex(table, ""), -1) << "count " << count;
    }
}

TEST(TranslationLookup, KeysCompareWithCapitalsLowered)
{
    struct Case {
        const char* key;
        const char* text;
        int order;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"Best Fit", "best fit", 0},
        {"a", "b", -1},
        {"ab", "a", 1},
        {"a", "ab", -1},
        {"", "", 0},
        // "[" lies between the capitals and the small letters; capitals
        // sort as small letters on both sides.
        {"[", "a", -1},
        {"[", "A", -1},
        {"A", "[", 1},
        // Only A-Z are lowered.
        {"\xC3\xA9", "\xC3\x89", 1},
        {"\xC3\xA9", "\xC3\xA9", 0},
    };
    for (const Case& c : cases) {
        const int order = CompareTranslationKey(c.key, wxString::FromUTF8(c.text));
        EXPECT_EQ(order < 0 ? -1 : (order > 0 ? 1 : 0), c.order) << c.key << " / " << c.text;
    }
}

TEST(TranslationLookup, DecodingIsStrictUtf8)
{
    wxString text;
    EXPECT_TRUE(DecodeTranslation("Gr\xC3\xB6\xC3\x9F" "e", text));
    EXPECT_EQ(text, wxString::FromUTF8("Größe"));
    EXPECT_TRUE(DecodeTranslation("", text));
    EXPECT_TRUE(text.empty());

    for (const char* bad : {"\xC3", "a\xC3(", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80", "\xFF"}) {
        text = "stale";
        EXPECT_FALSE(DecodeTranslation(bad, text)) << testing::PrintToString(std::string(bad));
        EXPECT_TRUE(text.empty());
    }
    EXPECT_FALSE(DecodeTranslation(nullptr, text));

    const std::string longest(16384, 'a');
    EXPECT_TRUE(DecodeTranslation(longest.c_str(), text));
    EXPECT_EQ(text.length(), 16384u);
    const std::string tooLong(16385, 'a');
    EXPECT_FALSE(DecodeTranslation(tooLong.c_str(), text));
}

TEST_F(TranslationTest, EachLanguageGivesItsEntryOrTheKey)
{
    const TranslationTable& table = Table();
    for (int language = 1; language < table.languageCount; ++language) {
        for (int i = 0; i < table.textCount; ++i) {
            if (HasCaseTwin(i))
                continue;
            const char* entry = table.rows[language][i];
            const wxString expected = entry ? wxString::FromUTF8(entry) : Key(i);
            ASSERT_EQ(TranslateTo(Key(i), language), expected) << "language " << language << ": " << Key(i);
        }
    }
}

TEST_F(TranslationTest, EnglishUnknownTextsAndBadIndicesGiveTheArgument)
{
    EXPECT_EQ(TranslateTo("bytes", 0), "bytes");
    EXPECT_EQ(TranslateTo("No such text in the table", 7), "No such text in the table");
    EXPECT_EQ(TranslateTo("bytes", 25), "bytes");
    EXPECT_EQ(TranslateTo("bytes", -5), "bytes");
    // A lookup in lower case returns the argument when there is no
    // translation, never another case of the key.
    const int found = FindTranslationIndex(Table(), "best fit");
    const char* entry = Table().rows[7][found];
    EXPECT_EQ(TranslateTo("best fit", 7), entry ? wxString::FromUTF8(entry) : wxString("best fit"));
}

TEST_F(TranslationTest, TranslateTextFollowsTheCurrentLanguage)
{
    const int index = FindTranslationIndex(Table(), "bytes");
    ASSERT_GE(index, 0);
    const char* german = Table().rows[7][index];
    if (!german)
        GTEST_SKIP() << "the German row has no translation of \"bytes\" yet";
    EXPECT_EQ(TranslateText("bytes"), "bytes");
    SetUILanguage(7);
    EXPECT_EQ(TranslateText("bytes"), wxString::FromUTF8(german));
    EXPECT_EQ(TranslateTo("bytes", kCurrentLanguage), wxString::FromUTF8(german));
    EXPECT_EQ(TranslateTo("bytes", -1), wxString::FromUTF8(german));
    EXPECT_EQ(TranslateTo("bytes", 0), "bytes");
}

TEST_F(TranslationTest, TranslateTextOrFallsBackOnlyOutsideEnglish)
{
    EXPECT_EQ(TranslateTextOr("No such text", ""), "No such text");
    EXPECT_EQ(TranslateTextOr("No such text", "Other text"), "No such text");
    SetUILanguage(7);
    EXPECT_EQ(TranslateTextOr("No such text", ""), "");
    EXPECT_EQ(TranslateTextOr("No such text", "Other text"), "Other text");
    EXPECT_EQ(TranslateTextOr("No such text", "bytes"), TranslateText("bytes"));
}

TEST(LanguageFromLocale, Table)
{
    struct Case {
        const char* code;
        bool strict;
        int language;
    };
    const Case cases[] = {
        {"de_DE", false, 7},
        {"DE_de", false, 7},
        {"de_AT", false, 7},
        {"en_US", false, 0},
        {"EN_US", true, 0},
        {"pt_PT", true, 19},
        {"pt_BR", false, 19},
        {"zh_TW", false, 4}, // the exact code before the first two characters
        {"zh_HK", false, 3},
        {"ar", false, 1},
        {"ar_EG", false, 1},
        {"sr_RS", false, 21},
        {"tr_TR", false, 24},
        {"xx_YY", false, -1},
        {"xx_YY", true, 0},
        {"", false, -1},
        {"d", false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageFromLocale(c.code, c.strict), c.language) << c.code << " strict " << c.strict;
}

TEST_F(TranslationTest, LanguageCodesAndIndicesOutOfRange)
{
    EXPECT_EQ(GetLanguageCode(7), "de_DE");
    EXPECT_EQ(GetLanguageCode(25), "en_GB");
    EXPECT_EQ(GetLanguageCode(kCurrentLanguage), "en_GB");
    SetUILanguage(11);
    EXPECT_EQ(GetUILanguage(), 11);
    EXPECT_EQ(GetLanguageCode(kCurrentLanguage), "fr_FR");
    SetUILanguage(25);
    EXPECT_EQ(GetUILanguage(), 0);
    EXPECT_EQ(GetLanguageNativeName(9), wxString::FromUTF8("Ελληνικά"));
    EXPECT_EQ(GetLanguageNativeName(99), "English");
}

TEST_F(TranslationTest, LoadUILanguageTakesTheCodeThenTheSetting)
{
    EXPECT_EQ(LoadUILanguage("fr_FR"), 11);
    EXPECT_EQ(GetUILanguage(), 11);
    // An unknown code changes nothing.
    EXPECT_EQ(LoadUILanguage("xx_YY"), 0);
    EXPECT_EQ(GetUILanguage(), 11);

    StoreLanguage("de_at");
    EXPECT_EQ(LoadUILanguage(""), 7);
    EXPECT_EQ(GetUILanguage(), 7);
}

TEST(Languages, CjkThaiArabic)
{
    for (const char* code : {"ja_JP", "zh_CN", "ZH_tw", "ko", "th_TH", "ar"})
        EXPECT_TRUE(IsCjkThaiArabicLanguage(code)) << code;
    for (const char* code : {"de_DE", "en_GB", "j", "", "fa_IR"})
        EXPECT_FALSE(IsCjkThaiArabicLanguage(code)) << code;
}

TEST(Languages, EveryLanguageCanBeDisplayed)
{
    for (int language = 0; language < GetLanguageCount(); ++language)
        EXPECT_TRUE(CanDisplayLanguage(language)) << GetLanguageCode(language);
    EXPECT_FALSE(CanDisplayLanguage(25));
}

TEST(FormatTranslated, FillsPrintfPlaceholdersInEitherOrder)
{
    EXPECT_EQ(FormatTranslated("Visit %s website", "Kanovel"), "Visit Kanovel website");
    EXPECT_EQ(FormatTranslated(wxString::FromUTF8("%s ändern"), wxString::FromUTF8("Größe")),
              wxString::FromUTF8("Größe ändern"));
    // A translation may reorder the arguments with numbered placeholders.
    EXPECT_EQ(FormatTranslated("Please install %2$s using the %1$s Setup.", wxString("Suite"), wxString("Tool")),
              "Please install Tool using the Suite Setup.");
    EXPECT_EQ(FormatTranslated("%d of %d", 3, 7), "3 of 7");
    // A placeholder without an argument shows nothing.
    EXPECT_EQ(FormatTranslated("%s and %s", "one"), "one and ");
}

} // namespace
