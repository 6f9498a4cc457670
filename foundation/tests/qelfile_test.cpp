/*
 * Exercises QelFile on in-memory files: splitting and writing lines, mapping, positions,
 * little-endian reads and closing. Line tests run tables of bytes and expected results, with
 * ToList and ToVector converting between QelStringList and standard vectors so that whole lists
 * compare at once. The later tests wrap a memory file in a ProbeFile, which records what happens
 * to it in a ProbeLog; the log is read after the file is closed, so it must be declared outside
 * the file's lifetime. Files held by raw pointer end with Close, while QelFilePtr closes from its
 * destructor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memfile.h"
#include "foundation/qelfile.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/tests/probefile.h"

namespace {

// Items are copied through c_str(), so anything after a NUL inside an item would be lost from the
// comparison.
std::vector<std::string> ToVector(const QelStringList& list)
{
    std::vector<std::string> items;
    for (uint64_t i = 0; i < list.Count(); ++i)
        items.emplace_back(list[i].c_str());
    return items;
}

QelStringList ToList(const std::vector<std::string>& items)
{
    QelStringList list;
    for (const std::string& item : items)
        list.Add(item.c_str());
    return list;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(QelFileLines, ReadLinesSplitsAtEveryKindOfLineEnd)
{
    // With this flag a NUL is the only line end, so "a\nb" stays one line; without it a NUL ends a
    // line just as CR and LF do.
    const int kNul = QelFile::kReadZeroTerminated;
    const int kExtra = QelFile::kReadEmptyLineAtEnd;
    struct Case {
        std::string text;
        int flags;
        Lines expected;
    };
    // CR LF and LF CR each count as one line end, but a repeated character counts as two: "a\n\nb"
    // has an empty line in the middle and "a\n\rb" has none. Empty text gives no lines even with
    // kExtra, while "\n" then gives two. Texts holding a NUL pass their length, because
    // std::string would otherwise stop at it.
    const Case cases[] = {
        {"a\nb\nc", 0, {"a", "b", "c"}},
        {"a\nb\nc", kExtra, {"a", "b", "c"}},
        {"a\r\nb\r\n", 0, {"a", "b"}},
        {"a\r\nb\r\n", kExtra, {"a", "b", ""}},
        {"a\rb\r", kExtra, {"a", "b", ""}},
        {"a\n\rb", 0, {"a", "b"}},
        {"a\r\n\r\nb", 0, {"a", "", "b"}},
        {"a\n\nb\n", 0, {"a", "", "b"}},
        {"a\r\rb", 0, {"a", "", "b"}},
        {std::string("a\0b", 3), 0, {"a", "b"}},
        {"", kExtra, {}},
        {"\n", kExtra, {"", ""}},
        {std::string("x\0y\0", 4), kNul, {"x", "y"}},
        {std::string("x\0y\0", 4), kNul | kExtra, {"x", "y", ""}},
        {std::string("a\nb\0c", 5), kNul, {"a\nb", "c"}},
    };
    for (const Case& c : cases) {
        MemFile* file = MemFileWith(c.text);
        QelStringList lines;
        // An item already in the list shows that ReadLines appends instead of replacing, and that
        // its return value counts only the lines it added.
        lines.Add("kept");
        // A maximum of -1 means no limit, unlike 0, which reads nothing.
        int64_t count = file->ReadLines(lines, -1, c.flags);
        Lines expected = c.expected;
        expected.insert(expected.begin(), "kept");
        EXPECT_EQ(count, static_cast<int64_t>(c.expected.size())) << testing::PrintToString(c.text);
        EXPECT_EQ(ToVector(lines), expected) << testing::PrintToString(c.text);
        EXPECT_TRUE(file->IsEof());
        file->Close();
    }
}

TEST(QelFileLines, ReadLineLeavesThePositionAfterTheLineEnd)
{
    // The pieces read are 512 bytes long: a CR LF pair split between two
    // pieces is still one line end, and long lines come out whole.
    std::string first(511, 'x');
    std::string longLine(1500, 'y');
    std::string text = first + "\r\n" + longLine + "\nz\r";
    MemFile* file = MemFileWith(text);

    EXPECT_STREQ(file->ReadLine().c_str(), first.c_str());
    // The CR is byte 511, the last of the first piece, and the LF is byte 512, the first of the
    // next: 511 + 2 = 513.
    EXPECT_EQ(file->Tell(), 513);
    EXPECT_STREQ(file->ReadLine().c_str(), longLine.c_str());
    EXPECT_EQ(file->Tell(), 513 + 1501);
    EXPECT_STREQ(file->ReadLine().c_str(), "z");
    EXPECT_TRUE(file->IsEof());
    // Reading at the end gives an empty string, the same as an empty line, so callers need IsEof
    // to tell them apart.
    EXPECT_STREQ(file->ReadLine().c_str(), "");
    file->Close();

    // A CR at the end of a piece followed by text ends the line by itself.
    file = MemFileWith(first + "\rq");
    EXPECT_EQ(file->ReadLine().Length(), 511u);
    // Looking into the next piece for an LF must not consume the 'q' found there.
    EXPECT_EQ(file->Tell(), 512);
    EXPECT_STREQ(file->ReadLine().c_str(), "q");
    file->Close();

    // The length is 4 + 1 + 4 + 1 + 4 = 14. The second read has no NUL to stop at, so it runs to
    // the end of the file and keeps the LF as text.
    file = MemFileWith(std::string("name\0rest\nmore", 14));
    EXPECT_STREQ(file->ReadZeroTerminated().c_str(), "name");
    EXPECT_EQ(file->Tell(), 5);
    EXPECT_STREQ(file->ReadZeroTerminated().c_str(), "rest\nmore");
    file->Close();
}

TEST(QelFileLines, ReadLinesStopsAtTheMaximum)
{
    MemFile* file = MemFileWith(std::string("a\nb\nc\n"));
    QelStringList lines;
    EXPECT_EQ(file->ReadLines(lines, 2, QelFile::kReadEmptyLineAtEnd), 2);
    EXPECT_EQ(ToVector(lines), (Lines{"a", "b"}));
    // Two lines of two bytes each were consumed. The flag adds no empty line here, because reading
    // stopped at the maximum and not at the end of the file.
    EXPECT_EQ(file->Tell(), 4);
    EXPECT_EQ(file->ReadLines(lines, 0, 0), 0);
    EXPECT_STREQ(file->ReadLine().c_str(), "c");
    file->Close();
}

TEST(QelFileLines, WriteLineAndWriteLinesEndings)
{
    struct Case {
        int ending;
        std::string bytes;
    };
    const Case cases[] = {{QelFile::kEndingNone, "ab"},
                          {QelFile::kEndingNul, std::string("ab\0", 3)},
                          {QelFile::kEndingCr, "ab\r"},
                          {QelFile::kEndingLf, "ab\n"},
                          {QelFile::kEndingCrLf, "ab\r\n"}};
    for (const Case& c : cases) {
        MemFile* file = MemFile::CreateEmpty();
        // The returned size includes the ending, so CR LF gives 4 for "ab".
        EXPECT_EQ(file->WriteLine("ab", c.ending), c.bytes.size());
        EXPECT_EQ(MemFileContent(file), c.bytes);
        file->Close();
    }

    QelStringList lines = ToList({"a", "b", "c"});
    struct ListCase {
        uint64_t first;
        uint64_t count;
        bool endingAfterLast;
        std::string bytes;
    };
    // The count is clipped to the list: first 1 with count 10 writes only "b" and "c". A range
    // that selects nothing writes no bytes, not even the final ending, and still succeeds.
    const ListCase listCases[] = {
        {0, 3, false, "a\r\nb\r\nc"},
        {0, 3, true, "a\r\nb\r\nc\r\n"},
        {1, 10, false, "b\r\nc"},
        {0, 1, true, "a\r\n"},
        {0, 0, true, ""},
        {5, 2, true, ""},
    };
    for (const ListCase& c : listCases) {
        MemFile* file = MemFile::CreateEmpty();
        EXPECT_TRUE(file->WriteLines(lines, c.first, c.count, QelFile::kEndingCrLf, c.endingAfterLast));
        EXPECT_EQ(MemFileContent(file), c.bytes) << c.first << " " << c.count;
        file->Close();
    }
}

TEST(QelFileLines, WrittenLinesReadBack)
{
    // The empty line sits in the middle on purpose: as the last item without an ending after it,
    // it would leave no trace to read back.
    const Lines original = {"first", "", "third line", "last"};
    QelStringList lines = ToList(original);
    struct Case {
        int ending;
        int readFlags;
    };
    const Case cases[] = {{QelFile::kEndingCr, 0},
                          {QelFile::kEndingLf, 0},
                          {QelFile::kEndingCrLf, 0},
                          {QelFile::kEndingNul, QelFile::kReadZeroTerminated}};
    for (const Case& c : cases) {
        for (bool endingAfterLast : {false, true}) {
            MemFile* file = MemFile::CreateEmpty();
            ASSERT_TRUE(file->WriteLines(lines, 0, lines.Count(), c.ending, endingAfterLast));
            // Writing leaves the position at the end, so reading needs a rewind first.
            file->Seek(0, QelFile::kFromStart);
            QelStringList read;
            file->ReadLines(read, -1, c.readFlags);
            EXPECT_EQ(ToVector(read), original) << c.ending << " " << endingAfterLast;
            file->Close();
        }
    }
}

TEST(QelFile, MappingIsCounted)
{
    ProbeLog log;
    auto* file = new ProbeFile(MemFileWith(std::string("abc")), log);
    file->Unmap(); // nothing mapped: nothing to undo
    EXPECT_EQ(log.unmaps, 0);

    const void* first = file->Map();
    ASSERT_NE(first, nullptr);
    // The second Map returns the same address and only raises the count, so the first Unmap
    // releases nothing and the second one does. An Unmap beyond that has no effect.
    EXPECT_EQ(file->Map(), first);
    file->Unmap();
    EXPECT_EQ(log.unmaps, 0);
    file->Unmap();
    EXPECT_EQ(log.unmaps, 1);
    file->Unmap();
    EXPECT_EQ(log.unmaps, 1);

    // Closing releases a mapping still held, once.
    file->Map();
    file->Map();
    file->Close();
    // One release came from the balanced calls above and one from Close, although two Map calls
    // were outstanding.
    EXPECT_EQ(log.unmaps, 2);
    EXPECT_TRUE(log.closed);

    // A failed mapping owes no release.
    ProbeLog failing;
    // The last argument makes the mapping fail.
    file = new ProbeFile(MemFileWith(std::string("abc")), failing, true);
    EXPECT_EQ(file->Map(), nullptr);
    file->Unmap();
    file->Close();
    EXPECT_EQ(failing.maps, 1);
    EXPECT_EQ(failing.unmaps, 0);
}

TEST(QelFile, PositionHelpersAndLittleEndianNumbers)
{
    ProbeLog log;
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x84, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    auto* file = new ProbeFile(MemFileWith(bytes, sizeof bytes), log);

    // The base size query seeks to the end and back.
    file->Seek(3, QelFile::kFromStart);
    EXPECT_EQ(file->GetSize(), 10);
    EXPECT_EQ(file->Tell(), 3);
    EXPECT_FALSE(file->Truncate());
    EXPECT_STREQ(file->GetFileName().c_str(), "");

    struct Case {
        int64_t start;
        int64_t offset;
        int whence;
        bool landed;
    };
    // The data has 10 bytes, so 0 + 20 and 8 + 3 = 11 miss their target, while -2 from the end
    // lands on 8. A whence of 9 is none of the known origins and is refused.
    const Case cases[] = {
        {0, 5, QelFile::kFromStart, true},   {0, 20, QelFile::kFromStart, false},
        {8, -3, QelFile::kFromCurrent, true}, {8, 3, QelFile::kFromCurrent, false},
        {0, -2, QelFile::kFromEnd, true},    {0, 0, 9, false},
    };
    for (const Case& c : cases) {
        file->Seek(c.start, QelFile::kFromStart);
        EXPECT_EQ(file->SeekChecked(c.offset, c.whence), c.landed) << c.start << " " << c.offset;
    }

    file->Seek(0, QelFile::kFromStart);
    // The bytes 01 02 03 84 put 0x84 on top, which sets the sign bit; the expected value is cast
    // to match.
    EXPECT_EQ(file->ReadInt32(), static_cast<int32_t>(0x84030201u));
    EXPECT_EQ(file->ReadInt32(), 0x44332211);
    EXPECT_FALSE(file->IsEof());
    // Only two bytes are left: they form the low end.
    EXPECT_EQ(file->ReadInt32(), 0x6655);
    EXPECT_TRUE(file->IsEof());
    // The position is at the end, so the byte extends the file from 10 to 11.
    EXPECT_EQ(file->WriteByte(0x77), 1u);
    EXPECT_EQ(file->GetSize(), 11);
    file->Close();
}

TEST(QelFile, OwningPointerClosesOnce)
{
    ProbeLog log;
    {
        // The inner block ends the pointer's life while the log is still there to be checked.
        QelFilePtr file(new ProbeFile(MemFile::CreateEmpty(), log));
        EXPECT_EQ(file->Write("ab", 2), 2u);
        EXPECT_FALSE(log.closed);
    }
    EXPECT_TRUE(log.closed);
}
