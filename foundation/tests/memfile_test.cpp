#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memfile.h"
#include "foundation/tests/memfilebytes.h"

TEST(MemFile, CapacityIsThePowerOfTwoAtLeast4096)
{
    struct Case {
        uint32_t size;
        uint64_t capacity;
    };
    const Case cases[] = {{1, 4096}, {4096, 4096}, {4097, 8192}, {70000, 131072}};
    for (const Case& c : cases) {
        MemFile* file = MemFile::CreateEmpty();
        std::vector<uint8_t> bytes(c.size, 0x5A);
        EXPECT_EQ(file->Write(bytes.data(), c.size), c.size);
        EXPECT_EQ(file->GetCapacity(), c.capacity) << c.size;
        EXPECT_EQ(file->GetSize(), c.size);
        file->Close();
    }

    // Growing keeps what was there.
    MemFile* file = MemFile::CreateEmpty();
    EXPECT_EQ(file->GetMode(), QelFile::kModeCreate);
    EXPECT_EQ(file->Write("0123456789", 10), 10u);
    EXPECT_EQ(file->GetCapacity(), 4096u);
    std::string more(5000, 'x');
    EXPECT_EQ(file->Write(more.data(), 5000), 5000u);
    EXPECT_EQ(file->GetCapacity(), 8192u);
    EXPECT_EQ(file->GetSize(), 5010);
    EXPECT_EQ(MemFileContent(file), "0123456789" + more);

    // Overwriting inside the content neither grows the size nor the block.
    file->Seek(2, QelFile::kFromStart);
    EXPECT_EQ(file->Write("AB", 2), 2u);
    EXPECT_EQ(file->Tell(), 4);
    EXPECT_EQ(file->GetSize(), 5010);
    EXPECT_EQ(MemFileContent(file).substr(0, 6), "01AB45");
    file->Close();
}

TEST(MemFile, ReadSeekAndTruncate)
{
    MemFile* file = MemFile::CreateEmpty();
    file->Write("abcdefghij", 10);

    struct Case {
        int64_t start;
        int64_t offset;
        int whence;
        int64_t expected;
    };
    const Case cases[] = {
        {0, 4, QelFile::kFromStart, 4},   {0, -4, QelFile::kFromStart, 0},  {0, 25, QelFile::kFromStart, 10},
        {6, 3, QelFile::kFromCurrent, 9}, {6, -9, QelFile::kFromCurrent, 0}, {6, 9, QelFile::kFromCurrent, 10},
        {0, -3, QelFile::kFromEnd, 7},    {0, 3, QelFile::kFromEnd, 10},    {6, 1, 7, 6},
        {6, INT64_MAX, QelFile::kFromCurrent, 10}, {6, INT64_MIN, QelFile::kFromCurrent, 0},
    };
    for (const Case& c : cases) {
        file->Seek(c.start, QelFile::kFromStart);
        EXPECT_EQ(file->Seek(c.offset, c.whence), c.expected) << c.start << " " << c.offset << " " << c.whence;
        EXPECT_EQ(file->Tell(), c.expected);
    }

    char buffer[16] = {};
    file->Seek(7, QelFile::kFromStart);
    EXPECT_EQ(file->Read(buffer, 16), 3u);
    EXPECT_EQ(std::string(buffer, 3), "hij");
    EXPECT_EQ(file->Read(buffer, 16), 0u);

    file->Seek(4, QelFile::kFromStart);
    EXPECT_TRUE(file->Truncate());
    EXPECT_EQ(file->GetSize(), 4);
    EXPECT_EQ(MemFileContent(file), "abcd");
    EXPECT_EQ(file->MakeBuffered(), file);
    file->Close();
}

TEST(MemFile, CallerBlockIsWrittenInPlaceUntilTheContentOutgrowsIt)
{
    char block[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    MemFile* file = MemFile::CreateOnBuffer(block, sizeof block);
    EXPECT_EQ(file->GetMode(), QelFile::kModeReadWrite);
    EXPECT_EQ(file->GetSize(), 8);
    EXPECT_EQ(file->Map(), block);
    file->Unmap();

    EXPECT_EQ(file->Write("ab", 2), 2u);
    EXPECT_EQ(std::string(block, 8), "ab345678");

    file->Seek(6, QelFile::kFromStart);
    EXPECT_EQ(file->Write("XYZ", 3), 3u);
    EXPECT_NE(file->Map(), static_cast<const void*>(block));
    file->Unmap();
    EXPECT_EQ(MemFileContent(file), "ab3456XYZ");
    // The caller's block saw nothing of the write that moved the content.
    EXPECT_EQ(std::string(block, 8), "ab345678");
    // Closing frees the stream's own block, never the caller's.
    file->Close();
}

TEST(MemFile, WriteThatCannotGrowIsShortAndKeepsTheBlock)
{
    char block[4] = {'a', 'b', 'c', 'd'};

    // The size would leave the range of stream positions: the doubling
    // arithmetic must refuse instead of wrapping.
    const uint64_t nearLimit = static_cast<uint64_t>(INT64_MAX) - 16;
    MemFile* file = MemFile::CreateOnBuffer(block, nearLimit);
    EXPECT_EQ(file->Seek(0, QelFile::kFromEnd), static_cast<int64_t>(nearLimit));
    std::string bytes(100, 'z');
    EXPECT_EQ(file->Write(bytes.data(), 100), 0u);
    EXPECT_EQ(file->GetSize(), static_cast<int64_t>(nearLimit));
    EXPECT_EQ(file->Tell(), static_cast<int64_t>(nearLimit));
    EXPECT_EQ(file->Map(), block);
    file->Unmap();
    file->Close();
    EXPECT_EQ(std::string(block, 4), "abcd");
}

TEST(MemFile, WriteWhoseBlockCannotBeAllocatedIsShort)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts on impossible allocations instead of failing them";
#else
    char block[4] = {'a', 'b', 'c', 'd'};
    // Growing past 2^62 asks for a 2^63-byte block, which cannot exist.
    const uint64_t huge = (uint64_t{1} << 62) + 1;
    MemFile* file = MemFile::CreateOnBuffer(block, huge);
    file->Seek(0, QelFile::kFromEnd);
    EXPECT_EQ(file->Write("0123456789", 10), 0u);
    EXPECT_EQ(file->GetSize(), static_cast<int64_t>(huge));
    EXPECT_EQ(file->GetCapacity(), huge);
    EXPECT_EQ(file->Map(), block);
    file->Unmap();
    file->Close();
#endif
}
