#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>

#include "app/batchfile.h"
#include "foundation/filesys.h"
#include "foundation/tests/tempfolder.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

// ---- the text of the file ------------------------------------------------------------------

TEST(BatchFileText, AnEmptyBatchHoldsTheRootEntriesAndTheDefaultSettings)
{
    std::string content;
    ASSERT_TRUE(FormatBatchFile({}, BatchSettings(), content));
    EXPECT_EQ(content,
              "Version=1.1\n"
              "PathFormat=unix\n"
              "[Settings]\n"
              "Output\\ Folder=\n"
              "Create\\ Subfolders=1\n"
              "Output\\ Format=\n"
              "File\\ Exists\\ Action=Skip\n");
}

TEST(BatchFileText, ItemsCountFromZeroAndValuesAreEscapedAsTheConfigurationFormatDoes)
{
    BatchSettings settings;
    // A leading blank, a backslash, a tab, quotes, a line break and a
    // letter outside ASCII (stored as UTF-8).
    settings.outputFolder = wxString::FromUTF8(" /out\\put\t\"x\"\nr\xC3\xA9sultat");
    settings.createSubfolders = false;
    settings.batchOutputFormat = "png";
    settings.fileExistsAction = kFileExistsUniqueName;
    std::string content;
    ASSERT_TRUE(FormatBatchFile({"-i \"/a.tif\" -w 200%", "-i \"/b.tif\""}, settings, content));
    EXPECT_EQ(content,
              "Version=1.1\n"
              "PathFormat=unix\n"
              "[Items]\n"
              "[Items/Item0]\n"
              "Cmd=-i \"/a.tif\" -w 200%\n"
              "[Items/Item1]\n"
              "Cmd=-i \"/b.tif\"\n"
              "[Settings]\n"
              "Output\\ Folder=\" /out\\\\put\\t\\\"x\\\"\\nr\xC3\xA9sultat\"\n"
              "Create\\ Subfolders=0\n"
              "Output\\ Format=png\n"
              "File\\ Exists\\ Action=Unique Name\n");
}

TEST(BatchFileText, NamesPathsAndTheDialogFilter)
{
    EXPECT_EQ(Utf8(GetBatchFileFilter()), "Ampliora Batch (*.amb;*.lxb)|*.amb;*.lxb");
    EXPECT_EQ(Utf8(GetBatchItemPath(0)), "/Items/Item0");
    EXPECT_EQ(Utf8(GetBatchItemPath(12)), "/Items/Item12");
    EXPECT_EQ(Utf8(GetNativePathFormatName()), "unix");
    struct Case {
        int32_t action;
        const char* name;
    };
    const Case cases[] = {
        {kFileExistsSkip, "Skip"},
        {kFileExistsUniqueName, "Unique Name"},
        {kFileExistsOverwrite, "Overwrite"},
        {-1, "Skip"},
        {3, "Skip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(GetFileExistsActionName(c.action)), c.name) << c.action;
}

// ---- writing the file through the file system ------------------------------------------------

// What the file system below the writer does wrong.
struct Faults {
    bool failCreate = false;
    // Bytes a new file takes before writes fall short (-1: no limit).
    int64_t capacity = -1;
    // Writes report every byte but the disk keeps only this many (-1: all).
    int64_t silentCapacity = -1;
    bool failReplace = false;
    std::vector<std::string> created;
};

class FaultyFile : public QelFile {
public:
    FaultyFile(QelFile* inner, Faults& faults) : QelFile(inner->GetMode()), m_inner(inner), m_faults(faults) {}

    uint32_t Read(void* destination, uint32_t count) override { return m_inner->Read(destination, count); }
    uint32_t Write(const void* source, uint32_t count) override
    {
        const bool silent = m_faults.silentCapacity >= 0;
        const uint32_t room = Allowed(silent ? m_faults.silentCapacity : m_faults.capacity, count);
        const uint32_t written = room > 0 ? m_inner->Write(source, room) : 0;
        m_stored += written;
        return silent ? count : written;
    }
    int64_t Tell() override { return m_inner->Tell(); }
    int64_t Seek(int64_t offset, int whence) override { return m_inner->Seek(offset, whence); }

protected:
    void DoClose() override
    {
        m_inner->Close();
        delete this;
    }
    const void* DoMap() override { return m_inner->Map(); }
    void DoUnmap() override { m_inner->Unmap(); }
    string DoGetFileName() override { return m_inner->GetFileName(); }

private:
    uint32_t Allowed(int64_t capacity, uint32_t count) const
    {
        if (capacity < 0)
            return count;
        return static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(0, capacity - m_stored), count));
    }

    QelFile* m_inner;
    Faults& m_faults;
    int64_t m_stored = 0;
};

class FaultyFileSys : public FileSys {
public:
    explicit FaultyFileSys(Faults& faults) : m_real(CreateFileSys()), m_faults(faults) {}

