#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <ctime>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "foundation/filesys.h"
#include "foundation/memfile.h"
#include "foundation/random.h"
#include "foundation/tests/memfilebytes.h"
#include "foundation/tests/probefile.h"
#include "foundation/tests/tempfolder.h"

namespace {

class FileSysTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }
    void TearDown() override
    {
        DeleteFileSys(&fs);
        EXPECT_EQ(fs, nullptr);
    }

    std::string Path(const std::string& name) const { return folder.File(name); }

    TempFolder folder;
    FileSys* fs = CreateFileSys();
};

std::vector<std::string> Sorted(const QelStringList& list)
{
    std::vector<std::string> items;
    for (uint64_t i = 0; i < list.Count(); ++i)
        items.emplace_back(list[i].c_str());
    std::sort(items.begin(), items.end());
    return items;
}

std::string RandomText(size_t size, uint32_t seed)
{
    RandomState random;
    SeedRandom(random, seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(NextRandom(random) >> 24);
    return bytes;
}

// Sets the modification and access times to moments of local time.
bool SetLocalTimes(const std::string& path, std::tm modified, std::tm accessed)
{
    modified.tm_isdst = -1;
    accessed.tm_isdst = -1;
    timeval times[2] = {{std::mktime(&accessed), 0}, {std::mktime(&modified), 0}};
    return utimes(path.c_str(), times) == 0;
}

std::tm LocalMoment(int year, int month0, int day, int hour, int minute, int second)
{
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month0;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

} // namespace

TEST_F(FileSysTest, OpeningFailsWithNullAndLeavesNothingOpen)
{
    EXPECT_EQ(fs->GetKind(), 3);
    EXPECT_EQ(fs->OpenRead(Path("missing").c_str()), nullptr);
    EXPECT_EQ(fs->OpenReadWrite(Path("missing").c_str()), nullptr);
    EXPECT_EQ(fs->OpenCreate(Path("no/folder/file").c_str()), nullptr);
    EXPECT_EQ(fs->OpenRead(""), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
    int64_t size = 99;
    EXPECT_FALSE(fs->GetFileSize(Path("missing").c_str(), size));

    WriteBytes(Path("five"), "12345");
    EXPECT_TRUE(fs->GetFileSize(Path("five").c_str(), size));
    EXPECT_EQ(size, 5);
    QelFile* file = fs->OpenRead(Path("five").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetFileName().c_str(), Path("five").c_str());
    file->Close();
}

TEST_F(FileSysTest, ExistenceFoldersRemoveAndRename)
{
    const std::string sub = Path("sub");
    EXPECT_FALSE(fs->DirExists(sub.c_str()));
    EXPECT_TRUE(fs->MakeDir(sub.c_str()));
    EXPECT_TRUE(fs->DirExists(sub.c_str()));
    EXPECT_FALSE(fs->FileExists(sub.c_str()));
    EXPECT_FALSE(fs->MakeDir(Path("no/such/parent").c_str()));

    const std::string a = Path("a.txt");
    const std::string b = Path("b.txt");
    WriteBytes(a, "new content");
    WriteBytes(b, "old");
    EXPECT_TRUE(fs->FileExists(a.c_str()));
    EXPECT_FALSE(fs->DirExists(a.c_str()));

    // Renaming onto an existing file replaces it.
    EXPECT_TRUE(fs->RenameFile(a.c_str(), b.c_str()));
    EXPECT_FALSE(fs->FileExists(a.c_str()));
    EXPECT_EQ(ReadBytes(b), "new content");
    EXPECT_FALSE(fs->RenameFile(a.c_str(), b.c_str()));
    EXPECT_EQ(ReadBytes(b), "new content");

    EXPECT_TRUE(fs->RemoveFile(b.c_str()));
    EXPECT_FALSE(fs->FileExists(b.c_str()));
    EXPECT_FALSE(fs->RemoveFile(b.c_str()));
}

TEST_F(FileSysTest, ListDirMatchesNamesInTheFolder)
{
    for (const char* name : {"one.jpg", "two.jpg", "three.png", ".hidden.jpg", "sub/four.jpg", "sub/five.txt"}) {
        if (std::string(name).rfind("sub/", 0) == 0)
            std::filesystem::create_directories(Path("sub"));
        WriteBytes(Path(name), "x");
    }
    std::filesystem::create_directories(Path("folder.jpg"));

    using Names = std::vector<std::string>;
    struct Case {
        std::string path;
        int flags;
        Names expected;
    };
    const Case cases[] = {
        {Path("*.jpg"), 0, {"one.jpg", "two.jpg"}},
        {Path("*.jpg"), FileSys::kListFullPaths, {Path("one.jpg"), Path("two.jpg")}},
        {Path("*.jpg"), FileSys::kListRecursive, {"four.jpg", "one.jpg", "two.jpg"}},
        {Path("*.jpg"), FileSys::kListRecursive | FileSys::kListFullPaths,
         {Path("one.jpg"), Path("sub/four.jpg"), Path("two.jpg")}},
        {Path(""), 0, {"one.jpg", "three.png", "two.jpg"}},
        {Path("t*"), 0, {"three.png", "two.jpg"}},
        {Path("none.*"), 0, {}},
        {Path("missing/*.jpg"), 0, {}},
    };
    for (const Case& c : cases) {
        QelStringList files;
        files.Add("kept");
        int64_t count = fs->ListDir(files, c.path.c_str(), c.flags);
        EXPECT_EQ(count, static_cast<int64_t>(c.expected.size())) << c.path << " " << c.flags;
        Names expected = c.expected;
        expected.push_back("kept");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Sorted(files), expected) << c.path << " " << c.flags;
    }
}

TEST_F(FileSysTest, TimesAreLocalWithZeroBasedMonths)
{
    const std::string path = Path("dated.txt");
    WriteBytes(path, "x");
    ASSERT_TRUE(SetLocalTimes(path, LocalMoment(2021, 2, 4, 5, 6, 7), LocalMoment(2020, 11, 31, 23, 59, 58)));

    FileTime modified, created, accessed;
    ASSERT_TRUE(fs->GetTimes(path.c_str(), &modified, &created, &accessed));
    EXPECT_EQ(modified.year, 2021);
    EXPECT_EQ(modified.month, 2);
    EXPECT_EQ(modified.day, 4);
    EXPECT_EQ(modified.hour, 5);
    EXPECT_EQ(modified.minute, 6);
    EXPECT_EQ(modified.second, 7);
    EXPECT_EQ(modified.millisecond, 0);
    EXPECT_EQ(accessed.year, 2020);
    EXPECT_EQ(accessed.month, 11);
    EXPECT_EQ(accessed.day, 31);
    EXPECT_EQ(accessed.hour, 23);
    EXPECT_EQ(accessed.second, 58);
    // The status change happened just now.
    std::time_t now = std::time(nullptr);
    EXPECT_GE(created.year, 1900 + std::localtime(&now)->tm_year - 1);

    // Outputs may be left out; a missing file has no times.
    EXPECT_TRUE(fs->GetTimes(path.c_str(), nullptr, nullptr, &accessed));
    EXPECT_FALSE(fs->GetTimes(Path("missing").c_str(), &modified, nullptr, nullptr));
}

TEST_F(FileSysTest, CopyFileCopiesEveryByte)
{
    const std::string bytes = RandomText(300001, 21);
    WriteBytes(Path("source.bin"), bytes);

    struct Case {
        uint32_t bufferSize;
        bool ownBuffer;
    };
    const Case cases[] = {{65536, false}, {1000, true}, {1 << 20, false}};
    for (const Case& c : cases) {
        std::vector<char> buffer(c.bufferSize);
        std::atomic<int64_t> progress{0};
        std::atomic<int64_t> cancel{0};
        EXPECT_TRUE(fs->CopyFile(Path("source.bin").c_str(), Path("copy.bin").c_str(), c.bufferSize,
                                 c.ownBuffer ? buffer.data() : nullptr, &progress, &cancel));
        EXPECT_EQ(ReadBytes(Path("copy.bin")), bytes) << c.bufferSize;
        EXPECT_EQ(progress.load(), 300001);
        EXPECT_EQ(cancel.load(), 300001); // told the number of bytes to copy
    }

    WriteBytes(Path("empty.bin"), "");
    WriteBytes(Path("copy.bin"), "stale");
    EXPECT_TRUE(fs->CopyFile(Path("empty.bin").c_str(), Path("copy.bin").c_str(), 4096, nullptr, nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::exists(Path("copy.bin")));
    EXPECT_EQ(ReadBytes(Path("copy.bin")), "");

    EXPECT_FALSE(fs->CopyFile(Path("missing").c_str(), Path("copy2.bin").c_str(), 4096, nullptr, nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(Path("copy2.bin")));
    EXPECT_FALSE(fs->CopyFile(Path("source.bin").c_str(), Path("no/folder").c_str(), 4096, nullptr, nullptr, nullptr));
}

TEST_F(FileSysTest, CopyStreamCopiesFromThePositionAndRestoresIt)
{
    const std::string bytes = RandomText(10000, 3);
    MemFile* source = MemFileWith(bytes.data(), bytes.size());
    source->Seek(2500, QelFile::kFromStart);
    std::atomic<int64_t> progress{7};
    EXPECT_TRUE(fs->CopyStream(source, Path("tail.bin").c_str(), 3000, nullptr, &progress, nullptr));
    EXPECT_EQ(ReadBytes(Path("tail.bin")), bytes.substr(2500));
    EXPECT_EQ(progress.load(), 7 + 7500);
    EXPECT_EQ(source->Tell(), 2500);
    // An empty piece size cannot make progress.
    EXPECT_FALSE(fs->CopyStream(source, Path("zero.bin").c_str(), 0, nullptr, nullptr, nullptr));
    source->Close();
}

TEST_F(FileSysTest, CopyStreamStopsWhenCancelled)
{
    const std::string bytes = RandomText(10000, 8);

    // Cancelled before it starts: the target is created but stays empty.
    {
        MemFile* source = MemFileWith(bytes.data(), bytes.size());
        std::atomic<int64_t> cancel{FileSys::kCancelCopy};
        EXPECT_FALSE(fs->CopyStream(source, Path("early.bin").c_str(), 1000, nullptr, nullptr, &cancel));
        EXPECT_EQ(ReadBytes(Path("early.bin")), "");
        EXPECT_EQ(cancel.load(), FileSys::kCancelCopy);
        source->Close();
    }

    // Cancelled by another thread while the third piece is read: that piece
    // is finished, then the copy stops and leaves a partial target.
    ProbeLog log;
    auto* source = new ProbeFile(MemFileWith(bytes.data(), bytes.size()), log);
    std::atomic<int64_t> progress{0};
    std::atomic<int64_t> cancel{0};
    std::promise<void> thirdRead;
    std::promise<void> cancelStored;
    std::future<void> cancelled = cancelStored.get_future();
    int64_t totalSeen = 0;
    source->beforeRead = [&](int index) {
        if (index == 0)
            totalSeen = cancel.load();
        if (index == 2) {
            thirdRead.set_value();
            cancelled.wait();
        }
    };
    std::thread canceller([&] {
        thirdRead.get_future().wait();
        cancel.store(FileSys::kCancelCopy);
        cancelStored.set_value();
    });
    bool copied = fs->CopyStream(source, Path("partial.bin").c_str(), 1000, nullptr, &progress, &cancel);
    canceller.join();
    EXPECT_FALSE(copied);
    EXPECT_EQ(totalSeen, 10000);
    EXPECT_EQ(log.reads.size(), 3u);
    EXPECT_EQ(progress.load(), 3000);
    EXPECT_EQ(ReadBytes(Path("partial.bin")), bytes.substr(0, 3000));
    EXPECT_EQ(source->Tell(), 0);
    source->Close();
}

TEST_F(FileSysTest, LineFilesAreWrittenAndReadBack)
{
    QelStringList lines;
    lines.Add("first");
    lines.Add("");
    lines.Add("third");
    const std::string path = Path("lines.txt");

    EXPECT_TRUE(fs->WriteLines(path.c_str(), lines, 0, QelFile::kEndingCrLf));
    EXPECT_EQ(ReadBytes(path), "first\r\n\r\nthird\r\n");
    EXPECT_TRUE(fs->WriteLines(path.c_str(), lines, FileSys::kWriteNoFinalEnding, QelFile::kEndingCrLf));
    EXPECT_EQ(ReadBytes(path), "first\r\n\r\nthird");
    EXPECT_TRUE(fs->WriteLines(path.c_str(), lines, FileSys::kWriteAppend, QelFile::kEndingLf));
    EXPECT_EQ(ReadBytes(path), "first\r\n\r\nthirdfirst\n\nthird\n");
    EXPECT_FALSE(fs->WriteLines(Path("missing.txt").c_str(), lines, FileSys::kWriteAppend, QelFile::kEndingLf));
    EXPECT_FALSE(std::filesystem::exists(Path("missing.txt")));

    WriteBytes(path, "a\r\nb\nc\rd\r\n");
    QelStringList read;
    EXPECT_EQ(fs->ReadLines(path.c_str(), read, QelFile::kReadEmptyLineAtEnd), 5);
    EXPECT_EQ(Sorted(read), (std::vector<std::string>{"", "a", "b", "c", "d"}));
    EXPECT_EQ(fs->ReadLines(Path("missing.txt").c_str(), read, 0), -1);

    // Longer than one read-ahead window.
    QelStringList many;
    for (int i = 0; i < 30000; ++i)
        many.Add(string(i));
    EXPECT_TRUE(fs->WriteLines(path.c_str(), many, 0, QelFile::kEndingLf));
    QelStringList back;
    ASSERT_EQ(fs->ReadLines(path.c_str(), back, 0), 30000);
    for (int i = 0; i < 30000; i += 997)
        EXPECT_STREQ(back[i].c_str(), string(i).c_str());
    EXPECT_STREQ(back[29999].c_str(), "29999");
}

TEST_F(FileSysTest, AccessLogNamesEachFileOpenedForReadingOnce)
{
    const std::string log = Path("access.log");
    WriteBytes(Path("a.txt"), "a");
    WriteBytes(log, "stale");
    ASSERT_TRUE(fs->StartAccessLog(log.c_str()));
    EXPECT_EQ(ReadBytes(log), "");

    for (const char* name : {"a.txt", "A.TXT", "missing.txt", "a.txt"}) {
        QelFile* file = fs->OpenRead(Path(name).c_str());
        if (file)
            file->Close();
    }
    // Opening for writing is not noted.
    fs->OpenCreate(Path("written.txt").c_str())->Close();
    EXPECT_EQ(ReadBytes(log), Path("a.txt") + "\r" + Path("missing.txt") + "\r");

    EXPECT_FALSE(fs->StartAccessLog(Path("no/folder/log").c_str()));
}

TEST_F(FileSysTest, NonAsciiNamesSurviveTheCLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");

    const std::string folderName = Path("Ordner \xc3\xa4");                   // "Ordner ä"
    const std::string name = folderName + "/Gr\xc3\xb6\xc3\x9f" "e \xe7\x94\xbb.jpg"; // "Größe 画.jpg"
    const std::string renamed = folderName + "/\xc3\xbc" "ber.jpg";             // "über.jpg"

    EXPECT_TRUE(fs->MakeDir(folderName.c_str()));
    EXPECT_TRUE(fs->DirExists(folderName.c_str()));
    QelFile* file = fs->OpenCreate(name.c_str());
    ASSERT_NE(file, nullptr);
    file->Write("content", 7);
    file->Close();

    // The name on disk is the UTF-8 text itself.
    struct stat info;
    EXPECT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_TRUE(fs->FileExists(name.c_str()));
    int64_t size = 0;
    EXPECT_TRUE(fs->GetFileSize(name.c_str(), size));
    EXPECT_EQ(size, 7);
    FileTime modified;
    EXPECT_TRUE(fs->GetTimes(name.c_str(), &modified, nullptr, nullptr));

    QelStringList files;
    EXPECT_EQ(fs->ListDir(files, (folderName + "/*.jpg").c_str(), 0), 1);
    ASSERT_EQ(files.Count(), 1u);
    EXPECT_STREQ(files[0].c_str(), "Gr\xc3\xb6\xc3\x9f" "e \xe7\x94\xbb.jpg");
    QelStringList full;
    fs->ListDir(full, (folderName + "/").c_str(), FileSys::kListFullPaths);
    ASSERT_EQ(full.Count(), 1u);
    EXPECT_STREQ(full[0].c_str(), name.c_str());

    EXPECT_TRUE(fs->RenameFile(name.c_str(), renamed.c_str()));
    EXPECT_EQ(ReadBytes(renamed), "content");
    EXPECT_TRUE(fs->CopyFile(renamed.c_str(), name.c_str(), 4096, nullptr, nullptr, nullptr));
    EXPECT_EQ(ReadBytes(name), "content");
    EXPECT_TRUE(fs->RemoveFile(renamed.c_str()));
    EXPECT_FALSE(std::filesystem::exists(renamed));

    std::setlocale(LC_ALL, previous.c_str());
}

// A new file is made only under a free name: an existing file keeps its
// bytes, and a symbolic link of that name, dangling or not, is never
// followed.
TEST_F(FileSysTest, CreateNewRefusesTakenNamesAndLinks)
{
    QelFile* fresh = fs->OpenCreateNew(Path("fresh.bin").c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Write("abc", 3), 3u);
    fresh->Close();
    EXPECT_EQ(ReadBytes(Path("fresh.bin")), "abc");

    WriteBytes(Path("taken.bin"), "user data");
    WriteBytes(Path("target.bin"), "linked data");
    std::filesystem::create_symlink(Path("target.bin"), Path("link.bin"));
    std::filesystem::create_symlink(Path("nowhere.bin"), Path("dangling.bin"));
    std::filesystem::create_directory(Path("folder.bin"));
    for (const char* name : {"taken.bin", "link.bin", "dangling.bin", "folder.bin", "fresh.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs->OpenCreateNew(Path(name).c_str()), nullptr);
    }
    EXPECT_EQ(ReadBytes(Path("taken.bin")), "user data");
    EXPECT_EQ(ReadBytes(Path("target.bin")), "linked data");
    EXPECT_EQ(ReadBytes(Path("fresh.bin")), "abc");
    EXPECT_FALSE(std::filesystem::exists(Path("nowhere.bin")));
    EXPECT_EQ(fs->OpenCreateNew(Path("no/folder/file").c_str()), nullptr);
}

TEST_F(FileSysTest, ReplaceFileSwapsTheNameInOneStep)
{
    WriteBytes(Path("new.part"), "new content");
    WriteBytes(Path("photo.jpg"), "old content");
    EXPECT_TRUE(fs->ReplaceFile(Path("new.part").c_str(), Path("photo.jpg").c_str()));
    EXPECT_EQ(ReadBytes(Path("photo.jpg")), "new content");
    EXPECT_FALSE(std::filesystem::exists(Path("new.part")));

    // Into a missing folder nothing moves, and nothing is copied.
    WriteBytes(Path("other.part"), "other");
    EXPECT_FALSE(fs->ReplaceFile(Path("other.part").c_str(), Path("no/folder/photo.jpg").c_str()));
    EXPECT_EQ(ReadBytes(Path("other.part")), "other");
    EXPECT_FALSE(fs->ReplaceFile(Path("missing.part").c_str(), Path("photo.jpg").c_str()));
    EXPECT_EQ(ReadBytes(Path("photo.jpg")), "new content");
}
