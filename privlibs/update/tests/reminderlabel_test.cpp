/*
 * Checks how the reminder sentence is cut at its first %d into the text of the check box and the
 * text after the number field. Fixed sentences cover the edge cases, and translated ones show that
 * the cut follows the word order of each language.
 */
#include <gtest/gtest.h>

#include "foundation/translate.h"
#include "privlibs/update/reminderlabel.h"

namespace {

TEST(ReminderLabel, SplitAtTheFirstNumberField)
{
    struct Case {
        const char* sentence;
        const char* checkBox;
        const char* after;
    };
    // Blanks at both ends of each part are dropped. Only the first %d is a cut, so "%d and %d"
    // gives an empty first part and leaves "and %d" as it stands. A sentence without %d goes to
    // the check box whole.
    const Case cases[] = {
        {"Remind me at startup every %d days", "Remind me at startup every", "days"},
        {"  Every   %d   days  ", "Every", "days"},
        {"Remind me every %d", "Remind me every", ""},
        {"%d days", "", "days"},
        {"%d and %d", "", "and %d"},
        {"Remind me at startup", "Remind me at startup", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const ReminderLabel label = SplitReminderLabel(wxString::FromUTF8(c.sentence));
        EXPECT_EQ(label.checkBox, wxString::FromUTF8(c.checkBox)) << c.sentence;
        EXPECT_EQ(label.afterField, wxString::FromUTF8(c.after)) << c.sentence;
    }
}

TEST(ReminderLabel, TranslatedSentences)
{
    struct Case {
        int language;
        const char* checkBox;
        const char* after;
    };
    const Case cases[] = {
        {LanguageFromLocale("de_DE", true), "Beim Programmstart alle", "Tage erinnern"},
        {LanguageFromLocale("zh_CN", true), "每", "天在启动时提醒我"},
        {LanguageFromLocale("ko_KR", true), "시작할 때", "일마다 알림"},
    };
    for (const Case& c : cases) {
        SetUILanguage(c.language);
        const ReminderLabel label = SplitReminderLabel(TranslateText("Remind me at startup every %d days"));
        EXPECT_EQ(label.checkBox, wxString::FromUTF8(c.checkBox));
        EXPECT_EQ(label.afterField, wxString::FromUTF8(c.after));
    }
    // The language is shared by the whole process and no fixture resets it here, so later tests
    // would otherwise run in Korean.
    SetUILanguage(0);
}

} // namespace
