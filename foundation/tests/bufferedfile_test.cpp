#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "foundation/bufferedfile.h"
#include "foundation/memfile.h"
#include "foundation/random.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/tests/probefile.h"

namespace {

constexpr uint32_t kWindow = BufferedFile::kWindowCapacity;

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    RandomState random;
    SeedRandom(random, seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(NextRandom(random) >> 24);
    return bytes;
}

// A buffered stream over a probe over a memory copy of the bytes.
struct Buffered {
    ProbeLog log;
    BufferedFile* file;

    explicit Buffered(const std::vector<uint8_t>& bytes)
        : file(new BufferedFile(new ProbeFile(MemFileWith(bytes.data(), bytes.size()), log),
                                QelFile::kModeReadWrite))
    {
    }
    ~Buffered()
    {
        if (file)
            file->Close();
    }
    uint64_t BytesReadInside() const { return std::accumulate(log.reads.begin(), log.reads.end(), uint64_t{0}); }
};

} // namespace

TEST(BufferedFile, AgreesWithAMemoryStreamUnderRandomAccess)
{
    const size_t size = 600000;
    std::vector<uint8_t> bytes = RandomBytes(size, 17);
    MemFile* oracle = MemFileWith(bytes.data(), bytes.size());
    Buffered buffered(bytes);
    BufferedFile* file = buffered.file;

    RandomState random;
    SeedRandom(random, 4242);
    std::vector<uint8_t> expected(400000);
    std::vector<uint8_t> actual(400000);
    auto read = [&](uint32_t n, int step) {
        uint32_t wanted = oracle->Read(expected.data(), n);
        uint32_t got = file->Read(actual.data(), n);
        ASSERT_EQ(got, wanted) << "step " << step;
        ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + got, actual.begin())) << "step " << step;
    };

    for (int step = 0; step < 4000; ++step) {
        uint32_t kind = RandomBelow(random, 10);
        int64_t size = oracle->GetSize();
        if (kind < 2) {
            // Anywhere, also before the start and past the end.
            int whence = static_cast<int>(RandomBelow(random, 3));
            int64_t offset = RandomInRange(random, -50000, static_cast<int32_t>(size) + 50000);
            if (whence == QelFile::kFromEnd)
                offset -= size;
            else if (whence == QelFile::kFromCurrent)
                offset -= oracle->Tell();
            ASSERT_EQ(file->Seek(offset, whence), oracle->Seek(offset, whence)) << "step " << step;
        } else if (kind < 6) {
            read(1 + RandomBelow(random, 300), step);
        } else if (kind < 7) {
            // Around the largest read that still goes through the window.
            read(kWindow / 4 * 3 - 200 + RandomBelow(random, 400), step);
        } else if (kind < 8) {
            read(kWindow + RandomBelow(random, 200000), step);
        } else if (kind < 9) {
            // A backward run of small reads.
            uint32_t length = 1 + RandomBelow(random, 400);
            for (int i = 0; i < 20 && oracle->Tell() > 0; ++i) {
                int64_t back = -static_cast<int64_t>(2 * length);
                ASSERT_EQ(file->Seek(back, QelFile::kFromCurrent), oracle->Seek(back, QelFile::kFromCurrent));
                read(length, step);
            }
        } else {
            // Writes inside the window must never leave stale bytes behind;
            // writes at the end grow the stream.
            uint32_t length = 1 + RandomBelow(random, 300);
            std::vector<uint8_t> patch = RandomBytes(length, step);
            ASSERT_EQ(file->Write(patch.data(), length), oracle->Write(patch.data(), length));
        }
        ASSERT_EQ(file->Tell(), oracle->Tell()) << "step " << step;
        ASSERT_EQ(file->GetSize(), oracle->GetSize()) << "step " << step;
    }

    // The whole content once more, front to back in odd pieces.
    file->Seek(0, QelFile::kFromStart);
    oracle->Seek(0, QelFile::kFromStart);
    while (!oracle->IsEof())
        read(777, -1);
    EXPECT_TRUE(file->IsEof());
    oracle->Close();
}

