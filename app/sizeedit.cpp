/*
 * Turns one edit of the output size into writes to a document's value, unit and mode settings. A
 * size sits in the pixel pair or the print pair of slots, so a size edit first reads what it has
 * to convert, then clears the pair it does not use, and then writes; any other order would lose
 * the size to convert. Resolutions are converted by way of pixels per inch. UpdateCropAspect comes
 * last, when mode and slots already hold their new values.
 */
#include "app/sizeedit.h"

#include <utility>

#include "common/filterdoc.h"
#include "common/standardsizes.h"
#include "formats/imageinfo.h"

namespace {

constexpr double kCentimetresPerInch = 2.54;
constexpr double kWholePercent = 100.0;

// Value -1 and no unit, as a slot that was never set.
void ClearSlot(FilterDoc& document, int slot)
{
    document.SetValue(slot, kUnitNone, -1.0);
    document.SetUnit(slot, kUnitNone);
}

// Also serves the resolution, with kSlotDensityX in the place of the horizontal slot.
void ClearPair(FilterDoc& document, SizeSlot horizontal)
{
    ClearSlot(document, horizontal);
    ClearSlot(document, GetPartnerSlot(horizontal));
}

// Through the document's own setters, so that the main document keeps
// width and height in one unit.
void SetSizeSlot(FilterDoc& document, SizeSlot slot, UnitCode unit, double value)
{
    switch (slot) {
    case kSlotPixelWidth:
        document.SetWidth(unit, value);
        break;
    case kSlotPixelHeight:
        document.SetHeight(unit, value);
        break;
    case kSlotPrintWidth:
        document.SetPrintWidth(unit, value);
        break;
    case kSlotPrintHeight:
        document.SetPrintHeight(unit, value);
        break;
    // A slot outside the four sizes is ignored; ApplyValueEdit has already turned such slots away.
    default:
        break;
    }
}

// The output size of one side, in the unit asked for.
double OutputOfSlot(const FilterDoc& document, SizeSlot slot, UnitCode unit)
{
    // Only the pointer of the slot asked for is not null, so at most one size is written here. For
    // a slot that is no size slot all four are null and the -1 comes back, which callers treat as
    // no size.
    double value = -1;
    double* pixelWidth = slot == kSlotPixelWidth ? &value : nullptr;
    double* pixelHeight = slot == kSlotPixelHeight ? &value : nullptr;
    double* printWidth = slot == kSlotPrintWidth ? &value : nullptr;
    double* printHeight = slot == kSlotPrintHeight ? &value : nullptr;
    document.GetOutputSize(pixelWidth, unit, pixelHeight, unit, printWidth, unit, printHeight, unit, nullptr,
                           kUnitNone);
    return value;
}

// The horizontal resolution stands for both density slots. A value of 0 or less is replaced, so
// that a percent resolution has a base.
double SourcePpi(const FilterDoc& document)
{
    const double ppi = document.GetSizeSource().GetHorizontalDpi();
    return ppi > 0 ? ppi : kFallbackResolution;
}

bool IsProportionalMode(int mode)
{
    return mode >= 1 && mode <= kSizeModeWidthFollows;
}

// Needs the four size slots to be numbered without a gap, as does the loop in ApplyAspectChoice.
bool IsSizeSlot(SizeSlot slot)
{
    return slot >= kSlotPixelWidth && slot <= kSlotPrintHeight;
}

// Going from 300 to 150 pixels per inch gives a factor of 0.5: a width of 3000 pixels becomes 1500
// and still prints 10 inches wide.
void ApplyResolution(FilterDoc& document, UnitCode unit, double value)
{
    const double source = SourcePpi(document);
    // Without a resolution of its own the document counts as having the source's, so the first
    // value typed scales the pixel sizes too.
    const double oldPpi = document.IsSet(kSlotDensityX)
                              ? ResolutionToPpi(document.GetValue(kSlotDensityX),
                                                UnitFromNumber(document.GetUnit(kSlotDensityX)), source)
                              : source;
    const double newPpi = ResolutionToPpi(value, unit, source);
    // A resolution that is not above 0 gives no usable factor; the pixel sizes then stay as they
    // are, while the value is still stored below.
    if (oldPpi > 0 && newPpi > 0) {
        const double factor = newPpi / oldPpi;
        for (int slot : {kSlotPixelWidth, kSlotPixelHeight})
            if (document.IsSet(slot))
                document.SetValue(slot, kUnitNone, document.GetValue(slot) * factor);
    }
    document.SetValue(kSlotDensityX, unit, value);
    document.SetValue(kSlotDensityY, unit, value);
}

void ApplyValueEdit(FilterDoc& document, const SizeEditRequest& request)
{
    const SizeSlot slot = request.slot;
    // A resolution edit ends here: it neither becomes the last edited slot nor clears a size pair.
    if (slot == kSlotDensityX || slot == kSlotDensityY) {
        ApplyResolution(document, request.unit, request.value);
        return;
    }
    if (!IsSizeSlot(slot))
        return;
    document.SetLastEditedSlot(slot);

    // The other side of the pair keeps its size in the new unit.
    const SizeSlot partner = GetPartnerSlot(slot);
    // A partner already in the requested unit needs no conversion and keeps its value.
    const bool partnerConverts = document.IsSet(partner) && document.GetUnit(partner) != request.unit;
    // Read before the slots change, because afterwards the output size would already reflect the
    // edit.
    const double partnerValue = partnerConverts ? OutputOfSlot(document, partner, request.unit) : -1;

    const SizeSlot other = GetPixelPrintPartnerSlot(slot);
    // ClearPair expects the horizontal slot. For an edited height, the counterpart in the other
    // pair is a height as well, so its partner is passed instead.
    ClearPair(document, IsHorizontalSlot(other) ? other : GetPartnerSlot(other));
    SetSizeSlot(document, slot, request.unit, request.value);
    // Comes after the edited slot is set, since that setter may touch the partner's unit. A
    // partner whose size could not be worked out is cleared; its old number would mean something
    // else in the new unit, as 50 percent is not 50 centimetres.
    if (partnerConverts) {
        if (partnerValue > 0)
            document.SetValue(partner, request.unit, partnerValue);
        else
            ClearSlot(document, partner);
    }
    // In a proportional mode the side that was not edited follows the one
    // that was; a value left in it would override the edit.
    if (IsProportionalMode(document.GetMode()))
        document.MakeProportional();
}

void ApplyUnitEdit(FilterDoc& document, UnitCode unit)
{
    if (IsDensityUnit(unit)) {
        const double source = SourcePpi(document);
        for (int slot : {kSlotDensityX, kSlotDensityY}) {
            if (document.IsSet(slot)) {
                // 300 pixels per inch turned into pixels per centimetre is stored as 300 / 2.54,
                // about 118.11.
                const double ppi =
                    ResolutionToPpi(document.GetValue(slot), UnitFromNumber(document.GetUnit(slot)), source);
                document.SetValue(slot, unit, PpiToResolution(ppi, unit, source));
            } else {
                // An empty resolution stays empty and only takes the unit.
                document.SetUnit(slot, unit);
            }
        }
        return;
    }
    const SizeSlot width = GetSizeSlotOfUnit(unit, true);
    const SizeSlot height = GetSizeSlotOfUnit(unit, false);
    // A unit that belongs to neither size pair changes nothing.
    if (!IsSizeSlot(width) || !IsSizeSlot(height))
        return;
    const SizeSlot pair[2] = {width, height};
    double output[2];
    bool had[2];
    for (int i = 0; i < 2; ++i) {
        output[i] = OutputOfSlot(document, pair[i], unit);
        // A side counts as held when its pixel or its print slot is set. A side with neither stays
        // unset below, even if an output size was found for it.
        had[i] = document.IsSet(pair[i]) || document.IsSet(GetPixelPrintPartnerSlot(pair[i]));
    }
    ClearPair(document, GetPixelPrintPartnerSlot(width));
    for (int i = 0; i < 2; ++i) {
        ClearSlot(document, pair[i]);
        // A side without a value gets -1 but still carries the new unit.
        document.SetValue(pair[i], unit, had[i] && output[i] > 0 ? output[i] : -1.0);
    }
    // Moves the last edited mark to the same side of the new pair: after a print height it becomes
    // pair[1], the height. This rests on width slots having even numbers and height slots odd
    // ones.
    const int last = document.GetLastEditedSlot();
    if (IsSizeSlot(static_cast<SizeSlot>(last)))
        document.SetLastEditedSlot(pair[last % 2]);
}

} // namespace

