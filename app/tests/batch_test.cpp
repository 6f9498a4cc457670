// The batch document in the running application: its items, "Save Batch
// As" answered by the test, the file it writes, and a save that fails in
// the file system below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/batch.h"
#include "app/docmanager.h"
#include "app/mainframe.h"
#include "app/tests/appdriver.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/tests/jobtesting.h"
#include "foundation/tests/tempfolder.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_str().data();
}

wxString W(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

// Answers "Save Batch As" with a path, or cancels it, and keeps the
// requests.
struct BatchDialogAnswer {
    // Separate from the path, so that a test can accept the dialog with an empty path, which is
    // not the same as a cancel.
    bool ok = true;
    wxString path;
    std::vector<FileDialogRequest> requests;
};
// Points at the fixture's answer from the end of SetUp to TearDown; the dialog function uses it
// without a check.
BatchDialogAnswer* g_answer = nullptr;

FileDialogAnswer AnswerBatchDialog(const FileDialogRequest& request)
{
    // Every request is kept, so a test can compare a later dialog with the one before it.
    g_answer->requests.push_back(request);
    FileDialogAnswer answer;
    answer.ok = g_answer->ok;
    answer.path = g_answer->path;
    return answer;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to be comparable with a
    // written list.
    std::sort(names.begin(), names.end());
    return names;
}

// Starts the whole application for each test. As that works once per process, each of these tests
// needs a process of its own.
class BatchDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_images.IsValid() && m_batches.IsValid());
        // A fatal failure here skips the test body, so the tests can use m_batch without checking
        // it.
        ASSERT_TRUE(StartOnNewImage(m_images.File("opened.png"), 40, 30));
        m_batch = TheApp().GetBatchDoc();
        ASSERT_NE(m_batch, nullptr);
        g_answer = &m_answer;
        SetFileDialogRunner(&AnswerBatchDialog);
    }
    void TearDown() override
    {
        // The runner is taken away before the answer it reads.
        SetFileDialogRunner(nullptr);
        g_answer = nullptr;
    }

    // A document of the document manager on a new image of the size, with
    // the method, taken over by the batch.
    FilterDoc* AddItem(const std::string& name, int width, int height, const char* method = "lanczos")
    {
        const std::string path = m_images.File(name);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A failure is recorded and the helper goes on; only a missing document
        // ends it early, and callers check for that.
        EXPECT_TRUE(MakeTestImage(path, width, height));
        FilterDoc* document = CreateImageDocument(TheApp(), m_batch);
        if (!document)
            return nullptr;
        EXPECT_TRUE(document->OpenFile(W(path)));
        const int index = FilterDoc::FindFilterIndex(method);
        EXPECT_GE(index, 0) << method;
        // The index is tested again, since the failed expectation above does not stop the helper.
        if (index >= 0)
            document->SetFilter(CreateFilter(index).get());
        // The returned pointer is for looking at and changing the item; the batch has taken the
        // document over.
        m_batch->AddItem(document);
        return document;
    }

    // Images and batch files have separate folders, so that a listing of the batch folder shows
    // only what saving left there.
    TempFolder m_images;
    TempFolder m_batches;
    BatchDoc* m_batch = nullptr;
    BatchDialogAnswer m_answer;
};

