#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/wxkt/src/app/mnemonics.h"

namespace {

std::vector<std::string> Utf8(const std::vector<wxString>& labels)
{
    std::vector<std::string> out;
    for (const wxString& label : labels)
        out.push_back(label.utf8_str().data());
    return out;
}

TEST(MnemonicLabels, FirstFreeLetterByPositionAcrossWords)
{
    struct Case {
        const char* what;
        std::vector<wxString> labels;
        const char* reserved;
        std::vector<std::string> expected;
        const char* result;
    };
    const Case cases[] = {
        {"marked, first letter, second letter with the tab part kept",
         {"&Open", "Save", "Size\tCtrl+S"},
         "",
         {"&Open", "&Save", "S&ize\tCtrl+S"},
         "SI"},
        {"every word's first character before any second one",
         {"Open", "Old Photos"},
         "",
         {"&Open", "Old &Photos"},
         "OP"},
        {"reserved letters are never given out, in any case",
         {"Open", "Save"},
         "os",
         {"O&pen", "S&ave"},
         "osPA"},
        {"a letter marked in a later label counts from the start",
         {"Save", "&Size"},
         "",
         {"S&ave", "&Size"},
         "A"},
        {"no free letter: unchanged",
         {"Ab", "Ba", "Ab"},
         "",
         {"&Ab", "&Ba", "Ab"},
         "AB"},
        {"only letters A-Z are given out",
         {wxString(L"1 2 \u00e4-x")},
         "X",
         {"1 2 ä-x"},
         "X"},
        {"the mark goes into the first occurrence of the word's text",
         {"Xoo oo"},
         "X",
         {"X&oo oo"},
         "XO"},
        {"a trailing & is no mark and blocks assignment",
         {"Fish &", "File"},
         "",
         {"Fish &", "&File"},
         "F"},
        {"words split at blanks, returns and line feeds",
         {"x\ny", "a\rb"},
         "X",
         {"x\n&y", "&a\rb"},
         "XYA"},
        {"accelerator part is left alone even with free letters",
         {"\tCtrl+Q", "Quit\tCtrl+Q"},
         "",
         {"\tCtrl+Q", "&Quit\tCtrl+Q"},
         "Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<wxString> labels = c.labels;
        const wxString result = AssignMnemonicLabels(labels, wxString::FromUTF8(c.reserved));
        EXPECT_EQ(Utf8(labels), c.expected);
        EXPECT_EQ(std::string(result.utf8_str().data()), c.result);
    }
}

TEST(MnemonicLabels, LanguagesWithoutMnemonicsChangeNothing)
{
    std::vector<wxString> labels = {"Open", "Save"};
    EXPECT_EQ(AssignMnemonicLabels(labels, "Q", false), "Q");
    EXPECT_EQ(labels, (std::vector<wxString>{"Open", "Save"}));
    EXPECT_EQ(GetReservedMnemonics(), "");
}

} // namespace