// With a source of 240, 50 percent gives 120. A unit other than the two cases is taken as pixels
// per inch already.
double ResolutionToPpi(double value, UnitCode unit, double sourcePpi)
{
    switch (unit) {
    case kUnitPixelsPerCm:
        return value * kCentimetresPerInch;
    case kUnitDensityPercent:
        return sourcePpi * value / kWholePercent;
    default:
        return value;
    }
}

// The inverse of ResolutionToPpi: 120 against a source of 240 gives 50 percent. A source that is
// not above 0 gives 0 instead of a division by zero.
double PpiToResolution(double ppi, UnitCode unit, double sourcePpi)
{
    switch (unit) {
    case kUnitPixelsPerCm:
        return ppi / kCentimetresPerInch;
    case kUnitDensityPercent:
        return sourcePpi > 0 ? ppi * kWholePercent / sourcePpi : 0;
    default:
        return ppi;
    }
}

void ApplySizeEdit(FilterDoc& document, const SizeEditRequest& request)
{
    if (request.unitChange)
        ApplyUnitEdit(document, request.unit);
    else
        ApplyValueEdit(document, request);
    document.UpdateCropAspect();
}

void ApplyAspectChoice(FilterDoc& document, int choice, const ShownEdit& widthEdit, const ShownEdit& heightEdit)
{
    // Taken before the switch overwrites it; the step after the switch depends on the mode being
    // left.
    const int oldMode = document.GetMode();
    switch (choice) {
    case kAspectConstrain:
        document.MakeProportional();
        break;
    case kAspectStretch:
        document.SetMode(kSizeModeFree);
        break;
    case kAspectCrop:
        document.SetMode(kSizeModeCrop);
        break;
    default:
        return;
    }
    if (IsProportionalMode(oldMode) && choice != kAspectConstrain) {
        const BasicImageInfo source = document.GetSizeSource();
        const double w = source.GetWidth();
        const double h = source.GetHeight();
        // Noted before the loop writes, so its decisions rest on the sides set beforehand and not
        // on those it fills in.
        bool set[kSlotPrintHeight + 1];
        for (int slot = kSlotPixelWidth; slot <= kSlotPrintHeight; ++slot)
            set[slot] = document.IsSet(slot);
        for (int slot = kSlotPixelWidth; slot <= kSlotPrintHeight; ++slot) {
            const SizeSlot own = static_cast<SizeSlot>(slot);
            const SizeSlot partner = GetPartnerSlot(own);
            if (!set[own] || set[partner])
                continue;
            const bool horizontal = IsHorizontalSlot(own);
            const ShownEdit& edit = horizontal ? heightEdit : widthEdit;
            UnitCode unit = UnitFromNumber(document.GetUnit(own));
            double value = document.GetValue(own);
            // The shown value is used only if its unit belongs to the partner's pair; a height
            // shown in centimetres cannot fill the pixel height.
            if (edit.present && GetSizeSlotOfUnit(edit.unit, !horizontal) == partner) {
                unit = edit.unit;
                // For a 3000 x 2000 source, a width of 30 cm gives a height of 30 x 2000 / 3000 =
                // 20 cm, while 50 percent stays 50 percent.
                value = edit.value;
            } else if (!IsPercentUnit(unit) && w > 0 && h > 0) {
                // The height of a width is width x H / W, and back.
                value *= horizontal ? h / w : w / h;
            }
            document.SetValue(partner, unit, value);
        }
    }
    document.UpdateCropAspect();
}

