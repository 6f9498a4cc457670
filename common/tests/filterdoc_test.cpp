/*
 * Exercises the life of a document: creation, reset, copying, opening, output sizes, and the texts
 * and keys derived from it. Tests open a small TIFF written by the fixture, change the document
 * through its setters or its image's transform, and compare what the getters compute from both.
 * File times are set by hand where a test depends on them changing or standing still. The output
 * limit and the interface language are shared by the whole program, so the tests that change them
 * put them back.
 */
#include "common/filterdoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/filter.h"
#include "common/filterregistry.h"
#include "common/imagecommands.h"
#include "common/tests/documenttesting.h"
#include "foundation/translate.h"

namespace {

// Paths of the fixture are UTF-8 in a std::string; an explicit conversion keeps folder names
// outside ASCII intact whatever the locale.
wxString W(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

// ---- Creation, copies and the toolkit's side ------------------------------------------

TEST_F(DocumentTest, ANewDocumentIsResetAndTheClassesAreRegisteredByName)
{
    FilterDoc document;
    EXPECT_EQ(document.GetMode(), kSizeModeReset);
    for (int slot = 0; slot < kSizeSlotCount; ++slot) {
        EXPECT_FALSE(document.IsSet(slot));
        EXPECT_EQ(document.GetUnit(slot), kUnitNone);
    }
    EXPECT_EQ(document.GetFilter(), nullptr);
    EXPECT_EQ(document.GetOwner(), nullptr);
    EXPECT_EQ(document.GetLastEditedSlot(), 0);
    EXPECT_EQ(document.GetFileExistsAction(), kFileExistsSkip);
    EXPECT_TRUE(document.GetFilename().empty());
    EXPECT_FALSE(document.HasKnownOpenFailure());
    EXPECT_TRUE(document.OnSaveModified());
    EXPECT_TRUE(document.OnCreate("anything", 0));
    EXPECT_TRUE(document.GetViews().empty());

    // A document without a file gives the empty image and logs nothing.
    ErrorLogCatcher log;
    // The call gives an image object even without a file, so callers ask IsOk rather than compare
    // with null.
    EXPECT_FALSE(document.GetSourceImage()->IsOk());
    EXPECT_TRUE(log.Errors().empty());

    // The toolkit looks the class up by its name and gives null when it isn't registered; the
    // object made belongs to the caller.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("ResampleJobMain"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(FilterDoc)));
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(wxDocument)));
    EXPECT_EQ(document.GetClassInfo()->GetClassName(), wxString("FilterDoc"));

    std::unique_ptr<wxCommandProcessor> processor(document.OnCreateCommandProcessor());
    EXPECT_TRUE(wxDynamicCast(processor.get(), knCommandProcessor));
    EXPECT_EQ(processor->GetMaxCommands(), -1);
}

TEST_F(DocumentTest, ResetClearsEverythingButTheImage)
{
    const std::string path = Blank("a.tif", 40, 30);
    auto document = Open(path);
    TestSelection owner;
    document->SetOwner(&owner);
    document->SetWidth(kUnitPixels, 100);
    document->SetOutputFormat("png");
    document->SetFileExistsAction(kFileExistsOverwrite);
    document->SetLastEditedSlot(3);
    document->Reset();
    EXPECT_EQ(document->GetOwner(), nullptr);
    EXPECT_EQ(document->GetFilter(), nullptr);
    EXPECT_TRUE(document->GetFilename().empty());
    EXPECT_TRUE(document->GetOutputFormat().empty());
    EXPECT_FALSE(document->GetOutputFileName().IsOk());
    EXPECT_EQ(document->GetFileExistsAction(), kFileExistsSkip);
    EXPECT_FALSE(document->IsSet(kSlotPixelWidth));
    EXPECT_EQ(document->GetUnit(kSlotPixelWidth), kUnitNone);
    EXPECT_EQ(document->GetMode(), kSizeModeReset);
    EXPECT_EQ(document->GetLastEditedSlot(), 0);
    // The file name is gone by now, yet the description read when the file was opened is still
    // there.
    EXPECT_TRUE(document->GetDocumentImage().IsOk());
}