TEST(BufferedFile, ScansRefillOncePerWindowInEitherDirection)
{
    const size_t size = 1 << 20;
    std::vector<uint8_t> bytes = RandomBytes(size, 5);
    uint8_t piece[100];

    // Forwards: each refill starts at the position, so a megabyte takes
    // exactly eight windows.
    {
        Buffered buffered(bytes);
        for (size_t position = 0; position < size; position += 100) {
            uint32_t got = buffered.file->Read(piece, 100);
            ASSERT_EQ(got, std::min<size_t>(100, size - position));
            ASSERT_TRUE(std::equal(piece, piece + got, bytes.begin() + static_cast<ptrdiff_t>(position)));
        }
        EXPECT_EQ(buffered.log.reads.size(), size / kWindow);
        EXPECT_EQ(buffered.BytesReadInside(), size);
    }

    // Backwards: once the direction is learnt, four fifths of each window
    // lie before the position. At least eight windows are needed; refilling
    // around every read would need ten thousand.
    {
        Buffered buffered(bytes);
        for (int64_t position = static_cast<int64_t>(size) - 100; position >= 0; position -= 100) {
            buffered.file->Seek(position, QelFile::kFromStart);
            ASSERT_EQ(buffered.file->Read(piece, 100), 100u);
            ASSERT_TRUE(std::equal(piece, piece + 100, bytes.begin() + position));
        }
        size_t refills = buffered.log.reads.size();
        EXPECT_GE(refills, size / kWindow);
        EXPECT_LE(refills, 14u);
        for (uint32_t n : buffered.log.reads)
            EXPECT_EQ(n, kWindow);
    }
}

TEST(BufferedFile, LargeReadsBypassTheWindow)
{
    std::vector<uint8_t> bytes = RandomBytes(500000, 9);
    Buffered buffered(bytes);
    std::vector<uint8_t> out(300000);
    buffered.file->Seek(1000, QelFile::kFromStart);
    ASSERT_EQ(buffered.file->Read(out.data(), 300000), 300000u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 1000));
    ASSERT_EQ(buffered.log.reads.size(), 1u);
    EXPECT_EQ(buffered.log.reads[0], 300000u);
    EXPECT_EQ(buffered.file->Tell(), 301000);
}

TEST(BufferedFile, SeekStaysWithinTheStream)
{
    std::vector<uint8_t> bytes = RandomBytes(1000, 3);
    Buffered buffered(bytes);
    BufferedFile* file = buffered.file;
    struct Case {
        int64_t start;
        int64_t offset;
        int whence;
        int64_t expected;
    };
    const Case cases[] = {
        {0, 1100, QelFile::kFromStart, 1000},   {0, -5, QelFile::kFromStart, 0},
        {3, -5, QelFile::kFromCurrent, 0},      {3, 200, QelFile::kFromCurrent, 203},
        {0, 10, QelFile::kFromEnd, 1000},       {0, -10, QelFile::kFromEnd, 990},
        {500, 1, 7, 0},                         {500, INT64_MAX, QelFile::kFromCurrent, 1000},
    };
    for (const Case& c : cases) {
        file->Seek(c.start, QelFile::kFromStart);
        EXPECT_EQ(file->Seek(c.offset, c.whence), c.expected) << c.offset << " " << c.whence;
        EXPECT_EQ(file->Tell(), c.expected);
    }
    uint8_t byte;
    file->Seek(0, QelFile::kFromEnd);
    EXPECT_EQ(file->Read(&byte, 1), 0u);
}

TEST(BufferedFile, MappingAndClosingReachTheInnerStream)
{
    std::vector<uint8_t> bytes = RandomBytes(5000, 11);
    Buffered buffered(bytes);
    BufferedFile* file = buffered.file;
    uint8_t piece[10];
    file->Seek(4000, QelFile::kFromStart);
    file->Read(piece, 10);

    const auto* mapped = static_cast<const uint8_t*>(file->Map());
    ASSERT_NE(mapped, nullptr);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), mapped));
    EXPECT_EQ(file->Tell(), 0);
    EXPECT_EQ(buffered.log.maps, 1);
    // Reading after the mapping starts from a fresh window at 0.
    ASSERT_EQ(file->Read(piece, 10), 10u);
    EXPECT_TRUE(std::equal(piece, piece + 10, bytes.begin()));
    file->Unmap();
    EXPECT_EQ(buffered.log.unmaps, 1);

    EXPECT_FALSE(file->Truncate());
    EXPECT_EQ(file->MakeBuffered(), file);
    file->Close();
    buffered.file = nullptr;
    EXPECT_TRUE(buffered.log.closed);
}
