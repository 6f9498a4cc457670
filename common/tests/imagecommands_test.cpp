/*
 * Drives the undoable image commands of a document (turns, flips, crops) and the two that cannot
 * be undone, reset and reload. Most tests open a small generated image, call a method such as
 * RotateRight or Crop, and compare the pixels of the view, the size slots or the hints before and
 * after it. Undo and redo go through the processor the document hands out, so those tests cover
 * both the command and its place in the history. The render stop query and the interface language
 * are settings outside the document, so the fixture puts them back after each test.
 */
#include "common/imagecommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/filterregistry.h"
#include "common/previewcache.h"
#include "common/tests/documenttesting.h"
#include "common/tests/memoryaccessor.h"
#include "foundation/translate.h"

namespace {

// The two codes differ by the size hint. A change sent to all views carries it, while a flip
// started from one view does not, because that view is told alone.
constexpr int32_t kAllViewsCode = kHintPreviewOutdated | kHintImageChanged | kHintSizeChanged;
constexpr int32_t kOneViewCode = kHintPreviewOutdated | kHintImageChanged;
constexpr int kGerman = 7;

// In wxWidgets menu texts a tab separates the label from the shortcut. The expected texts below
// are a translated label plus this untranslated tail.
const wxString kUndoKey = "\tCtrl+Z";
const wxString kRedoKey = "\tCtrl+Y";

// Sets every slot to a distinct value and unit.
void SetAllSlots(FilterDoc& document)
{
    // Width and height differ in both value and unit, so a turn that swaps the values but forgets
    // the units, or mixes up two pairs, shows in the comparison.
    document.SetValue(kSlotPixelWidth, kUnitPixels, 2000);
    document.SetValue(kSlotPixelHeight, kUnitPercent, 50);
    document.SetValue(kSlotPrintWidth, kUnitInch, 8);
    document.SetValue(kSlotPrintHeight, kUnitMillimetre, 90);
    document.SetValue(kSlotDensityX, kUnitPixelsPerInch, 300);
    document.SetValue(kSlotDensityY, kUnitPixelsPerCm, 40);
}

// A copy of all size slots and the mode, taken by value, so that it can be compared with the
// document after commands have changed it.
struct SlotState {
    double values[kSizeSlotCount];
    int units[kSizeSlotCount];
    int mode;