TEST_F(DocumentTest, ACopyTakesTheDocumentButNotTheSelectionOrTheFailureTime)
{
    const std::string path = Rgb("a.tif", 6, 4);
    auto original = Open(path);
    TestSelection owner;
    original->SetOwner(&owner);
    original->SetWidth(kUnitPercent, 150);
    original->SetPrintHeight(kUnitMillimetre, 30);
    original->SetMode(kSizeModeFree);
    original->SetOutputFormat("png");
    original->SetOutputFileName(wxFileName(W(folder.File("out.png"))));
    original->SetFileExistsAction(kFileExistsUniqueName);
    original->SetSelectionRect(ImageRect(DoubleRect(0.1, 0.1, 0.5, 0.5)));
    original->GetFilter()->SetSettingValue(1, 3.5f);
    ImageTransform& transform = original->GetSourceImage()->GetTransform();
    // The right half of 6 x 4 pixels is 3 x 4, and the quarter turn makes it 4 wide and 3 high, so
    // a copy that lost either step would show another view.
    transform.SetRelativeCrop(FloatRect(0.5f, 0, 0.5f, 1));
    transform.Rotate(1, true);

    FilterDoc copy(*original);
    // The owner pointer is copied as it stands, so a change to the copy marks the same selection;
    // the selection rectangle is what stays behind.
    EXPECT_EQ(copy.GetOwner(), &owner);
    ASSERT_TRUE(copy.GetFilter());
    // A method of its own: settings changed in the copy leave the original alone.
    EXPECT_NE(copy.GetFilter(), original->GetFilter());
    EXPECT_EQ(copy.GetFilter()->GetId(), original->GetFilter()->GetId());
    EXPECT_FLOAT_EQ(copy.GetFilter()->GetSettingValue(1), 3.5f);
    EXPECT_EQ(copy.GetFilename(), original->GetFilename());
    EXPECT_EQ(copy.GetOutputPath(), original->GetOutputPath());
    EXPECT_EQ(copy.GetOutputFormat(), "png");
    EXPECT_EQ(copy.GetFileExistsAction(), kFileExistsUniqueName);
    EXPECT_EQ(copy.GetMode(), kSizeModeFree);
    EXPECT_DOUBLE_EQ(copy.GetValue(kSlotPixelWidth), 150);
    EXPECT_EQ(copy.GetUnit(kSlotPixelWidth), kUnitPercent);
    EXPECT_DOUBLE_EQ(copy.GetValue(kSlotPrintHeight), 30);
    EXPECT_FALSE(copy.GetSelectionRect().IsDefined());
    EXPECT_EQ(copy.GetCommandLine(), original->GetCommandLine());

    // Its own image object over the same file, showing the same view.
    DocumentImage* image = copy.GetSourceImage();
    EXPECT_NE(image, original->GetSourceImage());
    EXPECT_EQ(image->GetTransform().GetOrientation(), transform.GetOrientation());
    EXPECT_EQ(ViewPixels(*image), ViewPixels(*original->GetSourceImage()));

    // A copy of a document that never opened a file asks for nothing.
    ErrorLogCatcher log;
    FilterDoc blank;
    FilterDoc blankCopy(blank);
    EXPECT_FALSE(blankCopy.GetDocumentImage().IsOk());
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DocumentTest, ModifyingADocumentMarksItsOwner)
{
    TestSelection owner;
    FilterDoc document;
    document.SetOwner(&owner);
    document.Modify(false);
    EXPECT_FALSE(owner.IsModified());
    document.Modify(true);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(owner.IsModified());
    // Clearing the flag leaves the owner as it is.
    document.Modify(false);
    // The owner can hold other documents that are still changed, so one cleared document says
    // nothing about the whole.
    EXPECT_FALSE(document.IsModified());
    EXPECT_TRUE(owner.IsModified());
}

TEST_F(DocumentTest, DeletingAllViewsLetsGoOfThemWithoutClosingThem)
{
    auto document = std::make_unique<FilterDoc>();
    // A local object, so deleting it as the toolkit's own DeleteAllViews does would be an error;
    // the document has to detach it and no more.
    RecordingView view;
    view.SetDocument(document.get());
    ASSERT_EQ(document->GetFirstView(), &view);
    // No document manager lists the document, so it stays alive.
    EXPECT_TRUE(document->DeleteAllViews());
    EXPECT_TRUE(document->GetViews().empty());
    EXPECT_EQ(view.GetDocument(), nullptr);
    // The document can go before the view because the view no longer points to it.
    document.reset();
}

