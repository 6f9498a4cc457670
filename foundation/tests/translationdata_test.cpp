// Checks over the whole translation table: a translation that drops or
// changes a placeholder would make the formatter read the wrong argument,
// and invalid UTF-8 would show as an untranslated text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/translationdata.h"

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsStrictUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra;
        unsigned long minimum;
        unsigned long value;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            minimum = 0x80;
            value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            minimum = 0x800;
            value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            minimum = 0x10000;
            value = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (d & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The printf conversions of a text, with positional prefixes removed and
// sorted, so that a reordered translation still matches its key; "%%" is
// not a placeholder.
std::vector<std::string> Placeholders(const std::string& text, bool* positional, bool* plain)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        size_t digits = j;
        while (j < text.size() && isdigit(static_cast<unsigned char>(text[j])))
            ++j;
        bool isPositional = j < text.size() && text[j] == '$' && j > digits;
        if (isPositional)
            ++j;
        else
            j = digits;
        size_t start = j;
        while (j < text.size() && strchr("-+ #0123456789.", text[j]))
            ++j;
        while (j < text.size() && strchr("hlLqjzt", text[j]))
            ++j;
        if (j < text.size()) {
            found.push_back(text.substr(start, j - start + 1));
            (isPositional ? *positional : *plain) = true;
        }
        i = j;
    }
    std::sort(found.begin(), found.end());
    return found;
}

int CountOf(const std::string& text, char c)
{
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

} // namespace

TEST(TranslationTable, HasEnglishKeysAndAllLanguages)
{
    const TranslationTable& table = GetTranslationTable();
    ASSERT_EQ(table.languageCount, 25);
    ASSERT_GT(table.textCount, 0);
    for (int i = 0; i < table.textCount; ++i) {
        ASSERT_NE(table.rows[0][i], nullptr) << "English key " << i << " is missing";
        ASSERT_NE(table.rows[0][i][0], 0) << "English key " << i << " is empty";
    }
}

TEST(TranslationTable, EveryEntryKeepsItsKeysPlaceholdersAndLineBreaks)
{
    const TranslationTable& table = GetTranslationTable();
    for (int language = 1; language < table.languageCount; ++language) {
        for (int i = 0; i < table.textCount; ++i) {
            const char* entry = table.rows[language][i];
            if (!entry)
                continue;
            const std::string key = table.rows[0][i];
            const std::string text = entry;
            SCOPED_TRACE("language " + std::to_string(language) + ", key \"" + key + "\"");
            EXPECT_FALSE(text.empty());
            EXPECT_TRUE(IsStrictUtf8(text));
            bool keyPositional = false, keyPlain = false;
            bool positional = false, plain = false;
            EXPECT_EQ(Placeholders(text, &positional, &plain), Placeholders(key, &keyPositional, &keyPlain));
            EXPECT_FALSE(positional && plain) << "mixes positional and plain placeholders: " << text;
            EXPECT_EQ(CountOf(text, '\n'), CountOf(key, '\n')) << text;
        }
    }
}

TEST(TranslationTable, StrictUtf8CheckRejectsBadSequences)
{
    // The check above is only as good as its validator.
    EXPECT_TRUE(IsStrictUtf8("gr\xC3\xBC\xC3\x9F \xE6\x97\xA5 \xF0\x9F\x98\x80"));
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3",
                            "\xE6\x97", "\xBF", "\xF8\x88\x80\x80\x80"})
        EXPECT_FALSE(IsStrictUtf8(bad)) << bad;
}
