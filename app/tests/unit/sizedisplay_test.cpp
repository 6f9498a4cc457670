/*
 * Checks what the size controls display for one or more selected documents. GatherShownSize reads
 * the documents and reduces them to one set of values: a value they share is shown, one that
 * differs is flagged as absent. It also settles whether the pixel or the print pair is shown, in
 * which unit, and which aspect choice applies. The tests set up documents directly or through
 * ApplySizeEdit and gather again after each change, since the result is a snapshot.
 */
#include <gtest/gtest.h>

#include "app/sizedisplay.h"
#include "app/sizeedit.h"
#include "app/tests/unit/sizetesting.h"
#include "foundation/numbertext.h"

namespace {

// TEST_F takes the suite name from the fixture class, so the empty subclass gives these tests
// their own name while reusing the shared document setup.
class ShownSize : public SizeDocumentTest {};

// The edited slot is recorded before MakeProportional, because that call makes the other side
// follow the slot edited last. Here the height follows the width.
void PixelWidth(FilterDoc& document, UnitCode unit, double value)
{
    document.SetWidth(unit, value);
    document.SetLastEditedSlot(kSlotPixelWidth);
    document.MakeProportional();
}

TEST_F(ShownSize, SharedValuesAreShownAndDifferentOnesLeftEmpty)
{
    auto a = Open(1000, 500, 72);
    auto b = Open(800, 400, 72);
    PixelWidth(*a, kUnitPixels, 1000);
    PixelWidth(*b, kUnitPixels, 800);
    // The documents are 1000 x 500 and 800 x 400, so neither side matches. No resolution was set
    // on either, yet both count as 72 from their sources, which makes it a shared value.
    ShownSizeValues shown = GatherShownSize({a.get(), b.get()}, kGroupPixelAndLength, kUnitPixels,
                                            kUnitPixelsPerInch);
    EXPECT_FALSE(shown.printPair);
    EXPECT_EQ(shown.sizeUnit, kUnitPixels);
    EXPECT_FALSE(shown.hasWidth);
    EXPECT_FALSE(shown.hasHeight);
    EXPECT_TRUE(shown.offersResolution);
    EXPECT_TRUE(shown.hasResolution);
    EXPECT_DOUBLE_EQ(shown.resolution, 72);
    EXPECT_EQ(shown.aspectChoice, kAspectConstrain);

    // Typing a width applies it to both: now they share it.
    for (FilterDoc* document : {a.get(), b.get()})
        ApplySizeEdit(*document, SizeEditRequest::Value(kSlotPixelWidth, kUnitPixels, 1200));
    // Both sources are twice as wide as high, so a width of 1200 gives a height of 600 in each and
    // the height becomes shared too.
    shown = GatherShownSize({a.get(), b.get()}, kGroupPixelAndLength, kUnitPixels, kUnitPixelsPerInch);
    EXPECT_TRUE(shown.hasWidth);
    EXPECT_DOUBLE_EQ(shown.width, 1200);
    EXPECT_TRUE(shown.hasHeight);
    EXPECT_DOUBLE_EQ(shown.height, 600);
}

TEST_F(ShownSize, UnitsThatDifferEmptyBothSidesAndTakeTheControlsUnit)
{
    auto a = Open(1000, 500, 72);
    auto b = Open(1000, 500, 72);
    // 100 percent of 1000 pixels is the same size as the 1000 pixels of the other document. The
    // sides still come out empty, because numbers in different units cannot share one edit.
    PixelWidth(*a, kUnitPercent, 100);
    PixelWidth(*b, kUnitPixels, 1000);
    const ShownSizeValues shown =
        GatherShownSize({a.get(), b.get()}, kGroupPixelAndLength, kUnitPixels, kUnitPixelsPerInch);
    EXPECT_EQ(shown.sizeUnit, kUnitPixels);
    EXPECT_FALSE(shown.hasWidth);
    EXPECT_FALSE(shown.hasHeight);

    // One document: its own unit, whatever the control says.
    const ShownSizeValues single = GatherShownSize({a.get()}, kGroupPixelAndLength, kUnitPixels, kUnitPixelsPerInch);
    EXPECT_EQ(single.sizeUnit, kUnitPercent);
    EXPECT_DOUBLE_EQ(single.width, 100);
    EXPECT_DOUBLE_EQ(single.height, 100);
}

TEST_F(ShownSize, PairFollowsWhatIsSetThenTheUnit)
{
    auto nothing = Open(1000, 500, 72);
    auto pixels = Open(1000, 500, 72);
    PixelWidth(*pixels, kUnitPixels, 2000);
    auto print = Open(1000, 500, 72);
    print->SetPrintWidth(kUnitInch, 10);
    struct Case {
        const FilterDoc* document;
        UnitGroup group;
        UnitCode unit;
        bool print;
    };
    // The unit group decides first: with pixels only the print pair is not shown even if a print
    // size is set, and with lengths only it is shown even if pixels are set. When both are
    // offered, the pair that holds a value wins, and the unit counts only if neither does.
    const Case cases[] = {
        {nothing.get(), kGroupPixelAndLength, kUnitPixels, false},
        {nothing.get(), kGroupPixelAndLength, kUnitInch, true},
        {pixels.get(), kGroupPixelAndLength, kUnitInch, false},
        {print.get(), kGroupPixelAndLength, kUnitPixels, true},
        {print.get(), kGroupPixel, kUnitPixels, false},
        {pixels.get(), kGroupLength, kUnitInch, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowsPrintPair(*c.document, c.group, c.unit), c.print) << c.group << " " << c.unit;

    // The print pair in inches at the source's resolution.
    const ShownSizeValues shown = GatherShownSize({print.get()}, kGroupPixelAndLength, kUnitPixels, kUnitPixelsPerInch);
    EXPECT_TRUE(shown.printPair);
    EXPECT_EQ(shown.sizeUnit, kUnitInch);
    EXPECT_DOUBLE_EQ(shown.width, 10);
    // Pixels only: no resolution is offered.
    EXPECT_FALSE(GatherShownSize({pixels.get()}, kGroupPixel, kUnitPixels, kUnitPixelsPerInch).offersResolution);
}

TEST_F(ShownSize, AspectChoiceIsTheCommonMode)
{
    auto a = Open(1000, 500, 72);
    auto b = Open(1000, 500, 72);
    // The two proportional modes differ only in which side leads, so both map to the same choice
    // and the documents agree.
    a->SetMode(kSizeModeHeightFollows);
    b->SetMode(kSizeModeWidthFollows);
    EXPECT_EQ(GatherShownSize({a.get(), b.get()}, kGroupPixelAndLength, kUnitPixels, kUnitPixelsPerInch).aspectChoice,
              kAspectConstrain);
    // Free against proportional has no common choice, which is reported as -1.
    b->SetMode(kSizeModeFree);
    EXPECT_EQ(GatherShownSize({a.get(), b.get()}, kGroupPixelAndLength, kUnitPixels, kUnitPixelsPerInch).aspectChoice,
              -1);
    a->SetMode(kSizeModeCrop);
    EXPECT_EQ(GatherShownSize({a.get()}, kGroupPixelAndLength, kUnitPixels, kUnitPixelsPerInch).aspectChoice,
              kAspectCrop);
}

TEST_F(ShownSize, TitleCountsTheOutputInMemory)
{
    // A grey source counts as 24 bits per pixel.
    auto document = Open(1000, 500, 72);
    // The height follows to 1000, so 2000 x 1000 pixels at 3 bytes make 6000000 bytes, the number
    // used for the title below.
    PixelWidth(*document, kUnitPixels, 2000);
    EXPECT_EQ(GetOutputByteSize(*document), 2000u * 1000u * 3u);
    // The expected text is built with FormatByteSize itself, so this checks only how the title is
    // put together. With false the size is left out although a byte count is passed.
    EXPECT_EQ(FormatNewSizeTitle(true, 6000000), "New size (" + FormatByteSize(6000000) + ")");
    EXPECT_EQ(FormatNewSizeTitle(false, 6000000), "New size");
}

TEST(AdjustButton, OnlyForOneDocumentInCropMode)
{
    // The count must be exactly one: an empty selection hides the button just as two documents do,
    // even in crop mode.
    EXPECT_TRUE(ShouldShowAdjustButton(1, kSizeModeCrop));
    EXPECT_FALSE(ShouldShowAdjustButton(2, kSizeModeCrop));
    EXPECT_FALSE(ShouldShowAdjustButton(0, kSizeModeCrop));
    EXPECT_FALSE(ShouldShowAdjustButton(1, kSizeModeFree));
    EXPECT_FALSE(ShouldShowAdjustButton(1, kSizeModeHeightFollows));
}

} // namespace
