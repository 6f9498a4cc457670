/*
 * Tests the foundation's own string class, its free comparison and UTF-8 functions, and
 * QelStringList. Unqualified string here is that class and not std::string, which serves only to
 * build long inputs. Most tests are tables of inputs with results worked out beforehand. The
 * others follow one object through a sequence of calls where storage growth or aliasing matters,
 * so the order of their lines is part of the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/qelstring.h"

TEST(String, CapacityGrowsIn256ByteSteps)
{
    struct Case {
        size_t length;
        size_t capacity;
    };
    // Capacity counts the terminating NUL and is a multiple of 256: 255 characters need 256 bytes
    // and still fit, while 256 need 257 and take 512.
    const Case cases[] = {{0, 256}, {1, 256}, {255, 256}, {256, 512}, {511, 512}, {512, 768}};
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        string s(text.c_str());
        EXPECT_EQ(s.Capacity(), c.capacity) << c.length;
        EXPECT_EQ(s.Length(), c.length);
    }
    string empty;
    EXPECT_EQ(empty.Capacity(), 256u);
    EXPECT_STREQ(empty.c_str(), "");

    // Appending across the boundary keeps the text.
    string grown(std::string(255, 'a').c_str());
    // The 255 characters and their NUL fill the first 256 bytes exactly, so one more character
    // forces growth.
    grown.Append('b');
    EXPECT_EQ(grown.Capacity(), 512u);
    EXPECT_EQ(grown.Length(), 256u);
    EXPECT_EQ(grown[255], 'b');

    // The length is found by scanning, so a NUL written inside shortens it.
    grown[3] = 0;
    EXPECT_EQ(grown.Length(), 3u);
}

TEST(String, ConstructorsAndNumbers)
{
    EXPECT_STREQ(string(nullptr).c_str(), "");
    // The length is an upper limit: "abcdef" is cut to 3 characters, while "ab" with 10 stops at
    // its own NUL.
    EXPECT_STREQ(string("abcdef", 3).c_str(), "abc");
    EXPECT_STREQ(string("ab", 10).c_str(), "ab");
    EXPECT_STREQ(string(-42).c_str(), "-42");
    // The cast selects the unsigned constructor, which writes hexadecimal without leading zeros;
    // the flag chooses upper-case digits. Zero must still give one digit.
    EXPECT_STREQ(string(static_cast<uint64_t>(0), false).c_str(), "0");
    EXPECT_STREQ(string(static_cast<uint64_t>(0xABCDEF0123ull), false).c_str(), "abcdef0123");
    EXPECT_STREQ(string(static_cast<uint64_t>(0xFFFFFFFFFFFFFFFFull), true).c_str(), "FFFFFFFFFFFFFFFF");
    string n;
    // The smallest value has no positive counterpart in its own type, so formatting that simply
    // negates it first would overflow.
    n.SetNumber(static_cast<int64_t>(INT64_MIN));
    EXPECT_STREQ(n.c_str(), "-9223372036854775808");
    n.SetNumber(INT32_MIN);
    EXPECT_STREQ(n.c_str(), "-2147483648");
    // The number is appended as decimal text, not as the character with code 12.
    EXPECT_STREQ((string("w") + 12).c_str(), "w12");
    EXPECT_STREQ(("a" + string("b")).c_str(), "ab");
    EXPECT_STREQ((string("a") + string("b")).c_str(), "ab");
}

TEST(String, ComparisonsTreatNullAsEmpty)
{
    EXPECT_EQ(QelStrCmp(nullptr, ""), 0);
    EXPECT_EQ(QelStrCmp(nullptr, "a"), -1);
    EXPECT_EQ(QelStrCmp("b", "a"), 1);
    // Signed bytes: a high byte sorts below ASCII.
    EXPECT_EQ(QelStrCmp("\xC3", "a"), -1);
    // Comparing with nullptr asks whether the text is empty, because null counts as "".
    EXPECT_TRUE(string("") == nullptr);
    EXPECT_TRUE(string("x") == 'x');
    EXPECT_TRUE(string("x") != "X");
    EXPECT_EQ(string("Hello").CompareNoCase("hELLO"), 0);
    EXPECT_EQ(string("a").CompareNoCase("B"), -1);
    EXPECT_EQ(string("").CompareNoCase(nullptr), 0);
    EXPECT_EQ(string("a").CompareNoCase(""), 1);
    // The last argument asks for exact case. Only the first 3 characters count, so the differing
    // 'x' and 'y' do not matter.
    EXPECT_TRUE(QelStrEqualN("ABCx", "abcy", 3, false));
    EXPECT_FALSE(QelStrEqualN("ABCx", "abcy", 3, true));
}

TEST(String, SearchAndSpans)
{
    string s("abcabc");
    EXPECT_EQ(s.FindChar('c'), 2);
    EXPECT_EQ(s.FindChar('c', 3), 5);
    // A negative start is treated as 0.
    EXPECT_EQ(s.FindChar('c', -7), 2);
    EXPECT_EQ(s.FindChar('z'), -1);
    // The terminator can be searched for and is found at index 6, the length. A start of 7 lies
    // beyond it and finds nothing.
    EXPECT_EQ(s.FindChar(0, 2), 6);
    EXPECT_EQ(s.FindChar('a', 7), -1);
    EXPECT_EQ(s.Find("BC", 0, false), 1);
    EXPECT_EQ(s.Find("BC", 0, true), -1);
    EXPECT_EQ(s.Find("bc", 2), 4);
    // An empty or null pattern is reported as not found, unlike strstr, which matches an empty one
    // at the start.
    EXPECT_EQ(s.Find(""), -1);
    EXPECT_EQ(s.Find(nullptr), -1);
    EXPECT_TRUE(s.Contains("CA", false));
    EXPECT_TRUE(s.Contains('b'));
    EXPECT_EQ(string("  \tx ").SpanIncluding(" \t"), 3);
    // A start past the end gives a span of 0.
    EXPECT_EQ(string("ab").SpanIncluding("ab", 5), 0);
    EXPECT_EQ(string("x..").SpanIncludingAtEnd("."), 2);
}

TEST(String, SubstringsTable)
{
    const string s("abcdef");
    struct Case {
        string result;
        const char* expected;
    };
    // Mid clips its range to the text: (-2, 5) covers -2 to 2, of which 0 to 2 remain, giving
    // "abc", and (-9, 5) ends before the text begins. The flag of the Pad calls allows cutting
    // text that is too long: PadLeft keeps the last 4 characters and PadRight the first 4. A
    // padding of several characters is repeated and cut, so three places filled from "ab" become
    // "aba". Lower leaves bytes outside ASCII alone.
    const Case cases[] = {
        {s.Left(2), "ab"},        {s.Left(0), ""},           {s.Left(-3), ""},
        {s.Left(99), "abcdef"},   {s.Right(2), "ef"},        {s.Right(6), "abcdef"},
        {s.Mid(-2, 5), "abc"},    {s.Mid(2, 2), "cd"},       {s.Mid(4, 10), "ef"},
        {s.Mid(6, 1), ""},        {s.Mid(-9, 5), ""},        {s.DropRight(2), "abcd"},
        {s.DropRight(9), ""},     {s.Reversed(), "fedcba"},  {string("aBc1").Upper(), "ABC1"},
        {string("AbC\xC3").Lower(), "abc\xC3"},
        {string("xxaxx").TrimLeft("x"), "axx"},            {string("xxaxx").TrimRight("x"), "xxa"},
        {string(" \t a b\t ").Trim(), "a b"},               {string("7").PadLeft("0", 4, false), "0007"},
        {string("123456").PadLeft("0", 4, true), "3456"},  {string("123456").PadLeft("0", 4, false), "123456"},
        {string("7").PadLeft("ab", 4, false), "aba7"},      {string("7").PadRight("-", 3, false), "7--"},
        {string("123456").PadRight("0", 4, true), "1234"}, {string("7").PadLeft("", 4, false), "7"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.result.c_str(), c.expected);
}

TEST(String, ReplaceTable)
{
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        bool exact;
        const char* expected;
    };
    // The flag asks for exact case. An empty search text replaces nothing, so it cannot match
    // endlessly.
    const Case cases[] = {
        {"a-b-c", "-", "+", true, "a+b+c"},
        {"aaa", "aa", "b", true, "ba"},        // continues after each replacement
        {"aXa", "x", "yy", false, "ayya"},
        {"aXa", "x", "yy", true, "aXa"},
        {"abc", "", "z", true, "abc"},
        {"abab", "ab", "", true, ""},
        {"ab", "b", "bb", true, "abb"},        // no rescan of the inserted text
    };
    for (const Case& c : cases)
        EXPECT_STREQ(string(c.text).Replace(c.oldText, c.newText, c.exact).c_str(), c.expected)
            << c.text;
}

TEST(String, SplitOffTable)
{
    struct Case {
        const char* text;
        const char* separators;
        const char* pairs;
        int flags;
        const char* kept;
        const char* returned;
    };
    const int literal = string::kSplitDoubledIsLiteral;
    const int keepAfter = string::kSplitKeepAfter;
    // The text is cut at the first separator outside any pair, and that separator is dropped. By
    // default the string keeps the part before it and returns the rest; keepAfter swaps the two.
    // Without a separator the whole text counts as the part before, so keepAfter leaves the string
    // empty. Pairs are listed as opening and closing characters in turn. With literal, "a,,,b"
    // turns its first two commas into one and splits at the third, giving "a," and "b".
    const Case cases[] = {
        {"a b c", " ", nullptr, 0, "a", "b c"},
        {"a b c", " ", nullptr, keepAfter, "b c", "a"},
        {"abc", " ", nullptr, 0, "abc", ""},
        {"abc", " ", nullptr, keepAfter, "", "abc"},
        {"x,y;z", ";,", nullptr, 0, "x", "y;z"},
        {"(a b) c", " ", "()", 0, "(a b)", "c"},
        {"(a [b) c] d) e", " ", "()[]", 0, "(a [b) c] d)", "e"},   // nested pairs
        {"\"a b\" c", " ", "\"\"", 0, "\"a b\"", "c"},             // quotes open and close
        {"a,,b,c", ",", nullptr, literal, "a,b", "c"},             // doubled separator is literal
        {"a,,b,c", ",", nullptr, 0, "a", ",b,c"},
        {"a,,,b", ",", nullptr, literal, "a,", "b"},
        {",a", ",", nullptr, 0, "", "a"},
        {"a,", ",", nullptr, 0, "a", ""},
    };
    for (const Case& c : cases) {
        string s(c.text);
        // SplitOff changes the string in place, so both the remaining text and the returned text
        // are checked.
        string returned = s.SplitOff(c.separators, c.pairs, c.flags);
        EXPECT_STREQ(s.c_str(), c.kept) << c.text << " flags " << c.flags;
        EXPECT_STREQ(returned.c_str(), c.returned) << c.text << " flags " << c.flags;
    }
}

TEST(String, AssignmentFromOwnBufferAndAppendOfSelf)
{
    string s("hello world");
    // The source points into the buffer being overwritten, so the assignment must cope with
    // overlapping text.
    s = s.c_str() + 6;
    EXPECT_STREQ(s.c_str(), "world");
    string t(std::string(250, 'q').c_str());
    t.Append(t.c_str());  // forces growth while the source is our own buffer
    EXPECT_EQ(t.Length(), 500u);
    EXPECT_EQ(t[499], 'q');
    string copy(t);
    string moved(std::move(copy));
    EXPECT_EQ(moved.Length(), 500u);
    // Self-assignment must not release or clear the text before copying it.
    t = t;
    EXPECT_EQ(t.Length(), 500u);
}

TEST(Utf8, DecodeAndAppendTable)
{
    struct Case {
        const char* bytes;
        int32_t value;
        int advance;
    };
    // Each continuation byte adds 6 bits: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. Malformed
    // input gives -1 but still moves the cursor, so a decoding loop makes progress. A bad
    // continuation byte is consumed, but a NUL is not, which keeps the cursor from passing the end
    // of the text. Forms of five and six bytes are accepted although they exceed Unicode's range.
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xC3\x41", -1, 2},         // bad continuation
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF8\x88\x80\x80\x80", 0x200000, 5},
        {"\xFC\x84\x80\x80\x80\x80", 0x4000000, 6},
        {"\x80", -1, 1},             // continuation byte as lead
        {"\xFE", -1, 1},
        {"\xC3", -1, 1},             // NUL inside: left under the cursor
    };
    for (const Case& c : cases) {
        const char* cursor = c.bytes;
        EXPECT_EQ(Utf8Decode(cursor), c.value) << c.bytes;
        EXPECT_EQ(cursor - c.bytes, c.advance) << c.bytes;
    }
    // The values lie on both sides of the length steps, such as 0x7F and 0x80 or 0x7FF and 0x800,
    // up to the largest value that six bytes hold.
    for (uint32_t codePoint : {0x41u, 0x7Fu, 0x80u, 0xE9u, 0x7FFu, 0x800u, 0x20ACu, 0xFFFFu, 0x10000u,
                               0x1F600u, 0x10FFFFu, 0x200000u, 0x4000000u, 0x7FFFFFFFu}) {
        string s("");
        int bytes = s.AppendUtf8(codePoint);
        EXPECT_EQ(static_cast<size_t>(bytes), s.Length());
        const char* cursor = s.c_str();
        EXPECT_EQ(Utf8Decode(cursor), static_cast<int32_t>(codePoint)) << std::hex << codePoint;
        // Stopping at the terminator proves that decoding consumed exactly the bytes that were
        // appended.
        EXPECT_EQ(*cursor, 0);
    }
    // Six bytes hold 31 bits: a code point of 32 bits has no UTF-8 form and
    // is refused, the text left as it was.
    for (uint32_t codePoint : {0x80000000u, 0xC0000000u, 0xFFFFFFFFu}) {
        string s("ab");
        EXPECT_EQ(s.AppendUtf8(codePoint), 0) << std::hex << codePoint;
        EXPECT_STREQ(s.c_str(), "ab");
    }
    EXPECT_TRUE(IsValidUtf8("gr\xC3\xBC\xC3\x9F"));
    EXPECT_FALSE(IsValidUtf8("gr\xC3"));
    EXPECT_FALSE(IsValidUtf8("\xBFx"));
}

TEST(QelStringList, AddFindUniqueRemoveAndCopy)
{
    QelStringList list;
    list.Add("alpha");
    list.Add("Beta");
    list.AddEmpty(2);
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.Capacity(), 256u);
    EXPECT_STREQ(list[2].c_str(), "");
    EXPECT_EQ(list.Find("beta"), -1);
    EXPECT_EQ(list.Find("beta", 0, false), 1);
    // The search starts at index 1 and so misses the match at 0.
    EXPECT_EQ(list.Find("alpha", 1), -1);
    // Ignoring case, "BETA" matches the item at 1 and its index is returned with nothing added.
    // With exact case it is new and goes in at index 4.
    EXPECT_EQ(list.AddUnique("BETA", false), 1);
    EXPECT_EQ(list.AddUnique("BETA", true), 4);
    list.RemoveAt(0);
    EXPECT_STREQ(list[0].c_str(), "Beta");
    EXPECT_EQ(list.Count(), 4u);

    // Growth past 256 items moves the strings without copying them.
    for (int i = 0; i < 300; ++i)
        list.Add(string(i).c_str());
    // 4 + 300 = 304 items need a second step of 256. The last number, 299, lands at index 4 + 299
    // = 303.
    EXPECT_EQ(list.Capacity(), 512u);
    EXPECT_STREQ(list[0].c_str(), "Beta");
    EXPECT_STREQ(list[303].c_str(), "299");
    // Adding an item of the list itself survives the growth it causes.
    QelStringList self;
    for (int i = 0; i < 256; ++i)
        self.Add("x");
    // The list is full at 256 items, so this call must grow it while its argument still points
    // into an item's text.
    self.Add(self[0].c_str());
    EXPECT_STREQ(self[256].c_str(), "x");

    QelStringList copy(list);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    // Clear drops the items but keeps the storage. The copy made before it owns its strings and is
    // not affected.
    EXPECT_EQ(list.Capacity(), 512u);
    EXPECT_EQ(copy.Count(), 304u);
    EXPECT_STREQ(copy[303].c_str(), "299");
}