// The comparison is exact, without a tolerance.
bool IsEqualPercentSize(const Dimension& size)
{
    return IsPercentUnit(UnitFromNumber(size.GetUnit())) && size.GetWidth() == size.GetHeight();
}

void ApplyStandardSizeToDocument(FilterDoc& document, const Dimension& size, UnitGroup sizeGroup)
{
    UnitCode unit = UnitFromNumber(size.GetUnit());
    double width = size.GetWidth();
    double height = size.GetHeight();
    const bool equalPercent = IsEqualPercentSize(size);
    if (!equalPercent) {
        // Two given sides fix the proportions, so the image has to be cropped to them.
        document.SetMode(kSizeModeCrop);
    } else if (sizeGroup != kGroupPixel) {
        // The unit is replaced before the test of its group below, which decides the pair that is
        // written.
        ClearPair(document, kSlotDensityX);
        unit = kUnitPrintPercent;
    }
    if (GetUnitGroup(unit) == kGroupLength) {
        ClearPair(document, kSlotPixelWidth);
        const CropSize crop = document.GetDocumentImage().GetCropRectSize();
        // The product is negative only when one is upright and the other lies flat: 10 x 15 on a
        // 3000 x 2000 crop gives -5 x 1000 and becomes 15 x 10. A square on either side gives 0
        // and no swap.
        if ((width - height) * (static_cast<double>(crop.width) - crop.height) < 0)
            std::swap(width, height);
        document.SetPrintWidth(unit, width);
        document.SetPrintHeight(unit, height);
    } else {
        ClearPair(document, kSlotPrintWidth);
        document.SetWidth(unit, width);
        document.SetHeight(unit, height);
    }
    document.UpdateCropAspect();
}

int AspectChoiceOfMode(int mode)
{
    if (IsProportionalMode(mode))
        return kAspectConstrain;
    if (mode == kSizeModeFree)
        return kAspectStretch;
    if (mode == kSizeModeCrop)
        return kAspectCrop;
    return -1;
}