// Gives each item a different mix of settings and compares the whole file, so that a change in
// wording, order or line ends is noticed.
TEST_F(BatchDocument, ThreeDocumentsAreSavedAsTheExactBatchFile)
{
    FilterDoc* turned = AddItem("turned.png", 40, 30);
    FilterDoc* cropped = AddItem("cropped.png", 60, 40, "bilinear");
    FilterDoc* printed = AddItem("printed.png", 50, 50, "nn");
    ASSERT_TRUE(turned && cropped && printed);
    // Expected in the file as --rotate="90.00" with -w 200%.
    ASSERT_TRUE(turned->RotateRight(nullptr));
    turned->SetWidth(kUnitPercent, 200);
    // The rectangle is given in fractions of the image and expected as 0.25;0;0.5;1, left half-way
    // into the command before the width of 300 pixels.
    ASSERT_TRUE(cropped->Crop(ImageRect(DoubleRect(0.25, 0, 0.5, 1)), false));
    cropped->SetWidth(kUnitPixels, 300);
    // A print width together with a resolution, expected as -printw 12.5cm -res 300dpi.
    printed->SetPrintWidth(kUnitCentimetre, 12.5);
    printed->SetValue(kSlotDensityX, kUnitPixelsPerInch, 300);
    // These four settings make up the [Settings] section; false is written as 0 and the overwrite
    // action by its name.
    BatchSettings settings;
    settings.outputFolder = W(m_batches.File("enlarged"));
    settings.createSubfolders = false;
    settings.batchOutputFormat = "tif";
    settings.fileExistsAction = kFileExistsOverwrite;
    m_batch->SetBatchSettings(settings);

    // Chosen without an extension: saved as "amb".
    m_answer.path = W(m_batches.File("holiday"));
    ASSERT_TRUE(m_batch->SaveAs());

    const std::string file = m_batches.File("holiday.amb");
    const std::string images = m_images.Path();
    // The items have to appear in the order in which they were added, numbered from 0.
    EXPECT_EQ(ReadBytes(file),
              "Version=1.1\n"
              "PathFormat=unix\n"
              "[Items]\n"
              "[Items/Item0]\n"
              "Cmd=-i \"" + images + "/turned.png\" --rotate=\"90.00\" -w 200% -m lanczos -s \"-in 1 -ra 2.5\"\n"
              "[Items/Item1]\n"
              "Cmd=-i \"" + images + "/cropped.png\" --crop=\"0.25;0;0.5;1\" -w 300pixels -m bilinear -s \"-in 1 -ra 2.5\"\n"
              "[Items/Item2]\n"
              "Cmd=-i \"" + images + "/printed.png\" -printw 12.5cm -res 300dpi -m nn -s \"-in 1 -ra 2.5\"\n"
              "[Settings]\n"
              "Output\\ Folder=" + m_batches.File("enlarged") + "\n"
              "Create\\ Subfolders=0\n"
              "Output\\ Format=tif\n"
              "File\\ Exists\\ Action=Overwrite\n");
    // Nothing else was left beside it.
    EXPECT_EQ(FolderNames(m_batches.Path()), std::vector<std::string>{"holiday.amb"});
    // The batch remembers the name with the added extension, not the name as it was chosen.
    EXPECT_EQ(Utf8(m_batch->GetFilename()), file);
    EXPECT_FALSE(m_batch->IsModified());

    // The dialog was the batch's own, over the main window.
    ASSERT_EQ(m_answer.requests.size(), 1u);
    // The batch has not been saved before, so the dialog starts with no folder and the name
    // Untitled.
    const FileDialogRequest& request = m_answer.requests[0];
    EXPECT_EQ(request.kind, kSaveFileDialog);
    EXPECT_EQ(request.parent, TheApp().GetFrame());
    EXPECT_EQ(Utf8(request.title), "Save Batch As");
    EXPECT_EQ(Utf8(request.folder), "");
    EXPECT_EQ(Utf8(request.defaultFile), "Untitled");
    EXPECT_EQ(Utf8(request.wildcard), "Ampliora Batch (*.amb;*.lxb)|*.amb;*.lxb");
    // The chosen folder becomes the working folder.
    EXPECT_TRUE(request.changeFolder);
}

// Goes through an accepted name, a cancel and an empty name in one run; each stage relies on the
// file name left by the one before.
TEST_F(BatchDocument, TheChosenNameDecidesTheFileAndACancelChangesNothing)
{
    AddItem("a.png", 20, 20);
    const std::string first = m_batches.File("first.amb");

    // Another extension is kept; the next dialog starts at the file saved.
    m_answer.path = W(m_batches.File("list.txt"));
    ASSERT_TRUE(m_batch->SaveAs());
    EXPECT_TRUE(std::filesystem::exists(m_batches.File("list.txt")));
    m_answer.path = W(first);
    ASSERT_TRUE(m_batch->SaveAs());
    ASSERT_EQ(m_answer.requests.size(), 2u);
    // Taken from list.txt, the file saved just before: its folder, and its name without the
    // extension.
    EXPECT_EQ(Utf8(m_answer.requests[1].folder), m_batches.Path());
    EXPECT_EQ(Utf8(m_answer.requests[1].defaultFile), "list");
    EXPECT_FALSE(m_batch->IsModified());

    // A cancel keeps the name and the flag, set or not.
    for (bool modified : {false, true}) {
        m_batch->Modify(modified);
        m_answer.ok = false;
        // A cancel counts as success, unlike the empty name further down, which returns false.
        EXPECT_TRUE(m_batch->SaveAs());
        EXPECT_EQ(Utf8(m_batch->GetFilename()), first);
        // Run with both values, since a cancel that always cleared or always set the flag would
        // pass one of them.
        EXPECT_EQ(m_batch->IsModified(), modified);
    }

    // An empty choice is no file name: nothing is written.
    m_batch->Modify(false);
    m_answer.ok = true;
    m_answer.path = wxString();
    EXPECT_FALSE(m_batch->SaveAs());
    EXPECT_EQ(Utf8(m_batch->GetFilename()), first);
    EXPECT_FALSE(m_batch->IsModified());
    // Saving under a second name leaves the first file in place, and neither the cancels nor the
    // empty name added another.
    EXPECT_EQ(FolderNames(m_batches.Path()), (std::vector<std::string>{"first.amb", "list.txt"}));
}