// Counts its deletions.
class CountedDocument : public FilterDoc {
public:
    explicit CountedDocument(int& deleted) : m_deleted(deleted) {}
    ~CountedDocument() override { ++m_deleted; }

private:
    // Belongs to the test and must outlive the document, whose destructor writes to it.
    int& m_deleted;
};

TEST_F(DocumentTest, DeletingAllViewsDeletesADocumentItsManagerLists)
{
    int deleted = 0;
    // With false the manager skips Initialize and so creates no file history; the test needs its
    // document list alone.
    wxDocManager manager(0, false);
    // A bare pointer because DeleteAllViews deletes the document once its last view is gone; a
    // smart pointer would delete it again.
    auto* document = new CountedDocument(deleted);
    manager.AddDocument(document);
    RecordingView view;
    view.SetDocument(document);
    EXPECT_TRUE(document->DeleteAllViews());
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(view.GetDocument(), nullptr);
    EXPECT_TRUE(manager.GetDocuments().IsEmpty());
}

// ---- Opening, and the memory of a failure -------------------------------------------

TEST_F(DocumentTest, OpeningAFileDescribesItAndNamesTheOutput)
{
    const std::string path = Rgb("photo.tif", 6, 4);
    ResampleJobMain document;
    ASSERT_TRUE(document.OpenFile(W(path)));
    EXPECT_EQ(document.GetFilename(), W(path));
    // Until another name is set the output is the source file itself, which is why it already
    // exists.
    EXPECT_EQ(document.GetOutputPath(), W(path));
    EXPECT_TRUE(document.OutputFileExists());
    EXPECT_EQ(document.GetDefaultOutputName().GetFullPath(), "photo.tif");
    DocumentImage* image = document.GetSourceImage();
    EXPECT_TRUE(image->IsOk());
    EXPECT_EQ(image->GetWidth(), 6);
    EXPECT_EQ(image->GetHeight(), 4);
    EXPECT_EQ(document.GetSourcePixelFormat().GetBitsPerPixel(), 24);
    EXPECT_EQ(document.GetFilePixelFormat().GetBitsPerPixel(), 24);
    // The same object on every call: a job's pointer stays valid.
    EXPECT_EQ(document.GetSourceImage(), image);

    document.SetOutputFileName(wxFileName(W(folder.File("missing.png"))));
    EXPECT_FALSE(document.OutputFileExists());
}

TEST_F(DocumentTest, OutputFormatsLoseOneLeadingPoint)
{
    struct Case {
        const char* given;
        const char* stored;
    } cases[] = {{".jpg", "jpg"}, {"jpg", "jpg"}, {"..tif", ".tif"}, {"", ""}};
    FilterDoc document;
    for (const Case& c : cases) {
        // One document takes all the values in turn, and at most one leading point is cut each
        // time: "..tif" keeps its second one.
        document.SetOutputFormat(c.given);
        EXPECT_EQ(document.GetOutputFormat(), c.stored) << c.given;
    }
}

TEST_F(DocumentTest, AFailedOpenIsNotRetriedUntilTheFileChanges)
{
    const std::string path = folder.File("broken.tif");
    WriteBytes(path, "this is not an image");
    // A fixed time keeps the test independent of the clock: a rewrite within the file system's
    // time step could otherwise pass for an unchanged file.
    ASSERT_TRUE(SetFileTime(path, 1000000000));

    ResampleJobMain document;
    {
        ErrorLogCatcher log;
        EXPECT_FALSE(document.OpenFile(W(path)));
        EXPECT_TRUE(log.Logged("Could not open file"));
    }
    // The failure is remembered together with the file's time, 1000000000, and counts as known
    // while the file on disk still shows it.
    EXPECT_TRUE(document.HasKnownOpenFailure());
    EXPECT_EQ(document.GetFileTime(), wxDateTime(static_cast<time_t>(1000000000)));
    {
        // Every try logs its failure: none is made while the file stays.
        ErrorLogCatcher log;
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(document.GetSourceImage()->IsOk());
        EXPECT_FALSE(document.ReloadSourceInfo());
        EXPECT_TRUE(log.Errors().empty());
    }

    // Rewritten as an image, with a new time: tried again, and it opens.
    ASSERT_TRUE(WriteRgbTiff(path, 5, 3));
    ASSERT_TRUE(SetFileTime(path, 1000000100));
    // The time is now 100 seconds later than the remembered one, so the failure stops counting
    // before anything tries to open the file; the next GetSourceImage then does.
    EXPECT_FALSE(document.HasKnownOpenFailure());
    DocumentImage* image = document.GetSourceImage();
    ASSERT_TRUE(image->IsOk());
    EXPECT_EQ(image->GetWidth(), 5);
}

