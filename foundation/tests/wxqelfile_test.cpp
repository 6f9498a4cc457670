#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/tests/tempfolder.h"
#include "foundation/wxqelfile.h"

namespace {

class WxQelFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    TempFolder folder;
};

} // namespace

TEST_F(WxQelFileTest, OpensInTheThreeModes)
{
    const std::string path = folder.File("data.bin");
    const mode_t oldMask = umask(022);
    auto* file = new wxQelFile(path.c_str(), QelFile::kModeCreate, 0x3842494D, 0x54494646);
    umask(oldMask);
    ASSERT_TRUE(file->IsOpen());
    EXPECT_STREQ(file->GetFileName().c_str(), path.c_str());
    EXPECT_EQ(file->Write("hello world", 11), 11u);
    EXPECT_EQ(file->Tell(), 11);
    char buffer[16] = {};
    EXPECT_EQ(file->Read(buffer, 5), 0u); // created for writing only
    file->Close();
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadBytes(path), "hello world");

    file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    ASSERT_TRUE(file->IsOpen());
    EXPECT_EQ(file->GetSize(), 11);
    EXPECT_EQ(file->Seek(-5, QelFile::kFromEnd), 6);
    EXPECT_EQ(file->Read(buffer, 16), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(file->Write("x", 1), 0u); // opened for reading only
    EXPECT_EQ(file->Seek(-1, QelFile::kFromStart), -1);
    file->Close();

    file = new wxQelFile(path.c_str(), QelFile::kModeReadWrite);
    ASSERT_TRUE(file->IsOpen());
    EXPECT_EQ(file->Seek(6, QelFile::kFromStart), 6);
    EXPECT_EQ(file->Write("W", 1), 1u);
    file->Seek(0, QelFile::kFromStart);
    EXPECT_EQ(file->Read(buffer, 16), 11u);
    EXPECT_EQ(std::string(buffer, 11), "hello World");
    file->Close();

    // Creating again truncates.
    file = new wxQelFile(path.c_str(), QelFile::kModeCreate);
    ASSERT_TRUE(file->IsOpen());
    file->Close();
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(WxQelFileTest, AFileThatDidNotOpenFailsEveryOperation)
{
    const std::string missing = folder.File("missing.bin");
    for (const char* path : {missing.c_str(), ""}) {
        for (int mode : {QelFile::kModeRead, QelFile::kModeReadWrite}) {
            auto* file = new wxQelFile(path, mode);
            EXPECT_FALSE(file->IsOpen());
            EXPECT_EQ(file->GetDescriptor(), -1);
            char byte = 0;
            EXPECT_EQ(file->Read(&byte, 1), 0u);
            EXPECT_EQ(file->Write(&byte, 1), 0u);
            EXPECT_EQ(file->Tell(), -1);
            EXPECT_EQ(file->Seek(0, QelFile::kFromStart), -1);
            EXPECT_EQ(file->GetSize(), -1);
            EXPECT_EQ(file->Map(), nullptr);
            file->Close();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Nothing is created in a folder that does not exist.
    auto* file = new wxQelFile(folder.File("no/such/folder.bin").c_str(), QelFile::kModeCreate);
    EXPECT_FALSE(file->IsOpen());
    file->Close();
}

TEST_F(WxQelFileTest, MapsTheWholeFile)
{
    const std::string path = folder.File("map.bin");
    std::string bytes(10000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    WriteBytes(path, bytes);

    auto* file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    const void* mapped = file->Map();
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(file->Map(), mapped);
    file->Unmap();
    file->Unmap();
    // Mapped again after a full release.
    mapped = file->Map();
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, bytes.data(), bytes.size()), 0);
    file->Close(); // releases the mapping

    // Nothing to map in an empty file, nor without read access.
    const std::string empty = folder.File("empty.bin");
    WriteBytes(empty, "");
    file = new wxQelFile(empty.c_str(), QelFile::kModeRead);
    EXPECT_EQ(file->Map(), nullptr);
    file->Close();
    file = new wxQelFile(folder.File("writeonly.bin").c_str(), QelFile::kModeCreate);
    file->Write("abc", 3);
    EXPECT_EQ(file->Map(), nullptr);
    file->Close();
}

TEST_F(WxQelFileTest, MapsAFileLongerThan4GiB)
{
    // A sparse file: beyond 2^32 bytes only a few pages are written. A
    // length cut to 32 bits would map a few bytes and fault on the marker.
    const std::string path = folder.File("large.bin");
    const int64_t markerAt = (int64_t{1} << 32) + 10;
    auto* file = new wxQelFile(path.c_str(), QelFile::kModeCreate);
    ASSERT_TRUE(file->IsOpen());
    file->WriteByte('S');
    bool written = file->Seek(markerAt, QelFile::kFromStart) == markerAt && file->WriteByte('M') == 1;
    file->Close();
    if (!written)
        GTEST_SKIP() << "the temporary folder cannot hold a sparse file beyond 4 GiB";

    file = new wxQelFile(path.c_str(), QelFile::kModeRead);
    ASSERT_EQ(file->GetSize(), markerAt + 1);
    const auto* mapped = static_cast<const char*>(file->Map());
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped[0], 'S');
    EXPECT_EQ(mapped[1], 0);
    EXPECT_EQ(mapped[markerAt], 'M');
    file->Close();
}
