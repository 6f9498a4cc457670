/*
 * Checks how edits of size, unit, resolution, aspect and standard size change a document. Each
 * table row prepares a fresh document, applies one request and compares the output pixels or the
 * slots and the mode. A size is held either in the pixel pair or in the print pair of slots, and
 * an edit in one pair clears the other. In the proportional modes only the leading side is stored
 * and the other is derived from the source's proportions, so many checks expect an empty partner
 * slot.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/sizeedit.h"
#include "app/tests/unit/sizetesting.h"
#include "common/standardsizes.h"

namespace {

using Setup = std::function<void(FilterDoc&)>;

// Puts a document into a proportional mode led by the given side. The tables pass the slot as a
// number: 0 and 1 are pixel width and height, 2 and 3 print width and height. Any other number
// would end up as a print height.
void Proportional(FilterDoc& d, int slot, UnitCode unit, double value)
{
    if (slot == kSlotPixelWidth)
        d.SetWidth(unit, value);
    else if (slot == kSlotPixelHeight)
        d.SetHeight(unit, value);
    else if (slot == kSlotPrintWidth)
        d.SetPrintWidth(unit, value);
    else
        d.SetPrintHeight(unit, value);
    // MakeProportional picks the mode from the slot edited last: a width slot gives
    // kSizeModeHeightFollows, a height slot kSizeModeWidthFollows. Recording the slot afterwards
    // would leave the choice to an older edit.
    d.SetLastEditedSlot(slot);
    d.MakeProportional();
}

struct EditCase {
    const char* what;
    // Runs on a new 1000 x 500 document at 72 pixels per inch, before the request is applied.
    Setup setup;
    SizeEditRequest request;
    // The output in pixels, whichever pair holds the size. A print size of 10 inch at 72 is
    // expected here as 720.
    uint32_t width, height;
    int mode;
    // One slot to check afterwards: its value (-1 unset) and unit.
    int slot;
    double value;
    // Not compared when the value is negative, since the slot is then expected to be empty.
    int unit;
};

class SizeEdits : public SizeDocumentTest {};

TEST_F(SizeEdits, ValuesAndUnitsOverUnitsAndModes)
{
    // A value request changes the size, while a unit request restates the same size in another
    // unit. For example 2000 pixels of a 1000 pixel source become 200 percent, and 1800 pixels at
    // 72 per inch become 25 inch, both with unchanged output. In the row with 72 * 3 / 2.54 pixels
    // per cm the new resolution is 216 per inch, three times the source's, so 100 percent grows to
    // 300.
    const EditCase cases[] = {
        {"width in pixels, mode 2", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 1000); },
         SizeEditRequest::Value(kSlotPixelWidth, kUnitPixels, 2000), 2000, 1000, kSizeModeHeightFollows,
         kSlotPixelHeight, -1, kUnitNone},
        // In mode 2 the height follows the width: an edited height would be
        // lost unless the width now follows it.
        {"height in pixels, mode 2", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 1000); },
         SizeEditRequest::Value(kSlotPixelHeight, kUnitPixels, 250), 500, 250, kSizeModeWidthFollows,
         kSlotPixelWidth, -1, kUnitNone},
        {"width in percent over pixels", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 1000); },
         SizeEditRequest::Value(kSlotPixelWidth, kUnitPercent, 50), 500, 250, kSizeModeHeightFollows,
         kSlotPixelWidth, 50, kUnitPercent},
        // A print width clears the pixel width; at the source's 72 pixels
        // per inch 10 inch are 720 pixels.
        {"print width clears the pixel size", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 3000); },
         SizeEditRequest::Value(kSlotPrintWidth, kUnitInch, 10), 720, 360, kSizeModeHeightFollows,
         kSlotPixelWidth, -1, kUnitNone},
        {"pixel height clears the print size", [](FilterDoc& d) { Proportional(d, 2, kUnitInch, 10); },
         SizeEditRequest::Value(kSlotPixelHeight, kUnitPixels, 100), 200, 100, kSizeModeWidthFollows,
         kSlotPrintWidth, -1, kUnitNone},
        // A new resolution scales the pixel size so that the print size
        // stays: 3000 pixels at 300 are 1500 at 150.
        {"resolution 300 to 150",
         [](FilterDoc& d) {
             Proportional(d, 0, kUnitPixels, 3000);
             // Setting the density slots directly does not touch the pixel size: the document now
             // has 3000 pixels at 300, that is 10 inch. Only the request that follows rescales the
             // pixels.
             d.SetValue(kSlotDensityX, kUnitPixelsPerInch, 300);
             d.SetValue(kSlotDensityY, kUnitPixelsPerInch, 300);
         },
         SizeEditRequest::Value(kSlotDensityX, kUnitPixelsPerInch, 150), 1500, 750, kSizeModeHeightFollows,
         kSlotPixelWidth, 1500, kUnitPixels},
        // An unset resolution is the source's (72).
        {"resolution from the source's", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 720); },
         SizeEditRequest::Value(kSlotDensityX, kUnitPixelsPerInch, 144), 1440, 720, kSizeModeHeightFollows,
         kSlotDensityY, 144, kUnitPixelsPerInch},
        // A resolution is no side: the height stays the side kept.
        {"resolution in mode 3", [](FilterDoc& d) { Proportional(d, 1, kUnitPixels, 360); },
         SizeEditRequest::Value(kSlotDensityX, kUnitPixelsPerInch, 144), 1440, 720, kSizeModeWidthFollows,
         kSlotPixelHeight, 720, kUnitPixels},
        {"resolution in percent of the source's", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 720); },
         SizeEditRequest::Value(kSlotDensityX, kUnitDensityPercent, 200), 1440, 720, kSizeModeHeightFollows,
         kSlotPixelWidth, 1440, kUnitPixels},
        // A percent width scales with the resolution too.
        {"percent width at a new resolution", [](FilterDoc& d) { Proportional(d, 0, kUnitPercent, 100); },
         SizeEditRequest::Value(kSlotDensityX, kUnitPixelsPerCm, 72 * 3 / 2.54), 3000, 1500,
         kSizeModeHeightFollows, kSlotPixelWidth, 300, kUnitPercent},
        {"unit pixels to percent", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 2000); },
         SizeEditRequest::Unit(kUnitPercent), 2000, 1000, kSizeModeHeightFollows, kSlotPixelWidth, 200,
         kUnitPercent},
        // The size moves to the print pair of the new unit.
        {"unit pixels to inch", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 1800); },
         SizeEditRequest::Unit(kUnitInch), 1800, 900, kSizeModeHeightFollows, kSlotPrintWidth, 25, kUnitInch},
        {"unit pixels to inch clears the pixels", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 1800); },
         SizeEditRequest::Unit(kUnitInch), 1800, 900, kSizeModeHeightFollows, kSlotPixelWidth, -1, kUnitNone},
        {"unit of the height side", [](FilterDoc& d) { Proportional(d, 3, kUnitInch, 5); },
         SizeEditRequest::Unit(kUnitPixels), 720, 360, kSizeModeWidthFollows, kSlotPixelHeight, 360,
         kUnitPixels},
        {"unit pixels per inch to per cm",
         [](FilterDoc& d) {
             Proportional(d, 0, kUnitPixels, 1000);
             // 254 pixels per inch divided by 2.54 are 100 per cm. Because only the unit changes,
             // the 1000 x 500 pixels stay, unlike with a new resolution value.
             d.SetValue(kSlotDensityX, kUnitPixelsPerInch, 254);
             d.SetValue(kSlotDensityY, kUnitPixelsPerInch, 254);
         },
         SizeEditRequest::Unit(kUnitPixelsPerCm), 1000, 500, kSizeModeHeightFollows, kSlotDensityX, 100,
         kUnitPixelsPerCm},
    };
    for (const EditCase& c : cases) {
        // A new document for each row keeps the slots and the mode of one case out of the next.
        auto document = Open(1000, 500, 72);
        c.setup(*document);
        ApplySizeEdit(*document, c.request);
        EXPECT_EQ(OutputWidth(*document), c.width) << c.what;
        EXPECT_EQ(OutputHeight(*document), c.height) << c.what;
        EXPECT_EQ(document->GetMode(), c.mode) << c.what;
        // A negative value stands for an empty slot, so the slot is asked whether it is set and
        // its value is not read.
        if (c.value < 0) {
            EXPECT_FALSE(document->IsSet(c.slot)) << c.what;
        } else {
            // Converted values pass through divisions such as the one by 2.54 and need not be
            // exact, hence a tolerance.
            EXPECT_NEAR(document->GetValue(c.slot), c.value, 1e-6) << c.what;
            EXPECT_EQ(document->GetUnit(c.slot), c.unit) << c.what;
        }
    }
}

TEST_F(SizeEdits, PartnerOfAnotherUnitKeepsItsSize)
{
    // A plain document keeps the units of width and height apart.
    auto document = Open<FilterDoc>(1000, 500, 72);
    document->SetWidth(kUnitPixels, 2000);
    // 60 percent of the source height of 500 are 300 pixels, the size that has to survive the edit
    // of the width.
    document->SetHeight(kUnitPercent, 60);
    // In a proportional mode the height would follow the new width to 750, and the partner's own
    // value would not be tested.
    document->SetMode(kSizeModeFree);
    // The edit brings both sides to pixels. The partner's number has to be converted along with
    // its unit, or 60 percent would turn into 60 pixels.
    ApplySizeEdit(*document, SizeEditRequest::Value(kSlotPixelWidth, kUnitPixels, 1500));
    EXPECT_EQ(OutputWidth(*document), 1500u);
    EXPECT_EQ(OutputHeight(*document), 300u);
    EXPECT_EQ(document->GetUnit(kSlotPixelHeight), kUnitPixels);
    EXPECT_NEAR(document->GetValue(kSlotPixelHeight), 300, 1e-9);
    EXPECT_EQ(document->GetLastEditedSlot(), kSlotPixelWidth);
}

TEST_F(SizeEdits, CropModeLocksTheCropToTheNewSize)
{
    auto document = Open(1000, 500, 72);
    document->SetWidth(kUnitPixels, 1000);
    document->SetHeight(kUnitPixels, 500);
    document->SetMode(kSizeModeCrop);
    // The width stays at 1000 in crop mode, so the size becomes 1000 x 1000 and the crop's aspect
    // goes from 2 to 1.
    ApplySizeEdit(*document, SizeEditRequest::Value(kSlotPixelHeight, kUnitPixels, 1000));
    EXPECT_DOUBLE_EQ(document->GetSourceImage()->GetTransform().GetAspect(), 1.0);
}

// One row for choosing how the sides relate. The expected output is again in pixels of a 1000 x
// 500 source at 72 pixels per inch.
struct AspectCase {
    const char* what;
    Setup setup;
    int choice;
    // What the two size edits show at the time of the choice. A shown value can fill the side that
    // the document leaves empty.
    ShownEdit width, height;
    uint32_t outWidth, outHeight;
    int mode;
};

TEST_F(SizeEdits, AspectChoiceGivesPartnersTheirProportionalValue)
{
    // Left at its defaults, it stands for an edit without a number, so the missing side is worked
    // out from the source's proportions.
    const ShownEdit empty;
    ShownEdit height1200;
    height1200.present = true;
    height1200.value = 1200;
    height1200.unit = kUnitPixels;
    // Three inches would be 216 pixels at 72 per inch. The row that passes this edit expects a
    // height of 1000 instead, so the value is ignored and not converted.
    ShownEdit heightInInches;
    heightInInches.present = true;
    heightInInches.value = 3;
    heightInInches.unit = kUnitInch;
    // Leaving a proportional mode needs a value for the side that was only derived. A height of
    // 250 gets the width 250 x 1000 / 500 = 500, and a width of 50 percent gets 50 percent as its
    // height. A print width of 10 inch gets 5 inch, which gives 720 x 360 pixels.
    const AspectCase cases[] = {
        // The height of a width is width x H / W (500 / 1000): 1000.
        {"stretch, empty height", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 2000); }, kAspectStretch,
         empty, empty, 2000, 1000, kSizeModeFree},
        {"crop, empty width", [](FilterDoc& d) { Proportional(d, 1, kUnitPixels, 250); }, kAspectCrop, empty, empty,
         500, 250, kSizeModeCrop},
        {"stretch, the height the edit shows", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 2000); },
         kAspectStretch, empty, height1200, 2000, 1200, kSizeModeFree},
        // An edit in a unit of the other pair does not fit the slot.
        {"stretch, an edit in another pair", [](FilterDoc& d) { Proportional(d, 0, kUnitPixels, 2000); },
         kAspectStretch, empty, heightInInches, 2000, 1000, kSizeModeFree},
        {"stretch, percent", [](FilterDoc& d) { Proportional(d, 0, kUnitPercent, 50); }, kAspectStretch, empty,
         empty, 500, 250, kSizeModeFree},
        {"stretch, print width", [](FilterDoc& d) { Proportional(d, 2, kUnitInch, 10); }, kAspectStretch, empty,
         empty, 720, 360, kSizeModeFree},
        // From a free mode nothing is filled in; proportional again follows
        // the last edited side.
        {"constrain after stretch",
         [](FilterDoc& d) {
             d.SetWidth(kUnitPixels, 2000);
             d.SetHeight(kUnitPixels, 300);
             // The height leads because it was edited last: the width becomes 300 x 1000 / 500 =
             // 600 and the earlier 2000 is dropped.
             d.SetLastEditedSlot(kSlotPixelHeight);
             d.SetMode(kSizeModeFree);
         },
         kAspectConstrain, empty, empty, 600, 300, kSizeModeWidthFollows},
        {"crop after stretch keeps both sides",
         [](FilterDoc& d) {
             // Both sides already hold a value, so the choice only switches the mode and the
             // output stays 2000 x 300 although the source is 2:1.
             d.SetWidth(kUnitPixels, 2000);
             d.SetHeight(kUnitPixels, 300);
             d.SetMode(kSizeModeFree);
         },
         kAspectCrop, empty, empty, 2000, 300, kSizeModeCrop},
    };
    for (const AspectCase& c : cases) {
        auto document = Open(1000, 500, 72);
        c.setup(*document);
        ApplyAspectChoice(*document, c.choice, c.width, c.height);
        EXPECT_EQ(OutputWidth(*document), c.outWidth) << c.what;
        EXPECT_EQ(OutputHeight(*document), c.outHeight) << c.what;
        EXPECT_EQ(document->GetMode(), c.mode) << c.what;
    }
}

// One row for a size picked from the standard list, applied to sources of different orientation.
struct StandardCase {
    const char* what;
    int sourceWidth, sourceHeight;
    // The size as listed, before it is turned to the image. The width and height below are the
    // values expected in the slots afterwards.
    Dimension size;
    UnitGroup group;
    // The slots that hold the size, their values and unit.
    int widthSlot;
    double width, height;
    int unit;
    int mode;
};

TEST_F(SizeEdits, StandardSizesTurnToTheImageAndCrop)
{
    // A length size swaps its sides when its orientation differs from the image's: 8.5 x 11
    // becomes 11 x 8.5 on a 1000 x 500 source, and 17 x 11 becomes 11 x 17 on a 500 x 1000 one. A
    // square image gives no direction, so A4 stays 210 x 297.
    const StandardCase cases[] = {
        {"US Letter, landscape", 1000, 500, Dimension("US Letter", 8.5, 11, kUnitInch), kGroupPixelAndLength,
         kSlotPrintWidth, 11, 8.5, kUnitInch, kSizeModeCrop},
        {"US Letter, portrait", 500, 1000, Dimension("US Letter", 8.5, 11, kUnitInch), kGroupPixelAndLength,
         kSlotPrintWidth, 8.5, 11, kUnitInch, kSizeModeCrop},
        {"Ledger, portrait", 500, 1000, Dimension("Ledger", 17, 11, kUnitInch), kGroupPixelAndLength,
         kSlotPrintWidth, 11, 17, kUnitInch, kSizeModeCrop},
        {"A4 on a square", 600, 600, Dimension("A4", 210, 297, kUnitMillimetre), kGroupPixelAndLength,
         kSlotPrintWidth, 210, 297, kUnitMillimetre, kSizeModeCrop},
        // Pixel sizes are taken as they are.
        {"Full HD, portrait", 500, 1000, Dimension("Full HD", 1920, 1080, kUnitPixels), kGroupPixelAndLength,
         kSlotPixelWidth, 1920, 1080, kUnitPixels, kSizeModeCrop},
        // The same percent on both sides keeps the mode (2 after opening):
        // a share of the print size where lengths are offered, of the
        // pixel size where they are not.
        {"Original Size with lengths", 1000, 500, Dimension("Original Size", 100, 100, kUnitPercent),
         kGroupPixelAndLength, kSlotPrintWidth, 100, 100, kUnitPrintPercent, kSizeModeHeightFollows},
        {"Original Size, pixels only", 1000, 500, Dimension("Original Size", 200, 200, kUnitPercent), kGroupPixel,
         kSlotPixelWidth, 200, 200, kUnitPercent, kSizeModeHeightFollows},
    };
    for (const StandardCase& c : cases) {
        auto document = Open(c.sourceWidth, c.sourceHeight, 72);
        // A pixel size and a resolution are set beforehand so that clearing them can be seen. On
        // an untouched document the checks for empty slots below would pass without any work being
        // done.
        Proportional(*document, 0, kUnitPixels, 3000);
        document->SetValue(kSlotDensityX, kUnitPixelsPerInch, 300);
        document->SetValue(kSlotDensityY, kUnitPixelsPerInch, 300);
        ApplyStandardSizeToDocument(*document, c.size, c.group);
        EXPECT_EQ(document->GetMode(), c.mode) << c.what;
        EXPECT_NEAR(document->GetValue(c.widthSlot), c.width, 1e-9) << c.what;
        // The height slot of a pair comes directly after its width slot, so adding 1 reaches it.
        // The slot numbers have to keep this order.
        EXPECT_NEAR(document->GetValue(c.widthSlot + 1), c.height, 1e-9) << c.what;
        EXPECT_EQ(document->GetUnit(c.widthSlot), c.unit) << c.what;
        // The other pair is cleared.
        const int other = c.widthSlot == kSlotPixelWidth ? kSlotPrintWidth : kSlotPixelWidth;
        EXPECT_FALSE(document->IsSet(other)) << c.what;
        EXPECT_FALSE(document->IsSet(other + 1)) << c.what;
        // Only a percent size stored as a share of the print size drops the resolution, after
        // which the source's 72 applies again. Paper and pixel sizes, and a percent size with
        // pixels only, keep the 300 set above.
        const bool resolutionCleared = IsEqualPercentSize(c.size) && c.group != kGroupPixel;
        EXPECT_EQ(document->IsSet(kSlotDensityX), !resolutionCleared) << c.what;
        if (c.mode == kSizeModeCrop) {
            // The crop takes the size's proportions.
            const double aspect = document->GetSourceImage()->GetTransform().GetAspect();
            // The cast avoids an integer division. The tolerance allows for whole output pixels:
            // 210 mm at 300 pixels per inch are about 2480.3 pixels, so the output ratio can be
            // slightly off the crop's.
            EXPECT_NEAR(aspect, static_cast<double>(OutputWidth(*document)) / OutputHeight(*document), 0.01)
                << c.what;
        }
    }
}

TEST(SizeEditHelpers, ResolutionUnitsAndAspectChoices)
{
    // The last argument is the source's resolution and matters only for the percent unit: 50
    // percent of 300 are 150. The other units convert by themselves, 100 per cm being 254 per
    // inch.
    EXPECT_DOUBLE_EQ(ResolutionToPpi(100, kUnitPixelsPerCm, 72), 254);
    EXPECT_DOUBLE_EQ(ResolutionToPpi(50, kUnitDensityPercent, 300), 150);
    EXPECT_DOUBLE_EQ(ResolutionToPpi(300, kUnitPixelsPerInch, 72), 300);
    // The reverse direction, with the same numbers as above, so that a resolution converted there
    // and back keeps its value.
    EXPECT_DOUBLE_EQ(PpiToResolution(254, kUnitPixelsPerCm, 72), 100);
    EXPECT_DOUBLE_EQ(PpiToResolution(150, kUnitDensityPercent, 300), 50);

    // Mode 1 also counts as proportional, besides the two modes that name the side that follows.
    EXPECT_EQ(AspectChoiceOfMode(1), kAspectConstrain);
    EXPECT_EQ(AspectChoiceOfMode(kSizeModeHeightFollows), kAspectConstrain);
    EXPECT_EQ(AspectChoiceOfMode(kSizeModeWidthFollows), kAspectConstrain);
    EXPECT_EQ(AspectChoiceOfMode(kSizeModeFree), kAspectStretch);
    EXPECT_EQ(AspectChoiceOfMode(kSizeModeCrop), kAspectCrop);
    // Modes without a matching entry give -1, the same value GatherShownSize reports when
    // documents have no common choice. A caller has to handle it before using the result as an
    // index.
    EXPECT_EQ(AspectChoiceOfMode(kSizeModeFit), -1);
    EXPECT_EQ(AspectChoiceOfMode(kSizeModeReset), -1);

    // Both conditions must hold, equal numbers and the percent unit. 100 x 50 percent would change
    // the proportions, and 100 x 100 pixels is a fixed size and not a share of the source.
    EXPECT_TRUE(IsEqualPercentSize(Dimension("Original Size", 100, 100, kUnitPercent)));
    EXPECT_FALSE(IsEqualPercentSize(Dimension("", 100, 50, kUnitPercent)));
    EXPECT_FALSE(IsEqualPercentSize(Dimension("", 100, 100, kUnitPixels)));
}

} // namespace