TEST_F(DocumentTest, OpeningAgainForgetsAFailureAndAFileThatGoesIsTriedAgain)
{
    const std::string path = folder.File("later.tif");
    ResampleJobMain document;
    {
        ErrorLogCatcher log;
        EXPECT_FALSE(document.OpenFile(W(path)));
    }
    // A file whose time could not be read stays failed.
    EXPECT_FALSE(document.GetFileTime().IsValid());
    EXPECT_TRUE(document.HasKnownOpenFailure());

    ASSERT_TRUE(WriteRgbTiff(path, 4, 4));
    // With no time remembered there is nothing to compare, so the new file goes unnoticed here; an
    // explicit OpenFile clears the failure and tries again.
    EXPECT_TRUE(document.HasKnownOpenFailure());
    EXPECT_TRUE(document.OpenFile(W(path)));
    EXPECT_FALSE(document.HasKnownOpenFailure());
    EXPECT_TRUE(document.GetSourceImage()->IsOk());
}

TEST_F(DocumentTest, ADescriptionThatCannotBeReadAgainEmptiesTheImage)
{
    const std::string path = Rgb("gone.tif", 4, 4);
    ResampleJobMain document;
    ASSERT_TRUE(document.OpenFile(W(path)));
    WriteBytes(path, "garbage");
    ErrorLogCatcher log;
    EXPECT_FALSE(document.ReloadSourceInfo());
    EXPECT_TRUE(log.Logged("Could not open file"));
    // The earlier good description isn't kept as a fallback, so a caller must check the image
    // again after a failed reload.
    EXPECT_FALSE(document.GetSourceImage()->IsOk());
    EXPECT_TRUE(document.HasKnownOpenFailure());
}

// ---- Output sizes over the document's source ------------------------------------------

TEST_F(DocumentTest, OutputSizesUseTheOrientedCropOfTheSource)
{
    auto document = Open(Blank("a.tif", 400, 300, 100));
    // Width 200 % of 400 is 800, and the height follows at 600. The resolution stays the source's
    // 100 dpi, which gives 800 / 100 = 8 by 6 inches.
    document->SetWidth(kUnitPercent, 200);
    document->MakeProportional();
    EXPECT_EQ(document->GetMode(), kSizeModeHeightFollows);
    uint32_t width = 0, height = 0;
    document->GetOutputPixelSize(width, height);
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 600u);
    double percentX = 0, percentY = 0;
    document->GetOutputScale(percentX, percentY);
    EXPECT_DOUBLE_EQ(percentX, 200);
    EXPECT_DOUBLE_EQ(percentY, 200);
    double resolution = 0;
    document->GetOutputResolution(&resolution, kUnitPixelsPerInch);
    EXPECT_DOUBLE_EQ(resolution, 100);
    double printWidth = 0, printHeight = 0;
    document->GetOutputPrintSize(&printWidth, kUnitInch, &printHeight, kUnitInch);
    EXPECT_DOUBLE_EQ(printWidth, 8);
    EXPECT_DOUBLE_EQ(printHeight, 6);
    double pixelWidth = 0, pixelHeight = 0;
    document->GetOutputPixelDimensions(&pixelWidth, kUnitPixels, &pixelHeight, kUnitPercent);
    EXPECT_DOUBLE_EQ(pixelWidth, 800);
    EXPECT_DOUBLE_EQ(pixelHeight, 200);

    // A crop and a turn: the output follows the cropped, turned source.
    ImageTransform& transform = document->GetSourceImage()->GetTransform();
    // Half the width leaves 200 x 300, the turn makes it 300 x 200, and 200 % of that is 600 x
    // 400. The sizes are worked out at each call, so the document needs no notice of the changed
    // transform.
    transform.SetRelativeCrop(FloatRect(0, 0, 0.5f, 1));
    transform.Rotate(1, false);
    document->GetOutputPixelSize(width, height);
    EXPECT_EQ(width, 600u);
    EXPECT_EQ(height, 400u);
}

