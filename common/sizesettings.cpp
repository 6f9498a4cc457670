/*
 * Holds a requested output size as slots of value and unit, and works out from them and a source
 * image the pixel size, print size and resolution of the result. The setters and ParseOptions fill
 * the slots. ComputeOutputSize turns them into pixels, inches and DPI, and GetOutputSize converts
 * that result into the units asked for. GetOutputPixelSize and GetOutputScale go through
 * FittedSize, which also applies the fit mode, while GetOutputSize reports the box as requested.
 * The upper limit of a side is one value for the process, shared between objects.
 */
#include "common/sizesettings.h"

#include <cmath>

#include <wx/log.h>
#include <wx/msgout.h>

#include "common/standardsizes.h"
#include "formats/imageinfo.h"
#include "foundation/numbertext.h"

// The values are declared as strings, not numbers, because a unit or a percent sign may follow the
// digits; ParseOptions splits them afterwards. The wxCMD_LINE_NONE entry ends the table and has to
// stay last, since the parser reads up to it.
const wxCmdLineEntryDesc SizeOptionTable[] = {
    {wxCMD_LINE_OPTION, "w", "width",
     "Pixel width of output image (By default in pixels, append a % for pixel-percentage)", wxCMD_LINE_VAL_STRING,
     0},
    {wxCMD_LINE_OPTION, "h", "height",
     "Pixel height of output image (By default in pixels, append a % for pixel-percentage)",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "printw", "printwidth", "Printing width of output file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "printh", "printheight", "Printing height of output file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "res", "resolution", "Resolution of the image in DPI", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

namespace {

// Written once at start-up, before any worker thread exists.
uint32_t g_maxOutputDimension = kDefaultMaxOutputDimension;

constexpr double kUnset = -1.0;
// Sizes within this much above a whole number stay that number.
constexpr double kRoundUpSlack = 0.000001;
constexpr double kCmPerInch = 2.54;

// The option word of each slot; both resolution slots write "res".
const char* const kSlotOptionWords[kSizeSlotCount] = {"w", "h", "printw", "printh", "res", "res"};

bool IsLengthUnit(int unit)
{
    return GetUnitGroup(static_cast<UnitCode>(unit)) == kGroupLength;
}

// Below 1 or not a number gives 1, above the maximum the maximum.
double ClampDimension(double pixels)
{
    const double maximum = g_maxOutputDimension;
    // Written as a negated comparison because NaN >= 1.0 is false; a test for pixels < 1.0 would
    // let NaN through to the integer cast.
    if (!(pixels >= 1.0))
        return 1.0;
    return pixels > maximum ? maximum : pixels;
}

// Replaces a zero, negative, infinite or NaN resolution, so that callers can divide by the result.
double UsableResolution(double resolution)
{
    return std::isfinite(resolution) && resolution > 0 ? resolution : kFallbackResolution;
}

// Rounds a partial pixel up: 100.2 gives 101, while 100.0000005, a whole number blurred by
// floating point, gives 100. The inner clamp keeps NaN and huge values away from the cast, and the
// outer one keeps the result at 1 or more.
uint32_t RoundUpDimension(double pixels)
{
    return static_cast<uint32_t>(ClampDimension(std::ceil(ClampDimension(pixels) - kRoundUpSlack)));
}

// What the computation takes from the source.
struct SourceMeasures {
    double width;      // W
    double height;     // H
    double resolution; // r, above 0
};

// The horizontal resolution serves both axes, so the later computation works with a single DPI
// value.
SourceMeasures MeasuresOf(const BasicImageInfo& source)
{
    return {static_cast<double>(source.GetWidth()), static_cast<double>(source.GetHeight()),
            UsableResolution(source.GetHorizontalDpi())};
}

// A pixel request in pixels: percent of the side, else the value itself.
double PixelRequest(double value, int unit, double side)
{
    return unit == kUnitPercent ? FromPercent(side, value) : value;
}

// A print request in inches; unit none counts as inch, a unit of another
// group gives -1.
double PrintRequest(double value, int unit, double sideInches)
{
    if (unit == kUnitNone)
        unit = kUnitInch;
    if (unit == kUnitPrintPercent)
        return FromPercent(sideInches, value);
    if (IsLengthUnit(unit))
        return ToInches(static_cast<UnitCode>(unit), value);
    // A negative print size becomes a negative pixel size in ComputeOutputSize, which
    // ClampDimension then raises to 1 pixel.
    return -1.0;
}

// The computed width and height fitted as the whole pixel size is, not yet
// rounded.
void FittedSize(const amSizeSettings& settings, const BasicImageInfo& source, double& width, double& height)
{
    // In fit mode the computed width and height are only the box; in the other modes they are
    // already the size.
    const OutputSizeResult output = settings.ComputeOutputSize(source);
    width = output.width;
    height = output.height;
    const double sourceWidth = source.GetWidth();
    const double sourceHeight = source.GetHeight();
    if (settings.GetMode() == kSizeModeFit && sourceWidth > 0 && sourceHeight > 0) {
        // The largest size of the source's aspect inside the box.
        double fittedWidth = sourceWidth;
        double fittedHeight = sourceHeight;
        FitKeepAspect(fittedWidth, fittedHeight, width, height, false);
        // Fitting can push the short side below one pixel: a source of 1000 x 10 in a box of 50 x
        // 50 becomes 50 x 0.5, and the clamp makes that 50 x 1.
        width = ClampDimension(fittedWidth);
        height = ClampDimension(fittedHeight);
    }
}

// The unit and value of the first set slot of firstSlot..lastSlot that has
// a unit; kUnitNone and -1 when there is none.
void FirstSetting(const amSizeSettings& settings, int firstSlot, int lastSlot, int& unit, double& value)
{
    for (int slot = firstSlot; slot <= lastSlot; ++slot) {
        // A value stored without a unit is passed over, because the caller could not tell what it
        // measures.
        if (settings.IsSet(slot) && settings.GetUnit(slot) < kUnitNone) {
            unit = settings.GetUnit(slot);
            value = settings.GetValue(slot);
            return;
        }
    }
    unit = kUnitNone;
    value = kUnset;
}

// While it exists, the toolkit's message output and log swallow what the
// command-line parser reports.
class SilentParser {
public:
    // m_silent is declared before m_previous, so it is already constructed when its address is
    // handed to the toolkit. The destructor body puts the old output back before m_silent goes
    // away.
    SilentParser() : m_previous(wxMessageOutput::Set(&m_silent)) {}
    ~SilentParser() { wxMessageOutput::Set(m_previous); }
    SilentParser(const SilentParser&) = delete;
    SilentParser& operator=(const SilentParser&) = delete;

private:
    class Discard : public wxMessageOutput {
    public:
        void Output(const wxString&) override {}
    };
    Discard m_silent;
    wxMessageOutput* m_previous;
    wxLogNull m_noLog;
};

} // namespace

amSizeSettings::amSizeSettings()
{
    Clear();
}

amSizeSettings::~amSizeSettings() = default;

void amSizeSettings::SetValue(int slot, int unit, double value)
{
    if (slot < 0 || slot >= kSizeSlotCount)
        return;
    m_values[slot] = value;
    // Without a unit the slot keeps the one it has: after 50 percent, a new value of 30 with
    // kUnitNone means 30 percent. Only SetUnit and the clearing code can take a unit away.
    if (unit != kUnitNone)
        m_units[slot] = unit;
}

void amSizeSettings::SetUnit(int slot, int unit)
{
    if (slot < 0 || slot >= kSizeSlotCount)
        return;
    m_units[slot] = unit;
}

double amSizeSettings::GetValue(int slot) const
{
    return slot >= 0 && slot < kSizeSlotCount ? m_values[slot] : kUnset;
}

int amSizeSettings::GetUnit(int slot) const
{
    return slot >= 0 && slot < kSizeSlotCount ? m_units[slot] : kUnitNone;
}

// Zero is a request of its own and counts as set; a negative number or NaN does not.
bool amSizeSettings::IsSet(int slot) const
{
    return GetValue(slot) >= 0;
}

void amSizeSettings::SetWidth(int unit, double value)
{
    SetValue(kSlotPixelWidth, unit, value);
}

void amSizeSettings::SetHeight(int unit, double value)
{
    SetValue(kSlotPixelHeight, unit, value);
}

void amSizeSettings::SetPrintWidth(int unit, double value)
{
    SetValue(kSlotPrintWidth, unit, value);
}

void amSizeSettings::SetPrintHeight(int unit, double value)
{
    SetValue(kSlotPrintHeight, unit, value);
}

int amSizeSettings::GetWidthUnit() const
{
    return m_units[kSlotPixelWidth];
}

void amSizeSettings::SetWidthUnit(int unit)
{
    SetUnit(kSlotPixelWidth, unit);
}

bool amSizeSettings::HasWidthUnit() const
{
    return GetWidthUnit() < kUnitNone;
}

int amSizeSettings::GetPrintWidthUnit() const
{
    return m_units[kSlotPrintWidth];
}

void amSizeSettings::SetPrintWidthUnit(int unit)
{
    SetUnit(kSlotPrintWidth, unit);
}

bool amSizeSettings::HasPrintWidthUnit() const
{
    return GetPrintWidthUnit() < kUnitNone;
}

int amSizeSettings::GetPrintHeightUnit() const
{
    return m_units[kSlotPrintHeight];
}

void amSizeSettings::SetPrintHeightUnit(int unit)
{
    SetUnit(kSlotPrintHeight, unit);
}

bool amSizeSettings::HasPrintHeightUnit() const
{
    return GetPrintHeightUnit() < kUnitNone;
}

void amSizeSettings::SetPixelUnit(int unit)
{
    SetWidthUnit(unit);
    SetHeightUnit(unit);
}

void amSizeSettings::SetPrintUnit(int unit)
{
    SetPrintWidthUnit(unit);
    SetPrintHeightUnit(unit);
}

int amSizeSettings::GetHeightUnit() const
{
    return m_units[kSlotPixelHeight];
}

void amSizeSettings::SetHeightUnit(int unit)
{
    SetUnit(kSlotPixelHeight, unit);
}

bool amSizeSettings::HasHeightUnit() const
{
    return GetHeightUnit() < kUnitNone;
}

void amSizeSettings::SetMode(int mode)
{
    m_mode = mode;
}

void amSizeSettings::Clear()
{
    for (int slot = 0; slot < kSizeSlotCount; ++slot) {
        m_values[slot] = kUnset;
        m_units[slot] = kUnitNone;
    }
}

void amSizeSettings::CopyTo(amSizeSettings* destination) const
{
    if (!destination)
        return;
    // Needed before the loop, which skips unset slots and would leave old values of the
    // destination in them. It also drops the old units, which SetValue would keep when a copied
    // slot has no unit.
    destination->Clear();
    for (int slot = 0; slot < kSizeSlotCount; ++slot)
        if (IsSet(slot))
            destination->SetValue(slot, m_units[slot], m_values[slot]);
    // Taken as it stands: a copy is not an edit of the mode.
    destination->m_mode = m_mode;
}

// A length such as 10 cm goes to the print slot, any other unit to the pixel slot. The slot not
// chosen keeps its content, so both may be set afterwards.
void amSizeSettings::SetWidthByUnit(int unit, double value)
{
    if (IsLengthUnit(unit))
        SetPrintWidth(unit, value);
    else
        SetWidth(unit, value);
}

void amSizeSettings::SetHeightByUnit(int unit, double value)
{
    if (IsLengthUnit(unit))
        SetPrintHeight(unit, value);
    else
        SetHeight(unit, value);
}

// The search follows slot order: pixel width, pixel height, print width, print height. A pixel
// size therefore wins over a print size, and a width over the height of its pair.
void amSizeSettings::GetFirstSizeSetting(int& unit, double& value) const
{
    FirstSetting(*this, kSlotPixelWidth, kSlotPrintHeight, unit, value);
}

void amSizeSettings::GetResolutionSetting(int& unit, double& value) const
{
    FirstSetting(*this, kSlotDensityX, kSlotDensityY, unit, value);
}

double amSizeSettings::ConvertPixelValue(bool isPixels, int unit, double value, double reference)
{
    // The value is brought to pixels first, so that one path serves both kinds of input. With a
    // reference of 800, an input of 50 percent becomes 400 pixels, which is returned as 400 for
    // pixels or as 50 for percent.
    if (!isPixels)
        value = FromPercent(reference, value);
    if (unit == kUnitPercent || unit == kUnitPrintPercent)
        return ToPercent(reference, value);
    if (unit == kUnitPixels)
        return value;
    return kUnset;
}

double amSizeSettings::ConvertResolution(int fromUnit, int toUnit, double value)
{
    return ConvertDensity(static_cast<UnitCode>(fromUnit), static_cast<UnitCode>(toUnit), value);
}

double amSizeSettings::PixelsToLength(int unit, double pixels, double resolution)
{
    return LengthFromPixels(static_cast<UnitCode>(unit), pixels, resolution);
}

double amSizeSettings::ConvertLength(int fromUnit, int toUnit, double value)
{
    // The leading colons select the free function; without them the name would find this member
    // and call itself without end.
    return ::ConvertLength(static_cast<UnitCode>(fromUnit), static_cast<UnitCode>(toUnit), value);
}

// Settles the resolution first, because print sizes become pixels through it, then the two sides,
// then the mode that derives one side from the other. The sides stay fractional here; rounding is
// left to GetOutputPixelSize. Contradictory requests are resolved by precedence and not reported.
OutputSizeResult amSizeSettings::ComputeOutputSize(const BasicImageInfo& source) const
{
    const SourceMeasures src = MeasuresOf(source);
    const bool widthSet = IsSet(kSlotPixelWidth);
    const bool heightSet = IsSet(kSlotPixelHeight);
    const bool printWidthSet = IsSet(kSlotPrintWidth);
    const bool printHeightSet = IsSet(kSlotPrintHeight);

    const double pw0 = widthSet ? PixelRequest(m_values[kSlotPixelWidth], m_units[kSlotPixelWidth], src.width) : 0;
    const double ph0 =
        heightSet ? PixelRequest(m_values[kSlotPixelHeight], m_units[kSlotPixelHeight], src.height) : 0;
    // The print percentage refers to the source's own print size: 3000 pixels at 300 DPI are 10
    // inches, so 50 percent asks for 5 inches.
    const double prw = printWidthSet ? PrintRequest(m_values[kSlotPrintWidth], m_units[kSlotPrintWidth],
                                                    src.width / src.resolution)
                                     : 0;
    const double prh = printHeightSet ? PrintRequest(m_values[kSlotPrintHeight], m_units[kSlotPrintHeight],
                                                     src.height / src.resolution)
                                      : 0;

    // An explicit resolution comes first, then the one implied by a width given both in pixels and
    // in print, then the same for the height, and last the source's own. For example, 3000 pixels
    // across 10 inches imply 300 DPI. Only the X slot is read for an explicit resolution.
    double resolution = src.resolution;
    if (IsSet(kSlotDensityX)) {
        const double value = m_values[kSlotDensityX];
        switch (m_units[kSlotDensityX]) {
        case kUnitPixelsPerCm:
            resolution = value * kCmPerInch;
            break;
        case kUnitDensityPercent:
            resolution = FromPercent(src.resolution, value);
            break;
        default:
            resolution = value;
            break;
        }
    } else if (widthSet && printWidthSet) {
        resolution = pw0 / prw;
    } else if (heightSet && printHeightSet) {
        resolution = ph0 / prh;
    }
    // A resolution of 0 (or a print size of 0 beside a pixel size) would
    // divide every print size by zero.
    resolution = UsableResolution(resolution);

    // A print size takes precedence over a pixel size. With 3000 pixels, 10 inches and an explicit
    // 150 DPI the width is 1500; without the explicit value the implied 300 DPI gives 3000 and
    // both requests hold. With neither set, the source's print size is kept: 800 pixels at 100 DPI
    // become 1600 at 200 DPI.
    double width = printWidthSet ? prw * resolution : widthSet ? pw0 : src.width * resolution / src.resolution;
    double height =
        printHeightSet ? prh * resolution : heightSet ? ph0 : src.height * resolution / src.resolution;

    if (m_mode == kSizeModeHeightFollows)
        height = src.height / src.width * width;
    else if (m_mode == kSizeModeWidthFollows)
        width = height / (src.height / src.width);

    // The sides are clamped only after the mode has been applied, so a derived side obeys the
    // limits too. This also catches the NaN or infinity that a source side of 0 can produce in the
    // aspect division.
    OutputSizeResult result;
    result.width = ClampDimension(width);
    result.height = ClampDimension(height);
    result.resolution = resolution;
    // Taken from the clamped pixels, not from the print request, so that pixels, inches and DPI in
    // the result agree with each other.
    result.printWidth = result.width / resolution;
    result.printHeight = result.height / resolution;
    return result;
}

void amSizeSettings::GetOutputSize(const BasicImageInfo& source, double* pixelWidth, int pixelWidthUnit,
                                   double* pixelHeight, int pixelHeightUnit, double* printWidth,
                                   int printWidthUnit, double* printHeight, int printHeightUnit,
                                   double* resolution, int resolutionUnit) const
{
    const SourceMeasures src = MeasuresOf(source);
    const OutputSizeResult output = ComputeOutputSize(source);

    // A slot already holding the asked unit is returned exactly as stored, without rounding noise
    // or clamping, so a value typed by the user comes back unchanged. Otherwise the computed
    // pixels are converted; a source of 800 and an output of 400 give 50 percent. A unit that does
    // not measure pixels gives 0.
    const auto pixelSide = [&](int slot, int unit, double pixels, double side) {
        if (IsSet(slot) && m_units[slot] == unit)
            return m_values[slot];
        if (unit == kUnitNone)
            unit = kUnitPixels;
        if (unit == kUnitPixels)
            return pixels;
        if (unit == kUnitPercent)
            return ToPercent(side, pixels);
        return 0.0;
    };
    // Follows the same rule as pixelSide, starting from inches. A percentage compares with the
    // source's print size at the source's resolution, not at the output's.
    const auto printSide = [&](int slot, int unit, double inches, double sideInches) {
        if (IsSet(slot) && m_units[slot] == unit)
            return m_values[slot];
        if (unit == kUnitNone)
            unit = kUnitInch;
        if (unit == kUnitPrintPercent)
            return ToPercent(sideInches, inches);
        if (IsLengthUnit(unit))
            return ::ConvertLength(kUnitInch, static_cast<UnitCode>(unit), inches);
        return 0.0;
    };

    if (pixelWidth)
        *pixelWidth = pixelSide(kSlotPixelWidth, pixelWidthUnit, output.width, src.width);
    if (pixelHeight)
        *pixelHeight = pixelSide(kSlotPixelHeight, pixelHeightUnit, output.height, src.height);
    if (printWidth)
        *printWidth = printSide(kSlotPrintWidth, printWidthUnit, output.printWidth, src.width / src.resolution);
    if (printHeight)
        *printHeight =
            printSide(kSlotPrintHeight, printHeightUnit, output.printHeight, src.height / src.resolution);
    // Unlike the sides, the resolution is converted from the computed result even when its slot
    // holds the asked unit, so the fallback for an unusable request shows here.
    if (resolution) {
        switch (resolutionUnit) {
        case kUnitPixelsPerCm:
            *resolution = output.resolution / kCmPerInch;
            break;
        case kUnitDensityPercent:
            *resolution = ToPercent(src.resolution, output.resolution);
            break;
        default:
            *resolution = output.resolution;
            break;
        }
    }
}

// Gives fractional sides without the fit mode, for display in a chosen unit; GetOutputPixelSize
// gives the whole pixels. Either pointer may be null.
void amSizeSettings::GetOutputPixelDimensions(const BasicImageInfo& source, double* width, int widthUnit,
                                              double* height, int heightUnit) const
{
    GetOutputSize(source, width, widthUnit, height, heightUnit, nullptr, kUnitNone, nullptr, kUnitNone, nullptr,
                  kUnitNone);
}

void amSizeSettings::GetOutputPrintSize(const BasicImageInfo& source, double* width, int widthUnit,
                                        double* height, int heightUnit) const
{
    GetOutputSize(source, nullptr, kUnitNone, nullptr, kUnitNone, width, widthUnit, height, heightUnit, nullptr,
                  kUnitNone);
}

void amSizeSettings::GetOutputResolution(const BasicImageInfo& source, double* resolution, int unit) const
{
    GetOutputSize(source, nullptr, kUnitNone, nullptr, kUnitNone, nullptr, kUnitNone, nullptr, kUnitNone,
                  resolution, unit);
}

// Fits before rounding, so that the aspect is worked out on exact sides and each side is then
// rounded up by itself.
void amSizeSettings::GetOutputPixelSize(const BasicImageInfo& source, uint32_t& width, uint32_t& height) const
{
    double fittedWidth = 0;
    double fittedHeight = 0;
    FittedSize(*this, source, fittedWidth, fittedHeight);
    width = RoundUpDimension(fittedWidth);
    height = RoundUpDimension(fittedHeight);
}

// The percentages come from the fitted sides before rounding. A width of 400.5 from a source of
// 800 gives 50.0625, not the figure for 401 pixels.
void amSizeSettings::GetOutputScale(const BasicImageInfo& source, double& percentX, double& percentY) const
{
    double fittedWidth = 0;
    double fittedHeight = 0;
    FittedSize(*this, source, fittedWidth, fittedHeight);
    percentX = ToPercent(source.GetWidth(), fittedWidth);
    percentY = ToPercent(source.GetHeight(), fittedHeight);
}

// One side above the limit is enough; a side equal to it does not count.
bool amSizeSettings::IsLargeOutput(const BasicImageInfo& source) const
{
    uint32_t width = 0;
    uint32_t height = 0;
    GetOutputPixelSize(source, width, height);
    return width > kLargeOutputLimit || height > kLargeOutputLimit;
}

// Returns -1 outside crop mode, which no real aspect can equal. In crop mode the ratio is that of
// the rounded pixel size: 1600 x 900 gives about 1.778.
double amSizeSettings::GetCropAspect(const BasicImageInfo& source) const
{
    if (m_mode != kSizeModeCrop)
        return -1.0;
    uint32_t width = 0;
    uint32_t height = 0;
    GetOutputPixelSize(source, width, height);
    if (width == 0 || height == 0)
        return -1.0;
    return static_cast<double>(width) / height;
}

void amSizeSettings::MakeProportional(int lastEditedSlot)
{
    // Width slots have even numbers and height slots odd ones, in pixels and in print alike, so
    // the remainder tells which side was edited and must be kept. Reordering the slots would break
    // this, as well as the pairing in SwapWidthHeight.
    const bool keepWidth = lastEditedSlot % 2 == 0;
    const int first = keepWidth ? kSlotPixelHeight : kSlotPixelWidth;
    const int second = keepWidth ? kSlotPrintHeight : kSlotPrintWidth;
    // Both forms of the derived side are cleared. A leftover value would be handed back by
    // GetOutputSize in place of the computed one, and a leftover pair of pixel and print size
    // could still set the resolution.
    for (int slot : {first, second}) {
        m_values[slot] = kUnset;
        m_units[slot] = kUnitNone;
    }
    SetMode(keepWidth ? kSizeModeHeightFollows : kSizeModeWidthFollows);
}

void amSizeSettings::SwapWidthHeight()
{
    // Each pass handles one pair of width and height, and the last pass the two resolution slots.
    for (int a = kSlotPixelWidth; a < kSizeSlotCount; a += 2) {
        const int b = a + 1;
        const bool aSet = IsSet(a);
        const bool bSet = IsSet(b);
        if (!aSet && !bSet)
            continue;
        const int unitA = m_units[a];
        const int unitB = m_units[b];
        // Saved because the next assignment overwrites it. With a width of 800 and no height, the
        // width becomes unset and the height 800.
        const double valueA = m_values[a];
        m_values[a] = bSet ? m_values[b] : kUnset;
        m_values[b] = aSet ? valueA : kUnset;
        // A unit moves only together with a set value. A slot that becomes unset keeps its own
        // unit, so a later SetValue without a unit still has one to use.
        if (bSet && unitB != kUnitNone)
            m_units[a] = unitB;
        if (aSet && unitA != kUnitNone)
            m_units[b] = unitA;
    }
    // The side that follows changes places too; otherwise the mode would derive the side that now
    // holds the request.
    if (m_mode == kSizeModeHeightFollows)
        SetMode(kSizeModeWidthFollows);
    else if (m_mode == kSizeModeWidthFollows)
        SetMode(kSizeModeHeightFollows);
}

// Writes only the set slots, each followed by a blank, so the text ends in a blank unless it is
// empty. The mode is not written: ParseOptions derives it from the sides present, and so yields
// only the free mode or one of the two follow modes.
wxString amSizeSettings::ToText() const
{
    constexpr int kMaxDecimals = 4;
    wxString text;
    for (int slot = 0; slot < kSizeSlotCount; ++slot) {
        if (!IsSet(slot))
            continue;
        const int unit = m_units[slot];
        // Pixel values are written without decimals, other units with at most four.
        const wxString number = FormatNumberText(1, 0, unit == kUnitPixels ? 0 : kMaxDecimals, true, m_values[slot]);
        text += wxString::Format("-%s %s%s ", kSlotOptionWords[slot], number, GetUnitName(static_cast<UnitCode>(unit), true));
    }
    return text;
}

// Does not clear first: slots the text does not name keep their values and still count when
// ParseOptions chooses the mode. Text the parser refuses changes nothing, whereas a bad value
// inside an accepted text leaves the options read before it in place.
void amSizeSettings::FromText(const wxString& text, int flags)
{
    wxCmdLineParser parser;
    parser.SetDesc(SizeOptionTable);
    parser.SetCmdLine(text);
    int parsed = 0;
    {
        // The parser prints what it refuses; reading size text is silent.
        SilentParser quiet;
        // Parse returns 0 only when the text was accepted; the false argument keeps it from
        // showing the usage text. The block ends right after it, so that the process-wide message
        // output is replaced no longer than necessary.
        parsed = parser.Parse(false);
    }
    if (parsed == 0)
        ParseOptions(parser, flags);
}

// Reads the options in a fixed order, whatever their order on the command line, and returns the
// code of the first one that fails. Options already read stay stored, and a bad size returns
// before the mode is touched.
int amSizeSettings::ParseOptions(const wxCmdLineParser& parser, int flags)
{
    wxString text;
    double value = 0;
    int unit = kUnitNone;

    if (parser.Found("w", &text)) {
        if (ParseSizeValue(text, value, unit, kUnitContextPixel, flags) != 0)
            return kSizeOptionBadWidth;
        // With a length unit this fills the print slot, so a printw option read further down
        // replaces it.
        SetWidthByUnit(unit, value);
    }
    if (parser.Found("h", &text)) {
        if (ParseSizeValue(text, value, unit, kUnitContextPixel, flags) != 0)
            return kSizeOptionBadHeight;
        SetHeightByUnit(unit, value);
    }
    if (parser.Found("printw", &text)) {
        if (ParseSizeValue(text, value, unit, kUnitContextPrint, flags) != 0)
            return kSizeOptionBadPrintWidth;
        SetPrintWidth(unit, value);
    }
    if (parser.Found("printh", &text)) {
        if (ParseSizeValue(text, value, unit, kUnitContextPrint, flags) != 0)
            return kSizeOptionBadPrintHeight;
        SetPrintHeight(unit, value);
    }

    // Tests the slots rather than the options found, because w and h may have landed in print
    // slots and earlier settings count as well. With only a width the height follows the source's
    // aspect; with both sides, or neither, the mode is free.
    const bool hasWidth = IsSet(kSlotPixelWidth) || IsSet(kSlotPrintWidth);
    const bool hasHeight = IsSet(kSlotPixelHeight) || IsSet(kSlotPrintHeight);
    if (hasWidth && !hasHeight)
        SetMode(kSizeModeHeightFollows);
    else if (hasHeight && !hasWidth)
        SetMode(kSizeModeWidthFollows);
    else
        SetMode(kSizeModeFree);

    if (parser.Found("res", &text)) {
        if (ParseResolutionValue(text, value, unit, flags) != 0)
            return kSizeOptionBadResolution;
        // One option fills both slots, so that SwapWidthHeight exchanges equal values and the
        // resolution survives it.
        SetValue(kSlotDensityX, unit, value);
        SetValue(kSlotDensityY, unit, value);
    }
    return kSizeOptionsOk;
}

void amSizeSettings::SetMaxOutputDimension(uint32_t pixels)
{
    g_maxOutputDimension = pixels;
}

double amSizeSettings::GetMaxOutputDimension()
{
    return g_maxOutputDimension;
}