    explicit SlotState(const FilterDoc& d) : mode(d.GetMode())
    {
        for (int i = 0; i < kSizeSlotCount; ++i) {
            values[i] = d.GetValue(i);
            units[i] = d.GetUnit(i);
        }
    }
    bool operator==(const SlotState& o) const
    {
        // Compared exactly, without a tolerance: an undo has to bring back the stored numbers
        // themselves, not recompute them with a rounding error.
        for (int i = 0; i < kSizeSlotCount; ++i)
            if (values[i] != o.values[i] || units[i] != o.units[i])
                return false;
        return mode == o.mode;
    }
};

class ImageCommandTest : public DocumentTest {
protected:
    // The resets stand here rather than at the end of the tests because a failed ASSERT leaves a
    // test at once. Without them a stop query or German texts would leak into the next test. The
    // base class is torn down last.
    void TearDown() override
    {
        SetRenderStopQuery(nullptr);
        SetUILanguage(0);
        DocumentTest::TearDown();
    }
};

// ---- Turns and flips -------------------------------------------------------------------

TEST_F(ImageCommandTest, RotateRightThenUndoRestoresPixelsSizeAndSettings)
{
    // Unequal sides make a turn visible in the size too: 7 x 4 becomes 4 x 7.
    auto document = Open(Rgb("a.tif", 7, 4));
    SetAllSlots(*document);
    // The mode names an axis, so a turn has to swap it as well: height-follows becomes
    // width-follows, and the undo must turn it back.
    document->SetMode(kSizeModeHeightFollows);
    DocumentImage* image = document->GetSourceImage();
    const PixelGrid original = ViewPixels(*image);
    const SlotState before(*document);

    ASSERT_TRUE(document->RotateRight(nullptr));
    EXPECT_EQ(image->GetCroppedSize(), CropSize(4, 7));
    EXPECT_EQ(ViewPixels(*image), TurnRight(original));
    EXPECT_EQ(document->GetMode(), kSizeModeWidthFollows);
    // Each pair of slots trades places, value and unit together. The width now holds the old
    // height, 50 percent, the height holds the old 2000, and the horizontal density has the
    // vertical one's unit.
    EXPECT_DOUBLE_EQ(document->GetValue(kSlotPixelWidth), 50);
    EXPECT_EQ(document->GetUnit(kSlotPixelWidth), kUnitPercent);
    EXPECT_DOUBLE_EQ(document->GetValue(kSlotPixelHeight), 2000);
    EXPECT_EQ(document->GetUnit(kSlotDensityX), kUnitPixelsPerCm);

    knCommandProcessor* processor = document->GetImageCommandProcessor();
    ASSERT_TRUE(processor->Undo());
    EXPECT_EQ(image->GetTransform().GetOrientation(), kOrientNormal);
    EXPECT_EQ(image->GetCroppedSize(), CropSize(7, 4));
    EXPECT_EQ(ViewPixels(*image), original);
    EXPECT_TRUE(SlotState(*document) == before);

    // Redo turns it again; Rotate Left undoes it too.
    ASSERT_TRUE(processor->Redo());
    EXPECT_EQ(ViewPixels(*image), TurnRight(original));
    // This is a new command, not an undo. The opposite turn swaps the slots and the mode a second
    // time, which gives the state from before the first turn.
    ASSERT_TRUE(document->RotateLeft(nullptr));
    EXPECT_EQ(ViewPixels(*image), original);
    EXPECT_TRUE(SlotState(*document) == before);
}

TEST_F(ImageCommandTest, FlipsMirrorThePictureAsTheUserSeesIt)
{
    const std::string path = Rgb("a.tif", 5, 3);
    // Four turns, with and without a mirror, times two flips makes 16 cases. Each opens the file
    // afresh, so no orientation carries over.
    for (int turns = 0; turns < 4; ++turns) {
        for (bool mirrored : {false, true}) {
            for (bool horizontal : {true, false}) {
                SCOPED_TRACE(testing::Message() << "turns " << turns << " mirrored " << mirrored << " horizontal "
                                                << horizontal);
                auto document = Open(path);
                DocumentImage* image = document->GetSourceImage();
                // The starting orientation is set on the transform directly, so the history holds
                // nothing but the flip. The test therefore also has to reset the line cache itself
                // before it reads the view.
                image->GetTransform().Rotate(turns, mirrored);
                image->ResetLineCache();
                const PixelGrid seen = ViewPixels(*image);
                const int code = image->GetTransform().GetOrientation();

                ASSERT_TRUE(horizontal ? document->FlipHorizontal(nullptr) : document->FlipVertical(nullptr));
                EXPECT_EQ(ViewPixels(*image), horizontal ? MirrorLeftRight(seen) : MirrorTopBottom(seen));
                // Either flip toggles the mirror flag. A vertical flip is a horizontal one plus a
                // half turn, so flipping an already mirrored image clears the flag.
                EXPECT_NE(image->GetTransform().IsFlipped(), mirrored);
                ASSERT_TRUE(document->GetImageCommandProcessor()->Undo());
                EXPECT_EQ(image->GetTransform().GetOrientation(), code);
                EXPECT_EQ(ViewPixels(*image), seen);
            }
        }
    }
}

TEST_F(ImageCommandTest, AFlipOfAnImageTurnedOnceTurnsItTwoMore)
{
    auto document = Open(Blank("a.tif", 40, 30));
    ASSERT_TRUE(document->RotateRight(nullptr));
    ASSERT_TRUE(document->FlipHorizontal(nullptr));
    const ImageTransform& t = document->GetSourceImage()->GetTransform();
    // Mirroring left to right after one right turn gives the same picture as mirroring first and
    // then turning right three times. One quarter turn therefore becomes three when the flag is
    // set.
    EXPECT_EQ(t.GetQuarterTurns(), 3);
    EXPECT_TRUE(t.IsFlipped());
    // A flip leaves the size settings alone.
    EXPECT_EQ(document->GetMode(), kSizeModeReset);
}

TEST_F(ImageCommandTest, TheSelectionStaysOnThePartOfThePicture)
{
    auto document = Open(Blank("a.tif", 40, 20));
    // The left quarter of the view, full height.
    document->SetSelectionRect(ImageRect(DoubleRect(0, 0, 0.25, 1)));
    ASSERT_TRUE(document->RotateRight(nullptr));
    // Turned right, the source's left side is the view's top.
    ImageRect s = document->GetSelectionRect();
    EXPECT_TRUE(s.IsDefined());
    // The rectangle is in fractions of the view. The strip x 0 to 0.25 over the full height
    // becomes y 0 to 0.25 over the full width, so width and height trade places.
    EXPECT_FLOAT_EQ(s.x, 0);
    EXPECT_FLOAT_EQ(s.y, 0);
    EXPECT_FLOAT_EQ(s.width, 1);
    EXPECT_FLOAT_EQ(s.height, 0.25f);
    ASSERT_TRUE(document->FlipVertical(nullptr));
    s = document->GetSelectionRect();
    // A vertical flip moves the top edge to 1 - y - height, here 1 - 0 - 0.25 = 0.75. The height
    // does not change.
    EXPECT_FLOAT_EQ(s.y, 0.75f);
    EXPECT_FLOAT_EQ(s.height, 0.25f);
    // A reset maps it back onto the source: the left quarter again (seen
    // through the mirror the flip left).
    ASSERT_TRUE(document->ResetImage());
    s = document->GetSelectionRect();
    EXPECT_FLOAT_EQ(s.width, 0.25f);
    EXPECT_FLOAT_EQ(s.height, 1);
    // A crop forgets it.
    ASSERT_TRUE(document->Crop(ImageRect(DoubleRect(0, 0, 0.5, 0.5)), true));
    EXPECT_FALSE(document->GetSelectionRect().IsDefined());
}

// ---- Crops -----------------------------------------------------------------------------

TEST_F(ImageCommandTest, CropKeepsTheScaleAndCropExtendKeepsTheSize)
{
    const std::string path = Blank("a.tif", 2000, 1000);
    for (bool keepScale : {true, false}) {
        SCOPED_TRACE(keepScale ? "Crop" : "Crop-Extend");
        auto document = Open(path);
        // A fixed pixel size in free mode, so that neither side is derived from the other and the
        // effect of the crop on each can be told apart.
        document->SetWidth(kUnitPixels, 2000);
        document->SetHeight(kUnitPixels, 1000);
        document->SetMode(kSizeModeFree);
        ASSERT_TRUE(document->Crop(ImageRect(DoubleRect(0, 0, 0.5, 1)), keepScale));
        DocumentImage* image = document->GetSourceImage();
        EXPECT_EQ(image->GetCroppedSize(), CropSize(1000, 1000));
        EXPECT_EQ(image->GetTransform().GetPixelCrop(), IntRect(0, 0, 1000, 1000));
        uint32_t width = 0, height = 0;
        document->GetOutputPixelSize(width, height);
        // Half the width is cut away. With the scale kept, the output width shrinks alike, 2000 x
        // 1000 / 2000 = 1000; otherwise it stays 2000 and the remaining half is enlarged. The
        // height was not cropped and is 1000 both times.
        EXPECT_EQ(width, keepScale ? 1000u : 2000u);
        EXPECT_EQ(height, 1000u);

        // Undone, the whole image and the old size are back.
        ASSERT_TRUE(document->GetImageCommandProcessor()->Undo());
        EXPECT_EQ(image->GetCroppedSize(), CropSize(2000, 1000));
        document->GetOutputPixelSize(width, height);
        EXPECT_EQ(width, 2000u);
        EXPECT_EQ(height, 1000u);
    }
}

TEST_F(ImageCommandTest, KeepScaleRatiosDoNotPushAnExactSizeOverTheNextPixel)
{
    // 6000 x (1000 / 3000) in 32-bit floats is 2000.0001, which rounds up
    // to 2001.
    auto document = Open(Blank("a.tif", 3000, 1500));
    document->SetWidth(kUnitPixels, 6000);
    // The height now follows the width: 6000 x 1500 / 3000 = 3000. After the crop to 1000 x 1500
    // it is 2000 x 1500 / 1000, again 3000, so a width one pixel too large would disturb the
    // height as well.
    document->MakeProportional();
    ASSERT_TRUE(document->Crop(ImageRect(DoubleRect(0, 0, 1.0 / 3, 1)), true));
    ASSERT_EQ(document->GetSourceImage()->GetCroppedSize(), CropSize(1000, 1500));
    uint32_t width = 0, height = 0;
    document->GetOutputPixelSize(width, height);
    EXPECT_EQ(width, 2000u);
    EXPECT_EQ(height, 3000u);
}

TEST_F(ImageCommandTest, KeepScaleLeavesPercentagesAndResolutionsAlone)
{
    auto document = Open(Blank("a.tif", 3000, 2000));
    document->SetWidth(kUnitPercent, 50);
    document->SetPrintHeight(kUnitInch, 10);
    document->SetValue(kSlotDensityX, kUnitPixelsPerInch, 300);
    document->SetValue(kSlotDensityY, kUnitPixelsPerInch, 300);
    document->SetMode(kSizeModeFree);
    uint32_t width = 0, height = 0;
    // The two sides get their size in different ways: 50 percent of 3000 source pixels is 1500,
    // and 10 inches at 300 pixels per inch is 3000.
    document->GetOutputPixelSize(width, height);
    ASSERT_EQ(width, 1500u);
    ASSERT_EQ(height, 3000u);

    // The top half: the print height halves, the resolution stays, so the
    // output keeps its scale (1.5 output pixels per source pixel).
    ASSERT_TRUE(document->Crop(ImageRect(DoubleRect(0, 0, 1, 0.5)), true));
    // A percentage is relative to the source and needs no correction, whereas a print length is
    // absolute and must shrink with the crop. 5 inches at 300 per inch gives 1500 pixels for 1000
    // source rows, still 1.5 each.
    EXPECT_DOUBLE_EQ(document->GetValue(kSlotPixelWidth), 50);
    EXPECT_DOUBLE_EQ(document->GetValue(kSlotPrintHeight), 5);
    EXPECT_DOUBLE_EQ(document->GetValue(kSlotDensityX), 300);
    EXPECT_DOUBLE_EQ(document->GetValue(kSlotDensityY), 300);
    document->GetOutputPixelSize(width, height);
    EXPECT_EQ(width, 1500u);
    EXPECT_EQ(height, 1500u);
}

TEST_F(ImageCommandTest, ACropOfTheViewCutsTheSamePixelsInEveryOrientation)
{
    const std::string path = Rgb("a.tif", 8, 6);
    for (int code = 0; code < 8; ++code) {
        SCOPED_TRACE(testing::Message() << "orientation " << code);
        auto document = Open(path);
        DocumentImage* image = document->GetSourceImage();
        // A first crop, so that the second one is placed inside it.
        ASSERT_TRUE(document->Crop(ImageRect(DoubleRect(0.25, 0, 0.75, 1)), false));
        // Codes 0 to 3 are the plain quarter turns, 4 to 7 the same turns mirrored.
        image->GetTransform().Rotate(code % 4, code >= 4);
        image->ResetLineCache();
        const PixelGrid seen = ViewPixels(*image);
        // The first crop leaves 6 of 8 columns, so the view is 6 x 6 in every orientation. Halves
        // and thirds are then whole pixels, and no result depends on rounding.
        const int width = static_cast<int>(seen[0].size()), height = static_cast<int>(seen.size());

        // The right half of the view, its lower two thirds.
        ASSERT_TRUE(document->Crop(ImageRect(DoubleRect(0.5, 1.0 / 3, 0.5, 2.0 / 3)), true));
        // Expected is the block from column 3 and row 2, 3 wide and 4 high, cut from the grid that
        // was read before the crop.
        EXPECT_EQ(ViewPixels(*image), SubGrid(seen, width / 2, height / 3, width / 2, height - height / 3));
        // The undo takes back the second crop alone. The first crop and the orientation set by
        // hand must still be there.
        ASSERT_TRUE(document->GetImageCommandProcessor()->Undo());
        EXPECT_EQ(ViewPixels(*image), seen);
    }
}

TEST_F(ImageCommandTest, ACropInPixelsOfTheViewCutsWhatTheSameFractionsCut)
{
    const std::string path = Rgb("a.tif", 8, 6);
    PixelGrid results[2];
    for (int pass = 0; pass < 2; ++pass) {
        auto document = Open(path);
        ASSERT_TRUE(document->RotateRight(nullptr));
        // The view is 6 x 8: its right half, upper half.
        const ImageRect rect = pass == 0 ? ImageRect(DoubleRect(0.5, 0, 0.5, 0.5)) : ImageRect(FloatRect(3, 0, 3, 4));
        ASSERT_TRUE(document->Crop(rect, false));
        results[pass] = ViewPixels(*document->GetSourceImage());
    }
    // The size is checked first, since two empty or equally wrong grids would also compare equal.
    ASSERT_EQ(results[0].size(), 4u);
    ASSERT_EQ(results[0][0].size(), 3u);
    EXPECT_EQ(results[1], results[0]);
}

TEST_F(ImageCommandTest, CropInModeFourKeepsTheAspectLockOfTheOutput)
{
    auto document = Open(Blank("a.tif", 400, 300));
    document->SetWidth(kUnitPixels, 200);
    document->SetHeight(kUnitPixels, 100);
    document->SetMode(kSizeModeCrop);
    const ImageTransform& t = document->GetSourceImage()->GetTransform();
    // Locked to the output, 200 / 100 = 2, although the source is 400 x 300.
    ASSERT_DOUBLE_EQ(t.GetAspect(), 2.0);
    ASSERT_TRUE(document->Crop(ImageRect(DoubleRect(0, 0, 0.5, 0.5)), false));
    EXPECT_DOUBLE_EQ(t.GetAspect(), 2.0);
    const CropSize size = document->GetSourceImage()->GetCroppedSize();
    // The crop does not change the output size here, so the part that is cut must keep the 2 to 1
    // shape. The test checks the ratio and leaves the exact size open.
    EXPECT_EQ(size.width, 2 * size.height);
}

// ---- Reset and reload ------------------------------------------------------------------

TEST_F(ImageCommandTest, ResetImageReturnsToTheWholeSourceAndCannotBeUndone)
{
    auto document = Open(Blank("a.tif", 40, 30));
    // Three undoable commands go first, so that the empty history further down proves that the
    // reset cleared it.
    ASSERT_TRUE(document->RotateRight(nullptr));
    ASSERT_TRUE(document->Crop(ImageRect(DoubleRect(0, 0, 0.5, 0.5)), false));
    ASSERT_TRUE(document->FlipHorizontal(nullptr));
    SetAllSlots(*document);
    document->SetMode(kSizeModeHeightFollows);

    ASSERT_TRUE(document->ResetImage());
    const ImageTransform& t = document->GetSourceImage()->GetTransform();
    EXPECT_EQ(t.GetOrientation(), kOrientNormal);
    EXPECT_EQ(t.GetPixelCrop(), IntRect(0, 0, 40, 30));
    EXPECT_TRUE(t.ToCommandLine().IsEmpty());
    for (int slot = 0; slot < kSizeSlotCount; ++slot) {
        EXPECT_FALSE(document->IsSet(slot));
        EXPECT_EQ(document->GetUnit(slot), kUnitNone);
    }
    // The reset empties the slots but keeps the mode the user chose.
    EXPECT_EQ(document->GetMode(), kSizeModeHeightFollows);

    knCommandProcessor* processor = document->GetImageCommandProcessor();
    EXPECT_TRUE(processor->GetCommands().IsEmpty());
    EXPECT_FALSE(processor->CanUndo());
    EXPECT_FALSE(processor->CanRedo());
    EXPECT_EQ(processor->GetUndoMenuText(), "Undo" + kUndoKey);
    EXPECT_EQ(processor->GetRedoMenuText(), "Redo" + kRedoKey);
    EXPECT_FALSE(processor->Undo());

    // The command itself refuses to run backwards.
    amFilterCommand reset(kCommandResetImage, document.get());
    EXPECT_FALSE(reset.CanUndo());
    EXPECT_FALSE(reset.Undo());
}

TEST_F(ImageCommandTest, ReloadImageReadsTheFileAgainAndForgetsCachedPreviews)
{
    const std::string path = Rgb("a.tif", 6, 4);
    auto document = Open(path);
    TestSelection owner;
    document->SetOwner(&owner);
    AttachedViews views(owner, 1);
    // The old picture is loaded before the file changes. The size and pixels checked below can
    // then come from nowhere but a second read.
    ASSERT_TRUE(document->GetSourceImage()->Load(PixelFormat(), false));
    ASSERT_TRUE(document->RotateRight(nullptr));
    document->SetWidth(kUnitPixels, 100);
    document->SetSelectionRect(ImageRect(DoubleRect(0, 0, 0.5, 0.5)));
    // These rows do not come from the document's image, yet the entry has to be gone afterwards.
    MemoryAccessor rows(4, 2, PixelFormat(19));
    GetPreviewCache()->Store(rows, IntRect(0, 0, 4, 2), 1234);
    ASSERT_EQ(GetPreviewCache()->GetEntryCount(), 1);

    // The file changes on disk: other size, other pixels.
    ASSERT_TRUE(WriteRgbTiff(path, 9, 5, [](int x, int y) { return PixelRgb(y, x); }));
    // Drops the hints of the rotation and the other setup steps, so the lists below hold what the
    // reload sent.
    views.Clear();
    ASSERT_TRUE(document->ReloadImage());
    DocumentImage* image = document->GetSourceImage();
    EXPECT_EQ(image->GetWidth(), 9);
    EXPECT_EQ(image->GetTransform().GetOrientation(), kOrientNormal);
    EXPECT_EQ(image->GetCroppedSize(), CropSize(9, 5));
    // The new pixels, red, green and blue bytes in memory.
    const PixelGrid view = ViewPixels(*image);
    ASSERT_EQ(view.size(), 5u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            const uint32_t rgb = PixelRgb(y, x);
            // PixelRgb has red in bits 16 to 23, while the view has the red byte lowest. The
            // expression swaps red and blue and leaves green: 0x112233 becomes 0x332211.
            ASSERT_EQ(view[y][x], (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16) << x << "," << y;
        }
    EXPECT_FALSE(document->IsSet(kSlotPixelWidth));
    EXPECT_FALSE(document->GetSelectionRect().IsDefined());
    EXPECT_EQ(GetPreviewCache()->GetEntryCount(), 0);
    EXPECT_FALSE(document->GetImageCommandProcessor()->CanUndo());

    // First the warning, sent before the image changes, then the result with the reload flag added
    // to the usual bits.
    ASSERT_EQ(views[0].codes.size(), 2u);
    EXPECT_EQ(views[0].codes[0], kHintBeforeImageCommand);
    EXPECT_EQ(views[0].codes[1], kAllViewsCode | kHintSourceReloaded);
    EXPECT_EQ(views[0].documents[1], document.get());
}

TEST_F(ImageCommandTest, AReloadOfAFileThatCannotBeReadLeavesNoSource)
{
    const std::string path = Rgb("a.tif", 6, 4);
    auto document = Open(path);
    WriteBytes(path, "no longer an image");
    ErrorLogCatcher log;
    // The command counts as done even though the file cannot be read. The failure shows in the
    // image, in the document's flag and in the log, so a caller cannot rely on the return value
    // for it.
    EXPECT_TRUE(document->ReloadImage());
    EXPECT_FALSE(document->GetSourceImage()->IsOk());
    EXPECT_TRUE(document->HasKnownOpenFailure());
    EXPECT_TRUE(log.Logged("Could not open file"));
}

// ---- Hints, views and the refusal while the preview stops ------------------------------

TEST_F(ImageCommandTest, CommandsWarnTheFirstViewThenTellTheViewsWhatChanged)
{
    auto document = Open(Blank("a.tif", 40, 30));
    TestSelection owner;
    document->SetOwner(&owner);
    AttachedViews views(owner, 2);
    RecordingView& navigator = views[1];

    struct Case {
        const char* what;
        std::function<bool(FilterDoc&)> run;
        int32_t firstView;  // the final code each view sees; 0: none
        int32_t navigatorView;
    };
    // The cases run in this order on one document, each on the picture the previous one left. A
    // turn tells all views even when one of them asked for it, as it changes the size; a flip
    // asked for by a view is reported to that view alone.
    const Case cases[] = {
        {"rotate from a view", [&](FilterDoc& d) { return d.RotateRight(&navigator); }, kAllViewsCode,
         kAllViewsCode},
        {"flip from a view", [&](FilterDoc& d) { return d.FlipHorizontal(&navigator); }, 0, kOneViewCode},
        {"flip without a view", [](FilterDoc& d) { return d.FlipVertical(nullptr); }, kAllViewsCode,
         kAllViewsCode},
        {"crop", [](FilterDoc& d) { return d.Crop(ImageRect(DoubleRect(0, 0, 0.5, 1)), true); }, kAllViewsCode,
         kAllViewsCode},
        {"reset", [](FilterDoc& d) { return d.ResetImage(); }, kAllViewsCode, kAllViewsCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        views.Clear();
        // Both flags are cleared each time, so that every case has to set them again by itself.
        document->Modify(false);
        owner.Modify(false);
        ASSERT_TRUE(c.run(*document));
        // The warning goes to the first view, also when the navigator started the command. An
        // expected code of 0 adds nothing to the list.
        std::vector<int32_t> first = {kHintBeforeImageCommand};
        if (c.firstView)
            first.push_back(c.firstView);
        EXPECT_EQ(views[0].codes, first);
        std::vector<int32_t> other;
        if (c.navigatorView)
            other.push_back(c.navigatorView);
        EXPECT_EQ(navigator.codes, other);
        EXPECT_TRUE(document->IsModified());
        EXPECT_TRUE(owner.IsModified());
    }
}

TEST_F(ImageCommandTest, NoCommandRunsWhileThePreviewIsStopping)
{
    auto document = Open(Blank("a.tif", 40, 30));
    TestSelection owner;
    document->SetOwner(&owner);
    AttachedViews views(owner, 1);
    // Static, so that the lambda can read it without a capture and later changes of the value are
    // seen by the query.
    static bool stopping = true;
    SetRenderStopQuery([] { return stopping; });
    EXPECT_TRUE(IsRenderStopping());
    // A refused command must leave no trace: the transform, the views, the modified flag and the
    // history are all checked after the two attempts.
    EXPECT_FALSE(document->RotateRight(nullptr));
    EXPECT_FALSE(document->Crop(ImageRect(DoubleRect(0, 0, 0.5, 1)), true));
    EXPECT_EQ(document->GetSourceImage()->GetTransform().GetOrientation(), kOrientNormal);
    EXPECT_EQ(document->GetSourceImage()->GetCroppedSize(), CropSize(40, 30));
    EXPECT_TRUE(views[0].codes.empty());
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(document->GetImageCommandProcessor()->GetCommands().IsEmpty());

    // Stopped, the same command runs; an undo asked during a stop waits.
    stopping = false;
    ASSERT_TRUE(document->RotateRight(nullptr));
    stopping = true;
    // The refused undo keeps its place in the history: the turn is still applied, and the same
    // call succeeds once the stop is over.
    EXPECT_FALSE(document->GetImageCommandProcessor()->Undo());
    EXPECT_EQ(document->GetSourceImage()->GetTransform().GetQuarterTurns(), 1);
    stopping = false;
    EXPECT_TRUE(document->GetImageCommandProcessor()->Undo());
    SetRenderStopQuery(nullptr);
    EXPECT_FALSE(IsRenderStopping());
}

// ---- Undo and Redo texts ---------------------------------------------------------------

// A command of the test's own, for names and undo flags the image commands
// do not have.
class NamedCommand : public wxCommand {
public:
    NamedCommand(bool canUndo, const wxString& name) : wxCommand(canUndo, name) {}
    // Do has to return true, since the wxWidgets processor stores a command in its history when Do
    // succeeds.
    bool Do() override { return true; }
    bool Undo() override { return true; }
};

TEST_F(ImageCommandTest, UndoAndRedoTextsNameTheCommands)
{
    auto document = Open(Blank("a.tif", 40, 30));
    knCommandProcessor* processor = document->GetImageCommandProcessor();
    EXPECT_EQ(processor->GetUndoMenuText(), "Undo" + kUndoKey);
    EXPECT_EQ(processor->GetRedoMenuText(), "Redo" + kRedoKey);

    ASSERT_TRUE(document->RotateRight(nullptr));
    // Without the scale kept, the same Crop call is recorded under the name Crop-Extend.
    ASSERT_TRUE(document->Crop(ImageRect(DoubleRect(0, 0, 0.5, 1)), false));
    EXPECT_EQ(processor->GetUndoMenuText(), "Undo Crop-Extend" + kUndoKey);
    EXPECT_EQ(processor->GetRedoMenuText(), "Redo" + kRedoKey);
    ASSERT_TRUE(processor->Undo());
    // After an undo the two texts name neighbours in the history: the last command still applied,
    // and the one just taken back.
    EXPECT_EQ(processor->GetUndoMenuText(), "Undo Rotate Right" + kUndoKey);
    EXPECT_EQ(processor->GetRedoMenuText(), "Redo Crop-Extend" + kRedoKey);
    ASSERT_TRUE(processor->Undo());
    EXPECT_EQ(processor->GetUndoMenuText(), "Undo" + kUndoKey);
    EXPECT_EQ(processor->GetRedoMenuText(), "Redo Rotate Right" + kRedoKey);

    knCommandProcessor own;
    // Submit takes ownership of the command, so the test does not delete it.
    own.Submit(new NamedCommand(true, ""));
    EXPECT_EQ(own.GetUndoMenuText(), "Undo Unnamed command" + kUndoKey);
    own.Undo();
    EXPECT_EQ(own.GetRedoMenuText(), "Redo Unnamed command" + kRedoKey);
    // Submitting after an undo discards the command that could have been redone, so this one is
    // the latest in the list.
    own.Submit(new NamedCommand(false, "Paint"));
    EXPECT_EQ(own.GetUndoMenuText(), "Can't Undo Paint" + kUndoKey);

    // In the user's language.
    SetUILanguage(kGerman);
    own.ClearCommands();
    own.Submit(new NamedCommand(true, "Rotate Right"));
    // The command's name is translated along with the label, so commands are stored under their
    // English names. FromUTF8 is needed because a plain literal would be converted by the current
    // locale, which may not be UTF-8.
    EXPECT_EQ(own.GetUndoMenuText(), wxString::FromUTF8("Rückgängig: Nach rechts drehen") + kUndoKey);
    own.Submit(new NamedCommand(false, "Rotate Right"));
    EXPECT_EQ(own.GetUndoMenuText(), wxString::FromUTF8("Rückgängig nicht möglich: Nach rechts drehen") + kUndoKey);
    own.ClearCommands();
    EXPECT_EQ(own.GetUndoMenuText(), wxString::FromUTF8("Rückgängig") + kUndoKey);
}

TEST_F(ImageCommandTest, EveryKindHasItsNameAndUndoFlag)
{
    // A document without an image is enough, because the commands are built and asked for their
    // properties but never run.
    FilterDoc document;
    struct Case {
        int kind;
        const char* name;
        bool undoable;
    } cases[] = {{kCommandCrop, "Crop", true},
                 {kCommandCropExtend, "Crop-Extend", true},
                 {kCommandFlipHorizontal, "Flip Horizontal", true},
                 {kCommandFlipVertical, "Flip Vertical", true},
                 {kCommandRotateLeft, "Rotate Left", true},
                 {kCommandRotateRight, "Rotate Right", true},
                 {kCommandResetImage, "Reset Image", false},
                 {kCommandReloadImage, "Reload Image", false}};
    for (const Case& c : cases) {
        // The name and the undo flag both follow from the kind. Reset and reload are the two kinds
        // that cannot be undone.
        amFilterCommand command(c.kind, &document);
        EXPECT_EQ(command.GetName(), c.name);
        EXPECT_EQ(command.CanUndo(), c.undoable) << c.name;
        EXPECT_EQ(command.GetKind(), c.kind);
    }
}

} // namespace