TEST_F(DocumentTest, LargeOutputsBeginAbove65500Pixels)
{
    // The limit is static and holds for every document, so the old value is kept and put back at
    // the end for the tests that follow.
    const double previous = amSizeSettings::GetMaxOutputDimension();
    amSizeSettings::SetMaxOutputDimension(kApplicationMaxOutputDimension);
    auto document = Open(Blank("a.tif", 10, 10));
    document->SetWidth(kUnitPixels, 65500);
    document->SetHeight(kUnitPixels, 10);
    document->SetMode(kSizeModeFree);
    EXPECT_FALSE(document->IsLargeOutput());
    document->SetWidth(kUnitPixels, 65501);
    EXPECT_TRUE(document->IsLargeOutput());
    amSizeSettings::SetMaxOutputDimension(static_cast<uint32_t>(previous));
}

TEST_F(DocumentTest, CropModeLocksTheCropToTheOutputsAspect)
{
    auto document = Open(Blank("a.tif", 400, 300));
    document->SetWidth(kUnitPixels, 200);
    document->SetHeight(kUnitPixels, 200);
    const ImageTransform& transform = document->GetSourceImage()->GetTransform();
    // 200 : 200 locks the crop at an aspect of 1, and the largest such crop in 400 x 300 is 300 x
    // 300.
    document->SetMode(kSizeModeCrop);
    EXPECT_DOUBLE_EQ(transform.GetAspect(), 1.0);
    EXPECT_EQ(document->GetSourceImage()->GetCroppedSize(), CropSize(300, 300));
    // A size change is followed by UpdateCropAspect.
    document->SetWidth(kUnitPixels, 300);
    document->UpdateCropAspect();
    EXPECT_DOUBLE_EQ(transform.GetAspect(), 1.5);
    document->SetMode(kSizeModeFree);
    // Zero or a negative aspect means no lock; leaving crop mode also gives the whole image back.
    EXPECT_LE(transform.GetAspect(), 0);
    EXPECT_EQ(document->GetSourceImage()->GetCroppedSize(), CropSize(400, 300));
}

TEST_F(DocumentTest, TheMainDocumentKeepsWidthAndHeightInOneUnit)
{
    ResampleJobMain main;
    FilterDoc copy;
    for (FilterDoc* document : {static_cast<FilterDoc*>(&main), &copy}) {
        document->SetHeight(kUnitPixels, 50);
        document->SetWidth(kUnitPercent, 150);
        document->SetPrintHeight(kUnitMillimetre, 20);
        document->SetPrintWidth(kUnitNone, 7);
    }
    // A later unit wins for both sides without converting the other number: the height of 50
    // pixels becomes 50 percent. A call with kUnitNone takes the unit of the other side instead,
    // so the print width of 7 is in millimetres.
    EXPECT_EQ(main.GetUnit(kSlotPixelWidth), kUnitPercent);
    EXPECT_EQ(main.GetUnit(kSlotPixelHeight), kUnitPercent);
    EXPECT_DOUBLE_EQ(main.GetValue(kSlotPixelHeight), 50);
    EXPECT_EQ(main.GetUnit(kSlotPrintWidth), kUnitMillimetre);
    EXPECT_EQ(main.GetUnit(kSlotPrintHeight), kUnitMillimetre);
    EXPECT_DOUBLE_EQ(main.GetValue(kSlotPrintWidth), 7);

    EXPECT_EQ(copy.GetUnit(kSlotPixelWidth), kUnitPercent);
    EXPECT_EQ(copy.GetUnit(kSlotPixelHeight), kUnitPixels);
    EXPECT_EQ(copy.GetUnit(kSlotPrintWidth), kUnitNone);
    EXPECT_EQ(copy.GetUnit(kSlotPrintHeight), kUnitMillimetre);

    // Through the unit-routing setters as well.
    main.SetHeightByUnit(kUnitInch, 3);
    // An inch is a print unit, so the height goes to the print slot and moves the print width from
    // millimetres to inches.
    EXPECT_EQ(main.GetUnit(kSlotPrintWidth), kUnitInch);
}