    int GetKind() override { return m_real->GetKind(); }
    QelFile* OpenCreate(const char* path, uint32_t creator, uint32_t type) override
    {
        return m_real->OpenCreate(path, creator, type);
    }
    QelFile* OpenCreateNew(const char* path, uint32_t creator, uint32_t type) override
    {
        if (m_faults.failCreate)
            return nullptr;
        QelFile* file = m_real->OpenCreateNew(path, creator, type);
        if (!file)
            return nullptr;
        m_faults.created.push_back(path);
        return new FaultyFile(file, m_faults);
    }
    QelFile* OpenRead(const char* path) override { return m_real->OpenRead(path); }
    QelFile* OpenReadWrite(const char* path) override { return m_real->OpenReadWrite(path); }
    bool FileExists(const char* path) override { return m_real->FileExists(path); }
    bool DirExists(const char* path) override { return m_real->DirExists(path); }
    int64_t ListDir(QelStringList& files, const char* path, int flags) override
    {
        return m_real->ListDir(files, path, flags);
    }
    bool RemoveFile(const char* path) override { return m_real->RemoveFile(path); }
    bool RenameFile(const char* from, const char* to) override
    {
        return !m_faults.failReplace && m_real->RenameFile(from, to);
    }
    bool ReplaceFile(const char* from, const char* to) override
    {
        return !m_faults.failReplace && m_real->ReplaceFile(from, to);
    }
    bool MakeDir(const char* path) override { return m_real->MakeDir(path); }

private:
    std::unique_ptr<FileSys> m_real;
    Faults& m_faults;
};

class ErrorCapture : public wxLog {
public:
    ErrorCapture() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~ErrorCapture() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<std::string> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Error)
            errors.push_back(Utf8(message));
    }

private:
    wxLog* m_previous;
};

std::vector<std::string> FolderNames(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kOldBatch = "Version=1.1\n[Items/Item0]\nCmd=-i \"/old.tif\"\n";
const std::string kNewBatch = "Version=1.1\nPathFormat=unix\n[Items]\n[Items/Item0]\nCmd=-i \"/new.tif\"\n";

TEST(BatchFileWriting, ReplacesTheOldFileWholeAndLeavesNothingBeside)
{
    TempFolder folder;
    const std::string target = folder.File("photos.amb");
    WriteBytes(target, kOldBatch);
    // A leftover of someone else's under the plain temporary name is
    // neither written over nor removed.
    WriteBytes(target + ".part", "not ours");
    Faults faults;
    FaultyFileSys fileSys(faults);
    ErrorCapture log;
    ASSERT_TRUE(WriteBatchFile(fileSys, wxString::FromUTF8(target), kNewBatch));
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(ReadBytes(target), kNewBatch);
    EXPECT_EQ(ReadBytes(target + ".part"), "not ours");
    // The new file was written in the target's folder.
    ASSERT_EQ(faults.created.size(), 1u);
    EXPECT_EQ(std::filesystem::path(faults.created[0]).parent_path(), folder.Path());
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"photos.amb", "photos.amb.part"}));

    // Without an old file the new one simply appears.
    const std::string fresh = folder.File("fresh.amb");
    ASSERT_TRUE(WriteBatchFile(fileSys, wxString::FromUTF8(fresh), kNewBatch));
    EXPECT_EQ(ReadBytes(fresh), kNewBatch);
}

TEST(BatchFileWriting, AFailureWhileWritingOrRenamingKeepsTheOldFileAndRemovesTheNewOne)
{
    struct Case {
        const char* what;
        Faults faults;
        // The first error; %T stands for the target, %P for the temporary file.
        const char* error;
    };
    auto faults = [](auto change) {
        Faults f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"no new file", faults([](Faults& f) { f.failCreate = true; }), "Unable to create the file '%T'."},
        {"disk full", faults([](Faults& f) { f.capacity = 10; }), "Unable to create the file '%T'."},
        {"nothing written", faults([](Faults& f) { f.capacity = 0; }), "Unable to create the file '%T'."},
        {"short on disk, whole in the reports", faults([](Faults& f) { f.silentCapacity = 20; }),
         "Unable to create the file '%T'."},
        {"rename refused", faults([](Faults& f) { f.failReplace = true; }), "Unable to rename '%P' to '%T'."},
    };
    for (const Case& c : cases) {
        for (bool oldFile : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (oldFile ? ", over an old file" : ", no old file"));
            TempFolder folder;
            const std::string target = folder.File("photos.amb");
            if (oldFile)
                WriteBytes(target, kOldBatch);
            Faults plan = c.faults;
            FaultyFileSys fileSys(plan);
            ErrorCapture log;
            EXPECT_FALSE(WriteBatchFile(fileSys, wxString::FromUTF8(target), kNewBatch));

            if (oldFile) {
                EXPECT_EQ(ReadBytes(target), kOldBatch);
                EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"photos.amb"});
            } else {
                EXPECT_TRUE(FolderNames(folder).empty());
            }
            std::string first = c.error;
            first.replace(first.find("%T"), 2, target);
            if (first.find("%P") != std::string::npos)
                first.replace(first.find("%P"), 2, target + ".part");
            EXPECT_EQ(log.errors, (std::vector<std::string>{first, "Saving batch failed."}));
        }
    }
}

} // namespace