// Lets only the last step of a save fail, the one that puts the new file in the old one's place.
TEST_F(BatchDocument, AFailedRenameKeepsTheOldBatchFileAndTheModifiedFlag)
{
    AddItem("a.png", 20, 20);
    const std::string file = m_batches.File("kept.amb");
    // Differs from what the batch would write, so that the comparisons can tell a kept file from a
    // replaced one.
    const std::string old = "Version=1.1\n[Items/Item0]\nCmd=-i \"/old.png\"\n";
    WriteBytes(file, old);
    // Shared with the file system handed to the batch, so the test can still read the counter and
    // switch the failure off later.
    auto plan = std::make_shared<FaultPlan>();
    plan->failReplace = true;
    m_batch->SetFileSystem(std::make_unique<FaultFileSys>(plan));

    // Created just before the save, so that messages from the start-up are not among those
    // compared.
    LogCapture log;
    m_answer.path = W(file);
    EXPECT_FALSE(m_batch->SaveAs());
    // One attempt is expected, with no second try after the failure.
    EXPECT_EQ(plan->replaceCalls.load(), 1);
    EXPECT_EQ(ReadBytes(file), old);
    // The new content goes to kept.amb.part first, as the message below shows; after the failure
    // that file must be gone too.
    EXPECT_EQ(FolderNames(m_batches.Path()), std::vector<std::string>{"kept.amb"});
    EXPECT_TRUE(m_batch->IsModified());
    std::vector<std::string> errors;
    // In wxWidgets a lower level is more severe, so this picks errors and fatal errors and leaves
    // out warnings and the rest.
    for (const LogCapture::Entry& entry : log.entries)
        if (entry.level <= wxLOG_Error)
            errors.push_back(Utf8(entry.text));
    EXPECT_EQ(errors, (std::vector<std::string>{"Unable to rename '" + file + ".part' to '" + file + "'.",
                                                "Saving batch failed."}));

    // Once the file system works again the same save goes through.
    plan->failReplace = false;
    EXPECT_TRUE(m_batch->SaveAs());
    EXPECT_NE(ReadBytes(file), old);
    EXPECT_FALSE(m_batch->IsModified());
}

// Covers two separate things: reloading the items of one file, and what becomes of a batch's items
// when the batch is destroyed.
TEST_F(BatchDocument, ItemsOfTheSavedFileAreReloadedAndTheBatchClosesItsItems)
{
    FilterDoc* same = AddItem("same.png", 40, 30);
    // The name differs from the first only in the case of one letter, so the test needs a file
    // system that tells the two apart.
    FilterDoc* other = AddItem("Same.png", 40, 30);
    ASSERT_TRUE(same && other);
    ASSERT_TRUE(same->RotateRight(nullptr));
    ASSERT_TRUE(other->RotateRight(nullptr));
    // Makes sure there is a turn to lose; otherwise the 0 expected after the reload would prove
    // nothing.
    ASSERT_TRUE(same->GetSourceImage()->GetTransform().GetOrientation() != 0);

    // A reload reads the file afresh: the turn is gone. Letter case counts.
    m_batch->ReloadDocumentsOfFile(W(m_images.File("same.png")));
    EXPECT_EQ(same->GetSourceImage()->GetTransform().GetOrientation(), 0);
    EXPECT_NE(other->GetSourceImage()->GetTransform().GetOrientation(), 0);

    // A batch that goes closes its items through the document manager;
    // the current document stays.
    FilterDoc* current = TheApp().GetCurrentDocument();
    ASSERT_NE(current, nullptr);
    // A batch of the test's own, because the fixture's one comes from the application and is not
    // the test's to destroy.
    auto batch = std::make_unique<BatchDoc>();
    batch->SetCurrentDocument(current, false);
    FilterDoc* item = CreateImageDocument(TheApp(), batch.get());
    ASSERT_NE(item, nullptr);
    batch->AddItem(item);
    wxDocManager* manager = TheApp().GetDocManager();
    // Checked beforehand, so that the item's absence after the reset is known to come from the
    // reset.
    ASSERT_TRUE(manager->GetDocuments().Member(item));
    batch.reset();
    // The item is gone by now; its pointer is only compared with the list and must not be
    // followed.
    EXPECT_FALSE(manager->GetDocuments().Member(item));
    EXPECT_TRUE(manager->GetDocuments().Member(current));
    EXPECT_EQ(TheApp().GetCurrentDocument(), current);
}

} // namespace
