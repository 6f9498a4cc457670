/*
 * Checks how stored upgrade text is turned into a kind and a message, and which messages are
 * shown. Each row goes through decoding first and then the display test, so the two are checked
 * together.
 */
#include <gtest/gtest.h>

#include "privlibs/update/upgradeinfo.h"

namespace {

TEST(UpgradeInfo, KindFromTheFirstCharacter)
{
    struct Case {
        const char* stored;
        int kind;
        const char* message;
        bool shown;
    };
    // The marker is removed before the display test, so "^_" is hidden just like "_", while "^__"
    // is an ordinary message.
    const Case cases[] = {
        {"", kUpgradeVisitQuestion, "", false},
        {"XkhlbGxv", kUpgradeInformation, "Hello", true},  // "^Hello"
        {"SGVsbG8=", kUpgradeVisitQuestion, "Hello", true}, // "Hello"
        {"P0hlbGxv", kUpgradeQuestion, "Hello", true},      // "?Hello"
        {"Xw==", kUpgradeVisitQuestion, "_", false},        // "_"
        {"Xl8=", kUpgradeInformation, "_", false},          // "^_"
        {"Xg==", kUpgradeInformation, "", false},           // "^"
        {"Xl9f", kUpgradeInformation, "__", true},          // "^__"
        // Decoding stops at the first character outside the alphabet.
        {"SGVs bG8=", kUpgradeVisitQuestion, "Hel", true},
        {"!!!!", kUpgradeVisitQuestion, "", false},
    };
    for (const Case& c : cases) {
        const UpgradeMessage message = DecodeUpgradeInfo(c.stored);
        EXPECT_EQ(message.kind, c.kind) << c.stored;
        EXPECT_EQ(message.message, c.message) << c.stored;
        EXPECT_EQ(IsUpgradeMessageShown(message), c.shown) << c.stored;
    }
}

TEST(UpgradeInfo, Utf8Text)
{
    // "^Größer" in UTF-8.
    EXPECT_EQ(DecodeUpgradeInfo("Xkdyw7bDn2Vy").message, wxString::FromUTF8("Größer"));
}

} // namespace