// ---- The command text ------------------------------------------------------------------

TEST_F(DocumentTest, TheCommandTextNamesSourceTransformSizeAndMethod)
{
    const std::string path = Blank("photo.tif", 400, 300);
    const std::string quoted = "-i \"" + path + "\"";
    const std::string lanczos = " -m lanczos -s \"-in 1 -ra 2.5\"";

    // Nothing but the source and the method.
    auto plain = Open(path);
    // The settings are written out though nobody changed them, so the text doesn't depend on the
    // method's starting values.
    EXPECT_EQ(plain->GetCommandLine().utf8_string(), quoted + lanczos);
    EXPECT_EQ(GetDocumentCommandLine(*plain), plain->GetCommandLine());

    // Turned once to the right, then given a width of 200 %.
    auto turned = Open(path, "bilinear");
    ASSERT_TRUE(turned->RotateRight(nullptr));
    turned->SetWidth(kUnitPercent, 200);
    // The angle is written in degrees with two decimals, so one quarter turn reads 90.00, and the
    // transform comes before the size.
    EXPECT_EQ(turned->GetCommandLine().utf8_string(),
              quoted + " --rotate=\"90.00\" -w 200% -m bilinear -s \"-in 1 -ra 2.5\"");

    // Crop, mirror and two sizes; without a method no method part and no
    // blank at the end.
    auto cropped = Open(path, nullptr);
    ASSERT_TRUE(cropped->Crop(ImageRect(DoubleRect(0.5, 0, 0.5, 1)), false));
    ASSERT_TRUE(cropped->FlipHorizontal(nullptr));
    cropped->SetWidth(kUnitPixels, 1600);
    cropped->SetPrintHeight(kUnitCentimetre, 12.5);
    // The pixel height and the print width were not set and so don't appear, though both could be
    // worked out from the source.
    EXPECT_EQ(cropped->GetCommandLine().utf8_string(),
              quoted + " --crop=\"0.5;0;0.5;1\" --fliphorz -w 1600pixels -printh 12.5cm");

    FilterDoc empty;
    EXPECT_EQ(empty.GetCommandLine(), "-i \"\"");
}

// ---- The preview key -------------------------------------------------------------------

