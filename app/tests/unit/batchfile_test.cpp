/*
 * Checks a batch file from its text to its place on the disk. FormatBatchFile turns command lines
 * and settings into the text, which is compared byte for byte, and WriteBatchFile puts such a text
 * in place through a file system object. FaultFileSys lets single operations fail as its FaultPlan
 * says, while ErrorCapture collects the errors logged meanwhile. The new text goes to a temporary
 * file that is then renamed to the target, so after a failure an old file must still be whole and
 * nothing may lie beside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>

#include "app/batchfile.h"
#include "foundation/tests/faultfilesys.h"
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
    // Without items there is no [Items] group at all. Blanks in the names of entries are escaped
    // with a backslash.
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
    // The folder begins with a blank, so its value is put in quotes and the quotes inside it are
    // escaped. The command lines begin with a dash, need no quotes around them and keep their own
    // unescaped.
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
        // A plain integer, so that the cases can pass -1 and 3, which are no actions and fall back
        // to "Skip".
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

class ErrorCapture : public wxLog {
public:
    // The capture is the active log target for as long as it lives. SetActiveTarget hands back the
    // previous target without deleting it, and the destructor puts it back.
    ErrorCapture() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~ErrorCapture() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<std::string> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        // In wxWidgets a lower level is more serious, so this keeps errors and fatal errors and
        // drops warnings and messages.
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
    // The directory iterator promises no order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kOldBatch = "Version=1.1\n[Items/Item0]\nCmd=-i \"/old.tif\"\n";
// Longer than the limits of 0, 10 and 20 bytes used below, so each of them cuts the file short.
const std::string kNewBatch = "Version=1.1\nPathFormat=unix\n[Items]\n[Items/Item0]\nCmd=-i \"/new.tif\"\n";

TEST(BatchFileWriting, ReplacesTheOldFileWholeAndLeavesNothingBeside)
{
    TempFolder folder;
    const std::string target = folder.File("photos.amb");
    WriteBytes(target, kOldBatch);
    // A leftover of someone else's under the plain temporary name is
    // neither written over nor removed.
    WriteBytes(target + ".part", "not ours");
    auto plan = std::make_shared<FaultPlan>();
    FaultFileSys fileSys(plan);
    ErrorCapture log;
    // Since the plain temporary name is taken, the writer has to find another one for its own
    // file.
    ASSERT_TRUE(WriteBatchFile(fileSys, wxString::FromUTF8(target), kNewBatch));
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(ReadBytes(target), kNewBatch);
    EXPECT_EQ(ReadBytes(target + ".part"), "not ours");
    // The new file was written in the target's folder.
    const std::vector<std::string> created = plan->Created();
    ASSERT_EQ(created.size(), 1u);
    // A rename can replace the target in one step only within the same file system, hence the
    // check of the folder.
    EXPECT_EQ(std::filesystem::path(created[0]).parent_path(), folder.Path());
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
        // Changes the plan before the file system is built on it. A plain function pointer is
        // enough because the lambdas capture nothing.
        void (*fault)(FaultPlan&);
        // The first error; %T stands for the target, %P for the temporary file.
        const char* error;
    };
    // With silentCapacity the writes are reported as complete though only 20 bytes arrive, so the
    // failure must be noticed by something other than the results of the write calls.
    const Case cases[] = {
        {"no new file", [](FaultPlan& f) { f.failCreateNew = true; }, "Unable to create the file '%T'."},
        {"disk full", [](FaultPlan& f) { f.capacity = 10; }, "Unable to create the file '%T'."},
        {"nothing written", [](FaultPlan& f) { f.capacity = 0; }, "Unable to create the file '%T'."},
        {"short on disk, whole in the reports", [](FaultPlan& f) { f.silentCapacity = 20; },
         "Unable to create the file '%T'."},
        {"rename refused", [](FaultPlan& f) { f.failReplace = true; }, "Unable to rename '%P' to '%T'."},
    };
    for (const Case& c : cases) {
        // The old file must survive each fault, and where there was none the folder must end up
        // empty.
        for (bool oldFile : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (oldFile ? ", over an old file" : ", no old file"));
            TempFolder folder;
            const std::string target = folder.File("photos.amb");
            if (oldFile)
                WriteBytes(target, kOldBatch);
            auto plan = std::make_shared<FaultPlan>();
            c.fault(*plan);
            FaultFileSys fileSys(plan);
            ErrorCapture log;
            EXPECT_FALSE(WriteBatchFile(fileSys, wxString::FromUTF8(target), kNewBatch));

            if (oldFile) {
                EXPECT_EQ(ReadBytes(target), kOldBatch);
                EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"photos.amb"});
            } else {
                EXPECT_TRUE(FolderNames(folder).empty());
            }
            std::string first = c.error;
            // Each error text has to contain %T, because replace throws when find returns npos.
            first.replace(first.find("%T"), 2, target);
            // No leftover occupies the plain temporary name here, so the name in the message is
            // known: the target photos.amb gives photos.amb.part.
            if (first.find("%P") != std::string::npos)
                first.replace(first.find("%P"), 2, target + ".part");
            // Compares the whole list, so the order counts and an additional error fails the test:
            // first the cause, then the general message.
            EXPECT_EQ(log.errors, (std::vector<std::string>{first, "Saving batch failed."}));
        }
    }
}

} // namespace