TEST_F(DocumentTest, ThePreviewKeyFollowsEverythingThatDecidesThePreview)
{
    const std::string path = Rgb("a.tif", 40, 30);
    // A second file with an image of the same size, so that the path case isn't decided by other
    // dimensions.
    const std::string twin = folder.File("b.tif");
    ASSERT_TRUE(WriteRgbTiff(twin, 40, 30));
    auto base = Open(path);
    base->SetWidth(kUnitPercent, 200);
    base->MakeProportional();
    const FloatRect source(0, 0, 20, 15);
    const IntRect destination(0, 0, 40, 30);
    const uint32_t key = base->GetPreviewCacheKey(source, destination);
    // Stable, and the same for the copy a preview pass works on.
    EXPECT_EQ(base->GetPreviewCacheKey(source, destination), key);
    EXPECT_EQ(FilterDoc(*base).GetPreviewCacheKey(source, destination), key);

    // A case changes either the document through apply or one of the two rectangles, so a key that
    // ignores that one input fails under its name.
    struct Change {
        const char* what;
        std::function<void(FilterDoc&)> apply;
        FloatRect source;
        IntRect destination;
    };
    const Change changes[] = {
        {"method", [this](FilterDoc& d) { d.SetFilter(Create("bilinear").get()); }, source, destination},
        {"settings", [](FilterDoc& d) { d.GetFilter()->SetSettingValue(1, 2.0f); }, source, destination},
        {"source rectangle", [](FilterDoc&) {}, FloatRect(0.5f, 0, 20, 15), destination},
        {"destination rectangle", [](FilterDoc&) {}, source, IntRect(0, 1, 40, 30)},
        {"flip", [](FilterDoc& d) { d.GetSourceImage()->GetTransform().Rotate(0, true); }, source, destination},
        {"rotation", [](FilterDoc& d) { d.GetSourceImage()->GetTransform().Rotate(2, false); }, source,
         destination},
        {"aspect lock", [](FilterDoc& d) { d.GetSourceImage()->GetTransform().SetAspect(2); }, source,
         destination},
        {"crop", [](FilterDoc& d) { d.GetSourceImage()->GetTransform().SetRelativeCrop(FloatRect(0, 0, 1, 0.5f)); },
         source, destination},
        {"output size", [](FilterDoc& d) { d.SetWidth(kUnitPercent, 300); }, source, destination},
        {"path", [&](FilterDoc& d) { ASSERT_TRUE(d.OpenFile(W(twin))); }, source, destination},
    };
    for (const Change& change : changes) {
        // A fresh copy per case, so that changes don't add up; the check above showed that an
        // unchanged copy has the same key.
        FilterDoc changed(*base);
        change.apply(changed);
        EXPECT_NE(changed.GetPreviewCacheKey(change.source, change.destination), key) << change.what;
    }

    // Crops of the same size at two places: the same output, other pixels.
    FilterDoc left(*base), right(*base);
    // Both crops are 20 x 30 pixels, giving equal sizes and equal rectangles, so a key made from
    // sizes alone would show the left half for the right.
    left.GetSourceImage()->GetTransform().SetRelativeCrop(FloatRect(0, 0, 0.5f, 1));
    right.GetSourceImage()->GetTransform().SetRelativeCrop(FloatRect(0.5f, 0, 0.5f, 1));
    EXPECT_NE(left.GetPreviewCacheKey(source, destination), right.GetPreviewCacheKey(source, destination));

    // The file on disk: its modification time, then its size at the same
    // time.
    ASSERT_TRUE(SetFileTime(path, 1200000000));
    const uint32_t before = base->GetPreviewCacheKey(source, destination);
    ASSERT_TRUE(SetFileTime(path, 1200000001));
    const uint32_t touched = base->GetPreviewCacheKey(source, destination);
    EXPECT_NE(touched, before);
    ASSERT_TRUE(WriteRgbTiff(path, 41, 30));
    // Writing the file gave it a new time; setting the old one back leaves its size as the
    // difference.
    ASSERT_TRUE(SetFileTime(path, 1200000001));
    EXPECT_NE(base->GetPreviewCacheKey(source, destination), touched);
}

// ---- Summaries and method lookup -------------------------------------------------------

TEST_F(DocumentTest, TheSizeSummaryDescribesWhatWasAskedFor)
{
    const std::string path = Blank("a.tif", 400, 300);
    struct Case {
        const char* what;
        std::function<void(FilterDoc&)> set;
        const char* summary;
    };
    const Case cases[] = {
        {"nothing", [](FilterDoc&) {}, "100%"},
        {"pixel width, height follows",
         [](FilterDoc& d) {
             d.SetWidth(kUnitPixels, 1600);
             d.MakeProportional();
         },
         "1600 pixels x 1200 pixels"},
        {"percent width", [](FilterDoc& d) { d.SetWidth(kUnitPercent, 50); }, "50%"},
        {"print width with resolution",
         [](FilterDoc& d) {
             d.SetPrintWidth(kUnitInch, 10);
             // Horizontal resolution alone is enough for the @ part; the height is 10 x 300 / 400
             // = 7.5 inches.
             d.SetValue(kSlotDensityX, kUnitPixelsPerInch, 300);
             d.MakeProportional();
         },
         "10 inch x 7.5 inch @ 300 dpi"},
        {"resolution alone", [](FilterDoc& d) { d.SetValue(kSlotDensityX, kUnitPixelsPerCm, 118.11); }, "118.11 dpcm"},
        {"resolution percent", [](FilterDoc& d) { d.SetValue(kSlotDensityX, kUnitDensityPercent, 50); }, "50%"},
        {"both sides in their own units",
         [](FilterDoc& d) {
             // Without MakeProportional nothing ties the sides together, so each is shown in the
             // unit it was given.
             d.SetWidth(kUnitPixels, 1000);
             d.SetPrintHeight(kUnitMillimetre, 20);
         },
         "1000 pixels x 20 mm"},
        {"decimals",
         [](FilterDoc& d) {
             // 12.3456789 x 300 / 400 = 9.25925..., and at most four decimals are shown, rounded.
             d.SetPrintWidth(kUnitMillimetre, 12.3456789);
             d.MakeProportional();
         },
         "12.3457 mm x 9.2593 mm"},
        {"percent with decimals", [](FilterDoc& d) { d.SetHeight(kUnitPercent, 1.5); }, "1.5%"},
    };
    for (const Case& c : cases) {
        // A new document per case, since a slot set earlier would stay set and show up in the next
        // summary.
        FilterDoc document;
        ASSERT_TRUE(document.OpenFile(W(path)));
        c.set(document);
        EXPECT_EQ(document.GetSizeSummary().utf8_string(), c.summary) << c.what;
    }
}

TEST_F(DocumentTest, TheMethodSummaryNamesAMatchingPresetOrTheValues)
{
    FilterDoc document;
    EXPECT_TRUE(document.GetMethodSummary().empty());

    document.SetFilter(Create("lanczos").get());
    EXPECT_EQ(document.GetMethodSummary(), "Lanczos (With Unsharp masking)");
    // 1.25 matches no preset, so the summary changes from the preset's name to the list of values.
    document.GetFilter()->SetSettingValue(1, 1.25f);
    EXPECT_EQ(document.GetMethodSummary(), "Lanczos(in:1.25, ra:2.5)");
    // A switched-off group, with values that no preset has.
    document.GetFilter()->SetSettingState(0, kSettingOff);
    EXPECT_EQ(document.GetMethodSummary(), "Lanczos(nousm:Yes, in:1.25, ra:2.5)");

    // Check boxes say yes or no; headers without a switch say nothing.
    document.SetFilter(Create("lattix").get());
    // Setting 4 is moved to 6 first, so that no preset matches and the values are listed; setting
    // 7 is the check box, shown as yes or no.
    document.GetFilter()->SetSettingValue(4, 6);
    EXPECT_EQ(document.GetMethodSummary(), "Lattix(in:1, ra:2.5, de:6, st:50, se:40, aa:No)");
    document.GetFilter()->SetSettingValue(7, 1);
    EXPECT_EQ(document.GetMethodSummary(), "Lattix(in:1, ra:2.5, de:6, st:50, se:40, aa:Yes)");

    // Translated preset names.
    SetUILanguage(7);
    document.SetFilter(Create("lanczos").get());
    EXPECT_EQ(document.GetMethodSummary(), "Lanczos (" + TranslateText("With Unsharp masking") + ")");
    // Without a real translation the comparison above would hold for English text too, so the two
    // are shown to differ.
    EXPECT_NE(TranslateText("With Unsharp masking"), "With Unsharp masking");
    // The language is shared by all tests, and the other summaries here expect English.
    SetUILanguage(0);
}

TEST_F(DocumentTest, MethodsAreFoundByKeyOrNameIgnoringCase)
{
    const int lanczos = FindFilterIndexById(Method("lanczos").GetId());
    // Stops here when the method is missing: -1 on both sides would make the lookups below agree
    // without finding anything.
    ASSERT_GE(lanczos, 0);
    EXPECT_EQ(FilterDoc::FindFilterIndex("lanczos"), lanczos);
    EXPECT_EQ(FilterDoc::FindFilterIndex("LANCZOS"), lanczos);
    EXPECT_EQ(FilterDoc::FindFilterIndex("Nearest neighbour"), FindFilterIndexById(Method("nn").GetId()));
    EXPECT_EQ(FilterDoc::FindFilterIndex("NN"), FindFilterIndexById(Method("nn").GetId()));
    // The hyphen isn't part of the key catmullrom, so this one is found by its name, with the case
    // ignored.
    EXPECT_EQ(FilterDoc::FindFilterIndex("catmull-rom"), FindFilterIndexById(Method("catmullrom").GetId()));
    EXPECT_EQ(FilterDoc::FindFilterIndex("no such method"), -1);
    EXPECT_EQ(FilterDoc::FindFilterIndex(""), -1);
}

} // namespace
